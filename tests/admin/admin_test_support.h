#pragma once

// Small helpers the administrator's screen tests share: reading what the screens show and
// what the backend received.

#include <QAbstractButton>
#include <QByteArray>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>

#include "core/di/injection.h"
#include "core/services/fiscal_service.h"
#include "devserver/server.h"
#include "ui/snack_bar.h"

namespace admintest {

inline QString labelText(QWidget* root, const QString& objectName) {
    auto* label = root ? root->findChild<QLabel*>(objectName) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

inline QStringList labelTexts(QWidget* root, const QString& objectName) {
    QStringList texts;
    if (!root) return texts;
    for (QLabel* label : root->findChildren<QLabel*>(objectName)) {
        if (!label->isHidden()) texts << label->text();
    }
    return texts;
}

// Visible widgets of a kind with that object name, in tree order.
template <typename T>
QList<T*> visible(QWidget* root, const QString& objectName) {
    QList<T*> found;
    if (!root) return found;
    for (T* w : root->findChildren<T*>(objectName)) {
        if (w->isVisibleTo(root->window())) found << w;
    }
    return found;
}

inline bool click(QWidget* root, const QString& objectName, int index = 0) {
    const auto buttons = visible<QAbstractButton>(root, objectName);
    if (index >= buttons.size()) return false;
    QTest::mouseClick(buttons[index], Qt::LeftButton);
    return true;
}

inline QStringList snackTexts() {
    QStringList texts;
    for (const SnackBar& bar : ScaffoldMessenger::shownForTests()) texts << bar.text;
    return texts;
}

inline QString body(const std::optional<devserver::LoggedRequest>& request) {
    return request ? QString::fromUtf8(request->body) : QStringLiteral("<not sent>");
}

// The bill closings the backend received for order `id`.
inline QList<devserver::LoggedRequest> closeRequests(devserver::DevServer& server, qint64 id) {
    return server.requests("POST", QStringLiteral("/cash/close/%1").arg(id));
}

// The cash register driver of the running app, printing receipts on its own or not, and
// dialling `port` of the stand-in when given.
inline void useFiscalDriver(bool autoPrint, std::optional<quint16> port = std::nullopt) {
    FiscalConfig config = getIt.get<FiscalService>()->config();
    config.autoPrint = autoPrint;
    if (port) config.devicePort = *port;
    getIt.registerSingleton<FiscalService>(std::make_shared<GMP3FiscalDriver>(config));
}

namespace detail {
inline QByteArray& capturedCategory() {
    static QByteArray category;
    return category;
}
inline QtMessageHandler& previousHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}
}  // namespace detail

// The messages logged under the category `captureLogOf` was given, oldest first.
inline QStringList& loggedLines() {
    static QStringList lines;
    return lines;
}

// From now on keeps what is logged under `category` in `loggedLines()`, and still hands every
// message on to the handler that was there before.
inline void captureLogOf(const char* category) {
    detail::capturedCategory() = category;
    detail::previousHandler() = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (context.category && detail::capturedCategory() == context.category)
                loggedLines() << message;
            if (detail::previousHandler()) detail::previousHandler()(type, context, message);
        });
}

}  // namespace admintest

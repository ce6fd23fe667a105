#pragma once

// What the administrator's screen tests share beyond the finders: the bill closings the
// backend received, the cash register driver, and what the screens log.

#include <QByteArray>
#include <QStringList>

#include <memory>
#include <optional>

#include "core/di/injection.h"
#include "core/services/fiscal_service.h"
#include "devserver/server.h"
#include "finders.h"
#include "requests.h"

namespace admintest {

using testing::body;
using testing::click;
using testing::labelText;
using testing::labelTexts;
using testing::snackTexts;
using testing::visible;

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

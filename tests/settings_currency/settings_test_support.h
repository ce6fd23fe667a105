#pragma once

// What the domain and currency tests share: the debug console's lines, reading what a
// screen shows, and what the backend received.

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "devserver/server.h"
#include "ui/snack_bar.h"

namespace settingstest {

// Collects the lines written to the debug console while it lives.
class DebugConsole {
public:
    DebugConsole() {
        lines().clear();
        m_previous = qInstallMessageHandler(&DebugConsole::handle);
    }
    ~DebugConsole() { qInstallMessageHandler(m_previous); }
    DebugConsole(const DebugConsole&) = delete;
    DebugConsole& operator=(const DebugConsole&) = delete;

    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (context.category && QByteArray(context.category) == "davavi.debug")
            lines().append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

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

template <typename T>
T* visibleOne(QWidget* root, const QString& objectName) {
    const QList<T*> found = visible<T>(root, objectName);
    return found.isEmpty() ? nullptr : found.first();
}

inline QString shownText(QWidget* root, const QString& objectName) {
    QLabel* label = visibleOne<QLabel>(root, objectName);
    return label ? label->text() : QStringLiteral("<none>");
}

inline bool click(QWidget* root, const QString& objectName, int index = 0) {
    const auto buttons = visible<QAbstractButton>(root, objectName);
    if (index >= buttons.size() || !buttons[index]->isEnabled()) return false;
    QTest::mouseClick(buttons[index], Qt::LeftButton);
    return true;
}

inline QList<SnackBar> snackBars() {
    return ScaffoldMessenger::shownForTests();
}

inline QStringList snackTexts() {
    QStringList texts;
    for (const SnackBar& bar : ScaffoldMessenger::shownForTests()) texts << bar.text;
    return texts;
}

inline int requestCount(devserver::DevServer& server, const QByteArray& method,
                        const QString& path) {
    return int(server.requests(method, path).size());
}

}  // namespace settingstest

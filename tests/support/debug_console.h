/*
 * Swaps Qt's message handler for the lifetime of an object and keeps the lines of one logging
 * category. Other messages are dropped meanwhile, not forwarded.
 */
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace testing {

// Collects the lines written to the debug console ("davavi.debug") while it lives.
class DebugConsole {
public:
    DebugConsole() {
        lines().clear();
        m_previous = qInstallMessageHandler(&DebugConsole::handle);
    }
    // Puts back the handler found at construction, so overlapping objects must end in reverse
    // order.
    ~DebugConsole() { qInstallMessageHandler(m_previous); }
    DebugConsole(const DebugConsole&) = delete;
    DebugConsole& operator=(const DebugConsole&) = delete;

    // Static because a message handler is a plain function without an object.
    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }
    QString joined() const { return lines().join(QLatin1Char('\n')); }
    // Searches the joined text, so a part may span lines: "a\nb" matches the lines "a" and "b".
    bool contains(const QString& part) const { return joined().contains(part); }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (context.category && QByteArray(context.category) == "davavi.debug")
            lines().append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

}  // namespace testing

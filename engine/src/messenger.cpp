/*
 * Keeps one process-wide table from channel name to handler and sends method calls through it. A
 * call looks its channel up, awaits the task the handler returns and passes the result on; a
 * channel without a handler ends in a ChannelError.
 */
#include "engine/messenger.h"

namespace engine {

// The base class is initialised first, so the what() text is joined from both strings before they
// are moved into the members.
ChannelError::ChannelError(QString code, QString message)
    : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()),
      m_code(std::move(code)),
      m_message(std::move(message)) {}

Messenger& Messenger::instance() {
    static Messenger messenger;
    return messenger;
}

// An empty handler removes the channel's entry; any other replaces the one already there.
void Messenger::setMethodCallHandler(const QString& channel, Handler handler) {
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool Messenger::hasHandler(const QString& channel) const {
    return m_handlers.contains(channel);
}

void Messenger::removeAllHandlers() {
    // Moved out first: a handler's destructor may install or remove handlers itself.
    QHash<QString, Handler> handlers;
    handlers.swap(m_handlers);
}

// The parameters are taken by value because the coroutine can outlive the caller's own strings.
// The exception for an unknown channel reaches the caller when it awaits the task.
QCoro::Task<QVariant> Messenger::invokeMethod(QString channel, QString method, QVariant arguments) {
    // Copy the handler: it may replace itself while the call is in flight.
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.constEnd())
        throw ChannelError(QStringLiteral("channel-not-found"),
                           QStringLiteral("No implementation found for method %1 on channel %2")
                               .arg(method, channel));
    Handler handler = it.value();
    co_return co_await handler(std::move(method), std::move(arguments));
}

PluginRegistrar* registrarFromRef(EnginePluginRegistrarRef ref) {
    return ref;
}

}  // namespace engine

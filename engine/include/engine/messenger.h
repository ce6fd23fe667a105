#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

#include "engine/export.h"
#include "engine/plugin_api.h"

namespace engine {

// A method call failed on the other side of a channel, or nothing listens on it.
class ENGINE_EXPORT ChannelError : public std::runtime_error {
public:
    ChannelError(QString code, QString message);
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }

private:
    QString m_code;
    QString m_message;
};

// Named channels between the application and the native plug-ins. A plug-in installs one
// handler per channel; the application calls a method on a channel and awaits its reply.
// Everything runs on the UI thread.
class ENGINE_EXPORT Messenger {
public:
    using Handler = std::function<QCoro::Task<QVariant>(QString method, QVariant arguments)>;

    static Messenger& instance();

    // Replaces whatever handled the channel before; an empty handler removes it.
    void setMethodCallHandler(const QString& channel, Handler handler);
    bool hasHandler(const QString& channel) const;
    // Drops every handler; the engine does this when it shuts down, which releases the
    // plug-ins' channel state with it.
    void removeAllHandlers();

    // Throws ChannelError("channel-not-found", ...) when no handler is installed, and passes
    // on whatever ChannelError the handler throws.
    QCoro::Task<QVariant> invokeMethod(QString channel, QString method, QVariant arguments = {});

private:
    Messenger() = default;
    QHash<QString, Handler> m_handlers;
};

// What a plug-in receives at registration: its own name and the messenger.
class ENGINE_EXPORT PluginRegistrar {
public:
    explicit PluginRegistrar(QString name) : m_name(std::move(name)) {}
    const QString& name() const { return m_name; }
    Messenger& messenger() const { return Messenger::instance(); }

private:
    QString m_name;
};

// The registrar behind a plain handle given to a plug-in's registration function.
ENGINE_EXPORT PluginRegistrar* registrarFromRef(EnginePluginRegistrarRef ref);

}  // namespace engine

// The plain handle is the registrar itself.
struct EnginePluginRegistrar : engine::PluginRegistrar {
    using engine::PluginRegistrar::PluginRegistrar;
};

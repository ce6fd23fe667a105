#include "push_core/push_core_plugin.h"

#include <engine/messenger.h>

namespace {

QCoro::Task<QVariant> handleCall(QString method, QVariant arguments) {
    Q_UNUSED(arguments);
    // No push-service app can be started here: the application logs the failure and goes on.
    throw engine::ChannelError(
        QStringLiteral("unsupported"),
        QStringLiteral("%1: push messaging is not available on the desktop").arg(method));
    co_return QVariant();
}

}  // namespace

void PushCorePluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
    engine::PluginRegistrar* plugin = engine::registrarFromRef(registrar);
    engine::Messenger& messenger = plugin ? plugin->messenger() : engine::Messenger::instance();
    messenger.setMethodCallHandler(QStringLiteral("davavi/push_core"), &handleCall);
}

/*
 * Entry point that serves the secure-storage channel from a new keychain store, on the registrar's
 * messenger or on the shared one when there is no registrar.
 */
#include "secure_storage/secure_storage_plugin.h"

#include <engine/messenger.h>

#include "keychain_store.h"

void SecureStoragePluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
    engine::PluginRegistrar* plugin = engine::registrarFromRef(registrar);
    engine::Messenger& messenger = plugin ? plugin->messenger() : engine::Messenger::instance();
    secure_storage::installSecureStorageChannel(messenger,
                                                std::make_shared<secure_storage::KeychainStore>());
}

// Stand-ins for the three plug-ins' registration functions: each records itself with the
// registrar name it was given (the stand-in engine's handle is that name).

#include <engine/plugin_api.h>

#include "fake_engine.h"

namespace {

void record(const char* plugin, EnginePluginRegistrarRef registrar) {
    fakeEngine().calls << QStringLiteral("plugin %1 as %2")
                              .arg(QLatin1String(plugin),
                                   QString::fromUtf8(reinterpret_cast<const char*>(registrar)));
}

}  // namespace

extern "C" {

void FileSelectorPluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
    record("file_selector", registrar);
}

void PushCorePluginCApiRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
    record("push_core", registrar);
}

void SecureStoragePluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
    record("secure_storage", registrar);
}

}  // extern "C"

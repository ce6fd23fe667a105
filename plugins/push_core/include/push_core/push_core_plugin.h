#pragma once

// The push service's core plug-in, served on the channel "davavi/push_core". The desktop
// build carries no push-service options, so every call fails with "unsupported".

#include <engine/plugin_api.h>

// The host links this library and exports the function from its own program file.
#if defined(_WIN32)
#define PUSH_CORE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define PUSH_CORE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

PUSH_CORE_PLUGIN_EXPORT void PushCorePluginCApiRegisterWithRegistrar(
    EnginePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

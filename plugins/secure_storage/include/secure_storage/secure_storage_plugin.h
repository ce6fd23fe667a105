#pragma once

// The secure-storage plug-in: keeps the sign-in token and the other secrets of the
// application in the system's secret store, served on the channel "davavi/secure_storage".

#include <engine/plugin_api.h>

#if defined(_WIN32)
#if defined(SECURE_STORAGE_PLUGIN_BUILDING)
#define SECURE_STORAGE_PLUGIN_EXPORT __declspec(dllexport)
#else
#define SECURE_STORAGE_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define SECURE_STORAGE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

SECURE_STORAGE_PLUGIN_EXPORT void SecureStoragePluginRegisterWithRegistrar(
    EnginePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

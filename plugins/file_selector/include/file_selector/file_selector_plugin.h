#pragma once

// The file-selector plug-in: the open-file dialog behind the application's image picker,
// served on the channel "davavi/file_selector".

#include <engine/plugin_api.h>

#if defined(_WIN32)
#if defined(FILE_SELECTOR_PLUGIN_BUILDING)
#define FILE_SELECTOR_PLUGIN_EXPORT __declspec(dllexport)
#else
#define FILE_SELECTOR_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define FILE_SELECTOR_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

FILE_SELECTOR_PLUGIN_EXPORT void FileSelectorPluginRegisterWithRegistrar(
    EnginePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

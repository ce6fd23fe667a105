#pragma once

// The engine's embedding operations for a host program, as plain C without Qt, so that a
// host written against the Win32 API (and compiled with Windows' own headers) can start the
// engine, put its view into a window and register the native plug-ins.
//
// Window handles, monitor handles and message parameters are declared with the same
// underlying types that Windows gives HWND, HMONITOR, UINT, WPARAM, LPARAM and LRESULT, so a
// host passes its own values unchanged. On Linux a window handle is the QWidget* of the
// window and a monitor handle the QScreen* of the screen; the host's Win32 layer hands out
// the same kind of handles.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "engine/export.h"
#include "engine/plugin_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Paths are wide strings in the host's own wide character: 16-bit UTF-16 in both cases.
#if defined(_WIN32)
typedef wchar_t EngineWideChar;
#else
typedef char16_t EngineWideChar;
#endif

typedef struct HWND__* EngineWindowHandle;
typedef struct HMONITOR__* EngineMonitorHandle;
typedef uintptr_t EngineWParam;
typedef intptr_t EngineLParam;
typedef intptr_t EngineLResult;

typedef struct EngineViewController* EngineViewControllerRef;
typedef struct EngineInstance* EngineRef;
typedef struct EngineView* EngineViewRef;

typedef void (*EngineVoidCallback)(void* user_data);

// How the engine is started. The three paths may be relative: they are resolved against the
// folder of the program file. Either separator ('\' or '/') may be used.
typedef struct {
    // The engine's assets folder (data\engine_assets in the host's layout).
    const EngineWideChar* assets_path;
    // ICU data. Text handling uses the system's ICU through Qt, so the engine takes the path
    // and needs no file there.
    const EngineWideChar* icu_data_path;
    // The application library, loaded when the view controller is created.
    const EngineWideChar* app_library_path;
    // The function of the application library to run; null or empty runs the application's
    // main, exported as `extern "C" int app_main(int argc, char** argv)`. A non-zero result
    // means the application could not start.
    const char* entry_point;
    // UTF-8 arguments handed to the entry point as its argc/argv (argv[argc] is null).
    int entry_point_argc;
    const char* const* entry_point_argv;
    // 0 asks for the platform's default rendering; no other value is defined yet.
    int32_t graphics_preference;
    // 0 runs everything on the host's UI thread; no other value is defined yet.
    int32_t thread_policy;
} EngineProjectDesc;

// Name of the assets folder inside the host's "data" folder.
#define ENGINE_ASSETS_FOLDER_NAME "engine_assets"

// Creates the engine from the description, then a view of the given physical size on it,
// and runs the application's entry point. On failure writes "Failed to create view
// controller." and a line end to the standard error stream and returns a controller whose
// engine and view are null. Never returns null.
ENGINE_EXPORT EngineViewControllerRef EngineViewControllerCreate(int width, int height,
                                                                 const EngineProjectDesc* project);

// Shuts the engine down and destroys the view. Accepts null.
ENGINE_EXPORT void EngineViewControllerDestroy(EngineViewControllerRef controller);

ENGINE_EXPORT EngineRef EngineViewControllerGetEngine(EngineViewControllerRef controller);
ENGINE_EXPORT EngineViewRef EngineViewControllerGetView(EngineViewControllerRef controller);

// Schedules a frame, drawn even while the view's window is hidden.
ENGINE_EXPORT void EngineViewControllerForceRedraw(EngineViewControllerRef controller);

// Offers a message of the top-level window that holds the view. Returns true when the engine
// handled it; *result then holds what the window procedure returns.
ENGINE_EXPORT bool EngineViewControllerHandleTopLevelWindowProc(
    EngineViewControllerRef controller, EngineWindowHandle window, unsigned int message,
    EngineWParam wparam, EngineLParam lparam, EngineLResult* result);

// The child window to put into the host's window.
ENGINE_EXPORT EngineWindowHandle EngineViewGetNativeWindow(EngineViewRef view);

// Picks up fonts installed or removed while the engine runs.
ENGINE_EXPORT void EngineReloadSystemFonts(EngineRef engine);

// Calls the callback once, after the next frame has been drawn, then drops it. A later call
// replaces a callback that has not run yet; a null callback clears it.
ENGINE_EXPORT void EngineSetNextFrameCallback(EngineRef engine, EngineVoidCallback callback,
                                              void* user_data);

// The registrar for a plug-in name: the same object for the same name while the engine runs.
ENGINE_EXPORT EnginePluginRegistrarRef EngineGetPluginRegistrar(EngineRef engine,
                                                                const char* plugin_name);

// The monitor's DPI; 96 is a scale of 1. 96 for an unknown monitor.
ENGINE_EXPORT unsigned int EngineGetDpiForMonitor(EngineMonitorHandle monitor);

// Makes the engine's own output streams follow a console the host has just opened.
ENGINE_EXPORT void EngineResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif

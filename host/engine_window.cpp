/*
 * Ties the engine's lifetime to a native window. Creation builds the view controller from the
 * project, registers the plug-ins, places the engine's view inside the window and requests a
 * frame; the callback for that frame makes the window visible. While the controller exists,
 * messages pass through the engine before the base class, and destruction releases the controller
 * before the base class does its own part.
 */
#include "engine_window.h"

#include <vector>

#include <file_selector/file_selector_plugin.h>
#include <push_core/push_core_plugin.h>
#include <secure_storage/secure_storage_plugin.h>

EngineWindow::EngineWindow(const EngineProject& project) : engine_project(project) {}

EngineWindow::~EngineWindow() {}

bool EngineWindow::OnWindowCreated() {
    if (!Win32Window::OnWindowCreated()) return false;

    // Physical pixels: the window was created at its DPI-scaled size.
    const RECT frame = ClientRect();
    // Declared here rather than inside the call because the description points into it.
    std::vector<const char*> arguments;
    const EngineProjectDesc description = engine_project.Describe(arguments);
    view_controller.reset(EngineViewControllerCreate(frame.right - frame.left,
                                                     frame.bottom - frame.top, &description));
    EngineRef engine = EngineViewControllerGetEngine(view_controller.get());
    EngineViewRef view = EngineViewControllerGetView(view_controller.get());
    if (!engine || !view) return false;

    RegisterNativePlugins(engine);
    AttachContent(EngineViewGetNativeWindow(view));
    // Set before the redraw is requested, so that the requested frame finds it in place. The cast
    // matters: ShowOnFirstFrame turns the void pointer back into a Win32Window*, so exactly that
    // type must go in.
    EngineSetNextFrameCallback(engine, ShowOnFirstFrame, static_cast<Win32Window*>(this));
    EngineViewControllerForceRedraw(view_controller.get());
    return true;
}

void EngineWindow::OnWindowDestroying() {
    // Messages that arrive while the controller is being destroyed find the field null in
    // HandleMessage and go straight to the base class.
    if (view_controller) {
        // reset() clears the field before the controller is destroyed.
        view_controller.reset();
    }
    Win32Window::OnWindowDestroying();
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT const message, WPARAM const wparam,
                                    LPARAM const lparam) noexcept {
    // The engine sees every message first; what it handles goes no further.
    if (view_controller) {
        // Left unset on purpose: it is read only when the engine reports the message as handled.
        LRESULT result;
        if (EngineViewControllerHandleTopLevelWindowProc(view_controller.get(), window, message,
                                                         wparam, lparam, &result))
            return result;
    }

    switch (message) {
        case WM_FONTCHANGE:
            // Tested again because messages can also come before the controller exists or after it
            // is gone. The base class still receives the font change afterwards.
            if (view_controller)
                EngineReloadSystemFonts(EngineViewControllerGetEngine(view_controller.get()));
            break;
    }

    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void RegisterNativePlugins(EngineRef registry) {
    FileSelectorPluginRegisterWithRegistrar(
        EngineGetPluginRegistrar(registry, "FileSelectorPlugin"));
    PushCorePluginCApiRegisterWithRegistrar(
        EngineGetPluginRegistrar(registry, "PushCorePluginCApi"));
    SecureStoragePluginRegisterWithRegistrar(
        EngineGetPluginRegistrar(registry, "SecureStoragePlugin"));
}

void ShowOnFirstFrame(void* window) {
    static_cast<Win32Window*>(window)->MakeVisible();
}

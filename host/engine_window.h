#pragma once

#include <memory>

#include <engine/embedding.h>

#include "engine_project.h"
#include "win32_window.h"

// Owns a view controller of the engine: destroying it shuts the engine down and destroys
// the view.
struct ViewControllerDeleter {
    void operator()(EngineViewControllerRef controller) const {
        EngineViewControllerDestroy(controller);
    }
};
using ViewControllerPtr = std::unique_ptr<EngineViewController, ViewControllerDeleter>;

// The host's main window: runs the engine on the application from its start description,
// with the engine's view as the content, the native plug-ins registered, and the window
// shown once the engine has drawn its first frame.
class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const EngineProject& project);
    // The view controller goes first (members go in reverse order), then the project copy.
    ~EngineWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT const message, WPARAM const wparam,
                          LPARAM const lparam) noexcept override;
    bool OnWindowCreated() override;
    void OnWindowDestroying() override;

private:
    EngineProject engine_project;
    ViewControllerPtr view_controller;
};

// Registers the native plug-ins with the engine, each under its own registrar name.
void RegisterNativePlugins(EngineRef registry);

// The engine's next-frame callback: shows the window (a plain pointer to it, not owned).
void ShowOnFirstFrame(void* window);

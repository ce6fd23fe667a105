#include <objbase.h>
#include <windows.h>

#include <cstdlib>

#include "engine_project.h"
#include "engine_window.h"
#include "utils.h"

int APIENTRY wWinMain(HINSTANCE instance, HINSTANCE prev_instance, LPWSTR command_line,
                      int show_command) {
    // Started from a console, output goes there; started under a debugger without one, a
    // console of its own opens.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) OpenDebugConsole();

    // For the thread's COM users (plug-ins among them); the result does not matter here.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project(TEXT("data"));
    project.entry_point_arguments = CollectProgramArguments();

    EngineWindow window(project);
    Win32Window::Point origin(10, 10);
    Win32Window::Size size(1280, 720);
    if (!window.CreateTopLevel(TEXT("mobile"), origin, size)) return EXIT_FAILURE;
    window.SetQuitWhenClosed(true);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }

    CoUninitialize();
    return EXIT_SUCCESS;
}

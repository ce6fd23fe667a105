/*
 * Wraps one top-level Win32 window, with one child window as its content, in an object that
 * derived windows extend through virtual hooks. CreateTopLevel registers the shared window class
 * when needed and hands the object to CreateWindowExW; WindowProcedure stores that pointer in the
 * window on WM_NCCREATE and routes later messages to HandleMessage. TearDown serves
 * CreateTopLevel, the destructor and WM_DESTROY alike, so it can run without a window. A count of
 * live objects and a registered flag, both process-wide and without a lock, decide when the class
 * is registered and unregistered.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include <engine/embedding.h>

#include "resource.h"

// SDKs before Windows 11 do not name the attribute yet.
#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

namespace {

constexpr const WCHAR kThemeKeyPath[] =
    TEXT("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
constexpr const WCHAR kThemeValueName[] = TEXT("AppsUseLightTheme");

// Window objects alive in the process. Windows are made and destroyed on the GUI thread only.
int32_t live_window_count = 0;

// Whether the window class is registered now. Created on first use and never freed.
class WindowClassHolder {
public:
    static WindowClassHolder& Get() {
        static WindowClassHolder* holder = new WindowClassHolder();
        return *holder;
    }

    bool registered = false;

private:
    WindowClassHolder() = default;
};

// Lets the system scale the title bar and frame with the monitor's DPI. Looked up at run
// time: systems before it existed lack the function, and the window works without it.
void EnableFrameDpiScaling(HWND window) {
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32) return;
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
    auto enable_non_client_dpi_scaling = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable_non_client_dpi_scaling != nullptr) enable_non_client_dpi_scaling(window);
    // Balances LoadLibraryA, so the function pointer must not be used past this point.
    FreeLibrary(user32);
}

// A logical value at the given scale, truncated toward zero.
int Scale(int source, double scale) {
    // At 120 DPI the scale is 1.25, so 15 becomes 18.75 and then 18, and -15 becomes -18.
    return static_cast<int>(source * scale);
}

}  // namespace

Win32Window::Win32Window() {
    ++live_window_count;
}

Win32Window::~Win32Window() {
    // Lowered before TearDown, which unregisters the window class only at zero; in the other order
    // the last object would leave it registered. Virtual hooks called from here run in their base
    // versions, because the derived part is already destroyed.
    --live_window_count;
    TearDown();
}

bool Win32Window::CreateTopLevel(const WideString& title, const Point& origin, const Size& size) {
    // An object holds one window at a time, so an earlier one goes first. On a fresh object this
    // amounts to one call of OnWindowDestroying.
    TearDown();

    WindowClassHolder& holder = WindowClassHolder::Get();
    if (!holder.registered) {
        WNDCLASSW window_class = {};
        window_class.style = CS_HREDRAW | CS_VREDRAW;
        window_class.lpfnWndProc = Win32Window::WindowProcedure;
        window_class.cbClsExtra = 0;
        window_class.cbWndExtra = 0;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
        window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // Without a brush the system does not erase the client area, which the content window
        // covers.
        window_class.hbrBackground = nullptr;
        window_class.lpszMenuName = nullptr;
        window_class.lpszClassName = HOST_WIN32_WINDOW;
        // A failed registration shows as a failed creation below.
        RegisterClassW(&window_class);
        holder.registered = true;
    }

    // The DPI is that of the monitor nearest to the logical origin, even when the scaled
    // window reaches onto another monitor.
    const POINT target_point = {static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
    const UINT dpi = EngineGetDpiForMonitor(monitor);
    // At 144 DPI the scale is 1.5, and a logical 1280 x 720 window is created with 1920 x 1080
    // physical pixels, frame included.
    const double scale_factor = dpi / 96.0;

    // The last argument is how WindowProcedure learns which object the window belongs to.
    // WM_NCCREATE arrives inside this call, so top_level_handle is already set when it returns.
    // The style lacks WS_VISIBLE, which keeps the window hidden until MakeVisible.
    HWND window = CreateWindowExW(0, HOST_WIN32_WINDOW, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  Scale(origin.x, scale_factor), Scale(origin.y, scale_factor),
                                  Scale(size.width, scale_factor), Scale(size.height, scale_factor),
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;

    ApplySystemTheme(window);
    // A false answer does not destroy the window here; it stays with the object until the next
    // TearDown.
    return OnWindowCreated();
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND const window, UINT const message,
                                              WPARAM const wparam, LPARAM const lparam) noexcept {
    if (message == WM_NCCREATE) {
        auto* create_struct = reinterpret_cast<CREATESTRUCTW*>(lparam);
        // From here on ObjectFromHandle finds the object. The handle is stored in the object too,
        // since messages sent during creation, such as WM_SIZE, already use it.
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create_struct->lpCreateParams));
        EnableFrameDpiScaling(window);
        auto* that = static_cast<Win32Window*>(create_struct->lpCreateParams);
        that->top_level_handle = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // The pointer is null for messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, and
    // these get the default handling.
    if (Win32Window* that = ObjectFromHandle(window))
        return that->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT const message, WPARAM const wparam,
                                   LPARAM const lparam) noexcept {
    switch (message) {
        case WM_DESTROY:
            // The system is already destroying the window, so the handle is cleared first to keep
            // TearDown from calling DestroyWindow on it again.
            top_level_handle = nullptr;
            TearDown();
            if (quit_when_closed) PostQuitMessage(0);
            return 0;

        case WM_DPICHANGED: {
            // The system passes the window rectangle that suits the new DPI. One from (100, 100)
            // to (1300, 900) gives a size of 1200 x 800; the resulting WM_SIZE then refits the
            // content.
            auto* suggested = reinterpret_cast<RECT*>(lparam);
            const LONG width = suggested->right - suggested->left;
            const LONG height = suggested->bottom - suggested->top;
            SetWindowPos(window, nullptr, suggested->left, suggested->top, width, height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }

        case WM_SIZE: {
            const RECT rect = ClientRect();
            if (content_handle != nullptr)
                MoveWindow(content_handle, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, TRUE);
            return 0;
        }

        case WM_ACTIVATE:
            // Keyboard input belongs to the content, not to the frame around it.
            if (content_handle != nullptr) SetFocus(content_handle);
            return 0;

        case WM_DWMCOLORIZATIONCOLORCHANGED:
            // Reads the setting again, so the title bar can change while the window is open.
            ApplySystemTheme(window);
            return 0;
    }

    return DefWindowProcW(top_level_handle, message, wparam, lparam);
}

void Win32Window::TearDown() {
    // DestroyWindow below sends WM_DESTROY before it returns, and its handler calls TearDown
    // again. The hook can therefore run twice for one window, and overrides must tolerate that.
    OnWindowDestroying();
    if (top_level_handle) {
        DestroyWindow(top_level_handle);
        top_level_handle = nullptr;
    }
    // Zero is reached through the destructor of the last object. Clearing the flag makes the next
    // CreateTopLevel register the class again.
    if (live_window_count == 0) {
        WindowClassHolder& holder = WindowClassHolder::Get();
        UnregisterClassW(HOST_WIN32_WINDOW, nullptr);
        holder.registered = false;
    }
}

Win32Window* Win32Window::ObjectFromHandle(HWND const window) noexcept {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::AttachContent(HWND content) {
    content_handle = content;
    // The top-level window must exist by now: with a null parent, SetParent would place the
    // content on the desktop. OnWindowCreated is early enough to call this.
    SetParent(content, top_level_handle);
    const RECT frame = ClientRect();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               TRUE);
    SetFocus(content_handle);
}

RECT Win32Window::ClientRect() {
    // Stays all zero if the call fails, for instance when there is no window. Otherwise left and
    // top are 0, and right and bottom are the width and height.
    RECT frame = {};
    GetClientRect(top_level_handle, &frame);
    return frame;
}

void Win32Window::SetQuitWhenClosed(bool quit_when_closed) {
    this->quit_when_closed = quit_when_closed;
}

void Win32Window::MakeVisible() {
    ShowWindow(top_level_handle, SW_SHOWNORMAL);
}

bool Win32Window::OnWindowCreated() {
    return true;
}

void Win32Window::OnWindowDestroying() {}

void ApplySystemTheme(HWND window) {
    DWORD light_mode;
    DWORD light_mode_size = sizeof(light_mode);
    const LSTATUS result = RegGetValueW(HKEY_CURRENT_USER, kThemeKeyPath, kThemeValueName,
                                        RRF_RT_REG_DWORD, nullptr, &light_mode, &light_mode_size);
    if (result == ERROR_SUCCESS) {
        // The setting is about light mode, so it is inverted: 0 turns the dark title bar on, 1
        // turns it off.
        BOOL enable_dark_mode = light_mode == 0;
        DwmSetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &enable_dark_mode,
                              sizeof(enable_dark_mode));
    }
}

#pragma once

#include <windows.h>

#include "wide_string.h"

// Name of the window class of the host's top-level windows, the same for registration,
// creation and unregistration.
inline constexpr const WCHAR HOST_WIN32_WINDOW[] = TEXT("HOST_WIN32_WINDOW");

// A per-monitor DPI-aware top-level window with hooks for a derived window: created hidden at
// a logical position and size scaled to the DPI of its monitor, with a title bar that follows
// the user's light or dark setting, one child window as its content kept on the client area,
// and the choice of ending the message loop when it is destroyed.
class Win32Window {
public:
    // Logical pixels, where 96 DPI is a scale of 1.
    struct Point {
        Point(int x, int y) : x(x), y(y) {}
        int x;
        int y;
    };
    struct Size {
        Size(int width, int height) : width(width), height(height) {}
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();

    // Creates the window, hidden, destroying one this object already has. True when the window
    // exists and OnWindowCreated agreed.
    bool CreateTopLevel(const WideString& title, const Point& origin, const Size& size);

    // Destroys the window, if any, and unregisters the window class once no window object is
    // left.
    void TearDown();

    // The client area of the top-level window, in physical pixels.
    RECT ClientRect();

    // Whether destroying the window posts WM_QUIT.
    void SetQuitWhenClosed(bool quit_when_closed);

    // Shows the window in its normal state.
    void MakeVisible();

    HWND TopLevelHandle() const { return top_level_handle; }
    HWND ContentHandle() const { return content_handle; }

protected:
    // Handles the messages of the top-level window.
    virtual LRESULT HandleMessage(HWND window, UINT const message, WPARAM const wparam,
                                  LPARAM const lparam) noexcept;

    // Runs at the end of CreateTopLevel; returning false makes it fail.
    virtual bool OnWindowCreated();

    // Runs first whenever the window is torn down.
    virtual void OnWindowDestroying();

    // Makes the child window the content: fitted to the client area and focused.
    void AttachContent(HWND content);

private:
    // The window procedure of the class: binds the object to its window on WM_NCCREATE and
    // hands every later message to the object.
    static LRESULT CALLBACK WindowProcedure(HWND const window, UINT const message,
                                            WPARAM const wparam, LPARAM const lparam) noexcept;

    static Win32Window* ObjectFromHandle(HWND const window) noexcept;

    bool quit_when_closed = false;
    HWND top_level_handle = nullptr;
    HWND content_handle = nullptr;
};

// Sets the window's title bar to dark or light from the user's app-theme setting; leaves it
// alone when the setting cannot be read.
void ApplySystemTheme(HWND window);

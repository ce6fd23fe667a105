#pragma once

// Desktop Window Manager attributes, for Linux builds. The dark-frame attribute asks the
// window manager for a dark or light frame: on X11 through the window's _GTK_THEME_VARIANT
// property, which GNOME's and KDE's window managers read. The value is also kept per
// window, so DwmGetWindowAttribute gives back what was set.

#include <windows.h>

#define DWMWA_USE_IMMERSIVE_DARK_MODE 20

#ifdef __cplusplus
extern "C" {
#endif

HRESULT WINAPI DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size);
HRESULT WINAPI DwmGetWindowAttribute(HWND window, DWORD attribute, PVOID value, DWORD size);

#ifdef __cplusplus
}
#endif

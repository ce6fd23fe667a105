#pragma once

// Inside of the Linux Win32 layer: the Qt side of windows, screens and the message queue.

#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <string>

#include <windows.h>

class QScreen;

namespace win32_layer {

// Makes the widget application the layer's windows live in, unless the program has one.
void ensureApplication();
// Deletes the application if the layer made it; the program is about to end.
void shutdownApplication();

// The desktop session's bus, which Qt's accessibility bridge opens with the first widget:
// its address as a bus launcher left it on the X display, when the session names none
// (before the application, while the program has one thread), and the connection.
void findSessionBusOnDisplay();
void connectSessionBusAside();

void setLastError(DWORD error);

// A window that CreateWindowExW made: its class, procedure, per-window data and what the
// Win32 side has asked of it. Qt's events of the window become the window's messages.
class LayerWindow : public QWidget {
public:
    LayerWindow(QWidget* parent, std::u16string className, WNDPROC procedure, DWORD style,
                DWORD exStyle);

    HWND handle() { return reinterpret_cast<HWND>(static_cast<QWidget*>(this)); }

    std::u16string className;
    WNDPROC procedure;
    DWORD style;
    DWORD exStyle;
    LONG_PTR userData = 0;
    bool destroying = false;
    bool nonClientDpiScaling = false;
    BOOL darkFrame = FALSE;
    unsigned lastDpi = 96;
    // The class's icon, put on the window just before it first shows.
    HICON classIcon = nullptr;

    // Connects the screen changes of the native window once it exists.
    void watchScreen();

protected:
    bool event(QEvent* event) override;

private:
    void onScreenChanged(QScreen* screen);
    LRESULT send(UINT message, WPARAM wparam, LPARAM lparam);
};

// The widget behind a handle: one of the layer's windows, or any live widget of the
// application (the engine's view); null for anything else.
QWidget* widgetOf(HWND window);
LayerWindow* layerWindowOf(HWND window);
inline HWND handleOf(QWidget* widget) {
    return reinterpret_cast<HWND>(widget);
}

// Screens and physical pixels.
unsigned dpiOf(const QScreen* screen);
QScreen* screenAtPhysical(const QPoint& point, DWORD fallback);
QRect physicalGeometryOf(const QScreen* screen);
QPoint toLogical(const QPoint& physical, const QScreen* screen);
QPoint toPhysical(const QPoint& logical, const QScreen* screen);
QRect windowRectOf(QWidget* window);

// The top-level windows of the layer that are alive, for broadcast messages.
QList<LayerWindow*> topLevelWindows();

// Loads the installed fonts' list on a thread of its own: begun before the application is
// made (after the environment's last change), told when it exists, finished before it goes.
void beginLoadingFonts();
void fontsMayUseApplication();
void finishLoadingFonts();

// Starts watching the font folders; installed or removed fonts are broadcast as WM_FONTCHANGE.
void startFontWatch();

// The frame's light/dark request to the window manager.
void applyDarkFrame(LayerWindow* window);

// Asks the desktop for its light or dark setting without waiting; once it answers, the
// top-level windows get WM_DWMCOLORIZATIONCOLORCHANGED and the registry value reads it.
void askDesktopScheme();

// The images behind an icon handle of the program's resources; null for any other handle.
// Reading them may have begun already (startReadingIcon); then this waits for it.
const QIcon* iconOf(HICON icon);
// Begins reading the images behind the handle on a thread of their own; the application
// waits for it when it ends.
void startReadingIcon(HICON icon);

}  // namespace win32_layer

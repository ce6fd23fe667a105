// Windows, window classes, the message queue and monitors over Qt.

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <deque>
#include <map>
#include <utility>

#include "layer.h"

namespace win32_layer {

namespace {

// Implements the Win32 calls for window classes, windows, messages and monitors on top of Qt
// widgets and Qt's event loop. A class registered in the registry supplies the window procedure
// and icon of each LayerWindow, and the set of live windows decides which handles still receive
// messages. Qt events reach LayerWindow::event, which either calls the window procedure at once or
// posts to one queue that GetMessageW and PeekMessageW drain. Geometry passes through the screen
// helpers, since callers use physical pixels and Qt uses logical ones. A class must be registered
// before a window of it is created, and can be unregistered only after its windows are destroyed.
QApplication* g_ownApplication = nullptr;

// One registry entry. The description is a copy whose lpszClassName points at the registry's own
// key rather than at the caller's text.
struct WindowClass {
    WNDCLASSW description;
    std::u16string name;
    ATOM atom;
    // Raised by CreateWindowExW and lowered by DestroyWindow; UnregisterClassW refuses while it is
    // above zero.
    int windowCount = 0;
};

// Class names compare without regard to ASCII case, as on Windows.
struct ClassNameLess {
    // Adds 32 to the letters A to Z, so 'A' (65) becomes 'a' (97). Other characters, accented
    // letters included, keep their value and so still differ by case.
    static char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
    // Two names are the same key when neither sorts before the other, so "Main" and "MAIN" share
    // one entry, while "Main" sorts before "MainView" as its prefix.
    bool operator()(const std::u16string& a, const std::u16string& b) const {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char16_t x, char16_t y) { return fold(x) < fold(y); });
    }
};

// Built on first use. It has to stay a node-based map: RegisterClassW stores a pointer into a key,
// and that pointer must survive later insertions and the erasing of other classes.
std::map<std::u16string, WindowClass, ClassNameLess>& classes() {
    static std::map<std::u16string, WindowClass, ClassNameLess> registry;
    return registry;
}

// Each successful registration takes the next value, and unregistering does not give it back.
// Values must fit in 16 bits, since classNameText recognises an atom by its pointer having nothing
// above the low word.
ATOM g_nextAtom = 0xC000;

// Windows that still count as existing for the API. DestroyWindow takes a window out before Qt
// deletes the object, so membership ends earlier than the object's life.
QSet<LayerWindow*>& liveWindows() {
    static QSet<LayerWindow*> windows;
    return windows;
}

// The thread's posted messages; WM_QUIT is a flag that turns into a message once the queue
// is empty, as on Windows.
std::deque<MSG>& postedMessages() {
    // First in, first out: PostMessageW appends at the back and the readers take from the front.
    static std::deque<MSG> queue;
    return queue;
}
bool g_quitPosted = false;
// Meaningful only while g_quitPosted is set; it becomes the wParam of the WM_QUIT message.
int g_quitCode = 0;
// Points at the loop on the stack of the innermost GetMessageW that is waiting, and is null when
// none waits.
QEventLoop* g_waitingLoop = nullptr;

// Without a waiting loop there is nothing to do, because GetMessageW looks at the queue and the
// quit flag before it starts to wait.
void wakeWaitingLoop() {
    if (g_waitingLoop) g_waitingLoop->quit();
}

MSG makeMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    MSG msg = {};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    // The cast keeps the low 32 bits of the millisecond count, which wrap about every 49.7 days,
    // so the value suits differences between messages and not dates.
    msg.time = DWORD(QDateTime::currentMSecsSinceEpoch());
    const QPoint cursor = QCursor::pos();
    msg.pt = {LONG(cursor.x()), LONG(cursor.y())};
    return msg;
}

// Turns either form of class name, text or atom, into a registry key. Null and an unknown atom
// both give empty text. An atom is found by walking the whole registry, as the map is ordered by
// name only.
std::u16string classNameText(LPCWSTR name) {
    if (!name) return {};
    // An atom stands in the low word of the pointer.
    if (IS_INTRESOURCE(name)) {
        for (const auto& [key, entry] : classes())
            if (entry.atom == ATOM(uintptr_t(name))) return key;
        return {};
    }
    return std::u16string(name);
}

QString qtText(LPCWSTR text) {
    return text ? QString::fromUtf16(text) : QString();
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The conversions below share it, so
// equal inputs round equally.
int roundToInt(double value) {
    return int(std::lround(value));
}

// A child has no scale of its own here: the screen of its top-level window decides, and 1.0 stands
// in when there is no screen.
qreal scaleOfWidget(QWidget* widget) {
    QWidget* window = widget->window();
    const QScreen* screen = window->screen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

// Places a top-level window by its outer rectangle in physical pixels.
void placeTopLevel(QWidget* window, const QRect& physical, bool move, bool resize) {
    // When the window moves, the screen under the new top-left corner sets the scale. When it only
    // changes size, the position in the rectangle is meaningless and the window's present screen
    // is used.
    QScreen* screen =
        move ? screenAtPhysical(physical.topLeft(), MONITOR_DEFAULTTONEAREST) : window->screen();
    // The screen is assigned before the move, so that the scale used below and the window's own
    // screen agree.
    if (screen && window->screen() != screen) window->setScreen(screen);
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    // The frame is the window manager's: its size is known once the window is on screen.
    const QMargins frame(window->geometry().left() - window->frameGeometry().left(),
                         window->geometry().top() - window->frameGeometry().top(),
                         window->frameGeometry().right() - window->geometry().right(),
                         window->frameGeometry().bottom() - window->geometry().bottom());
    // QWidget::move takes the position with the frame included, so the outer corner goes in
    // unchanged, whereas resize below takes the size without the frame.
    if (move) window->move(toLogical(physical.topLeft(), screen));
    if (resize) {
        // For example, 1500 x 900 physical at scale 1.5 is 1000 x 600 logical. With a frame of 1
        // left, 1 right, 30 top and 1 bottom, the widget itself becomes 998 x 569.
        const QSize outer(roundToInt(physical.width() / scale),
                          roundToInt(physical.height() / scale));
        // The lower bound of 1 keeps a request smaller than the frame from giving a zero or
        // negative size.
        window->resize(qMax(1, outer.width() - frame.left() - frame.right()),
                       qMax(1, outer.height() - frame.top() - frame.bottom()));
    }
}

}  // namespace

// May be called repeatedly; only the first call without an application does the work. If the
// process already has a Qt application, that one is used and g_ownApplication stays null, so
// shutdownApplication will not delete it.
void ensureApplication() {
    if (QCoreApplication::instance()) return;
    // QApplication keeps referring to argc and argv after its constructor returns, so these and
    // the program name must be static.
    static int argc = 1;
    static QByteArray program = [] {
        QFile cmdline(QStringLiteral("/proc/self/cmdline"));
        QByteArray name = cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : QByteArray();
        // The arguments in this file are separated by zero bytes, so the text up to the first one
        // is the program name. Without a zero byte the whole content is kept.
        name.truncate(name.indexOf('\0') < 0 ? name.size() : name.indexOf('\0'));
        return name.isEmpty() ? QByteArrayLiteral("mobile") : name;
    }();
    static char* argv[] = {program.data(), nullptr};
    // This call and the start of font loading come before the application is constructed;
    // fontsMayUseApplication follows only once it exists.
    findSessionBusOnDisplay();
    beginLoadingFonts();
    g_ownApplication = new QApplication(argc, argv);
    fontsMayUseApplication();
    // On Windows a program ends on WM_QUIT, never because its last window closed.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void shutdownApplication() {
    // Font loading is finished while the application still exists. The delete does nothing if the
    // application was not created here.
    finishLoadingFonts();
    delete g_ownApplication;
    g_ownApplication = nullptr;
}

// ---- Screens ----

unsigned dpiOf(const QScreen* screen) {
    // A ratio of 1.25 gives 120 and 1.5 gives 144; no screen counts as 96.
    return screen ? unsigned(roundToInt(96.0 * screen->devicePixelRatio())) : 96u;
}

// Qt keeps each screen's top-left corner in native pixels and scales only from there.
QRect physicalGeometryOf(const QScreen* screen) {
    // Only the size is multiplied. A screen at (1920, 0) of 1280 x 720 logical at scale 1.5 gives
    // (1920, 0) with 1920 x 1080.
    const QRect logical = screen->geometry();
    const qreal scale = screen->devicePixelRatio();
    return QRect(logical.topLeft(),
                 QSize(roundToInt(logical.width() * scale), roundToInt(logical.height() * scale)));
}

// Scales the distance from the screen's corner, not the whole coordinate. With the corner at
// (1920, 0) and scale 2, physical (2120, 100) lies 200 and 100 away, which gives logical (2020,
// 50). Without a screen the point is returned unchanged.
QPoint toLogical(const QPoint& physical, const QScreen* screen) {
    if (!screen) return physical;
    const QPoint origin = screen->geometry().topLeft();
    const qreal scale = screen->devicePixelRatio();
    return origin + QPoint(roundToInt((physical.x() - origin.x()) / scale),
                           roundToInt((physical.y() - origin.y()) / scale));
}

// The inverse of toLogical up to rounding: with the corner at (1920, 0) and scale 2, logical
// (2020, 50) gives physical (2120, 100). Both must use the same screen for a round trip to work.
QPoint toPhysical(const QPoint& logical, const QScreen* screen) {
    if (!screen) return logical;
    const QPoint origin = screen->geometry().topLeft();
    const qreal scale = screen->devicePixelRatio();
    return origin + QPoint(roundToInt((logical.x() - origin.x()) * scale),
                           roundToInt((logical.y() - origin.y()) * scale));
}

// The fallback matters only when no screen contains the point. The result can be null: for a
// fallback other than the two tested below, or when there are no screens.
QScreen* screenAtPhysical(const QPoint& point, DWORD fallback) {
    ensureApplication();
    const auto screens = QGuiApplication::screens();
    QScreen* nearest = nullptr;
    qint64 nearestDistance = 0;
    for (QScreen* screen : screens) {
        const QRect area = physicalGeometryOf(screen);
        if (area.contains(point)) return screen;
        // The gap to the screen along x, or 0 when the point is within its width. For columns 0 to
        // 1919 and x = 2000 this is 81, as QRect::right() is the last column inside.
        const qint64 dx = qMax(qMax(area.left() - point.x(), point.x() - area.right()), 0);
        const qint64 dy = qMax(qMax(area.top() - point.y(), point.y() - area.bottom()), 0);
        const qint64 distance = dx * dx + dy * dy;
        // Squared distances are enough for comparing. On a tie the screen listed first stays,
        // because the test is strict.
        if (!nearest || distance < nearestDistance) {
            nearest = screen;
            nearestDistance = distance;
        }
    }
    if (fallback == MONITOR_DEFAULTTONEAREST) return nearest;
    if (fallback == MONITOR_DEFAULTTOPRIMARY) return QGuiApplication::primaryScreen();
    return nullptr;
}

// Gives the outer rectangle in physical screen pixels. A top-level window is converted from its
// frame directly; a child is built up from its window's rectangle, so this calls itself once for
// the window.
QRect windowRectOf(QWidget* widget) {
    if (widget->isWindow()) {
        const QRect frame = widget->frameGeometry();
        const QScreen* screen = widget->screen();
        const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
        return QRect(toPhysical(frame.topLeft(), screen),
                     QSize(roundToInt(frame.width() * scale), roundToInt(frame.height() * scale)));
    }
    QWidget* window = widget->window();
    const qreal scale = scaleOfWidget(widget);
    // The child's place in its top-level window, in logical pixels, however deeply it is nested.
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    const QRect windowRect = windowRectOf(window);
    const QPoint clientOrigin =
        windowRect.topLeft() +
        QPoint(roundToInt((window->geometry().left() - window->frameGeometry().left()) * scale),
               roundToInt((window->geometry().top() - window->frameGeometry().top()) * scale));
    // At scale 2, with the window's outer corner at (100, 100) and a title bar 30 logical pixels
    // high, the client area starts at (100, 160); a child at logical (10, 20) in it then lands at
    // (120, 200).
    return QRect(
        clientOrigin +
            QPoint(roundToInt(inWindow.left() * scale), roundToInt(inWindow.top() * scale)),
        QSize(roundToInt(inWindow.width() * scale), roundToInt(inWindow.height() * scale)));
}

// ---- Windows ----

LayerWindow::LayerWindow(QWidget* parent, std::u16string className, WNDPROC procedure, DWORD style,
                         DWORD exStyle)
    : QWidget(parent),
      className(std::move(className)),
      procedure(procedure),
      style(style),
      exStyle(exStyle) {}

// Does nothing for a child. For a top-level window it forces the native window into being, because
// windowHandle() may be null before that and there would be nothing to connect to.
void LayerWindow::watchScreen() {
    if (!isWindow()) return;
    create();
    if (QWindow* native = windowHandle()) {
        // The starting DPI is stored first, so a later screen change at the same DPI sends no
        // message.
        lastDpi = dpiOf(native->screen());
        QObject::connect(native, &QWindow::screenChanged, this,
                         [this](QScreen* screen) { onScreenChanged(screen); });
    }
}

// The path for messages born from Qt events. It goes silent once destruction begins, unlike
// SendMessageW, which DestroyWindow needs for its last messages.
LRESULT LayerWindow::send(UINT message, WPARAM wparam, LPARAM lparam) {
    if (destroying || !procedure) return 0;
    return procedure(handle(), message, wparam, lparam);
}

void LayerWindow::onScreenChanged(QScreen* screen) {
    const unsigned dpi = dpiOf(screen);
    // Moving between screens of equal DPI changes nothing for the window procedure.
    if (dpi == lastDpi || destroying) return;
    lastDpi = dpi;
    // The rectangle that keeps the window's logical size at the new DPI, where it is now.
    const QRect frame = frameGeometry();
    const qreal scale = screen ? screen->devicePixelRatio() : 1.0;
    // On the new screen: a window handed over without being moved starts at its corner.
    QPoint logicalTopLeft = frame.topLeft();
    if (screen && !screen->geometry().contains(logicalTopLeft))
        logicalTopLeft = screen->geometry().topLeft();
    // A frame of 800 x 600 logical arriving on a screen at scale 1.5 is suggested as 1200 x 900
    // physical, with 144 as the DPI.
    const QPoint topLeft = toPhysical(logicalTopLeft, screen);
    RECT suggested = {LONG(topLeft.x()), LONG(topLeft.y()),
                      LONG(topLeft.x() + roundToInt(frame.width() * scale)),
                      LONG(topLeft.y() + roundToInt(frame.height() * scale))};
    // The DPI travels in both words of wParam. The rectangle is on this stack frame, so the
    // procedure may read it only during the call. The window is not moved here; applying the
    // suggestion is left to the procedure.
    send(WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

bool LayerWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            // Sent before the window is mapped: the window manager finds the icon there from
            // the start, as when it is set at creation.
            if (isWindow() && classIcon) {
                // The exchange clears the field, so the icon is applied on the first show only and
                // later shows do not replace one set since.
                if (const QIcon* icon = iconOf(std::exchange(classIcon, nullptr)))
                    setWindowIcon(*icon);
            }
            break;
        case QEvent::Close:
            // The user asked to close: the window procedure decides, from the message loop, as
            // with WM_CLOSE on Windows (its default handling destroys the window).
            if (!destroying) {
                // An ignored close event makes Qt leave the window open until WM_CLOSE has been
                // handled.
                event->ignore();
                PostMessageW(handle(), WM_CLOSE, 0, 0);
            }
            return true;
        case QEvent::Resize:
            if (isWindow()) {
                // Qt handles the new size before the procedure hears of it. The result is kept
                // because it has to be returned after the message.
                const bool result = QWidget::event(event);
                const qreal scale = scaleOfWidget(this);
                const WPARAM kind = isMinimized()   ? SIZE_MINIMIZED
                                    : isMaximized() ? SIZE_MAXIMIZED
                                                    : SIZE_RESTORED;
                // The size is sent in physical pixels, width in the low word and height in the
                // high word: 800 x 600 at scale 1.5 is sent as 1200 and 900.
                send(WM_SIZE, kind,
                     MAKELPARAM(roundToInt(width() * scale), roundToInt(height() * scale)));
                return result;
            }
            break;
        case QEvent::WindowStateChange:
            // Only the minimized state is reported from here, with a size of zero; other sizes are
            // reported by the resize event.
            if (isWindow() && isMinimized()) send(WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case QEvent::WindowActivate:
            if (isWindow()) send(WM_ACTIVATE, WA_ACTIVE, 0);
            break;
        case QEvent::WindowDeactivate:
            if (isWindow()) send(WM_ACTIVATE, WA_INACTIVE, 0);
            break;
        case QEvent::ThemeChange:
            if (isWindow()) {
                send(WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
                askDesktopScheme();
            }
            break;
        case QEvent::UpdateRequest:
            if (isWindow()) {
                const bool result = QWidget::event(event);
                // The first frame is on screen: now the desktop may be asked for its theme,
                // and the font folders watched (listing them takes a few milliseconds that
                // the first frame need not wait for).
                static bool asked = false;
                if (!asked && isVisible()) {
                    asked = true;
                    // A zero timer runs when control returns to the event loop, after this update
                    // has finished.
                    QTimer::singleShot(0, qApp, [] {
                        askDesktopScheme();
                        startFontWatch();
                    });
                }
                return result;
            }
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

// The address is only compared with the set, not followed, so any handle value may be passed. A
// window being destroyed is still found until DestroyWindow removes it from the set.
LayerWindow* layerWindowOf(HWND window) {
    auto* candidate = reinterpret_cast<LayerWindow*>(reinterpret_cast<QWidget*>(window));
    return window && liveWindows().contains(candidate) ? candidate : nullptr;
}

// Accepts the layer's windows and also plain Qt widgets. The set is asked first, which spares the
// common case a search through all widgets.
QWidget* widgetOf(HWND window) {
    if (!window) return nullptr;
    if (LayerWindow* layerWindow = layerWindowOf(window)) return layerWindow;
    // Not one of ours: only a widget that is alive now counts, so a stale or made-up handle
    // is never followed.
    auto* widget = reinterpret_cast<QWidget*>(window);
    // The list of widgets is only asked for once a QApplication exists.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    const auto widgets = QApplication::allWidgets();
    if (!widgets.contains(widget)) return nullptr;
    // A window of the layer that was destroyed and waits for deletion is gone already.
    if (dynamic_cast<LayerWindow*>(widget)) return nullptr;
    return widget;
}

// A separate list, so callers can create or destroy windows while walking it. The order is that of
// a hash set and carries no meaning.
QList<LayerWindow*> topLevelWindows() {
    QList<LayerWindow*> windows;
    for (LayerWindow* window : liveWindows())
        if (window->isWindow() && !window->destroying) windows.append(window);
    return windows;
}

}  // namespace win32_layer

using namespace win32_layer;

extern "C" {

ATOM WINAPI RegisterClassW(const WNDCLASSW* window_class) {
    // A name in the form of an atom is refused, since there would be no text to register.
    if (!window_class || !window_class->lpszClassName ||
        IS_INTRESOURCE(window_class->lpszClassName)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name(window_class->lpszClassName);
    // The comparison ignores ASCII case, so registering "MAIN" after "Main" fails here.
    if (classes().count(name)) {
        setLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass entry;
    entry.description = *window_class;
    entry.name = name;
    // The caller's strings may vanish after this call, so neither pointer is kept; the class name
    // is set again below from the stored key.
    entry.description.lpszClassName = nullptr;
    entry.description.lpszMenuName = nullptr;
    entry.atom = g_nextAtom++;
    auto inserted = classes().emplace(name, entry).first;
    // Points into the map node, which remains in place until the class is erased.
    inserted->second.description.lpszClassName = inserted->first.c_str();
    return inserted->second.atom;
}

BOOL WINAPI UnregisterClassW(LPCWSTR class_name, HINSTANCE instance) {
    auto it = classes().find(classNameText(class_name));
    if (it == classes().end()) {
        setLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The entry must outlive its windows, as DestroyWindow looks it up again to lower the count.
    if (it->second.windowCount > 0) {
        setLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    classes().erase(it);
    return TRUE;
}

BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR class_name, LPWNDCLASSW window_class) {
    auto it = classes().find(classNameText(class_name));
    if (it == classes().end()) {
        setLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // A null destination is allowed and makes the call a plain test for existence. The class name
    // copied out points into the registry and is valid until the class is unregistered.
    if (window_class) *window_class = it->second.description;
    return TRUE;
}

// Creates the widget, registers it as live, places it, and then asks the window procedure to
// accept it. The messages come last, so the procedure already sees a window with a handle and a
// size.
HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    ensureApplication();
    auto it = classes().find(classNameText(class_name));
    if (it == classes().end()) {
        setLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    QWidget* parentWidget = widgetOf(parent);
    // A null parent is fine, but a parent handle that no longer names a widget is an error.
    if (parent && !parentWidget) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Both the style and a parent are needed. Otherwise the widget is made top-level with no Qt
    // parent, and the parent handle is only passed on in the CREATESTRUCTW.
    const bool child = (style & WS_CHILD) && parentWidget;
    auto* window = new LayerWindow(child ? parentWidget : nullptr, it->second.name,
                                   it->second.description.lpfnWndProc, style, ex_style);
    window->setWindowTitle(qtText(window_name));
    // The class's icon is the window's, in the title bar and the task switcher. Its images
    // are read while the window and its content are made, and put on it when it shows.
    window->classIcon = it->second.description.hIcon;
    // Only a top-level window shows an icon, so a child does not start the reading.
    if (!child && window->classIcon) startReadingIcon(window->classIcon);
    if (it->second.description.hCursor) window->setCursor(Qt::ArrowCursor);
    // This must precede MoveWindow and SendMessageW below, which look the handle up; without it
    // the procedure would not receive its creation messages.
    liveWindows().insert(window);
    it->second.windowCount++;
    HWND handle = window->handle();

    // Default placement, as the system would choose it.
    if (x == CW_USEDEFAULT) x = y = 100;
    if (width == CW_USEDEFAULT) {
        width = 1024;
        height = 768;
    }
    if (child) {
        MoveWindow(handle, x, y, width, height, FALSE);
    } else {
        // The native window first, on the right screen, so that a frame the platform knows
        // of already counts in the outer size.
        if (QScreen* screen = screenAtPhysical(QPoint(x, y), MONITOR_DEFAULTTONEAREST))
            window->setScreen(screen);
        // Connects to screen changes before the placement, with the DPI of the chosen screen
        // already stored.
        window->watchScreen();
        placeTopLevel(window, QRect(x, y, width, height), true, true);
    }

    // Holds the resolved values: a default width is reported as 1024, not as CW_USEDEFAULT. It
    // lives on the stack, so its address is good only during the two messages below.
    CREATESTRUCTW create = {};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = LONG(style);
    create.lpszName = window_name;
    create.lpszClass = class_name;
    create.dwExStyle = ex_style;
    const LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    // WM_NCCREATE must return nonzero, which DefWindowProcW does, and WM_CREATE anything but -1.
    // If the first refuses, the second is not sent. A refusal still goes through DestroyWindow, so
    // the procedure gets the destruction messages too.
    if (!SendMessageW(handle, WM_NCCREATE, 0, createParam) ||
        SendMessageW(handle, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (!child) connectSessionBusAside();
    // Shown only after the procedure has accepted the window, so a refused one does not appear.
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return handle;
}

// Takes the window down in a fixed order: hide, WM_DESTROY, the child windows, WM_NCDESTROY,
// removal from the live set, deferred deletion. A second call for a window already being destroyed
// fails, which stops recursion from within its own handlers.
BOOL WINAPI DestroyWindow(HWND window) {
    LayerWindow* target = layerWindowOf(window);
    if (!target || target->destroying) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // From here on Qt's events of the window no longer turn into messages.
    target->destroying = true;
    target->hide();
    // Goes through SendMessageW because LayerWindow::send is already silent for this window.
    SendMessageW(window, WM_DESTROY, 0, 0);
    // Child windows of the layer are destroyed with their parent, after it.
    const auto children = target->findChildren<LayerWindow*>();
    // The list also holds grandchildren, and handlers may destroy windows on the way, so each is
    // checked before its turn. The pointers remain usable because deletion waits for the event
    // loop.
    for (LayerWindow* child : children)
        if (liveWindows().contains(child) && !child->destroying) DestroyWindow(child->handle());
    SendMessageW(window, WM_NCDESTROY, 0, 0);
    // From here the handle is invalid for the whole API, so messages still queued for it are
    // dropped when dispatched.
    liveWindows().remove(target);
    auto it = classes().find(target->className);
    if (it != classes().end()) it->second.windowCount--;
    // Deleted from the event loop: the window may be destroyed from inside one of its events.
    target->deleteLater();
    return TRUE;
}

BOOL WINAPI IsWindow(HWND window) {
    // True for any living Qt widget, not only for windows made by CreateWindowExW.
    return widgetOf(window) != nullptr;
}

BOOL WINAPI IsWindowVisible(HWND window) {
    QWidget* widget = widgetOf(window);
    return widget && widget->isVisible();
}

// WM_NCCREATE has to be answered with TRUE here, or a procedure that passes it on would have its
// window refused.
LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        default:
            return 0;
    }
}

// Exchanges the stored value for the index and returns the old one. The styles are only recorded:
// the Qt widget's look does not change.
LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    LayerWindow* target = layerWindowOf(window);
    if (!target) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
        case GWLP_USERDATA:
            previous = target->userData;
            target->userData = value;
            break;
        case GWL_STYLE:
            previous = LONG_PTR(target->style);
            target->style = DWORD(value);
            break;
        case GWL_EXSTYLE:
            previous = LONG_PTR(target->exStyle);
            target->exStyle = DWORD(value);
            break;
        default:
            setLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
    // A previous value of 0 looks like a failure, so the error is cleared for the caller to tell
    // the two apart.
    setLastError(ERROR_SUCCESS);
    return previous;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index) {
    LayerWindow* target = layerWindowOf(window);
    if (!target) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_USERDATA:
            return target->userData;
        case GWL_STYLE:
            // Visibility is added from the widget's present state, so a window shown after
            // creation reports WS_VISIBLE although its stored style lacks it.
            return LONG_PTR(target->style | (target->isVisible() ? WS_VISIBLE : 0));
        case GWL_EXSTYLE:
            return LONG_PTR(target->exStyle);
        default:
            setLastError(ERROR_INVALID_PARAMETER);
            return 0;
    }
}

int WINAPI GetWindowTextW(HWND window, LPWSTR text, int max_count) {
    QWidget* widget = widgetOf(window);
    if (!widget || !text || max_count <= 0) return 0;
    const QString title = widget->windowTitle();
    // One place is reserved for the final zero: with a max_count of 5, "Settings" is cut to "Sett"
    // and 4 is returned.
    const int length = qMin<int>(title.size(), max_count - 1);
    for (int i = 0; i < length; ++i) text[i] = title.at(i).unicode();
    text[length] = 0;
    return length;
}

BOOL WINAPI ShowWindow(HWND window, int command) {
    QWidget* widget = widgetOf(window);
    if (!widget) return FALSE;
    // Read before the command takes effect, as the return value tells the earlier visibility, not
    // success.
    const BOOL wasVisible = widget->isVisible();
    switch (command) {
        case SW_HIDE:
            widget->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            widget->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            widget->showMaximized();
            break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOW:
            widget->show();
            break;
        default:  // SW_SHOWNORMAL, SW_RESTORE, SW_SHOWDEFAULT
            // Leaves the minimized or maximized state, and brings a top-level window to the front,
            // which SW_SHOW does not ask for.
            widget->showNormal();
            if (widget->isWindow()) {
                widget->raise();
                widget->activateWindow();
            }
            break;
    }
    return wasVisible;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    QWidget* widget = widgetOf(window);
    if (!widget || !rect) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The rectangle starts at (0, 0), so right and bottom are the client size: 800 x 600 logical
    // at scale 1.5 gives 1200 and 900.
    const qreal scale = scaleOfWidget(widget);
    *rect = {0, 0, LONG(roundToInt(widget->width() * scale)),
             LONG(roundToInt(widget->height() * scale))};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    QWidget* widget = widgetOf(window);
    if (!widget || !rect) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Right and bottom are computed from the size, as a RECT's edges lie just outside: left 100
    // and width 800 give 900, while QRect::right() would give 899.
    const QRect area = windowRectOf(widget);
    *rect = {LONG(area.left()), LONG(area.top()), LONG(area.left() + area.width()),
             LONG(area.top() + area.height())};
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    QWidget* widget = widgetOf(window);
    if (!widget) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (widget->isWindow()) {
        placeTopLevel(widget, QRect(x, y, width, height), true, true);
    } else {
        // A child's coordinates count from its parent's client area.
        const qreal scale = scaleOfWidget(widget);
        // Negative sizes become 0. A child has no frame, so its size needs no correction.
        widget->setGeometry(roundToInt(x / scale), roundToInt(y / scale),
                            qMax(0, roundToInt(width / scale)),
                            qMax(0, roundToInt(height / scale)));
    }
    if (repaint) widget->update();
    return TRUE;
}

BOOL WINAPI SetWindowPos(HWND window, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    QWidget* widget = widgetOf(window);
    if (!widget) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The SWP flags are negative, so each is inverted here; with SWP_NOMOVE set, x and y are
    // ignored.
    const bool move = !(flags & SWP_NOMOVE);
    const bool resize = !(flags & SWP_NOSIZE);
    if (widget->isWindow()) {
        placeTopLevel(widget, QRect(x, y, cx, cy), move, resize);
    } else {
        const qreal scale = scaleOfWidget(widget);
        if (move) widget->move(roundToInt(x / scale), roundToInt(y / scale));
        if (resize) widget->resize(roundToInt(cx / scale), roundToInt(cy / scale));
    }
    // A hidden window or a child is not activated, even without SWP_NOACTIVATE.
    if (!(flags & SWP_NOACTIVATE) && widget->isWindow() && widget->isVisible())
        widget->activateWindow();
    return TRUE;
}

HWND WINAPI SetParent(HWND child, HWND new_parent) {
    QWidget* widget = widgetOf(child);
    QWidget* parent = widgetOf(new_parent);
    if (!widget || (new_parent && !parent)) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    QWidget* previous = widget->parentWidget();
    // Qt hides a widget that changes parent; a Win32 window keeps its visibility. A widget
    // never explicitly hidden counts as visible, as a child window made with WS_VISIBLE.
    const bool explicitlyHidden =
        widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    // The hidden state above must be read before this line, as setParent itself hides the widget
    // and would make it look hidden in any case.
    widget->setParent(parent);
    if (parent && !explicitlyHidden) widget->show();
    // Null can mean either that there was no parent or that the call failed; only the failure sets
    // the last error.
    return previous ? handleOf(previous) : nullptr;
}

HWND WINAPI GetParent(HWND window) {
    QWidget* widget = widgetOf(window);
    return widget && widget->parentWidget() ? handleOf(widget->parentWidget()) : nullptr;
}

HWND WINAPI SetFocus(HWND window) {
    // Taken before the focus changes, since the previous holder is the return value.
    QWidget* previous = QApplication::focusWidget();
    if (!window) {
        if (previous) previous->clearFocus();
        return handleOf(previous);
    }
    QWidget* widget = widgetOf(window);
    if (!widget) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    widget->setFocus(Qt::OtherFocusReason);
    return handleOf(previous);
}

HWND WINAPI GetFocus(void) {
    // Without a QApplication no widget can have the focus, and this call does not create one.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return handleOf(QApplication::focusWidget());
}

BOOL WINAPI EnableNonClientDpiScaling(HWND window) {
    // The window manager draws the frame at the screen's scale by itself; what is kept is
    // that the window asked for it.
    LayerWindow* target = layerWindowOf(window);
    if (!target) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    target->nonClientDpiScaling = true;
    return TRUE;
}

// ---- Messages ----

LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Calls the procedure directly, past the queue, and returns its result. It checks only the
    // live set and not the destroying flag, so WM_DESTROY and WM_NCDESTROY still arrive.
    LayerWindow* target = layerWindowOf(window);
    if (!target || !target->procedure) return 0;
    return target->procedure(window, message, wparam, lparam);
}

BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // A null window is accepted: the message is queued for the thread, and DispatchMessageW will
    // ignore it.
    if (window && !layerWindowOf(window)) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    postedMessages().push_back(makeMessage(window, message, wparam, lparam));
    wakeWaitingLoop();
    return TRUE;
}

void WINAPI PostQuitMessage(int exit_code) {
    // Messages already queued, and those posted before the flag is read, are still delivered
    // first. A second call before that replaces the exit code.
    g_quitPosted = true;
    g_quitCode = exit_code;
    wakeWaitingLoop();
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max) {
    if (!msg) {
        setLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    ensureApplication();
    // Each turn looks at the queue, then at the quit flag, then waits. Waking up does not promise
    // a message, so both are checked again.
    for (;;) {
        if (!postedMessages().empty()) {
            *msg = postedMessages().front();
            postedMessages().pop_front();
            return TRUE;
        }
        if (g_quitPosted) {
            // Cleared on delivery, so one PostQuitMessage ends one message loop.
            g_quitPosted = false;
            *msg = makeMessage(nullptr, WM_QUIT, WPARAM(g_quitCode), 0);
            return FALSE;
        }
        // Qt's events run here: input reaches the widgets, and what the layer turns into
        // messages is sent to the window procedures or posted to the queue.
        QEventLoop loop;
        // A window procedure may run a message loop of its own while this one waits, so the outer
        // pointer is saved and put back. Otherwise it would point at a loop that has left the
        // stack.
        QEventLoop* outer = g_waitingLoop;
        g_waitingLoop = &loop;
        loop.exec();
        g_waitingLoop = outer;
    }
}

BOOL WINAPI PeekMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max, UINT remove) {
    if (!msg) return FALSE;
    ensureApplication();
    // Handles pending Qt events without waiting, so messages they post can already be returned by
    // this call.
    QCoreApplication::processEvents();
    if (!postedMessages().empty()) {
        *msg = postedMessages().front();
        // Without PM_REMOVE the message stays at the front and the next read returns it again; the
        // quit flag below follows the same rule.
        if (remove & PM_REMOVE) postedMessages().pop_front();
        return TRUE;
    }
    if (g_quitPosted) {
        *msg = makeMessage(nullptr, WM_QUIT, WPARAM(g_quitCode), 0);
        if (remove & PM_REMOVE) g_quitPosted = false;
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    // Keyboard input reaches the widgets through Qt; there are no key messages to translate.
    return FALSE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
    // A message without a window, WM_QUIT among them, has no procedure to go to.
    if (!msg || !msg->hwnd) return 0;
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// ---- Monitors ----

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags) {
    // The handle is the QScreen pointer itself, null where screenAtPhysical finds none.
    return reinterpret_cast<HMONITOR>(screenAtPhysical(QPoint(point.x, point.y), flags));
}

HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags) {
    QWidget* widget = widgetOf(window);
    if (!widget) {
        // Without a widget there is no position to measure from, so the primary screen answers for
        // every flag except MONITOR_DEFAULTTONULL.
        if (flags == MONITOR_DEFAULTTONULL) return nullptr;
        return reinterpret_cast<HMONITOR>(QGuiApplication::primaryScreen());
    }
    // A child reports the screen of its top-level window.
    return reinterpret_cast<HMONITOR>(widget->window()->screen());
}

}  // extern "C"

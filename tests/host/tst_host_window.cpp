// The host's top-level window: DPI-scaled creation, the title bar's theme from the user's
// setting, the content kept on the client area and focused, the quit flag, the class
// registration shared by all window objects, and closing by the user.
//
// Runs on two offscreen screens side by side: "left" at 96 DPI and "right" at 192 DPI.

#include <QApplication>
#include <QScreen>
#include <QtTest>

#include <dwmapi.h>
#include <windows.h>

#include "fake_engine.h"
#include "win32_window.h"

namespace {

// In these tests a window handle is the address of the QWidget behind it, so this cast and
// handleOf() are exact inverses and cost nothing. The cast checks nothing, so pass only a handle
// of a live window.
QWidget* widgetOf(HWND window) {
    return reinterpret_cast<QWidget*>(window);
}
HWND handleOf(QWidget* widget) {
    return reinterpret_cast<HWND>(widget);
}

// A RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
// itself, so the rectangle is built from its size: left 10 and right 1290 give a width of 1280. A
// failed call gives a null QRect, which equals none of the expected rectangles.
QRect windowRect(HWND window) {
    RECT rect = {};
    if (!GetWindowRect(window, &rect)) return {};
    return QRect(QPoint(rect.left, rect.top),
                 QSize(rect.right - rect.left, rect.bottom - rect.top));
}

QRect clientRect(HWND window) {
    RECT rect = {};
    GetClientRect(window, &rect);
    return QRect(QPoint(rect.left, rect.top),
                 QSize(rect.right - rect.left, rect.bottom - rect.top));
}

// Only the success of the lookup matters here; the description it fills in is thrown away.
bool classRegistered() {
    WNDCLASSW description;
    return GetClassInfoW(GetModuleHandleW(nullptr), HOST_WIN32_WINDOW, &description);
}

BOOL darkFrameOf(HWND window) {
    // Starts as neither TRUE nor FALSE, so an attribute that was never written matches neither
    // expected value.
    BOOL dark = -1;
    DwmGetWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof(dark));
    return dark;
}

// Takes every posted message out of the queue; dispatches all but WM_QUIT, which it counts.
int pumpMessages() {
    int quits = 0;
    MSG msg;
    // The null window takes messages for every window of the thread, and the loop runs until the
    // queue is empty. Messages posted while another is being dispatched are therefore handled, and
    // counted, in the same call.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ++quits;
            continue;
        }
        DispatchMessageW(&msg);
    }
    return quits;
}

// Records what the base class does to its hooks: how often each ran, and every message in order of
// arrival. It also makes AttachContent callable from the tests.
class TestWindow : public Win32Window {
public:
    using Win32Window::AttachContent;

    int created = 0;
    int destroying = 0;
    // Set to false before CreateTopLevel to make the creation hook report failure.
    bool createResult = true;
    QList<UINT> messages;

protected:
    bool OnWindowCreated() override {
        ++created;
        return createResult;
    }
    void OnWindowDestroying() override { ++destroying; }
    LRESULT HandleMessage(HWND window, UINT const message, WPARAM const wparam,
                          LPARAM const lparam) noexcept override {
        // Noted before the base class handles it, so a message that destroys the window is still
        // on the list. Messages sent during creation land here too, which is why some tests clear
        // the list first.
        messages << message;
        return Win32Window::HandleMessage(window, message, wparam, lparam);
    }
};

}  // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each test
// and around each row of a _data slot. A row therefore starts from a reset engine and no color
// scheme, whatever the row before it set.
class HostWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void createsHiddenAtScaledRectangle_data();
    void createsHiddenAtScaledRectangle();
    void usesTheMonitorNearestTheLogicalOrigin_data();
    void usesTheMonitorNearestTheLogicalOrigin();
    void bindsTheObjectAndEnablesFrameScaling();
    void registryValue_data();
    void registryValue();
    void titleBarFollowsTheSetting();
    void dpiChangeMovesToTheSuggestedRectangle();
    void movingToAScreenOfAnotherDpiSuggestsARectangle();
    void contentStaysOnTheClientArea();
    void activationFocusesTheContent();
    void quitFlag_data();
    void quitFlag();
    void classStaysRegisteredWhileAnyObjectLives();
    void secondCreateDestroysTheFirstWindow();
    void failedHookFailsTheCreation();
    void userCloseDestroysTheWindow();

private:
    QScreen* screenNamed(const QString& name) const;
};

// Gives null when the test runs without the two-screen configuration; callers check for that
// before relying on a screen.
QScreen* HostWindowTest::screenNamed(const QString& name) const {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name) return screen;
    return nullptr;
}

void HostWindowTest::init() {
    resetFakeEngine();
    qunsetenv("DAVAVI_COLOR_SCHEME");
    qputenv("DAVAVI_COLOR_SCHEME", "none");
}

// Empties the queue so that a WM_QUIT left by one test is not counted by the next. Deferred
// deletions are sent explicitly because processing them otherwise needs a return to the event
// loop.
void HostWindowTest::cleanup() {
    pumpMessages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void HostWindowTest::createsHiddenAtScaledRectangle_data() {
    QTest::addColumn<unsigned>("dpi");
    QTest::addColumn<QRect>("outer");
    QTest::newRow("96") << 96u << QRect(10, 10, 1280, 720);
    // The scale is 120 / 96 = 1.25: the origin 10 becomes 12.5 and is cut to 12, while 1280 x 720
    // becomes exactly 1600 x 900.
    QTest::newRow("120, 12.5 truncated") << 120u << QRect(12, 12, 1600, 900);
    QTest::newRow("144") << 144u << QRect(15, 15, 1920, 1080);
    QTest::newRow("192") << 192u << QRect(20, 20, 2560, 1440);
}

void HostWindowTest::createsHiddenAtScaledRectangle() {
    QFETCH(unsigned, dpi);
    QFETCH(QRect, outer);
    fakeEngine().dpi = dpi;
    TestWindow window;
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {1280, 720}));
    HWND handle = window.TopLevelHandle();
    QVERIFY(IsWindow(handle));
    QCOMPARE(windowRect(handle), outer);
    // Creation alone shows nothing; the window stays hidden until MakeVisible().
    QVERIFY(!IsWindowVisible(handle));
    QCOMPARE(widgetOf(handle)->windowTitle(), QStringLiteral("mobile"));
    QCOMPARE(window.created, 1);
}

void HostWindowTest::usesTheMonitorNearestTheLogicalOrigin_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QRect>("outer");
    // Scaled, the window reaches far onto the other screen; only the origin's screen counts.
    QTest::newRow("on the left screen") << 700 << "left" << QRect(700, 10, 1280, 720);
    // The origin is matched to a screen in logical units, before scaling: 900 picks "right", whose
    // factor 192 / 96 = 2 then gives x = 1800 and a size of 2560 x 1440.
    QTest::newRow("on the right screen") << 900 << "right" << QRect(1800, 20, 2560, 1440);
    // No screen contains x = 5000, so the nearest one supplies the factor. The origin is not
    // pulled back onto that screen: it becomes 10000.
    QTest::newRow("beyond the right screen") << 5000 << "right" << QRect(10000, 20, 2560, 1440);
}

void HostWindowTest::usesTheMonitorNearestTheLogicalOrigin() {
    QFETCH(int, x);
    QFETCH(QString, screen);
    QFETCH(QRect, outer);
    QVERIFY2(screenNamed("right"), "the test runs on the two offscreen screens of its config");
    TestWindow window;
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {x, 10}, {1280, 720}));
    // One query per creation: the origin is looked up once, and the answer decides the scale.
    QCOMPARE(fakeEngine().monitorsAsked.size(), 1);
    QCOMPARE(reinterpret_cast<QScreen*>(fakeEngine().monitorsAsked.first())->name(), screen);
    QCOMPARE(windowRect(window.TopLevelHandle()), outer);
}

void HostWindowTest::bindsTheObjectAndEnablesFrameScaling() {
    TestWindow window;
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {640, 480}));
    HWND handle = window.TopLevelHandle();
    // The window carries a pointer to its object in its user data, so the object must stay at the
    // same address for as long as the window lives.
    QCOMPARE(GetWindowLongPtrW(handle, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&window));
    // Messages reach the object through the class's window procedure.
    window.messages.clear();
    SendMessageW(handle, WM_USER + 1, 0, 0);
    // Comparing the whole list also proves that the message arrived once and brought no others
    // with it.
    QCOMPARE(window.messages, QList<UINT>{WM_USER + 1});
    WNDCLASSW description;
    QVERIFY(GetClassInfoW(GetModuleHandleW(nullptr), HOST_WIN32_WINDOW, &description));
    QCOMPARE(description.style, UINT(CS_HREDRAW | CS_VREDRAW));
    QVERIFY(description.hIcon);
    QVERIFY(description.hCursor);
}

void HostWindowTest::registryValue_data() {
    QTest::addColumn<QByteArray>("scheme");
    QTest::addColumn<LSTATUS>("status");
    QTest::addColumn<DWORD>("value");
    QTest::newRow("dark desktop: 0") << QByteArray("dark") << LSTATUS(ERROR_SUCCESS) << DWORD(0);
    QTest::newRow("light desktop: 1") << QByteArray("light") << LSTATUS(ERROR_SUCCESS) << DWORD(1);
    // 77 is what the test puts into the buffer before the call, so this row checks that a failed
    // read leaves the buffer alone.
    QTest::newRow("no setting: missing")
        << QByteArray("none") << LSTATUS(ERROR_FILE_NOT_FOUND) << DWORD(77);
}

void HostWindowTest::registryValue() {
    QFETCH(QByteArray, scheme);
    QFETCH(LSTATUS, status);
    QFETCH(DWORD, value);
    qputenv("DAVAVI_COLOR_SCHEME", scheme);
    DWORD read = 77;
    DWORD size = sizeof(read);
    QCOMPARE(RegGetValueW(HKEY_CURRENT_USER,
                          TEXT("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
                          TEXT("AppsUseLightTheme"), RRF_RT_REG_DWORD, nullptr, &read, &size),
             status);
    QCOMPARE(read, value);
    // Another value of the key is not there, whatever the desktop says.
    QCOMPARE(RegGetValueW(HKEY_CURRENT_USER,
                          TEXT("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
                          TEXT("SystemUsesLightTheme"), RRF_RT_REG_DWORD, nullptr, &read, &size),
             LSTATUS(ERROR_FILE_NOT_FOUND));
}

void HostWindowTest::titleBarFollowsTheSetting() {
    // Set before the window is created, because the first check expects the dark frame without any
    // message having been sent.
    qputenv("DAVAVI_COLOR_SCHEME", "dark");
    TestWindow window;
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {640, 480}));
    HWND handle = window.TopLevelHandle();
    QCOMPARE(darkFrameOf(handle), TRUE);

    // A change takes effect on the next colorization message, not before.
    qputenv("DAVAVI_COLOR_SCHEME", "light");
    QCOMPARE(darkFrameOf(handle), TRUE);
    SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    QCOMPARE(darkFrameOf(handle), FALSE);

    // A value that cannot be read changes nothing.
    qputenv("DAVAVI_COLOR_SCHEME", "dark");
    // Turns the frame dark again first. From a light frame, the failed read below could not be
    // told apart from one that falls back to light.
    SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    qputenv("DAVAVI_COLOR_SCHEME", "none");
    SendMessageW(handle, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    QCOMPARE(darkFrameOf(handle), TRUE);

    // The desktop's theme changing reaches the window as that message.
    qputenv("DAVAVI_COLOR_SCHEME", "light");
    QEvent themeChange(QEvent::ThemeChange);
    // sendEvent() delivers before it returns, so the frame can be checked at once.
    QCoreApplication::sendEvent(widgetOf(handle), &themeChange);
    QCOMPARE(darkFrameOf(handle), FALSE);
}

void HostWindowTest::dpiChangeMovesToTheSuggestedRectangle() {
    TestWindow window;
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {1280, 720}));
    HWND handle = window.TopLevelHandle();
    // Right and bottom are edges, not sizes, hence the sums. 1920 x 1080 is the window's 1280 x
    // 720 at 144 / 96 = 1.5.
    RECT suggested = {40, 30, 40 + 1920, 30 + 1080};
    // The message carries the address of a local RECT, which is sound only because SendMessageW
    // returns after the message has been handled.
    QCOMPARE(SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144),
                          reinterpret_cast<LPARAM>(&suggested)),
             LRESULT(0));
    QCOMPARE(windowRect(handle), QRect(40, 30, 1920, 1080));
}

void HostWindowTest::movingToAScreenOfAnotherDpiSuggestsARectangle() {
    QScreen* right = screenNamed("right");
    QVERIFY(right);
    TestWindow window;
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {400, 300}));
    HWND handle = window.TopLevelHandle();
    window.messages.clear();
    // The window is dragged onto the 192 DPI screen: the system suggests the rectangle that
    // keeps its logical size there, and the window takes it.
    widgetOf(handle)->windowHandle()->setScreen(right);
    // The screen change may arrive through the event loop, so the check is retried instead of made
    // once.
    QTRY_VERIFY(window.messages.contains(WM_DPICHANGED));
    // 400 x 300 grows by 192 / 96 = 2. Only the size is compared; the position on the new screen
    // is left open.
    QCOMPARE(windowRect(handle).size(), QSize(800, 600));
}

void HostWindowTest::contentStaysOnTheClientArea() {
    TestWindow window;
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {800, 600}));
    HWND handle = window.TopLevelHandle();
    QWidget content;
    window.AttachContent(handleOf(&content));
    QCOMPARE(content.parentWidget(), widgetOf(handle));
    QCOMPARE(QRect(QPoint(0, 0), content.size()), clientRect(handle));
    // focusWidget() names the child that holds the focus within its window, so it can be checked
    // while the window is hidden and inactive.
    QCOMPARE(widgetOf(handle)->focusWidget(), &content);

    // A size message fits the content to the client area again.
    SetWindowPos(handle, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Sent by hand because Qt holds back the resize event of a hidden widget until it is shown.
    // The low and high words carry the new client width and height.
    SendMessageW(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 400));
    QCOMPARE(content.geometry(), QRect(0, 0, 500, 400));

    // Once shown, a resize by the user sends that message by itself.
    window.MakeVisible();
    QVERIFY(QTest::qWaitForWindowExposed(widgetOf(handle)));
    QVERIFY(content.isVisible());
    widgetOf(handle)->resize(640, 360);
    QTRY_COMPARE(content.geometry(), QRect(0, 0, 640, 360));
    // A parent widget deletes its children, and this one is on the stack, so it is detached first.
    // Being declared after the window, it is also destroyed before it when a failed check returns
    // early.
    content.setParent(nullptr);
}

void HostWindowTest::activationFocusesTheContent() {
    TestWindow window;
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {800, 600}));
    HWND handle = window.TopLevelHandle();
    QWidget content;
    window.AttachContent(handleOf(&content));
    // Belongs to the window and is deleted with it, unlike the content on the stack.
    auto* other = new QWidget(widgetOf(handle));
    // Takes the focus away from the content, so the check after WM_ACTIVATE passes only if that
    // message brings it back.
    other->setFocus();
    QCOMPARE(widgetOf(handle)->focusWidget(), other);
    QCOMPARE(SendMessageW(handle, WM_ACTIVATE, WA_ACTIVE, 0), LRESULT(0));
    QCOMPARE(widgetOf(handle)->focusWidget(), &content);

    // The window becoming active sends the message.
    other->setFocus();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(widgetOf(handle), &activate);
    QCOMPARE(widgetOf(handle)->focusWidget(), &content);
    content.setParent(nullptr);
}

void HostWindowTest::quitFlag_data() {
    QTest::addColumn<bool>("quitWhenClosed");
    QTest::addColumn<int>("quits");
    QTest::newRow("not set: no WM_QUIT") << false << 0;
    QTest::newRow("set: exactly one") << true << 1;
}

void HostWindowTest::quitFlag() {
    QFETCH(bool, quitWhenClosed);
    QFETCH(int, quits);
    // Starts from an empty queue, so the count at the end belongs to this window alone.
    pumpMessages();
    TestWindow window;
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {640, 480}));
    window.SetQuitWhenClosed(quitWhenClosed);
    HWND handle = window.TopLevelHandle();
    // CreateTopLevel tore down first, which runs the hook once already.
    const int destroyingBefore = window.destroying;
    QVERIFY(DestroyWindow(handle));
    // The window was destroyed through its handle, not through the object, yet the object must
    // notice and drop the handle.
    QCOMPARE(window.TopLevelHandle(), nullptr);
    QCOMPARE(window.destroying, destroyingBefore + 1);
    QVERIFY(!IsWindow(handle));
    // WM_QUIT is posted, not sent, so it shows up only when the queue is read.
    QCOMPARE(pumpMessages(), quits);
}

void HostWindowTest::classStaysRegisteredWhileAnyObjectLives() {
    // Holds only if no earlier test left a window object alive.
    QVERIFY(!classRegistered());
    // On the heap, so the test decides when each object goes and can look at the class in between.
    auto* first = new TestWindow;
    auto* second = new TestWindow;
    QVERIFY(first->CreateTopLevel(TEXT("first"), {10, 10}, {320, 240}));
    QVERIFY(second->CreateTopLevel(TEXT("second"), {50, 50}, {320, 240}));
    QVERIFY(classRegistered());
    QVERIFY(IsWindow(first->TopLevelHandle()) && IsWindow(second->TopLevelHandle()));
    QVERIFY(first->TopLevelHandle() != second->TopLevelHandle());

    // Copied out because the object can no longer be asked once it is deleted.
    HWND firstHandle = first->TopLevelHandle();
    delete first;
    QVERIFY(!IsWindow(firstHandle));
    QVERIFY(classRegistered());
    delete second;
    QVERIFY(!classRegistered());

    // And it registers again for the next window.
    TestWindow third;
    QVERIFY(third.CreateTopLevel(TEXT("third"), {10, 10}, {320, 240}));
    QVERIFY(classRegistered());
}

void HostWindowTest::secondCreateDestroysTheFirstWindow() {
    TestWindow window;
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {320, 240}));
    HWND first = window.TopLevelHandle();
    const int destroyingBefore = window.destroying;
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {20, 20}, {320, 240}));
    // Compared with "greater than" because the exact number of hook calls during a second creation
    // is not part of what is promised.
    QVERIFY(window.destroying > destroyingBefore);
    QVERIFY(!IsWindow(first));
    QVERIFY(IsWindow(window.TopLevelHandle()));
    QCOMPARE(window.created, 2);
}

void HostWindowTest::failedHookFailsTheCreation() {
    TestWindow window;
    window.createResult = false;
    QVERIFY(!window.CreateTopLevel(TEXT("mobile"), {10, 10}, {320, 240}));
    // Shows that creation got as far as the hook, so the failure comes from its answer and not
    // from an earlier step.
    QCOMPARE(window.created, 1);
    QVERIFY(!IsWindowVisible(window.TopLevelHandle()));
}

void HostWindowTest::userCloseDestroysTheWindow() {
    pumpMessages();
    TestWindow window;
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {320, 240}));
    window.SetQuitWhenClosed(true);
    window.MakeVisible();
    HWND handle = window.TopLevelHandle();
    QVERIFY(IsWindowVisible(handle));

    // The close button asks; the window procedure decides from the message loop.
    const int destroyingBefore = window.destroying;
    // Closing only posts WM_CLOSE, so the window must still exist on the next line. A single
    // pumpMessages() then dispatches it, the window is destroyed, and the WM_QUIT that this posts
    // is counted by the same loop.
    widgetOf(handle)->close();
    QVERIFY(IsWindow(handle));
    QCOMPARE(pumpMessages(), 1);
    QVERIFY(window.messages.contains(WM_CLOSE));
    QVERIFY(!IsWindow(handle));
    QCOMPARE(window.destroying, destroyingBefore + 1);
    QCOMPARE(window.TopLevelHandle(), nullptr);
}

// Supplies main() with a QApplication, which the widgets behind the handles need. The .moc include
// below is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(HostWindowTest)
#include "tst_host_window.moc"

// The host's engine window and entry point against a stand-in engine: what the window asks
// of the engine and in which order, the plug-ins' registration, showing on the first frame,
// messages offered to the engine first, font changes, releasing the engine, exit codes.

#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <windows.h>

#include "engine_project.h"
#include "engine_window.h"
#include "fake_engine.h"

namespace {

QWidget* widgetOf(HWND window) {
    return reinterpret_cast<QWidget*>(window);
}

QString fromWide(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// Counts the times a top-level window titled "mobile" is shown.
class ShowCounter : public QObject {
public:
    ShowCounter() { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowTitle() == QLatin1String("mobile")) ++shows;
        }
        return false;
    }
};

void pumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT) DispatchMessageW(&msg);
}

EngineProject testProject() {
    EngineProject project(TEXT("data"));
    project.entry_point_arguments = {"a", "b c", ""};
    return project;
}

}  // namespace

class HostEngineWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void projectNamesTheDataFolder();
    void startsTheEngineRegistersAndAttaches();
    void staysHiddenUntilTheFirstFrameThenShowsOnce();
    void failedEngineStartFailsTheWindow();
    void engineSeesMessagesFirst();
    void fontChangeReloadsTheEngineFonts();
    void destroyingTheWindowReleasesTheEngine();
    void programRunsUntilTheWindowIsClosed();
    void programWithoutEngineEndsWithOne();
};

void HostEngineWindowTest::init() {
    resetFakeEngine();
    qputenv("DAVAVI_COLOR_SCHEME", "none");
}

void HostEngineWindowTest::cleanup() {
    pumpMessages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void HostEngineWindowTest::projectNamesTheDataFolder() {
    const EngineProject project(TEXT("data"));
    QCOMPARE(fromWide(project.assets_path), QStringLiteral("data\\engine_assets"));
    QCOMPARE(fromWide(project.icu_data_path), QStringLiteral("data\\icudtl.dat"));
    QCOMPARE(fromWide(project.app_library_path), QStringLiteral("data\\app.so"));
    QVERIFY(project.entry_point.empty());
    QVERIFY(project.entry_point_arguments.empty());
    QCOMPARE(project.graphics_preference, 0);
    QCOMPARE(project.thread_policy, 0);
}

void HostEngineWindowTest::startsTheEngineRegistersAndAttaches() {
    fakeEngine().dpi = 144;
    EngineWindow window(testProject());
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {1280, 720}));
    FakeEngine& fake = fakeEngine();
    // The client size in physical pixels: the scaled outer size less the frame.
    RECT client = {};
    GetClientRect(window.TopLevelHandle(), &client);
    RECT outer = {};
    GetWindowRect(window.TopLevelHandle(), &outer);
    QCOMPARE(outer.right - outer.left, 1920);
    QCOMPARE(outer.bottom - outer.top, 1080);
    const QString create = QStringLiteral("create %1x%2").arg(client.right).arg(client.bottom);
    QCOMPARE(
        fake.calls,
        (QStringList{create, "registrar FileSelectorPlugin",
                     "plugin file_selector as FileSelectorPlugin", "registrar PushCorePluginCApi",
                     "plugin push_core as PushCorePluginCApi", "registrar SecureStoragePlugin",
                     "plugin secure_storage as SecureStoragePlugin", "native window", "callback",
                     "redraw"}));
    QCOMPARE(fromWide(fake.appLibraryPath), QStringLiteral("data\\app.so"));
    QCOMPARE(fromWide(fake.assetsPath), QStringLiteral("data\\engine_assets"));
    QCOMPARE(fromWide(fake.icuDataPath), QStringLiteral("data\\icudtl.dat"));
    QCOMPARE(fake.entryPoint, std::string());
    QCOMPARE(fake.arguments, (std::vector<std::string>{"a", "b c", ""}));
    QCOMPARE(fake.graphicsPreference, 0);
    QCOMPARE(fake.threadPolicy, 0);

    // The view is the window's content, on the whole client area, with the focus.
    QWidget* top = widgetOf(window.TopLevelHandle());
    QVERIFY(top);
    QVERIFY(fake.view);
    QCOMPARE(fake.view->parentWidget(), top);
    QCOMPARE(window.ContentHandle(), reinterpret_cast<HWND>(fake.view.data()));
    QCOMPARE(fake.view->geometry(), QRect(0, 0, client.right, client.bottom));
    QCOMPARE(top->focusWidget(), fake.view.data());
}

void HostEngineWindowTest::staysHiddenUntilTheFirstFrameThenShowsOnce() {
    ShowCounter counter;
    EngineWindow window(testProject());
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {1280, 720}));
    QWidget* top = widgetOf(window.TopLevelHandle());
    QVERIFY(top);
    QVERIFY(!top->isVisible());
    QCOMPARE(counter.shows, 0);

    // The engine draws its first frame from the event loop.
    QTRY_COMPARE(fakeEngine().framesDrawn, 1);
    QVERIFY(top->isVisible());
    QCOMPARE(counter.shows, 1);
    QVERIFY(!top->isMinimized());

    // Later frames leave a hidden window hidden.
    ShowWindow(window.TopLevelHandle(), SW_HIDE);
    fakeEngineDrawFrame();
    fakeEngineDrawFrame();
    QVERIFY(!top->isVisible());
    QCOMPARE(counter.shows, 1);
}

void HostEngineWindowTest::failedEngineStartFailsTheWindow() {
    ShowCounter counter;
    fakeEngine().failCreation = true;
    {
        EngineWindow window(testProject());
        QVERIFY(!window.CreateTopLevel(TEXT("mobile"), {10, 10}, {1280, 720}));
        // Nothing registered, nothing attached, no callback.
        QCOMPARE(fakeEngine().calls.size(), 1);
        QVERIFY(fakeEngine().calls.first().startsWith("create "));
        QCOMPARE(window.ContentHandle(), nullptr);
        QTest::qWait(50);
        QCOMPARE(counter.shows, 0);
        // The controller without engine stays until the window object goes.
        QCOMPARE(fakeEngine().controllersAlive, 1);
    }
    QCOMPARE(fakeEngine().controllersAlive, 0);
    QCOMPARE(counter.shows, 0);
}

void HostEngineWindowTest::engineSeesMessagesFirst() {
    EngineWindow window(testProject());
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {800, 600}));
    HWND handle = window.TopLevelHandle();
    FakeEngine& fake = fakeEngine();

    // Handled by the engine: its result, and the window's own handling does not run.
    const QSize before = fake.view->size();
    fake.handledMessages = {WM_SIZE};
    SetWindowPos(handle, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client = {};
    GetClientRect(handle, &client);
    fake.offeredMessages.clear();
    QCOMPARE(SendMessageW(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom)),
             LRESULT(42));
    QCOMPARE(fake.offeredMessages, QList<unsigned>{WM_SIZE});
    QCOMPARE(fake.view->size(), before);

    // Left alone by the engine: the window fits its content.
    fake.handledMessages.clear();
    QCOMPARE(SendMessageW(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom)),
             LRESULT(0));
    QCOMPARE(fake.view->size(), QSize(client.right, client.bottom));
}

void HostEngineWindowTest::fontChangeReloadsTheEngineFonts() {
    EngineWindow window(testProject());
    QVERIFY(window.CreateTopLevel(TEXT("mobile"), {10, 10}, {800, 600}));
    HWND handle = window.TopLevelHandle();
    FakeEngine& fake = fakeEngine();
    fake.calls.clear();
    SendMessageW(handle, WM_FONTCHANGE, 0, 0);
    QCOMPARE(fake.calls, QStringList{"fonts"});

    // When the engine takes the message itself, it is not asked again.
    fake.calls.clear();
    fake.handledMessages = {WM_FONTCHANGE};
    SendMessageW(handle, WM_FONTCHANGE, 0, 0);
    QCOMPARE(fake.calls, QStringList());
}

void HostEngineWindowTest::destroyingTheWindowReleasesTheEngine() {
    auto* window = new EngineWindow(testProject());
    QVERIFY(window->CreateTopLevel(TEXT("mobile"), {10, 10}, {800, 600}));
    window->SetQuitWhenClosed(true);
    FakeEngine& fake = fakeEngine();
    fake.calls.clear();
    QVERIFY(DestroyWindow(window->TopLevelHandle()));
    // Released while the window was being destroyed, once.
    QCOMPARE(fake.calls, QStringList{"destroy"});
    QCOMPARE(fake.controllersAlive, 0);
    QVERIFY(!fake.view);
    // WM_DESTROY was offered to the engine first, which left it to the window.
    QVERIFY(fake.offeredMessages.contains(WM_DESTROY));
    delete window;
    QCOMPARE(fake.calls, QStringList{"destroy"});
}

void HostEngineWindowTest::programRunsUntilTheWindowIsClosed() {
    ShowCounter counter;
    QStringList callsWhenClosing;
    // Once shown, the user closes the window.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle() == QLatin1String("mobile") && widget->isVisible()) {
                callsWhenClosing = fakeEngine().calls;
                widget->close();
                closer.stop();
            }
        }
    });
    closer.start();
    const int result = wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWMINIMIZED);
    QCOMPARE(result, 0);
    QCOMPARE(counter.shows, 1);
    QVERIFY(callsWhenClosing.contains("redraw"));
    QVERIFY(!callsWhenClosing.contains("destroy"));
    // The engine went while the window was destroyed, inside the loop.
    QCOMPARE(fakeEngine().calls.last(), QStringLiteral("destroy"));
    QCOMPARE(fakeEngine().controllersAlive, 0);
    QVERIFY(fakeEngine().width > 1200 && fakeEngine().width <= 1280);
}

void HostEngineWindowTest::programWithoutEngineEndsWithOne() {
    ShowCounter counter;
    fakeEngine().failCreation = true;
    QCOMPARE(wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWNORMAL), 1);
    QCOMPARE(counter.shows, 0);
    QCOMPARE(fakeEngine().controllersAlive, 0);
}

QTEST_MAIN(HostEngineWindowTest)
#include "tst_host_engine_window.moc"

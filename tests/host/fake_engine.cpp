/*
 * Implements the engine's C functions on top of one process-wide FakeEngine record. Creating a
 * controller copies the project's settings into that record and puts a plain QWidget in the place
 * of the engine's view. The newest working engine is also kept in g_engine, so a frame can be
 * drawn without a handle. A redraw request queues a frame on the event loop, and that frame runs
 * the callback stored on the engine.
 */
#include "fake_engine.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <list>

#include <engine/plugin_api.h>

struct EngineInstance {
    EngineVoidCallback callback = nullptr;
    void* callbackData = nullptr;
    // A list, because its nodes never move: the c_str() pointers handed out as registrar handles
    // stay valid while more names are added.
    std::list<std::string> registrarNames;
};

// Empty, as only a non-null address is needed; the widget itself is held in FakeEngine::view.
struct EngineView {};

struct EngineViewController {
    EngineInstance* engine = nullptr;
    EngineView* view = nullptr;
};

namespace {

// Not owned. Null until a creation succeeds and again once that engine's controller is destroyed.
EngineInstance* g_engine = nullptr;

std::u16string copyText(const EngineWideChar* text) {
    return text ? std::u16string(text) : std::u16string();
}

}  // namespace

FakeEngine& fakeEngine() {
    static FakeEngine engine;
    return engine;
}

// The widget goes first: QPointer does not own it, so overwriting the record alone would leak it.
void resetFakeEngine() {
    delete fakeEngine().view;
    fakeEngine() = FakeEngine();
}

void fakeEngineDrawFrame() {
    fakeEngine().framesDrawn++;
    if (!g_engine || !g_engine->callback) return;
    // Copied and cleared before the call, so a callback that registers another one keeps it for
    // the next frame instead of having it wiped.
    EngineVoidCallback callback = g_engine->callback;
    void* data = g_engine->callbackData;
    g_engine->callback = nullptr;
    g_engine->callbackData = nullptr;
    callback(data);
}

extern "C" {

EngineViewControllerRef EngineViewControllerCreate(int width, int height,
                                                   const EngineProjectDesc* project) {
    FakeEngine& fake = fakeEngine();
    fake.calls << QStringLiteral("create %1x%2").arg(width).arg(height);
    fake.width = width;
    fake.height = height;
    fake.assetsPath = copyText(project->assets_path);
    fake.icuDataPath = copyText(project->icu_data_path);
    fake.appLibraryPath = copyText(project->app_library_path);
    // The marker keeps a null entry point distinct from an empty one.
    fake.entryPoint = project->entry_point ? project->entry_point : "<null>";
    fake.arguments.assign(project->entry_point_argv,
                          project->entry_point_argv + project->entry_point_argc);
    fake.graphicsPreference = project->graphics_preference;
    fake.threadPolicy = project->thread_policy;
    // Counted before the failure check, so a controller without an engine must be destroyed too
    // for the count to return to zero.
    fake.controllersAlive++;
    auto* controller = new EngineViewController;
    if (fake.failCreation) return controller;
    controller->engine = new EngineInstance;
    controller->view = new EngineView;
    g_engine = controller->engine;
    // Created without a parent. If a window adopts and deletes it first, the QPointer turns null
    // and the later delete does nothing.
    fake.view = new QWidget;
    fake.view->setObjectName(QStringLiteral("fakeView"));
    fake.view->resize(width, height);
    return controller;
}

void EngineViewControllerDestroy(EngineViewControllerRef controller) {
    if (!controller) return;
    FakeEngine& fake = fakeEngine();
    fake.calls << QStringLiteral("destroy");
    fake.controllersAlive--;
    if (controller->engine == g_engine) g_engine = nullptr;
    delete controller->engine;
    delete controller->view;
    if (controller->view) delete fake.view;
    delete controller;
}

EngineRef EngineViewControllerGetEngine(EngineViewControllerRef controller) {
    return controller->engine;
}

EngineViewRef EngineViewControllerGetView(EngineViewControllerRef controller) {
    return controller->view;
}

void EngineViewControllerForceRedraw(EngineViewControllerRef controller) {
    fakeEngine().calls << QStringLiteral("redraw");
    // The frame comes from the event loop, as the engine's does.
    QTimer::singleShot(0, [] { fakeEngineDrawFrame(); });
}

bool EngineViewControllerHandleTopLevelWindowProc(EngineViewControllerRef controller,
                                                  EngineWindowHandle window, unsigned int message,
                                                  EngineWParam wparam, EngineLParam lparam,
                                                  EngineLResult* result) {
    FakeEngine& fake = fakeEngine();
    fake.offeredMessages << message;
    // The result is written only for handled messages; otherwise the caller's value stays as it
    // was.
    if (!fake.handledMessages.count(message)) return false;
    *result = fake.handledResult;
    return true;
}

EngineWindowHandle EngineViewGetNativeWindow(EngineViewRef view) {
    fakeEngine().calls << QStringLiteral("native window");
    return reinterpret_cast<EngineWindowHandle>(fakeEngine().view.data());
}

void EngineReloadSystemFonts(EngineRef engine) {
    fakeEngine().calls << QStringLiteral("fonts");
}

void EngineSetNextFrameCallback(EngineRef engine, EngineVoidCallback callback, void* user_data) {
    fakeEngine().calls << QStringLiteral("callback");
    engine->callback = callback;
    engine->callbackData = user_data;
}

EnginePluginRegistrarRef EngineGetPluginRegistrar(EngineRef engine, const char* plugin_name) {
    fakeEngine().calls << QStringLiteral("registrar %1").arg(QString::fromUtf8(plugin_name));
    engine->registrarNames.push_back(plugin_name);
    // A handle that stands for the name; the stand-in plug-ins read it back.
    return reinterpret_cast<EnginePluginRegistrarRef>(
        const_cast<char*>(engine->registrarNames.back().c_str()));
}

unsigned int EngineGetDpiForMonitor(EngineMonitorHandle monitor) {
    FakeEngine& fake = fakeEngine();
    fake.monitorsAsked << monitor;
    // A set value wins over the screens. Otherwise a ratio of 1.5 gives 96 * 1.5 = 144, and a
    // handle matching no screen gives 96.
    if (fake.dpi) return fake.dpi;
    for (QScreen* screen : QGuiApplication::screens())
        if (reinterpret_cast<EngineMonitorHandle>(screen) == monitor)
            return unsigned(qRound(96 * screen->devicePixelRatio()));
    return 96;
}

void EngineResyncOutputStreams(void) {
    fakeEngine().calls << QStringLiteral("resync");
}

}  // extern "C"

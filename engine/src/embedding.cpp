#include "engine/embedding.h"

#include <QApplication>
#include <QFile>
#include <QScreen>

#include <cstdio>
#include <iostream>

#include "engine/app_view.h"
#include "engine/plugin_registry.h"
#include "engine_instance.h"
#include "system_fonts.h"
#include "view_registry.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// The engine that runs now, for the application-side lookups of engine/plugin_registry.h.
EngineInstance* g_runningEngine = nullptr;

QByteArray programPath() {
#if defined(Q_OS_LINUX)
    const QByteArray path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    if (!path.isEmpty()) return path;
#endif
    return QByteArrayLiteral("engine");
}

// The view is a widget, so the engine needs a widget application; a host that made one
// already (the Linux Win32 layer does, for its windows) keeps it.
bool ensureApplication() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    if (QCoreApplication::instance()) return false;
    static int argc = 1;
    static QByteArray name = programPath();
    static char* argv[] = {name.data(), nullptr};
    // Lives until the process ends: the application library's objects outlive the engine.
    new QApplication(argc, argv);
    // Only the host decides when the program ends.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    return true;
}

void reportFailure(const QString& reason) {
    if (!reason.isEmpty()) std::cerr << "engine: " << reason.toStdString() << '\n';
    std::cerr << "Failed to create view controller." << std::endl;
}

}  // namespace

namespace engine {

QStringList registeredPluginNames() {
    return g_runningEngine ? g_runningEngine->registrarNames() : QStringList();
}

}  // namespace engine

extern "C" {

EngineViewControllerRef EngineViewControllerCreate(int width, int height,
                                                   const EngineProjectDesc* project) {
    auto* controller = new EngineViewController;
    if (!project) {
        reportFailure(QStringLiteral("no start description"));
        return controller;
    }
    if (!ensureApplication()) {
        reportFailure(QStringLiteral("the running application cannot show widgets"));
        return controller;
    }
    QString error;
    std::unique_ptr<EngineInstance> engine = EngineInstance::create(*project, &error);
    if (!engine) {
        reportFailure(error);
        return controller;
    }
    auto view = std::make_unique<EngineView>();
    view->widget = new engine::ViewWidget(width, height);
    engine::setCurrentView(view->widget);
    EngineInstance* previous = g_runningEngine;
    g_runningEngine = engine.get();
    if (!engine->run(view->widget, &error)) {
        g_runningEngine = previous;
        engine::setCurrentView(nullptr);
        delete view->widget;
        reportFailure(error);
        return controller;
    }
    controller->engine = std::move(engine);
    controller->view = std::move(view);
    return controller;
}

void EngineViewControllerDestroy(EngineViewControllerRef controller) {
    if (!controller) return;
    if (controller->view) {
        if (engine::currentView() == controller->view->widget) engine::setCurrentView(nullptr);
        delete controller->view->widget;
        controller->view.reset();
    }
    if (g_runningEngine == controller->engine.get()) g_runningEngine = nullptr;
    controller->engine.reset();
    delete controller;
}

EngineRef EngineViewControllerGetEngine(EngineViewControllerRef controller) {
    return controller ? controller->engine.get() : nullptr;
}

EngineViewRef EngineViewControllerGetView(EngineViewControllerRef controller) {
    return controller ? controller->view.get() : nullptr;
}

void EngineViewControllerForceRedraw(EngineViewControllerRef controller) {
    if (controller && controller->engine && controller->engine->frameClock())
        controller->engine->frameClock()->scheduleFrame();
}

bool EngineViewControllerHandleTopLevelWindowProc(EngineViewControllerRef controller,
                                                  EngineWindowHandle window, unsigned int message,
                                                  EngineWParam wparam, EngineLParam lparam,
                                                  EngineLResult* result) {
    // The view takes its input, focus and scale changes from Qt directly; nothing of the
    // top-level window's traffic needs the engine, so every message stays with the host.
    return false;
}

EngineWindowHandle EngineViewGetNativeWindow(EngineViewRef view) {
    if (!view || !view->widget) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<EngineWindowHandle>(view->widget->winId());
#else
    return reinterpret_cast<EngineWindowHandle>(static_cast<QWidget*>(view->widget.data()));
#endif
}

void EngineReloadSystemFonts(EngineRef engine) {
    if (!engine) return;
    engine::reloadSystemFonts();
}

void EngineSetNextFrameCallback(EngineRef engine, EngineVoidCallback callback, void* user_data) {
    if (engine && engine->frameClock())
        engine->frameClock()->setNextFrameCallback(callback, user_data);
}

EnginePluginRegistrarRef EngineGetPluginRegistrar(EngineRef engine, const char* plugin_name) {
    if (!engine || !plugin_name) return nullptr;
    return engine->registrar(QString::fromUtf8(plugin_name));
}

unsigned int EngineGetDpiForMonitor(EngineMonitorHandle monitor) {
#if defined(_WIN32)
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto getDpi = reinterpret_cast<GetDpiForMonitorFunction>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryA("Shcore.dll"), "GetDpiForMonitor")));
    UINT x = 96, y = 96;
    if (getDpi && getDpi(reinterpret_cast<HMONITOR>(monitor), 0, &x, &y) == S_OK) return x;
    return 96;
#else
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 96;
    const auto screens = QGuiApplication::screens();
    for (const QScreen* screen : screens)
        if (reinterpret_cast<EngineMonitorHandle>(const_cast<QScreen*>(screen)) == monitor)
            return unsigned(qRound(96.0 * screen->devicePixelRatio()));
    return 96;
#endif
}

void EngineResyncOutputStreams(void) {
    // The C++ streams write through the C streams the host has just reopened; a write that
    // failed while there was no console must not leave them in the failed state.
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    std::clog.clear();
    std::fflush(stdout);
    std::fflush(stderr);
}

}  // extern "C"

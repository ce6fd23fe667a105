// Starts the engine on the application library in the "data" folder beside the program and
// shows the engine's view in a window titled "mobile", with the native plug-ins registered.

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <string>
#include <vector>

#include <engine/embedding.h>
#include <file_selector/file_selector_plugin.h>
#include <push_core/push_core_plugin.h>
#include <secure_storage/secure_storage_plugin.h>

namespace {

// Closing the window releases the engine before the event loop ends.
class LauncherWindow : public QWidget {
public:
    explicit LauncherWindow(EngineViewControllerRef controller) : m_controller(controller) {
        setWindowTitle(QStringLiteral("mobile"));
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (m_controller) {
            EngineViewControllerDestroy(m_controller);
            m_controller = nullptr;
        }
        event->accept();
        QCoreApplication::quit();
    }

private:
    EngineViewControllerRef m_controller;
};

void showWindow(void* window) {
    static_cast<QWidget*>(window)->show();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    // What is left after Qt took its own options goes to the application's entry point.
    std::vector<std::string> arguments;
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i) arguments.push_back(all.at(i).toStdString());
    std::vector<const char*> argv_storage;
    for (const std::string& argument : arguments) argv_storage.push_back(argument.c_str());
    argv_storage.push_back(nullptr);

    EngineProjectDesc project = {};
    project.assets_path = u"data/" ENGINE_ASSETS_FOLDER_NAME;
    project.icu_data_path = u"data/icudtl.dat";
    project.app_library_path = u"data/app.so";
    project.entry_point = "";
    project.entry_point_argc = int(arguments.size());
    project.entry_point_argv = argv_storage.data();

    const int width = 1280, height = 720;
    EngineViewControllerRef controller = EngineViewControllerCreate(width, height, &project);
    EngineRef engine = EngineViewControllerGetEngine(controller);
    EngineViewRef view = EngineViewControllerGetView(controller);
    if (!engine || !view) {
        EngineViewControllerDestroy(controller);
        return 1;
    }

    FileSelectorPluginRegisterWithRegistrar(EngineGetPluginRegistrar(engine, "FileSelectorPlugin"));
    PushCorePluginCApiRegisterWithRegistrar(EngineGetPluginRegistrar(engine, "PushCorePluginCApi"));
    SecureStoragePluginRegisterWithRegistrar(
        EngineGetPluginRegistrar(engine, "SecureStoragePlugin"));

    // On Linux the view's native window is its widget.
    auto* content = reinterpret_cast<QWidget*>(EngineViewGetNativeWindow(view));
    LauncherWindow window(controller);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    window.resize(width, height);
    window.move(10, 10);
    content->setFocus();

    EngineSetNextFrameCallback(engine, showWindow, &window);
    EngineViewControllerForceRedraw(controller);
    return application.exec();
}

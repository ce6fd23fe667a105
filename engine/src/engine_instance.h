#pragma once

#include <QElapsedTimer>
#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/embedding.h"
#include "engine/messenger.h"

namespace engine {

// The surface the application draws into. Keyboard focus given to the view goes on to the
// application's widget that had it last, so that the host focusing its content (on every
// activation of the window) never takes the caret out of a text field; before any had it,
// to the application's root view (and from there to its focus proxy).
class ViewWidget : public QWidget {
    Q_OBJECT
public:
    ViewWidget(int physicalWidth, int physicalHeight);
    ~ViewWidget() override;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void onFocusChanged(QWidget* old, QWidget* now);

    QPointer<QWidget> m_lastFocus;
};

// Draws the view's frames and runs the next-frame callback after one has been drawn. A frame
// is drawn even while the view's window is hidden (into an image), so that a host can keep
// its window hidden until there is something to show.
class FrameClock : public QObject {
    Q_OBJECT
public:
    explicit FrameClock(QWidget* view);

    void scheduleFrame();
    void setNextFrameCallback(EngineVoidCallback callback, void* userData);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void drawFrame();
    void watchWindow();
    void notifyFrameDrawn();
    void onFrameDrawn();
    bool viewHasContent() const;

    QPointer<QWidget> m_view;
    // The view's window, whose update requests are frames too once it is visible.
    QPointer<QWidget> m_window;
    bool m_scheduled = false;
    bool m_waitingForContent = false;
    bool m_drawnNotified = false;
    QElapsedTimer m_firstRequest;
    QTimer m_contentDeadline;
    EngineVoidCallback m_callback = nullptr;
    void* m_callbackData = nullptr;
};

}  // namespace engine

// The engine behind the plain handles: the loaded application library, its arguments, the
// plug-in registrars and the frame clock of the view it runs on.
struct EngineInstance {
    // Loads the application library and finds its entry point; null with a reason on failure.
    static std::unique_ptr<EngineInstance> create(const EngineProjectDesc& project, QString* error);
    ~EngineInstance();

    // Runs the entry point with the view as the current one. False with a reason when the
    // application reports that it could not start.
    bool run(QWidget* view, QString* error);

    EnginePluginRegistrar* registrar(const QString& name);
    QStringList registrarNames() const { return m_registrarOrder; }

    engine::FrameClock* frameClock() const { return m_frameClock.get(); }

    QString assetsPath;
    QString icuDataPath;
    QString appLibraryPath;

private:
    EngineInstance() = default;

    // Never unloaded: the application's static objects and the Qt types it registered stay
    // in use until the process ends.
    QLibrary* m_library = nullptr;
    using EntryPoint = int (*)(int, char**);
    EntryPoint m_entryPoint = nullptr;
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argv;
    std::map<QString, std::unique_ptr<EnginePluginRegistrar>> m_registrars;
    QStringList m_registrarOrder;
    std::unique_ptr<engine::FrameClock> m_frameClock;
};

struct EngineView {
    QPointer<engine::ViewWidget> widget;
};

struct EngineViewController {
    std::unique_ptr<EngineInstance> engine;
    std::unique_ptr<EngineView> view;
};

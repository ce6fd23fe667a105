#include "engine_instance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QImage>
#include <QScreen>

namespace engine {

namespace {

// How long the first frame waits for the application to put something into the view before
// it is drawn empty, so that a slow start still shows the window.
constexpr int kContentWaitMs = 1000;

qreal primaryScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

}  // namespace

ViewWidget::ViewWidget(int physicalWidth, int physicalHeight) {
    setObjectName(QStringLiteral("engineView"));
    setAutoFillBackground(true);
    // Out of the tab chain: Tab moves between the application's widgets only.
    setFocusPolicy(Qt::NoFocus);
    const qreal scale = primaryScale();
    resize(qMax(1, qRound(physicalWidth / scale)), qMax(1, qRound(physicalHeight / scale)));
    connect(qApp, &QApplication::focusChanged, this, &ViewWidget::onFocusChanged);
}

ViewWidget::~ViewWidget() {
    // Tearing the widget down moves the focus out of it, which the application reports: the
    // slot must not run on a view that is half gone.
    disconnect(qApp, &QApplication::focusChanged, this, &ViewWidget::onFocusChanged);
}

void ViewWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (m_lastFocus && m_lastFocus != this && isAncestorOf(m_lastFocus) &&
        m_lastFocus->isVisible()) {
        m_lastFocus->setFocus(event->reason());
        return;
    }
    // Nothing inside had the focus yet (the host focuses its content before the window first
    // shows, and moving the application into the view and the view into the window drops
    // what the application asked for): the application's root view takes it, and its focus
    // proxy says which of its widgets wants the keys first.
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->isWindow() || !child->isVisible() || !child->isEnabled()) continue;
        child->setFocus(event->reason());
        return;
    }
}

void ViewWidget::onFocusChanged(QWidget* /*old*/, QWidget* now) {
    if (now && now != this && isAncestorOf(now)) m_lastFocus = now;
}

FrameClock::FrameClock(QWidget* view) : m_view(view) {
    view->installEventFilter(this);
    watchWindow();
    m_contentDeadline.setSingleShot(true);
    connect(&m_contentDeadline, &QTimer::timeout, this, &FrameClock::drawFrame);
}

void FrameClock::scheduleFrame() {
    if (m_scheduled) return;
    m_scheduled = true;
    if (!m_firstRequest.isValid()) m_firstRequest.start();
    QMetaObject::invokeMethod(this, &FrameClock::drawFrame, Qt::QueuedConnection);
}

void FrameClock::setNextFrameCallback(EngineVoidCallback callback, void* userData) {
    m_callback = callback;
    m_callbackData = userData;
}

bool FrameClock::viewHasContent() const {
    const auto children = m_view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children)
        if (!child->isHidden() || !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
    return false;
}

void FrameClock::drawFrame() {
    m_scheduled = false;
    if (!m_view) return;
    if (!viewHasContent() && m_firstRequest.elapsed() < kContentWaitMs) {
        m_waitingForContent = true;
        if (!m_contentDeadline.isActive())
            m_contentDeadline.start(int(kContentWaitMs - m_firstRequest.elapsed()));
        return;
    }
    m_waitingForContent = false;
    m_contentDeadline.stop();
    if (m_view->isVisible()) {
        m_view->repaint();
    } else {
        // A hidden window is never painted by the windowing system: the frame is drawn into
        // an image, with every widget polished and laid out as on screen. Only its corner
        // pixel is drawn: the window paints itself in full as soon as it shows, so painting
        // the rest here would only add its time and memory to the start.
        QImage corner(1, 1, QImage::Format_ARGB32_Premultiplied);
        corner.setDevicePixelRatio(m_view->devicePixelRatioF());
        m_view->render(&corner, QPoint(), QRegion(0, 0, 1, 1));
    }
}

void FrameClock::watchWindow() {
    QWidget* window = m_view ? m_view->window() : nullptr;
    if (window == m_window) return;
    if (m_window && m_window != m_view) m_window->removeEventFilter(this);
    m_window = window;
    if (m_window && m_window != m_view) m_window->installEventFilter(this);
}

void FrameClock::notifyFrameDrawn() {
    // The frame is complete once the paint has returned; the callback runs after it.
    if (m_drawnNotified) return;
    m_drawnNotified = true;
    QMetaObject::invokeMethod(this, &FrameClock::onFrameDrawn, Qt::QueuedConnection);
}

bool FrameClock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && watched != m_view) {
        // A visible window composes its frame, children included, on an update request.
        if (event->type() == QEvent::UpdateRequest) notifyFrameDrawn();
    } else if (watched == m_view) {
        switch (event->type()) {
            case QEvent::ParentChange:
                watchWindow();
                break;
            case QEvent::Paint:
                notifyFrameDrawn();
                break;
            case QEvent::ChildAdded:
            case QEvent::ChildPolished:
                if (m_waitingForContent) scheduleFrame();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FrameClock::onFrameDrawn() {
    m_drawnNotified = false;
    EngineVoidCallback callback = m_callback;
    void* data = m_callbackData;
    m_callback = nullptr;
    m_callbackData = nullptr;
    if (callback) callback(data);
}

}  // namespace engine

namespace {

QString fromWide(const EngineWideChar* text) {
    if (!text) return {};
#if defined(_WIN32)
    return QString::fromWCharArray(text);
#else
    return QString::fromUtf16(text);
#endif
}

// Relative paths count from the folder of the program file, whatever the working directory.
QString resolveAgainstProgram(QString path) {
#if !defined(_WIN32)
    // The host writes Windows paths ("data\app.so"); a backslash never separates anything else
    // in this layout.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    if (path.isEmpty()) return {};
    if (QDir::isAbsolutePath(path)) return QDir::cleanPath(path);
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + path);
}

}  // namespace

std::unique_ptr<EngineInstance> EngineInstance::create(const EngineProjectDesc& project,
                                                       QString* error) {
    std::unique_ptr<EngineInstance> engine(new EngineInstance);
    engine->assetsPath = resolveAgainstProgram(fromWide(project.assets_path));
    engine->icuDataPath = resolveAgainstProgram(fromWide(project.icu_data_path));
    engine->appLibraryPath = resolveAgainstProgram(fromWide(project.app_library_path));

    if (engine->appLibraryPath.isEmpty() || !QFileInfo(engine->appLibraryPath).isFile()) {
        *error = QStringLiteral("no application library at %1").arg(engine->appLibraryPath);
        return nullptr;
    }
    auto library = std::make_unique<QLibrary>(engine->appLibraryPath);
    if (!library->load()) {
        *error = library->errorString();
        return nullptr;
    }
    const QByteArray entryName = (project.entry_point && *project.entry_point)
                                     ? QByteArray(project.entry_point)
                                     : QByteArrayLiteral("app_main");
    engine->m_entryPoint = reinterpret_cast<EntryPoint>(library->resolve(entryName.constData()));
    if (!engine->m_entryPoint) {
        *error = QStringLiteral("no entry point %1 in %2")
                     .arg(QString::fromUtf8(entryName), engine->appLibraryPath);
        return nullptr;
    }
    engine->m_library = library.release();

    for (int i = 0; i < project.entry_point_argc && project.entry_point_argv; ++i)
        engine->m_arguments.emplace_back(project.entry_point_argv[i] ? project.entry_point_argv[i]
                                                                     : "");
    return engine;
}

EngineInstance::~EngineInstance() {
    m_frameClock.reset();
    // The plug-ins' channels go with the engine; the registrars they were given go after.
    engine::Messenger::instance().removeAllHandlers();
    m_registrars.clear();
}

bool EngineInstance::run(QWidget* view, QString* error) {
    m_frameClock = std::make_unique<engine::FrameClock>(view);
    m_argv.clear();
    for (std::string& argument : m_arguments) m_argv.push_back(argument.data());
    m_argv.push_back(nullptr);
    const int result = m_entryPoint(int(m_arguments.size()), m_argv.data());
    if (result != 0) {
        *error = QStringLiteral("the application's entry point returned %1").arg(result);
        return false;
    }
    return true;
}

EnginePluginRegistrar* EngineInstance::registrar(const QString& name) {
    auto it = m_registrars.find(name);
    if (it == m_registrars.end()) {
        it = m_registrars.emplace(name, std::make_unique<EnginePluginRegistrar>(name)).first;
        m_registrarOrder.append(name);
    }
    return it->second.get();
}

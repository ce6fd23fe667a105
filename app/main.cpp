#include "main.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <engine/app_view.h>

#include "core/di/injection.h"
#include "core/services/closings_in_flight.h"
#include "core/services/firebase_service.h"
#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "router/app_router.h"
#include "ui/icons.h"
#include "ui/localization_scope.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"

std::function<void(const QString&, const QString&)> foregroundNotificationHandler;

void showForegroundNotificationBanner(const QString& title, const QString& body) {
    auto localeService = getIt.get<LocaleService>();
    ScaffoldMessenger* messenger = ScaffoldMessenger::rootMessenger();
    if (!messenger) return;
    SnackBar bar;
    bar.floating = true;
    bar.background = AppTheme::colours().successBanner;
    bar.margin = QMargins(16, 16, 16, 16);
    bar.radius = 12;
    bar.durationMs = 5000;
    bar.actionLabel =
        localeService->isTurkish() ? QStringLiteral("Göster") : QStringLiteral("Show");
    bar.actionColor = Qt::white;
    bar.content = [title, body]() -> QWidget* {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("notificationBanner"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(icons::label(QStringLiteral("notifications_active"), 20, Qt::white, box));
        auto* titleLabel = new QLabel(title, box);
        titleLabel->setObjectName(QStringLiteral("bannerTitle"));
        titleLabel->setFont(AppTheme::font(14, 700));
        titleLabel->setStyleSheet(QStringLiteral("color: white;"));
        row->addWidget(titleLabel, 1);
        column->addLayout(row);
        if (!body.isEmpty()) {
            column->addSpacing(4);
            auto* bodyLabel = new QLabel(body, box);
            bodyLabel->setObjectName(QStringLiteral("bannerBody"));
            bodyLabel->setWordWrap(true);
            bodyLabel->setFont(AppTheme::font(13));
            bodyLabel->setStyleSheet(QStringLiteral("color: white;"));
            column->addWidget(bodyLabel);
        }
        return box;
    };
    messenger->showSnackBar(bar);
}

DAVaviApp::DAVaviApp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DAVaviApp"));
    setWindowTitle(QStringLiteral("RO Zedo"));
    Q_ASSERT(!_localeService);
    _localeService = getIt.get<LocaleService>();
    m_localeListener = _localeService->addListener([this] { _onLocaleChanged(); });
    rebuildLocale();

    // The look first, so that the first page is built in it rather than styled twice.
    SystemThemeSource::instance().startWatching();
    applyTheme(SystemThemeSource::instance().isDark());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AppRouter::router()->navigator(this));
    // The engine's view hands the keyboard to the root view when the window first comes to
    // the front: it goes on to the current page's first field.
    setFocusProxy(AppRouter::router()->navigator());

    ScaffoldMessenger::setRootHost(this);
    connect(&SystemThemeSource::instance(), &SystemThemeSource::changed, this,
            &DAVaviApp::applyTheme);
    connect(&ClosingsInFlight::instance(), &ClosingsInFlight::waitBegan, this,
            [this](ClosingsInFlight::Waiter waiter) {
                const AppLocalizations* l10n = AppLocalizations::of(this);
                showWarningSnackBar(this,
                                    waiter == ClosingsInFlight::Waiter::windowClose
                                        ? l10n->receiptPrintingBeforeClose()
                                        : l10n->receiptPrintingBeforeSignOut(),
                                    15000);
            });
}

DAVaviApp::~DAVaviApp() {
    _localeService->removeListener(m_localeListener);
    if (ScaffoldMessenger::rootMessenger() && ScaffoldMessenger::rootMessenger()->parent() == this)
        ScaffoldMessenger::setRootHost(nullptr);
    // The page stack belongs to the router, which outlives the root view.
    if (auto* navigator = AppRouter::router()->navigator(); navigator->parent() == this)
        navigator->setParent(nullptr);
}

bool DAVaviApp::event(QEvent* event) {
    if (holdCloseForClosings(event)) return true;
    // The desktop is asked for its colour scheme only once the first frame is on screen: it
    // takes helper processes, which the start does not wait for (the answer re-themes). The
    // page stack covers this view, so it never paints itself: the window's first exposure,
    // which paints every widget in it, is what tells the frame is out.
    if (event->type() == QEvent::Show && !m_shownOnScreen) {
        m_shownOnScreen = true;
        if (window() != this) window()->installEventFilter(this);
        if (QWindow* shown = window()->windowHandle(); shown && !shown->isExposed())
            shown->installEventFilter(this);
        else
            QTimer::singleShot(0, &SystemThemeSource::instance(),
                               [] { SystemThemeSource::instance().askDesktop(); });
    }
    return QWidget::event(event);
}

bool DAVaviApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && holdCloseForClosings(event)) return true;
    if (event->type() == QEvent::Expose && watched == window()->windowHandle() &&
        window()->windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // Posted: the exposure paints the window first.
        QTimer::singleShot(0, &SystemThemeSource::instance(),
                           [] { SystemThemeSource::instance().askDesktop(); });
    }
    return QWidget::eventFilter(watched, event);
}

bool DAVaviApp::holdCloseForClosings(QEvent* event) {
    // A bill closing still out (its close, print or report) ends within its time-outs; the
    // window closes then, so no receipt is cut off and no printed number is lost.
    if (event->type() != QEvent::Close || !ClosingsInFlight::instance().any()) return false;
    event->ignore();
    if (!m_closeWaiting) closeWhenClosingsEnd();
    return true;
}

QCoro::Task<void> DAVaviApp::closeWhenClosingsEnd() {
    QPointer<DAVaviApp> self(this);
    m_closeWaiting = true;
    co_await ClosingsInFlight::untilEnded(ClosingsInFlight::Waiter::windowClose);
    if (!self) co_return;
    self->m_closeWaiting = false;
    self->window()->close();
}

void DAVaviApp::_onLocaleChanged() {
    rebuildLocale();
}

void DAVaviApp::rebuildLocale() {
    const QString language = _localeService->locale().languageCode;
    if (language == m_appliedLanguage) return;
    m_appliedLanguage = language;
    LocalizationScope::setLocale(language);
}

void DAVaviApp::applyTheme(bool dark) {
    m_dark = dark;
    const ThemeData& theme = dark ? AppTheme::darkTheme() : AppTheme::lightTheme();
    if (qApp) {
        // One style for the application's life: setting it again only re-polishes every
        // widget, which the palette and the style sheet below do anyway.
        static bool fusionSet = false;
        if (!fusionSet) {
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            fusionSet = true;
        }
        QApplication::setPalette(theme.palette);
        QApplication::setFont(AppTheme::font(14));
        styling::setTheme(theme);
    }
}

QCoro::Task<void> appMain() {
    co_await setupDependencies();
    co_await FirebaseService::_instance().initialize();
    foregroundNotificationHandler = showForegroundNotificationBanner;

    // Built inside the engine's view, so that the pages are styled where they are shown.
    QWidget* view = engine::currentView();
    auto* app = new DAVaviApp(view);
    if (view) {
        auto* layout = view->layout() ? view->layout() : new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(app);
        app->show();
    } else {
        app->resize(1280, 720);
        app->show();
    }
}

extern "C" int app_main(int argc, char** argv) {
    Q_UNUSED(argc);
    Q_UNUSED(argv);  // the application does not read the host's arguments
    appMain();
    return 0;
}

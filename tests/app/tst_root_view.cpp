/*
 * Runs the real root view against a backend inside the test process, then checks what it shows and
 * what the services behind it send. Each test gets a new fixture in init, acts on a service, the
 * router or the look source, and reads the widgets, the application's palette or the requests the
 * backend took. Results that may come back later through the event loop are awaited or polled.
 * Services report their outcome to a debug logging category, which a message handler copies into a
 * list shared by the whole run; it is emptied before each test and again where a test counts
 * lines.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_fixture.h"
#include "await.h"
#include "core/blocs/auth_bloc.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/services/debug_log.h"
#include "core/services/firebase_service.h"
#include "core/services/fiscal_service.h"
#include "core/services/locale_service.h"
#include "core/services/notification_preferences_service.h"
#include "core/theme/app_theme.h"
#include "features/admin/menu/presentation/menu_forms.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "router/app_router.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_button.h"
#include "ui/localization_scope.h"
#include "ui/snack_bar.h"

namespace {
// Global because a Qt message handler is a plain function pointer and cannot carry the test object
// with it.
QStringList g_debugLines;
QtMessageHandler g_previous = nullptr;
// Copies the one category the tests read and hands every message on, so the test log still shows
// them. The category is compared as text after a null check, since a message's context may have
// none.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && QLatin1String(context.category) == QLatin1String("davavi.debug"))
        g_debugLines << message;
    // Still null for a message that arrives between the installing of the handler and the storing
    // of what it replaced.
    if (g_previous) g_previous(type, context, message);
}
}  // namespace

// The root view, the banner, the theme switch and the background services against the
// in-process backend.
class TestRootView : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

private Q_SLOTS:
    // Installed once for the run, not in init: a second install would return capture itself as the
    // previous handler, and capture would then call itself without end.
    void initTestCase() { g_previous = qInstallMessageHandler(capture); }
    void init() {
        // Emptied before the fixture is built, so lines logged while the fixture starts are kept
        // in the list.
        g_debugLines.clear();
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
    }
    // Destroys the fixture before the next init builds another; assigning over it there would
    // leave two alive for a moment.
    void cleanup() { f.reset(); }

    // The same button is read through every change of language, so the open page has to
    // retranslate in place; a page built anew would leave the pointer dangling.
    void titleAndLanguageChange() {
        DAVaviApp* root = f->root();
        QCOMPARE(root->windowTitle(), QStringLiteral("RO Zedo"));
        QWidget* page = f->go(QStringLiteral("/nowhere"));
        QVERIFY(page);
        auto* button = page->findChild<QPushButton*>(QStringLiteral("goToHomeButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), AppLocalizations::of(page)->goToHome());
        const QString turkish = button->text();
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(QStringLiteral("en")));
        // Polled, so the test does not depend on whether the label has already changed when the
        // awaited call ends.
        QTRY_COMPARE(button->text(), QStringLiteral("Go to Home"));
        QVERIFY(button->text() != turkish);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(QStringLiteral("ar")));
        QTRY_COMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        // Going back to Turkish shows that right to left is undone as well. The direction belongs
        // to the whole application and would otherwise outlast this test.
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(QStringLiteral("tr")));
        QTRY_COMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    }

    // Only Turkish has an action label of its own here: the German row expects the same "Show" as
    // the English one. The empty body in the English row is for the check that no body label is
    // made.
    void banner_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("action");
        QTest::newRow("Turkish") << "tr"
                                 << "Masa 3"
                                 << "Göster";
        QTest::newRow("English with empty body") << "en"
                                                 << ""
                                                 << "Show";
        QTest::newRow("German") << "de"
                                << "Tisch 3"
                                << "Show";
    }
    void banner() {
        QFETCH(QString, language);
        QFETCH(QString, body);
        QFETCH(QString, action);
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(language));
        foregroundNotificationHandler = showForegroundNotificationBanner;
        // Before the root view is shown there is no snack-bar host: nothing happens.
        foregroundNotificationHandler(QStringLiteral("Yeni sipariş"), body);
        QVERIFY(ScaffoldMessenger::shownForTests().isEmpty());

        f->root();
        foregroundNotificationHandler(QStringLiteral("Yeni sipariş"), body);
        // One bar, not two: the call made before the root view was there has not been kept and
        // shown late.
        QCOMPARE(ScaffoldMessenger::shownForTests().size(), 1);
        const SnackBar& bar = ScaffoldMessenger::shownForTests().last();
        QCOMPARE(bar.actionLabel, action);
        QCOMPARE(bar.durationMs, 5000);
        QCOMPARE(bar.background, QColor::fromRgba(0xFF388E3C));
        QVERIFY(bar.floating);
        QFrame* shown = ScaffoldMessenger::rootMessenger()->currentBar();
        QVERIFY(shown);
        QVERIFY(shown->findChild<QLabel*>(QStringLiteral("bannerTitle")));
        QCOMPARE(shown->findChild<QLabel*>(QStringLiteral("bannerTitle"))->text(),
                 QStringLiteral("Yeni sipariş"));
        // Compares presence with need. With the body "Masa 3" both sides are true; with "" both
        // must be false, so a label that is there but empty fails.
        QCOMPARE(shown->findChild<QLabel*>(QStringLiteral("bannerBody")) != nullptr,
                 !body.isEmpty());
        AppFixture::screenshot(f->root(), QStringLiteral("banner-") + language);
    }

    // As the program stacks them: the window, the engine's view filling it, the root view in
    // that, and a sheet on the window. A refused save in the sheet shows its message over the
    // sheet, in its own colour, off the sheet's controls.
    void aFailureInASheetShowsAboveIt() {
        // Builds its own window instead of using the fixture's root, because the sheet has to lie
        // beside the engine's view and not inside it. The window is a local, so it is gone before
        // cleanup drops the fixture.
        f->signIn(QStringLiteral("admin"));
        QWidget window;
        auto* windowLayout = new QVBoxLayout(&window);
        windowLayout->setContentsMargins(0, 0, 0, 0);
        auto* engineView = new QWidget(&window);
        engineView->setObjectName(QStringLiteral("engineView"));
        windowLayout->addWidget(engineView);
        auto* viewLayout = new QVBoxLayout(engineView);
        viewLayout->setContentsMargins(0, 0, 0, 0);
        viewLayout->addWidget(new DAVaviApp(engineView));
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* screen = new MenuManagementScreen;
        AppRouter::router()->push(screen);
        QTRY_VERIFY(!screen->isLoading());
        screen->selectTab(MenuManagementScreen::categoriesTab);
        // Waits again, since choosing the tab may start a load of its own after the screen's first
        // one.
        QTRY_VERIFY(!screen->isLoading());
        auto* add = screen->findChild<QAbstractButton*>(QStringLiteral("addFloatingButton"));
        QVERIFY(add);
        add->click();
        MenuCategoryForm* form = nullptr;
        // The search is repeated on each try and its result assigned inside the condition, so form
        // is set as soon as the sheet's content exists.
        QTRY_VERIFY((form = window.findChild<MenuCategoryForm*>()) != nullptr);
        // Guarded, because a save that wrongly closed the sheet could delete it: the pointer would
        // then be null and the later check would fail instead of reading freed memory.
        const QPointer<BottomSheet> sheet = BottomSheet::of(form);
        QVERIFY(sheet);
        // The stacking check further down compares positions among the window's direct children,
        // so it needs the sheet to be one of them.
        QCOMPARE(sheet->parentWidget(), &window);

        // Set just before the save and for POST alone, so that the screen's own loading is over
        // and the refusal meets the form's request.
        f->server.injectFault("POST", QStringLiteral("/categories"),
                              devserver::Fault::withStatus(422, Json{{"message", "Ad alınmış"}}));
        form->findChild<QLineEdit*>(QStringLiteral("categoryNameField"))
            ->setText(QStringLiteral("Tatlılar"));
        QVERIFY(form->saveButton());
        form->saveButton()->click();
        QFrame* bar = nullptr;
        QTRY_VERIFY((bar = ScaffoldMessenger::rootMessenger()->currentBar()) != nullptr);
        // Lets pending layout and show events run before the positions are measured.
        QCoreApplication::processEvents();
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(bar->isVisible());

        // Above the sheet in the window's stacking.
        const QObjectList layers = window.children();
        // Qt keeps sibling widgets in stacking order, the topmost last: a sheet at 1 and a bar at
        // 2 passes. A bar that is no direct child of the window gives -1 and fails.
        QVERIFY(layers.indexOf(bar) > layers.indexOf(sheet.data()));
        // Drawn at full colour: the pixel beside its text is the bar's red, not dimmed.
        const QImage shown = window.grab().toImage();
        const QRect barRect(bar->mapTo(&window, QPoint(0, 0)), bar->size());
        // Six pixels in from the bar's left edge, at half its height. Window coordinates are used
        // as image coordinates, which agree at a device pixel ratio of 1.
        const QColor beside = shown.pixelColor(barRect.left() + 6, barRect.center().y());
        const QColor red = ScaffoldMessenger::shownForTests().last().background;
        // Less than 8 apart in each channel: where 200 is wanted, 193 to 207 passes, while the
        // same colour dimmed by half reads 100 and fails.
        QVERIFY2(qAbs(beside.red() - red.red()) < 8 && qAbs(beside.green() - red.green()) < 8 &&
                     qAbs(beside.blue() - red.blue()) < 8,
                 qPrintable(beside.name()));
        // Off the sheet's controls: its Save button can still be seen and pressed.
        QVERIFY(form->saveButton());
        // Mapped to the window like the bar's rectangle, as the two can only be compared in the
        // same coordinates.
        const QRect save(form->saveButton()->mapTo(&window, QPoint(0, 0)),
                         form->saveButton()->size());
        QVERIFY(!barRect.intersects(save));
        AppFixture::screenshot(&window, QStringLiteral("failure-over-sheet"));
        // Closed while the window still stands, and the events this posts are handled before the
        // window is destroyed.
        sheet->close();
        QCoreApplication::processEvents();
    }

    void themeFollowsTheSystem() {
        DAVaviApp* root = f->root();
        SystemThemeSource::instance().setDark(false);
        // Applied directly as well, so the test starts from a known light palette even if the
        // source was light already and had no change to report.
        root->applyTheme(false);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor::fromRgba(0xFFF8FAFC));
        SystemThemeSource::instance().setDark(true);
        // Read with no wait: the root view has to follow the source before setDark returns.
        QVERIFY(root->isDark());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor::fromRgba(0xFF0F172A));
        // The page on screen carries the look's style sheet, and follows it.
        QWidget* page = AppRouter::router()->currentPage();
        QVERIFY(page);
        // Reads the page's style sheet anew on each call, so the same check serves before and
        // after the switch. It holds the page itself, which has to survive the change of look.
        const auto sheetHas = [page](const char* rule) {
            return page->styleSheet().contains(QLatin1String(rule));
        };
        QVERIFY(sheetHas("#334155"));  // cards
        QVERIFY(sheetHas("#1e293b"));  // top bars
        SystemThemeSource::instance().setDark(false);
        QVERIFY(!root->isDark());
        QVERIFY(sheetHas("2px solid #6366f1"));  // focused field
        QVERIFY(sheetHas("1px solid #ef4444"));  // field in error
    }

    // In a real window nothing sets the look for the program: once the first frame is on
    // screen it asks the desktop, and follows the desktop's later changes.
    void themeFollowsTheDesktopOnScreen() {
        QTemporaryDir bin;
        QFile script(bin.filePath(QStringLiteral("gsettings")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\n"
            "case \"$1\" in\n"
            "  get) echo \"'prefer-dark'\" ;;\n"
            "  monitor) sleep 0.5; echo \"color-scheme: 'default'\"; sleep 0.5 ;;\n"
            "esac\n");
        // Closed before it is run, so that its text is on disk; Linux also refuses to execute a
        // file that is open for writing.
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        const QByteArray scheme = qgetenv("DAVAVI_COLOR_SCHEME");
        // Put in front of the old path, not in its place: the script is found first, and its own
        // sleep is still found behind it.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        qunsetenv("DAVAVI_COLOR_SCHEME");
        // A guard, because a failing QVERIFY returns from the function at once and would skip a
        // restore written at the end.
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            qputenv("DAVAVI_COLOR_SCHEME", scheme);
        });
        // Starts light, so the dark look awaited below can only come from the script's answer.
        SystemThemeSource::instance().setDark(false);

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* root = new DAVaviApp(&window);
        layout->addWidget(root);
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(root->isDark());
        // The dark look lasts only until the monitor's line arrives, so it had to be awaited
        // first. This wait gets ten seconds instead of the usual five, as it includes the script's
        // delay.
        QTRY_VERIFY_WITH_TIMEOUT(!root->isDark(), 10000);
    }

    void notificationPreferencesWithTheBackendDown() {
        f->signIn(QStringLiteral("admin"));
        auto prefs = getIt.get<NotificationPreferencesService>();
        QVERIFY(prefs->orderNotificationsEnabled() && prefs->soundEnabled() &&
                prefs->badgeEnabled());
        testing::await(prefs->setSoundEnabled(false));
        QTRY_VERIFY(
            g_debugLines.contains(QStringLiteral("✅ Notification settings synced to backend")));
        const auto sent = f->server.lastRequest("PUT", QStringLiteral("/notification-settings"));
        QVERIFY(sent);
        // Compared as exact text: changing one switch sends all three, with the two untouched ones
        // at their present values.
        QCOMPARE(QString::fromUtf8(sent->body),
                 QStringLiteral(
                     R"({"order_notifications":true,"sound_enabled":false,"badge_enabled":true})"));

        f->server.injectFault("PUT", QStringLiteral("/notification-settings"),
                              devserver::Fault::withStatus(503));
        // Emptied so that the count below sees the second change alone; the success line of the
        // first would make it two.
        g_debugLines.clear();
        testing::await(prefs->setBadgeEnabled(false));
        QVERIFY(!prefs->badgeEnabled());  // kept locally all the same
        // Counted without polling, so the failure has to be logged by the time the setter's result
        // is in.
        QCOMPARE(g_debugLines.size(), 1);
        QVERIFY(g_debugLines.first().startsWith(
            QStringLiteral("⚠️ Failed to sync notification settings: ")));
    }

    void pushServiceOnTheDesktop() {
        g_debugLines.clear();
        testing::await(FirebaseService::_instance().initialize());
        // Called twice on purpose: a failed start must not be remembered as done, or the second
        // call would return early and log one error instead of two.
        testing::await(FirebaseService::_instance().initialize());
        QCOMPARE(g_debugLines.filter(QStringLiteral("❌ Firebase initialization error: ")).size(),
                 2);
        f->signIn(QStringLiteral("admin"));
        testing::await(FirebaseService::_instance().saveFcmTokenAfterLogin());
        QCOMPARE(g_debugLines.filter(QStringLiteral("⚠️ FCM token not available: ")).size(), 1);
        // With a user signed in, the missing token is what keeps the request from being sent.
        QVERIFY(f->server.requests("POST", QStringLiteral("/fcm-token")).isEmpty());
    }

    void serviceLocatorRegistrations() {
        // The API client is one shared object, while each request for an AuthBloc gives a new one.
        // Code that needs a bloc's state later must keep the instance it got.
        QVERIFY(getIt.get<ApiClient>() == getIt.get<ApiClient>());
        QVERIFY(getIt.get<AuthBloc>() != getIt.get<AuthBloc>());
        QVERIFY(getIt.get<LocaleService>()->isInitialized());
        QVERIFY(getIt.isRegistered<FiscalService>());
    }
};

QTEST_MAIN(TestRootView)
#include "tst_root_view.moc"

// Every screen that loads, against a first load that fails: a server error, a maintenance
// page, a cut body, a dropped connection. The failure is shown where the data would be,
// with a retry; nothing reads as an empty restaurant (no tables, no staff, no categories),
// nothing offers to act on what never loaded, and the retry loads the screen.

#include <QtTest>

#include <functional>

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app_fixture.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/services/currency_service.h"
#include "data_rows.h"
#include "devserver/server.h"
#include "features/admin/app_settings/presentation/theme_settings_screen.h"
#include "features/admin/currency/presentation/currency_price_management_screen.h"
#include "features/admin/custom_domain/presentation/domain_settings_screen.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "features/admin/qr/presentation/qr_codes_screen.h"
#include "features/admin/restaurant/presentation/staff_form_sheet.h"
#include "features/admin/restaurant/presentation/staff_management_screen.h"
#include "features/admin/restaurant/presentation/working_hours_screen.h"
#include "features/admin/translations/presentation/language_settings_screen.h"
#include "features/menu/presentation/bulk_price_screen.h"
#include "l10n/app_localizations.h"
#include "render_checks.h"
#include "router/app_router.h"
#include "ui/snack_bar.h"

using devserver::Fault;

namespace {

// One screen: how it is opened, the requests of its first load, what would read as "there
// is nothing" (texts, and widgets that must not be offered), and what shows once it loaded.
struct ScreenCase {
    // The administrator is the default; caseOf changes it for the editor, waiter and kitchen
    // cases. The tests sign in with it before they call open, so the page is opened as that user.
    QString role = QStringLiteral("admin");
    // Gives the page that later searches run in, or null when it could not be opened, which the
    // tests check before they go on. It must be called after the faults are injected, or the first
    // load would succeed.
    std::function<QWidget*(AppFixture&)> open;
    // Each path gets the same fault on its GET, so a screen that reads from several of them has
    // none to fill it. A request added to a screen's first load belongs here too.
    QStringList paths;
    // A function and not a list, because the texts depend on the language of the page, and its
    // localizations are read from the page once it is open.
    std::function<QStringList(const AppLocalizations*)> emptyTexts;
    // Object names, not texts. A name may also be the loadedMark, as with "themeCard": it has to
    // be absent while the failure shows and present after the retry, so its appearance proves that
    // the retry brought it.
    QStringList notOffered;
    // Object name of a widget that shows once the data is there. One visible widget of that name
    // is enough, so a list row serves as well as a single card.
    QString loadedMark;
};

template <typename Screen>
std::function<QWidget*(AppFixture&)> pushed() {
    // For screens whose constructor needs no argument. The home is opened first, so the screen
    // lies above a page as it does in use, and the pointer returned is the pushed screen itself.
    return [](AppFixture& f) -> QWidget* {
        f.go(QStringLiteral("/admin"));
        auto* screen = new Screen;
        AppRouter::router()->push(screen);
        return screen;
    };
}

std::function<QWidget*(AppFixture&)> adminTab(int index) {
    // The index is captured by value, because the returned function runs after adminTab has
    // returned.
    return [index](AppFixture& f) -> QWidget* {
        auto* home = qobject_cast<AdminHomeScreen*>(f.go(QStringLiteral("/admin")));
        // A failed cast leaves home null, and the null goes back to the caller, whose check of the
        // page then fails. The whole home is returned and not the tab, so widgets of the other
        // tabs are found too; visibleIn leaves out those that are hidden.
        if (home) home->selectTab(index);
        return home;
    };
}

std::function<QWidget*(AppFixture&)> route(const QString& location) {
    // The location is copied into the lambda: a captured reference would dangle once the caller's
    // temporary string is gone.
    return [location](AppFixture& f) -> QWidget* { return f.go(location); };
}

Currency dollar() {
    Currency c;
    c.code = QStringLiteral("USD");
    c.symbol = QStringLiteral("$");
    c.name = QStringLiteral("Amerikan Doları");
    c.flag = QStringLiteral("🇺🇸");
    return c;
}

QStringList none(const AppLocalizations*) {
    // An empty list makes the check of the texts run zero times. It is a real function so that
    // emptyTexts can be called in each case: calling an unset std::function throws.
    return {};
}

ScreenCase caseOf(const QString& name) {
    // Compares the name with the strings of the data rows. A name that matches no branch ends in
    // the last one, the kitchen, so a new row needs its own branch above that.
    ScreenCase c;
    if (name == QLatin1String("dashboard")) {
        c.open = adminTab(0);
        c.paths = {"/tables", "/table-categories", "/orders"};
        c.emptyTexts = [](const AppLocalizations* l) { return QStringList{l->noActiveOrders()}; };
        // The two cards show counts, and a count made from a failed load would read as a
        // restaurant with no tables.
        c.notOffered = {"totalTablesCard", "occupiedTablesCard"};
        c.loadedMark = "totalTablesCard";
    } else if (name == QLatin1String("tables tab")) {
        c.open = adminTab(1);
        c.paths = {"/tables", "/table-categories", "/orders"};
        c.emptyTexts = [](const AppLocalizations* l) {
            // A heading that counts zero tables claims as much as the sentence that says there are
            // none, so both are looked for. The count is formatted by the same localization call,
            // which makes the comparison exact in each language.
            return QStringList{l->noTablesYet(), l->tablesCount(0)};
        };
        c.loadedMark = "tableRow";
    } else if (name == QLatin1String("orders tab")) {
        c.open = adminTab(2);
        c.paths = {"/tables", "/table-categories", "/orders"};
        c.emptyTexts = [](const AppLocalizations* l) {
            return QStringList{l->activeOrdersCount(0), l->noActiveOrdersMessage()};
        };
        c.loadedMark = "ordersHeaderCard";
    } else if (name == QLatin1String("menu management")) {
        c.open = pushed<MenuManagementScreen>();
        c.paths = {"/categories", "/products"};
        c.emptyTexts = [](const AppLocalizations* l) {
            return QStringList{l->noCategories(), l->noProductsYet()};
        };
        c.notOffered = {"deleteAllButton", "floatingAddButton"};
        c.loadedMark = "categoryRow";
    } else if (name == QLatin1String("staff")) {
        c.open = pushed<StaffManagementScreen>();
        c.paths = {"/users"};
        // No text is looked for here; that nothing can be done on the unread staff is checked
        // through the button below.
        c.emptyTexts = none;
        c.notOffered = {"newStaffButton"};
        c.loadedMark = "staffCard";
    } else if (name == QLatin1String("theme")) {
        c.open = pushed<ThemeSettingsScreen>();
        c.paths = {"/restaurant/settings"};
        c.emptyTexts = none;
        c.notOffered = {"themeCard"};
        c.loadedMark = "themeCard";
    } else if (name == QLatin1String("domain")) {
        c.open = pushed<DomainSettingsScreen>();
        c.paths = {"/domain/status"};
        c.emptyTexts = none;
        c.notOffered = {"requestForm", "domainField"};
        c.loadedMark = "requestForm";
    } else if (name == QLatin1String("bulk price")) {
        c.open = pushed<BulkPriceScreen>();
        c.paths = {"/categories"};
        c.emptyTexts = none;
        c.notOffered = {"categoryCombo", "updatePricesButton"};
        c.loadedMark = "categoryCombo";
    } else if (name == QLatin1String("translations")) {
        c.open = pushed<LanguageSettingsScreen>();
        c.paths = {"/translations/languages", "/translations/status"};
        c.emptyTexts = [](const AppLocalizations* l) {
            // The progress of a translation with nothing counted. It holds digits and a slash
            // alone, so it is written out here instead of coming from the localizations.
            return QStringList{QStringLiteral("0 / 0"), l->noTranslationsYet()};
        };
        c.notOffered = {"searchField"};
        c.loadedMark = "languageCard";
    } else if (name == QLatin1String("QR menus")) {
        c.open = pushed<QrCodesScreen>();
        c.paths = {"/qr-codes", "/categories", "/restaurant"};
        c.emptyTexts = [](const AppLocalizations* l) { return QStringList{l->noDaVavisYet()}; };
        c.notOffered = {"addQrButton"};
        c.loadedMark = "qrCard";
    } else if (name == QLatin1String("per-currency prices")) {
        // This constructor takes the currency, so pushed() cannot build the screen; the steps are
        // otherwise the same, home first and then the push.
        c.open = [](AppFixture& f) -> QWidget* {
            f.go(QStringLiteral("/admin"));
            auto* screen = new CurrencyPriceManagementScreen(QStringLiteral("USD"), dollar());
            AppRouter::router()->push(screen);
            return screen;
        };
        // Handed to injectFault as it stands, with the placeholder in place of the USD the screen
        // is opened with.
        c.paths = {"/currency/prices/<code>"};
        c.emptyTexts = none;
        c.notOffered = {"priceField", "convertButton"};
        c.loadedMark = "priceField";
    } else if (name == QLatin1String("working hours")) {
        c.open = pushed<WorkingHoursScreen>();
        c.paths = {"/restaurant"};
        c.emptyTexts = none;
        c.notOffered = {"dayCard"};
        c.loadedMark = "dayCard";
    } else if (name == QLatin1String("editor")) {
        c.role = QStringLiteral("editor");
        c.open = route(QStringLiteral("/editor"));
        c.paths = {"/categories", "/products"};
        c.emptyTexts = none;
        // The first name is that of the empty state's own label, so the empty state is caught by
        // its widget and no text is needed.
        c.notOffered = {"emptyCategoriesText", "addButton"};
        c.loadedMark = "categoryCard";
    } else if (name == QLatin1String("waiter")) {
        c.role = QStringLiteral("waiter");
        c.open = route(QStringLiteral("/waiter"));
        c.paths = {"/tables", "/table-categories", "/orders", "/products", "/categories"};
        c.emptyTexts = [](const AppLocalizations* l) { return QStringList{l->noTablesYet()}; };
        c.loadedMark = "tableCard";
    } else {
        // The branch for "kitchen", and for a name that matched nothing above.
        c.role = QStringLiteral("kitchen");
        c.open = route(QStringLiteral("/kitchen"));
        c.paths = {"/orders"};
        c.emptyTexts = [](const AppLocalizations* l) { return QStringList{l->noPendingOrders()}; };
        c.loadedMark = "orderCard";
    }
    return c;
}

Fault faultOf(const QString& kind) {
    // Three kinds are matched by name; "maintenance page" is what remains and takes the steps
    // below them.
    if (kind == QLatin1String("server error")) return Fault::withStatus(500);
    if (kind == QLatin1String("cut body")) return Fault::malformedBody();
    if (kind == QLatin1String("dropped connection")) return Fault::droppedConnection();
    Fault f;
    // The status says success, so a client that looked at the status alone would take the page for
    // data. The content type and the body are what tell it apart from JSON.
    f.status = 200;
    f.contentType = "text/html";
    f.body = "<!DOCTYPE html><html><body><h1>Bakımdayız</h1></body></html>";
    return f;
}

template <typename T = QWidget>
QList<T*> visibleIn(QWidget* root, const QString& objectName) {
    // A null root gives an empty list. The tests pass a QPointer that turns null if the page is
    // deleted while they wait, and the search must then find nothing instead of crashing.
    QList<T*> found;
    if (!root) return found;
    // Searches the descendants, not root itself; a null name matches any name, which visibleTexts
    // relies on. A widget counts when nothing between it and its window is hidden and the window
    // itself is shown, so the content of an unselected tab is left out.
    for (T* w : root->findChildren<T*>(objectName))
        if (w->isVisibleTo(root->window()) && w->window()->isVisible()) found << w;
    return found;
}

QStringList visibleTexts(QWidget* root) {
    // Collects the whole text of each visible label. The caller compares complete strings, so an
    // empty text that is part of a longer label does not match.
    QStringList texts;
    for (QLabel* label : visibleIn<QLabel>(root, QString())) texts << label->text();
    return texts;
}

}  // namespace

// Each row runs with a fixture of its own, made in init and dropped in cleanup, so faults, sign-in
// and pages do not pass from one row to the next. Members used by the slots are reached through
// it: the server for faults and the window for the pages.
class TestFailedFirstLoads : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;

private Q_SLOTS:
    void init() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        // The record of shown messages is reached through a static call and not through the
        // fixture, so it is emptied separately.
        ScaffoldMessenger::shownForTests().clear();
    }
    void cleanup() { f.reset(); }

    void showsTheFailureWithARetry_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("fault");
        // The names are keys: the first list has to match the strings in caseOf, the second those
        // in faultOf. A misspelt one would not fail by itself but run the last case of either
        // function.
        testing::addPairRows(
            {"dashboard", "tables tab", "orders tab", "menu management", "staff", "theme", "domain",
             "bulk price", "translations", "QR menus", "per-currency prices", "working hours",
             "editor", "waiter", "kitchen"},
            {"server error", "maintenance page", "cut body", "dropped connection"});
    }
    void showsTheFailureWithARetry() {
        QFETCH(QString, screen);
        QFETCH(QString, fault);
        const ScreenCase c = caseOf(screen);
        f->signIn(c.role);
        // The faults are in place before the page is opened, since opening it starts the load.
        // Sign-in comes earlier still, so it is done before a fault is set.
        for (const QString& path : c.paths) f->server.injectFault("GET", path, faultOf(fault));
        QPointer<QWidget> page = c.open(*f);
        QVERIFY(page);
        const AppLocalizations* l10n = AppLocalizations::of(page);

        // Exactly one, however many requests failed: the dashboard has three failing paths and
        // must still show a single retry. The load ends later, so the count is polled.
        QTRY_COMPARE(visibleIn<QPushButton>(page, QStringLiteral("retryButton")).size(), 1);
        QPushButton* retry = visibleIn<QPushButton>(page, QStringLiteral("retryButton")).first();
        QCOMPARE(retry->text(), l10n->retry());
        // Read once the retry is visible, when the failure has taken its place. Read earlier, the
        // texts could be those of a page still loading, and the checks below would pass for the
        // wrong reason.
        const QStringList shown = visibleTexts(page);
        for (const QString& empty : c.emptyTexts(l10n))
            QVERIFY2(!shown.contains(empty), qPrintable(empty));
        for (const QString& offered : c.notOffered)
            QVERIFY2(visibleIn(page, offered).isEmpty(), qPrintable(offered));

        // Once the backend answers, the retry brings the screen's data.
        f->server.clearFaults();
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY2(!visibleIn(page, c.loadedMark).isEmpty(), qPrintable(c.loadedMark));
        // Checked at once and not polled: when the data is visible the failure has to be gone
        // already.
        QVERIFY(visibleIn<QPushButton>(page, QStringLiteral("retryButton")).isEmpty());
    }

    // A reload that fails after a good load keeps what was shown, and says so.
    void aFailedReloadKeepsWhatWasShown_data() {
        QTest::addColumn<QString>("screen");
        // These are the pages whose reload the test below can call. A name added here needs a
        // branch there, or its row ends in QFAIL.
        for (const char* screen : {"dashboard", "staff", "translations", "menu management"})
            QTest::newRow(screen) << QString::fromLatin1(screen);
    }
    void aFailedReloadKeepsWhatWasShown() {
        QFETCH(QString, screen);
        const ScreenCase c = caseOf(screen);
        f->signIn(c.role);
        QPointer<QWidget> page = c.open(*f);
        // The good load has to be complete before the faults are set; otherwise this would be a
        // failed first load, which shows a retry page instead.
        QTRY_VERIFY(page && !visibleIn(page, c.loadedMark).isEmpty());
        for (const QString& path : c.paths)
            f->server.injectFault("GET", path, Fault::withStatus(500));
        // Emptied after the first load, so that a message from it cannot end the wait below.
        ScaffoldMessenger::shownForTests().clear();
        // The page's type picks the reload. It is called directly because a loaded page has no
        // retry button to press. What the call returns is not used: the message awaited below
        // tells that the reload has failed.
        if (auto* home = qobject_cast<AdminHomeScreen*>(page.data()))
            home->_loadData();
        else if (auto* staff = qobject_cast<StaffManagementScreen*>(page.data()))
            staff->_load();
        else if (auto* languages = qobject_cast<LanguageSettingsScreen*>(page.data()))
            languages->_loadData();
        else if (auto* menu = qobject_cast<MenuManagementScreen*>(page.data()))
            menu->_load();
        else
            QFAIL("no reload for this page");
        // The message is awaited first. The loaded widgets were visible before the reload as well,
        // so finding them means something only once the failure has been reported.
        QTRY_VERIFY(!ScaffoldMessenger::shownForTests().isEmpty());
        QTRY_VERIFY(!visibleIn(page, c.loadedMark).isEmpty());
        QVERIFY(visibleIn<QPushButton>(page, QStringLiteral("retryButton")).isEmpty());
    }

    // A failure page lays its texts and its retry inside the window, left to right and right
    // to left (PNG files when DAVAVI_SCREENSHOT_DIR is set).
    void renders_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("screen");
        testing::addPairRows(
            {"tr", "en", "ar"},
            {"dashboard", "menu management", "staff", "theme", "domain", "bulk price",
             "translations", "QR menus", "per-currency prices", "working hours", "editor"});
    }
    void renders() {
        QFETCH(QString, language);
        QFETCH(QString, screen);
        // init has already made a Turkish fixture. It is destroyed before the next one is built,
        // because assigning alone would construct the new fixture while the old one still lives.
        f.reset();
        f = std::make_unique<AppFixture>(language);
        const ScreenCase c = caseOf(screen);
        f->signIn(c.role);
        for (const QString& path : c.paths)
            f->server.injectFault("GET", path, Fault::withStatus(500));
        QPointer<QWidget> page = c.open(*f);
        QVERIFY(page);
        QTRY_COMPARE(visibleIn<QPushButton>(page, QStringLiteral("retryButton")).size(), 1);
        // Past the snack bar, so the page itself is seen.
        ScaffoldMessenger* messenger = ScaffoldMessenger::of(page);
        messenger->hideCurrentSnackBar();
        // The bar may be gone or merely hidden; either will do for the picture and the layout
        // check.
        QTRY_VERIFY(!messenger->currentBar() || !messenger->currentBar()->isVisible());
        AppFixture::screenshot(page, QStringLiteral("failed_load_%1_%2").arg(language, screen));
        testing::checkInside(*f, page);
        QWidget* root = f->root();
        QPushButton* retry = visibleIn<QPushButton>(page, QStringLiteral("retryButton")).first();
        // The button's rectangle is moved into the window's coordinates and must lie in it
        // completely, so a button cut at an edge fails as well as one outside.
        QVERIFY(root->rect().contains(QRect(retry->mapTo(root, QPoint(0, 0)), retry->size())));
    }

    // The working hours' save, disabled before the hours are read, looks so.
    void theUnreadHoursCannotBeSavedAndLookSo() {
        f->signIn(QStringLiteral("admin"));
        f->server.injectFault("GET", QStringLiteral("/restaurant"), Fault::withStatus(500));
        QPointer<QWidget> page = caseOf(QStringLiteral("working hours")).open(*f);
        QTRY_VERIFY(!visibleIn(page, QStringLiteral("retryButton")).isEmpty());
        auto* save = page->findChild<QPushButton*>(QStringLiteral("saveButton"));
        QVERIFY(save);
        QVERIFY(!save->isEnabled());
        const QImage disabled = save->grab().toImage();
        // The parent is enabled and not the button: a child disabled through its parent comes back
        // with it. Were the button disabled by itself it would stay so, both pictures would be
        // alike and the check below would fail.
        save->parentWidget()->setEnabled(true);
        const QImage enabled = save->grab().toImage();
        QVERIFY2(disabled != enabled, "a disabled save is drawn as an enabled one");
    }
};

QTEST_MAIN(TestFailedFirstLoads)
#include "tst_failed_first_loads.moc"

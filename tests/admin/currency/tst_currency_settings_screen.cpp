// The currency settings screen against the devserver: the load, the default currency, the
// chips, the switch, the reorderable list, saving and pulling to refresh.

#include <QtTest>

#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "app_fixture.h"
#include "currency_test_support.h"
#include "debug_console.h"
#include "features/admin/currency/presentation/currency_settings_screen.h"
#include "finders.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "requests.h"
#include "router/app_router.h"
#include "ui/localization_scope.h"
#include "ui/pull_to_refresh.h"
#include "ui/reorderable_list.h"
#include "ui/switch.h"

using devserver::Fault;
using devserver::Json;
using namespace settingstest;
using namespace testing;

// Drives the currency settings screen inside a signed-in app and checks it from three sides: its
// own state, the texts and widgets found by object name, and the requests the devserver counted.
// Each test starts from a fresh fixture with seeded currencies. A test stores its settings and
// sets up server faults before the screen is pushed, because pushing starts the load and later
// changes would miss it. Loads and saves end in the event loop, so their results are awaited with
// the QTRY macros, while edits are checked at once.
class TestCurrencySettingsScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // A guarded pointer, since popping the route destroys the screen. It turns null by itself
    // then, which leavingWhileLoading waits for and which keeps cleanup from deleting the screen
    // twice.
    QPointer<CurrencySettingsScreen> screen;

    const AppLocalizations* l10n() { return LocalizationScope::current(); }

    // Pushes the screen on top of the admin page and returns once the load has ended, whether it
    // worked or not. Stored settings and faults must be in place before the call.
    void open() {
        f->go(QStringLiteral("/admin"));
        screen = new CurrencySettingsScreen;
        AppRouter::router()->push(screen);
        // On a timeout this leaves only the helper, not the test that called it, so the checks
        // after open() still run.
        QTRY_VERIFY(!screen->isLoading());
    }

    // Searches only the visible chips, so the result is null for an unknown code and also while
    // the page's content is hidden, as during a save. Tests therefore check the pointer before
    // using it.
    QPushButton* chip(const QString& code) {
        for (QPushButton* c : visible<QPushButton>(screen, QStringLiteral("currencyChip"))) {
            if (c->property("code").toString() == code) return c;
        }
        return nullptr;
    }
    // Null while the default is the only enabled currency, because the page then shows a hint in
    // place of the list.
    ReorderableList* list() {
        return visibleOne<ReorderableList>(screen, QStringLiteral("enabledCurrencyList"));
    }
    // Codes in the order the rows are drawn, which can be compared with enabledCurrencies() to see
    // that the view follows the state. Without a list the result is empty.
    QStringList rowCodes() {
        QStringList codes;
        ReorderableList* l = list();
        for (int i = 0; l && i < l->count(); ++i) codes << l->row(i)->property("code").toString();
        return codes;
    }
    // Needs a shown list and a valid index; unlike rowCodes() it does not check for a missing
    // list.
    QString rowSubtitle(int index) {
        return shownText(list()->row(index), QStringLiteral("currencyRowSubtitle"));
    }
    bool saveShown() {
        return visibleOne<QToolButton>(screen, QStringLiteral("saveButton")) != nullptr;
    }

    // Drags a row by its handle with real mouse events. The gap is counted among the rows as they
    // stand before the drag: 0 is above the first row, and count() is below the last. With three
    // rows, drag(0, 3) takes the first row to the end.
    void drag(int from, int gap) {
        ReorderableList* l = list();
        QVERIFY(l);
        QWidget* handle = l->handle(from);
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        // The target is worked out in the coordinates of the list's content, which all rows share,
        // and then mapped to the handle, because the handle receives every mouse event of the
        // drag.
        QWidget* content = l->widget();
        const QRect last = l->row(l->count() - 1)->parentWidget()->geometry();
        // For a gap above a row the pointer lands 2 pixels below that row's top edge. For the last
        // gap there is no row to aim at, so it lands 2 pixels above the bottom edge of the last
        // one.
        const QPoint target =
            gap < l->count() ? l->row(gap)->parentWidget()->geometry().topLeft() + QPoint(20, 2)
                             : QPoint(last.center().x(), last.bottom() - 2);
        const QPoint local = handle->mapFrom(content, target);
        // A first short move of 6 pixels towards the target comes before the jump, so the drag
        // starts at the handle and already goes the right way.
        QTest::mouseMove(handle, start + QPoint(0, local.y() > start.y() ? 6 : -6));
        QTest::mouseMove(handle, local);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, local);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row, so no stored
    // settings, faults or request counts carry over.
    void init() {
        f = std::make_unique<AppFixture>();
        f->signIn(QStringLiteral("admin"));
        seedCurrencies(f->server.store());
    }
    // Runs after failed tests too. The screen goes first, while the app and the server it talks to
    // still exist; deleting a null pointer does nothing, so a screen the router has already
    // destroyed is no problem.
    void cleanup() {
        delete screen;
        f.reset();
    }

    // No settings are stored here, so this shows the starting state: the lira as default and sole
    // enabled currency, with dual prices on. The load makes three requests, one of each kind.
    void theLiraAloneNeedsAnotherCurrency() {
        open();
        QCOMPARE(requestCount(f->server, "GET", "/currency/list"), 1);
        QCOMPARE(requestCount(f->server, "GET", "/currency/settings"), 1);
        QCOMPARE(requestCount(f->server, "GET", "/currency/rates"), 1);
        QVERIFY(!list());
        QCOMPARE(shownText(screen, QStringLiteral("selectAdditionalCurrencyText")),
                 l10n()->selectAdditionalCurrency());
        auto* choice = visibleOne<QComboBox>(screen, QStringLiteral("defaultCurrencyChoice"));
        QVERIFY(choice);
        QCOMPARE(choice->count(), 4);
        QCOMPARE(choice->currentText(), QStringLiteral("🇹🇷 TRY - Türk Lirası"));
        QVERIFY(chip("TRY"));
        QVERIFY(chip("TRY")->isChecked());
        // The default's chip is checked but disabled, so the default cannot be taken out of the
        // enabled currencies by a tap.
        QVERIFY(!chip("TRY")->isEnabled());
        QVERIFY(chip("USD"));
        QVERIFY(!chip("USD")->isChecked());
        QVERIFY(visibleOne<ToggleSwitch>(screen, QStringLiteral("showDualPriceSwitch")));
        QVERIFY(
            visibleOne<ToggleSwitch>(screen, QStringLiteral("showDualPriceSwitch"))->isChecked());
        QCOMPARE(shownText(screen, QStringLiteral("examplePriceText")), l10n()->examplePrice());
        // The save button appears only after an edit; loading alone does not count as one.
        QVERIFY(!saveShown());
    }

    // A row's rate is the default's rate divided by the row's own, shown with four decimals and
    // the symbols of both currencies.
    void rowsShowTheRelativeRate() {
        storeSettings(f->server.store(), "TRY", {"TRY", "USD", "EUR"});
        open();
        QCOMPARE(rowCodes(), QStringList({"TRY", "USD", "EUR"}));
        QWidget* first = list()->row(0);
        QVERIFY(first);
        QCOMPARE(first->objectName(), "defaultCurrencyRow");
        QCOMPARE(shownText(first, QStringLiteral("defaultBadge")), l10n()->defaultLabel());
        QCOMPARE(shownText(first, QStringLiteral("currencyRowSubtitle")), l10n()->mainCurrency());
        QVERIFY(first->styleSheet().contains("#fff8e1", Qt::CaseInsensitive));
        QCOMPARE(shownText(list()->row(1), QStringLiteral("currencyRowTitle")),
                 l10n()->currencyPrices("USD"));
        QCOMPARE(rowSubtitle(1), QStringLiteral("1 ₺ = $0.0313"));  // 1 / 32 = 0.03125
        // 1 / 36 = 0.02777..., which rounds to 0.0278.
        QCOMPARE(rowSubtitle(2), QStringLiteral("1 ₺ = €0.0278"));
        QVERIFY(!visibleOne<QWidget>(first, QStringLiteral("dragHandle")));
        QVERIFY(list()->row(1));
        // The search starts at the row's parent, since that widget holds both the row and its
        // handle.
        QVERIFY(visibleOne<QWidget>(list()->row(1)->parentWidget(), QStringLiteral("dragHandle")));
    }

    // The texts change in place from the data already loaded: the count of settings requests stays
    // at one.
    void aLanguageChangeRedrawsTheTexts() {
        storeSettings(f->server.store(), "TRY", {"TRY", "USD"});
        open();
        LocalizationScope::setLocale(QStringLiteral("en"));
        QTRY_COMPARE(shownText(list()->row(1), QStringLiteral("currencyRowTitle")), "USD Prices");
        QCOMPARE(shownText(list()->row(0), QStringLiteral("defaultBadge")), "Default");
        QCOMPARE(shownText(screen, QStringLiteral("showDualPriceTitle")), "Show Dual Price");
        QCOMPARE(requestCount(f->server, "GET", "/currency/settings"), 1);
    }

    // The second set covers both zero and a negative rate. Zero for the lira matters as well,
    // because its rate is the dividend in every row.
    void missingRatesCountAsOne_data() {
        QTest::addColumn<QByteArray>("rates");
        QTest::newRow("no rates") << QByteArray(R"({"base":"TRY","rates":{}})");
        QTest::newRow("zero rates")
            << QByteArray(R"({"base":"TRY","rates":{"TRY":0,"USD":0,"EUR":-1}})");
    }
    // The injected fault has status 200, so it is not a failure but a way to replace the body of
    // the rates answer. Every rate then falls back to one, and each row shows 1 / 1 = 1.0000.
    void missingRatesCountAsOne() {
        QFETCH(QByteArray, rates);
        Fault answer;
        answer.status = 200;
        answer.body = rates;
        f->server.injectFault("GET", "/currency/rates", answer);
        storeSettings(f->server.store(), "TRY", {"TRY", "USD", "EUR"});
        open();
        QCOMPARE(rowSubtitle(1), QStringLiteral("1 ₺ = $1.0000"));
        QCOMPARE(rowSubtitle(2), QStringLiteral("1 ₺ = €1.0000"));
    }

    // A default that was not enabled yet is put in front: EUR with TRY, USD gives EUR, TRY, USD.
    // One that was enabled stays where it is, so the default row need not be the first.
    void choosingTheDefault_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("not enabled goes to the head")
            << "EUR" << QStringList({"EUR", "TRY", "USD"});
        QTest::newRow("enabled keeps the order") << "USD" << QStringList({"TRY", "USD"});
    }
    void choosingTheDefault() {
        QFETCH(QString, chosen);
        QFETCH(QStringList, enabled);
        storeSettings(f->server.store(), "TRY", {"TRY", "USD"});
        open();
        auto* choice = visibleOne<QComboBox>(screen, QStringLiteral("defaultCurrencyChoice"));
        QVERIFY(choice);
        const int index = choice->findData(chosen);
        choice->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it by hand.
        Q_EMIT choice->activated(index);
        QCOMPARE(screen->defaultCurrency(), chosen);
        QCOMPARE(screen->enabledCurrencies(), enabled);
        QCOMPARE(rowCodes(), enabled);
        QVERIFY(list()->row(enabled.indexOf(chosen)));
        QCOMPARE(list()->row(enabled.indexOf(chosen))->objectName(), "defaultCurrencyRow");
        // The former default is an ordinary row, with the new default's symbol in its rate.
        QVERIFY(list()->row(enabled.indexOf("TRY")));
        QCOMPARE(list()->row(enabled.indexOf("TRY"))->objectName(), "currencyRow");
        QVERIFY(chip(chosen));
        QVERIFY(!chip(chosen)->isEnabled());
        QVERIFY(chip("TRY"));
        QVERIFY(chip("TRY")->isEnabled());
        QVERIFY(screen->hasChanges());
        QVERIFY(saveShown());
        // Edits never touch what was stored.
        QCOMPARE(f->server.store().collection("currency_settings")[0]["default_currency"], "TRY");
    }

    void chipsAddAndRemove() {
        storeSettings(f->server.store(), "TRY", {"TRY", "USD"});
        open();
        // The index counts from zero, so this is the fourth chip.
        QVERIFY(click(screen, QStringLiteral("currencyChip"), 3));  // GBP
        // A newly enabled currency goes to the end, and removing one below leaves the order of the
        // others as it was.
        QCOMPARE(screen->enabledCurrencies(), QStringList({"TRY", "USD", "GBP"}));
        QVERIFY(saveShown());
        QTest::mouseClick(chip("USD"), Qt::LeftButton);
        QCOMPARE(screen->enabledCurrencies(), QStringList({"TRY", "GBP"}));
        QVERIFY(chip("GBP"));
        QVERIFY(chip("GBP")->isChecked());
        QVERIFY(chip("USD"));
        QVERIFY(!chip("USD")->isChecked());
        // The default's chip cannot be unselected.
        QTest::mouseClick(chip("TRY"), Qt::LeftButton);
        QCOMPARE(screen->enabledCurrencies(), QStringList({"TRY", "GBP"}));
        QTest::mouseClick(chip("GBP"), Qt::LeftButton);
        // With GBP gone only the default is left, so the list gives way to the hint again.
        QVERIFY(!list());
        QVERIFY(visibleOne<QLabel>(screen, QStringLiteral("selectAdditionalCurrencyText")));
    }

    // Settings can name a default that is missing from the enabled currencies. The screen shows
    // this as it is: the chip is unchecked yet still disabled, and no row is marked as the
    // default, but the rates are still reckoned from the euro.
    void aDefaultNotEnabled() {
        storeSettings(f->server.store(), "EUR", {"TRY", "USD"});
        open();
        QVERIFY(chip("EUR"));
        QVERIFY(!chip("EUR")->isChecked());
        QVERIFY(!chip("EUR")->isEnabled());
        QVERIFY(!visibleOne<QWidget>(screen, QStringLiteral("defaultCurrencyRow")));
        QCOMPARE(rowSubtitle(1), QStringLiteral("1 € = $1.1250"));  // 36 / 32
    }

    void aDefaultNotListedIsThePlaceholder() {
        storeSettings(f->server.store(), "TRY", {"TRY", "USD"});
        // Takes the lira out of the server's currencies while the stored settings still name it as
        // the default. This has to happen before open().
        f->server.store().data()["currencies"].erase(0);
        open();
        auto* choice = visibleOne<QComboBox>(screen, QStringLiteral("defaultCurrencyChoice"));
        QVERIFY(choice);
        // The choice has no entry to select, so the bare code stands in as placeholder text; in
        // the rows below it also replaces the missing symbol.
        QCOMPARE(choice->currentIndex(), -1);
        QCOMPARE(choice->placeholderText(), "TRY");
        QCOMPARE(rowSubtitle(1),
                 QStringLiteral("1 TRY = $0.0313"));  // no rate for the lira: 1 / 32
    }

    // A code that the currency list does not hold must not break the page. It gets a white flag,
    // its own code as the symbol and a rate of one.
    void anUnknownCodeOpensWithAPlaceholder() {
        storeSettings(f->server.store(), "TRY", {"TRY", "XAU"});
        Fault answer;
        answer.status = 200;
        answer.body =
            R"({"default_currency":"TRY","enabled_currencies":["TRY","XAU"],"show_both_prices":true})";
        // The answer is given word for word, so the unknown code reaches the screen however the
        // server would treat stored settings that name it.
        f->server.injectFault("GET", "/currency/settings", answer);
        open();
        QWidget* row = list()->row(1);
        QVERIFY(row);
        QCOMPARE(shownText(row, QStringLiteral("currencyFlag")),
                 QStringLiteral("\U0001F3F3\uFE0F"));
        QCOMPARE(shownText(row, QStringLiteral("currencyRowSubtitle")),
                 QStringLiteral("1 ₺ = XAU1.0000"));
        QTest::mouseClick(row, Qt::LeftButton);
        auto* prices =
            qobject_cast<CurrencyPriceManagementScreen*>(AppRouter::router()->currentPage());
        QVERIFY(prices);
        QCOMPARE(prices->currencyCode(), "XAU");
        QCOMPARE(prices->currency().symbol, "XAU");
        QCOMPARE(prices->currency().flag, QStringLiteral("\U0001F3F3\uFE0F"));
        // The price screen's back button returns here, without a reload.
        QTRY_VERIFY(f->server.lastRequest("GET", "/currency/prices/XAU"));
        QVERIFY(click(prices, QStringLiteral("backButton")));
        QTRY_COMPARE(AppRouter::router()->currentPage(), screen.data());
        // Still one request: the settings screen stayed alive under the price screen and kept its
        // data.
        QCOMPARE(requestCount(f->server, "GET", "/currency/settings"), 1);
    }

    // The second tap is the counterpart to the first: it shows that a click on a row does open the
    // price screen, so the default row's silence is not just a click that missed.
    void tappingTheDefaultRowOpensNothing() {
        storeSettings(f->server.store(), "TRY", {"TRY", "USD"});
        open();
        QTest::mouseClick(list()->row(0), Qt::LeftButton);
        QCOMPARE(AppRouter::router()->currentPage(), screen.data());
        QTest::mouseClick(list()->row(1), Qt::LeftButton);
        auto* prices =
            qobject_cast<CurrencyPriceManagementScreen*>(AppRouter::router()->currentPage());
        QVERIFY(prices);
        QCOMPARE(prices->currency().symbol, "$");
    }

    void draggingTheFirstBelowTheLast() {
        storeSettings(f->server.store(), "TRY", {"TRY", "USD", "EUR"});
        open();
        // The list sits at the end of the page; on a short window the page is scrolled down to
        // reach it. (At the page's top a downward drag is taken by the pull to refresh.)
        f->root()->resize(1280, 420);
        auto* area = visibleOne<PullToRefreshArea>(screen, QStringLiteral("currencySettingsList"));
        QVERIFY(area);
        // The new window size takes effect in the event loop, so the scroll range has to be
        // awaited before its maximum can be used.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        // Lets the scrolling settle before drag() reads the positions of the rows.
        QCoreApplication::processEvents();
        QSignalSpy moves(list(), &ReorderableList::moveRequested);
        drag(0, 3);
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves[0][0].toInt(), 0);
        // The signal carries the gap, not the final index. The row ends up at index 2, but the gap
        // is 3 because the dragged row still counts.
        QCOMPARE(moves[0][1].toInt(), 3);
        // The default can be moved like the other rows, and the new order is an edit to be saved.
        QCOMPARE(screen->enabledCurrencies(), QStringList({"USD", "EUR", "TRY"}));
        QTRY_COMPARE(rowCodes(), QStringList({"USD", "EUR", "TRY"}));
        QVERIFY(saveShown());
    }

    void savingSendsTheEdits() {
        storeSettings(f->server.store(), "TRY", {"TRY", "USD"});
        open();
        QTest::mouseClick(chip("EUR"), Qt::LeftButton);
        auto* dual = visibleOne<ToggleSwitch>(screen, QStringLiteral("showDualPriceSwitch"));
        QVERIFY(dual);
        QTest::mouseClick(dual, Qt::LeftButton);
        QVERIFY(!screen->showBothPrices());

        // A failed save keeps the edits and the button.
        f->server.injectFault("PUT", "/currency/settings", Fault::withStatus(500));
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        QTRY_VERIFY(!snackBars().isEmpty());
        QTRY_VERIFY(!screen->isLoading());
        // errorDetails() with an empty string gives the fixed part of the message. The text must
        // start with it and, by the next check, be longer, so some detail of the failure is shown.
        QVERIFY(snackBars().last().text.startsWith(l10n()->errorDetails(QString())));
        QVERIFY(snackBars().last().text.size() > l10n()->errorDetails(QString()).size());
        QCOMPARE(snackBars().last().background, QColor::fromRgba(0xFFF44336));
        QVERIFY(saveShown());
        QVERIFY(screen->hasChanges());
        QCOMPARE(screen->enabledCurrencies(), QStringList({"TRY", "USD", "EUR"}));

        f->server.clearFaults();
        // The failure's snack bar is still recorded; without clearing it the wait after the second
        // click would pass at once and the checks would read the old message.
        ScaffoldMessenger::shownForTests().clear();
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        QTRY_VERIFY(!snackBars().isEmpty());
        QCOMPARE(snackBars().last().text, l10n()->settingsSaved());
        QCOMPARE(snackBars().last().background, QColor::fromRgba(0xFF4CAF50));
        QVERIFY(!saveShown());
        QVERIFY(!screen->hasChanges());
        // The whole settings are sent, not just the changed parts, and the enabled codes go out in
        // the order shown on the screen.
        QCOMPARE(f->server.lastRequest("PUT", "/currency/settings")->json(),
                 Json::parse(R"({"default_currency":"TRY","enabled_currencies":["TRY","USD","EUR"],
                                 "show_both_prices":false})"));
        // One request for each click: the failed save was not repeated on its own.
        QCOMPARE(requestCount(f->server, "PUT", "/currency/settings"), 2);
    }

    // A save whose answer was lost: the settings are read again apart from the page. Held
    // as sent, they were saved; otherwise (the save never ran) the page keeps the edits and
    // says to check. Nothing is sent again.
    void aSaveWithALostAnswer_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("saved");
        QTest::newRow("answer lost, saved") << Fault::lostAnswer() << true;
        QTest::newRow("connection dropped, not saved") << Fault::droppedConnection() << false;
    }
    void aSaveWithALostAnswer() {
        QFETCH(Fault, fault);
        QFETCH(bool, saved);
        storeSettings(f->server.store(), "TRY", {"TRY", "USD"});
        open();
        QTest::mouseClick(chip("EUR"), Qt::LeftButton);
        // Only the first save is hit by the fault.
        fault.times = 1;
        f->server.injectFault("PUT", "/currency/settings", fault);
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        QTRY_VERIFY(!snackBars().isEmpty());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(snackBars().last().text,
                 saved ? l10n()->savedAfterReread() : l10n()->changeMayHaveBeenMade());
        // Once the reread confirms the save, the edits count as stored and the button goes.
        // Without that proof both stay, so the user can decide.
        QCOMPARE(screen->hasChanges(), !saved);
        QCOMPARE(saveShown(), !saved);
        QCOMPARE(screen->enabledCurrencies(), QStringList({"TRY", "USD", "EUR"}));
        QCOMPARE(requestCount(f->server, "PUT", "/currency/settings"), 1);
    }

    void aSaveShowsTheSpinnerAndDisablesTheButton() {
        storeSettings(f->server.store(), "TRY", {"TRY", "USD"});
        open();
        QTest::mouseClick(chip("EUR"), Qt::LeftButton);
        // The delay keeps the save under way long enough to check the busy state in the lines
        // below.
        f->server.injectFault("PUT", "/currency/settings", Fault::delayed(300));
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        QVERIFY(screen->isLoading());
        QVERIFY(visibleOne<QToolButton>(screen, QStringLiteral("saveButton")));
        QVERIFY(!visibleOne<QToolButton>(screen, QStringLiteral("saveButton"))->isEnabled());
        // The page's content is hidden during a save, so no chip can be found or tapped and the
        // values being sent cannot change meanwhile.
        QVERIFY(!chip("GBP"));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(requestCount(f->server, "PUT", "/currency/settings"), 1);
    }

    void refreshingOverEdits() {
        storeSettings(f->server.store(), "TRY", {"TRY", "USD"});
        open();
        QTest::mouseClick(chip("GBP"), Qt::LeftButton);
        QCOMPARE(screen->enabledCurrencies(), QStringList({"TRY", "USD", "GBP"}));
        auto* area = visibleOne<PullToRefreshArea>(screen, QStringLiteral("currencySettingsList"));
        QVERIFY(area);
        // Starts the refresh directly, without the pull gesture.
        area->refresh();
        // The second request is awaited first; otherwise the check of isLoading() could pass
        // before the reload had begun.
        QTRY_COMPARE(requestCount(f->server, "GET", "/currency/settings"), 2);
        QTRY_VERIFY(!screen->isLoading());
        // The reload puts the stored values back in place of the edit, so GBP is gone from the
        // state, the rows and the chips.
        QCOMPARE(screen->enabledCurrencies(), QStringList({"TRY", "USD"}));
        QCOMPARE(rowCodes(), QStringList({"TRY", "USD"}));
        QVERIFY(chip("GBP"));
        QVERIFY(!chip("GBP")->isChecked());
        // The reload replaces the values but leaves the save button shown.
        QVERIFY(saveShown());
    }

    // One failed request of the three is enough to replace the whole page with the error and a
    // retry button.
    void aFailedLoadOffersARetry() {
        f->server.injectFault("GET", "/currency/rates",
                              Fault::withStatus(500, Json{{"message", "Kur servisi kapalı"}}));
        f->go(QStringLiteral("/admin"));
        screen = new CurrencySettingsScreen;
        AppRouter::router()->push(screen);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY2(shownText(screen, QStringLiteral("errorText")).contains("500"),
                 qPrintable(shownText(screen, QStringLiteral("errorText"))));
        // A failed load is reported in the page itself, unlike a failed save, which uses a snack
        // bar.
        QVERIFY(snackBars().isEmpty());
        f->server.clearFaults();
        QVERIFY(click(screen, QStringLiteral("retryButton")));
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(visibleOne<QComboBox>(screen, QStringLiteral("defaultCurrencyChoice")));
        QVERIFY(!visibleOne<QWidget>(screen, QStringLiteral("retryButton")));
    }

    void theLoadFailsWithTheFirstFailure() {
        // The list fails late, the settings early: the settings' failure is shown, once the
        // list's call has ended as well.
        Fault late = Fault::withStatus(500);
        // Makes the first request in the list's order the last to fail, so the order of sending
        // and the order of failing can be told apart.
        late.delayMs = 200;
        f->server.injectFault("GET", "/currency/list", late);
        f->server.injectFault("GET", "/currency/settings", Fault::withStatus(503));
        f->go(QStringLiteral("/admin"));
        screen = new CurrencySettingsScreen;
        AppRouter::router()->push(screen);
        QTRY_VERIFY(!screen->isLoading());
        // The list's answer is already in when loading ends, so the screen waited for it although
        // the settings had failed before.
        QVERIFY(f->server.lastRequest("GET", "/currency/list")->status == 500);
        QVERIFY2(shownText(screen, QStringLiteral("errorText")).contains("503"),
                 qPrintable(shownText(screen, QStringLiteral("errorText"))));
    }

    // An answer that arrives after the screen is gone must be dropped quietly.
    void leavingWhileLoading() {
        f->server.injectFault("GET", "/currency/list", Fault::heldAnswer());
        f->go(QStringLiteral("/admin"));
        screen = new CurrencySettingsScreen;
        AppRouter::router()->push(screen);
        // Waits until the server really holds the answer, so the screen is left in the middle of a
        // request and not before it was sent.
        QTRY_COMPARE(f->server.heldAnswerCount(), 1);
        AppRouter::router()->pop();
        QTRY_VERIFY(!screen);
        // Released only after the screen has been destroyed, which is the case under test. The
        // status of 200 checked next shows that a good answer was dropped, not an error.
        f->releaseHeldAnswers();
        QCOMPARE(f->server.lastRequest("GET", "/currency/list")->status, 200);
        QVERIFY(snackBars().isEmpty());
    }
};

// Supplies main() with an application object and runs the private slots as tests. The moc include
// after it is needed because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestCurrencySettingsScreen)
#include "tst_currency_settings_screen.moc"

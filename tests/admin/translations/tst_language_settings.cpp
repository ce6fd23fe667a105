/*
 * Drives the menu translations screen through a real widget tree and an in-process server, and
 * checks both what the user sees and which requests went out. A test first shapes the server's
 * store or injects a fault, then opens the screen above the home page, clicks through the helpers
 * and compares cards, dialogs, snack bars and the request log. Store changes have to come before
 * opening or before a reload, because the screen shows what its last load brought. Results that
 * depend on a request are awaited with the QTRY macros, and delayed faults hold a request open
 * while the test acts.
 */
#include <QtTest>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include "features/admin/translations/presentation/language_card.h"
#include "features/admin/translations/presentation/language_settings_screen.h"
#include "finders.h"
#include "pages.h"
#include "render_checks.h"
#include "requests.h"
#include "ui/dialog.h"
#include "ui/pull_to_refresh.h"

using namespace testing;
using devserver::Fault;
using devserver::Json;

// The menu translations screen against the in-process backend: the two lists and their
// counts, the search and the tabs, the cards, translating and deleting with their dialogs,
// and loads that fail, overlap or end after the screen has gone.
class TestLanguageSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // A QPointer turns null when the widget is destroyed, so the tests that leave the screen can
    // wait for !screen instead of touching a dangling pointer.
    QPointer<LanguageSettingsScreen> screen;

    // Returns once the first load has ended, whether it succeeded or failed. Tests that need to
    // see the loading state call openAboveHome themselves, since this wait would skip past it.
    void open() {
        screen = openAboveHome<LanguageSettingsScreen>(*f);
        QTRY_VERIFY(screen && !screen->isLoading());
    }
    // Holds just the cards that are built and visible, so with a long catalogue the list grows as
    // the page scrolls. Fetch it anew after a reload, a search or a tab change.
    QList<LanguageCard*> cards() {
        return visible<LanguageCard>(screen, QStringLiteral("languageCard"));
    }
    QStringList shownCodes() {
        QStringList codes;
        for (LanguageCard* card : cards()) codes << card->code();
        return codes;
    }
    // Null when no visible card has the code, which includes cards not yet built. Callers check
    // the result before using it.
    LanguageCard* card(const QString& code) {
        for (LanguageCard* c : cards())
            if (c->code() == code) return c;
        return nullptr;
    }
    // Clicks 20 pixels from the left edge at half height rather than in the centre, which is where
    // mouseClick aims by default. On an untranslated card this opens the translate dialog.
    void tapCard(const QString& code) {
        LanguageCard* c = card(code);
        QVERIFY(c);
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(20, c->height() / 2));
    }
    // A missing card and a missing button both give null, so one QVERIFY on the result covers the
    // two cases. Visibility of the button itself is not looked at.
    QToolButton* cardButton(const QString& code, const char* name) {
        LanguageCard* c = card(code);
        return c ? c->findChild<QToolButton*>(QString::fromLatin1(name)) : nullptr;
    }
    AppDialog* dialog() { return AppDialog::current(f->root()); }
    // Takes either the word outside or the object name of a dialog button. The outside click goes
    // to a corner of the dialog widget itself, at (3, 3), which counts as a tap beside its
    // content. Waiting for the dialog to appear and then to go lets the caller check the
    // consequences straight away.
    void answerDialog(const QString& how) {
        QTRY_VERIFY(dialog());
        if (how == QLatin1String("outside"))
            QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(3, 3));
        else
            QVERIFY(click(dialog(), how));
        QTRY_VERIFY(!dialog());
    }
    // Counts loads by their languages request, which a load sends first. Tests take the number
    // before an action and compare it afterwards, so earlier loads do not matter.
    int loads() {
        return f->server.requests("GET", QStringLiteral("/translations/languages")).size();
    }
    PullToRefreshArea* list() {
        return screen->findChild<PullToRefreshArea*>(QStringLiteral("translationsList"));
    }
    // The text includes the count in brackets. Index 0 is the tab with all languages, index 1 the
    // one with the translated languages.
    QString segment(int i) {
        return screen->findChild<QPushButton*>(QStringLiteral("segment%1Button").arg(i))->text();
    }
    // Writes through a reference into the server's own store, so the change is seen by the next
    // languages request. Call it before open() when the first load should get it.
    void setCatalogue(const Json& languages) {
        Json& catalogue = f->server.store().collection("translation_languages");
        catalogue = languages;
    }

private Q_SLOTS:
    // QtTest runs init and cleanup around each test function and each data row, so store changes,
    // faults and the request log start afresh. The fixture is set to English, which the expected
    // texts rely on.
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("en")); }
    void cleanup() { f.reset(); }

    void loadsBothListsAndCountsWithoutTurkish() {
        open();
        const auto sent = f->server.requests();
        // Other requests in the log are filtered out by path, leaving the two of this screen in
        // the order they were sent: languages first, then status.
        QStringList order;
        for (const auto& r : sent)
            if (r.path.startsWith(QStringLiteral("/translations"))) order << r.path;
        QCOMPARE(order, (QStringList{"/translations/languages", "/translations/status"}));
        // Translated languages over all languages, with Turkish left out of the total.
        QCOMPARE(labelText(screen, QStringLiteral("countBadge")), QStringLiteral("1 / 11"));
        QCOMPARE(segment(0), QStringLiteral("All Languages (11)"));
        QCOMPARE(segment(1), QStringLiteral("✅ ✅ Translated Languages (1)"));
        QCOMPARE(labelText(screen, QStringLiteral("appBarTitle")),
                 QStringLiteral("Language Settings"));
        QCOMPARE(cards().size(), 11);
        QVERIFY(!shownCodes().contains("tr"));
        // The translated card offers translating again and deleting; the others the pill.
        QVERIFY(cardButton("en", "retranslateButton") && cardButton("en", "deleteButton"));
        QVERIFY(cardButton("en", "retranslateButton"));
        QCOMPARE(cardButton("en", "retranslateButton")->toolTip(), QStringLiteral("Retranslate"));
        QVERIFY(cardButton("en", "deleteButton"));
        QCOMPARE(cardButton("en", "deleteButton")->toolTip(), QStringLiteral("Delete translation"));
        QVERIFY(card("de"));
        QVERIFY(card("de")->findChild<QWidget*>(QStringLiteral("translatePill")));
        QCOMPARE(labelText(card("de"), QStringLiteral("translatePillLabel")),
                 QStringLiteral("Translate"));
        QCOMPARE(labelText(card("de"), QStringLiteral("codeBadge")), QStringLiteral("DE"));
        QCOMPARE(labelText(card("de"), QStringLiteral("titleLabel")), QStringLiteral("Deutsch"));
        QCOMPARE(labelText(card("de"), QStringLiteral("nameLabel")), QStringLiteral("German"));

        // The tab now lists the translated languages alone, here just English.
        visible<QPushButton>(screen, QStringLiteral("segment1Button")).first()->click();
        QCOMPARE(shownCodes(), QStringList{"en"});
        // Counts stay with the search text.
        screen->findChild<QLineEdit*>(QStringLiteral("searchField"))
            ->setText(QStringLiteral("zzz"));
        QCOMPARE(labelText(screen, QStringLiteral("countBadge")), QStringLiteral("1 / 11"));
        QCOMPARE(segment(0), QStringLiteral("All Languages (11)"));
    }

    // The two halves of the badge treat Turkish differently. The added status entry raises the
    // translated count from 1 to 2, while the total stays 11 because the full list leaves Turkish
    // out. The card likewise appears on tab 1 but not on tab 0.
    void aTurkishStatusEntryIsShownAndCounted() {
        f->server.store()
            .collection("menu_translations")
            .push_back(Json{{"id", 5}, {"restaurant_id", 1}, {"language_code", "tr"}});
        open();
        QCOMPARE(labelText(screen, QStringLiteral("countBadge")), QStringLiteral("2 / 11"));
        QVERIFY(!shownCodes().contains("tr"));
        visible<QPushButton>(screen, QStringLiteral("segment1Button")).first()->click();
        QCOMPARE(shownCodes(), (QStringList{"en", "tr"}));
    }

    void filters_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("all, no search") << 0 << "" << QStringList{"en", "de", "fr", "x"};
        QTest::newRow("translated keeps Turkish") << 1 << "" << QStringList{"tr", "en"};
        // English matches by code and name; French matches because its name contains the letters
        // "en" after lower-casing, as in Fr-en-ch.
        QTest::newRow("upper-case finds lower-case") << 0 << "EN" << QStringList{"en", "fr"};
        QTest::newRow("native name") << 0 << "deutsch" << QStringList{"de"};
        QTest::newRow("code") << 0 << "x" << QStringList{"x"};
        // The query is not trimmed. Without its blank it would find English and French, but no
        // field contains a blank followed by "en".
        QTest::newRow("a leading blank is searched") << 0 << " en" << QStringList{};
        QTest::newRow("a trailing blank is searched") << 0 << "french " << QStringList{};
        QTest::newRow("no hits") << 0 << "qq" << QStringList{};
        // The name Turkish does contain the query, but tab 0 drops the language whatever is
        // searched.
        QTest::newRow("Turkish by name on tab 0") << 0 << "turk" << QStringList{};
        // The hit comes from the native name Türkçe, as the English name has no ü. It also shows
        // that lower-casing reaches letters beyond ASCII.
        QTest::newRow("Turkish by name on tab 1") << 1 << "TÜRK" << QStringList{"tr"};
        // Full Unicode lower-casing turns İ into an i followed by a combining dot, so a plain
        // substring test would miss "ingilizce". The search has to treat the dotted capital as an
        // ordinary i.
        QTest::newRow("dotted capital by small i") << 0 << "ingilizce" << QStringList{"en"};
    }
    // Calls the static filter directly, without a screen or a load. The entry with nothing but a
    // code and the translated entry without names check that absent fields are tolerated, and the
    // comparison covers order as well as content.
    void filters() {
        QFETCH(int, tab);
        QFETCH(QString, query);
        QFETCH(QStringList, codes);
        const QList<Json> languages{
            Json{{"code", "tr"}, {"name", "Turkish"}, {"native_name", "Türkçe"}},
            Json{{"code", "en"}, {"name", "English"}, {"native_name", "İngilizce"}},
            Json{{"code", "de"}, {"name", "German"}, {"native_name", "Deutsch"}},
            Json{{"code", "fr"}, {"name", "French"}, {"native_name", "Français (France)"}},
            Json{{"code", "x"}},
        };
        const QList<Json> translated{Json{{"code", "tr"}, {"native_name", "Türkçe"}},
                                     Json{{"code", "en"}}};
        QStringList got;
        for (const Json& entry :
             LanguageSettingsScreen::filterLanguages(languages, translated, tab, query))
            got << QString::fromStdString(entry["code"].get<std::string>());
        QCOMPARE(got, codes);
    }

    // The query decides the icon: the globe without one, the crossed-out search with one. The text
    // is "No translations yet" on the translated tab without a query; the other rows, the empty
    // catalogue included, expect the search hint.
    void emptyStates_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing translated") << "none translated" << 1 << ""
                                            << "globeIcon"
                                            << "No translations yet";
        QTest::newRow("empty catalogue") << "empty catalogue" << 0 << ""
                                         << "globeIcon"
                                         << "Search language...";
        QTest::newRow("search without hits") << "" << 0 << "qqq"
                                             << "searchOffIcon"
                                             << "Search language...";
        QTest::newRow("search without hits, tab 1") << "" << 1 << "qqq"
                                                    << "searchOffIcon"
                                                    << "Search language...";
    }
    void emptyStates() {
        QFETCH(QString, setup);
        QFETCH(int, tab);
        QFETCH(QString, query);
        QFETCH(QString, icon);
        QFETCH(QString, text);
        // Both setups change the store before the screen opens, so its first load already brings
        // the empty list.
        if (setup == QLatin1String("none translated"))
            f->server.store().collection("menu_translations") = Json::array();
        if (setup == QLatin1String("empty catalogue")) setCatalogue(Json::array());
        open();
        visible<QPushButton>(screen, QStringLiteral("segment%1Button").arg(tab)).first()->click();
        QVERIFY(screen->findChild<QLineEdit*>(QStringLiteral("searchField")));
        screen->findChild<QLineEdit*>(QStringLiteral("searchField"))->setText(query);
        QVERIFY(cards().isEmpty());
        QVERIFY(isShown(screen, QStringLiteral("emptyState")));
        QVERIFY(isShown(screen, icon));
        QCOMPARE(labelText(screen, QStringLiteral("emptyText")), text);
        // No pull-to-refresh on an empty list.
        const int before = loads();
        list()->refresh();
        QCoreApplication::processEvents();
        QCOMPARE(loads(), before);
    }

    // A field of the wrong type counts as absent. Entries whose code is missing or not a string
    // are dropped, so five entries give three cards. The title falls back from native name to name
    // to code: zz shows Zed, while yy, with a number as name and an array as native name, shows
    // yy. A missing or unusable flag becomes the white flag.
    void entriesReadOnlyTexts() {
        setCatalogue(Json::array(
            {Json{{"code", "xx"}},
             Json{{"code", "yy"}, {"name", 5}, {"native_name", Json::array()}, {"flag_emoji", 1}},
             Json{{"code", "zz"}, {"name", "Zed"}}, Json{{"name", "No code"}},
             Json{{"code", 7}, {"name", "Numeric code"}}}));
        open();
        QCOMPARE(shownCodes(), (QStringList{"xx", "yy", "zz"}));
        QCOMPARE(labelText(card("xx"), QStringLiteral("titleLabel")), QStringLiteral("xx"));
        QCOMPARE(labelText(card("xx"), QStringLiteral("nameLabel")), QString());
        QCOMPARE(labelText(card("xx"), QStringLiteral("flagLabel")),
                 QStringLiteral("\U0001F3F3\uFE0F"));
        QCOMPARE(labelText(card("yy"), QStringLiteral("titleLabel")), QStringLiteral("yy"));
        QCOMPARE(labelText(card("yy"), QStringLiteral("flagLabel")),
                 QStringLiteral("\U0001F3F3\uFE0F"));
        QCOMPARE(labelText(card("zz"), QStringLiteral("titleLabel")), QStringLiteral("Zed"));
    }

    void aMalformedListFailsTheLoad() {
        // The status is 200 and the JSON is valid, but the list holds numbers where objects
        // belong. Unlike an entry without a usable code, which is skipped, this fails the whole
        // load.
        f->server.injectFault("GET", QStringLiteral("/translations/languages"),
                              Fault::withStatus(200, Json{{"languages", Json::array({1, 2})}}));
        open();
        QCOMPARE(snackTexts().size(), 1);
        // An unreadable answer is told in plain words; the details go to the debug log.
        QVERIFY2(snackTexts().first().contains(QStringLiteral("the answer could not be read")),
                 qPrintable(snackTexts().first()));
        QCOMPARE(ScaffoldMessenger::shownForTests().first().background, QColor(0xF4, 0x43, 0x36));
        QVERIFY(cards().isEmpty());
    }

    // While it loads the page keeps its bar with the back control; after a failed load it
    // offers to load again, also when the empty list cannot be pulled.
    void loadingKeepsTheBackControlAndAFailureOffersRetry() {
        Fault slow = Fault::withStatus(500);
        // The delay keeps the load running long enough to look at the page before the 500 arrives.
        slow.delayMs = 300;
        f->server.injectFault("GET", QStringLiteral("/translations/languages"), slow);
        screen = openAboveHome<LanguageSettingsScreen>(*f);
        QVERIFY(screen->isLoading());
        QToolButton* back = nullptr;
        // More than one back button may exist in the widget tree, so the visible one is picked.
        // The retry button below is found the same way.
        for (QToolButton* button : screen->findChildren<QToolButton*>(QStringLiteral("backButton")))
            if (button->isVisible()) back = button;
        QVERIFY(back);
        // Measured in the root widget's coordinates, so the button has to sit in the top 80 pixels
        // of the window, where the bar is.
        QVERIFY(back->mapTo(f->root(), QPoint(0, 0)).y() < 80);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(cards().isEmpty());
        QPushButton* retry = nullptr;
        for (QPushButton* button :
             screen->findChildren<QPushButton*>(QStringLiteral("retryButton")))
            if (button->isVisible()) retry = button;
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        // The fault is removed before the tap so that the retry gets the server's ordinary answer.
        f->server.clearFaults();
        const int before = loads();
        QTest::mouseClick(retry, Qt::LeftButton);
        // Right after the click the screen may not be loading yet, so the request count is checked
        // too. Otherwise the wait could end before the reload had begun.
        QTRY_VERIFY(!screen->isLoading() && loads() == before + 1);
        QTRY_VERIFY(!cards().isEmpty());
        QVERIFY(!retry->isVisible());
    }

    // Leaves during the 400 ms in which the languages request is still unanswered. The screen must
    // be destroyed by the back control without the load holding it.
    void loadingKeepsTheBackControlWhenBackIsPressed() {
        Fault slow = Fault::delayed(400);
        f->server.injectFault("GET", QStringLiteral("/translations/languages"), slow);
        screen = openAboveHome<LanguageSettingsScreen>(*f);
        QVERIFY(screen->isLoading());
        QToolButton* back = nullptr;
        for (QToolButton* button : screen->findChildren<QToolButton*>(QStringLiteral("backButton")))
            if (button->isVisible()) back = button;
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(!screen);
    }

    // The time is 300 ms plus 40 ms for each place in the list, capped at 700. Index 6 gives 300 +
    // 240 = 540, index 10 reaches 700 exactly, and index 20 would give 1100 but stays at 700.
    void cardsComeInOverTheirTimes() {
        open();
        const QList<LanguageCard*> all = cards();
        QCOMPARE(all.size(), 11);
        QCOMPARE(all[0]->animationDurationMs(), 300);
        QCOMPARE(all[1]->animationDurationMs(), 340);
        QCOMPARE(all[6]->animationDurationMs(), 540);
        QCOMPARE(all[10]->animationDurationMs(), 700);
        QCOMPARE(LanguageSettingsScreen::entryAnimationMs(20), 700);
    }

    // A long catalogue builds the cards in view and a screen ahead, the rest as the list
    // scrolls, each with its own entry time; the search looks through every language.
    void aLongCatalogueBuildsTheCardsInView() {
        Json languages = Json::array();
        for (int i = 0; i < 300; ++i) {
            const std::string number = std::to_string(i);
            languages.push_back(Json{{"code", "l" + number},
                                     {"name", "Language " + number},
                                     {"native_name", "Dil " + number}});
        }
        setCatalogue(languages);
        open();
        QCoreApplication::processEvents();
        // The bounds are loose because the number depends on window and card height. What matters
        // is that some cards exist and far fewer than 300.
        const int built = cards().size();
        QVERIFY2(built >= 3 && built <= 40, qPrintable(QString::number(built)));
        // The total comes from the whole catalogue, not from the cards built. The store's English
        // translation is not counted here, as this catalogue does not list English.
        QCOMPARE(labelText(screen, QStringLiteral("countBadge")), QStringLiteral("0 / 300"));
        QScrollBar* bar = list()->verticalScrollBar();
        // Building more cards raises the scroll bar's maximum, so the loop jumps to the end again
        // until the last card exists. Pending layout requests are delivered first so that the new
        // range is known, and the 300 steps bound the loop if the card does not come.
        for (int step = 0; step < 300 && !card("l299"); ++step) {
            bar->setValue(bar->maximum());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        QVERIFY(card("l299"));
        QStringList expected;
        for (int i = 0; i < 300; ++i) expected << QStringLiteral("l%1").arg(i);
        // Cards built earlier stay while later ones are added, so after scrolling all 300 are
        // there in catalogue order.
        QCOMPARE(shownCodes(), expected);
        QVERIFY(card("l1"));
        // The time follows the place in the catalogue, not the moment of building: index 1 gives
        // 340 and index 299 hits the cap of 700.
        QCOMPARE(card("l1")->animationDurationMs(), 340);
        QVERIFY(card("l299"));
        QCOMPARE(card("l299")->animationDurationMs(), 700);

        screen->findChild<QLineEdit*>(QStringLiteral("searchField"))
            ->setText(QStringLiteral("language 25"));
        // The text matches number 25 and the ten numbers from 250 to 259, among them languages far
        // below the first view.
        QCOMPARE(shownCodes(), (QStringList{"l25", "l250", "l251", "l252", "l253", "l254", "l255",
                                            "l256", "l257", "l258", "l259"}));
    }

    // Translates German while French is deleted, so two operations and their reloads overlap.
    // French is added to the store first to have a second translated card, next to English, that
    // can be deleted. At the end German must count as translated and French must not.
    void whileATranslationRuns() {
        f->server.store()
            .collection("menu_translations")
            .push_back(Json{{"id", 2}, {"restaurant_id", 1}, {"language_code", "fr"}});
        open();
        f->server.injectFault("POST", QStringLiteral("/translations/translate"),
                              Fault::delayed(400));
        tapCard(QStringLiteral("de"));
        QCOMPARE(labelText(dialog(), QStringLiteral("dialogMessage")),
                 QStringLiteral("All products and categories will be translated to \"Deutsch\" "
                                "using AI.\n\nThis may "
                                "take a moment. Do you want to continue?"));
        answerDialog(QStringLiteral("confirmButton"));
        QTRY_VERIFY(screen->isTranslating());
        QCOMPARE(screen->translatingCode().value_or(QString()), QStringLiteral("de"));
        QVERIFY(card("de"));
        QVERIFY(card("de")->findChild<QWidget*>(QStringLiteral("runningSpinner")));
        // An untranslated card takes no tap, no retranslate button works.
        tapCard(QStringLiteral("es"));
        // Gives a wrongly opened dialog the chance to appear before its absence is checked.
        QCoreApplication::processEvents();
        QVERIFY(!dialog());
        QVERIFY(cardButton("en", "retranslateButton"));
        QVERIFY(!cardButton("en", "retranslateButton")->isEnabled());
        QVERIFY(cardButton("fr", "retranslateButton"));
        QVERIFY(!cardButton("fr", "retranslateButton")->isEnabled());
        // Deleting still works.
        QVERIFY(cardButton("fr", "deleteButton"));
        QVERIFY(cardButton("fr", "deleteButton")->isEnabled());
        QTest::mouseClick(cardButton("fr", "deleteButton"), Qt::LeftButton);
        QCOMPARE(
            labelText(dialog(), QStringLiteral("dialogMessage")),
            QStringLiteral("All translations for \"Français\" will be deleted. Are you sure?"));
        answerDialog(QStringLiteral("confirmButton"));
        QTRY_VERIFY(f->server.lastRequest("DELETE", QStringLiteral("/translations/fr")));
        QTRY_VERIFY(snackTexts().contains(QStringLiteral("Français translations deleted")));
        // The delayed translation outlasts the delete, so both it and the reload have to end
        // before the final lists are compared.
        QTRY_VERIFY(!screen->isTranslating());
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(body(f->server.lastRequest("POST", QStringLiteral("/translations/translate"))),
                 QStringLiteral(R"({"language_code":"de"})"));
        QVERIFY(screen->_isTranslated(QStringLiteral("de")));
        QVERIFY(!screen->_isTranslated(QStringLiteral("fr")));
    }

    // A message from the backend is shown behind a check mark. When it is absent or null, the
    // screen's own text takes its place.
    void theSuccessMessage_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the backend's message")
            << QByteArray(R"({"message":"Done in 3 s"})") << "✅ Done in 3 s";
        QTest::newRow("no message") << QByteArray(R"({})") << "✅ Translation complete";
        QTest::newRow("message null")
            << QByteArray(R"({"message":null})") << "✅ Translation complete";
    }
    void theSuccessMessage() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        open();
        const int before = loads();
        // The fault is filled in by hand to send the row's exact bytes as the body of a 200
        // answer. As the fault replaces the real handling, the test looks at the message and the
        // reload rather than at a new translation.
        Fault fault;
        fault.status = 200;
        fault.body = answer;
        f->server.injectFault("POST", QStringLiteral("/translations/translate"), fault);
        tapCard(QStringLiteral("it"));
        answerDialog(QStringLiteral("confirmButton"));
        QTRY_COMPARE(snackTexts(), QStringList{shown});
        const SnackBar& bar = ScaffoldMessenger::shownForTests().first();
        QVERIFY(bar.floating);
        QCOMPARE(bar.background, QColor(0x10, 0xB9, 0x81));
        // The lists are loaded again.
        QTRY_COMPARE(loads(), before + 1);
    }

    void aFailedTranslation() {
        open();
        const int before = loads();
        f->server.injectFault("POST", QStringLiteral("/translations/translate"),
                              Fault::withStatus(422));
        tapCard(QStringLiteral("it"));
        answerDialog(QStringLiteral("confirmButton"));
        QTRY_COMPARE(snackTexts().size(), 1);
        // The screen's prefix is followed by the backend's message and the status code.
        QCOMPARE(snackTexts().first(),
                 QStringLiteral("Translation error: Injected fault. (status 422)"));
        QVERIFY(ScaffoldMessenger::shownForTests().first().floating);
        QVERIFY(!screen->isTranslating());
        // A 422 says the language's state has moved on: the lists are read again, once.
        QTRY_COMPARE(loads(), before + 1);
    }

    void dismissedDialogsSendNothing_data() {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("how");
        QTest::newRow("translate, cancel") << false << "cancelButton";
        QTest::newRow("translate, outside") << false << "outside";
        // Here the word names the button that opens the dialog, not the way to close it. The test
        // turns it into the cancel button when it answers.
        QTest::newRow("retranslate, cancel") << false << "retranslate";
        QTest::newRow("delete, cancel") << true << "cancelButton";
        QTest::newRow("delete, outside") << true << "outside";
    }
    void dismissedDialogsSendNothing() {
        QFETCH(bool, deleting);
        QFETCH(QString, how);
        open();
        if (deleting)
            QTest::mouseClick(cardButton("en", "deleteButton"), Qt::LeftButton);
        else if (how == QLatin1String("retranslate"))
            QTest::mouseClick(cardButton("en", "retranslateButton"), Qt::LeftButton);
        else
            tapCard(QStringLiteral("de"));
        answerDialog(how == QLatin1String("retranslate") ? QStringLiteral("cancelButton") : how);
        // Lets a request that was sent by mistake reach the server's log, so the empty lists below
        // mean something.
        QCoreApplication::processEvents();
        QVERIFY(f->server.requests("POST", QStringLiteral("/translations/translate")).isEmpty());
        QVERIFY(f->server.requests("DELETE", QStringLiteral("/translations/en")).isEmpty());
        QVERIFY(!screen->isTranslating());
        QVERIFY(snackTexts().isEmpty());
    }

    void aFailedDelete() {
        open();
        // Faults are injected by route pattern, with <code> standing for the language, while the
        // request log is searched by the actual path, such as /translations/en.
        f->server.injectFault("DELETE", QStringLiteral("/translations/<code>"),
                              Fault::withStatus(500));
        QTest::mouseClick(cardButton("en", "deleteButton"), Qt::LeftButton);
        answerDialog(QStringLiteral("confirmButton"));
        QTRY_COMPARE(snackTexts().size(), 1);
        QVERIFY(snackTexts().first().startsWith(QStringLiteral("Delete error: ")));
        // This bar is not floating, unlike the one after a failed translation. The card and its
        // translated state stay as they were.
        QVERIFY(!ScaffoldMessenger::shownForTests().first().floating);
        QCOMPARE(shownCodes().size(), 11);
        QVERIFY(screen->_isTranslated(QStringLiteral("en")));
    }

    void leavingMidRequestShowsNothing_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("translate") << "translate";
        QTest::newRow("delete") << "delete";
        QTest::newRow("load") << "load";
    }
    // Each row leaves the screen with a request still open, waits until the server has answered
    // it, and then expects neither a snack bar nor a follow-up request.
    void leavingMidRequestShowsNothing() {
        QFETCH(QString, what);
        open();
        const int before = loads();
        QString method = "POST", path = "/translations/translate";
        if (what == QLatin1String("translate")) {
            f->server.injectFault("POST", path, Fault::delayed(200));
            tapCard(QStringLiteral("de"));
            answerDialog(QStringLiteral("confirmButton"));
        } else if (what == QLatin1String("delete")) {
            method = "DELETE";
            path = "/translations/en";
            f->server.injectFault("DELETE", QStringLiteral("/translations/<code>"),
                                  Fault::delayed(200));
            QTest::mouseClick(cardButton("en", "deleteButton"), Qt::LeftButton);
            answerDialog(QStringLiteral("confirmButton"));
        } else {
            method = "GET";
            path = "/translations/status";
            // The languages answer is delayed, so the screen is gone before the status request
            // would be sent. If the load went on regardless, this 500 would be met and the status
            // count at the end would be 2.
            f->server.injectFault("GET", path, Fault::withStatus(500));
            f->server.injectFault("GET", QStringLiteral("/translations/languages"),
                                  Fault::delayed(200));
            list()->refresh();
        }
        // Makes sure the translate or delete request has reached the server before the screen is
        // popped. The load row passes at once, because its wait comes further down.
        QTRY_VERIFY(!f->server.requests(method.toLatin1(), path).isEmpty() ||
                    what == QLatin1String("load"));
        AppRouter::router()->pop();
        QTRY_VERIFY(!screen);
        const QByteArray m = method.toLatin1();
        if (what == QLatin1String("load")) {
            // Both the count and the status are checked, so the wait ends when the second
            // languages request has been answered and not merely received.
            QTRY_VERIFY(
                f->server.requests("GET", QStringLiteral("/translations/languages")).size() ==
                    before + 1 &&
                f->server.requests("GET", QStringLiteral("/translations/languages"))
                        .last()
                        .status == 200);
        } else {
            QTRY_VERIFY(f->server.lastRequest(m, path) &&
                        f->server.lastRequest(m, path)->status == 200);
        }
        QCoreApplication::processEvents();
        // A successful translation or delete normally shows a message and loads again; with the
        // screen gone, both must be left out.
        QVERIFY(snackTexts().isEmpty());
        // No reload either.
        QCOMPARE(loads(), before + (what == QLatin1String("load") ? 1 : 0));
        QVERIFY(f->server.requests("GET", QStringLiteral("/translations/status")).size() == 1);
    }

    // The languages half of the reload succeeds and the status half fails. The lists from the
    // first load must survive, with 11 cards and English still translated.
    void aFailedReloadKeepsTheLists() {
        open();
        f->server.injectFault("GET", QStringLiteral("/translations/status"),
                              Fault::withStatus(503));
        list()->refresh();
        QTRY_VERIFY(snackTexts().size() == 1);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(snackTexts().first().startsWith(QStringLiteral("Error details: ")) ||
                snackTexts().first().contains(QStringLiteral("503")));
        QCOMPARE(cards().size(), 11);
        QVERIFY(screen->_isTranslated(QStringLiteral("en")));
    }

    void anOlderLoadEndingLastIsDropped() {
        open();
        // The first reload's status answer is an old one and comes late.
        Fault stale = Fault::withStatus(
            200, Json{{"translated_languages",
                       Json::array({Json{{"code", "en"}, {"native_name", "English"}}})}});
        stale.delayMs = 300;
        // Limited to one use, so the first reload gets the stale answer and the newer load gets
        // the real one.
        stale.times = 1;
        f->server.injectFault("GET", QStringLiteral("/translations/status"), stale);
        list()->refresh();
        // The older load's status request must have arrived, and so taken the stale fault, before
        // the newer load starts. In the log, index 0 is the request from opening, 1 the stale one
        // and 2 the newer one.
        QTRY_COMPARE(f->server.requests("GET", QStringLiteral("/translations/status")).size(), 2);
        // Meanwhile the translation goes and a newer load starts.
        f->server.store().collection("menu_translations") = Json::array();
        screen->_loadData();
        QTRY_COMPARE(f->server.requests("GET", QStringLiteral("/translations/status")).size(), 3);
        QTRY_VERIFY(f->server.requests("GET", QStringLiteral("/translations/status"))[1].status ==
                    200);
        // Let the late answer reach the screen.
        QTest::qWait(100);
        QTRY_VERIFY(!screen->isLoading());
        // The newer load found no translations. Had the late answer been applied, English would be
        // back in the list.
        QVERIFY(screen->translated().isEmpty());
        QVERIFY(!screen->_isTranslated(QStringLiteral("en")));
    }
};

// Generates main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestLanguageSettings)
#include "tst_language_settings.moc"

/*
 * Tests the page on which a restaurant chooses its menu theme: which card a load marks, what a tap
 * sends, and what the page shows when the answer is late, broken or refused. init() builds a
 * fixture with its own backend, open() loads the page, tap() clicks a card, and the result is read
 * from the marked cards, the snack bars, the recorded requests and the backend's store. A fault
 * for the load must be injected before open(), one for the save before tap().
 */
#include <QPushButton>
#include <QtTest>

#include "features/admin/app_settings/presentation/theme_settings_screen.h"
#include "finders.h"
#include "in_view.h"
#include "pages.h"
#include "render_checks.h"
#include "requests.h"

using namespace testing;
using devserver::Fault;
using devserver::Json;

// The menu theme page against the in-process backend: what each answer marks, saving a
// theme, and what happens around a save.
class TestThemeSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Becomes null when the page is destroyed; leavingWhileSavingShowsNothing() waits for exactly
    // that.
    QPointer<ThemeSettingsScreen> screen;

    // Waits for the end of the load, whether it succeeded or failed, so the tests of failed loads
    // use it too.
    void open() {
        screen = openAboveHome<ThemeSettingsScreen>(*f);
        QTRY_VERIFY(screen && !screen->isLoading());
    }

    // The cards share one object name and are told apart by their themeId property. An id without
    // a card gives null.
    QWidget* card(const QString& id) {
        for (QWidget* c : screen->findChildren<QWidget*>(QStringLiteral("themeCard")))
            if (c->property("themeId").toString() == id) return c;
        return nullptr;
    }

    // Returns all marked ids and not just the first, so two cards marked at once fail a comparison
    // with one id.
    QStringList markedCards() {
        QStringList ids;
        for (QWidget* c : screen->findChildren<QWidget*>(QStringLiteral("themeCard")))
            if (c->property("selected").toBool()) ids << c->property("themeId").toString();
        return ids;
    }

    void tap(const QString& id) {
        QWidget* c = card(id);
        // Stops here with a failure if the card is missing, before the click would use a null
        // pointer.
        QVERIFY(c);
        QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
    }

    // A request is on record before its answer goes out, and its status is 0 until then. Being
    // sent is therefore not enough to count as answered.
    bool answered(const QByteArray& method, const QString& path) {
        const auto sent = f->server.lastRequest(method, path);
        return sent && sent->status != 0;
    }

    // Counts from the start of the test, since each one has a new server.
    int puts() { return f->server.requests("PUT", QStringLiteral("/restaurant/settings")).size(); }

private Q_SLOTS:
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("en")); }
    void cleanup() { f.reset(); }

    void showsTheSixThemesInTheirOrder() {
        open();
        QStringList ids;
        for (QWidget* c : screen->findChildren<QWidget*>(QStringLiteral("themeCard")))
            ids << c->property("themeId").toString();
        QCOMPARE(ids, (QStringList{"default", "retro-cafe", "minimalist-dark", "modern-glass",
                                   "elegant-gold", "fresh-nature"}));
        QCOMPARE(labelText(screen, QStringLiteral("infoTitleLabel")),
                 QStringLiteral("Theme Settings"));
        QCOMPARE(labelText(screen, QStringLiteral("infoSubtitleLabel")),
                 QStringLiteral("Select a theme for your menu"));
        // The cards are 0.85 times as wide as they are high.
        QWidget* first = card(QStringLiteral("default"));
        QVERIFY(first);
        // The tolerance covers rounding to whole pixels: a card 200 high should be 170 wide, and
        // 171 gives 0.855, which still passes.
        QVERIFY(qAbs(first->width() / double(first->height()) - 0.85) < 0.01);
    }

    // As wide as the other settings pages at most, so a wide window does not blow each card
    // up to the window's height: the first row of themes is in view whole.
    void theGridKeepsTheSettingsWidth() {
        open();
        // The limit of 720 means something only in a wider window, so the window's size is made
        // sure of first.
        QCOMPARE(screen->window()->size(), QSize(1280, 720));
        QWidget* grid = screen->findChild<QWidget*>(QStringLiteral("themeGrid"));
        QVERIFY(grid);
        QVERIFY2(grid->width() <= 720, qPrintable(QString::number(grid->width())));
        // Centred on the page.
        const int left = grid->mapTo(screen, QPoint(0, 0)).x();
        // Compares the left margin with the right one. On a page 1280 wide with a grid of 720, a
        // left edge at 280 leaves 280 on the right, a difference of 0; a left edge at 270 leaves
        // 290 and just passes.
        QVERIFY(qAbs(left - (screen->width() - left - grid->width())) <= 20);
        QVERIFY(testing::wholeInView(card(QStringLiteral("default"))));
        QVERIFY(testing::wholeInView(card(QStringLiteral("retro-cafe"))));
    }

    // Each row is an answer that could be read. Without a usable theme in it the default is
    // selected, whatever shape the settings have.
    void marksWhatTheAnswerHolds_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QString>("selected");
        const QStringList none;
        const QStringList byDefault{QStringLiteral("default")};
        QTest::newRow("a stored theme")
            << 200 << QByteArray(R"({"settings":{"theme":"retro-cafe"}})")
            << QStringList{"retro-cafe"} << "retro-cafe";
        QTest::newRow("no settings") << 200 << QByteArray(R"({})") << byDefault << "default";
        QTest::newRow("settings null")
            << 200 << QByteArray(R"({"settings":null})") << byDefault << "default";
        QTest::newRow("settings an empty list")
            << 200 << QByteArray(R"({"settings":[]})") << byDefault << "default";
        QTest::newRow("settings a text")
            << 200 << QByteArray(R"({"settings":"dark"})") << byDefault << "default";
        QTest::newRow("no theme") << 200 << QByteArray(R"({"settings":{"working_hours":{}}})")
                                  << byDefault << "default";
        QTest::newRow("theme null")
            << 200 << QByteArray(R"({"settings":{"theme":null}})") << byDefault << "default";
        QTest::newRow("theme a number")
            << 200 << QByteArray(R"({"settings":{"theme":3}})") << byDefault << "default";
        // A text that names no card is kept as the selection, but nothing is marked. The page does
        // not fall back to the default here, unlike for null or a number.
        QTest::newRow("an unknown theme")
            << 200 << QByteArray(R"({"settings":{"theme":"neon"}})") << none << "neon";
    }
    void marksWhatTheAnswerHolds() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, marked);
        QFETCH(QString, selected);
        // The fault carries a status and a body of its own, so the page gets exactly the row's
        // answer in place of the backend's.
        Fault fault;
        fault.status = status;
        fault.body = answer;
        f->server.injectFault("GET", QStringLiteral("/restaurant/settings"), fault);
        open();
        QCOMPARE(markedCards(), marked);
        // No selection at all would read as an empty text here and match none of the rows.
        QCOMPARE(screen->selectedTheme().value_or(QString()), selected);
        // A failed load says nothing.
        QVERIFY(snackTexts().isEmpty());
    }

    // A load that failed marks no look as the restaurant's: the default one would read as
    // chosen. The failure stands in place of the cards, with a retry that loads them.
    void aFailedLoadMarksNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        // The outer body has to be an object. A list there is a failed load despite the 200, while
        // a list under "settings" above still loads with the default.
        QTest::newRow("body a list") << 200 << QByteArray(R"([1,2])");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"boom"})");
        QTest::newRow("unauthorised") << 403 << QByteArray(R"({"message":"no"})");
    }
    void aFailedLoadMarksNothing() {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        Fault fault;
        fault.status = status;
        fault.body = answer;
        f->server.injectFault("GET", QStringLiteral("/restaurant/settings"), fault);
        open();
        QVERIFY(markedCards().isEmpty());
        // No selection at all, which is different from the default being selected.
        QVERIFY(!screen->selectedTheme());
        auto* retry = screen->findChild<QPushButton*>(QStringLiteral("retryButton"));
        // Asks whether the button would be seen if the page is, so the state of the window around
        // it does not matter.
        QVERIFY(retry && retry->isVisibleTo(screen));
        for (QWidget* card : screen->findChildren<QWidget*>(QStringLiteral("themeCard")))
            QVERIFY(!card->isVisibleTo(screen));
        // Must come before the click, so the retry reaches the backend. No theme is stored there,
        // hence "default" as the result.
        f->server.clearFaults();
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(screen->selectedTheme().value_or(QString()), QStringLiteral("default"));
        QVERIFY(!retry->isVisibleTo(screen));
    }

    void anUnknownThemeStoresTheTappedCard() {
        // The page loads with no card marked, and a tap must still save from that state.
        f->server.injectFault("GET", QStringLiteral("/restaurant/settings"),
                              Fault::withStatus(200, Json{{"settings", {{"theme", "neon"}}}}));
        open();
        tap(QStringLiteral("elegant-gold"));
        QTRY_COMPARE(puts(), 1);
        QCOMPARE(body(f->server.lastRequest("PUT", QStringLiteral("/restaurant/settings"))),
                 QStringLiteral(R"({"theme":"elegant-gold"})"));
    }

    void aTapStoresTheThemeAndKeepsTheWorkingHours() {
        open();
        QCOMPARE(markedCards(), QStringList{"default"});
        tap(QStringLiteral("fresh-nature"));
        // Marked at once, before the answer.
        QCOMPARE(markedCards(), QStringList{"fresh-nature"});
        // Checked without waiting: the click itself has to start the save, since this is what
        // holds back a second tap.
        QVERIFY(screen->isSaving());
        QTRY_VERIFY(!screen->isSaving());
        // Only the theme is sent, and working_hours is still in the store below because the
        // backend merges the two.
        QCOMPARE(body(f->server.lastRequest("PUT", QStringLiteral("/restaurant/settings"))),
                 QStringLiteral(R"({"theme":"fresh-nature"})"));
        QCOMPARE(snackTexts(), QStringList{"Saved!"});
        // Green, the colour of a success; a failed save uses red.
        QCOMPARE(ScaffoldMessenger::shownForTests().last().background, QColor(0x10, 0xB9, 0x81));
        const Json& settings = f->server.store().restaurant(1)->at("settings");
        QCOMPARE(settings.value("theme", std::string()), std::string("fresh-nature"));
        QVERIFY(settings.contains("working_hours"));

        // Opening the page again marks the stored theme.
        AppRouter::router()->pop();
        // A new page has to get the mark from the backend, as the old one's state went with it.
        open();
        QCOMPARE(markedCards(), QStringList{"fresh-nature"});
    }

    // The second tap is dropped, not queued: once the save is over there is still one PUT, and the
    // mark has not moved.
    void twoQuickTapsSendOneRequest() {
        open();
        // Holds the answer back for 300 ms, so the second tap falls into the running save.
        f->server.injectFault("PUT", QStringLiteral("/restaurant/settings"), Fault::delayed(300));
        tap(QStringLiteral("retro-cafe"));
        tap(QStringLiteral("modern-glass"));
        QCOMPARE(markedCards(), QStringList{"retro-cafe"});
        QTRY_VERIFY(!screen->isSaving());
        QCOMPARE(puts(), 1);
        QCOMPARE(body(f->server.lastRequest("PUT", QStringLiteral("/restaurant/settings"))),
                 QStringLiteral(R"({"theme":"retro-cafe"})"));
        QCOMPARE(markedCards(), QStringList{"retro-cafe"});
    }

    // Tapping the card that is already marked is not skipped; it sends a PUT and reports it each
    // time.
    void theMarkedCardSavesAgain() {
        open();
        tap(QStringLiteral("default"));
        QTRY_COMPARE(snackTexts().size(), 1);
        // The snack bar alone is not enough to go on: a tap during a save is dropped, and the
        // second PUT would be missing.
        QTRY_VERIFY(!screen->isSaving());
        tap(QStringLiteral("default"));
        QTRY_COMPARE(snackTexts(), (QStringList{"Saved!", "Saved!"}));
        QCOMPARE(puts(), 2);
    }

    // A theme sent back by a 301 or 302 is not sent on nor turned into a read that reports it
    // saved: as the classic answer to a stored form, it may have been saved, and the stored
    // theme is read back (here nothing was stored). A 307 asks for the same PUT again, which
    // is sent once more and saves. One whose answer cannot be read reads the stored theme
    // back.
    void aSaveWithoutAReadableOutcome_data() {
        // The fault column holds a redirect's status or "cut" for a body that cannot be read. The
        // last column tells whether the backend holds the theme afterwards.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("stored");
        const char* unknown =
            "The answer could not be read; the list was reloaded: check whether it was saved "
            "before saving again";
        QTest::newRow("301") << "301" << unknown << false;
        QTest::newRow("302") << "302" << unknown << false;
        QTest::newRow("307") << "307"
                             << "Saved!" << true;
        // The backend carries out the save and only the answer is spoilt, so the theme is stored
        // although the page cannot know it.
        QTest::newRow("cut") << "cut"
                             << "The answer could not be read; the list was reloaded: check "
                                "whether it was saved before saving again"
                             << true;
    }
    void aSaveWithoutAReadableOutcome() {
        QFETCH(QString, fault);
        QFETCH(QString, shown);
        QFETCH(bool, stored);
        open();
        // Injected after open() and for PUT only, so neither the first load nor the read-back is
        // disturbed.
        f->server.injectFault("PUT", QStringLiteral("/restaurant/settings"),
                              fault == QLatin1String("cut") ? Fault::malformedBody()
                                                            : Fault::redirected(fault.toInt()));
        // Taken after the first load, so the comparison below counts only reads caused by the
        // save.
        const int reads =
            int(f->server.requests("GET", QStringLiteral("/restaurant/settings")).size());
        tap(QStringLiteral("retro-cafe"));
        QTRY_COMPARE(snackTexts().size(), 1);
        QCOMPARE(snackTexts().first(), shown);
        // With a 307 there are two PUTs on record, the redirected one and its repetition; in the
        // other rows a second one would be a save sent twice.
        const bool resent = fault == QLatin1String("307");
        QCOMPARE(f->server.requests("PUT", QStringLiteral("/restaurant/settings")).size(),
                 resent ? 2 : 1);
        // A missing theme reads as an empty text, which is what the 301 and 302 rows expect.
        QCOMPARE(f->server.store().restaurant(1)->at("settings").value("theme", std::string()),
                 std::string(stored ? "retro-cafe" : ""));
        // Applies to the "cut" row alone. After a 307 the repeated PUT has a readable answer, and
        // after a 301 or 302 there is no stored theme to mark.
        if (stored && !resent) {
            // The mark shows what the backend holds.
            QTRY_COMPARE(
                int(f->server.requests("GET", QStringLiteral("/restaurant/settings")).size()),
                reads + 1);
            QTRY_COMPARE(markedCards(), QStringList{"retro-cafe"});
        }
        QTRY_VERIFY(!screen->isSaving());
    }

    // The mark stays on the tapped card although the store has no theme, so after a failure the
    // mark shows the choice and not the saved state.
    void aFailedSaveKeepsTheTappedCardMarked() {
        open();
        f->server.injectFault("PUT", QStringLiteral("/restaurant/settings"),
                              Fault::withStatus(500, Json{{"message", "down"}}));
        tap(QStringLiteral("minimalist-dark"));
        QTRY_VERIFY(!screen->isSaving());
        QCOMPARE(snackTexts().size(), 1);
        // Put together from the message in the backend's answer and the status.
        QCOMPARE(snackTexts().first(), QStringLiteral("Error: down (status 500)"));
        QCOMPARE(ScaffoldMessenger::shownForTests().last().background, QColor(0xF4, 0x43, 0x36));
        QCOMPARE(markedCards(), QStringList{"minimalist-dark"});
        QVERIFY(!f->server.store().restaurant(1)->at("settings").contains("theme"));
        // The cards take taps again.
        f->server.clearFaults();
        // Shows that a failed save ends the saving state as well; otherwise this tap would be
        // dropped and no second bar would come.
        tap(QStringLiteral("retro-cafe"));
        QTRY_COMPARE(snackTexts().size(), 2);
        QCOMPARE(snackTexts().last(), QStringLiteral("Saved!"));
    }

    void leavingWhileSavingShowsNothing() {
        open();
        // The answer waits until the screen is gone, however long leaving takes.
        f->server.injectFault("PUT", QStringLiteral("/restaurant/settings"), Fault::heldAnswer());
        tap(QStringLiteral("retro-cafe"));
        // Makes sure that the request has reached the server before the page is left, so the save
        // is really under way.
        QTRY_COMPARE(f->server.heldAnswerCount(), 1);
        AppRouter::router()->pop();
        // The page must be destroyed, not just hidden, before the answer is let go.
        QTRY_VERIFY(!screen);
        f->releaseHeldAnswers();
        // Proves that the answer went out. Without it, the missing snack bar could simply mean
        // that nothing had arrived yet.
        QVERIFY(answered("PUT", QStringLiteral("/restaurant/settings")));
        QVERIFY(snackTexts().isEmpty());
    }
};

QTEST_MAIN(TestThemeSettings)
#include "tst_theme_settings.moc"

// The working-hours screen against the in-process devserver: the stored hours over the
// defaults, the closed days, the 24-hour picker, the save of all seven days, and failures.

#include <QtTest>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include "features/admin/restaurant/presentation/working_hours_screen.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "profile_test_support.h"
#include "ui/dialog.h"
#include "ui/switch.h"

using namespace profiletest;
using devserver::Json;

namespace {

// Drives the working-hours screen through real clicks and checks three places: the widgets, the
// body of the last PUT, and the settings held in the devserver's store. A test first writes
// settings straight into the store or injects a fault, because the screen loads as soon as open()
// puts it above the home page. The helpers then find day cards and buttons through the shared
// screen pointer. A successful save closes the page and so clears that pointer, which is why tests
// wait for it to become null. Day indexes follow the week, 0 for Monday to 6 for Sunday.
const char* const kDays[] = {"monday", "tuesday",  "wednesday", "thursday",
                             "friday", "saturday", "sunday"};

// These values are both the starting data that tests alter and the result expected when nothing is
// stored, so they must equal the screen's own defaults key for key. Each call builds a new object,
// so a test can change one day without touching another test's data.
Json defaultDays() {
    Json days = Json::object();
    for (const char* day : kDays)
        days[day] = Json{{"open", "07:00"}, {"close", "00:00"}, {"closed", false}};
    return days;
}

}  // namespace

// Qt Test runs init() and cleanup() around every data row as well as every plain test, so each row
// gets its own server, store and screen.
class TestWorkingHoursScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;
    // A QPointer turns null when the page is destroyed. That makes it the sign that a save closed
    // the screen, and it must not be dereferenced after that point.
    QPointer<WorkingHoursScreen> screen;

    // Looks the texts up through the open screen, so use it only while the page exists. After a
    // closing save, go through the fixture's root instead.
    const AppLocalizations* l10n() const { return AppLocalizations::of(screen); }
    // Returns a reference into the live store: an assignment changes what the backend answers
    // next, and a read after a save shows what the backend kept. A screen that is already open
    // does not notice a change until it loads again.
    Json& settings() { return (*f->server.store().restaurant(1))["settings"]; }

    // Returns once loading has ended, whether it succeeded or failed, so the failure tests use it
    // too. It can be called again after a save has closed the page; the pointer then follows the
    // new one.
    void open() {
        screen = openAboveHome<WorkingHoursScreen>(*f);
        QTRY_VERIFY(screen && !screen->isLoading());
        QCoreApplication::processEvents();  // the new content is shown on the next turn
    }
    // Searches again on every call, so no card pointer is kept across a rebuild of the list. An
    // index without a visible card gives null, as when a failed load shows no days.
    QWidget* day(int index) {
        return visible<QWidget>(screen, QStringLiteral("dayCard")).value(index);
    }
    // Builds the object name from its argument, so "open" finds "openTimeButton". The child lookup
    // also finds hidden buttons, which lets a test check that a closed day hides its times.
    QPushButton* timeButton(int index, const char* which) {
        return day(index)->findChild<QPushButton*>(QString::fromLatin1(which) +
                                                   QStringLiteral("TimeButton"));
    }
    QPushButton* saveButton() {
        return screen->findChild<QPushButton*>(QStringLiteral("saveButton"));
    }
    // Gives the whole body of the latest PUT, so callers step through "settings" and
    // "working_hours" themselves. If no PUT was made the result is a JSON null, and comparisons
    // with it fail.
    Json sentHours() {
        const auto put = f->server.lastRequest("PUT", QStringLiteral("/restaurant"));
        return put ? put->json() : Json();
    }
    // Clicks only when the switch differs from the wanted state, since a click would otherwise
    // turn it the wrong way. The last check proves that the screen's hours followed the switch,
    // not just its look.
    void setCustom(bool on) {
        auto* toggle = visibleOne<ToggleSwitch>(screen, QStringLiteral("customSwitch"));
        QVERIFY(toggle);
        if (toggle->isChecked() != on) QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(screen->hours().custom, on);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("tr")); }
    // Timeouts are restored here because cleanup() runs even when a check ended the test early; a
    // line at the end of the test would be skipped.
    void cleanup() {
        restoreTimeouts();
        f.reset();
    }

    void withoutStoredHoursTheDefaultsApply() {
        settings() = Json::object();
        open();
        QVERIFY(visibleOne<ToggleSwitch>(screen, QStringLiteral("customSwitch")));
        QVERIFY(!visibleOne<ToggleSwitch>(screen, QStringLiteral("customSwitch"))->isChecked());
        QCOMPARE(visible<QWidget>(screen, QStringLiteral("dayCard")).size(), 7);
        QCOMPARE(shownTexts(screen, QStringLiteral("dayNameLabel")),
                 (QStringList{"Pazartesi", "Salı", "Çarşamba", "Perşembe", "Cuma", "Cumartesi",
                              "Pazar"}));
        for (int i = 0; i < 7; ++i) {
            QVERIFY(timeButton(i, "open"));
            QCOMPARE(timeButton(i, "open")->text(), QStringLiteral("07:00"));
            QVERIFY(timeButton(i, "close"));
            QCOMPARE(timeButton(i, "close")->text(), QStringLiteral("00:00"));
        }
        // The closed check boxes belong to custom mode, so none may be visible while the switch is
        // off.
        QVERIFY(visible<QCheckBox>(screen, QStringLiteral("closedCheckBox")).isEmpty());
        QCOMPARE(shownTexts(screen, QStringLiteral("defaultHoursInfoLabel")),
                 QStringList{l10n()->defaultHoursInfo()});

        // With custom off the times only show; the save still works.
        QTest::mouseClick(timeButton(2, "open"), Qt::LeftButton);
        QVERIFY(!AppDialog::current(screen));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen);
        // Compares the complete body, so an extra or missing key fails as well. All seven days are
        // sent although the user changed nothing and custom is off.
        QCOMPARE(sentHours(),
                 (Json{{"settings",
                        {{"working_hours", {{"custom", false}, {"days", defaultDays()}}}}}}));
        // The page is gone by now, so l10n() has no widget to start from and the texts come from
        // the root.
        QCOMPARE(lastSnack(), AppLocalizations::of(f->root())->workingHoursSaved());
        QCOMPARE(snackBars().last().background, QColor::fromRgba(0xFF10B981));
        QVERIFY(AppRouter::router()->currentPage());
        QCOMPARE(AppRouter::router()->currentPage()->objectName(),
                 QStringLiteral("adminHomeScreen"));
    }

    // The stored column is JSON source text, so a row can choose the type as well as the value:
    // true is a boolean and "\"true\"" a string. Both count as closed, while 1 does not, either as
    // a number or as text.
    void storedClosedValues_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("closed");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("text true") << "\"true\"" << true;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("text 1") << "\"1\"" << false;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("null") << "null" << false;
    }
    void storedClosedValues() {
        QFETCH(QString, stored);
        QFETCH(bool, closed);
        Json days = defaultDays();
        days["wednesday"]["closed"] = Json::parse(stored.toStdString());
        // Replaces the whole Friday object, so "closed" is missing too. The screen must fill in
        // 07:00 and false, and keep 23:30.
        days["friday"] = Json{{"close", "23:30"}};  // no "open": the default
        settings()["working_hours"] = Json{{"custom", true}, {"days", days}};
        open();
        QCOMPARE(screen->hours().days[2].isClosed(), closed);
        // A day stored as closed shows closed, its times hidden.
        QCOMPARE(shownTexts(day(2), QStringLiteral("closedLabel")).size(), closed ? 1 : 0);
        QVERIFY(timeButton(2, "open"));
        // The button of a closed day still exists and is merely hidden. isVisibleTo() asks whether
        // it would show if the screen itself were shown, so the result does not depend on the
        // window's state.
        QCOMPARE(timeButton(2, "open") != nullptr && timeButton(2, "open")->isVisibleTo(screen),
                 !closed);
        QVERIFY(day(2));
        QVERIFY(day(2)->findChild<QCheckBox*>(QStringLiteral("closedCheckBox")));
        QCOMPARE(day(2)->findChild<QCheckBox*>(QStringLiteral("closedCheckBox"))->isChecked(),
                 closed);
        QVERIFY(timeButton(4, "open"));
        QCOMPARE(timeButton(4, "open")->text(), QStringLiteral("07:00"));
        QVERIFY(timeButton(4, "close"));
        QCOMPARE(timeButton(4, "close")->text(), QStringLiteral("23:30"));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen);
        const Json sent = sentHours()["settings"]["working_hours"];
        // The save writes a plain boolean whatever was stored: the text "true" goes back as true,
        // and the number 1 as false.
        QCOMPARE(sent["days"]["wednesday"]["closed"], Json(closed));
        QCOMPARE(sent["days"]["friday"],
                 (Json{{"open", "07:00"}, {"close", "23:30"}, {"closed", false}}));
        // size() returns size_t and QCOMPARE wants the same type on both sides, hence the cast.
        QCOMPARE(sent["days"].size(), size_t(7));
    }

    // Custom mode governs the editing, not the closed state: with it off Sunday has no check box
    // but still shows its closed label.
    void aClosedDayStaysClosedWithCustomOff() {
        Json days = defaultDays();
        days["sunday"]["closed"] = true;
        settings()["working_hours"] = Json{{"custom", false}, {"days", days}};
        open();
        QVERIFY(visible<QCheckBox>(screen, QStringLiteral("closedCheckBox")).isEmpty());
        QCOMPARE(shownTexts(day(6), QStringLiteral("closedLabel")),
                 QStringList{l10n()->closedLabel()});
    }

    // This flag is read more strictly than a day's "closed": the text "true" closes a day but does
    // not turn custom on.
    void customMustBeTrue_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("custom");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("text true") << "\"true\"" << false;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("missing") << "" << false;
    }
    void customMustBeTrue() {
        QFETCH(QString, stored);
        QFETCH(bool, custom);
        Json hours = Json{{"days", defaultDays()}};
        if (!stored.isEmpty()) hours["custom"] = Json::parse(stored.toStdString());
        settings()["working_hours"] = hours;
        open();
        QCOMPARE(screen->hours().custom, custom);
        QVERIFY(visibleOne<ToggleSwitch>(screen, QStringLiteral("customSwitch")));
        QCOMPARE(visibleOne<ToggleSwitch>(screen, QStringLiteral("customSwitch"))->isChecked(),
                 custom);
        QCOMPARE(visible<QCheckBox>(screen, QStringLiteral("closedCheckBox")).size(),
                 custom ? 7 : 0);
    }

    // The first row needs a leading zero in both parts, 7 and 5 giving "07:05"; the others are the
    // two ends of the day.
    void pickedTimesAreStoredInTwentyFourHours_data() {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("stored");
        QTest::newRow("7:05") << 7 << 5 << "07:05";
        QTest::newRow("midnight") << 0 << 0 << "00:00";
        QTest::newRow("23:59") << 23 << 59 << "23:59";
    }
    void pickedTimesAreStoredInTwentyFourHours() {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, stored);
        Json days = defaultDays();
        // Differs from the default 07:00, so finding 9 and 30 in the picker proves that it starts
        // from the stored time.
        days["monday"]["open"] = "09:30";
        settings()["working_hours"] = Json{{"custom", false}, {"days", days}};
        open();
        // Must come before the click on the time, because with custom off that click opens no
        // picker.
        setCustom(true);
        QTest::mouseClick(timeButton(0, "open"), Qt::LeftButton);
        AppDialog* picker = AppDialog::current(screen);
        QVERIFY(picker);
        auto* hours = picker->findChild<QSpinBox*>(QStringLiteral("hourSpinBox"));
        QVERIFY(hours);
        auto* minutes = picker->findChild<QSpinBox*>(QStringLiteral("minuteSpinBox"));
        QVERIFY(minutes);
        QCOMPARE(hours->maximum(), 23);  // 24-hour form whatever the system's
        QCOMPARE(hours->value(), 9);
        QCOMPARE(minutes->value(), 30);
        hours->setValue(hour);
        minutes->setValue(minute);
        // The minute box pads to two digits: for "07:05" the last two characters are "05", so a
        // bare "5" would fail.
        QCOMPARE(minutes->text(), stored.right(2));
        QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("okButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(timeButton(0, "open"));
        QTRY_COMPARE(timeButton(0, "open")->text(), stored);

        // A cancelled picker changes nothing.
        QTest::mouseClick(timeButton(0, "close"), Qt::LeftButton);
        QVERIFY(AppDialog::current(screen));
        QTest::mouseClick(
            AppDialog::current(screen)->findChild<QPushButton*>(QStringLiteral("cancelButton")),
            Qt::LeftButton);
        QTRY_VERIFY(!AppDialog::current(screen));
        QVERIFY(timeButton(0, "close"));
        QCOMPARE(timeButton(0, "close")->text(), QStringLiteral("00:00"));

        // Closing a day, then switching custom off keeps both; all is sent as it stands.
        QVERIFY(day(5));
        // Clicks near the left edge because a QCheckBox reacts only over its box and label. The
        // default click position is the widget's centre, which can miss both when the widget is
        // stretched.
        QTest::mouseClick(day(5)->findChild<QCheckBox*>(QStringLiteral("closedCheckBox")),
                          Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(shownTexts(day(5), QStringLiteral("closedLabel")).size(), 1);
        setCustom(false);
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen);
        const Json sent = sentHours()["settings"]["working_hours"];
        QCOMPARE(sent["custom"], Json(false));
        QCOMPARE(sent["days"]["monday"]["open"], Json(stored.toStdString()));
        QCOMPARE(sent["days"]["saturday"]["closed"], Json(true));
        // The backend merged the hours into the settings.
        QCOMPARE(settings()["working_hours"]["days"]["monday"]["open"], Json(stored.toStdString()));
        // Reopened, the screen shows them.
        open();
        QVERIFY(timeButton(0, "open"));
        QCOMPARE(timeButton(0, "open")->text(), stored);
        QCOMPARE(shownTexts(day(5), QStringLiteral("closedLabel")).size(), 1);
        QVERIFY(!screen->hours().custom);
    }

    // "sabah" is still a text, so the load succeeds and the button shows it as it stands, but
    // there is no hour or minute to start a picker from. A number in the same place fails the
    // whole load, as the "shape" row of the next test shows.
    void anUnreadableTimeCannotBePicked() {
        Json days = defaultDays();
        days["tuesday"]["open"] = "sabah";
        settings()["working_hours"] = Json{{"custom", true}, {"days", days}};
        open();
        QTest::mouseClick(timeButton(1, "open"), Qt::LeftButton);
        QVERIFY(!AppDialog::current(screen));
        QVERIFY(timeButton(1, "open"));
        QCOMPARE(timeButton(1, "open")->text(), QStringLiteral("sabah"));
    }

    void failedLoadOffersNoForm_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("time-out") << "time-out";
        QTest::newRow("server error") << "5xx";
        QTest::newRow("dropped connection") << "dropped";
        QTest::newRow("open not a text") << "shape";
    }
    // The cause is put in place before open() because that is when the request goes out. In the
    // "shape" row the server answers normally, and one day with the number 9 is enough to withhold
    // all seven cards.
    void failedLoadOffersNoForm() {
        QFETCH(QString, cause);
        if (cause == QLatin1String("shape")) {
            Json days = defaultDays();
            days["thursday"]["open"] = 9;
            settings()["working_hours"] = Json{{"custom", true}, {"days", days}};
        } else {
            f->server.injectFault("GET", QStringLiteral("/restaurant"), failureFault(cause));
        }
        open();
        // Formatting the message with an empty detail leaves the fixed beginning, so one check
        // fits every cause whatever detail follows.
        QVERIFY(lastSnack().startsWith(l10n()->errorWithMessage(QString())));
        QVERIFY(visibleOne<QPushButton>(screen, QStringLiteral("retryButton")));
        QVERIFY(visible<QWidget>(screen, QStringLiteral("dayCard")).isEmpty());
        // Saving is not offered: the bar's action takes no taps.
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QCOMPARE(requestCount(f->server, "PUT", QStringLiteral("/restaurant")), 0);

        f->server.clearFaults();
        // Clearing faults repairs the injected rows, but the "shape" row has bad data in the
        // store, so the days are replaced too before the retry.
        settings()["working_hours"]["days"] = defaultDays();
        QTest::mouseClick(visibleOne<QPushButton>(screen, QStringLiteral("retryButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(visible<QWidget>(screen, QStringLiteral("dayCard")).size(), 7);
        QVERIFY(!screen->isLoading());
        // The same button that took no taps after the failed load must save again once the retry
        // has brought the form back.
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen);
    }

    void failedSaveKeepsTheEdits_data() { addFailureRows(); }
    // Only the PUT is spoiled, so the screen loads normally and the edit is made before anything
    // fails. The page has to survive with custom still on, and a second save without the fault
    // must then store it.
    void failedSaveKeepsTheEdits() {
        QFETCH(QString, failure);
        open();
        setCustom(true);
        f->server.injectFault("PUT", QStringLiteral("/restaurant"), failureFault(failure));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        // Checked without waiting: the click returns while the request is still under way, so the
        // next click really lands during a running save.
        QVERIFY(screen->isSaving());
        QTest::mouseClick(saveButton(), Qt::LeftButton);  // ignored while the save runs
        QTRY_VERIFY(!screen->isSaving());
        // A save whose answer never came may have been made, and says so; a refusal says why.
        if (failure == QLatin1String("5xx"))
            QVERIFY(lastSnack().startsWith(l10n()->errorWithMessage(QString())));
        else
            QCOMPARE(lastSnack(), l10n()->changeMayHaveBeenMade());
        QVERIFY(screen && screen->hours().custom);
        QVERIFY(visibleOne<ToggleSwitch>(screen, QStringLiteral("customSwitch")));
        QCOMPARE(visibleOne<ToggleSwitch>(screen, QStringLiteral("customSwitch"))->isChecked(),
                 true);
        f->server.clearFaults();
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen);
        // Read from the store rather than from the request, which shows that the retried save
        // reached the backend with the edit made before the failure.
        QCOMPARE(settings()["working_hours"]["custom"], Json(true));
    }
};

// Supplies a main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestWorkingHoursScreen)
#include "tst_working_hours_screen.moc"

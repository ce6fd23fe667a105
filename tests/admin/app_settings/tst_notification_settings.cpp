/*
 * Opens the notification settings page in an AppFixture and follows a flip to the places it has to
 * reach: the switch on screen, the device's preferences and the backend's PUT
 * /notification-settings. init() builds a new fixture for each run, open() shows the page and
 * waits for its load, and toggle() and stored() read the outcome. Stored values and the push token
 * are put in place before open(), because they are meant to be found by the load, while a fault
 * for the sync can wait until just before the click.
 */
#include <QtTest>

#include "core/services/firebase_service.h"
#include "core/storage/preferences.h"
#include "features/admin/app_settings/presentation/notification_settings_screen.h"
#include "finders.h"
#include "pages.h"
#include "render_checks.h"
#include "requests.h"
#include "ui/switch.h"

using namespace testing;
using devserver::Json;

// The notification settings page: the three switches read from and stored on the device
// and copied to the backend, the permission card and the push token card.
class TestNotificationSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Turns null by itself when the page is destroyed, so a pop in the middle of a test leaves no
    // stale pointer behind.
    QPointer<NotificationSettingsScreen> screen;

    // Returns once loading has ended, so the switch positions read afterwards are the loaded ones.
    void open() {
        screen = openAboveHome<NotificationSettingsScreen>(*f);
        QTRY_VERIFY(screen && !screen->isLoading());
    }
    // Looks up the row first and the switch inside it second, because the switches share one
    // object name. The result is null when either is missing, and a QVERIFY on the pointer then
    // reports that instead of crashing.
    ToggleSwitch* toggle(const char* row) {
        auto* card = screen->findChild<QWidget*>(QString::fromLatin1(row));
        return card ? card->findChild<ToggleSwitch*>(QStringLiteral("toggleSwitch")) : nullptr;
    }
    // Comparing the result with std::optional<bool>(false) passes only for a value that is present
    // and false, so a flip that was never written fails the test.
    std::optional<bool> stored(const char* key) {
        return SharedPreferences::instanceNow()->getBool(QString::fromLatin1(key));
    }

private Q_SLOTS:
    // English, because the tests compare the labels with English texts.
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("en")); }
    void cleanup() {
        // The token sits in a singleton that outlives the fixture; left there, it would show up in
        // the next test's token card.
        FirebaseService::_instance().setFcmTokenForTests(std::nullopt);
        f.reset();
    }

    void withNothingStoredEverySwitchIsOn() {
        open();
        QVERIFY(toggle("orderRow"));
        QVERIFY(toggle("orderRow")->isChecked());
        QVERIFY(toggle("soundRow"));
        QVERIFY(toggle("soundRow")->isChecked());
        QVERIFY(toggle("badgeRow"));
        QVERIFY(toggle("badgeRow")->isChecked());
        QCOMPARE(labelText(screen->findChild<QWidget*>(QStringLiteral("soundRow")),
                           QStringLiteral("toggleTitle")),
                 QStringLiteral("Sound"));
        QVERIFY(isShown(screen, QStringLiteral("permissionCard")));
        QCOMPARE(labelText(screen, QStringLiteral("permissionTitle")),
                 QStringLiteral("Notifications Disabled"));
        QCOMPARE(labelText(screen, QStringLiteral("appBarTitle")),
                 QStringLiteral("Notification Settings"));
        QCOMPARE(labelText(screen, QStringLiteral("tokenChip")), QStringLiteral("Not Registered"));
        QVERIFY(!isShown(screen, QStringLiteral("tokenText")));
        // Nothing is sent by only looking.
        QVERIFY(f->server.requests("PUT", QStringLiteral("/notification-settings")).isEmpty());
    }

    void theStoredValuesAreShown() {
        // Waits for the write to finish, so the page cannot load before the value is there. Only
        // the badge is stored: the order switch must still be on, which shows that one stored
        // value does not affect another row.
        QCoro::waitFor(SharedPreferences::instanceNow()->setBool(
            QStringLiteral("notification_badge_enabled"), false));
        open();
        QVERIFY(toggle("orderRow"));
        QVERIFY(toggle("orderRow")->isChecked());
        QVERIFY(toggle("badgeRow"));
        QVERIFY(!toggle("badgeRow")->isChecked());
    }

    void aFlipIsStoredAndSent() {
        open();
        QTest::mouseClick(toggle("soundRow"), Qt::LeftButton);
        // The switch moves at once.
        QVERIFY(!screen->soundEnabled());
        QVERIFY(toggle("soundRow"));
        QVERIFY(!toggle("soundRow")->isChecked());
        // The request leaves some time after the switch has moved, so this one polls. The
        // preference is compared right after it without polling: it has to be written by the time
        // the request is seen.
        QTRY_COMPARE(f->server.requests("PUT", QStringLiteral("/notification-settings")).size(), 1);
        QCOMPARE(stored("notification_sound_enabled"), std::optional<bool>(false));
        // The body carries all three switches, not just the flipped one; the two untouched ones go
        // out as true.
        QCOMPARE(body(f->server.lastRequest("PUT", QStringLiteral("/notification-settings"))),
                 QStringLiteral(
                     R"({"order_notifications":true,"sound_enabled":false,"badge_enabled":true})"));
        // A request is recorded before it is answered, so the status is awaited before the
        // backend's store is read.
        QTRY_VERIFY(
            f->server.lastRequest("PUT", QStringLiteral("/notification-settings"))->status == 200);
        // The fallback is true, so a record without sound_enabled fails here rather than passing
        // as off.
        QCOMPARE(
            f->server.store().user(1)->at("notification_settings").value("sound_enabled", true),
            false);

        // Opening the page again shows it off.
        AppRouter::router()->pop();
        // A new screen loads the positions again; the old one cannot lend its state.
        open();
        QVERIFY(toggle("soundRow"));
        QVERIFY(!toggle("soundRow")->isChecked());
        QVERIFY(toggle("orderRow"));
        QVERIFY(toggle("orderRow")->isChecked());
    }

    // A refused sync is silent: the preference and the switch keep the flipped value, and no snack
    // bar appears.
    void aFailedSyncKeepsTheNewPosition() {
        open();
        f->server.injectFault("PUT", QStringLiteral("/notification-settings"),
                              devserver::Fault::withStatus(500));
        QTest::mouseClick(toggle("orderRow"), Qt::LeftButton);
        QTRY_VERIFY(f->server.lastRequest("PUT", QStringLiteral("/notification-settings")));
        QCOMPARE(stored("notification_order_enabled"), std::optional<bool>(false));
        QVERIFY(toggle("orderRow"));
        QVERIFY(!toggle("orderRow")->isChecked());
        QVERIFY(snackTexts().isEmpty());
    }

    void enableChangesNothingOnTheDesktop() {
        open();
        QVERIFY(click(screen, QStringLiteral("enableButton")));
        // Lets events queued by the click run, so that a change they cause would be seen by the
        // checks below.
        QCoreApplication::processEvents();
        QVERIFY(isShown(screen, QStringLiteral("permissionCard")));
        QVERIFY(!screen->isLoading());
        QVERIFY(snackTexts().isEmpty());
    }

    void theTokenCardShowsTheTokenStart_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("shown");
        // Thirty distinct characters followed by 120 times "a". A cut at 29 or 31 characters would
        // give a different text than the expected one.
        const QString longToken =
            QString(150, QLatin1Char('a'))
                .replace(0, 30, QStringLiteral("0123456789abcdefghijABCDEFGHIJ"));
        QTest::newRow("150 characters") << longToken << "Registered"
                                        << "0123456789abcdefghijABCDEFGHIJ...";
        // Shorter than the cut of 30, and the dots are added all the same.
        QTest::newRow("10 characters") << "tok-123456"
                                       << "Registered"
                                       << "tok-123456...";
        // Exactly as long as the cut, so the whole token is shown, again with dots.
        QTest::newRow("30 characters") << "0123456789abcdefghijABCDEFGHIJ"
                                       << "Registered"
                                       << "0123456789abcdefghijABCDEFGHIJ...";
        QTest::newRow("empty") << ""
                               << "Not Registered"
                               << "<hidden>";
    }
    void theTokenCardShowsTheTokenStart() {
        QFETCH(QString, token);
        QFETCH(QString, chip);
        QFETCH(QString, shown);
        FirebaseService::_instance().setFcmTokenForTests(token);
        open();
        QCOMPARE(labelText(screen, QStringLiteral("tokenChip")), chip);
        // "<hidden>" is no text of the page; it stands for a token label that is not shown, so one
        // column covers both cases.
        QCOMPARE(isShown(screen, QStringLiteral("tokenText"))
                     ? labelText(screen, QStringLiteral("tokenText"))
                     : QStringLiteral("<hidden>"),
                 shown);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the .moc include below has to stay for
// the meta-object code to be built.
QTEST_MAIN(TestNotificationSettings)
#include "tst_notification_settings.moc"

// Draws the restaurant, staff, working-hours and reports screens in Turkish, English and
// Arabic with a filled restaurant (PNG files when DAVAVI_SCREENSHOT_DIR is set), and checks
// that no text is laid out off the window.

#include <QtTest>

#include <QCheckBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "data_rows.h"
#include "devserver/orders_logic.h"
#include "features/admin/restaurant/presentation/reports_screen.h"
#include "features/admin/restaurant/presentation/restaurant_settings_screen.h"
#include "features/admin/restaurant/presentation/staff_form_sheet.h"
#include "features/admin/restaurant/presentation/staff_management_screen.h"
#include "features/admin/restaurant/presentation/working_hours_screen.h"
#include "main.h"
#include "photo_pick.h"
#include "profile_test_support.h"
#include "render_checks.h"
#include "ui/bottom_sheet.h"
#include "ui/dialog.h"
#include "ui/switch.h"

#include <QScrollArea>
#include <QScrollBar>

using namespace profiletest;
using devserver::Json;

// Walks through the four screens once per language. The fixture is built inside the test, not in
// an init slot, because the language of the row is an argument of its constructor. Each stop has
// the same rhythm: open, wait until loading ends, take the picture, check that the texts lie
// inside, then pop the screen before the next one is pushed.
class TestAdminProfileRender : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;
    // Holds the picture chosen as logo; the directory is deleted together with the test object.
    QTemporaryDir pictures;

    // Writes straight into the store and has to run before the first screen opens, since the
    // screens load their data from the server on opening.
    void seed() {
        devserver::DataStore& store = f->server.store();
        const char* names[] = {"Elif Arslan", "Burak Çelik", "Selin Koç", "Emre Aydın"};
        const char* roles[] = {"waiter", "waiter", "kitchen", "editor"};
        for (int i = 0; i < 4; ++i) {
            Json user{{"restaurant_id", 1},
                      {"name", names[i]},
                      {"phone", "90555100000" + std::to_string(i)},
                      {"role", roles[i]}};
            store.createUser(user, QStringLiteral("secret123"));
        }
        // Orders of today, some paid, on tables that stay occupied.
        for (int i = 0; i < 6; ++i) {
            // One order for each of the tables 1 to 6. The first three are closed and the rest in
            // preparation; odd turns go to user 3, even ones to user 5. For i = 4 that is table 5,
            // user 5, "preparing", with two of product 5.
            Json order{{"restaurant_id", 1},
                       {"table_id", 1 + i},
                       {"user_id", i % 2 ? 3 : 5},
                       {"status", i < 3 ? "closed" : "preparing"},
                       {"created_at", devserver::nowStamp(store)},
                       {"items", Json::array()}};
            // insert() returns the id and find() the record in the store, so the line below is
            // added to the stored order and not to the local copy.
            Json& stored = *store.find("orders", store.insert("orders", order));
            devserver::addOrderLine(store, stored, *store.find("products", 4 + i % 3), 2 + i % 2);
            // Comes last, when the order and its line are already in the store.
            devserver::syncTableStatus(store, 1 + i);
        }
        // A reference into the store: the assignments below change the saved hours. They give the
        // screen a closed day, a day that ends after midnight and one with a half-hour opening.
        Json& days = (*store.restaurant(1))["settings"]["working_hours"];
        days["custom"] = true;
        days["days"]["sunday"]["closed"] = true;
        days["days"]["friday"]["close"] = "02:00";
        days["days"]["saturday"]["open"] = "10:30";
    }

    void shot(const QString& name, const QString& language) { testing::shot(*f, name, language); }

    void checkInside(QWidget* within) { testing::checkInside(*f, within); }

private Q_SLOTS:
    void initTestCase() { testing::registerFileSelector(); }

    void screens_data() { testing::addLanguageRows(); }
    void screens() {
        QFETCH(QString, language);
        f = std::make_unique<AppFixture>(language);
        seed();

        auto* restaurant = openAboveHome<RestaurantSettingsScreen>(*f);
        // Waits for the load to end, so that the picture shows the content and not the loading
        // state.
        QTRY_VERIFY(!restaurant->isLoading());
        // Arabic is the one language of the three that mirrors the layout.
        QCOMPARE(restaurant->layoutDirection(),
                 language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        // The answer must be in place before the click, because the click is what opens the file
        // dialog.
        testing::answerFileDialog(testing::writePicture(pictures, QStringLiteral("logo.png"),
                                                        QSize(600, 400), QColor(0x6D, 0x28, 0xD9)));
        QTest::mouseClick(restaurant->findChild<QWidget*>(QStringLiteral("logoAvatar")),
                          Qt::LeftButton);
        QTRY_VERIFY(ImageCropper::current(restaurant));
        shot(QStringLiteral("restaurant-crop"), language);
        QVERIFY(testing::finishCrop(restaurant, true));
        // The logo is there once the crop is confirmed, and the next picture should show it.
        QTRY_VERIFY(restaurant->pickedLogo());
        shot(QStringLiteral("restaurant"), language);
        checkInside(restaurant);
        AppRouter::router()->pop();

        auto* staff = new StaffManagementScreen;
        AppRouter::router()->push(staff);
        QTRY_VERIFY(!staff->isLoading());
        shot(QStringLiteral("staff"), language);
        checkInside(staff);
        // value(2) is the third visible edit button, so the sheet opens for an account already in
        // the list.
        QTest::mouseClick(visible<QToolButton>(staff, QStringLiteral("editStaffButton")).value(2),
                          Qt::LeftButton);
        QVERIFY(staff->form());
        shot(QStringLiteral("staff-form-edit"), language);
        checkInside(staff->form());
        QVERIFY(BottomSheet::of(staff->form()));
        BottomSheet::of(staff->form())->close();
        // The form is not gone the moment its sheet is told to close. Waiting here keeps the click
        // on the new-staff button from meeting the old sheet, and form() from returning the old
        // form.
        QTRY_VERIFY(!staff->form());
        QTest::mouseClick(staff->findChild<QWidget*>(QStringLiteral("newStaffButton")),
                          Qt::LeftButton);
        shot(QStringLiteral("staff-form-new"), language);
        QVERIFY(BottomSheet::of(staff->form()));
        BottomSheet::of(staff->form())->close();
        QTRY_VERIFY(!staff->form());
        AppRouter::router()->pop();

        auto* hours = new WorkingHoursScreen;
        AppRouter::router()->push(hours);
        QTRY_VERIFY(!hours->isLoading());
        // Confirms that the custom hours written by seed() reached the screen.
        QVERIFY(hours->hours().custom);
        shot(QStringLiteral("working-hours"), language);
        checkInside(hours);
        QTest::mouseClick(visible<QWidget>(hours, QStringLiteral("openTimeButton")).value(1),
                          Qt::LeftButton);
        shot(QStringLiteral("working-hours-picker"), language);
        QVERIFY(AppDialog::current(hours));
        // The picker is closed before the screen is popped, so it does not stay behind over the
        // next one.
        AppDialog::current(hours)->close();
        AppRouter::router()->pop();

        auto* reports = new ReportsScreen;
        AppRouter::router()->push(reports);
        QTRY_VERIFY(!reports->isLoading());
        shot(QStringLiteral("reports"), language);
        checkInside(reports);
        // The scroll bar limits the value to its maximum, so 10000 simply means the end of the
        // list.
        reports->findChild<QScrollArea*>(QStringLiteral("reportsList"))
            ->verticalScrollBar()
            ->setValue(10000);
        shot(QStringLiteral("reports-staff"), language);
        checkInside(reports);
        // Opened by its method and not by a tap, so it does not matter where the card lies after
        // the scroll to the end.
        reports->_showOccupiedTables();
        shot(QStringLiteral("reports-sheet"), language);
        checkInside(f->root()->findChild<BottomSheet*>());
        QVERIFY(f->root()->findChild<BottomSheet*>());
        f->root()->findChild<BottomSheet*>()->close();
        // Takes down the app and server of this language, so the next row starts with a store that
        // seed() has not yet filled.
        f.reset();
    }
};

QTEST_MAIN(TestAdminProfileRender)
#include "tst_admin_profile_render.moc"

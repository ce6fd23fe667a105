/*
 * Walks one signed-in administrator session through the home's tabs, dialogs and order sheet, once
 * per language row, with a picture at each stop and a layout check at the main ones. Each row
 * builds its own AppFixture and writes its tables and orders straight into the server's store
 * before the home is opened, so the first load already finds them. The steps form one path: each
 * leaves open the tab or closes the dialog that the next one relies on, so moving one means
 * checking its neighbours.
 */
#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "admin_test_support.h"
#include "app_fixture.h"
#include "core/models/order_model.h"
#include "data_rows.h"
#include "devserver/orders_logic.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/admin/orders/presentation/order_card.h"
#include "features/admin/orders/presentation/order_detail_modal.h"
#include "main.h"
#include "render_checks.h"
#include "ui/dialog.h"

using namespace admintest;

// Draws the administrator's home, its dialogs and the order sheet in a left-to-right and a
// right-to-left language with a busy restaurant's data (PNG files when
// DAVAVI_SCREENSHOT_DIR is set), and checks that nothing is laid out off the window.
class TestAdminScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Not owned by the test: the pointer turns null by itself when the screen is destroyed.
    QPointer<AdminHomeScreen> home;

    // Must run before the home is opened. The sheet part of the test depends on the served orders
    // made here.
    void seedABusyEvening() {
        devserver::DataStore& store = f->server.store();
        const char* names[] = {"Masa 6", "Masa 7", "Masa 8", "VIP 1", "VIP 2", "Teras 2"};
        const qint64 categories[] = {1, 1, 1, 2, 2, 3};
        for (int i = 0; i < 6; ++i) {
            Json table = Json::object();
            table["restaurant_id"] = 1;
            table["name"] = names[i];
            table["table_category_id"] = categories[i];
            table["status"] = "occupied";
            // The store hands back the new row's id, which ties the order below to its table.
            const qint64 tableId = store.insert("tables", table);
            Json order = Json::object();
            order["restaurant_id"] = 1;
            order["table_id"] = tableId;
            order["user_id"] = 3;
            // Even turns are pending and odd ones served, so Masa 7, VIP 1 and Teras 2 get the
            // served orders.
            order["status"] = i % 2 ? "served" : "pending";
            order["created_at"] = devserver::nowStamp(store);
            order["items"] = Json::array();
            // The lines are added to the order looked up in the store, not to the local object it
            // was made from.
            Json& stored = *store.find("orders", store.insert("orders", order));
            // Three lines per order, varied by turn: for i = 4 they are products 5, 13 and 10,
            // each added with 2 as the last argument. These ids must exist in the store, as the
            // lookup is dereferenced unchecked.
            for (qint64 product : {qint64(4 + i % 3), qint64(13), qint64(10 + i % 2)})
                devserver::addOrderLine(store, stored, *store.find("products", product), 1 + i % 3);
        }
    }

    void shot(const QString& name, const QString& language) { testing::shot(*f, name, language); }

    void checkInside(QWidget* within) { testing::checkInside(*f, within); }

private Q_SLOTS:
    // Qt Test pairs this with screens() by name and runs that once per row.
    void screens_data() { testing::addLanguageRows(); }
    void screens() {
        QFETCH(QString, language);
        f = std::make_unique<AppFixture>(language);
        f->signIn(QStringLiteral("admin"));
        seedABusyEvening();
        home = qobject_cast<AdminHomeScreen*>(f->go(QStringLiteral("/admin")));
        // The null test comes first, so a cast to the wrong screen fails here instead of crashing.
        QTRY_VERIFY(home && !home->isLoading());
        // Arabic is the one language expected to mirror; a further right-to-left row would have to
        // be added to this condition.
        QCOMPARE(home->layoutDirection(),
                 language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);

        shot(QStringLiteral("admin-dashboard"), language);
        checkInside(home);

        home->selectTab(AdminHomeScreen::tablesTab);
        shot(QStringLiteral("admin-tables"), language);
        checkInside(home);
        // first() needs a non-empty list, so the tables tab must already be showing its bar.
        auto* tablesTabs = visible<QTabBar>(home, QStringLiteral("tablesTabBar")).first();
        tablesTabs->setCurrentIndex(1);
        shot(QStringLiteral("admin-table-categories"), language);
        checkInside(home);
        // Back to the first inner tab before the add and delete buttons are clicked.
        tablesTabs->setCurrentIndex(0);

        QVERIFY(click(home, QStringLiteral("addSingleButton")));
        // There is no wait after the click, so the button has to open its dialog before click()
        // returns.
        AppDialog::current(f->root())
            ->findChild<QLineEdit*>(QStringLiteral("nameField"))
            ->setText(QStringLiteral("VIP 3"));
        shot(QStringLiteral("admin-new-table-dialog"), language);
        // Confirms that the dialog outlived the picture before it is dereferenced to close it.
        QVERIFY(AppDialog::current(f->root()));
        AppDialog::current(f->root())->close();
        QVERIFY(click(home, QStringLiteral("addBulkButton")));
        // Indexes count from 0, so this picks the twelfth end number.
        AppDialog::current(f->root())
            ->findChild<QComboBox*>(QStringLiteral("endNumberCombo"))
            ->setCurrentIndex(11);
        shot(QStringLiteral("admin-bulk-dialog"), language);
        QVERIFY(AppDialog::current(f->root()));
        AppDialog::current(f->root())->close();
        QVERIFY(click(home, QStringLiteral("deleteTableButton")));
        shot(QStringLiteral("admin-delete-table-dialog"), language);
        // Closed without pressing a button in it.
        AppDialog::current(f->root())->close();

        home->selectTab(AdminHomeScreen::ordersTab);
        shot(QStringLiteral("admin-orders-active"), language);
        checkInside(home);
        visible<QTabBar>(home, QStringLiteral("ordersTabBar")).first()->setCurrentIndex(1);
        shot(QStringLiteral("admin-orders-closed"), language);

        // The sheet of a served order, its picker and the payment dialog.
        home->selectTab(AdminHomeScreen::dashboardTab);
        // Stays null if no visible card is served; with several, the last one found wins, as the
        // loop doesn't stop.
        OrderCard* served = nullptr;
        for (OrderCard* card : visible<OrderCard>(home, QStringLiteral("orderCard"))) {
            if (orderStatus(card->order()) == QLatin1String("served")) served = card;
        }
        QVERIFY(served);
        QTest::mouseClick(served, Qt::LeftButton);
        // Searched from the root, since the sheet isn't looked for inside the home.
        auto* modal = f->root()->findChild<OrderDetailModal*>();
        QVERIFY(modal);
        // The sheet acts once it has read the order.
        QTRY_VERIFY(!modal->isBusy());
        shot(QStringLiteral("order-sheet"), language);
        checkInside(modal);
        QVERIFY(click(modal, QStringLiteral("addProductsButton")));
        // The picker's tabs may come after the click, so their appearance is awaited before one is
        // chosen.
        QTRY_VERIFY(!visible<QTabBar>(modal, QStringLiteral("pickerTabBar")).isEmpty());
        visible<QTabBar>(modal, QStringLiteral("pickerTabBar"))
            .first()
            ->setCurrentIndex(3);  // the desserts it holds
        shot(QStringLiteral("order-sheet-picker"), language);
        checkInside(modal);
        // Leaves the picker before the bill is closed from the same sheet.
        QVERIFY(click(modal, QStringLiteral("pickerDoneButton")));
        QVERIFY(click(modal, QStringLiteral("closeBillButton")));
        shot(QStringLiteral("order-sheet-payment"), language);
        QVERIFY(AppDialog::current(f->root()));
        AppDialog::current(f->root())->close();
        // The payment dialog goes first, then the sheet it was opened from.
        modal->sheet()->close();
        // Ends this row's application and server, so the next language starts afresh.
        f.reset();
    }
};

QTEST_MAIN(TestAdminScreens)
#include "tst_admin_screens.moc"

/*
 * Runs whole screens of the application against a server in the same process and judges them by
 * what is drawn and by the requests the server has recorded. A test first changes the server's
 * data or sets a fault, then signs in and opens a route, because the screens read their lists as
 * they open. Reloads are proved by counting requests before and after a gesture, and delayed
 * answers hold a load open while its busy state is examined. One test leaves the server out and
 * hands the product picker its own lists and callbacks.
 */
#include <QtTest>

#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <engine/messenger.h>

#include "app_fixture.h"
#include "data_rows.h"
#include "devserver/data_store.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/admin/orders/presentation/order_card.h"
#include "features/customer/presentation/screens/menu_screen.h"
#include "features/floor/presentation/widgets/pill_label.h"
#include "features/kitchen/presentation/screens/kitchen_home_screen.h"
#include "features/waiter/presentation/screens/waiter_home_screen.h"
#include "features/waiter/presentation/widgets/waiter_product_picker.h"
#include "features/waiter/presentation/widgets/waiter_table_sheet.h"
#include "main.h"
#include "secure_storage/memory_store.h"
#include "service_test_helpers.h"
#include "ui/busy_button.h"
#include "ui/dialog.h"
#include "ui/plain_label.h"
#include "ui/pull_to_refresh.h"
#include "ui/widgets.h"

using namespace servicetest;
using devserver::Fault;

namespace {

// Names as a person might type them into the backend, tags and all.
const QString kTableName = QStringLiteral("<b>Masa</b> 1");
// Given to table category 1. The kitchen's card and the dashboard's card are expected to draw it
// beside the table's name.
const QString kTableCategoryName = QStringLiteral("<i>Salon</i>");
// Given to product 4 and also to the lines of order 1 that hold it, since an order line carries a
// name of its own.
const QString kProductName = QStringLiteral("<u>Adana</u> Kebap");
// Expected in the tool tip of the notes icon on the kitchen's card, not in a label.
const QString kLineNotes = QStringLiteral("<b>Acısız</b> olsun");

// A keyring that will not let the sign-in token go (locked for that entry, say) but keeps
// and forgets the other entries as usual.
class TokenStuckStore : public secure_storage::MemoryStore {
public:
    // The co_await below makes this a coroutine, so the exception is kept in the task and comes
    // out where the caller awaits it, as a real storage failure would. The key is taken by value
    // so that it outlives any suspension.
    QCoro::Task<void> remove(QString key) override {
        if (key == QLatin1String("auth_token")) throw std::runtime_error("The keyring is locked");
        co_await MemoryStore::remove(key);
    }
};

}  // namespace

// The waiter's and the kitchen's screens against the in-process backend: what a name with
// tags looks like on a tile, a card, a picker row and a tool tip, and how each list reloads
// by pulling, by the wheel and by F5, with its own reload.
class TestServiceScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    void nameThingsWithTags() {
        // Writes straight into the server's data, so it has to run before a screen loads its
        // lists. The records with these ids must exist, as the results of find() are dereferenced
        // at once.
        devserver::DataStore& store = f->server.store();
        (*store.find("tables", 1))["name"] = kTableName.toStdString();
        (*store.find("table_categories", 1))["name"] = kTableCategoryName.toStdString();
        (*store.find("products", 4))["name"] = kProductName.toStdString();
        Json& order = *store.find("orders", 1);
        // Goes through the lines by reference so that the stored order itself changes, not a copy.
        for (Json& line : order["items"]) {
            if (line["product_id"] == 4) {
                line["name"] = kProductName.toStdString();
                line["notes"] = kLineNotes.toStdString();
            }
        }
        // The table has a category, so the kitchen's card shows its name.
        (*store.find("tables", 1))["table_category_id"] = 1;
    }

    // Needs a session of a role that may open the route; the result is null when the route leads
    // to another screen. A slow load is reported with qFail, because QVERIFY cannot be used in a
    // function that returns a value. The screen is returned all the same.
    WaiterHomeScreen* openWaiter() {
        auto* screen = qobject_cast<WaiterHomeScreen*>(f->go(QStringLiteral("/waiter")));
        if (screen && !QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000))
            QTest::qFail("the waiter's screen did not finish loading", __FILE__, __LINE__);
        return screen;
    }

    // Waits for the first card and not for the end of loading, so the server's data must hold at
    // least one order for the kitchen.
    KitchenHomeScreen* openKitchen() {
        auto* screen = qobject_cast<KitchenHomeScreen*>(f->go(QStringLiteral("/kitchen")));
        if (screen &&
            !QTest::qWaitFor([screen] { return !screen->findChildren<TintedCard*>().isEmpty(); },
                             5000))
            QTest::qFail("the kitchen board showed no order", __FILE__, __LINE__);
        return screen;
    }

    // Works as openWaiter() does, for the administrator's route.
    AdminHomeScreen* openAdmin() {
        auto* home = qobject_cast<AdminHomeScreen*>(f->go(QStringLiteral("/admin")));
        if (home && !QTest::qWaitFor([home] { return !home->isLoading(); }, 5000))
            QTest::qFail("the administrator's home did not finish loading", __FILE__, __LINE__);
        return home;
    }

    // A missing button marks the test as failed, but the QVERIFY returns from this helper and not
    // from the test that called it.
    static void tapNav(AdminHomeScreen* home, const char* button) {
        auto* nav = home->findChild<QToolButton*>(QString::fromLatin1(button));
        QVERIFY(nav);
        QTest::mouseClick(nav, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The shown widget of that kind and name under `root`.
    template <typename T>
    static T* shown(QWidget* root, const QString& name) {
        // Finishes a pending change of tab first, since the loop tells the page in front from the
        // hidden ones by their visibility.
        QCoreApplication::processEvents();
        for (T* w : root->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }

    // Counts from the start of the fixture, the first load included. Tests therefore keep the
    // number before a gesture and compare against it plus one.
    int requestsOf(const char* path) const {
        return int(f->server.requests("GET", QString::fromLatin1(path)).size());
    }

    static TintedCard* tableTile(WaiterHomeScreen* screen, qint64 id) {
        // The tile is known by its "tableId" property and not by its text, which these tests
        // change. isVisibleTo() asks whether the tile would show if the screen did, so a tile that
        // a filter has hidden is passed over.
        for (TintedCard* card : screen->findChildren<TintedCard*>(QStringLiteral("tableCard")))
            if (card->isVisibleTo(screen) && card->property("tableId").toLongLong() == id)
                return card;
        return nullptr;
    }

    // Every label that shows one of the names draws it as typed; none of them may take the
    // text as markup.
    static void verifyNamesPlain(QWidget* root, const QStringList& names) {
        // Hidden labels are examined too, and a name counts when it is just part of the text, as
        // in "2x " before a product. A tree without any of the names passes, so the tests check
        // separately that the names are there.
        for (QLabel* label : root->findChildren<QLabel*>()) {
            for (const QString& name : names) {
                if (!label->text().contains(name)) continue;
                // A QLabel starts out with Qt::AutoText, which draws text that looks like tags as
                // rich text. A label showing a name therefore has to be set to Qt::PlainText
                // explicitly.
                if (label->textFormat() != Qt::PlainText)
                    QFAIL(qPrintable(QStringLiteral("%1 takes \"%2\" as markup")
                                         .arg(label->objectName(), label->text())));
            }
        }
    }

private Q_SLOTS:
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("tr")); }
    void cleanup() { f.reset(); }

    // Follows one order from the table's tile to its sheet and on to the product picker, each
    // opened by a click in the one before, and checks the names at each stop.
    void waiterTileAndPickerShowNamesAsTyped() {
        nameThingsWithTags();
        f->signIn(QStringLiteral("waiter"));
        WaiterHomeScreen* screen = openWaiter();
        QVERIFY(screen);
        TintedCard* tile = tableTile(screen, 1);
        QVERIFY(tile);
        auto* title = tile->findChild<QLabel*>(QStringLiteral("tableTitleLabel"));
        QVERIFY(title);
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(drawnText(title), kTableName);
        // The category chip reads its name as typed (a button never takes markup).
        bool chip = false;
        // Just the start is compared, because the chip's text goes on with a bracket after the
        // name.
        for (QPushButton* button :
             screen->findChildren<QPushButton*>(QStringLiteral("tableCategoryChip")))
            chip = chip || button->text().startsWith(kTableCategoryName + QStringLiteral(" ("));
        QVERIFY(chip);
        verifyNamesPlain(screen, {kTableName});

        // The table sheet: its title and the line of the product.
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        auto* sheet = openSheet<WaiterTableSheet>(f->root());
        QVERIFY(sheet);
        // Exactly one label: none would mean the name was lost or drawn differently, and two that
        // it appears twice.
        QCOMPARE(labelsDrawing(sheet, kTableName).size(), 1);
        QCOMPARE(labelsDrawing(sheet, kProductName).size(), 1);
        verifyNamesPlain(sheet, {kTableName, kProductName});

        // The picker: the product's row on its category's page and its line in the order box.
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("addRemoveProductsButton")),
                          Qt::LeftButton);
        auto* picker = openSheet<WaiterProductPicker>(f->root());
        QVERIFY(picker);
        QVERIFY(picker->findChild<QTabBar*>(QStringLiteral("categoryTabBar")));
        // Product 4 has to be on the page of the second tab, so that tab is chosen before its row
        // is looked for.
        picker->findChild<QTabBar*>(QStringLiteral("categoryTabBar"))->setCurrentIndex(1);
        QCoreApplication::processEvents();
        bool row = false;
        for (QLabel* name : picker->findChildren<QLabel*>(QStringLiteral("productNameLabel")))
            if (name->parentWidget()->property("productId").toLongLong() == 4) {
                row = true;
                QCOMPARE(name->textFormat(), Qt::PlainText);
                QCOMPARE(drawnText(name), kProductName);
            }
        QVERIFY(row);
        bool line = false;
        for (QLabel* name : picker->findChildren<QLabel*>(QStringLiteral("lineNameLabel")))
            if (name->text() == kProductName) {
                line = true;
                // Qt also draws a tool tip as rich text when it looks like markup, and a tool tip
                // has no text format to set. What counts is therefore the drawn result and not the
                // stored string.
                QCOMPARE(drawnToolTip(name), kProductName);
            }
        QVERIFY(line);
        verifyNamesPlain(picker, {kProductName});
    }

    void kitchenCardShowsNamesAndNotesAsTyped() {
        nameThingsWithTags();
        f->signIn(QStringLiteral("kitchen"));
        KitchenHomeScreen* screen = openKitchen();
        QVERIFY(screen);
        TintedCard* card = nullptr;
        // The board may hold several cards; the one wanted is order 1, whose lines were renamed
        // above.
        for (TintedCard* c : screen->findChildren<TintedCard*>(QStringLiteral("orderCard")))
            if (c->property("orderId").toLongLong() == 1) card = c;
        QVERIFY(card);
        auto* title = card->findChild<QLabel*>(QStringLiteral("orderTitleLabel"));
        QVERIFY(title);
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(drawnText(title), kTableName);
        auto* category = card->findChild<QLabel*>(QStringLiteral("orderCategoryLabel"));
        QVERIFY(category);
        QCOMPARE(drawnText(category), kTableCategoryName);
        // The quantity is drawn in front of the name in the same label. Order 1 has to hold two of
        // product 4, so the text is "2x <u>Adana</u> Kebap".
        QCOMPARE(labelsDrawing(card, QStringLiteral("2x ") + kProductName).size(), 1);
        auto* notes = card->findChild<QLabel*>(QStringLiteral("lineNotesIcon"));
        QVERIFY(notes);
        QCOMPARE(drawnToolTip(notes), kLineNotes);
        verifyNamesPlain(screen, {kTableName, kTableCategoryName, kProductName});
    }

    void dashboardCardShowsNamesAsTyped() {
        nameThingsWithTags();
        f->signIn(QStringLiteral("admin"));
        AdminHomeScreen* home = openAdmin();
        QVERIFY(home);
        OrderCard* card = nullptr;
        // Cards in the order lists of the other tabs have the same object name, so the card must
        // be visible as well as draw the table's name.
        for (OrderCard* c : home->findChildren<OrderCard*>(QStringLiteral("orderCard")))
            if (c->isVisible() && labelsDrawing(c, kTableName).size() == 1) card = c;
        QVERIFY(card);
        auto* title = card->findChild<QLabel*>(QStringLiteral("orderCardTitle"));
        QVERIFY(title);
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(drawnText(title), kTableName);
        QCOMPARE(labelsDrawing(card, kTableCategoryName).size(), 1);
        // Every tab is built: the tables tab's rows and the order lists take the names as
        // typed as well.
        verifyNamesPlain(home, {kTableName, kTableCategoryName});

        // The order's sheet names the table and the product as typed.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        // The sheet opens some time after the click, and the product's name appearing in the
        // window is the sign that it is there.
        QTRY_VERIFY(!labelsDrawing(f->root(), kProductName).isEmpty());
        verifyNamesPlain(f->root(), {kTableName, kTableCategoryName, kProductName});
    }

    void adminListsReloadByPull_data() {
        // A byte array, because tapNav() takes a plain character pointer. The inner tab is used
        // just for the two rows that go to the orders page.
        QTest::addColumn<QByteArray>("nav");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("innerTab");
        QTest::newRow("dashboard") << QByteArray("dashboardNavButton") << "dashboardScroll" << 0;
        QTest::newRow("active orders") << QByteArray("ordersNavButton") << "activeOrdersList" << 0;
        QTest::newRow("closed orders") << QByteArray("ordersNavButton") << "closedOrdersList" << 1;
    }
    void adminListsReloadByPull() {
        QFETCH(QByteArray, nav);
        QFETCH(QString, list);
        QFETCH(int, innerTab);
        f->signIn(QStringLiteral("admin"));
        AdminHomeScreen* home = openAdmin();
        QVERIFY(home);
        tapNav(home, nav.constData());
        // The orders page has tabs of its own, and the closed orders are behind the second one.
        // The list must be in front before shown() can find it.
        if (nav == "ordersNavButton")
            shown<QTabBar>(home, QStringLiteral("ordersTabBar"))->setCurrentIndex(innerTab);
        auto* area = shown<PullToRefreshArea>(home, list);
        QVERIFY(area);
        // This one number also serves for the closed orders below: each load asks for both lists
        // once, so their counts stay equal.
        const int before = requestsOf("/table-categories");
        pullList(area);
        QTRY_COMPARE(requestsOf("/table-categories"), before + 1);
        // The reload has to end before F5 is pressed, so that the key meets a page at rest and the
        // next count is its own.
        QTRY_VERIFY(!home->isLoading());
        // All four lists came again, and the destination and its inner tab stayed.
        QCOMPARE(requestsOf("/orders?status=closed"), before + 1);
        QVERIFY(shown<PullToRefreshArea>(home, list));
        // The key goes to the window and not to the list, so the shortcut has to work wherever the
        // keyboard is.
        QTest::keyClick(f->root(), Qt::Key_F5);
        QTRY_COMPARE(requestsOf("/table-categories"), before + 2);
        QTRY_VERIFY(!home->isLoading());
    }

    void tableEditKeepsACategoryNotInTheList() {
        // The categories answer lacks the table's category (Bahçe, id 2).
        f->signIn(QStringLiteral("admin"));
        // A fault with status 200 and a body replaces the server's real answer. It is set before
        // the home opens, so the first load already gets the shortened list.
        f->server.injectFault(
            "GET", QStringLiteral("/table-categories"),
            Fault::withStatus(200, Json::parse(R"({"categories":[{"id":1,"name":"Salon"}]})")));
        (*f->server.store().find("tables", 1))["table_category_id"] = 2;
        AdminHomeScreen* home = openAdmin();
        QVERIFY(home);
        tapNav(home, "tablesNavButton");
        QToolButton* edit = nullptr;
        for (QWidget* row : home->findChildren<QWidget*>(QStringLiteral("tableRow"))) {
            auto* name = row->findChild<QLabel*>(QStringLiteral("tableNameLabel"));
            // Several rows share the object names, so the edit button is taken from the visible
            // row whose table is called "Masa 1".
            if (row->isVisible() && name && name->text() == QLatin1String("Masa 1"))
                edit = row->findChild<QToolButton*>(QStringLiteral("editTableButton"));
        }
        QVERIFY(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        AppDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = AppDialog::current(f->root())));
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("categoryCombo"));
        QVERIFY(combo);
        // The injected answer brought just Salon, so Bahçe cannot come from it: the dialog has to
        // add an entry for the table's present category. Without one the box would show another
        // choice, and saving a new name would move the table.
        QCOMPARE(combo->currentText(), QStringLiteral("Bahçe"));
        QCOMPARE(combo->count(), 3);
        dialog->findChild<QLineEdit*>(QStringLiteral("nameField"))
            ->setText(QStringLiteral("Masa 1A"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")),
                          Qt::LeftButton);
        // The request is an optional that stays empty until the server has received it, so the
        // wait has to come before it is dereferenced.
        QTRY_VERIFY(f->server.lastRequest("PUT", QStringLiteral("/tables/1")).has_value());
        const Json sent = f->server.lastRequest("PUT", QStringLiteral("/tables/1"))->json();
        // The name was the sole change, so category 2 has to go back as it was. A missing key
        // would give a null value here and fail the comparison without throwing.
        QCOMPARE(sent.value("table_category_id", Json()), Json(2));
        QCOMPARE(QString::fromStdString(sent.value("name", std::string())),
                 QStringLiteral("Masa 1A"));
    }

    void signOutForgetsRoleAndAccountWhenTheTokenStays_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("home");
        QTest::newRow("waiter") << "waiter"
                                << "/waiter";
        QTest::newRow("kitchen") << "kitchen"
                                 << "/kitchen";
    }
    void signOutForgetsRoleAndAccountWhenTheTokenStays() {
        QFETCH(QString, role);
        QFETCH(QString, home);
        // The token is kept because the replacement store starts empty and has to be filled by
        // hand with what signing in had saved.
        const QString token = f->signIn(role);
        // Shared, so that the test can look into the store after the application has used it.
        auto store = std::make_shared<TokenStuckStore>();
        store->values.insert(QStringLiteral("auth_token"), token);
        store->values.insert(QStringLiteral("user_role"), role);
        store->values.insert(QStringLiteral("user_data"), QStringLiteral("{\"id\":3}"));
        // Installed after signing in, so the new store takes over from the one used until now, and
        // before the screen opens, so signing out goes through the store that refuses.
        secure_storage::installSecureStorageChannel(engine::Messenger::instance(), store);
        QWidget* screen = f->go(home);
        QVERIFY(screen);
        auto* logout = shown<QToolButton>(screen, QStringLiteral("logoutButton"));
        QVERIFY(logout);
        QTest::mouseClick(logout, Qt::LeftButton);
        // The failed removal must not stop the sign-out: the user still has to end up on the
        // sign-in page.
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
        // The token could not be cleared; the role and the account are gone all the same.
        QVERIFY(store->values.contains(QStringLiteral("auth_token")));
        QVERIFY(!store->values.contains(QStringLiteral("user_role")));
        QVERIFY(!store->values.contains(QStringLiteral("user_data")));
    }

    void guestCartRestsWhileTheOrderIsSent() {
        // No sign-in here: the guest opens the menu by the table's code, and the order is later
        // posted under that same code.
        auto* screen = qobject_cast<MenuScreen*>(f->go(QStringLiteral("/menu/masa-1")));
        QVERIFY(screen);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->allowsOrders());
        QList<QToolButton*> adds;
        QTRY_VERIFY(!(adds = screen->findChildren<QToolButton*>(QStringLiteral("addToCartButton")))
                         .isEmpty());
        // Two buttons are needed: the first fills the cart, and the second is tried while the
        // order is on its way.
        QVERIFY(adds.size() >= 2);
        QTest::mouseClick(adds[0], Qt::LeftButton);
        QCOMPARE(screen->cart().itemCount(), 1);
        // Kept from before the order is sent, to be compared with the cart during the request and
        // with what the server received.
        const Json firstOrder = screen->cart().orderItems();

        // The order request is held until the test has tried to change the cart.
        Fault held = Fault::delayed(1500);
        // Just one request is held, so an order sent later would be answered at once.
        held.times = 1;
        // The fault names the route with its placeholder, while the recorded request further down
        // is looked up by the real path with "masa-1" in it.
        f->server.injectFault("POST", QStringLiteral("/menu/<code>/order"), held);
        screen->_showCart();
        BottomSheet* sheet = screen->cartSheet();
        QVERIFY(sheet);
        // The cast gives null if the button is of another kind, which the next check catches
        // before isBusy() is needed.
        auto* placeOrder = qobject_cast<BusyButton*>(
            sheet->findChild<QPushButton*>(QStringLiteral("placeOrderButton")));
        QVERIFY(placeOrder);
        QTest::mouseClick(placeOrder, Qt::LeftButton);
        // Everything from here to the comparison of the cart has to happen within the 1.5 seconds
        // for which the answer is held.
        QTRY_VERIFY(screen->isSubmitting());
        QVERIFY(placeOrder->isBusy());

        // Neither the menu's add buttons nor the sheet's plus and minus change the cart now.
        for (QToolButton* add :
             screen->findChildren<QToolButton*>(QStringLiteral("addToCartButton")))
            QVERIFY(!add->isEnabled());
        for (const char* name : {"cartLinePlusButton", "cartLineMinusButton"}) {
            auto* control = sheet->findChild<QToolButton*>(QString::fromLatin1(name));
            QVERIFY(control);
            QVERIFY(!control->isEnabled());
            QTest::mouseClick(control, Qt::LeftButton);
        }
        QTest::mouseClick(adds[1], Qt::LeftButton);
        Json another = Json::object();
        another["id"] = 9999;
        another["name"] = "Su";
        another["price"] = 10;
        // Called directly, past the disabled buttons, to show that the cart is guarded in the
        // method as well and not just by the look of the controls.
        screen->_addToCart(another);
        QCOMPARE(screen->cart().orderItems(), firstOrder);

        // The order that went out is the cart that was shown; after it the cart is empty
        // and open to the guest again.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isSubmitting(), 5000);
        const auto posted = f->server.lastRequest("POST", QStringLiteral("/menu/masa-1/order"));
        QVERIFY(posted);
        // Equal to the copy made before sending, so neither the clicks nor the direct call got
        // into the order.
        QCOMPARE(posted->json()["items"], firstOrder);
        QVERIFY(screen->cart().isEmpty());
        for (QToolButton* add :
             screen->findChildren<QToolButton*>(QStringLiteral("addToCartButton")))
            QVERIFY(add->isEnabled());
        // The button that had no effect during the request works again and brings the empty cart
        // to one item.
        QTest::mouseClick(screen->findChildren<QToolButton*>(QStringLiteral("addToCartButton"))[1],
                          Qt::LeftButton);
        QCOMPARE(screen->cart().itemCount(), 1);
    }

    void pickerAsksItsCallbacksAndDrawsTheirLists() {
        // The picker knows nothing of the waiter's home: it reads the lists it is handed and
        // sends every change through its actions, then draws the lists again.
        QList<Json> orders{Json::parse(
            R"({"id":7,"table_id":1,"status":"pending","items":[{"id":70,"product_id":4,"quantity":2,"product":{"name":"Adana Kebap"}}]})")};
        const QList<Json> categories{Json::parse(R"({"id":2,"name":"Ana Yemekler"})")};
        const QList<Json> products{
            Json::parse(
                R"({"id":4,"name":"Adana Kebap","price":280,"category_id":2,"is_available":true})"),
            Json::parse(
                R"({"id":6,"name":"Tavuk Şiş","price":220,"category_id":2,"is_available":true})")};
        // The picker gets functions and not lists, so when it draws again it asks for the lists as
        // they are by then.
        WaiterPickerSource source;
        source.menuCategories = [&] { return categories; };
        source.products = [&] { return products; };
        source.activeOrders = [&] { return orders; };
        QStringList calls;
        WaiterPickerActions actions;
        // Notes the call and then adds item 71 to the order before the task ends, as a server
        // would, so that the picker finds the new line when it draws again.
        actions.addItem = [&](qint64 orderId, qint64 productId) -> QCoro::Task<void> {
            calls << QStringLiteral("add %1 %2").arg(orderId).arg(productId);
            orders[0]["items"].push_back(Json::parse(
                R"({"id":71,"product_id":6,"quantity":1,"product":{"name":"Tavuk Şiş"}})"));
            // The co_return is what makes the lambda a coroutine and lets it return a task; with
            // nothing to await, it finishes in the call itself.
            co_return;
        };
        // Just notes the call and leaves the order alone, so item 70 still has a quantity of 2 in
        // the list afterwards.
        actions.updateQuantity = [&](qint64 orderId, qint64 itemId,
                                     qint64 quantity) -> QCoro::Task<void> {
            calls << QStringLiteral("quantity %1 %2 %3").arg(orderId).arg(itemId).arg(quantity);
            co_return;
        };
        actions.removeItem = [&](qint64 orderId, qint64 itemId) -> QCoro::Task<void> {
            calls << QStringLiteral("remove %1 %2").arg(orderId).arg(itemId);
            co_return;
        };
        // The 7 is the order's id and comes back as the first number in each noted call.
        auto* picker = new WaiterProductPicker(source, actions, 7, orders[0], f->root());
        picker->resize(600, 800);
        picker->show();
        QCoreApplication::processEvents();
        // Looks the card up anew at each call, because the picker draws its cards again after a
        // change and a pointer kept from before might be stale.
        auto cardOf = [picker](qint64 id) -> QWidget* {
            QCoreApplication::processEvents();
            for (QWidget* card : picker->findChildren<QWidget*>(QStringLiteral("productCard")))
                if (card->isVisible() && card->property("productId").toLongLong() == id)
                    return card;
            return nullptr;
        };
        QVERIFY(cardOf(6));
        QTest::mouseClick(cardOf(6)->findChild<QToolButton*>(QStringLiteral("addProductButton")),
                          Qt::LeftButton);
        // Order 7 and product 6, and nothing else: one click makes one call.
        QTRY_COMPARE(calls, QStringList{QStringLiteral("add 7 6")});
        // Drawn again from the lists after the change: product 6 now has its stepper.
        QTRY_VERIFY(cardOf(6) && cardOf(6)->findChild<QWidget*>(QStringLiteral("productStepper")));
        QVERIFY(cardOf(4));
        QTest::mouseClick(
            cardOf(4)->findChild<QToolButton*>(QStringLiteral("productDecreaseButton")),
            Qt::LeftButton);
        QTRY_COMPARE(calls.size(), 2);
        // Item 70 had a quantity of 2, so one step down asks for 1.
        QCOMPARE(calls[1], QStringLiteral("quantity 7 70 1"));
        QVERIFY(cardOf(6));
        QTest::mouseClick(
            cardOf(6)->findChild<QToolButton*>(QStringLiteral("productDecreaseButton")),
            Qt::LeftButton);
        QTRY_COMPARE(calls.size(), 3);
        // Item 71 had a quantity of 1, so one step down asks for its removal and not for a
        // quantity of 0.
        QCOMPARE(calls[2], QStringLiteral("remove 7 71"));
        // Deleted here and not left to its parent window, because its callbacks refer to local
        // variables that end with this function, before cleanup() takes the window down.
        delete picker;
    }

    // Each list shows its badge while it is pulled and turns it while its reload runs, in
    // Turkish, English and Arabic (right to left); drawn to $DAVAVI_SCREENSHOT_DIR when it is
    // set.
    void pullBadges_data() { testing::addLanguageRows(); }
    void pullBadges() {
        QFETCH(QString, language);
        // init() has already made a Turkish fixture. It is destroyed first because a plain
        // assignment would build the new one while the old one still existed.
        f.reset();
        f = std::make_unique<AppFixture>(language);
        // The renamed records belong to the server of the fixture, so they have to be written
        // again into the new one.
        nameThingsWithTags();
        struct Shot {
            const char* role;
            const char* route;
            // Null for the screens that show their list without a navigation button being pressed.
            const char* nav;
            const char* list;
        };
        const Shot shots[] = {{"waiter", "/waiter", nullptr, "tableGrid"},
                              {"kitchen", "/kitchen", nullptr, "ordersList"},
                              {"admin", "/admin", "dashboardNavButton", "dashboardScroll"},
                              {"admin", "/admin", "ordersNavButton", "activeOrdersList"}};
        for (const Shot& shot : shots) {
            f->signIn(QString::fromLatin1(shot.role));
            QWidget* screen = f->go(QString::fromLatin1(shot.route));
            QVERIFY(screen);
            if (shot.nav) {
                // The cast is not checked at run time. It holds because the rows with a navigation
                // button are the ones that open the administrator's home.
                auto* home = static_cast<AdminHomeScreen*>(screen);
                QTRY_VERIFY(!home->isLoading());
                tapNav(home, shot.nav);
            }
            PullToRefreshArea* area = nullptr;
            QTRY_VERIFY((area = shown<PullToRefreshArea>(screen, QString::fromLatin1(shot.list))));
            const QString name =
                QStringLiteral("%1-%2").arg(QString::fromLatin1(shot.list), language);
            // Half-way through a pull: the badge follows the drag.
            QWidget* content = area->widget();
            // Starts near the top of the content, in the middle, so the drag has room to go down.
            const QPoint from(content->width() / 2, 12);
            QTest::mousePress(content, Qt::LeftButton, {}, from);
            // Six moves of 10 px each, 60 px in all, so the list sees a drag that grows and not a
            // single jump.
            for (int y = 10; y <= 60; y += 10) QTest::mouseMove(content, from + QPoint(0, y));
            QVERIFY2(area->indicator()->isVisible(), qPrintable(name));
            // The badge may show during the drag, but a reload must not start while the button is
            // still down.
            QVERIFY2(!area->isRefreshing(), qPrintable(name));
            AppFixture::screenshot(screen, name + QStringLiteral("-pulling"));
            QTest::mouseRelease(content, Qt::LeftButton, {}, from + QPoint(0, 60));
            // The reload held open: the badge turns.
            Fault held = Fault::delayed(800);
            held.times = 1;
            // The fault is set after the screen has loaded, so it is the reload that meets the
            // delay.
            f->server.injectFault("GET", QStringLiteral("/orders"), held);
            // The area may be deleted while its reload runs, so the wait below counts a null
            // pointer as finished too.
            const QPointer<PullToRefreshArea> running(area);
            area->refresh();
            // 100 ms is enough for the reload to start and well short of the 800 ms for which the
            // answer is held.
            QTest::qWait(100);
            QVERIFY2(area->isRefreshing() && area->indicator()->isSpinning(), qPrintable(name));
            AppFixture::screenshot(screen, name + QStringLiteral("-refreshing"));
            QTRY_VERIFY_WITH_TIMEOUT(!running || !running->isRefreshing(), 5000);
            // Clears what may be left of the fault, so the next screen in the list does not load
            // slowly.
            f->server.clearFaults();
        }
    }

    void waiterGridReloadsByPullWheelAndF5() {
        f->signIn(QStringLiteral("waiter"));
        WaiterHomeScreen* screen = openWaiter();
        QVERIFY(screen);
        auto* grid = screen->findChild<PullToRefreshArea*>(QStringLiteral("tableGrid"));
        QVERIFY(grid);
        QVERIFY(grid->isVisible());
        // The reload asks for each list once, as the first load did, so this count of "/tables"
        // also serves for the products and the categories.
        const int before = requestsOf("/tables");

        // A pull that starts on a tile reloads all five lists and opens no sheet.
        TintedCard* tile = tableTile(screen, 1);
        QVERIFY(tile);
        // Goes 30 px past the distance that sets off a reload, so the result does not hang on the
        // exact limit.
        pull(tile, QPoint(tile->width() / 2, 10), PullToRefreshArea::kPullDistance + 30);
        QTRY_COMPARE(requestsOf("/tables"), before + 1);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(requestsOf("/products"), before + 1);
        QCOMPARE(requestsOf("/table-categories"), before + 1);
        // The press began on a tile, so a drag taken for a tap would have opened that table's
        // sheet.
        QVERIFY(!openSheet<WaiterTableSheet>(f->root()));

        QTRY_VERIFY(grid->isVisible());
        // The wheel is turned up over the viewport while the list is at its top, which has to
        // count as a pull.
        wheelUp(grid->viewport(), 2);
        QTRY_COMPARE(requestsOf("/tables"), before + 2);
        QTRY_VERIFY(!screen->isLoading());

        QTRY_VERIFY(grid->isVisible());
        QTest::keyClick(f->root(), Qt::Key_F5);
        QTRY_COMPARE(requestsOf("/tables"), before + 3);
        QTRY_VERIFY(!screen->isLoading());
        // Waits for the badge to stop as well, so the last reload is over before cleanup()
        // destroys the window.
        QTRY_VERIFY(!grid->isRefreshing());
    }

    void kitchenListSpinsWhileItsReloadRuns() {
        f->signIn(QStringLiteral("kitchen"));
        KitchenHomeScreen* screen = openKitchen();
        QVERIFY(screen);
        auto* list = screen->findChild<PullToRefreshArea*>(QStringLiteral("ordersList"));
        QVERIFY(list);
        QVERIFY(list->isVisible());
        // The query is part of the path here, so other requests for orders are not counted.
        const int before = requestsOf("/orders?active=true");
        // The next answer takes its time; the cards stay and the badge turns meanwhile.
        Fault slow = Fault::delayed(1500);
        // Just the reload by pulling is slowed; the F5 at the end of the test gets its answer at
        // once.
        slow.times = 1;
        f->server.injectFault("GET", QStringLiteral("/orders"), slow);

        pullList(list);
        // The request is recorded when it arrives and not when it is answered, so the count rises
        // while the list is still refreshing.
        QTRY_COMPARE(requestsOf("/orders?active=true"), before + 1);
        QVERIFY(list->isRefreshing());
        QVERIFY(list->indicator()->isVisible());
        QVERIFY(list->indicator()->isSpinning());
        QVERIFY(list->isVisible());
        // The picture is wanted just when the variable names a folder; an unset and an empty one
        // both skip it.
        if (const QByteArray dir = qgetenv("DAVAVI_SCREENSHOT_DIR"); !dir.isEmpty())
            AppFixture::screenshot(screen, QStringLiteral("kitchen-refreshing"));
        // A second pull and F5 meanwhile start no second load.
        pullList(list);
        QTest::keyClick(f->root(), Qt::Key_F5);
        // Compared at once and again after the load has ended, so a second request that was merely
        // put off until then would also be noticed.
        QCOMPARE(requestsOf("/orders?active=true"), before + 1);

        QTRY_VERIFY_WITH_TIMEOUT(!list->isRefreshing(), 5000);
        QVERIFY(!list->indicator()->isVisible());
        QCOMPARE(requestsOf("/orders?active=true"), before + 1);
        QVERIFY(list->isVisible());

        QTest::keyClick(f->root(), Qt::Key_F5);
        // Once the list is at rest F5 reloads it again, so the key was ignored earlier because of
        // the running load and not because it had no effect.
        QTRY_COMPARE(requestsOf("/orders?active=true"), before + 2);
    }
};

QTEST_MAIN(TestServiceScreens)
#include "tst_service_screens.moc"

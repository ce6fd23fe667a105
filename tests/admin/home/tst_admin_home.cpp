/*
 * Drives the real admin screen through its named widgets and checks three things against each
 * other: what is shown, what reached the backend's request log, and what its data store holds. A
 * fixture signed in as administrator is built before every test and is shared with the helpers, as
 * is the pointer to the open screen. A test prepares the store or injects faults first, then
 * usually opens the screen and waits for the first load. Where an action leads to a reload, the
 * count of loads is read before the click and waited on afterwards. Widgets are looked up by
 * object name, so renaming one in the screen breaks the lookups here.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include "admin_test_support.h"
#include "app_fixture.h"
#include "devserver/orders_logic.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/admin/orders/presentation/order_card.h"
#include "features/admin/orders/presentation/order_detail_modal.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "ui/dialog.h"
#include "ui/localization_scope.h"

using namespace admintest;
using devserver::Fault;

// The administrator's home against the in-process backend: the load, the dashboard, the
// orders tab, the tables and table-categories tabs with their dialogs, refresh and sign-out.
class TestAdminHome : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Clears itself when the screen is destroyed, which is how resultsAfterTheScreenAreDropped()
    // sees that leaving the route really removed it.
    QPointer<AdminHomeScreen> home;

    // Gives direct access to the backend's records, past its HTTP routes. A change made here adds
    // no line to the request log, and the screen shows it only after its next load.
    devserver::DataStore& store() { return f->server.store(); }

    // Goes to the route and returns once the first load has ended, so callers can read lists and
    // labels at once. Store changes and faults meant for that first load must be in place before
    // this call. A failed check in here leaves only this helper; the calling test still runs on.
    void openHome() {
        home = qobject_cast<AdminHomeScreen*>(f->go(QStringLiteral("/admin")));
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading(), 5000);
    }

    // Finds a page of the screen by index: 0 is the dashboard, 1 the tables and 2 the orders. The
    // result is null when the stack is missing or has too few pages, so tests check it where they
    // are about to call through it.
    QWidget* view(int tab) {
        auto* views = home->findChild<QStackedWidget*>(QStringLiteral("adminTabViews"));
        return views && views->count() > tab ? views->widget(tab) : nullptr;
    }

    QString statValue(const char* card) {
        auto* frame = home->findChild<QWidget*>(QString::fromLatin1(card));
        return frame ? labelText(frame, QStringLiteral("statValue")) : QStringLiteral("<none>");
    }

    // Collects the titles of the visible cards only. On the orders tab this means that the result
    // covers the inner page in front and not the one behind it.
    QStringList cardTitles(QWidget* within) {
        QStringList titles;
        for (OrderCard* card : visible<OrderCard>(within, QStringLiteral("orderCard")))
            titles << labelText(card, QStringLiteral("orderCardTitle"));
        return titles;
    }

    // Counts loads by a request that goes out once per load. "/orders" would not serve as well,
    // because one load asks for it twice, for the active and for the closed orders.
    int loadsSeen() {
        return f->server.requests("GET", QStringLiteral("/table-categories")).size();
    }

    // Puts an open or closed order into the store without a request. It sets no id, so tests that
    // need ids read them from the loaded orders. The creation time comes from the store's own
    // clock through nowStamp().
    void addOrder(qint64 tableId, const char* status) {
        Json order = Json::object();
        order["restaurant_id"] = 1;
        order["table_id"] = tableId;
        order["status"] = status;
        order["items"] = Json::array();
        order["created_at"] = devserver::nowStamp(store());
        store().insert("orders", order);
    }

    // Taps a button in the row of the tables tab whose name label reads `name`.
    bool clickInRow(const QString& rowName, const QString& name, const QString& button) {
        // One helper serves both inner lists: a row matches if either its table name label or its
        // category name label equals the name. The first match wins, and the result is whether the
        // button in it could be clicked.
        for (QWidget* row : visible<QWidget>(view(1), rowName)) {
            if (labelText(row, QStringLiteral("tableNameLabel")) == name ||
                labelText(row, QStringLiteral("categoryNameLabel")) == name)
                return click(row, button);
        }
        // No row has that name. The caller wraps the call in QVERIFY, which turns this into a test
        // failure.
        return false;
    }

    // Looks the open dialog up afresh at each call. After a click it can be null or a different
    // dialog, so tests check it again before they use it.
    AppDialog* dialog() { return AppDialog::current(f->root()); }

    // The outer tab has to be selected first: the inner tab bar is searched among visible widgets,
    // and first() on an empty list is not allowed.
    void selectTablesInnerTab(int index) {
        selectTab(AdminHomeScreen::tablesTab);
        visible<QTabBar>(view(AdminHomeScreen::tablesTab), QStringLiteral("tablesTabBar"))
            .first()
            ->setCurrentIndex(index);
    }

    // Clicks the navigation button as a user would, rather than setting the index. The names stand
    // in the order of the screen's tab constants, so `tab` must be 0 to 2 and a reordering there
    // must be repeated here.
    void selectTab(int tab) {
        const char* names[] = {"dashboardNavButton", "tablesNavButton", "ordersNavButton"};
        QVERIFY(click(home, QString::fromLatin1(names[tab])));
    }

    // Waits for a reload in two steps, and the order counts. Right after a click the screen may
    // not be loading yet, so a check of isLoading() alone could pass before the reload starts.
    // `before` therefore has to be read from loadsSeen() ahead of the click: with 1 read before
    // it, the wait ends once the count is 2 and loading is over.
    void waitForReload(int before) {
        QTRY_VERIFY(loadsSeen() > before);
        QTRY_VERIFY(!home->isLoading());
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a data-driven one. The
    // interface language is Turkish, which is why the expected texts below are Turkish.
    void init() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("admin"));
    }
    // Drops the server along with the fixture, so store edits, injected faults and the request log
    // do not reach the next test or row.
    void cleanup() { f.reset(); }

    void routeShowsTheHome() {
        openHome();
        QCOMPARE(f->location(), QStringLiteral("/admin"));
        QVERIFY(home->findChild<QLabel*>(QStringLiteral("appBarTitle")));
        // The title is "Admin Panel" and the first navigation label is "Dashboard" even with the
        // Turkish interface; the other two labels are translated.
        QCOMPARE(home->findChild<QLabel*>(QStringLiteral("appBarTitle"))->text(),
                 QStringLiteral("Admin Panel"));
        QStringList nav;
        for (const char* name : {"dashboardNavButton", "tablesNavButton", "ordersNavButton"}) {
            auto* button = home->findChild<QToolButton*>(QString::fromLatin1(name));
            // QVERIFY2 prints the name of the missing button, which a plain check inside the loop
            // would not tell.
            QVERIFY2(button, name);
            nav << button->text();
        }
        QCOMPARE(nav, (QStringList{"Dashboard", "Masalar", "Siparişler"}));
        // The cast is needed because QCOMPARE wants the same type on both sides, and the tab
        // constant is an enumerator.
        QCOMPARE(home->selectedTab(), int(AdminHomeScreen::dashboardTab));
    }

    // Holds each answer back for 300 ms so that the state between sending and receiving can be
    // looked at. The fault on "/orders" has to cover both order requests, which differ only in
    // their query.
    void fourRequestsAtOnce() {
        for (const char* path : {"/tables", "/table-categories", "/orders"})
            f->server.injectFault("GET", QString::fromLatin1(path), Fault::delayed(300));
        // openHome() cannot be used here because it waits for the load to end, and the loading
        // page is what the next checks look for.
        home = qobject_cast<AdminHomeScreen*>(f->go(QStringLiteral("/admin")));
        QVERIFY(home->isLoading());
        QVERIFY(!visible<QWidget>(home, QStringLiteral("adminLoading")).isEmpty());
        // All four are out before the first answer comes back.
        QTRY_COMPARE(f->server.requests().size(), 4);
        // A logged request has status 0 until it is answered. Four zeros show that the requests
        // run side by side and that none waits for the answer to another.
        for (const auto& request : f->server.requests()) QCOMPARE(request.status, 0);
        QStringList paths;
        for (const auto& request : f->server.requests()) paths << request.path;
        // Fixes the order of sending as well as the addresses. A change in the order in which the
        // screen sends them fails here even if the data is the same.
        QCOMPARE(paths, (QStringList{"/tables", "/table-categories", "/orders?active=true",
                                     "/orders?status=closed"}));
        QTRY_VERIFY(!home->isLoading());

        QCOMPARE(labelText(home, QStringLiteral("welcomeLabel")),
                 QStringLiteral("Hoş Geldiniz! 👋"));
        // These figures come from the backend's starting data: nine tables, four of them occupied,
        // four active orders and three categories. The one closed order is not part of the active
        // figure. Other tests build their sums on the same numbers.
        QCOMPARE(statValue("totalTablesCard"), QStringLiteral("9"));
        QCOMPARE(statValue("occupiedTablesCard"), QStringLiteral("4"));
        QCOMPARE(statValue("activeOrdersCard"), QStringLiteral("4"));
        QCOMPARE(statValue("categoriesCard"), QStringLiteral("3"));
        QCOMPARE(labelTexts(view(0), QStringLiteral("statLabel")),
                 (QStringList{"Toplam Masa", "Dolu Masa", "Aktif Siparişler", "Kategoriler"}));
        // A card is titled with the name of its table. The closed order's table, "Masa 3", is
        // absent because the dashboard lists active orders only.
        QCOMPARE(cardTitles(view(0)), (QStringList{"Masa 1", "Masa 2", "Masa 5", "Bahçe 1"}));
    }

    // The backend can send orders as a plain list or wrapped in a page object. Both rows run the
    // same checks, so the screen has to read the two forms alike.
    void ordersInEitherForm_data() {
        QTest::addColumn<bool>("paginated");
        QTest::newRow("plain list") << false;
        QTest::newRow("paginated data") << true;
    }
    void ordersInEitherForm() {
        QFETCH(bool, paginated);
        // The form is chosen before the screen opens, since the first load already reads it.
        devserver::setOrderListForm(store(), paginated ? devserver::OrderListForm::paginated
                                                       : devserver::OrderListForm::list);
        openHome();
        QCOMPARE(int(home->activeOrders().size()), 4);
        QCOMPARE(int(home->closedOrders().size()), 1);
        // Orders 1 and 5 lead their lists in both forms, which shows that the active and closed
        // answers are not swapped.
        QCOMPARE(home->activeOrders()[0]["id"], 1);
        QCOMPARE(home->closedOrders()[0]["id"], 5);
        QCOMPARE(cardTitles(view(0)), (QStringList{"Masa 1", "Masa 2", "Masa 5", "Bahçe 1"}));
        // No message was shown, so neither form was treated as a load error.
        QVERIFY(snackTexts().isEmpty());
    }

    // A page object that has no "data" list counts as an empty list and not as a wrong answer. The
    // fault answers both order requests, so the active and the closed lists are both empty and the
    // dashboard shows its empty text.
    void paginatedWithoutData() {
        f->server.injectFault(
            "GET", QStringLiteral("/orders"),
            Fault::withStatus(200, Json::parse(R"({"orders":{"current_page":1,"total":0}})")));
        openHome();
        QVERIFY(home->activeOrders().empty());
        QVERIFY(home->closedOrders().empty());
        QCOMPARE(labelText(view(0), QStringLiteral("noActiveOrdersLabel")),
                 QStringLiteral("Aktif sipariş yok"));
        QVERIFY(snackTexts().isEmpty());
    }

    // Eleven added orders and the four in the starting data make 15, which is past the dashboard's
    // limit of ten cards. The orders tab has no such limit.
    void fifteenActiveOrders() {
        for (int i = 0; i < 11; ++i) addOrder(7, "pending");
        openHome();
        QCOMPARE(int(home->activeOrders().size()), 15);
        // The dashboard: the first ten of the answer, in its order.
        QStringList firstTen;
        // The expected names are taken from the loaded orders instead of being written out, so the
        // check is about the cut after ten and the order, whatever order the backend answers in.
        for (int i = 0; i < 10; ++i)
            firstTen << QString::fromStdString(home->activeOrders()[i]["table"]["name"]);
        QCOMPARE(cardTitles(view(0)), firstTen);
        selectTab(AdminHomeScreen::ordersTab);
        // The list builds its cards as they scroll in: to its end first, as a user would.
        QVERIFY(view(2));
        auto* list = view(2)->findChild<QScrollArea*>(QStringLiteral("activeOrdersList"));
        QVERIFY(list);
        // Going to the end builds more cards, and they push the end further down. The loop repeats
        // until the bar is at its maximum after a layout pass. Pending layout requests are sent
        // first because the maximum would otherwise be out of date and the loop could stop early.
        // The guard limits it to 50 rounds, so a list that keeps growing cannot hang the test.
        for (int guard = 0; guard < 50; ++guard) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            QScrollBar* bar = list->verticalScrollBar();
            if (bar->value() >= bar->maximum()) break;
            bar->setValue(bar->maximum());
        }
        // One card per order once the end has been reached. The tab title below counts the orders
        // themselves.
        QCOMPARE(visible<OrderCard>(view(2), QStringLiteral("orderCard")).size(), 15);
        QCOMPARE(visible<QTabBar>(view(2), QStringLiteral("ordersTabBar")).first()->tabText(0),
                 QStringLiteral("Aktif (15)"));
    }

    // The 36 added orders join four from the starting data. `1 + i % 9` spreads them over the
    // tables 1 to 9: i = 8 gives table 9 and i = 9 gives table 1 again.
    void tabWalksEveryActiveOrder() {
        // Forty open orders: more than the list builds at first. Tab goes from card to card
        // in the answer's order, and the cards ahead are built as the keyboard reaches them
        // (each key comes through the event loop, as a person's keys do).
        for (int i = 0; i < 36; ++i) addOrder(1 + i % 9, "pending");
        openHome();
        selectTab(AdminHomeScreen::ordersTab);
        // Without an active window QApplication::focusWidget() is null, and the walk below would
        // fail at its first card.
        f->root()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->root()));
        QList<OrderCard*> cards = visible<OrderCard>(view(2), QStringLiteral("orderCard"));
        // Checks the premise of the test. If all 40 cards were built at the start, the walk would
        // say nothing about cards being built on the way.
        QVERIFY(!cards.isEmpty() && cards.size() < 40);
        cards.first()->setFocus(Qt::TabFocusReason);
        QList<qint64> walked;
        // Each round looks at the focused card before it presses Tab, so exactly 40 cards are
        // recorded. Focus that lands on anything other than a card stops the test and names the
        // position.
        for (int i = 0; i < 40; ++i) {
            auto* card = qobject_cast<OrderCard*>(QApplication::focusWidget());
            QVERIFY2(card, qPrintable(QStringLiteral("focus left the list at card %1").arg(i)));
            walked << card->order()["id"].get<qint64>();
            QTest::keyClick(card, Qt::Key_Tab);
            // Gives the list a chance to build the next cards before the following Tab looks for
            // somewhere to go.
            QCoreApplication::processEvents();
        }
        QList<qint64> ids;
        for (const Json& order : home->activeOrders()) ids << order["id"].get<qint64>();
        // Equal lists mean that no card was skipped, visited twice or reached out of order.
        QCOMPARE(walked, ids);
    }

    // Tells the two possible sources of the occupied figure apart. Three tables are marked
    // occupied while two orders stay open, so a figure worked out from the orders would be 2 and
    // not 3.
    void occupiedTablesComeFromTheirStatus() {
        // Three tables marked occupied, one without a status, two open orders.
        for (Json& table : store().collection("tables")) table["status"] = "available";
        for (qint64 id : {1, 2, 5}) (*store().find("tables", id))["status"] = "occupied";
        // A table that has no status at all is still in the total of nine but is not counted as
        // occupied.
        store().find("tables", 6)->erase("status");
        (*store().find("orders", 3))["status"] = "closed";
        (*store().find("orders", 4))["status"] = "cancelled";
        openHome();
        QCOMPARE(statValue("occupiedTablesCard"), QStringLiteral("3"));
        // Orders 3 and 4 are closed and cancelled above, which leaves two of the starting four
        // active.
        QCOMPARE(statValue("activeOrdersCard"), QStringLiteral("2"));
        QCOMPARE(statValue("totalTablesCard"), QStringLiteral("9"));
    }

    // Sets up one order in a status that has no counter of its own and one in a status the
    // starting data does not use, and checks that neither is lost from the total.
    void countersAndConfirmed() {
        (*store().find("orders", 1))["status"] = "confirmed";
        addOrder(7, "pending");
        addOrder(8, "served");
        addOrder(9, "on_hold");
        openHome();
        selectTab(AdminHomeScreen::ordersTab);
        QWidget* orders = view(2);
        QVERIFY(orders);
        QCOMPARE(labelText(orders, QStringLiteral("orderManagementTitle")),
                 QStringLiteral("Sipariş Yönetimi"));
        // Seven open orders; "confirmed" and "on_hold" are in the total and in no counter.
        QCOMPARE(labelText(orders, QStringLiteral("activeOrdersCountLabel")),
                 QStringLiteral("7 aktif sipariş"));
        QStringList counters;
        // Joins each value with its label, for example "2 Servis", so that one comparison covers
        // both and shows a figure that sits under the wrong label.
        for (const char* name :
             {"pendingCounter", "preparingCounter", "readyCounter", "servedCounter"}) {
            QWidget* box = orders->findChild<QWidget*>(QString::fromLatin1(name));
            counters << labelText(box, QStringLiteral("counterValue")) + QLatin1Char(' ') +
                            labelText(box, QStringLiteral("counterLabel"));
        }
        // The counters add up to 1 + 1 + 1 + 2 = 5, two fewer than the seven active orders. The
        // two served are one from the starting data and the one added above.
        QCOMPARE(counters, (QStringList{"1 Bekliyor", "1 Hazırlanıyor", "1 Hazır", "2 Servis"}));
        QTabBar* tabs = visible<QTabBar>(orders, QStringLiteral("ordersTabBar")).first();
        QCOMPARE(tabs->tabText(0), QStringLiteral("Aktif (7)"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Kapanan (1)"));
        // The orders without a counter still have their card.
        QCOMPARE(visible<OrderCard>(orders, QStringLiteral("orderCard")).size(), 7);
        // After the switch cardTitles() sees the closed page alone, since the active cards are no
        // longer visible.
        tabs->setCurrentIndex(1);
        QCOMPARE(cardTitles(orders), QStringList{QStringLiteral("Masa 3")});
    }

    void emptyStates() {
        // A cancelled order belongs to neither list, so this one status empties the active and the
        // closed page together.
        for (Json& order : store().collection("orders")) order["status"] = "cancelled";
        openHome();
        QCOMPARE(labelText(view(0), QStringLiteral("noActiveOrdersLabel")),
                 QStringLiteral("Aktif sipariş yok"));
        selectTab(AdminHomeScreen::ordersTab);
        QWidget* orders = view(2);
        QVERIFY(orders);
        // Each page is reached by its index in the stack, so the closed page can be checked
        // without switching to it.
        auto* pages = orders->findChild<QStackedWidget*>(QStringLiteral("ordersPages"));
        QVERIFY(pages);
        QCOMPARE(labelTexts(pages->widget(0), QStringLiteral("emptyOrdersLabel")),
                 QStringList{QStringLiteral("Aktif sipariş yok")});
        QCOMPARE(labelTexts(pages->widget(1), QStringLiteral("emptyOrdersLabel")),
                 QStringList{QStringLiteral("Kapanan sipariş yok")});
        for (int i = 0; i < 2; ++i)
            QCOMPARE(labelTexts(pages->widget(i), QStringLiteral("newOrdersWillAppearLabel")),
                     QStringList{QStringLiteral("Yeni siparişler burada görünecek")});
        QCOMPARE(labelText(orders, QStringLiteral("activeOrdersCountLabel")),
                 QStringLiteral("0 aktif sipariş"));
    }

    // Renames the tables so that the sort meets names without a number, equal numbers, a leading
    // zero, digits split by letters and a number too large for an integer.
    void tablesInNameOrder() {
        const char* names[] = {"Masa 10", "Masa 2", "Bar",  "Masa 02",
                               "Bahçe 3", "Masa 4", "A1B2", "Masa 99999999999999999999",
                               "Teras"};
        int i = 0;
        // There are nine names for the nine tables in the store. A tenth table in the starting
        // data would need a tenth name here, because the index is not checked.
        for (Json& table : store().collection("tables")) table["name"] = names[i++];
        openHome();
        selectTab(AdminHomeScreen::tablesTab);
        // The result fits a sort by the digits of the name read as one number, then by name. "Bar"
        // and "Teras" have none and come first, and so does "Masa 99999999999999999999", whose
        // number does not fit. "Masa 02" and "Masa 2" both give 2 and are ordered by name,
        // although they arrive the other way round. "A1B2" gives 12 and follows "Masa 10".
        QCOMPARE(labelTexts(view(1), QStringLiteral("tableNameLabel")),
                 (QStringList{"Bar", "Masa 99999999999999999999", "Teras", "Masa 02", "Masa 2",
                              "Bahçe 3", "Masa 4", "Masa 10", "A1B2"}));
        QTabBar* tabs = visible<QTabBar>(view(1), QStringLiteral("tablesTabBar")).first();
        QCOMPARE(tabs->tabText(0), QStringLiteral("Masalar (9)"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Kategoriler (3)"));
    }

    // A table or table category without "id" has no address on the backend: its row is shown
    // but cannot be edited or deleted (that went to "/tables/0" before).
    void recordsWithoutAnIdCannotBeChanged() {
        // The answers are written by hand because the point is a record without an id. Each holds
        // one such record beside a normal one, so the same run shows that only the affected row is
        // locked.
        Json tables = Json::object();
        tables["tables"] = Json::parse(R"([{"name":"Kimliksiz"},{"id":2,"name":"Masa 2"}])");
        f->server.injectFault("GET", QStringLiteral("/tables"), Fault::withStatus(200, tables));
        Json categories = Json::object();
        categories["categories"] = Json::parse(R"([{"name":"Kimliksiz"},{"id":1,"name":"Salon"}])");
        f->server.injectFault("GET", QStringLiteral("/table-categories"),
                              Fault::withStatus(200, categories));
        openHome();
        selectTab(AdminHomeScreen::tablesTab);
        // Runs the same checks on both lists. A failed check inside the lambda leaves the lambda
        // only, so the second list is still looked at.
        const auto check = [this](const char* rowName, const char* nameLabel, const char* edit,
                                  const char* remove) {
            QVERIFY(view(1));
            // Searches hidden widgets too. The categories page is not in front, and a search among
            // visible rows would not find its rows.
            const QList<QWidget*> rows =
                view(1)->findChildren<QWidget*>(QString::fromLatin1(rowName));
            QCOMPARE(rows.size(), 2);
            for (QWidget* row : rows) {
                // The row's name tells which of the two it is. Its buttons have to exist in either
                // case and be enabled only when the record has an id.
                const bool known = labelText(row, QString::fromLatin1(nameLabel)) != "Kimliksiz";
                QVERIFY(row->findChild<QToolButton*>(QString::fromLatin1(edit)));
                QCOMPARE(row->findChild<QToolButton*>(QString::fromLatin1(edit))->isEnabled(),
                         known);
                QVERIFY(row->findChild<QToolButton*>(QString::fromLatin1(remove)));
                QCOMPARE(row->findChild<QToolButton*>(QString::fromLatin1(remove))->isEnabled(),
                         known);
            }
        };
        check("tableRow", "tableNameLabel", "editTableButton", "deleteTableButton");
        check("categoryRow", "categoryNameLabel", "editCategoryButton", "deleteCategoryButton");
    }

    void tableRows() {
        // The row shows the category the answer nested; a table whose answer has none says so.
        Json answer = Json::object();
        // Three incomplete records. Table 1 has a category id but a null category, table 2 has a
        // category and no name, and table 3 has a nested category that has no name.
        answer["tables"] = Json::parse(
            R"([{"id":1,"name":"Masa 1","table_category_id":2,"category":null},{"id":2,"table_category_id":1,"category":{"id":1,"name":"Salon"}},{"id":3,"name":"Masa 3","category":{"id":9}}])");
        f->server.injectFault("GET", QStringLiteral("/tables"), Fault::withStatus(200, answer));
        openHome();
        selectTab(AdminHomeScreen::tablesTab);
        // A table without a name is shown as "Masa". It has no number either, so it sorts ahead of
        // "Masa 1" and "Masa 3".
        QCOMPARE(labelTexts(view(1), QStringLiteral("tableNameLabel")),
                 (QStringList{"Masa", "Masa 1", "Masa 3"}));
        // Only table 1 is shown as uncategorised, although it carries a table_category_id of 2.
        // The row does not look the id up in the loaded categories.
        QCOMPARE(labelTexts(view(1), QStringLiteral("uncategorizedLabel")),
                 QStringList{QStringLiteral("Kategorisiz")});
        // Table 3 does have a category, so it gets a chip, and the chip is empty because the
        // category has no name.
        QCOMPARE(labelTexts(view(1), QStringLiteral("tableCategoryChip")),
                 (QStringList{"Salon", ""}));

        // The edit dialog of that table preselects its category by id; saving with "no
        // category" sends null.
        f->server.clearFaults();
        // Index 1 is the second row in the sorted list, which is "Masa 1" and not the nameless
        // table.
        QVERIFY(click(view(1), QStringLiteral("editTableButton"), 1));
        QVERIFY(dialog());
        auto* combo = dialog()->findChild<QComboBox*>(QStringLiteral("categoryCombo"));
        QVERIFY(combo);
        // Here the id does count: category 2 is "Bahçe", found among the loaded categories even
        // though the row itself showed none.
        QCOMPARE(combo->currentText(), QStringLiteral("Bahçe"));
        QCOMPARE(combo->itemText(0), QStringLiteral("Kategori Yok"));
        QVERIFY(dialog());
        auto* name = dialog()->findChild<QLineEdit*>(QStringLiteral("nameField"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Masa 1"));
        // The name field does not take the focus when a table is edited. The dialog for a new
        // table does give it the focus, as addTable() checks.
        QVERIFY(!name->hasFocus());
        combo->setCurrentIndex(0);
        // The spaces are there to be trimmed; the request body below has the bare name.
        name->setText(QStringLiteral("  Pencere "));
        const int before = loadsSeen();
        QVERIFY(click(dialog(), QStringLiteral("saveButton")));
        waitForReload(before);
        QCOMPARE(body(f->server.lastRequest("PUT", QStringLiteral("/tables/1"))),
                 QStringLiteral(R"({"name":"Pencere","table_category_id":null})"));
        // A successful edit is silent, while a successful creation shows a message.
        QVERIFY(snackTexts().isEmpty());
        QVERIFY((*store().find("tables", 1))["table_category_id"].is_null());
    }

    void addTable() {
        openHome();
        selectTab(AdminHomeScreen::tablesTab);
        QVERIFY(click(view(1), QStringLiteral("addSingleButton")));
        QVERIFY(dialog());
        QCOMPARE(labelText(dialog(), QStringLiteral("dialogTitle")), QStringLiteral("Yeni Masa"));
        auto* name = dialog()->findChild<QLineEdit*>(QStringLiteral("nameField"));
        QVERIFY(name);
        QCOMPARE(name->placeholderText(), QStringLiteral("örn: Masa 1, VIP 1"));
        // Waited for, because the focus can arrive only after the dialog is on screen and the
        // event loop has run.
        QTRY_VERIFY(name->hasFocus());
        QVERIFY(dialog());
        auto* combo = dialog()->findChild<QComboBox*>(QStringLiteral("categoryCombo"));
        QVERIFY(combo);
        // The three categories and the leading entry for no category, which is preselected.
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->currentIndex(), 0);
        // Blank: nothing is sent and the dialog stays.
        QTest::keyClicks(name, QStringLiteral("   "));
        QVERIFY(click(dialog(), QStringLiteral("addButton")));
        QVERIFY(dialog());
        // Nothing was posted for a name made of spaces alone, so the check happens before any
        // request is sent.
        QVERIFY(f->server.requests("POST", QStringLiteral("/tables")).isEmpty());

        name->setText(QStringLiteral(" Masa 20 "));
        // Index 0 stands for no category, so index 2 is the second category, and the body below
        // carries its id, 2.
        combo->setCurrentIndex(2);
        const int before = loadsSeen();
        QVERIFY(click(dialog(), QStringLiteral("addButton")));
        waitForReload(before);
        QTRY_VERIFY(!dialog());
        QTRY_COMPARE(snackTexts(), QStringList{QStringLiteral("Masa oluşturuldu")});
        // The message has the default background of a SnackBar, so a success does not stand out by
        // its colour.
        QCOMPARE(ScaffoldMessenger::shownForTests().last().background, SnackBar().background);
        QCOMPARE(body(f->server.lastRequest("POST", QStringLiteral("/tables"))),
                 QStringLiteral(R"({"name":"Masa 20","table_category_id":2})"));
        selectTab(AdminHomeScreen::tablesTab);
        QVERIFY(labelTexts(view(1), QStringLiteral("tableNameLabel"))
                    .contains(QStringLiteral("Masa 20")));
    }

    // A failed save keeps its dialog with what was typed, and says why above it. One whose
    // answer cannot be read may have saved: the lists load again at once and say so, and the
    // dialog stays for a check before another try.
    void failedSavesKeepTheirDialog_data() {
        QTest::addColumn<QString>("dialogKind");
        QTest::addColumn<QString>("fault");
        // Four kinds of dialog and four faults give 16 rows, named like "new table, 422". The test
        // takes its behaviour from the two texts, so they have to match the comparisons there.
        for (const char* kind : {"new table", "edited table", "new category", "edited category"})
            for (const char* fault : {"422", "500", "cut", "301"})
                QTest::addRow("%s, %s", kind, fault)
                    << QString::fromLatin1(kind) << QString::fromLatin1(fault);
    }
    void failedSavesKeepTheirDialog() {
        QFETCH(QString, dialogKind);
        QFETCH(QString, fault);
        // The row's text is taken apart again here. "edited category" gives PUT on
        // "/table-categories/<id>", and "new table" gives POST on "/tables".
        const bool category = dialogKind.endsWith(QLatin1String("category"));
        const bool editing = dialogKind.startsWith(QLatin1String("edited"));
        const QByteArray method = editing ? "PUT" : "POST";
        const QString path = QStringLiteral("/%1%2").arg(
            category ? QStringLiteral("table-categories") : QStringLiteral("tables"),
            editing ? QStringLiteral("/<id>") : QString());
        openHome();
        if (category)
            selectTablesInnerTab(1);
        else
            selectTab(AdminHomeScreen::tablesTab);
        // The fault is set after the first load and covers the saving request only, so the lists
        // can still be read again while it is in force.
        if (fault == QLatin1String("cut"))
            f->server.injectFault(method, path, Fault::malformedBody());
        else if (fault == QLatin1String("301"))
            f->server.injectFault(method, path, Fault::redirected(301));
        else
            f->server.injectFault(method, path,
                                  Fault::withStatus(fault.toInt(), Json{{"message", "Olmadı"}}));
        const char* opener = category ? (editing ? "editCategoryButton" : "addNewCategoryButton")
                                      : (editing ? "editTableButton" : "addSingleButton");
        QVERIFY(click(view(1), QString::fromLatin1(opener)));
        // A guarded pointer to this very dialog. It becomes null when the dialog is destroyed,
        // while dialog() would return whichever one is open.
        QPointer<AppDialog> shown = dialog();
        QVERIFY(shown);
        auto* name = shown->findChild<QLineEdit*>(QStringLiteral("nameField"));
        QVERIFY(name);
        name->setText(QStringLiteral("Teras 9"));
        const int before = loadsSeen();
        QVERIFY(click(shown, QString::fromLatin1(editing ? "saveButton" : "addButton")));
        // The message marks the point where the answer has been dealt with. Exactly one is
        // expected, so the reload that may follow must not add its own.
        QTRY_COMPARE(snackTexts().size(), 1);
        if (fault == QLatin1String("cut") && !editing) {
            // The cut answer's route ran: the new record is in the lists read again, so it
            // was saved, and the dialog that would only make it twice closes.
            QCOMPARE(snackTexts().first(), AppLocalizations::of(home)->savedAfterReread());
            waitForReload(before);
            QTRY_VERIFY(!shown || shown->isClosed());
            // Exactly one POST was sent. The screen settles the doubt by reading the lists and not
            // by sending the record again.
            QCOMPARE(f->server.requests(method, path).size(), 1);
            // The dialog is closed in this case, so the checks on a kept dialog and on a second
            // try do not apply.
            return;
        }
        // A 301 of a save is the classic answer to a stored form: it may have been saved (here
        // it was not), as a cut answer may.
        if (fault == QLatin1String("cut") || fault == QLatin1String("301")) {
            QCOMPARE(snackTexts().first(), AppLocalizations::of(home)->saveOutcomeUnknown());
            waitForReload(before);
        } else {
            QVERIFY2(snackTexts().first().startsWith(QStringLiteral("Hata: ")),
                     qPrintable(snackTexts().first()));
            // The message contains the status as well, 422 or 500, so the two failures can be told
            // apart.
            QVERIFY2(snackTexts().first().contains(fault), qPrintable(snackTexts().first()));
            // An edit refused as the record stands now (422) reads it again; anything else
            // changed nothing: no reload.
            if (editing && fault == QLatin1String("422"))
                waitForReload(before);
            else
                QCOMPARE(loadsSeen(), before);
        }
        // Lets a close that is already queued take effect, so the checks below cannot pass merely
        // because the dialog has not gone yet.
        QCoreApplication::processEvents();
        QVERIFY(shown && !shown->isClosed());
        QCOMPARE(dialog(), shown.data());
        QCOMPARE(name->text(), QStringLiteral("Teras 9"));
        // Turns the row's name into a file name: "new table, 422" becomes
        // "kept-dialog-new-table-422".
        AppFixture::screenshot(shown, QStringLiteral("kept-dialog-%1")
                                          .arg(QTest::currentDataTag())
                                          .replace(u' ', u'-')
                                          .remove(u','));
        const QString confirm = QString::fromLatin1(editing ? "saveButton" : "addButton");
        // The button is looked up anew and waited for, since it may not be usable until the dialog
        // is out of its saving state. A click before that would not start the second try.
        QTRY_VERIFY(shown->findChild<QPushButton*>(confirm));
        QTRY_VERIFY(shown->findChild<QPushButton*>(confirm)->isEnabled());

        // Another try goes through once the backend takes it, and closes the dialog.
        f->server.clearFaults();
        // A new starting count is needed because the failed try may itself have caused a reload.
        const int beforeRetry = loadsSeen();
        QVERIFY(click(shown, confirm));
        waitForReload(beforeRetry);
        // The pointer going null shows that the dialog was destroyed after the successful save and
        // not just hidden.
        QTRY_VERIFY(!shown);
    }

    // Opens the same confirmation twice. The first is dismissed and the second confirmed, so a
    // request left over from the dismissed one would be noticed.
    void deleteTable() {
        openHome();
        selectTab(AdminHomeScreen::tablesTab);
        // Dismissed by a tap outside: nothing is sent.
        QVERIFY(clickInRow(QStringLiteral("tableRow"), QStringLiteral("Masa 3"),
                           QStringLiteral("deleteTableButton")));
        QVERIFY(dialog());
        QCOMPARE(labelText(dialog(), QStringLiteral("dialogTitle")), QStringLiteral("Masa Sil"));
        QCOMPARE(labelText(dialog(), QStringLiteral("dialogMessage")),
                 QStringLiteral("Bu masayı silmek istediğinize emin misiniz?"));
        // The click goes to the dialog widget itself, close to its top left corner, where its
        // panel does not reach.
        QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(!dialog());
        // Leaves a short time for a request sent by mistake to arrive. Checking the log at once
        // could miss it.
        QTest::qWait(20);
        QVERIFY(f->server.requests("DELETE", QStringLiteral("/tables/3")).isEmpty());

        QVERIFY(clickInRow(QStringLiteral("tableRow"), QStringLiteral("Masa 3"),
                           QStringLiteral("deleteTableButton")));
        QVERIFY(dialog());
        QVERIFY(dialog()->findChild<QPushButton*>(QStringLiteral("confirmButton")));
        QCOMPARE(dialog()->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(),
                 QStringLiteral("Sil"));
        const int before = loadsSeen();
        QVERIFY(click(dialog(), QStringLiteral("confirmButton")));
        waitForReload(before);
        QVERIFY(f->server.lastRequest("DELETE", QStringLiteral("/tables/3")));
        // The record is gone from the store too, so the screen is not merely hiding the row.
        QVERIFY(!store().find("tables", 3));
        QVERIFY(snackTexts().isEmpty());
        // One fewer than the nine at the start, which shows that the dashboard follows a change
        // made on another tab.
        QCOMPARE(statValue("totalTablesCard"), QStringLiteral("8"));
    }

    // Changes one end of the range at a time and checks that the other end moves only when the
    // start would pass the end. The button and the info text have to follow each time.
    void bulkDialogKeepsStartBelowEnd() {
        openHome();
        selectTab(AdminHomeScreen::tablesTab);
        QVERIFY(click(view(1), QStringLiteral("addBulkButton")));
        QVERIFY(dialog());
        auto* start = dialog()->findChild<QComboBox*>(QStringLiteral("startNumberCombo"));
        QVERIFY(start);
        auto* end = dialog()->findChild<QComboBox*>(QStringLiteral("endNumberCombo"));
        QVERIFY(end);
        QVERIFY(dialog());
        auto* confirm = dialog()->findChild<QPushButton*>(QStringLiteral("addTablesButton"));
        QVERIFY(confirm);
        // Both lists start at 1, so an index is always one less than its number: index 249 is 250.
        // The count shown is end - start + 1, which for 1 to 10 is 10.
        QCOMPARE(start->count(), 300);
        QCOMPARE(start->currentText(), QStringLiteral("1"));
        QCOMPARE(end->currentText(), QStringLiteral("10"));
        QCOMPARE(labelText(dialog(), QStringLiteral("bulkInfoLabel")),
                 QStringLiteral("10 masa eklenecek (Masa 1 - Masa 10)"));
        QCOMPARE(confirm->text(), QStringLiteral("10 Masa Ekle"));
        QVERIFY(dialog());
        QVERIFY(dialog()->findChild<QComboBox*>(QStringLiteral("bulkCategoryCombo")));
        QCOMPARE(dialog()->findChild<QComboBox*>(QStringLiteral("bulkCategoryCombo"))->itemText(0),
                 QStringLiteral("Kategorisiz"));

        // The start goes to 250 while the end is still 10, so the end is pulled up to 250 and one
        // table remains.
        start->setCurrentIndex(249);
        QCOMPARE(end->currentText(), QStringLiteral("250"));
        QCOMPARE(confirm->text(), QStringLiteral("1 Masa Ekle"));
        QCOMPARE(labelText(dialog(), QStringLiteral("bulkInfoLabel")),
                 QStringLiteral("1 masa eklenecek (Masa 250 - Masa 250)"));
        end->setCurrentIndex(9);  // end 10 pulls the start down to 10
        QCOMPARE(start->currentText(), QStringLiteral("10"));
        start->setCurrentIndex(7);  // start 8, end 10
        end->setCurrentIndex(4);    // end 5
        QCOMPARE(start->currentText(), QStringLiteral("5"));
        QCOMPARE(confirm->text(), QStringLiteral("1 Masa Ekle"));
        QVERIFY(click(dialog(), QStringLiteral("cancelButton")));
        // No wait is needed here: cancelling takes the dialog away at once.
        QVERIFY(!dialog());
        QVERIFY(f->server.requests("POST", QStringLiteral("/tables")).isEmpty());
    }

    // Each row gives the language, the word that the table names start with and the closing
    // message. The word ends up in the stored names, so it is part of the data sent and not only
    // of the display.
    void bulkRun_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("done");
        QTest::newRow("Turkish") << "tr"
                                 << "Masa"
                                 << "3 masa başarıyla oluşturuldu";
        QTest::newRow("English") << "en"
                                 << "Table"
                                 << "3 tables created successfully";
        QTest::newRow("German") << "de"
                                << "Tisch"
                                << "3 Tische erfolgreich erstellt";
    }
    void bulkRun() {
        QFETCH(QString, language);
        QFETCH(QString, word);
        QFETCH(QString, done);
        // The names follow the interface language the administrator uses.
        f.reset();
        // Replaces the Turkish fixture from init(). The new one has its own server and needs its
        // own sign-in.
        f = std::make_unique<AppFixture>(language);
        f->signIn(QStringLiteral("admin"));
        openHome();
        selectTab(AdminHomeScreen::tablesTab);
        QVERIFY(click(view(1), QStringLiteral("addBulkButton")));
        QVERIFY(dialog());
        QVERIFY(dialog()->findChild<QComboBox*>(QStringLiteral("startNumberCombo")));
        // Index 10 is the number 11, and index 12 below is 13, so the run makes three tables.
        dialog()->findChild<QComboBox*>(QStringLiteral("startNumberCombo"))->setCurrentIndex(10);
        QVERIFY(dialog()->findChild<QComboBox*>(QStringLiteral("endNumberCombo")));
        dialog()->findChild<QComboBox*>(QStringLiteral("endNumberCombo"))->setCurrentIndex(12);
        // Index 0 is the entry for no category, so index 3 is the third category and its id, 3, is
        // what the bodies carry.
        dialog()
            ->findChild<QComboBox*>(QStringLiteral("bulkCategoryCombo"))
            ->setCurrentIndex(3);  // Teras
        // Slows each of the three posts by 50 ms. Without it the run could be over before the
        // progress dialog is looked for.
        f->server.injectFault("POST", QStringLiteral("/tables"), Fault::delayed(50));
        const int before = loadsSeen();
        QVERIFY(click(dialog(), QStringLiteral("addTablesButton")));
        // The progress dialog, which a tap outside does not close.
        QTRY_VERIFY(dialog() && dialog()->objectName() == QStringLiteral("bulkProgressDialog"));
        QCOMPARE(labelText(dialog(), QStringLiteral("bulkProgressLabel")),
                 AppLocalizations::of(home)->tablesBeingAdded(3));
        QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(dialog());
        waitForReload(before);
        // The progress dialog is gone by the time the reload has ended.
        QVERIFY(!dialog());
        // Collects the bodies in the order in which they arrived, which has to be the numerical
        // order of the tables.
        QStringList sent;
        for (const auto& request : f->server.requests("POST", QStringLiteral("/tables")))
            sent << QString::fromUtf8(request.body);
        QCOMPARE(sent, (QStringList{
                           QStringLiteral(R"({"name":"%1 11","table_category_id":3})").arg(word),
                           QStringLiteral(R"({"name":"%1 12","table_category_id":3})").arg(word),
                           QStringLiteral(R"({"name":"%1 13","table_category_id":3})").arg(word)}));
        QTRY_COMPARE(snackTexts(), QStringList{done});
        // Nine tables at the start and three new ones.
        QCOMPARE(int(home->tables().size()), 12);
    }

    // The run stops at the first failure. A refused table is not made: the tables before it
    // are counted as made. The fourth's answer cut: it was made too, but only the three that
    // were answered are certain, and the message says the fourth may exist.
    void bulkRunStopsAtTheFirstFailure_data() {
        // Both rows let three posts succeed and spoil the fourth. The refused one is not stored,
        // which leaves 9 + 3 = 12 tables; the one with the cut answer is, which gives 13.
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("tables");
        QTest::newRow("refused") << false << 12;
        QTest::newRow("answer cut") << true << 13;
    }
    void bulkRunStopsAtTheFirstFailure() {
        QFETCH(bool, cut);
        QFETCH(int, tables);
        openHome();
        selectTab(AdminHomeScreen::tablesTab);
        // Captured by reference below, and the connection lasts as long as the server. The run
        // therefore has to be over before this function returns, which the wait for the reload
        // sees to.
        int posted = 0;
        // Injects the fault as soon as the third post is finished, so it meets the fourth. This
        // relies on the tables being sent one after another. Counting the posts also keeps the
        // loads out of it.
        connect(&f->server, &devserver::DevServer::requestFinished, this,
                [this, &posted, cut](const devserver::LoggedRequest& request) {
                    if (request.method == "POST" && request.path == QLatin1String("/tables") &&
                        ++posted == 3)
                        f->server.injectFault(
                            "POST", QStringLiteral("/tables"),
                            cut ? Fault::malformedBody() : Fault::withStatus(500));
                });
        QVERIFY(click(view(1), QStringLiteral("addBulkButton")));
        const int before = loadsSeen();
        QVERIFY(click(dialog(), QStringLiteral("addTablesButton")));  // 1 to 10
        waitForReload(before);
        // Ten tables were asked for and four posts went out, so the remaining six were not tried.
        QCOMPARE(f->server.requests("POST", QStringLiteral("/tables")).size(), 4);
        QCOMPARE(int(store().collection("tables").size()), tables);
        QCOMPARE(snackTexts().size(), 1);
        if (cut) {
            QCOMPARE(snackTexts().first(), AppLocalizations::of(home)->tablesCreatedUncertain(3));
            // The number 4 must not appear, since the message may only count what was confirmed.
            QVERIFY(!snackTexts().first().contains(QStringLiteral("4")));
        } else {
            // The message joins the reason for the stop with what was done before it: it begins
            // with the error and ends with the three tables already created.
            QVERIFY(snackTexts().first().startsWith(
                QStringLiteral("Hata: Injected fault. (durum 500)")));
            QVERIFY(
                snackTexts().first().endsWith(QStringLiteral(" (3 masa başarıyla oluşturuldu)")));
        }
        QVERIFY(!dialog());
        // The lists are loaded again after a failed run as well, so the screen holds what the
        // backend really has in either case.
        QCOMPARE(int(home->tables().size()), tables);
    }

    // The largest run the dialog allows, from 1 to 300.
    void bulkRunOfThreeHundred() {
        openHome();
        selectTab(AdminHomeScreen::tablesTab);
        QVERIFY(click(view(1), QStringLiteral("addBulkButton")));
        QVERIFY(dialog());
        QVERIFY(dialog()->findChild<QComboBox*>(QStringLiteral("endNumberCombo")));
        dialog()->findChild<QComboBox*>(QStringLiteral("endNumberCombo"))->setCurrentIndex(299);
        QVERIFY(dialog()->findChild<QPushButton*>(QStringLiteral("addTablesButton")));
        QCOMPARE(dialog()->findChild<QPushButton*>(QStringLiteral("addTablesButton"))->text(),
                 QStringLiteral("300 Masa Ekle"));
        const int before = loadsSeen();
        QVERIFY(click(dialog(), QStringLiteral("addTablesButton")));
        // The reload comes after the whole run, so its request marks the end of all 300 posts. The
        // usual waiting time may be too short for that many, hence 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(loadsSeen() > before, 15000);
        const auto posts = f->server.requests("POST", QStringLiteral("/tables"));
        QCOMPARE(posts.size(), 300);
        // Checks the order and the names together: post 0 is "Masa 1" and post 299 is "Masa 300".
        for (int i = 0; i < posts.size(); ++i)
            QCOMPARE(posts[i].json()["name"], QStringLiteral("Masa %1").arg(i + 1).toStdString());
        QTRY_COMPARE(snackTexts(), QStringList{QStringLiteral("300 masa başarıyla oluşturuldu")});
    }

    // Adds two categories with the same name and one without a name, and gives table 9 to the
    // first of the two. Rows therefore have to be told apart by id and not by name.
    void categoryRows() {
        Json extra = Json::object();
        extra["restaurant_id"] = 1;
        extra["name"] = "Teras Üst";
        store().insert("table_categories", extra);
        store().insert("table_categories", extra);
        Json unnamed = Json::object();
        unnamed["restaurant_id"] = 1;
        store().insert("table_categories", unnamed);
        (*store().find("tables", 9))["table_category_id"] = 4;
        openHome();
        selectTablesInnerTab(1);
        QWidget* tab = view(1);
        QCOMPARE(labelTexts(tab, QStringLiteral("categoryBadge")),
                 (QStringList{"1", "2", "3", "4", "5", "6"}));
        QStringList colours;
        for (QLabel* badge : visible<QLabel>(tab, QStringLiteral("categoryBadge")))
            colours << badge->property("badgeColor").toString();
        // The colour does not follow from the name, as the two rows called "Teras Üst" differ.
        QCOMPARE(colours,
                 (QStringList{"#6366f1", "#10b981", "#f59e0b", "#f59e0b", "#6366f1", "#10b981"}));
        QCOMPARE(labelTexts(tab, QStringLiteral("categoryNameLabel")),
                 (QStringList{"Salon", "Bahçe", "Teras", "Teras Üst", "Teras Üst", "Kategoriler"}));
        // The figures add up to 5 + 2 + 1 + 1 = 9, all the tables. Only the first "Teras Üst" has
        // one, because tables are counted by category id.
        QCOMPARE(labelTexts(tab, QStringLiteral("tableCountChip")),
                 (QStringList{"5 masa", "2 masa", "1 masa", "1 masa", "0 masa", "0 masa"}));
    }

    // Creates a category and renames the same one. The new record gets the id 4, since the
    // starting data has three.
    void addAndRenameCategory() {
        openHome();
        selectTablesInnerTab(1);
        QVERIFY(click(view(1), QStringLiteral("addNewCategoryButton")));
        QCOMPARE(labelText(dialog(), QStringLiteral("dialogTitle")),
                 QStringLiteral("Yeni Kategori"));
        QVERIFY(dialog());
        auto* name = dialog()->findChild<QLineEdit*>(QStringLiteral("nameField"));
        QVERIFY(name);
        QCOMPARE(name->placeholderText(), QStringLiteral("örn: Bahçe, Salon, Teras"));
        // This dialog shares the name field with the one for tables but has no category list.
        QVERIFY(!dialog()->findChild<QComboBox*>(QStringLiteral("categoryCombo")));
        name->setText(QStringLiteral("  "));
        QVERIFY(click(dialog(), QStringLiteral("addButton")));
        QVERIFY(dialog());
        name->setText(QStringLiteral("VIP"));
        int before = loadsSeen();
        QVERIFY(click(dialog(), QStringLiteral("addButton")));
        waitForReload(before);
        QCOMPARE(body(f->server.lastRequest("POST", QStringLiteral("/table-categories"))),
                 QStringLiteral(R"({"name":"VIP"})"));
        QTRY_COMPARE(snackTexts(), QStringList{QStringLiteral("Kategori oluşturuldu")});
        // After the reload the tables tab is still on the categories.
        selectTab(AdminHomeScreen::tablesTab);
        // A reload must not throw the user back to the first inner tab.
        QCOMPARE(visible<QTabBar>(view(1), QStringLiteral("tablesTabBar")).first()->currentIndex(),
                 1);
        QCOMPARE(visible<QTabBar>(view(1), QStringLiteral("tablesTabBar")).first()->tabText(1),
                 QStringLiteral("Kategoriler (4)"));

        selectTablesInnerTab(1);
        // Removes the message about the creation, so the check at the end speaks of the rename
        // alone.
        ScaffoldMessenger::shownForTests().clear();
        // Index 3 is the fourth row, which is the category just added.
        QVERIFY(click(view(1), QStringLiteral("editCategoryButton"), 3));
        QCOMPARE(labelText(dialog(), QStringLiteral("dialogTitle")),
                 QStringLiteral("Kategori Düzenle"));
        QVERIFY(dialog());
        name = dialog()->findChild<QLineEdit*>(QStringLiteral("nameField"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("VIP"));
        // Unlike the dialog for editing a table, this one gives the name field the focus.
        QTRY_VERIFY(name->hasFocus());
        name->setText(QStringLiteral("   "));
        QVERIFY(click(dialog(), QStringLiteral("saveButton")));
        QVERIFY(dialog());
        // A blank name is refused when renaming too, and the dialog stays open.
        QVERIFY(f->server.requests("PUT", QStringLiteral("/table-categories/4")).isEmpty());
        name->setText(QStringLiteral(" Loca "));
        before = loadsSeen();
        QVERIFY(click(dialog(), QStringLiteral("saveButton")));
        waitForReload(before);
        QCOMPARE(body(f->server.lastRequest("PUT", QStringLiteral("/table-categories/4"))),
                 QStringLiteral(R"({"name":"Loca"})"));
        QVERIFY(snackTexts().isEmpty());
    }

    // Two tables belong to this category and one table has none from the start, so three rows are
    // uncategorised once it is deleted. Deleting a category leaves its tables in place.
    void deleteCategory() {
        openHome();
        selectTablesInnerTab(1);
        QVERIFY(click(view(1), QStringLiteral("deleteCategoryButton"), 1));  // Bahçe
        QCOMPARE(labelText(dialog(), QStringLiteral("dialogTitle")),
                 QStringLiteral("Kategori Sil"));
        QTest::mouseClick(dialog(), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(!dialog());
        QVERIFY(f->server.requests("DELETE", QStringLiteral("/table-categories/2")).isEmpty());
        // The first confirmation was dismissed and sent nothing, so it has to be opened again
        // before it can be confirmed.
        QVERIFY(click(view(1), QStringLiteral("deleteCategoryButton"), 1));
        const int before = loadsSeen();
        QVERIFY(click(dialog(), QStringLiteral("confirmButton")));
        waitForReload(before);
        QVERIFY(f->server.lastRequest("DELETE", QStringLiteral("/table-categories/2")));
        // Its tables now have no category, as the reload shows.
        QCOMPARE(labelTexts(view(1), QStringLiteral("uncategorizedLabel")).size(), 3);
    }

    void cardOpensTheSheetWhichReloadsTheHome() {
        openHome();
        const auto cards = visible<OrderCard>(view(0), QStringLiteral("orderCard"));
        QCOMPARE(cards.size(), 4);
        // The second card belongs to the second active order, which has the id 2.
        QTest::mouseClick(cards[1], Qt::LeftButton);
        auto* modal = f->root()->findChild<OrderDetailModal*>();
        QVERIFY(modal);
        // The sheet acts once it has read the order.
        QTRY_VERIFY(!modal->isBusy());
        QCOMPARE(modal->order()["id"], 2);
        QCOMPARE(labelText(modal, QStringLiteral("sheetTitleLabel")), QStringLiteral("Masa 2"));
        const int before = loadsSeen();
        QVERIFY(click(modal, QStringLiteral("markReadyButton")));
        waitForReload(before);
        // The order stays at its place in the active list, because "ready" is still an open
        // status.
        QCOMPARE(home->activeOrders()[1]["status"], "ready");
        QTRY_VERIFY(
            visible<OrderDetailModal>(f->root(), QStringLiteral("orderDetailModal")).isEmpty());

        // From the orders tab, the closed order opens the same way, read-only.
        selectTab(AdminHomeScreen::ordersTab);
        visible<QTabBar>(view(2), QStringLiteral("ordersTabBar")).first()->setCurrentIndex(1);
        QTest::mouseClick(visible<OrderCard>(view(2), QStringLiteral("orderCard")).first(),
                          Qt::LeftButton);
        // Searches among visible sheets only. The first one may still exist as a hidden child for
        // a while, and a plain findChild() could return it.
        QTRY_VERIFY(
            !visible<OrderDetailModal>(f->root(), QStringLiteral("orderDetailModal")).isEmpty());
        modal = visible<OrderDetailModal>(f->root(), QStringLiteral("orderDetailModal")).first();
        QCOMPARE(modal->order()["id"], 5);
        // A closed order offers no way to cancel it.
        QVERIFY(visible<QPushButton>(modal, QStringLiteral("cancelOrderButton")).isEmpty());
    }

    void refreshKeepsTheTabsOnScreen() {
        openHome();
        selectTab(AdminHomeScreen::ordersTab);
        visible<QTabBar>(view(2), QStringLiteral("ordersTabBar")).first()->setCurrentIndex(1);
        // Remembers the page widget itself, so the comparison further down can tell a kept page
        // from a rebuilt one that looks the same.
        const QPointer<QWidget> ordersView = view(2);
        // The delay keeps the refresh going long enough for the checks made during it.
        f->server.injectFault("GET", QStringLiteral("/tables"), Fault::delayed(200));
        const int before = loadsSeen();
        QVERIFY(click(home, QStringLiteral("refreshButton")));
        // While it fetches, the tab stays as it was, not the loading page.
        QVERIFY(home->isLoading());
        QVERIFY(visible<QWidget>(home, QStringLiteral("adminLoading")).isEmpty());
        QCOMPARE(visible<QWidget>(home, QStringLiteral("ordersView")).size(), 1);
        QVERIFY(!visible<QWidget>(home, QStringLiteral("bottomNavigationBar")).isEmpty());
        waitForReload(before);
        QCOMPARE(home->selectedTab(), int(AdminHomeScreen::ordersTab));
        QCOMPARE(view(2), ordersView.data());
        QCOMPARE(visible<QTabBar>(view(2), QStringLiteral("ordersTabBar")).first()->currentIndex(),
                 1);
        // One request from the first load and one from the refresh, so a single click does not
        // fetch twice.
        QCOMPARE(f->server.requests("GET", QStringLiteral("/tables")).size(), 2);
    }

    // What a refresh makes again: the cards of changed orders alone; the other cards, the
    // tabs and the settings keep their widgets, and the figures follow the new lists.
    void refreshRemakesOnlyChangedCards_data() {
        // Each row names a change in the store, the number of cards it may rebuild and the active
        // figure expected afterwards. A removed order builds nothing, while a new one needs two
        // cards, one on the dashboard and one in the orders tab.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("cardsMade");
        QTest::addColumn<QString>("activeFigure");
        QTest::newRow("nothing changed") << QString() << 0 << QStringLiteral("4");
        QTest::newRow("a table renamed") << QStringLiteral("table") << 0 << QStringLiteral("4");
        // Order 2 has a card on the dashboard and one in the orders tab.
        QTest::newRow("one order changed") << QStringLiteral("order") << 2 << QStringLiteral("4");
        QTest::newRow("one order gone") << QStringLiteral("gone") << 0 << QStringLiteral("3");
        QTest::newRow("one order added") << QStringLiteral("added") << 2 << QStringLiteral("5");
    }

    void refreshRemakesOnlyChangedCards() {
        QFETCH(QString, change);
        QFETCH(int, cardsMade);
        QFETCH(QString, activeFigure);
        openHome();
        // Guarded pointers to all cards, hidden ones included. A card destroyed by the refresh
        // reads as null afterwards.
        QList<QPointer<OrderCard>> cards;
        for (OrderCard* card : home->findChildren<OrderCard*>()) cards << card;
        // Four active orders with a card in each of two places make eight. Fewer would mean that
        // the orders tab was not built and the test could not see what happens to it.
        QVERIFY(cards.size() >= 8);
        QList<QPointer<QWidget>> views;
        for (int tab = 0; tab < 4; ++tab) views << view(tab);
        // Only the difference from this count matters, since the first load has already built
        // cards.
        const int built = home->cardsBuilt();

        if (change == QLatin1String("table")) {
            (*store().find("tables", 9))["name"] = "Bar Yeni";
        } else if (change == QLatin1String("order")) {
            store().find("orders", 2)->at("status") = "ready";
        } else if (change == QLatin1String("gone")) {
            store().find("orders", 2)->at("status") = "cancelled";
        } else if (change == QLatin1String("added")) {
            addOrder(7, "pending");  // a table without orders: no other record changes
        }
        const int before = loadsSeen();
        QVERIFY(click(home, QStringLiteral("refreshButton")));
        waitForReload(before);

        QCOMPARE(home->cardsBuilt() - built, cardsMade);
        // All four pages have to be the same widgets as before, whatever the change was.
        for (int tab = 0; tab < 4; ++tab) QCOMPARE(view(tab), views[tab].data());
        for (const QPointer<OrderCard>& card : cards) {
            // Only the cards of order 2 may go; every other one is the same widget.
            if (change == QLatin1String("order") || change == QLatin1String("gone")) {
                // A destroyed card can no longer say which order it had, so it is passed over
                // here. The count of built cards above still limits how many can have been
                // replaced.
                if (!card || card->order()["id"] == 2) continue;
            }
            QVERIFY(card);
        }
        QCOMPARE(statValue("activeOrdersCard"), activeFigure);
        if (change == QLatin1String("table"))
            QVERIFY(labelTexts(view(1), QStringLiteral("tableNameLabel"))
                        .contains(QStringLiteral("Bar Yeni")));
        // The dashboard shows one card per active order, top to bottom in the answer's order.
        QList<OrderCard*> shown = visible<OrderCard>(view(0), QStringLiteral("orderCard"));
        // The search returns widgets in tree order, and a card that was remade may sit elsewhere
        // in the tree than on screen. Sorting by the vertical position within the page gives the
        // order a person sees.
        std::sort(shown.begin(), shown.end(), [this](OrderCard* a, OrderCard* b) {
            return a->mapTo(view(0), QPoint()).y() < b->mapTo(view(0), QPoint()).y();
        });
        QList<qint64> shownIds, activeIds;
        for (OrderCard* card : shown) shownIds << card->order()["id"].get<qint64>();
        for (const Json& order : home->activeOrders()) activeIds << order["id"].get<qint64>();
        QCOMPARE(shownIds, activeIds);
    }

    // The person's place survives a refresh and a change made in the order sheet: the tab,
    // the inner tab and how far the list was scrolled.
    void placeSurvivesAReload_data() {
        QTest::addColumn<bool>("fromSheet");
        QTest::newRow("refresh button") << false;
        QTest::newRow("change in the order sheet") << true;
    }

    void placeSurvivesAReload() {
        QFETCH(bool, fromSheet);
        // Thirty added orders and four existing ones make a list long enough to scroll.
        for (int i = 0; i < 30; ++i) addOrder(1 + i % 9, "pending");
        openHome();
        selectTab(AdminHomeScreen::ordersTab);
        auto* list = visible<QScrollArea>(view(2), QStringLiteral("activeOrdersList")).first();
        QScrollBar* bar = list->verticalScrollBar();
        // The range has to be clearly larger than 500 before the bar is set, because QScrollBar
        // cuts a value beyond its maximum.
        QTRY_VERIFY(bar->maximum() > 600);
        bar->setValue(500);
        QTRY_VERIFY(!visible<OrderCard>(list, QStringLiteral("orderCard")).isEmpty());
        // Kept to show that the list is the same widget after the reload. The scroll bar fetched
        // above also remains usable only if it is.
        const QPointer<QScrollArea> listBefore = list;

        const int before = loadsSeen();
        if (fromSheet) {
            // A card in view, past the top of the list: its order starts preparing.
            OrderCard* shown = nullptr;
            for (OrderCard* card : visible<OrderCard>(list, QStringLiteral("orderCard"))) {
                // The card's rectangle in the coordinates of the viewport. Only a card that lies
                // wholly inside is taken, so a click in its middle hits something the user can
                // see.
                const QRect inView(card->mapTo(list->viewport(), QPoint()), card->size());
                // The order has to be pending, as the sheet is then expected to offer the button
                // that starts preparing.
                if (card->order()["status"] == "pending" &&
                    list->viewport()->rect().contains(inView)) {
                    shown = card;
                    break;
                }
            }
            QVERIFY(shown);
            QTest::mouseClick(shown, Qt::LeftButton);
            QTRY_VERIFY(!visible<OrderDetailModal>(f->root(), QStringLiteral("orderDetailModal"))
                             .isEmpty());
            auto* modal =
                visible<OrderDetailModal>(f->root(), QStringLiteral("orderDetailModal")).first();
            // The sheet acts once it has read the order.
            QTRY_VERIFY(!modal->isBusy());
            QVERIFY(click(modal, QStringLiteral("startPreparingButton")));
        } else {
            QVERIFY(click(home, QStringLiteral("refreshButton")));
        }
        waitForReload(before);

        QCOMPARE(home->selectedTab(), int(AdminHomeScreen::ordersTab));
        QCOMPARE(visible<QScrollArea>(view(2), QStringLiteral("activeOrdersList")).first(),
                 listBefore.data());
        QCOMPARE(visible<QTabBar>(view(2), QStringLiteral("ordersTabBar")).first()->currentIndex(),
                 0);
        // Runs layout work left over from the reload first, because that is what could still move
        // the list.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 500);
        if (fromSheet)
            QTRY_VERIFY(
                visible<OrderDetailModal>(f->root(), QStringLiteral("orderDetailModal")).isEmpty());
    }

    void failedLoadKeepsTheLists() {
        openHome();
        // A copy taken before the refresh, to compare with the whole list afterwards.
        const Json tablesBefore = home->tables();
        // Only the orders fail. The tables answer is good and carries the new name set below, so
        // taking over each answer as it arrives would show up as a changed list.
        f->server.injectFault("GET", QStringLiteral("/orders"), Fault::withStatus(500));
        (*store().find("tables", 9))["name"] = "Bar Yeni";
        const int before = loadsSeen();
        QVERIFY(click(home, QStringLiteral("refreshButton")));
        waitForReload(before);
        QCOMPARE(home->tables(), tablesBefore);  // nothing of the failed load is taken
        QCOMPARE(int(home->activeOrders().size()), 4);
        QTRY_COMPARE(snackTexts().size(), 1);
        QVERIFY(snackTexts().first().startsWith(
            QStringLiteral("Veri yüklenemedi: Injected fault. (durum 500)")));
        QCOMPARE(statValue("totalTablesCard"), QStringLiteral("9"));
    }

    // The counterpart to a failed request: here all four requests succeed, and reading the second
    // answer is what stops. What was read before that point is kept.
    void wrongShapeStopsWhereItIs() {
        openHome();
        // The categories come as a map: the tables before them are taken, the orders after
        // them are not.
        f->server.injectFault("GET", QStringLiteral("/table-categories"),
                              Fault::withStatus(200, Json::parse(R"({"categories":{"id":1}})")));
        (*store().find("tables", 9))["name"] = "Bar Yeni";
        // With this order cancelled the backend has three active orders. The four still listed at
        // the end show that the new orders were not read.
        store().find("orders", 1)->at("status") = "cancelled";
        const int before = loadsSeen();
        QVERIFY(click(home, QStringLiteral("refreshButton")));
        waitForReload(before);
        QVERIFY(QString::fromStdString(home->tables().dump()).contains(QStringLiteral("Bar Yeni")));
        // The old categories stay in place; the unusable answer does not clear them.
        QCOMPARE(int(home->tableCategories().size()), 3);
        QCOMPARE(int(home->activeOrders().size()), 4);
        QTRY_COMPARE(snackTexts().size(), 1);
        QVERIFY(snackTexts().first().startsWith(QStringLiteral("Veri yüklenemedi: ")));
    }

    void resultsAfterTheScreenAreDropped() {
        // Held until the screen is gone, however long leaving takes.
        f->server.injectFault("GET", QStringLiteral("/tables"), Fault::heldAnswer());
        // openHome() would wait in vain, since this load cannot end while one of its answers is
        // held.
        home = qobject_cast<AdminHomeScreen*>(f->go(QStringLiteral("/admin")));
        QTRY_COMPARE(f->server.requests().size(), 4);
        // The request has reached the backend and waits for its answer, so the screen is left in
        // the middle of a load.
        QTRY_COMPARE(f->server.heldAnswerCount(), 1);
        f->go(QStringLiteral("/phone-login"));
        // The screen has to be destroyed before the answer is released. Otherwise the answer would
        // still find its receiver.
        QTRY_VERIFY(!home);
        f->releaseHeldAnswers();
        // The held answer did go out with status 200 after the screen was gone, so the case was
        // really reached. It caused no crash and no message.
        QCOMPARE(f->server.requests("GET", QStringLiteral("/tables")).first().status, 200);
        QVERIFY(snackTexts().isEmpty());
    }

    // Checks which stored entries signing out removes: the token and the two user entries go, and
    // an unrelated one remains. A sign-out that emptied the whole store would fail on the last of
    // them.
    void signOutForgetsTheSignIn() {
        f->secureStore.values.insert(QStringLiteral("user_role"), QStringLiteral("admin"));
        f->secureStore.values.insert(QStringLiteral("user_data"), QStringLiteral("{}"));
        f->secureStore.values.insert(QStringLiteral("saved_other"), QStringLiteral("kept"));
        openHome();
        QVERIFY(click(home, QStringLiteral("logoutButton")));
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("auth_token")));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("user_role")));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("user_data")));
        QVERIFY(f->secureStore.values.contains(QStringLiteral("saved_other")));
        // Nothing else goes to the backend.
        QVERIFY(f->server.requests("POST", QStringLiteral("/logout")).isEmpty());
    }

    // Signing out has to leave the screen even when the secure store does not work.
    void signOutWithALockedKeyring() {
        openHome();
        // Set once the screen is open, so that the sign-out and not the loading meets the failing
        // store.
        f->secureStore.failing = true;
        QVERIFY(click(home, QStringLiteral("logoutButton")));
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots as
// tests. The include after it is needed because a class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_MAIN(TestAdminHome)
#include "tst_admin_home.moc"

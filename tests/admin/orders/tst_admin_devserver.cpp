// The stand-in backend's tables, table categories, orders, bill closing and picker menu, as
// the administrator's screens use them.

#include "devserver/orders_logic.h"

#include <QtTest>

#include "devserver_fixture.h"

using devserver::DevServer;
using devserver::Fault;
using devserver::Json;
using devserver::TestClient;
using testing::DevServerFixture;

// Sends requests to a development server and checks two sides of it: the reply's status and JSON,
// and the rows in the server's store, which are read directly without a request. init() starts a
// server before each case and each data row, and cleanup() stops it, so counts such as 9 tables or
// 4 open orders are those of the seeded data and no case depends on what another one wrote.
// QObject has to stay the first base class, because moc requires it where a class has several.
class TestAdminDevServer : public QObject, private DevServerFixture {
    Q_OBJECT

    Json* storedOrder(qint64 id) { return server->store().find("orders", id); }
    // The pointer leads to the live row in the store and is null once the row is gone, which the
    // deletion checks use. The tests look a row up again after a request that changes it.
    Json* storedTable(qint64 id) { return server->store().find("tables", id); }
    // The table must exist, since the pointer is used unchecked. A row without a status gives an
    // empty string, which matches none of the expected words.
    std::string tableStatus(qint64 id) { return storedTable(id)->value("status", std::string()); }

    // Moves the store's clock on, so "updated_at" can be seen to change.
    void advanceClock(int seconds) {
        // The moment is worked out once and captured by value, so the new clock stands still at
        // it. A stamp written during a request then equals nowStamp() read after the reply, even
        // if real seconds pass in between.
        const QDateTime at = server->store().now().addSecs(seconds);
        server->store().setClock([at] { return at; });
    }

private Q_SLOTS:
    // Qt Test skips the test body when a check fails in init(), so the bodies can use client and
    // server without testing them first.
    void init() { QVERIFY(startServer()); }
    void cleanup() { stopServer(); }

    // Reads the seeded tables in list order. The first has a category and an open order, the last
    // has no category, so both forms of the category key are covered.
    void tablesCarryTheirCategory() {
        const auto reply = client->get("/tables");
        QCOMPARE(reply.status, 200);
        const Json tables = reply.json()["tables"];
        QCOMPARE(int(tables.size()), 9);
        QCOMPARE(tables[0]["name"], "Masa 1");
        QCOMPARE(tables[0]["category"]["name"], "Salon");
        QCOMPARE(tables[0]["status"], "occupied");
        // "Bar" has no category: the key is there, as null.
        QCOMPARE(tables[8]["name"], "Bar");
        QVERIFY(tables[8]["category"].is_null());
        QVERIFY(tables[8]["table_category_id"].is_null());
    }

    // The clock is moved first, so that updated_at has to come from this request and not from the
    // seeding. The name is sent with blanks on both sides and must come back trimmed.
    void createTable() {
        advanceClock(60);
        const auto reply =
            client->post("/tables", Json{{"name", "  Masa 10 "}, {"table_category_id", 2}});
        QCOMPARE(reply.status, 201);
        const Json table = reply.json()["table"];
        QCOMPARE(table["name"], "Masa 10");
        QCOMPARE(table["category"]["name"], "Bahçe");
        QCOMPARE(table["status"], "available");
        QCOMPARE(table["number"], 10);
        // Stamps are compared as text in the store's own format, which works because the clock
        // stands still between the request and this line.
        QCOMPARE(table["updated_at"], devserver::nowStamp(server->store()));
        QCOMPARE(table["restaurant_id"], 1);

        // An explicit null is a valid choice of no category and gives 201, unlike the number of a
        // category that does not exist, which is refused further down.
        const auto none =
            client->post("/tables", Json{{"name", "Bar 2"}, {"table_category_id", nullptr}});
        QCOMPARE(none.status, 201);
        QVERIFY(none.json()["table"]["category"].is_null());
    }

    // Every row breaks one rule and names the field that the errors object must hold a key for.
    // The text "1" is refused although a category 1 exists, so numbers sent as text are not
    // converted.
    void createTableRejects_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("field");
        QTest::newRow("blank name")
            << QByteArray(R"({"name":"   ","table_category_id":null})") << "name";
        QTest::newRow("no name") << QByteArray(R"({"table_category_id":1})") << "name";
        QTest::newRow("name not text") << QByteArray(R"({"name":5})") << "name";
        QTest::newRow("unknown category")
            << QByteArray(R"({"name":"X","table_category_id":99})") << "table_category_id";
        QTest::newRow("category not a number")
            << QByteArray(R"({"name":"X","table_category_id":"1"})") << "table_category_id";
    }
    // The body goes out as raw bytes, so a row can leave a key out or give it the wrong type. A
    // refusal must also leave the store alone: the count stays at the 9 seeded tables.
    void createTableRejects() {
        QFETCH(QByteArray, body);
        QFETCH(QString, field);
        const auto reply = client->send("POST", "/tables", body, "application/json");
        QCOMPARE(reply.status, 422);
        QVERIFY(reply.json()["errors"].contains(field.toStdString()));
        QCOMPARE(int(server->store().collection("tables").size()), 9);
    }

    // Runs one table through rename, new category and deletion, in that order, because the later
    // steps need the row the earlier ones leave. Unknown ids give 404, while a table that exists
    // but may not be deleted gives 422.
    void updateAndDeleteTable() {
        advanceClock(30);
        auto reply =
            client->put("/tables/3", Json{{"name", "Pencere"}, {"table_category_id", nullptr}});
        QCOMPARE(reply.status, 200);
        QCOMPARE((*storedTable(3))["name"], "Pencere");
        QVERIFY((*storedTable(3))["table_category_id"].is_null());
        QCOMPARE((*storedTable(3))["updated_at"], devserver::nowStamp(server->store()));

        // The same name is sent again with another category, so the reply must show the category
        // looked up for the new number and not the null stored just before.
        reply = client->put("/tables/3", Json{{"name", "Pencere"}, {"table_category_id", 3}});
        QCOMPARE(reply.json()["table"]["category"]["name"], "Teras");

        QCOMPARE(client->put("/tables/77", Json{{"name", "X"}}).status, 404);
        QCOMPARE(client->del("/tables/3").status, 200);
        QVERIFY(!storedTable(3));
        // A second deletion finds nothing, so a repeated request is answered 404 instead of a
        // second success.
        QCOMPARE(client->del("/tables/3").status, 404);
        // A table with an open order stays.
        QCOMPARE(client->del("/tables/1").status, 422);
        QVERIFY(storedTable(1));
    }

    // Creates, renames and deletes categories. The id of the new one is taken from the reply and
    // not assumed, so the rename does not depend on how many categories are seeded.
    void tableCategories() {
        auto reply = client->get("/table-categories");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json()["categories"][0]["name"], "Salon");
        // tables_count is worked out by the server from the tables that name the category; five of
        // the nine seeded tables belong to this one.
        QCOMPARE(reply.json()["categories"][0]["tables_count"], 5);

        reply = client->post("/table-categories", Json{{"name", " VIP "}});
        QCOMPARE(reply.status, 201);
        const qint64 id = reply.json()["category"]["id"].get<qint64>();
        QCOMPARE(reply.json()["category"]["name"], "VIP");
        QCOMPARE(client->post("/table-categories", Json{{"name", " "}}).status, 422);

        QCOMPARE(client->put(QStringLiteral("/table-categories/%1").arg(id), Json{{"name", "Loca"}})
                     .status,
                 200);
        QCOMPARE((*server->store().find("table_categories", id))["name"], "Loca");

        // Deleting a category leaves its tables without one.
        QCOMPARE(client->del("/table-categories/2").status, 200);
        QVERIFY(!server->store().find("table_categories", 2));
        // Table 6 belonged to the deleted category. The stored row and the list are both checked,
        // as the list builds its category object from the row's number; index 5 is table 6.
        QVERIFY((*storedTable(6))["table_category_id"].is_null());
        QVERIFY(client->get("/tables").json()["tables"][5]["category"].is_null());
        QCOMPARE(client->del("/table-categories/2").status, 404);
    }

    void orderLists_data() {
        QTest::addColumn<bool>("paginated");
        QTest::newRow("list") << false;
        QTest::newRow("paginated") << true;
    }
    // The server can answer a list as a bare array or as an object with the rows under "data".
    // Both rows of the data table expect the same orders in the same order; only the wrapping may
    // differ.
    void orderLists() {
        QFETCH(bool, paginated);
        devserver::setOrderListForm(server->store(), paginated ? devserver::OrderListForm::paginated
                                                               : devserver::OrderListForm::list);
        const Json active = client->get("/orders?active=true").json()["orders"];
        const Json closed = client->get("/orders?status=closed").json()["orders"];
        // Unwraps the paginated form, so that the checks below can be written once for both.
        const Json activeList = paginated ? active["data"] : active;
        const Json closedList = paginated ? closed["data"] : closed;
        QCOMPARE(active.is_object(), paginated);
        QCOMPARE(int(activeList.size()), 4);
        QCOMPARE(int(closedList.size()), 1);
        if (paginated) QCOMPARE(active["total"], 4);
        // Newest first, each with its table, lines with products, and staff member.
        QCOMPARE(activeList[0]["id"], 1);
        QCOMPARE(activeList[0]["table"]["name"], "Masa 1");
        QCOMPARE(activeList[0]["table"]["category"]["name"], "Salon");
        QCOMPARE(activeList[0]["items"][0]["product"]["name"], "Adana Kebap");
        // An order nobody on the staff took has the user key with null, as a table without a
        // category has its key.
        QVERIFY(activeList[0]["user"].is_null());
        QCOMPARE(activeList[1]["user"]["name"], "Ali Demir");
        QCOMPARE(closedList[0]["status"], "closed");
    }

    void orderDetail_data() {
        QTest::addColumn<bool>("flat");
        QTest::newRow("wrapped") << false;
        QTest::newRow("flat") << true;
    }
    // The detail route has two forms too: the order under an "order" key, or its fields at the top
    // level. The check for that key makes sure the chosen form was really sent.
    void orderDetail() {
        QFETCH(bool, flat);
        devserver::setOrderDetailForm(server->store(), flat ? devserver::OrderDetailForm::flat
                                                            : devserver::OrderDetailForm::wrapped);
        const auto reply = client->get("/orders/4");
        QCOMPARE(reply.status, 200);
        const Json order = flat ? reply.json() : reply.json()["order"];
        QCOMPARE(reply.json().contains("order"), !flat);
        QCOMPARE(order["id"], 4);
        QCOMPARE(int(order["items"].size()), 2);
        QCOMPARE(client->get("/orders/999").status, 404);
    }

    // The order is put straight into the store as pending, so it would count as active if the
    // restaurant were not looked at. It is answered 404, like an order that does not exist, and
    // the active list stays at 4.
    void otherRestaurantsOrdersAreHidden() {
        Json foreign = Json::object();
        foreign["restaurant_id"] = 2;
        foreign["status"] = "pending";
        foreign["items"] = Json::array();
        const qint64 id = server->store().insert("orders", foreign);
        QCOMPARE(client->get(QStringLiteral("/orders/%1").arg(id)).status, 404);
        QCOMPARE(int(client->get("/orders?active=true").json()["orders"].size()), 4);
    }

    // Closing is refused here with 422 because an order is closed through /cash/close, where a
    // payment method is required. Unknown and empty words get the same answer.
    void statusChanges_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("expected");
        QTest::newRow("preparing") << "preparing" << 200;
        QTest::newRow("ready") << "ready" << 200;
        QTest::newRow("served") << "served" << 200;
        QTest::newRow("confirmed") << "confirmed" << 200;
        QTest::newRow("cancelled") << "cancelled" << 200;
        QTest::newRow("closed is for the bill") << "closed" << 422;
        QTest::newRow("unknown word") << "lost" << 422;
        QTest::newRow("empty") << "" << 422;
    }
    // Order 1 is pending at the start and is the only open order on table 1. A refused word must
    // leave it pending, and the early return skips the checks that hold for an accepted change.
    void statusChanges() {
        QFETCH(QString, status);
        QFETCH(int, expected);
        advanceClock(120);
        const auto reply = client->put("/orders/1/status", Json{{"status", status.toStdString()}});
        QCOMPARE(reply.status, expected);
        if (expected != 200) {
            QCOMPARE((*storedOrder(1))["status"], "pending");
            return;
        }
        QCOMPARE((*storedOrder(1))["status"], status.toStdString());
        QCOMPARE((*storedOrder(1))["updated_at"], devserver::nowStamp(server->store()));
        QCOMPARE(reply.json()["order"]["status"], status.toStdString());
        // Cancelling the only open order frees the table.
        QCOMPARE(tableStatus(1), status == QLatin1String("cancelled") ? "available" : "occupied");
    }

    // Order 5 is closed and order 6 is cancelled. Both states are final: a new status, a new line,
    // a new quantity and the removal of a line are all answered 422.
    void closedOrdersDoNotChange() {
        QCOMPARE(client->put("/orders/5/status", Json{{"status", "preparing"}}).status, 422);
        QCOMPARE(client->post("/orders/5/items", Json{{"product_id", 1}, {"quantity", 1}}).status,
                 422);
        QCOMPARE(client->put("/orders/6/items/11", Json{{"quantity", 2}}).status, 422);
        QCOMPARE(client->del("/orders/6/items/11").status, 422);
    }

    void lines() {
        advanceClock(10);
        // A product already on a line the kitchen has not started joins that line.
        auto reply = client->post("/orders/1/items", Json{{"product_id", 13}, {"quantity", 1}});
        QCOMPARE(reply.status, 201);
        QCOMPARE(reply.json()["item"]["id"], 2);
        QCOMPARE(reply.json()["item"]["quantity"], 3);
        QCOMPARE(reply.json()["order"]["updated_at"], devserver::nowStamp(server->store()));
        // A new product makes a new line priced as the menu has it now.
        reply = client->post("/orders/1/items", Json{{"product_id", 1}, {"quantity", 1}});
        QCOMPARE(reply.status, 201);
        const Json line = reply.json()["item"];
        // Line ids run on across all orders: the seeded ones end at 11, on order 6, so the next is
        // 12.
        QCOMPARE(line["id"], 12);
        QCOMPARE(line["unit_price"], "45.00");
        QCOMPARE(line["name"], "Mercimek Çorbası");
        QCOMPARE(line["product"]["name"], "Mercimek Çorbası");
        // On order 2 the soup is being prepared: adding more makes a line of its own.
        reply = client->post("/orders/2/items", Json{{"product_id", 1}, {"quantity", 1}});
        QCOMPARE(int(reply.json()["order"]["items"].size()), 3);

        QCOMPARE(client->post("/orders/1/items", Json{{"product_id", 999}, {"quantity", 1}}).status,
                 422);
        QCOMPARE(client->post("/orders/1/items", Json{{"product_id", 1}, {"quantity", 0}}).status,
                 422);
        QCOMPARE(client->post("/orders/1/items", Json{{"product_id", 1}}).status, 422);

        QCOMPARE(client->put("/orders/1/items/1", Json{{"quantity", 5}}).status, 200);
        QCOMPARE(storedOrder(1)->at("items")[0]["quantity"], 5);
        // Zero is refused and does not remove the line; removal has its own DELETE request. The
        // text "2" is refused as well.
        QCOMPARE(client->put("/orders/1/items/1", Json{{"quantity", 0}}).status, 422);
        QCOMPARE(client->put("/orders/1/items/1", Json{{"quantity", "2"}}).status, 422);
        QCOMPARE(client->put("/orders/1/items/999", Json{{"quantity", 2}}).status, 404);

        QCOMPARE(client->del("/orders/1/items/1").status, 200);
        QCOMPARE(int(storedOrder(1)->at("items").size()), 2);
        QCOMPARE(client->del("/orders/1/items/1").status, 404);
    }

    // Closing takes two requests to the same route: the first closes the bill, the second, once a
    // receipt is printed, adds its number. The cases follow that order, with the clock moved
    // between them to tell the two stamps apart.
    void closeBillThenReportReceipt() {
        advanceClock(300);
        auto reply = client->post("/cash/close/4", Json{{"payment_method", "card"}});
        QCOMPARE(reply.status, 200);
        Json& order = *storedOrder(4);
        QCOMPARE(order["status"], "closed");
        QCOMPARE(order["payment_method"], "card");
        // The key must be absent and not merely empty, since no receipt has been reported yet.
        QVERIFY(!order.contains("fiscal_receipt_no"));
        QCOMPARE(order["updated_at"], devserver::nowStamp(server->store()));
        QCOMPARE(tableStatus(6), "available");
        QCOMPARE(reply.json()["order"]["status"], "closed");

        // Closing again without a receipt is refused; the report of a receipt is recorded.
        QCOMPARE(client->post("/cash/close/4", Json{{"payment_method", "card"}}).status, 422);
        advanceClock(5);
        reply = client->post("/cash/close/4", Json{{"payment_method", "card"},
                                                   {"fiscal_receipt_no", "0042"},
                                                   {"fiscal_status", "success"}});
        QCOMPARE(reply.status, 200);
        QCOMPARE((*storedOrder(4))["fiscal_receipt_no"], "0042");
        QCOMPARE((*storedOrder(4))["fiscal_status"], "success");
        QCOMPARE((*storedOrder(4))["updated_at"], devserver::nowStamp(server->store()));
        // One seeded closed order and the one closed here make two.
        QCOMPARE(int(client->get("/orders?status=closed").json()["orders"].size()), 2);
    }

    void closeBillRejects_data() {
        QTest::addColumn<qint64>("order");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("no method") << qint64(4) << QByteArray("{}") << 422;
        QTest::newRow("unknown method")
            << qint64(4) << QByteArray(R"({"payment_method":"voucher"})") << 422;
        QTest::newRow("receipt number not text")
            << qint64(4) << QByteArray(R"({"payment_method":"cash","fiscal_receipt_no":42})")
            << 422;
        QTest::newRow("cancelled order")
            << qint64(6) << QByteArray(R"({"payment_method":"cash"})") << 422;
        QTest::newRow("unknown order")
            << qint64(99) << QByteArray(R"({"payment_method":"cash"})") << 404;
    }
    // Whichever order a row aims at, order 4 is checked afterwards: a refused close must leave it
    // served, and one aimed at another order must not touch it.
    void closeBillRejects() {
        QFETCH(qint64, order);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const auto reply = client->send("POST", QStringLiteral("/cash/close/%1").arg(order), body,
                                        "application/json");
        QCOMPARE(reply.status, status);
        QCOMPARE((*storedOrder(4))["status"], "served");
    }

    // A table's state depends on whether any open order is left on it, not on the last order to
    // change. Closing a bill and cancelling an order both have to work it out again.
    void tableFollowsOpenOrders() {
        // Two open orders on one table: closing one keeps the table occupied.
        Json second = Json::object();
        second["restaurant_id"] = 1;
        second["table_id"] = 6;
        second["status"] = "pending";
        second["items"] = Json::array();
        const qint64 id = server->store().insert("orders", second);
        QCOMPARE(client->post("/cash/close/4", Json{{"payment_method", "cash"}}).status, 200);
        QCOMPARE(tableStatus(6), "occupied");
        QCOMPARE(
            client->put(QStringLiteral("/orders/%1/status").arg(id), Json{{"status", "cancelled"}})
                .status,
            200);
        QCOMPARE(tableStatus(6), "available");
    }

    // Reads the menu the way the picker does: categories with their product counts, products with
    // their category, and products narrowed to one category by the query.
    void pickerMenu() {
        const Json categories = client->get("/categories").json()["categories"];
        QCOMPARE(int(categories.size()), 6);
        QCOMPARE(categories[0]["name"], "Başlangıçlar");
        QVERIFY(categories[0]["products_count"].get<int>() > 0);
        const Json products = client->get("/products").json()["products"];
        QCOMPARE(int(products.size()), 16);
        QCOMPARE(products[0]["category"]["name"], "Başlangıçlar");
        QVERIFY(products[0].contains("price"));
        QVERIFY(products[0].contains("category_id"));
        const Json drinks = client->get("/products?category_id=5").json()["products"];
        for (const Json& p : drinks) QCOMPARE(p["category_id"], 5);
    }

    // An injected 500 is answered in place of the route, so the order stays served. A dropped
    // connection has no HTTP status at all, and the test client reports it as 0.
    void faultsApply() {
        server->injectFault("POST", "/cash/close/<id>", Fault::withStatus(500));
        QCOMPARE(client->post("/cash/close/4", Json{{"payment_method", "cash"}}).status, 500);
        QCOMPARE((*storedOrder(4))["status"], "served");
        server->clearFaults();
        server->injectFault("GET", "/orders", Fault::droppedConnection());
        QCOMPARE(client->get("/orders?active=true").status, 0);
    }
};

// The guiless form starts a QCoreApplication, which is enough for the server and its client and
// needs no display. The moc file is included below because a Q_OBJECT class defined in a .cpp file
// needs its generated code in the same file.
QTEST_GUILESS_MAIN(TestAdminDevServer)
#include "tst_admin_devserver.moc"

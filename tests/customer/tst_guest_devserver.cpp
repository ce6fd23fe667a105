// The devserver's guest routes: the public menu of a QR code and the guest's order.

#include <QtTest>

#include "devserver/server.h"
#include "devserver/test_client.h"

using devserver::DevServer;
using devserver::Json;
using devserver::TestClient;

namespace {

// Returns the keys in the order the object yields them. The expected lists are not alphabetical
// (id, name, icon), so they hold only while Json keeps the order in which the fields were written.
QStringList keysOf(const Json& object) {
    QStringList keys;
    for (const auto& [key, value] : object.items()) keys << QString::fromStdString(key);
    return keys;
}

// The text is spliced in as it is, so it must be a whole JSON array, brackets included:
// [{"product_id": 1, "quantity": 1}] becomes {"items": [...], "notes": null}.
Json order(const char* items) {
    return Json::parse(std::string(R"({"items": )") + items + R"(, "notes": null})");
}

}  // namespace

// Requests go over HTTP through client, while the effects are read straight from the server's
// store. Each test gets a new server, so an order placed or a flag changed in one test does not
// show in the next.
class TestGuestDevserver : public QObject {
    Q_OBJECT
    std::unique_ptr<DevServer> server;
    // Made from *server, hence declared after it and reset before it in cleanup(): the client goes
    // first.
    std::unique_ptr<TestClient> client;

    // Counts in the store rather than over HTTP. Taken before and after a refused request, it
    // shows that the refusal left no order behind.
    size_t orderCount() { return server->store().collection("orders").size(); }

private Q_SLOTS:
    void init() {
        server = std::make_unique<DevServer>();
        // A result of 0 counts as a failed start. When a check fails in init(), Qt Test does not
        // run the test function, so no test goes on without a server.
        QVERIFY(server->start() != 0);
        client = std::make_unique<TestClient>(*server);
    }
    void cleanup() {
        client.reset();
        server.reset();
    }

    void theMenuOfATableCode() {
        const auto reply = client->get(QStringLiteral("/menu/masa-1"));
        QCOMPARE(reply.status, 200);
        const Json body = reply.json();
        QCOMPARE(body["restaurant"]["name"].get<std::string>(), std::string("Demo Restoran"));
        QCOMPARE(body["restaurant"]["allow_customer_orders"], Json(true));
        QCOMPARE(body["table"]["name"].get<std::string>(), std::string("Masa 1"));
        QCOMPARE(body["table"]["id"].get<int>(), 1);

        // Active categories only, in menu order, each with its products in order.
        QStringList categories;
        for (const Json& c : body["categories"])
            categories << QString::fromStdString(c["name"].get<std::string>());
        QCOMPARE(categories, (QStringList{"Başlangıçlar", "Ana Yemekler", "Pizzalar", "Tatlılar",
                                          "İçecekler"}));
        // first, soup and hummus are references into body, so body must outlive them.
        const Json& first = body["categories"][0];
        QCOMPARE(keysOf(first), (QStringList{"id", "name", "icon", "products"}));
        QCOMPARE(first["icon"].get<std::string>(), std::string("🥗"));
        QCOMPARE(first["products"].size(), size_t(3));

        const Json& soup = first["products"][0];
        QCOMPARE(keysOf(soup),
                 (QStringList{"id", "name", "description", "price", "image", "is_available"}));
        // The JSON type is checked beside the value, because get<int>() would also convert a
        // float. A price of 45 travels as an integer and 65.5 as a float, each as it was entered.
        QVERIFY(soup["price"].is_number_integer());
        QCOMPARE(soup["price"].get<int>(), 45);
        QCOMPARE(QString::fromStdString(soup["image"].get<std::string>()),
                 server->storageBaseUrl() + QStringLiteral("products/mercimek-corbasi.png"));
        const Json& hummus = first["products"][1];
        QVERIFY(hummus["price"].is_number_float());
        QCOMPARE(hummus["price"].get<double>(), 65.5);
        // A product that is sold out stays in the list with its flag false; it is not left out.
        QCOMPARE(first["products"][2]["is_available"], Json(false));

        // The picture is there to fetch; a product without one has none.
        const auto picture = client->get(QString::fromStdString(soup["image"].get<std::string>()));
        QCOMPARE(picture.status, 200);
        // Decoding the bytes shows that a picture came back and not some other body sent with
        // status 200.
        QVERIFY(!QImage::fromData(picture.body).isNull());
        const Json& drinks = body["categories"][4]["products"];
        QCOMPARE(drinks.back()["name"].get<std::string>(), std::string("Su"));
        QVERIFY(drinks.back()["image"].is_null());
    }

    void aCategoryMenuShowsItsCategoriesAndTakesNoOrders() {
        const auto reply = client->get(QStringLiteral("/menu/tatli-icecek"));
        QCOMPARE(reply.status, 200);
        const Json body = reply.json();
        QCOMPARE(body["categories"].size(), size_t(2));
        QCOMPARE(body["categories"][0]["name"].get<std::string>(), std::string("Tatlılar"));
        QCOMPARE(body["categories"][1]["name"].get<std::string>(), std::string("İçecekler"));
        // Not tied to a table: browsing only, and orders are refused.
        QCOMPARE(body["restaurant"]["allow_customer_orders"], Json(false));
        // The guest's menu screen treats an answer without a table as a failed load, so even a
        // code tied to no table must send an object here.
        QVERIFY(body["table"].is_object());
        const size_t before = orderCount();
        QCOMPARE(client
                     ->post(QStringLiteral("/menu/tatli-icecek/order"),
                            order(R"([{"product_id": 13, "quantity": 1}])"))
                     .status,
                 422);
        QCOMPARE(orderCount(), before);
    }

    void anUnknownCodeIsNotFound() {
        QCOMPARE(client->get(QStringLiteral("/menu/no-such-code")).status, 404);
        // The order itself is well formed, so the 404 speaks of the code, in contrast to the 422
        // given for bad order lines.
        QCOMPARE(client
                     ->post(QStringLiteral("/menu/no-such-code/order"),
                            order(R"([{"product_id": 1, "quantity": 1}])"))
                     .status,
                 404);
        // A code is one path segment; one with a slash inside names nothing.
        QCOMPARE(client->get(QStringLiteral("/menu/masa-1%2Fx")).status, 404);
    }

    void anOrderIsStoredPendingForTheTable() {
        const size_t before = orderCount();
        const auto reply = client->post(
            QStringLiteral("/menu/masa-2/order"),
            order(R"([{"product_id": 4, "quantity": 2}, {"product_id": 14, "quantity": 3}])"));
        QCOMPARE(reply.status, 201);
        const Json answer = reply.json()["order"];
        QVERIFY(answer.is_object());
        QCOMPARE(orderCount(), before + 1);
        // A new order is appended, so back() is the one just placed; the id check below confirms
        // it against the answer.
        const Json& stored = server->store().collection("orders").back();
        QCOMPARE(stored["id"], answer["id"]);
        QCOMPARE(stored["table_id"].get<int>(), 2);
        QCOMPARE(stored["restaurant_id"].get<int>(), 1);
        QCOMPARE(stored["status"].get<std::string>(), std::string("pending"));
        // A guest has no account, so the order belongs to a table and to no user.
        QVERIFY(stored["user_id"].is_null());
        QVERIFY(stored["created_at"].is_string() && stored["updated_at"].is_string());
        QCOMPARE(stored["items"].size(), size_t(2));
        QCOMPARE(stored["items"][0]["product_id"].get<int>(), 4);
        QCOMPARE(stored["items"][0]["quantity"].get<int>(), 2);
        // The request carried only product ids and quantities. The name, like the status of each
        // line, is filled in by the server.
        QCOMPARE(stored["items"][0]["name"].get<std::string>(), std::string("Adana Kebap"));
        QCOMPARE(stored["items"][1]["product_id"].get<int>(), 14);
        QCOMPARE(stored["items"][1]["status"].get<std::string>(), std::string("pending"));
        // The answer carries the table the staff screens show.
        QCOMPARE(answer["table"]["name"].get<std::string>(), std::string("Masa 2"));
    }

    void theOrderReachesTheStaff() {
        const auto placed = client->post(QStringLiteral("/menu/bahce-1/order"),
                                         order(R"([{"product_id": 10, "quantity": 1}])"));
        QCOMPARE(placed.status, 201);
        const Json id = placed.json()["order"]["id"];
        const Json* waiter = server->store().userByPhone(QStringLiteral("905550000003"));
        QVERIFY(waiter);
        // From here the same client speaks as a waiter. The token is issued directly by the store,
        // so the test needs no login request.
        client->setToken(server->store().issueToken((*waiter)["id"].get<qint64>()));
        const auto reply = client->get(QStringLiteral("/orders?active=true"));
        QCOMPARE(reply.status, 200);
        Json list = reply.json()["orders"];
        if (list.is_object()) list = list["data"];  // the paginated form
        bool found = false;
        // Id and table must match on the same order: the code bahce-1 leads to table 6.
        for (const Json& o : list)
            found = found || (o["id"] == id && o["table_id"].get<int>() == 6);
        QVERIFY(found);
    }

    // The bodies are written out whole, not built with order(), because some rows leave out the
    // items or the notes. Each row expects 422.
    void refusals_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown product")
            << R"({"items": [{"product_id": 999, "quantity": 1}], "notes": null})" << 422;
        QTest::newRow("unavailable product")
            << R"({"items": [{"product_id": 3, "quantity": 1}], "notes": null})" << 422;
        // Product 4 is accepted in other tests, so product 7 causes the refusal. With the order
        // count unchanged, this shows that the good line is not stored on its own.
        QTest::newRow("one bad line refuses all")
            << R"({"items": [{"product_id": 4, "quantity": 1}, {"product_id": 7, "quantity": 1}]})"
            << 422;
        QTest::newRow("zero quantity") << R"({"items": [{"product_id": 4, "quantity": 0}]})" << 422;
        // Numbers sent as text are refused and not converted: "2" does not pass for 2.
        QTest::newRow("quantity as text")
            << R"({"items": [{"product_id": 4, "quantity": "2"}]})" << 422;
        QTest::newRow("product id as text")
            << R"({"items": [{"product_id": "4", "quantity": 1}]})" << 422;
        QTest::newRow("no items") << R"({"items": [], "notes": null})" << 422;
        QTest::newRow("items missing") << R"({"notes": null})" << 422;
        QTest::newRow("item not an object") << R"({"items": [4]})" << 422;
    }
    void refusals() {
        QFETCH(QString, body);
        QFETCH(int, status);
        const size_t before = orderCount();
        const auto reply = client->send("POST", QStringLiteral("/menu/masa-1/order"), body.toUtf8(),
                                        "application/json");
        QCOMPARE(reply.status, status);
        QVERIFY(reply.json()["errors"].is_object());
        QCOMPARE(orderCount(), before);
    }

    // The flag is changed in the running server's store, which only this test uses. The menu still
    // opens and reports the flag as false, but an order gets 403, whereas a category code, which
    // reports false too, answers 422.
    void aRestaurantWithoutGuestOrdersRefuses() {
        (*server->store().restaurant(1))["allow_customer_orders"] = false;
        const size_t before = orderCount();
        QCOMPARE(client->get(QStringLiteral("/menu/masa-1"))
                     .json()["restaurant"]["allow_customer_orders"],
                 Json(false));
        const auto reply = client->post(QStringLiteral("/menu/masa-1/order"),
                                        order(R"([{"product_id": 4, "quantity": 1}])"));
        QCOMPARE(reply.status, 403);
        QCOMPARE(orderCount(), before);
    }

    // The guest routes ignore who is asking. With a valid staff token the order is still stored
    // without a user, and an unknown token does not keep the menu from opening.
    void aStaffTokenChangesNothing() {
        const Json* admin = server->store().userByPhone(QStringLiteral("905550000001"));
        client->setToken(server->store().issueToken((*admin)["id"].get<qint64>()));
        QCOMPARE(client->get(QStringLiteral("/menu/masa-1")).status, 200);
        const auto reply = client->post(QStringLiteral("/menu/masa-1/order"),
                                        order(R"([{"product_id": 13, "quantity": 1}])"));
        QCOMPARE(reply.status, 201);
        QVERIFY(server->store().collection("orders").back()["user_id"].is_null());
        client->setToken(QStringLiteral("not-a-token"));
        QCOMPARE(client->get(QStringLiteral("/menu/masa-1")).status, 200);
    }
};

QTEST_MAIN(TestGuestDevserver)
#include "tst_guest_devserver.moc"

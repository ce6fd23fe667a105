/*
 * Drives the order routes through a TestClient and checks both the HTTP answer and what the
 * server's store holds afterwards. QtTest calls init() and cleanup() around each test function and
 * each data row, so a case starts from freshly seeded data and cannot see orders another one made.
 * init() starts the server, fixes its clock and signs the client in as a waiter, in that order,
 * because the token comes from the running server's store.
 */
#include <QtTest>

#include "devserver/server.h"
#include "devserver/test_client.h"

using devserver::DevServer;
using devserver::Json;
using devserver::TestClient;

// The backend's side of opening a table order: what POST "/orders" stores and answers, and
// how the table's status follows its open order.
class TestFloorRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<DevServer> server;
    std::unique_ptr<TestClient> client;

    // Takes the first user whose role matches; a user without a role reads as "". If nobody
    // matches, the result is a null token, the same value onlyStaffMayOpenOrders() sets to get a
    // 401.
    QString tokenOf(const char* role) {
        for (const Json& user : server->store().collection("users"))
            if (user.value("role", std::string()) == role)
                return server->store().issueToken(user["id"].get<qint64>());
        return {};
    }

private Q_SLOTS:
    void init() {
        server = std::make_unique<DevServer>();
        QVERIFY(server->start() != 0);
        // Fixing the clock lets createsAnEmptyOrderAndOccupiesTheTable() compare timestamps as
        // exact text.
        server->store().setClock(
            [] { return QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC); });
        client = std::make_unique<TestClient>(*server);
        client->setToken(tokenOf("waiter"));
    }
    // The client was built on a reference to the server, so it has to go first.
    void cleanup() {
        client.reset();
        server.reset();
    }

    void createsAnEmptyOrderAndOccupiesTheTable() {
        QCOMPARE(server->store().find("tables", 3)->value("status", ""), "available");
        const auto reply = client->post(QStringLiteral("/orders"), Json{{"table_id", 3}});
        QCOMPARE(reply.status, 201);
        const Json order = reply.json()["order"];
        QVERIFY(order["id"].is_number_integer());
        QCOMPARE(order["table_id"], 3);
        QCOMPARE(order["status"], "pending");
        QCOMPARE(order["items"], Json::array());
        QCOMPARE(order["table"]["name"], "Masa 3");
        QCOMPARE(order["created_at"], "2024-05-01T12:00:00.000Z");
        QCOMPARE(order["updated_at"], "2024-05-01T12:00:00.000Z");
        QCOMPARE(order["user"]["name"], "Ali Demir");
        QCOMPARE(server->store().find("tables", 3)->value("status", ""), "occupied");
        // The new order is among the active ones the floor lists.
        bool listed = false;
        // Reads the list back over HTTP, so the route's active filter is covered as well as the
        // store.
        const Json active = client->get(QStringLiteral("/orders?active=true")).json();
        for (const Json& o : active["orders"]) listed = listed || o["id"] == order["id"];
        QVERIFY(listed);
    }

    void aTableKeepsOneOpenOrder() {
        // Table 1 has the seed's pending order 1.
        const auto reply = client->post(QStringLiteral("/orders"), Json{{"table_id", 1}});
        // 200 instead of 201 tells the caller that an existing order came back and nothing was
        // created.
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json()["order"]["id"], 1);
        // The seed holds six orders; a seventh would mean a second one was opened for table 1.
        QCOMPARE(server->store().collection("orders").size(), size_t(6));
    }

    void closingTheBillFreesTheTable() {
        const qint64 id = client->post(QStringLiteral("/orders"), Json{{"table_id", 7}})
                              .json()["order"]["id"]
                              .get<qint64>();
        QCOMPARE(server->store().find("tables", 7)->value("status", ""), "occupied");
        QCOMPARE(
            client->post(QStringLiteral("/cash/close/%1").arg(id), Json{{"payment_method", "cash"}})
                .status,
            200);
        QCOMPARE(server->store().find("tables", 7)->value("status", ""), "available");
    }

    void refusedBodies_data() {
        QTest::addColumn<QString>("body");
        QTest::newRow("no table") << "{}";
        QTest::newRow("null table") << R"({"table_id":null})";
        QTest::newRow("text id") << R"({"table_id":"3"})";
        QTest::newRow("unknown table") << R"({"table_id":999})";
    }
    void refusedBodies() {
        QFETCH(QString, body);
        const auto reply = client->post(QStringLiteral("/orders"), Json::parse(body.toStdString()));
        QCOMPARE(reply.status, 422);
        QVERIFY(reply.json()["errors"].contains("table_id"));
        // A refused body must leave no half-made order behind, so the count is still the seed's
        // six.
        QCOMPARE(server->store().collection("orders").size(), size_t(6));
    }

    void onlyStaffMayOpenOrders() {
        client->setToken(QString());
        QCOMPARE(client->post(QStringLiteral("/orders"), Json{{"table_id", 3}}).status, 401);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFloorRoutes)
#include "tst_floor_routes.moc"

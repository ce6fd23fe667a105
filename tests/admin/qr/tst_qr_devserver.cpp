// The stand-in backend's QR menus and custom-domain status, as the QR screens use them.

#include <QtTest>

#include "devserver_fixture.h"

using devserver::DevServer;
using devserver::Fault;
using devserver::Json;
using devserver::TestClient;
using testing::DevServerFixture;

// Each test starts its own server and counts from the four seeded menus, of which the first is
// named "Masa 1" and the fourth is a category menu. server and client come from the privately
// inherited fixture.
class TestQrDevServer : public QObject, private DevServerFixture {
    Q_OBJECT

    Json qrCodes() { return client->get(QStringLiteral("/qr-codes")).json()["qr_codes"]; }

private Q_SLOTS:
    // If the server does not start, the failed check here keeps the test function from running.
    void init() { QVERIFY(startServer()); }
    void cleanup() { stopServer(); }

    void listCarriesCategoryRecords() {
        const Json list = qrCodes();
        QCOMPARE(list.size(), size_t(4));
        const Json& category = list[3];
        QCOMPARE(category["type"], "category");
        // The store keeps the ids under category_ids, but the answer replaces them with whole
        // records under categories, so a client gets the names without a second request.
        QVERIFY(!category.contains("category_ids"));
        QCOMPARE(category["categories"].size(), size_t(2));
        QCOMPARE(category["categories"][0]["id"], 4);
        QVERIFY(category["categories"][0]["name"].is_string());
        // A general menu answers with an empty array; the key is neither missing nor null.
        QCOMPARE(list[0]["categories"], Json::array());
    }

    // Both posts use the same name, which the first seeded menu has too, so a code made from the
    // name alone would clash.
    void createGivesAUniqueCode() {
        const Json body = Json::parse(R"({"name":"Masa 1","type":"general"})");
        const TestClient::Reply first = client->post(QStringLiteral("/qr-codes"), body);
        QCOMPARE(first.status, 201);
        const TestClient::Reply second = client->post(QStringLiteral("/qr-codes"), body);
        QCOMPARE(second.status, 201);
        QSet<std::string> codes;
        for (const Json& record : qrCodes()) codes.insert(record["code"].get<std::string>());
        // Four seeded menus and two new ones. A set drops duplicates, so it reaches 6 only if all
        // the codes differ.
        QCOMPARE(codes.size(), 6);
        QCOMPARE(first.json()["qr_code"]["name"], "Masa 1");
    }

    void categoryMenus() {
        // The ids 5, 4, 5 give two categories with 5 first: the repeat is dropped and the order of
        // the choice is kept.
        TestClient::Reply reply = client->post(
            QStringLiteral("/qr-codes"),
            Json::parse(R"({"name":"Tatlı","type":"category","category_ids":[5,4,5]})"));
        QCOMPARE(reply.status, 201);
        QCOMPARE(reply.json()["qr_code"]["categories"].size(), size_t(2));
        QCOMPARE(reply.json()["qr_code"]["categories"][0]["id"], 5);
        const qint64 id = reply.json()["qr_code"]["id"].get<qint64>();
        // An empty choice is a category menu without categories.
        reply = client->put(QStringLiteral("/qr-codes/%1").arg(id),
                            Json::parse(R"({"name":"Tatlı","type":"category","category_ids":[]})"));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json()["qr_code"]["categories"], Json::array());
        // A general menu keeps none, whatever comes along.
        reply = client->put(QStringLiteral("/qr-codes/%1").arg(id),
                            Json::parse(R"({"name":"Tam","type":"general","category_ids":[4]})"));
        QCOMPARE(reply.status, 200);
        // Looks in the store and not at the reply, to show that the id 4 sent along was not saved
        // out of sight.
        QCOMPARE((*server->store().find("qr_codes", id))["category_ids"], Json::array());
    }

    // Each body has one bad field, and the error must be filed under that field's name.
    void rejected_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("field");
        QTest::newRow("blank name") << QByteArray(R"({"name":"   ","type":"general"})") << "name";
        QTest::newRow("no name") << QByteArray(R"({"type":"general"})") << "name";
        QTest::newRow("unknown type") << QByteArray(R"({"name":"A","type":"table"})") << "type";
        QTest::newRow("foreign category")
            << QByteArray(R"({"name":"A","type":"category","category_ids":[999]})")
            << "category_ids";
        // The id 4 exists, but as text it is refused and not converted.
        QTest::newRow("text id") << QByteArray(
                                        R"({"name":"A","type":"category","category_ids":["4"]})")
                                 << "category_ids";
    }
    void rejected() {
        QFETCH(QByteArray, body);
        QFETCH(QString, field);
        // Creating and updating must apply the same rules, so each body is sent both ways, with
        // PUT aimed at the existing menu 1.
        for (const QByteArray& method : {QByteArray("POST"), QByteArray("PUT")}) {
            const QString path =
                method == "POST" ? QStringLiteral("/qr-codes") : QStringLiteral("/qr-codes/1");
            const TestClient::Reply reply = client->send(method, path, body, "application/json");
            QCOMPARE(reply.status, 422);
            QVERIFY(reply.json()["errors"].contains(field.toStdString()));
        }
        // Still four menus and the old name, so a refused request has neither added a record nor
        // written part of one.
        QCOMPARE(server->store().collection("qr_codes").size(), size_t(4));
        QCOMPARE((*server->store().find("qr_codes", 1))["name"], "Masa 1");
    }

    void deleteAndMissing() {
        QCOMPARE(client->del(QStringLiteral("/qr-codes/2")).status, 200);
        QCOMPARE(qrCodes().size(), size_t(3));
        // Deleting the same menu again is a 404, not a second success.
        QCOMPARE(client->del(QStringLiteral("/qr-codes/2")).status, 404);
        // The body is valid, so the 404 is due to the unknown id and not to a rejected field.
        QCOMPARE(client
                     ->put(QStringLiteral("/qr-codes/99"),
                           Json::parse(R"({"name":"A","type":"general"})"))
                     .status,
                 404);
    }

    void faultsApply() {
        server->injectFault("GET", QStringLiteral("/qr-codes"), Fault::withStatus(500));
        QCOMPARE(client->get(QStringLiteral("/qr-codes")).status, 500);
        // The fault is cleared before the second request, which then gets the normal answer from
        // the same server.
        server->clearFaults();
        QCOMPARE(client->get(QStringLiteral("/qr-codes")).status, 200);
    }

    void domainStatus() {
        TestClient::Reply reply = client->get(QStringLiteral("/domain/status"));
        QCOMPARE(reply.status, 200);
        // Having no domain is a normal answer with status 200 and null data, not a 404.
        QCOMPARE(reply.json(), Json::parse(R"({"success":true,"data":null})"));

        Json record = Json::object();
        record["restaurant_id"] = 1;
        record["domain"] = "menu.demo-restoran.com";
        record["status"] = "active";
        record["approved_at"] = "2026-12-01T10:00:00Z";
        record["is_active"] = true;
        record["admin_notes"] = nullptr;
        // A field the answer does not know. It must stay in the store, which shows that the reply
        // is built from chosen fields and is not a copy of the record.
        record["secret_field"] = "not answered";
        server->store().insert("domain_records", record);
        // Another restaurant's record is not this one's.
        Json other = record;
        // Inserted after restaurant 1's record, so an answer that simply took the newest one would
        // show the wrong domain.
        other["restaurant_id"] = 2;
        other["domain"] = "other.example";
        server->store().insert("domain_records", other);

        reply = client->get(QStringLiteral("/domain/status"));
        const Json data = reply.json()["data"];
        QCOMPARE(data["domain"], "menu.demo-restoran.com");
        QCOMPARE(data["is_active"], true);
        // The test set no id, so this one was given when the record was stored.
        QVERIFY(data["id"].is_number_integer());
        QVERIFY(!data.contains("secret_field"));
        QVERIFY(!data.contains("restaurant_id"));
    }
};

// These tests use no widgets, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestQrDevServer)
#include "tst_qr_devserver.moc"

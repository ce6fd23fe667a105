// The stand-in backend's custom domain routes: the status, a request and a change.

#include <QtTest>

#include "devserver_fixture.h"

using devserver::DevServer;
using devserver::Json;
using devserver::TestClient;
using testing::DevServerFixture;

// Exercises the three domain routes over HTTP and compares the replies with the store behind them.
// Each slot, and each row of a table, gets its own server from init and loses it in cleanup, so
// the store holds no domain record until a test adds one. A test usually plants a record with
// storeRecord, sends a request through the inherited client, and then reads the reply, the status
// route or records(). The client acts for restaurant 1, which is why storeRecord files records
// under that id unless told otherwise.
class TestDomainDevServer : public QObject, private DevServerFixture {
    Q_OBJECT

    Json& records() { return server->store().collection("domain_records"); }

    // The other members follow from the status, so a planted record is consistent: "active" has an
    // approval time and is_active true, "rejected" has a note, and any other word has null, false
    // and null.
    void storeRecord(const char* domain, const char* status, qint64 restaurantId = 1) {
        Json record = Json::object();
        record["restaurant_id"] = restaurantId;
        record["domain"] = domain;
        record["status"] = status;
        record["approved_at"] =
            std::string(status) == "active" ? Json("2024-05-01T12:00:00.000Z") : Json();
        record["is_active"] = std::string(status) == "active";
        record["admin_notes"] =
            std::string(status) == "rejected" ? Json("Alan adı doğrulanamadı.") : Json();
        server->store().insert("domain_records", record);
    }

private Q_SLOTS:
    // When this check fails, Qt Test skips the test function, so no test runs without a server.
    void init() { QVERIFY(startServer()); }
    void cleanup() { stopServer(); }

    void noRecordAtFirst() {
        const auto reply = client->get("/domain/status");
        QCOMPARE(reply.status, 200);
        // Having no domain is a normal answer, 200 with null data, and not a 404.
        QCOMPARE(reply.json(), Json::parse(R"({"success":true,"data":null})"));
    }

    // The name is kept with the capitals it was sent with, both in the reply and in the record.
    void requestWaitsForApproval() {
        const auto reply =
            client->post("/domain/request", Json{{"domain", "Menu.Example-Cafe.com"}});
        QCOMPARE(reply.status, 201);
        const Json body = reply.json();
        QCOMPARE(body["success"], true);
        QVERIFY(body["message"].is_string());
        const Json expected =
            Json::parse(R"({"domain":"Menu.Example-Cafe.com","status":"pending_approval",
            "approved_at":null,"is_active":false,"admin_notes":null})");
        // The id is the server's choice, so only its type is checked. It is then taken out to let
        // the rest be compared as a whole, where a surplus member would fail too.
        QVERIFY(body["data"]["id"].is_number_integer());
        Json data = body["data"];
        data.erase("id");
        QCOMPARE(data, expected);
        // Read back with its id, which shows that the record was stored and not merely echoed.
        QCOMPARE(client->get("/domain/status").json()["data"], body["data"]);
        QCOMPARE(int(records().size()), 1);
    }

    void hostNamesAreChecked_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("accepted");
        const QString label63(63, QLatin1Char('a'));
        // No label here is longer than 61 characters, so the total length alone can refuse this
        // name.
        const QString host253 =
            QStringList(4, QString(61, QLatin1Char('b'))).join(QLatin1Char('.')) +
            QStringLiteral(".abcdefghi");  // 4 * 61 + 3 + 10 = 257
        QTest::newRow("plain") << R"({"domain":"menu.example.com"})" << true;
        QTest::newRow("one label") << R"({"domain":"localhost"})" << true;
        QTest::newRow("digits and inner hyphen") << R"({"domain":"qr-1.cafe9.com"})" << true;
        // The limit from both sides: 63 characters in a label pass, and one more "a" in front
        // makes 64 and fails.
        QTest::newRow("63 characters")
            << QStringLiteral(R"({"domain":"%1.com"})").arg(label63) << true;
        QTest::newRow("64 characters")
            << QStringLiteral(R"({"domain":"a%1.com"})").arg(label63) << false;
        QTest::newRow("too long") << QStringLiteral(R"({"domain":"%1"})").arg(host253) << false;
        QTest::newRow("missing") << R"({})" << false;
        QTest::newRow("empty") << R"({"domain":""})" << false;
        QTest::newRow("number") << R"({"domain":5})" << false;
        QTest::newRow("space") << R"({"domain":" menu.example.com"})" << false;
        QTest::newRow("leading hyphen") << R"({"domain":"-menu.example.com"})" << false;
        QTest::newRow("trailing hyphen") << R"({"domain":"menu-.example.com"})" << false;
        QTest::newRow("double dot") << R"({"domain":"menu..example.com"})" << false;
        QTest::newRow("trailing dot") << R"({"domain":"menu.example.com."})" << false;
        QTest::newRow("scheme") << R"({"domain":"https://menu.example.com"})" << false;
        QTest::newRow("path") << R"({"domain":"example.com/menu"})" << false;
        QTest::newRow("underscore") << R"({"domain":"my_menu.example.com"})" << false;
        // Unicode case folding takes the long s for an s and the Kelvin sign for a k, so a pattern
        // that ignores case could let both through.
        QTest::newRow("long s") << R"({"domain":"menu.exampl\u017f.com"})" << false;
        QTest::newRow("kelvin sign") << R"({"domain":"\u212aebap.com"})" << false;
        // In many regular expression dialects "$" also matches before a final line break, which
        // would let this name pass.
        QTest::newRow("line break") << R"({"domain":"menu.example.com\n"})" << false;
        // Code that reads the name as a C string would stop at the nul and see a valid host.
        QTest::newRow("nul") << R"({"domain":"menu.example.com\u0000x"})" << false;
    }
    void hostNamesAreChecked() {
        QFETCH(QString, body);
        QFETCH(bool, accepted);
        // Both routes must apply the same rules, so each row goes through both. POST comes first,
        // while the store is empty, because an open record would itself cause a 422.
        for (const QByteArray& method : {QByteArray("POST"), QByteArray("PUT")}) {
            if (method == "PUT") {
                // An accepted POST has left a record behind. It is replaced by a known one, since
                // an update without a record would give 404 and never reach the name check.
                records().clear();
                storeRecord("old.example.com", "active");
            }
            const QString path = method == "POST" ? "/domain/request" : "/domain/update";
            const auto reply = client->send(method, path, body.toUtf8(), "application/json");
            if (accepted) {
                QVERIFY2(reply.status == 200 || reply.status == 201, reply.body.constData());
                continue;
            }
            QCOMPARE(reply.status, 422);
            QCOMPARE(reply.json()["success"], false);
            QVERIFY(reply.json()["message"].is_string());
            QVERIFY(reply.json()["errors"]["domain"].is_array());
            // A refusal must leave the store as it was: nothing added by POST, the old name kept
            // by PUT.
            if (method == "POST")
                QVERIFY(records().empty());
            else
                QCOMPARE(records()[0]["domain"], "old.example.com");
        }
    }

    // Only "rejected" and "expired" make room for a new request. Every other word blocks it, an
    // unknown one included.
    void aRequestReplacesOnlyAClosedRecord_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("rejected") << "rejected" << true;
        QTest::newRow("expired") << "expired" << true;
        QTest::newRow("pending") << "pending_approval" << false;
        QTest::newRow("active") << "active" << false;
        QTest::newRow("other word") << "suspended" << false;
    }
    void aRequestReplacesOnlyAClosedRecord() {
        QFETCH(QString, status);
        QFETCH(bool, replaced);
        storeRecord("old.example.com", qPrintable(status));
        const auto reply = client->post("/domain/request", Json{{"domain", "new.example.com"}});
        QCOMPARE(reply.status, replaced ? 201 : 422);
        // One record in either case: a replaced record is not kept beside the new one.
        QCOMPARE(int(records().size()), 1);
        const Json data = client->get("/domain/status").json()["data"];
        QCOMPARE(data["domain"], replaced ? "new.example.com" : "old.example.com");
        QCOMPARE(data["status"], replaced ? "pending_approval" : status.toStdString());
        // The note of the earlier rejection must not stick to the new request.
        if (replaced) QVERIFY(data["admin_notes"].is_null());
    }

    // Starts from an active record, where approved_at and is_active are set, so that their
    // resetting can be seen.
    void anUpdateGoesBackToApproval() {
        storeRecord("old.example.com", "active");
        const auto reply = client->put("/domain/update", Json{{"domain", "new.example.com"}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json()["success"], true);
        const Json data = client->get("/domain/status").json()["data"];
        QCOMPARE(data["domain"], "new.example.com");
        QCOMPARE(data["status"], "pending_approval");
        QCOMPARE(data["is_active"], false);
        QVERIFY(data["approved_at"].is_null());
    }

    void anUpdateNeedsARecord() {
        const auto reply = client->put("/domain/update", Json{{"domain", "new.example.com"}});
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.json()["success"], false);
        QVERIFY(records().empty());
    }

    void aHostHeldElsewhereIsTaken() {
        // A second restaurant, whose id the store hands out; the record is filed under it and not
        // under the client's own.
        const qint64 other = server->store().insert("restaurants", Json{{"name", "Other"}});
        storeRecord("menu.example.com", "active", other);
        // The capitals differ from the stored name, so this also shows that hosts are compared
        // without regard to case.
        QCOMPARE(client->post("/domain/request", Json{{"domain", "MENU.example.com"}}).status, 422);
        // A rejected request elsewhere holds nothing.
        records()[0]["status"] = "rejected";
        QCOMPARE(client->post("/domain/request", Json{{"domain", "menu.example.com"}}).status, 201);
    }
};

// No widgets are used, so the main function without a GUI is enough.
QTEST_GUILESS_MAIN(TestDomainDevServer)
#include "tst_domain_devserver.moc"

// The devserver's routes of the administrator's settings and account screens, over real
// loopback HTTP: the menu translations, the menu theme and the account deletion.

#include "devserver/server.h"
#include "devserver/test_client.h"

#include <QtTest>

#include <memory>

using devserver::DevServer;
using devserver::Fault;
using devserver::Json;
using devserver::TestClient;

namespace {

// Gives an empty text for anything that is not a string, where get<std::string>() would throw. A
// check that a message is not empty therefore also fails for a number or null.
QString text(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Keeps the order of the answer, so the comparisons with a QStringList check the order of the
// languages too.
QStringList codes(const Json& list) {
    QStringList out;
    for (const Json& entry : list) out << text(entry["code"]);
    return out;
}

}  // namespace

// Each test function talks to a DevServer of its own, so even deleting the restaurant leaves
// nothing changed for the next one. m_client acts as whoever's token was set last; where a second
// person is needed, a test makes another client.
class TestSettingsAccountDevServer : public QObject {
    Q_OBJECT
    std::unique_ptr<DevServer> m_server;
    // Declared after m_server and so destroyed before it, the same order that cleanup() follows.
    std::unique_ptr<TestClient> m_client;

    // Uses a client of its own, so m_client keeps its token. A refused sign-in gives an empty
    // text, which the deletion test uses to show that the account is gone.
    QString signIn(const char* phone, const char* password) {
        TestClient client(*m_server);
        const auto reply =
            client.post("/login-phone", Json{{"phone", phone}, {"password", password}});
        return reply.status == 200 ? text(reply.json()["token"]) : QString();
    }
    QString admin() { return signIn("905550000001", "admin123"); }

private Q_SLOTS:
    void init() {
        m_server = std::make_unique<DevServer>();
        // The client is built only after a successful start, for it takes the running server.
        QVERIFY(m_server->start() != 0);
        m_client = std::make_unique<TestClient>(*m_server);
    }
    void cleanup() {
        m_client.reset();
        m_server.reset();
    }

    void theCatalogueListsADozenLanguagesWithTurkish() {
        m_client->setToken(admin());
        const auto reply = m_client->get("/translations/languages");
        QCOMPARE(reply.status, 200);
        const Json list = reply.json()["languages"];
        QCOMPARE(list.size(), std::size_t(12));
        QVERIFY(codes(list).contains("tr"));
        for (const Json& entry : list) {
            // Exactly four fields, and the loop below names four, so an extra field in the
            // catalogue fails as well as a missing one.
            QCOMPARE(entry.size(), std::size_t(4));
            for (const char* key : {"code", "name", "native_name", "flag_emoji"})
                QVERIFY(entry[key].is_string());
        }
        const auto status = m_client->get("/translations/status");
        // At the start English alone counts as translated. Turkish is in the catalogue but not in
        // this list.
        QCOMPARE(codes(status.json()["translated_languages"]), QStringList{"en"});
        QCOMPARE(text(status.json()["translated_languages"][0]["native_name"]),
                 QStringLiteral("English"));
    }

    void translateAndDelete() {
        m_client->setToken(admin());
        auto reply = m_client->post("/translations/translate", Json{{"language_code", "de"}});
        QCOMPARE(reply.status, 200);
        QVERIFY(!text(reply.json()["message"]).isEmpty());
        // The new language is appended behind English.
        QCOMPARE(codes(m_client->get("/translations/status").json()["translated_languages"]),
                 (QStringList{"en", "de"}));
        // Translating again keeps one entry.
        QCOMPARE(m_client->post("/translations/translate", Json{{"language_code", "de"}}).status,
                 200);
        QCOMPARE(codes(m_client->get("/translations/status").json()["translated_languages"]),
                 (QStringList{"en", "de"}));

        reply = m_client->del("/translations/de");
        QCOMPARE(reply.status, 200);
        QVERIFY(!text(reply.json()["message"]).isEmpty());
        QCOMPARE(codes(m_client->get("/translations/status").json()["translated_languages"]),
                 QStringList{"en"});
        // The same answer for a language deleted a moment ago and for one that was never
        // translated.
        QCOMPARE(m_client->del("/translations/de").status, 404);
        QCOMPARE(m_client->del("/translations/fr").status, 404);
    }

    // The bodies are raw bytes, sent as they stand by send(). Turkish is refused although the
    // catalogue lists it.
    void translateRefuses_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("Turkish") << QByteArray(R"({"language_code":"tr"})");
        QTest::newRow("unknown code") << QByteArray(R"({"language_code":"xx"})");
        QTest::newRow("no code") << QByteArray(R"({})");
        QTest::newRow("a number") << QByteArray(R"({"language_code":7})");
    }
    void translateRefuses() {
        QFETCH(QByteArray, body);
        m_client->setToken(admin());
        const auto reply =
            m_client->send("POST", "/translations/translate", body, "application/json");
        QCOMPARE(reply.status, 422);
        QVERIFY(!text(reply.json()["message"]).isEmpty());
        // A refusal must leave the list of translations as it was.
        QCOMPARE(codes(m_client->get("/translations/status").json()["translated_languages"]),
                 QStringList{"en"});
    }

    void everyRouteTakesFaults() {
        m_client->setToken(admin());
        // The empty method catches GET and DELETE alike, and the <code> pattern also catches
        // /translations/status, as the two 503 answers show.
        m_server->injectFault("", QStringLiteral("/translations/<code>"), Fault::withStatus(503));
        QCOMPARE(m_client->get("/translations/status").status, 503);
        QCOMPARE(m_client->del("/translations/en").status, 503);
        // Removes the first fault, so the second is tested by itself.
        m_server->clearFaults();
        m_server->injectFault("POST", QStringLiteral("/account/request-deletion"),
                              Fault::withStatus(500));
        QCOMPARE(m_client->post("/account/request-deletion").status, 500);
    }

    void themeIsMergedIntoTheSettings() {
        m_client->setToken(admin());
        auto reply = m_client->get("/restaurant/settings");
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.json()["settings"].contains("working_hours"));
        QVERIFY(!reply.json()["settings"].contains("theme"));

        // Only the theme is sent. That working_hours is still there afterwards shows that the PUT
        // merges into the settings and does not replace them.
        reply = m_client->put("/restaurant/settings", Json{{"theme", "elegant-gold"}});
        QCOMPARE(reply.status, 200);
        reply = m_client->get("/restaurant/settings");
        QCOMPARE(text(reply.json()["settings"]["theme"]), QStringLiteral("elegant-gold"));
        QVERIFY(reply.json()["settings"].contains("working_hours"));
        // On the restaurant's own record, where its other readers find it.
        QCOMPARE(text(m_server->store().restaurant(1)->at("settings")["theme"]),
                 QStringLiteral("elegant-gold"));

        // An unknown name, a number and a body without a theme. The read after the loop shows that
        // none of them touched the stored theme.
        for (const Json& bad : {Json{{"theme", "neon"}}, Json{{"theme", 2}}, Json::object()}) {
            QCOMPARE(m_client->put("/restaurant/settings", bad).status, 422);
        }
        QCOMPARE(text(m_client->get("/restaurant/settings").json()["settings"]["theme"]),
                 QStringLiteral("elegant-gold"));
    }

    // A signed-in waiter gets 403, a caller without a token 401.
    void onlyAdministratorsChangeOrDelete() {
        m_client->setToken(signIn("905550000003", "waiter123"));
        QCOMPARE(m_client->post("/account/request-deletion").status, 403);
        // An administrator with a code that does not fit gets 422. The waiter's 403 shows that the
        // role decides before the code is looked at.
        QCOMPARE(m_client->post("/account/confirm-deletion", Json{{"code", "123456"}}).status, 403);
        QCOMPARE(m_client->put("/restaurant/settings", Json{{"theme", "default"}}).status, 403);
        QCOMPARE(m_client->post("/translations/translate", Json{{"language_code", "de"}}).status,
                 403);
        m_client->setToken({});
        QCOMPARE(m_client->post("/account/request-deletion").status, 401);
    }

    void aDeletionCodeRemovesTheRestaurant() {
        const QString token = admin();
        // Both tokens are fetched while the accounts exist, so the 401 answers at the end show
        // that the deletion ended the sessions.
        const QString waiter = signIn("905550000003", "waiter123");
        m_client->setToken(token);
        auto reply = m_client->post("/account/request-deletion");
        QCOMPARE(reply.status, 200);
        QVERIFY(!text(reply.json()["message"]).isEmpty());
        // In seconds; aDeletionCodeIsRefused() goes one second beyond it.
        QCOMPARE(reply.json()["expires_in"], Json(300));
        const QString masked = text(reply.json()["phone_masked"]);
        QVERIFY2(masked.contains('*') && !masked.contains(QStringLiteral("5550000001")),
                 qPrintable(masked));
        // Read from the server itself, since the answer to the request holds only the masked
        // number.
        const QString code = m_server->lastCode(QStringLiteral("905550000001"));
        QCOMPARE(code.size(), 6);

        // A sign-in code is not a deletion code, and the other way round.
        QCOMPARE(m_client->post("/account/confirm-deletion", Json{{"code", "111111"}}).status,
                 code == QLatin1String("111111") ? 200 : 422);
        // Tries the deletion code at the sign-in route, where it may pass only if it happens to
        // equal 111111. The separate client leaves the administrator's token on m_client alone.
        TestClient anonymous(*m_server);
        QCOMPARE(
            anonymous
                .post("/verify-otp", Json{{"phone", "905550000001"}, {"code", code.toStdString()}})
                .status,
            code == QLatin1String("111111") ? 200 : 422);

        // The code still works after the one wrong try above; it takes five to use it up.
        reply = m_client->post("/account/confirm-deletion", Json{{"code", code.toStdString()}});
        QCOMPARE(reply.status, 200);
        QVERIFY(!text(reply.json()["message"]).isEmpty());
        QVERIFY(!m_server->store().restaurant(1));
        // No collection may keep a record of restaurant 1. A record without a restaurant_id reads
        // as 0 and passes, and a failure prints the name of the collection.
        for (const char* name :
             {"users", "tables", "orders", "products", "categories", "menu_translations"}) {
            for (const Json& record : m_server->store().collection(name))
                QVERIFY2(record.value("restaurant_id", qint64(0)) != 1, name);
        }
        // The catalogue is not the restaurant's.
        QCOMPARE(m_server->store().collection("translation_languages").size(), std::size_t(12));
        QCOMPARE(m_client->get("/me").status, 401);
        TestClient waiterClient(*m_server);
        waiterClient.setToken(waiter);
        QCOMPARE(waiterClient.get("/me").status, 401);
        // The password no longer signs in either: signIn() gives an empty text for the refusal.
        QVERIFY(signIn("905550000001", "admin123").isEmpty());
    }

    void aDeletionCodeIsRefused_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("never requested") << "unrequested";
        QTest::newRow("wrong") << "wrong";
        QTest::newRow("expired") << "expired";
        QTest::newRow("five wrong tries") << "tries";
    }
    void aDeletionCodeIsRefused() {
        QFETCH(QString, how);
        QDateTime now = QDateTime::currentDateTimeUtc();
        // The lambda refers to now, so assigning to the variable later moves the server's clock
        // without any real waiting.
        m_server->store().setClock([&now] { return now; });
        m_client->setToken(admin());
        if (how != QLatin1String("unrequested"))
            QCOMPARE(m_client->post("/account/request-deletion").status, 200);
        const QString code = m_server->lastCode(QStringLiteral("905550000001"));
        // Guaranteed to differ from the real code: normally 000000, but 000001 if the real code is
        // 000000.
        const std::string wrong = code == QLatin1String("000000") ? "000001" : "000000";
        // Five refused tries use up the code, so the right one sent afterwards is refused too.
        if (how == QLatin1String("tries")) {
            for (int i = 0; i < 5; ++i)
                QCOMPARE(m_client->post("/account/confirm-deletion", Json{{"code", wrong}}).status,
                         422);
        }
        // The code is valid for 300 seconds; 301 is just past that.
        if (how == QLatin1String("expired")) now = now.addSecs(301);
        // Only the "wrong" row ends with a wrong code. The expired and the used-up one are sent
        // correctly, so their refusal comes from the time or the count and not from a mismatch.
        const std::string sent = how == QLatin1String("wrong") ? wrong : code.toStdString();
        const auto reply = m_client->post("/account/confirm-deletion", Json{{"code", sent}});
        QCOMPARE(reply.status, 422);
        QVERIFY(!text(reply.json()["message"]).isEmpty());
        // Whatever the reason for the refusal, the restaurant must still exist.
        QVERIFY(m_server->store().restaurant(1));
    }
};

QTEST_MAIN(TestSettingsAccountDevServer)
#include "tst_settings_account_devserver.moc"

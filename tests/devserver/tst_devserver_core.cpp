// The devserver's routing, body reading, stored files and shipped demo data.

#include "devserver/server.h"
#include "devserver/test_client.h"

#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include <memory>
#include <set>

using devserver::Access;
using devserver::DevServer;
using devserver::Json;
using devserver::PathPattern;
using devserver::Request;
using devserver::Response;
using devserver::TestClient;

namespace {

// A route that answers what it was given, for looking at the request as routes see it.
Response echo(DevServer&, const Request& request) {
    // Starts as an explicit object, so that a route without parameters answers {} and not null.
    Json params = Json::object();
    for (auto it = request.params.cbegin(); it != request.params.cend(); ++it)
        params[it.key().toStdString()] = it.value().toStdString();
    Json files = Json::array();
    for (const auto& part : request.parts) {
        // Text fields of a form are left out here; they turn up under "input" instead, as
        // formPostStandsForPut checks.
        if (part.isFile())
            files.push_back({{"name", part.name.toStdString()},
                             {"file", part.fileName.toStdString()},
                             {"size", part.data.size()}});
    }
    // The user is 0 when the request carried no valid token, which lets a test see on a public
    // route whether the server recognised the caller.
    return Response::json(Json{{"method", request.method.toStdString()},
                               {"params", params},
                               {"input", request.json},
                               {"files", files},
                               {"user", request.userId}});
}

// Answers with a fixed name, so that a test can tell which of two competing routes was chosen.
Response named(const char* name) {
    return Response::json(Json{{"route", name}});
}

}  // namespace

// Adds a few small routes of its own to a server with the shipped seed, then checks the parts that
// the endpoints rest on. Some tests send requests and read what echo() saw, while others skip HTTP
// and question the store directly. A new server is built for each test and each data row, so added
// routes, files and records do not spread.
class TestDevServerCore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void patternMatches_data();
    void patternMatches();
    void literalRouteBeatsParameter();
    void unknownPathAndWrongMethod();
    void invalidJsonIsRefused();
    void formPostStandsForPut();
    void publicRouteSeesAValidToken();

    void storageServesGeneratedPictures();
    void storageServesUploadedFiles();

    void shippedSeedCarriesTheDemoData();
    void seedKeepsPasswordsOutOfRecords();
    void badSeedsAreRefused_data();
    void badSeedsAreRefused();
    void newIdsAreNeverReused();

private:
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

void TestDevServerCore::init() {
    m_server = std::make_unique<DevServer>();
    m_server->addRoute("GET", "/echo/<id>", echo, Access::Public);
    m_server->addRoute("PUT", "/echo/<id>", echo, Access::Public);
    m_server->addRoute("POST", "/echo", echo, Access::Public);
    // The route with the parameter is deliberately added before the literal one. If the first
    // match in order of registration won, /things/reorder would end up here with the id "reorder",
    // and literalRouteBeatsParameter would fail.
    m_server->addRoute(
        "POST", "/things/<id>", [](DevServer&, const Request&) { return named("id"); },
        Access::Public);
    m_server->addRoute(
        "POST", "/things/reorder", [](DevServer&, const Request&) { return named("reorder"); },
        Access::Public);
    QVERIFY(m_server->start() != 0);
    m_client = std::make_unique<TestClient>(*m_server);
}

void TestDevServerCore::cleanup() {
    // Released in the reverse of the order in which init() made them, since the client was built
    // from the server.
    m_client.reset();
    m_server.reset();
}

// A parameter takes exactly one segment: /tables/<id> accepts /tables/7 but neither /tables nor
// /tables/7/x. A slash at the end makes no difference. Rows without a match expect an empty id.
void TestDevServerCore::patternMatches_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QString>("id");
    QTest::newRow("literal") << "/tables"
                             << "/tables" << true << "";
    QTest::newRow("trailing slash") << "/tables"
                                    << "/tables/" << true << "";
    QTest::newRow("parameter") << "/tables/<id>"
                               << "/tables/7" << true << "7";
    QTest::newRow("parameter then literal") << "/orders/<id>/status"
                                            << "/orders/12/status" << true << "12";
    QTest::newRow("too short") << "/tables/<id>"
                               << "/tables" << false << "";
    QTest::newRow("too long") << "/tables/<id>"
                              << "/tables/7/x" << false << "";
    QTest::newRow("other literal") << "/tables/<id>"
                                   << "/orders/7" << false << "";
}

void TestDevServerCore::patternMatches() {
    QFETCH(QString, pattern);
    QFETCH(QString, path);
    QFETCH(bool, matches);
    QFETCH(QString, id);
    QHash<QString, QString> params;
    QCOMPARE(PathPattern(pattern).match(path, &params), matches);
    // Reading a key that is not in the hash gives an empty text, so this line also checks that a
    // failed match leaves no id behind.
    QCOMPARE(params.value("id"), id);
}

void TestDevServerCore::literalRouteBeatsParameter() {
    QCOMPARE(m_client->post("/things/reorder").json()["route"], Json("reorder"));
    QCOMPARE(m_client->post("/things/3").json()["route"], Json("id"));
    // Parameters arrive as text, so the id is "42" and not the number 42.
    QCOMPARE(m_client->get("/echo/42").json()["params"]["id"], Json("42"));
}

void TestDevServerCore::unknownPathAndWrongMethod() {
    QCOMPARE(m_client->get("/nothing-here").status, 404);
    // The path is known for GET and PUT but not for DELETE, so the answer is 405; a 404 would mean
    // that the path itself is unknown.
    QCOMPARE(m_client->del("/echo/1").status, 405);
    // The full URL has no /api in front of the path. Under /api this path does exist, for POST, so
    // a 404 and not a 405 shows that the routes are not reachable at the root.
    QCOMPARE(m_client->get("http://127.0.0.1:" + QString::number(m_server->port()) + "/login-phone")
                 .status,
             404);
}

// The text breaks off after the colon, so it cannot be parsed at all. That gives 400, while a
// readable body with wrong fields gets 422.
void TestDevServerCore::invalidJsonIsRefused() {
    const auto reply = m_client->send("POST", "/echo", "{\"a\": ", "application/json");
    QCOMPARE(reply.status, 400);
    QVERIFY(reply.json()["message"].is_string());
}

// A form with a file is sent as POST with _method=PUT in the query, and the server must treat it
// as PUT. Only GET and PUT are registered for /echo/<id>, so reaching the route already proves the
// switch.
void TestDevServerCore::formPostStandsForPut() {
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart name;
    name.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"name\"");
    name.setBody("Künefe");
    QHttpPart image;
    image.setHeader(QNetworkRequest::ContentDispositionHeader,
                    "form-data; name=\"image\"; filename=\"photo.png\"");
    image.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
    // The content is not a real picture. Only its size is compared, so a thousand equal bytes will
    // do.
    image.setBody(QByteArray(1000, 'x'));
    form->append(name);
    form->append(image);

    QNetworkAccessManager manager;
    QNetworkReply* reply =
        manager.post(QNetworkRequest(QUrl(m_server->baseUrl() + "/echo/5?_method=PUT")), form);
    // post() does not take ownership of the form, which must live until the upload is over. As a
    // child of the reply it is deleted together with it.
    form->setParent(reply);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // Waits in an event loop for up to five seconds, so a server that does not answer fails the
    // test instead of blocking it.
    QVERIFY(finished.wait(5000));
    const QByteArray body = reply->readAll();
    reply->deleteLater();

    const Json answer = Json::parse(body.toStdString());
    QCOMPARE(answer["method"], Json("PUT"));
    QCOMPARE(answer["params"]["id"], Json("5"));
    // The text part lands where the fields of a JSON body would be, so a route can read both kinds
    // of request in the same way.
    QCOMPARE(answer["input"]["name"], Json("Künefe"));
    // Only the part with a file name counts as a file; "name" must not appear in this list.
    QCOMPARE(answer["files"], Json::parse(R"([{"name":"image","file":"photo.png","size":1000}])"));
    // The log keeps the method as sent.
    QCOMPARE(m_server->lastRequest("POST", "/echo/5")->path, QStringLiteral("/echo/5?_method=PUT"));
}

void TestDevServerCore::publicRouteSeesAValidToken() {
    // No token has been set yet, and a public route still answers, with user 0.
    QCOMPARE(m_client->get("/echo/1").json()["user"], Json(0));
    const auto login =
        m_client->post("/login-phone", Json{{"phone", "905550000004"}, {"password", "kitchen123"}});
    m_client->setToken(QString::fromStdString(login.json()["token"].get<std::string>()));
    QCOMPARE(m_client->get("/echo/1").json()["user"], Json(4));
}

void TestDevServerCore::storageServesGeneratedPictures() {
    const Json* product = m_server->store().find("products", 4);
    QVERIFY(product);
    // The record holds the picture's path relative to /storage/, so the prefix has to be added
    // before it can be fetched.
    const QString path =
        "/storage/" + QString::fromStdString((*product)["image"].get<std::string>());
    const auto reply = m_client->get(path);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.contentType, QByteArray("image/png"));
    QImage image;
    // Decoding the bytes proves that this is a real PNG, which the content type alone would not.
    QVERIFY(image.loadFromData(reply.body, "PNG"));
    QCOMPARE(image.size(), QSize(480, 360));

    QCOMPARE(m_client->get("/storage/logos/demo-restoran.png").status, 200);
    QCOMPARE(m_client->get("/storage/products/none.png").status, 404);
    // Storage lives beside the API, not under it.
    QCOMPARE(m_client->get(m_server->baseUrl() + "/storage/logos/demo-restoran.png").status, 404);
}

void TestDevServerCore::storageServesUploadedFiles() {
    // The path is given without /storage/, and the type is stored beside the bytes. The bytes are
    // no real JPEG, so the type in the answer must come from what was stored.
    m_server->store().putFile("uploads/a.jpg", "JPEGDATA", "image/jpeg");
    const auto reply = m_client->get("/storage/uploads/a.jpg");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, QByteArray("JPEGDATA"));
    QCOMPARE(reply.contentType, QByteArray("image/jpeg"));
}

// Holds the seed to the variety that a client needs to see, not to exact records: minimum counts,
// each role, both forms of price and several order states. Records may be added freely as long as
// these conditions stay true.
void TestDevServerCore::shippedSeedCarriesTheDemoData() {
    auto& store = m_server->store();
    QCOMPARE(store.collection("restaurants").size(), size_t(1));
    QCOMPARE(store.restaurantJson(1)["allow_customer_orders"], Json(true));

    std::set<std::string> roles;
    for (const Json& user : store.collection("users")) {
        roles.insert(user["role"].get<std::string>());
        // Numbers are stored as the sign-in screen sends them: 90 and ten digits.
        QVERIFY(QRegularExpression("^905[0-9]{9}$")
                    .match(QString::fromStdString(user["phone"].get<std::string>()))
                    .hasMatch());
    }
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the list at its commas into further macro arguments.
    QCOMPARE(roles, (std::set<std::string>{"admin", "editor", "waiter", "kitchen"}));

    QVERIFY(store.collection("tables").size() >= 8);
    QVERIFY(!store.collection("table_categories").empty());
    for (const Json& category : store.collection("categories"))
        QVERIFY(category["icon"].is_string());

    // Each flag turns true once one product shows that property and then stays true, so the order
    // of the products does not matter. JSON tells 45 from 45.5 by type, and the seed has to
    // contain both kinds.
    bool integerPrice = false, realPrice = false, available = false, unavailable = false;
    for (const Json& product : store.collection("products")) {
        integerPrice |= product["price"].is_number_integer();
        realPrice |= product["price"].is_number_float();
        available |= product["is_available"] == Json(true);
        unavailable |= product["is_available"] == Json(false);
    }
    QVERIFY(integerPrice && realPrice && available && unavailable);
    QVERIFY(store.collection("products").size() >= 15);

    std::set<std::string> statuses;
    for (const Json& order : store.collection("orders")) {
        statuses.insert(order["status"].get<std::string>());
        QVERIFY(order["created_at"].is_string());
        QVERIFY(!order["items"].empty());
    }
    // The set drops repeated states, so this asks for five different ones and not merely five
    // orders.
    QVERIFY(statuses.size() >= 5);
    QVERIFY(store.findBy("qr_codes", "code", Json("masa-1")));
}

// Passwords are kept apart from the user records, so that copying a record into an answer cannot
// carry one along. The second check leaves off the last character, which a comparison by prefix
// would accept.
void TestDevServerCore::seedKeepsPasswordsOutOfRecords() {
    for (const Json& user : m_server->store().collection("users"))
        QVERIFY(!user.contains("password"));
    QVERIFY(m_server->store().checkPassword(1, "admin123"));
    QVERIFY(!m_server->store().checkPassword(1, "admin12"));
}

// Each row is valid JSON with the wrong shape. Text that cannot be parsed does not belong here,
// because Json::parse would throw before loadSeed() was called.
void TestDevServerCore::badSeedsAreRefused_data() {
    QTest::addColumn<QByteArray>("seed");
    QTest::newRow("not an object") << QByteArray("[]");
    QTest::newRow("user without password")
        << QByteArray(R"({"users": [{"id": 1, "phone": "905550000001"}]})");
    QTest::newRow("record without id") << QByteArray(R"({"tables": [{"name": "Masa 1"}]})");
    QTest::newRow("minutes_ago as text")
        << QByteArray(R"({"orders": [{"id": 1, "minutes_ago": "five"}]})");
}

void TestDevServerCore::badSeedsAreRefused() {
    QFETCH(QByteArray, seed);
    QString error;
    QVERIFY(!m_server->loadSeed(Json::parse(seed.toStdString()), &error));
    // Refusing is not enough: the caller must also get a text that says why.
    QVERIFY(!error.isEmpty());
}

void TestDevServerCore::newIdsAreNeverReused() {
    auto& store = m_server->store();
    const qint64 id = store.insert("tables", Json{{"name", "Yeni"}});
    QVERIFY(id > 8);
    // The object passed in has no id. The store adds it and puts it in front of the other keys.
    QCOMPARE(store.find("tables", id)->begin().key(), std::string("id"));
    QVERIFY(store.remove("tables", id));
    // The record with the highest id has just been removed. If the store took the highest
    // remaining id plus one, it would hand out the same number again; with 9 removed, the next
    // must be 10.
    QCOMPARE(store.insert("tables", Json{{"name", "Yeni"}}), id + 1);
    // Lines nested in orders have their own sequence, past the seed's lines.
    qint64 lastLine = 0;
    for (const Json& order : store.collection("orders"))
        for (const Json& item : order["items"])
            lastLine = std::max(lastLine, item["id"].get<qint64>());
    // The order lines sit inside their orders and are no collection of their own, so the highest
    // id has to be found by walking through all of them. The next number must follow directly
    // after it.
    QCOMPARE(store.newId("orders.items"), lastLine + 1);
}

QTEST_MAIN(TestDevServerCore)
#include "tst_devserver_core.moc"

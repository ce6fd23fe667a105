// Who may call each of the stand-in backend's staff routes: without a sign-in every one
// answers 401; the roles a route is not for get 403 and change nothing; the roles it is for
// get through.

#include <QtTest>

#include "devserver_fixture.h"

using devserver::Json;
using testing::DevServerFixture;

namespace {

using Roles = QList<qint64>;

constexpr qint64 admin = DevServerFixture::administrator;
constexpr qint64 editor = DevServerFixture::editor;
constexpr qint64 waiter = DevServerFixture::waiter;
constexpr qint64 kitchen = DevServerFixture::kitchen;

// What a refused call must leave as it was.
const char* const kWatched[] = {"users",
                                "restaurants",
                                "qr_codes",
                                "domain_records",
                                "currency_settings",
                                "product_currency_prices",
                                "orders",
                                "tables"};

Json watched(devserver::DataStore& store) {
    Json state = Json::object();
    for (const char* name : kWatched) state[name] = store.collection(name);
    return state;
}

}  // namespace

class TestDevServerRoles : public QObject, private DevServerFixture {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(startServer()); }
    void cleanup() { stopServer(); }

    void whoMayCall_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Roles>("refused");
        QTest::addColumn<Roles>("allowed");
        // Keys the refusal's answer carries besides its message.
        QTest::addColumn<QByteArray>("refusal");

        const auto row = [](const char* name, const char* method, const char* path,
                            const QByteArray& body, const Roles& refused, const Roles& allowed,
                            const QByteArray& refusal = "{}") {
            QTest::newRow(name) << QByteArray(method) << QString::fromUtf8(path) << body << refused
                                << allowed << refusal;
        };
        const Roles others = {editor, waiter, kitchen};
        const Roles staff = {admin, editor, waiter, kitchen};

        // The QR menus and the domain status they show are the administrator's.
        const QByteArray qr = R"({"name":"X","type":"general"})";
        row("qr list", "GET", "/qr-codes", qr, others, {admin});
        row("qr create", "POST", "/qr-codes", qr, others, {admin});
        row("qr update", "PUT", "/qr-codes/1", qr, others, {admin});
        row("qr delete", "DELETE", "/qr-codes/1", qr, others, {admin});
        row("qr domain", "GET", "/domain/status", qr, others, {admin});

        // So are the custom domain's requests, whose refusal says it did not succeed.
        const QByteArray domain = R"({"domain":"menu.example.com"})";
        const QByteArray unsuccessful = R"({"success":false})";
        row("domain status", "GET", "/domain/status", domain, {waiter}, {admin}, unsuccessful);
        row("domain request", "POST", "/domain/request", domain, {waiter}, {admin}, unsuccessful);
        row("domain update", "PUT", "/domain/update", domain, {waiter}, {admin}, unsuccessful);

        // The restaurant's profile, its figures and the staff accounts.
        const QByteArray account = R"({"name": "Kapı", "role": "admin", "phone": "5551112233"})";
        row("restaurant", "GET", "/restaurant", account, others, {admin});
        row("restaurant update", "PUT", "/restaurant", account, others, {admin});
        row("dashboard", "GET", "/restaurant/dashboard", account, others, {admin});
        row("staff", "GET", "/users", account, others, {admin});
        row("staff create", "POST", "/users", account, others, {admin});
        row("staff update", "PUT", "/users/3", account, others, {admin});
        row("staff delete", "DELETE", "/users/3", account, others, {admin});

        // The currencies: every member of the staff reads them; only the administrator
        // changes what guests are shown.
        row("currency list", "GET", "/currency/list", "{}", {}, staff);
        row("currency settings", "GET", "/currency/settings", "{}", {}, staff);
        row("currency rates", "GET", "/currency/rates", "{}", {}, staff);
        row("currency prices", "GET", "/currency/prices/USD", "{}", {}, staff);
        row("currency convert", "POST", "/currency/prices/USD/convert", "{}", {}, staff);
        row("currency save settings", "PUT", "/currency/settings",
            R"({"default_currency":"TRY","enabled_currencies":["TRY","USD"],"show_both_prices":true})",
            others, {admin});
        row("currency save prices", "PUT", "/currency/prices/USD",
            R"({"prices":[{"product_id":1,"price":2}]})", others, {admin});

        // The floor and the bill, for a signed-in member of the staff.
        row("tables", "GET", "/tables", "{}", {}, {admin});
        row("table categories", "GET", "/table-categories", "{}", {}, {admin});
        row("orders", "GET", "/orders?active=true", "{}", {}, {admin});
        row("one order", "GET", "/orders/1", "{}", {}, {admin});
        row("close", "POST", "/cash/close/4", "{}", {}, {admin});
        row("products", "GET", "/products", "{}", {}, {admin});
    }
    void whoMayCall() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(Roles, refused);
        QFETCH(Roles, allowed);
        QFETCH(QByteArray, refusal);
        const Json says = Json::parse(refusal.toStdString());
        const Json before = watched(server->store());

        signOut();
        QCOMPARE(client->send(method, path, body, "application/json").status, 401);
        for (const qint64 role : refused) {
            signInAs(role);
            const auto reply = client->send(method, path, body, "application/json");
            QVERIFY2(reply.status == 403, qPrintable(QString::number(role)));
            Json answer = reply.json();
            QVERIFY(answer["message"].is_string());
            for (const auto& [key, value] : says.items()) QCOMPARE(answer[key], value);
        }
        QVERIFY(watched(server->store()) == before);

        // Through: the route's own answer, a 404 or a 422 for what the body asks included.
        for (const qint64 role : allowed) {
            signInAs(role);
            const int status = client->send(method, path, body, "application/json").status;
            QVERIFY2(status != 401 && status != 403 && status != 0,
                     qPrintable(QString::number(role) + ": " + QString::number(status)));
        }
    }
};

QTEST_GUILESS_MAIN(TestDevServerRoles)
#include "tst_devserver_roles.moc"

// The stand-in backend's currency routes: the known currencies and rates, the restaurant's
// currency settings, and its product prices in a further currency.

#include <QtTest>

#include "devserver_fixture.h"

using devserver::DevServer;
using devserver::Fault;
using devserver::Json;
using devserver::TestClient;
using testing::DevServerFixture;

// Each test gets a server of its own, started in init() and stopped in cleanup(), so nothing saved
// by one test reaches the next. The tests send requests through client and then look either at a
// further request or directly into server->store(), which also shows what a refused request must
// not have written. A slot whose name ends in _data supplies the rows for the test of the same
// name.
class TestCurrencyDevServer : public QObject, private DevServerFixture {
    Q_OBJECT

    const Json* savedPrice(qint64 productId, const std::string& code) {
        // Gives a pointer into the store's own collection, so it is to be used at once and looked
        // up afresh after each save. The match is by product and currency alone, without the
        // restaurant. Null means no price is saved for the pair.
        for (const Json& r : server->store().collection("product_currency_prices")) {
            if (r["product_id"] == productId && r["currency_code"] == code) return &r;
        }
        return nullptr;
    }

    // The pointer leads into the array passed in, which must outlive it. A temporary reply will do
    // only if the result is used up within the same expression. Null means the id is not in the
    // list.
    static const Json* product(const Json& products, qint64 id) {
        for (const Json& p : products) {
            if (p["id"] == id) return &p;
        }
        return nullptr;
    }

private Q_SLOTS:
    // Runs before each data row as well. If the server does not start, the check fails here and Qt
    // Test skips the test function itself, so the tests can use client without checking it.
    void init() { QVERIFY(startServer()); }
    void cleanup() { stopServer(); }

    void listsTheKnownCurrencies() {
        const auto reply = client->get("/currency/list");
        QCOMPARE(reply.status, 200);
        const Json list = reply.json()["currencies"];
        QVERIFY(list.size() >= 4);
        // The object is compared whole, so an additional field such as the rate would fail the
        // test. The count of five fields below holds the other currencies to the same rule.
        QCOMPARE(list[0], Json::parse(R"({"code":"TRY","symbol":"₺","name":"Türk Lirası",
                                          "name_en":"Turkish Lira","flag":"🇹🇷"})"));
        for (const Json& c : list) {
            QCOMPARE(int(c.size()), 5);
            for (const char* key : {"code", "symbol", "name", "name_en", "flag"})
                QVERIFY2(c[key].is_string() && !c[key].get<std::string>().empty(), key);
        }
    }

    void ratesAreWorthInTheBase() {
        const auto reply = client->get("/currency/rates");
        QCOMPARE(reply.status, 200);
        const Json body = reply.json();
        QCOMPARE(body["base"], "TRY");
        QCOMPARE(body["rates"]["TRY"], 1.0);
        // A rate is the worth of one unit in the base, so the dollar must be above 1. A table
        // turned the other way, with dollars for one lira, would give a fraction and fail here.
        QVERIFY(body["rates"]["USD"].is_number() && body["rates"]["USD"].get<double>() > 1);
        // Every listed currency has a rate.
        const Json list = client->get("/currency/list").json();
        for (const Json& c : list["currencies"])
            QVERIFY(body["rates"].contains(c["code"].get<std::string>()));
    }

    void aDataSetCarriesItsOwnCurrencies() {
        // Replaces the whole table in the store. Both routes must follow it: the list shrinks to
        // two entries, and the rates become exactly TRY 1 and XAU 2500, with nothing left over
        // from the currencies the server started with.
        server->store().data()["currencies"] = Json::parse(
            R"([{"code":"TRY","symbol":"₺","name":"TL","name_en":"Lira","flag":"🇹🇷","rate":1},
                {"code":"XAU","symbol":"g","name":"Altın","name_en":"Gold","flag":"🪙","rate":2500}])");
        QCOMPARE(int(client->get("/currency/list").json()["currencies"].size()), 2);
        QCOMPARE(client->get("/currency/rates").json()["rates"],
                 Json::parse(R"({"TRY":1,"XAU":2500})"));
    }

    void settingsStartWithTheLiraAlone() {
        const auto reply = client->get("/currency/settings");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json(),
                 Json::parse(R"({"default_currency":"TRY","enabled_currencies":["TRY"],
                                               "show_both_prices":true})"));
    }

    void savingSettingsKeepsThem() {
        const Json sent = Json::parse(
            R"({"default_currency":"EUR","enabled_currencies":["USD","EUR","TRY"],"show_both_prices":false})");
        const auto reply = client->put("/currency/settings", sent);
        QCOMPARE(reply.status, 200);
        // The enabled codes are sent as USD, EUR, TRY, and JSON arrays compare in order, so both
        // the reply and the later read must keep the order as sent.
        QCOMPARE(reply.json(), sent);
        QCOMPARE(client->get("/currency/settings").json(), sent);
        // Each restaurant has its own: a second restaurant's administrator still sees the start.
        Json admin = Json::object();
        // insert() gives back the new restaurant's id, which ties the administrator created below
        // to that restaurant.
        admin["restaurant_id"] = server->store().insert("restaurants", Json{{"name", "Other"}});
        admin["role"] = "admin";
        admin["phone"] = "905559999999";
        // From here on the client acts as the other administrator, so the next read is answered
        // for the new restaurant, which has saved no settings and gets the default of TRY.
        signInAs(server->store().createUser(admin, QStringLiteral("secret123")));
        QCOMPARE(client->get("/currency/settings").json()["default_currency"], "TRY");
    }

    // Each row breaks a single thing in an otherwise valid body and names the key expected under
    // errors. For a list entry the key carries its position counted from 0, so
    // enabled_currencies.1 is the second code.
    void settingsTakeOnlyKnownCodes_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("field");
        QTest::newRow("unknown default")
            << R"({"default_currency":"XYZ","enabled_currencies":["TRY"],"show_both_prices":true})"
            << "default_currency";
        QTest::newRow("default missing")
            << R"({"enabled_currencies":["TRY"],"show_both_prices":true})"
            << "default_currency";
        QTest::newRow("lower case code")
            << R"({"default_currency":"usd","enabled_currencies":["TRY"],"show_both_prices":true})"
            << "default_currency";
        QTest::newRow("unknown enabled")
            << R"({"default_currency":"TRY","enabled_currencies":["TRY","XYZ"],"show_both_prices":true})"
            << "enabled_currencies.1";
        QTest::newRow("number enabled")
            << R"({"default_currency":"TRY","enabled_currencies":[1],"show_both_prices":true})"
            << "enabled_currencies.0";
        // Both codes are known, so the fault lies in the repetition: the second USD, at position
        // 1, is reported and not the first.
        QTest::newRow("twice enabled")
            << R"({"default_currency":"TRY","enabled_currencies":["USD","USD"],"show_both_prices":true})"
            << "enabled_currencies.1";
        QTest::newRow("enabled not a list")
            << R"({"default_currency":"TRY","enabled_currencies":"TRY","show_both_prices":true})"
            << "enabled_currencies";
        QTest::newRow("switch as text")
            << R"({"default_currency":"TRY","enabled_currencies":["TRY"],"show_both_prices":"true"})"
            << "show_both_prices";
    }
    void settingsTakeOnlyKnownCodes() {
        QFETCH(QString, body);
        QFETCH(QString, field);
        // Sent as raw text, so that the wrong types in the rows reach the server exactly as
        // written.
        const auto reply =
            client->send("PUT", "/currency/settings", body.toUtf8(), "application/json");
        QCOMPARE(reply.status, 422);
        QVERIFY2(reply.json()["errors"].contains(field.toStdString()), reply.body.constData());
        QVERIFY(reply.json()["message"].is_string());
        // A refused request must leave the settings as they were. In the "unknown enabled" row,
        // for instance, a save made before the check would leave TRY and XYZ here.
        QCOMPARE(client->get("/currency/settings").json()["enabled_currencies"],
                 Json::array({"TRY"}));
    }

    void pricesCarryEveryProduct() {
        const auto reply = client->get("/currency/prices/USD");
        QCOMPARE(reply.status, 200);
        const Json body = reply.json();
        QCOMPARE(body["currency_code"], "USD");
        QCOMPARE(body["currency_info"]["symbol"], "$");
        QCOMPARE(body["default_currency"], "TRY");
        const double usd = client->get("/currency/rates").json()["rates"]["USD"].get<double>();
        // This rate runs the other way from the rates route: it is the worth of one lira in
        // dollars. A table rate of 32 would give 1 / 32 = 0.03125. QCOMPARE allows doubles a tiny
        // relative difference, so the division need not match to the last bit.
        QCOMPARE(body["exchange_rate"].get<double>(), 1.0 / usd);
        const Json& products = body["products"];
        QCOMPARE(int(products.size()), 16);
        // Menu order: by category, then within it.
        QCOMPARE(products[0]["name"], "Mercimek Çorbası");
        QCOMPARE(products[3]["name"], "Adana Kebap");
        // Looked up by id, because a position in the list depends on the category order checked
        // above.
        const Json& humus = *product(products, 2);
        QCOMPARE(humus["category_id"], 1);
        QCOMPARE(humus["category_name"], "Başlangıçlar");
        QCOMPARE(humus["default_price"], 65.5);
        QCOMPARE(humus["default_symbol"], "₺");
        QCOMPARE(humus["default_currency"], "TRY");
        QCOMPARE(humus["currency_code"], "USD");
        QCOMPARE(humus["currency_symbol"], "$");
        // A product without a saved price has null here, not 0, and has_saved_price says the same
        // as a plain boolean.
        QVERIFY(humus["currency_price"].is_null());
        QCOMPARE(humus["has_saved_price"], false);
        // 65.5 has to stay a JSON real. The price of product 1 is a whole amount, so for that one
        // any JSON number is accepted.
        QVERIFY(humus["default_price"].is_number_float());
        QVERIFY((*product(products, 1))["default_price"].is_number());
    }

    void unknownCurrencyIsNotFound_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("prices") << QByteArray("GET") << "/currency/prices/XYZ";
        QTest::newRow("convert") << QByteArray("POST") << "/currency/prices/XYZ/convert";
        QTest::newRow("save") << QByteArray("PUT") << "/currency/prices/XYZ";
    }
    void unknownCurrencyIsNotFound() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // The empty price list is a valid body for a save, so the unknown code is the one thing
        // left to refuse. It must give 404, not the 422 used for bad fields.
        QCOMPARE(client->send(method, path, R"({"prices":[]})", "application/json").status, 404);
    }

    void conversionUsesTheRatesWithTwoDecimals() {
        // The rates are fixed here, so that the rounded amounts below do not depend on the data
        // the server starts with.
        server->store().data()["currencies"] = Json::parse(
            R"([{"code":"TRY","symbol":"₺","name":"TL","name_en":"Lira","flag":"🇹🇷","rate":1},
                {"code":"USD","symbol":"$","name":"Dolar","name_en":"Dollar","flag":"🇺🇸","rate":32}])");
        const auto reply = client->post("/currency/prices/USD/convert", Json::object());
        QCOMPARE(reply.status, 200);
        const Json list = reply.json()["converted_prices"];
        QCOMPARE(int(list.size()), 16);
        QCOMPARE(list[0],
                 Json::parse(R"({"product_id":1,"name":"Mercimek Çorbası","original_price":45.0,
                                          "converted_price":1.41})"));  // 45 / 32 = 1.40625
        QCOMPARE(list[1]["converted_price"], 2.05);                     // 65.5 / 32 = 2.046875
        // Nothing is stored by a conversion.
        QVERIFY(server->store().collection("product_currency_prices").empty());
    }

    // No category, whether as null or as an empty body, means all 16 products. An id that does not
    // exist and an id sent as text are both refused with 422: "5" is not turned into 5.
    void conversionOfOneCategory_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("count");
        QTest::newRow("drinks") << R"({"category_id":5})" << 200 << 4;
        QTest::newRow("null is all") << R"({"category_id":null})" << 200 << 16;
        QTest::newRow("no body") << "" << 200 << 16;
        QTest::newRow("unknown category") << R"({"category_id":99})" << 422 << 0;
        QTest::newRow("text id") << R"({"category_id":"5"})" << 422 << 0;
    }
    void conversionOfOneCategory() {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(int, count);
        const auto reply =
            client->send("POST", "/currency/prices/EUR/convert", body.toUtf8(), "application/json");
        QCOMPARE(reply.status, status);
        // A refused request has no list to count, so the 0 in those rows only fills the column.
        if (status == 200) QCOMPARE(int(reply.json()["converted_prices"].size()), count);
    }

    void savingIsAnUpsertOfOwnProducts() {
        QCOMPARE(
            client
                ->put(
                    "/currency/prices/USD",
                    Json::parse(
                        R"({"prices":[{"product_id":1,"price":1.5},{"product_id":2,"price":2}]})"))
                .status,
            200);
        // A second save changes what it sends and keeps what it does not.
        const auto reply = client->put(
            "/currency/prices/USD", Json::parse(R"({"prices":[{"product_id":2,"price":2.25}]})"));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.json()["message"].is_string());
        // Product 1 was not in the second request and keeps its 1.5, so a save does not replace
        // the whole price list.
        QCOMPARE((*savedPrice(1, "USD"))["price"], 1.5);
        QCOMPARE((*savedPrice(2, "USD"))["price"], 2.25);
        // Three prices were sent over the two saves, but product 2 came twice and its row was
        // changed in place from 2 to 2.25, which leaves two rows.
        QCOMPARE(int(server->store().collection("product_currency_prices").size()), 2);

        const Json products = client->get("/currency/prices/USD").json()["products"];
        QCOMPARE((*product(products, 2))["currency_price"], 2.25);
        QCOMPARE((*product(products, 2))["has_saved_price"], true);
        QVERIFY((*product(products, 3))["currency_price"].is_null());
        // Another currency has prices of its own.
        QVERIFY(
            (*product(client->get("/currency/prices/EUR").json()["products"], 2))["currency_price"]
                .is_null());
        // An empty list changes nothing.
        QCOMPARE(client->put("/currency/prices/USD", Json::parse(R"({"prices":[]})")).status, 200);
        QCOMPARE(int(server->store().collection("product_currency_prices").size()), 2);
    }

    // The field column holds the path to the faulty value: prices.1.price is the price of the
    // second entry, and prices.0 is an entry that is wrong as a whole.
    void savingRejectsTheWholeRequest_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("field");
        // The first entry is valid and comes before the bad one. Storing entry by entry would
        // already have written product 1 by the time the zero is met, which the check for an empty
        // collection would catch.
        QTest::newRow("zero")
            << R"({"prices":[{"product_id":1,"price":3},{"product_id":2,"price":0}]})"
            << "prices.1.price";
        QTest::newRow("negative") << R"({"prices":[{"product_id":1,"price":-5}]})"
                                  << "prices.0.price";
        QTest::newRow("text price") << R"({"prices":[{"product_id":1,"price":"5"}]})"
                                    << "prices.0.price";
        QTest::newRow("null price") << R"({"prices":[{"product_id":1,"price":null}]})"
                                    << "prices.0.price";
        // The price is fine here, so the error has to stand on product_id.
        QTest::newRow("unknown product") << R"({"prices":[{"product_id":999,"price":5}]})"
                                         << "prices.0.product_id";
        QTest::newRow("no prices") << R"({})"
                                   << "prices";
        QTest::newRow("prices not a list") << R"({"prices":{"product_id":1,"price":5}})"
                                           << "prices";
        QTest::newRow("entry not an object") << R"({"prices":[5]})"
                                             << "prices.0";
    }
    void savingRejectsTheWholeRequest() {
        QFETCH(QString, body);
        QFETCH(QString, field);
        const auto reply =
            client->send("PUT", "/currency/prices/USD", body.toUtf8(), "application/json");
        QCOMPARE(reply.status, 422);
        QVERIFY2(reply.json()["errors"].contains(field.toStdString()), reply.body.constData());
        // Holds for every row: no part of a refused request may be stored.
        QVERIFY(server->store().collection("product_currency_prices").empty());
    }

    void anotherRestaurantsProductIsNotOwn() {
        Json other = Json::object();
        other["restaurant_id"] = server->store().insert("restaurants", Json{{"name", "Other"}});
        other["name"] = "Elsewhere";
        other["price"] = 10;
        // The id belongs to a product that really exists, only in another restaurant. The request
        // below must therefore be refused for its owner, not because the product cannot be found
        // at all.
        const qint64 id = server->store().insert("products", other);
        const auto reply =
            client->put("/currency/prices/USD",
                        Json{{"prices", Json::array({Json{{"product_id", id}, {"price", 3}}})}});
        QCOMPARE(reply.status, 422);
        // The product must not show up in the signed-in restaurant's list either. Only the
        // pointer's being null is looked at, so the temporary reply it came from does no harm.
        QVERIFY(!product(client->get("/currency/prices/USD").json()["products"], id));
    }

    void faultsCanBeInjected() {
        // The fault is registered for the route's pattern, with <code> in it, and has to catch the
        // request for USD.
        server->injectFault("GET", "/currency/prices/<code>", Fault::withStatus(500));
        QCOMPARE(client->get("/currency/prices/USD").status, 500);
        server->injectFault("PUT", "/currency/settings", Fault::malformedBody());
        const auto reply = client->put(
            "/currency/settings",
            Json::parse(
                R"({"default_currency":"TRY","enabled_currencies":["TRY"],"show_both_prices":true})"));
        // A malformed body keeps its success status, so a caller cannot tell from the status
        // alone. It shows only when the body is parsed, which gives null here.
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.json().is_null());
        // The request is recorded although its answer was spoilt, so a test can still check what
        // was sent.
        QCOMPARE(server->lastRequest("PUT", "/currency/settings")->json()["default_currency"],
                 "TRY");
    }
};

// Creates a QCoreApplication, which is enough for requests and timers, as no test here shows a
// widget.
QTEST_GUILESS_MAIN(TestCurrencyDevServer)
#include "tst_currency_devserver.moc"

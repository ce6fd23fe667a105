// The currency client: what each operation sends, and how strictly the records are read.

#include <QtTest>

#include <algorithm>

#include "app_fixture.h"
#include "await.h"
#include "core/services/currency_service.h"

using devserver::Fault;
using devserver::Json;

namespace {

// Two fixed decimals make an integer and a real in the JSON look alike: 12 and 12.0 both give
// 12.00. Differences beyond the second decimal do not show in a summary.
QString real(double value) {
    return QString::number(value, 'f', 2);
}

// The summary overloads flatten each record type into one line of text, so a single result column
// can describe every operation. The type that is read picks the overload. Here commas separate
// fields and semicolons separate currencies; an empty list gives an empty text.
QString summary(const QList<Currency>& list) {
    QStringList parts;
    for (const Currency& c : list) parts << QStringList{c.code, c.symbol, c.name, c.flag}.join(',');
    return parts.join(';');
}

// The three parts stay in place even when the list is empty, which gives "TRY||true". An empty
// list can thus be told from the default list "TRY".
QString summary(const CurrencySettings& s) {
    return QStringList{s.defaultCurrencyCode, s.enabledCurrencies.join(','),
                       s.showBothPrices ? "true" : "false"}
        .join('|');
}

// QHash has no dependable order, and it can differ from run to run, so the parts are sorted before
// they are joined.
QString summary(const QHash<QString, double>& rates) {
    QStringList parts;
    for (auto it = rates.begin(); it != rates.end(); ++it)
        parts << it.key() + '=' + real(it.value());
    std::sort(parts.begin(), parts.end());
    return parts.join(';');
}

// Starts with the default currency, then adds one part per product. Optional values that are
// absent are written as "none", which keeps a missing price apart from a price of 0.00.
QString summary(const CurrencyPricesResponse& r) {
    QStringList parts{r.defaultCurrencyCode};
    for (const ProductCurrencyPrice& p : r.productPrices) {
        parts << QStringList{QString::number(p.id),
                             p.name,
                             p.categoryId ? QString::number(*p.categoryId) : "none",
                             p.productCategoryName.value_or("none"),
                             real(p.defaultPrice),
                             p.defaultSymbol,
                             p.currencyPrice ? real(*p.currencyPrice) : "none",
                             p.hasSavedPrice ? "saved" : "unsaved"}
                     .join(',');
    }
    return parts.join('|');
}

// Keeps only the product id and the converted price, so a row's expected text says nothing about
// names or original prices.
QString summary(const QList<ConvertedPrice>& list) {
    QStringList parts;
    for (const ConvertedPrice& c : list)
        parts << QString::number(c.productId) + ':' + real(c.convertedPrice);
    return parts.join(';');
}

// Gives the path on which a fault must be set so that run() meets it; the two have to agree on
// operation names and on USD. Reading and updating settings share a path. Any name not listed
// falls through to the conversion path, so a new operation needs its own line here.
const char* pathOf(const QString& operation) {
    if (operation == "list") return "/currency/list";
    if (operation == "settings" || operation == "update") return "/currency/settings";
    if (operation == "rates") return "/currency/rates";
    if (operation == "prices") return "/currency/prices/USD";
    return "/currency/prices/USD/convert";
}

// A change that was not done fails as a read does.
template <class T>
T doneValue(const CurrencyChange<T>& change) {
    // Both outcomes other than done go through this one generic lambda, which needs only a
    // description() from them. The return type is spelled out because a body that only throws
    // would be deduced as void, unlike the handler that returns the value.
    const auto failed = [](const auto& end) -> T {
        throw std::runtime_error(end.description().toStdString());
    };
    return change.match([](const T& value) { return value; }, failed, failed);
}

// Calls one operation with fixed arguments and returns its summary. Failures leave as exceptions:
// doneValue() throws for changes that were not done, so reads and changes can be tested the same
// way. As in pathOf(), an unknown name ends up as a conversion.
QString run(const QString& operation) {
    CurrencyService& service = CurrencyService::_instance();
    if (operation == "list") return summary(testing::await(service.getCurrencies()));
    if (operation == "settings") return summary(testing::await(service.getSettings()));
    if (operation == "update")
        return summary(
            doneValue(testing::await(service.updateSettings("TRY", {"TRY", "USD"}, true))));
    if (operation == "rates") return summary(testing::await(service.getExchangeRates()));
    if (operation == "prices") return summary(testing::await(service.getCurrencyPrices("USD")));
    return summary(doneValue(testing::await(service.convertPrices("USD", std::nullopt))));
}

// Stands for an exception in the result column. records() puts the same text into its result when
// run() throws, so rows that should fail need no separate test.
const QString kFails = QStringLiteral("<fails>");

}  // namespace

namespace {
// Whether a change (or a change read into a value) was done.
template <class Change>
bool wasDone(const Change& change) {
    // The handlers take any type, since the value of a finished change differs from one operation
    // to the next. Only the first of the three outcomes counts as done.
    return change.match([](const auto&) { return true; }, [](const auto&) { return false; },
                        [](const auto&) { return false; });
}
}  // namespace

// Runs the real client against the fixture's development server. Injected answers show how records
// are read, injected errors show how calls fail, and the server's request log shows what was sent.
// Every row gets its own fixture, while the client is one shared instance for the whole process.
class TestCurrencyService : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

private Q_SLOTS:
    // Runs before every data row, so faults, stored changes and logged requests from one row do
    // not reach the next. The sign-in has to come before any call, because whatIsSent() expects a
    // bearer token on each request.
    void init() {
        f = std::make_unique<AppFixture>();
        f->signIn(QStringLiteral("admin"));
    }
    void cleanup() { f.reset(); }

    void oneInstanceForTheProcess() {
        // Compares addresses, not contents: both calls must give the very same object.
        QCOMPARE(&CurrencyService::_instance(), &CurrencyService::_instance());
    }

    // Each answer is served for the operation's path; result is what was read, or <fails>.
    void records_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("result");

        // For settings, a missing field and a null one are treated alike: the default is TRY, the
        // enabled list holds just TRY, and both prices are shown.
        QTest::newRow("settings: empty object") << "settings" << QByteArray("{}") << "TRY|TRY|true";
        QTest::newRow("settings: all nulls")
            << "settings"
            << QByteArray(
                   R"({"default_currency":null,"enabled_currencies":null,"show_both_prices":null})")
            << "TRY|TRY|true";
        QTest::newRow("settings: all given")
            << "settings"
            << QByteArray(
                   R"({"default_currency":"EUR","enabled_currencies":["USD","EUR"],"show_both_prices":false})")
            << "EUR|USD,EUR|false";
        // A list that is present but empty is kept as it is. Only a missing or null list is
        // replaced by TRY.
        QTest::newRow("settings: empty enabled list")
            << "settings" << QByteArray(R"({"enabled_currencies":[]})") << "TRY||true";
        // One wrong element makes the whole read fail; the good codes beside it are not kept.
        QTest::newRow("settings: a number among the codes")
            << "settings" << QByteArray(R"({"enabled_currencies":["TRY",1]})") << kFails;
        QTest::newRow("settings: a null among the codes")
            << "settings" << QByteArray(R"({"enabled_currencies":["TRY",null]})") << kFails;
        QTest::newRow("settings: codes as one text")
            << "settings" << QByteArray(R"({"enabled_currencies":"TRY"})") << kFails;
        QTest::newRow("settings: default as number")
            << "settings" << QByteArray(R"({"default_currency":1})") << kFails;
        QTest::newRow("settings: switch as text")
            << "settings" << QByteArray(R"({"show_both_prices":"true"})") << kFails;
        // Types are not converted: neither 1 nor "true" is accepted for a boolean.
        QTest::newRow("settings: switch as 1")
            << "settings" << QByteArray(R"({"show_both_prices":1})") << kFails;
        QTest::newRow("settings: a list") << "settings" << QByteArray("[]") << kFails;
        QTest::newRow("settings: not JSON") << "settings" << QByteArray("<html>") << kFails;

        // The answer to an update is read with the same defaults as the settings. The result
        // therefore shows what the server answered, not the codes that run() sent.
        QTest::newRow("update: answer {}") << "update" << QByteArray("{}") << "TRY|TRY|true";
        QTest::newRow("update: answer a list") << "update" << QByteArray("[1]") << kFails;
        QTest::newRow("update: answer a text") << "update" << QByteArray(R"("saved")") << kFails;

        QTest::newRow("list: everything")
            << "list"
            << QByteArray(
                   R"({"currencies":[{"code":"USD","symbol":"$","name":"Dolar","name_en":"Dollar","flag":"🇺🇸"}]})")
            << "USD,$,Dolar,🇺🇸";
        // A missing code becomes an empty text, hence the leading comma. A null flag becomes the
        // white flag emoji, made of U+1F3F3 and the variation selector U+FE0F.
        QTest::newRow("list: no flag, no code")
            << "list" << QByteArray(R"({"currencies":[{"symbol":"$","name":"Dolar","flag":null}]})")
            << QStringLiteral(",$,Dolar,\U0001F3F3\uFE0F");
        QTest::newRow("list: empty") << "list" << QByteArray(R"({"currencies":[]})") << "";
        // Unlike the settings fields, the list of currencies has no default: missing and null both
        // fail, while an empty list is a valid answer.
        QTest::newRow("list: without currencies") << "list" << QByteArray("{}") << kFails;
        QTest::newRow("list: currencies null")
            << "list" << QByteArray(R"({"currencies":null})") << kFails;
        QTest::newRow("list: currencies an object")
            << "list" << QByteArray(R"({"currencies":{}})") << kFails;
        QTest::newRow("list: an element not an object")
            << "list" << QByteArray(R"({"currencies":["USD"]})") << kFails;
        QTest::newRow("list: name_en a number")
            << "list" << QByteArray(R"({"currencies":[{"name_en":5}]})") << kFails;
        QTest::newRow("list: code a number")
            << "list" << QByteArray(R"({"currencies":[{"code":840}]})") << kFails;

        // JSON integers are accepted where a real is expected, so the rate 1 is read as 1.00.
        QTest::newRow("rates: integers and reals")
            << "rates" << QByteArray(R"({"base":"TRY","rates":{"TRY":1,"USD":34.5}})")
            << "TRY=1.00;USD=34.50";
        QTest::newRow("rates: none") << "rates" << QByteArray(R"({"rates":{}})") << "";
        QTest::newRow("rates: without rates")
            << "rates" << QByteArray(R"({"base":"TRY"})") << kFails;
        QTest::newRow("rates: a rate as text")
            << "rates" << QByteArray(R"({"rates":{"USD":"34"}})") << kFails;
        // There is no fallback for a single rate: a null makes the whole read fail instead of
        // dropping that currency.
        QTest::newRow("rates: a rate null")
            << "rates" << QByteArray(R"({"rates":{"USD":null}})") << kFails;
        QTest::newRow("rates: a list") << "rates" << QByteArray(R"({"rates":[1]})") << kFails;

        // With no currency given anywhere in the answer, the default currency is TRY and the
        // product's symbol is ₺. The missing category and saved price stay absent.
        QTest::newRow("prices: without saved price")
            << "prices"
            << QByteArray(R"({"products":[{"id":1,"name":"Ayran","default_price":25.5}]})")
            << "TRY|1,Ayran,none,none,25.50,₺,none,unsaved";
        QTest::newRow("prices: saved price null")
            << "prices"
            << QByteArray(R"({"products":[{"id":1,"currency_price":null,"has_saved_price":null}]})")
            << "TRY|1,,none,none,0.00,₺,none,unsaved";
        // A saved price of 0 is a real price and must not be confused with having none: compare
        // "0.00,saved" here with "none,unsaved" in the row before.
        QTest::newRow("prices: saved price 0")
            << "prices"
            << QByteArray(R"({"products":[{"id":1,"currency_price":0,"has_saved_price":true}]})")
            << "TRY|1,,none,none,0.00,₺,0.00,saved";
        // A full answer with every field filled in. The line breaks inside the raw string fall
        // between JSON members, where white space has no meaning.
        QTest::newRow("prices: integer default price")
            << "prices"
            << QByteArray(
                   R"({"default_currency":"EUR","products":[{"id":2,"name":"Çay","category_id":5,
                "category_name":"İçecekler","default_price":12,"default_symbol":"€","currency_price":12.5,
                "has_saved_price":true,"default_currency":"EUR","currency_code":"USD","currency_symbol":"$"}],
                "currency_code":"USD","currency_info":{"code":"USD"},"exchange_rate":0.0313})")
            << "EUR|2,Çay,5,İçecekler,12.00,€,12.50,saved";
        QTest::newRow("prices: empty object") << "prices" << QByteArray("{}") << "TRY";
        // Products may be missing or null, and both give an empty list, so the summary is just the
        // default currency. Any other type, such as an object, still fails.
        QTest::newRow("prices: products null")
            << "prices" << QByteArray(R"({"products":null})") << "TRY";
        QTest::newRow("prices: category id as text")
            << "prices" << QByteArray(R"({"products":[{"id":1,"category_id":"5"}]})") << kFails;
        // Reals are not accepted for integers, even when whole: category 5.0 fails where 5 is
        // read. The other direction is allowed, as a default price of 12 shows.
        QTest::newRow("prices: category id as real")
            << "prices" << QByteArray(R"({"products":[{"id":1,"category_id":5.0}]})") << kFails;
        QTest::newRow("prices: id as text")
            << "prices" << QByteArray(R"({"products":[{"id":"1"}]})") << kFails;
        QTest::newRow("prices: price as text")
            << "prices" << QByteArray(R"({"products":[{"id":1,"default_price":"12.50"}]})")
            << kFails;
        QTest::newRow("prices: saved flag as 1")
            << "prices" << QByteArray(R"({"products":[{"id":1,"has_saved_price":1}]})") << kFails;
        // The product's own symbol does not appear in the summary, yet a wrong type in it fails
        // the read. The same holds below for the currency info, the exchange rate and the currency
        // code of the answer.
        QTest::newRow("prices: product symbol as number")
            << "prices" << QByteArray(R"({"products":[{"id":1,"currency_symbol":1}]})") << kFails;
        QTest::newRow("prices: products an object")
            << "prices" << QByteArray(R"({"products":{}})") << kFails;
        QTest::newRow("prices: currency info as text")
            << "prices" << QByteArray(R"({"currency_info":"USD"})") << kFails;
        QTest::newRow("prices: exchange rate as text")
            << "prices" << QByteArray(R"({"exchange_rate":"1"})") << kFails;
        QTest::newRow("prices: currency code as number")
            << "prices" << QByteArray(R"({"currency_code":1})") << kFails;

        // The second element has only a converted price: its product id becomes 0, and the absent
        // name and original price do not stop the read.
        QTest::newRow("convert: integers held as reals")
            << "convert"
            << QByteArray(
                   R"({"converted_prices":[{"product_id":1,"name":"Ayran","original_price":25,"converted_price":1},
                                                  {"converted_price":0.78}]})")
            << "1:1.00;0:0.78";
        // The list of converted prices is required, unlike the products of a price answer, which
        // may be missing.
        QTest::newRow("convert: without converted_prices")
            << "convert" << QByteArray("{}") << kFails;
        QTest::newRow("convert: converted price as text")
            << "convert"
            << QByteArray(R"({"converted_prices":[{"product_id":1,"converted_price":"1"}]})")
            << kFails;
        QTest::newRow("convert: original price as text")
            << "convert"
            << QByteArray(R"({"converted_prices":[{"product_id":1,"original_price":"1"}]})")
            << kFails;
        QTest::newRow("convert: name as number")
            << "convert" << QByteArray(R"({"converted_prices":[{"product_id":1,"name":1}]})")
            << kFails;
    }
    // Serves the row's bytes with status 200, so a failure can only come from reading the body.
    // The body is raw bytes and not a JSON value, which allows answers such as "<html>" that are
    // no JSON at all.
    void records() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, answer);
        QFETCH(QString, result);
        Fault fault;
        fault.status = 200;
        fault.body = answer;
        f->server.injectFault("", pathOf(operation), fault);
        QString got;
        try {
            got = run(operation);
        } catch (const std::exception&) {
            // The exception becomes the failure marker, so one comparison covers both kinds of
            // row: an unexpected failure and an unexpected success each show up as a difference.
            got = kFails;
        }
        QCOMPARE(got, result);
    }

    void failuresOfTheCall_data() {
        QTest::addColumn<QString>("operation");
        for (const char* op : {"list", "settings", "update", "rates", "prices", "convert"})
            QTest::newRow(op) << op;
    }
    // An error status and a lost connection must both surface as exceptions, for reads and for
    // changes alike.
    void failuresOfTheCall() {
        QFETCH(QString, operation);
        f->server.injectFault("", pathOf(operation), Fault::withStatus(500));
        QVERIFY_THROWS_EXCEPTION(std::exception, run(operation));
        // Without this the first fault would still be set for the same path, and the second call
        // might not meet the dropped connection.
        f->server.clearFaults();
        f->server.injectFault("", pathOf(operation), Fault::droppedConnection());
        QVERIFY_THROWS_EXCEPTION(std::exception, run(operation));
    }

    // The server carries out the save and only its answer is spoilt. An exception from a save
    // therefore does not prove that nothing was stored: the codes sent by run("update"), TRY and
    // USD, are in the store afterwards.
    void aFailedAnswerToASaveStillStores() {
        f->server.injectFault("PUT", "/currency/settings", Fault::malformedBody());
        QVERIFY_THROWS_EXCEPTION(std::exception, run("update"));
        QCOMPARE(f->server.store().collection("currency_settings")[0]["enabled_currencies"],
                 Json::array({"TRY", "USD"}));
    }

    void whatIsSent_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("list") << "list" << QByteArray("GET") << "/currency/list" << QByteArray();
        QTest::newRow("settings") << "settings" << QByteArray("GET") << "/currency/settings"
                                  << QByteArray();
        // The codes are sent in the order given; the default EUR is not moved to the front.
        QTest::newRow("update")
            << "update" << QByteArray("PUT") << "/currency/settings"
            << QByteArray(
                   R"({"default_currency":"EUR","enabled_currencies":["USD","EUR","TRY"],"show_both_prices":false})");
        QTest::newRow("rates") << "rates" << QByteArray("GET") << "/currency/rates" << QByteArray();
        QTest::newRow("prices") << "prices" << QByteArray("GET") << "/currency/prices/EUR"
                                << QByteArray();
        // Converting all categories sends an empty object, not a category_id of null.
        QTest::newRow("convert all") << "convert all" << QByteArray("POST")
                                     << "/currency/prices/EUR/convert" << QByteArray("{}");
        QTest::newRow("convert one")
            << "convert one" << QByteArray("POST") << "/currency/prices/EUR/convert"
            << QByteArray(R"({"category_id":5})");
        // Saving an empty list still sends a request, with an empty array as its prices.
        QTest::newRow("save none") << "save none" << QByteArray("PUT") << "/currency/prices/EUR"
                                   << QByteArray(R"({"prices":[]})");
        // Bodies are compared byte for byte, so number formats count: the price 3 must go out as
        // 3.0, while product ids stay integers.
        QTest::newRow("save two")
            << "save two" << QByteArray("PUT") << "/currency/prices/EUR"
            << QByteArray(
                   R"({"prices":[{"product_id":1,"price":12.5},{"product_id":2,"price":3.0}]})");
    }
    void whatIsSent() {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // Calls the client directly and not through run(), because the arguments differ: EUR
        // instead of USD, an optional category, and saving prices, which run() does not offer.
        CurrencyService& service = CurrencyService::_instance();
        if (operation == "list")
            testing::await(service.getCurrencies());
        else if (operation == "settings")
            testing::await(service.getSettings());
        else if (operation == "update")
            QVERIFY(wasDone(
                testing::await(service.updateSettings("EUR", {"USD", "EUR", "TRY"}, false))));
        else if (operation == "rates")
            testing::await(service.getExchangeRates());
        else if (operation == "prices")
            testing::await(service.getCurrencyPrices("EUR"));
        else if (operation == "convert all")
            QVERIFY(wasDone(testing::await(service.convertPrices("EUR", std::nullopt))));
        else if (operation == "convert one")
            QVERIFY(wasDone(testing::await(service.convertPrices("EUR", 5))));
        else {
            // Both save rows end here, and "save none" leaves the list empty.
            QList<ProductPrice> prices;
            if (operation == "save two") prices = {ProductPrice(1, 12.5), ProductPrice(2, 3)};
            QVERIFY(wasDone(testing::await(service.saveCurrencyPrices("EUR", prices))));
        }

        const QList<devserver::LoggedRequest> sent = f->server.requests();
        // Exactly one request per operation: no retry and no extra read before or after. QCOMPARE
        // leaves the test on a mismatch, so sent[0] below is not reached with an empty log.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, method);
        QCOMPARE(sent[0].path, path);
        QCOMPARE(sent[0].body, body);
        QVERIFY(sent[0].header("Authorization").startsWith("Bearer "));
        // Requests without a body are not checked for a content type. Comparing just the start
        // allows a parameter such as a charset to follow.
        if (!body.isEmpty()) QVERIFY(sent[0].header("Content-Type").startsWith("application/json"));
    }
};

QTEST_MAIN(TestCurrencyService)
#include "tst_currency_service.moc"

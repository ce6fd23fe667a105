/*
 * Talks to the backend's currency endpoints and turns JSON into typed records and back. Each
 * service call builds its path and body, awaits the client, then passes the answer to a fromJson
 * or a required-list check, which rely on the small typed readers at the top. Those readers throw
 * JsonTypeError on a wrong type. In a plain read the exception reaches the awaiting caller; in
 * updateSettings and convertPrices the reading happens inside ChangeOutcome::read(), so it shapes
 * the outcome instead.
 */
#include "core/services/currency_service.h"

#include "core/constants/constants.h"
#include "core/models/user_model.h"
#include "core/network/api_client.h"

namespace {

// The member under `key`, or null when it is missing or JSON null.
const Json* present(const Json& object, const char* key) {
    const auto it = object.find(key);
    // The pointer leads into `object` itself, so it is good only while that value lives.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Being noreturn, it works as a guard: the readers go straight on to get() after calling it.
[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw JsonTypeError(std::string("type error: \"") + key + "\" is not " + expected);
}

// Hands its argument back so that the check can sit inside another call, as in requiredArray.
const Json& objectOf(const Json& value, const char* what) {
    if (!value.is_object())
        throw JsonTypeError(std::string("type error: ") + what + " is not an object");
    return value;
}

// Tells absent from wrong: a missing or null key gives nullopt, while a number under the key
// throws.
std::optional<QString> optionalText(const Json& object, const char* key) {
    const Json* value = present(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) wrongType(key, "a text");
    return json::toQString(value->get<std::string>());
}

// The fallback stands in for a missing or null key only. An empty text is a value: "flag": ""
// gives an empty flag, not the default one.
QString text(const Json& object, const char* key, const QString& fallback) {
    return optionalText(object, key).value_or(fallback);
}

// Stricter than optionalNumber: 3 is read, 3.0 is a real and throws. It is used for ids.
std::optional<qint64> optionalInteger(const Json& object, const char* key) {
    const Json* value = present(object, key);
    if (!value) return std::nullopt;
    if (!value->is_number_integer()) wrongType(key, "an integer");
    return value->get<qint64>();
}

// Takes both JSON number kinds, so a price of 12 reads as 12.0 and 12.5 as it is.
std::optional<double> optionalNumber(const Json& object, const char* key) {
    const Json* value = present(object, key);
    if (!value) return std::nullopt;
    if (!value->is_number()) wrongType(key, "a number");
    return value->get<double>();
}

// 0 and 1 are numbers in JSON, so they throw here and do not pass for false and true.
bool boolean(const Json& object, const char* key, bool fallback) {
    const Json* value = present(object, key);
    if (!value) return fallback;
    if (!value->is_boolean()) wrongType(key, "a boolean");
    return value->get<bool>();
}

// A list the operation cannot do without: missing or null fails as well.
const Json& requiredArray(const Json& object, const char* key) {
    // The object check comes first, so an answer that is itself a list is reported as such and not
    // as a missing key.
    const Json* value = present(objectOf(object, "the answer"), key);
    if (!value) throw JsonTypeError(std::string("\"") + key + "\" is missing");
    if (!value->is_array()) wrongType(key, "a list");
    return *value;
}

}  // namespace

Currency Currency::fromJson(const Json& object) {
    objectOf(object, "a currency");
    // The new record already holds its defaults; each read below passes the field's current value
    // as its own fallback.
    Currency c;
    c.code = text(object, "code", c.code);
    c.symbol = text(object, "symbol", c.symbol);
    c.name = text(object, "name", c.name);
    c.flag = text(object, "flag", c.flag);
    // The result is dropped on purpose: the call is there for its type check, so a numeric
    // "name_en" fails the whole currency.
    optionalText(object, "name_en");
    return c;
}

CurrencySettings CurrencySettings::fromJson(const Json& object) {
    objectOf(object, "the currency settings");
    CurrencySettings s;
    s.defaultCurrencyCode = text(object, "default_currency", s.defaultCurrencyCode);
    if (const Json* enabled = present(object, "enabled_currencies")) {
        if (!enabled->is_array()) wrongType("enabled_currencies", "a list");
        // Cleared only once a list has come, so a missing key keeps the default entry, while an
        // empty list leaves no currency enabled.
        s.enabledCurrencies.clear();
        for (const Json& code : *enabled) {
            if (!code.is_string()) wrongType("enabled_currencies", "a list of texts");
            s.enabledCurrencies.append(json::toQString(code.get<std::string>()));
        }
    }
    s.showBothPrices = boolean(object, "show_both_prices", s.showBothPrices);
    return s;
}

ProductCurrencyPrice ProductCurrencyPrice::fromJson(const Json& object) {
    objectOf(object, "a product");
    ProductCurrencyPrice p;
    p.id = optionalInteger(object, "id").value_or(p.id);
    p.name = text(object, "name", p.name);
    p.categoryId = optionalInteger(object, "category_id");
    p.productCategoryName = optionalText(object, "category_name");
    p.defaultPrice = optionalNumber(object, "default_price").value_or(p.defaultPrice);
    p.defaultSymbol = text(object, "default_symbol", p.defaultSymbol);
    // Stays empty without a price, and is read apart from has_saved_price: neither is derived from
    // the other.
    p.currencyPrice = optionalNumber(object, "currency_price");
    p.hasSavedPrice = boolean(object, "has_saved_price", p.hasSavedPrice);
    // These three are checked for type and not kept.
    optionalText(object, "default_currency");
    optionalText(object, "currency_code");
    optionalText(object, "currency_symbol");
    return p;
}

CurrencyPricesResponse CurrencyPricesResponse::fromJson(const Json& object) {
    objectOf(object, "the price list");
    CurrencyPricesResponse r;
    r.defaultCurrencyCode = text(object, "default_currency", r.defaultCurrencyCode);
    // Unlike the lists read through requiredArray, a missing "products" is no error and leaves the
    // list empty.
    if (const Json* products = present(object, "products")) {
        if (!products->is_array()) wrongType("products", "a list");
        for (const Json& product : *products)
            r.productPrices.append(ProductCurrencyPrice::fromJson(product));
    }
    optionalText(object, "currency_code");
    // Only its being an object is checked; nothing inside it is read.
    if (const Json* info = present(object, "currency_info"); info && !info->is_object())
        wrongType("currency_info", "an object");
    optionalNumber(object, "exchange_rate");
    return r;
}

ConvertedPrice ConvertedPrice::fromJson(const Json& object) {
    objectOf(object, "a converted price");
    ConvertedPrice c;
    // An entry without a product id is not refused: it gets id 0.
    c.productId = optionalInteger(object, "product_id").value_or(c.productId);
    c.convertedPrice = optionalNumber(object, "converted_price").value_or(c.convertedPrice);
    optionalText(object, "name");
    optionalNumber(object, "original_price");
    return c;
}

Json ProductPrice::toJson() const {
    Json object = Json::object();
    object["product_id"] = productId;
    object["price"] = price;
    return object;
}

CurrencyService::CurrencyService() : _apiClient(std::make_shared<ApiClient>()) {}

CurrencyService& CurrencyService::_instance() {
    // Never released: it lives as long as the process, like the screens' other services.
    static CurrencyService* instance = new CurrencyService;
    return *instance;
}

QCoro::Task<QList<Currency>> CurrencyService::getCurrencies() {
    // The copy lives in the coroutine's frame, so the client stays alive while the request is
    // suspended, whatever holds the service. The other calls do the same.
    const std::shared_ptr<ApiClient> api = _apiClient;
    const ApiResponse response = co_await api->get(QStringLiteral("/currency/list"));
    QList<Currency> currencies;
    // One unreadable entry throws and drops the whole list.
    for (const Json& c : requiredArray(response.data, "currencies"))
        currencies.append(Currency::fromJson(c));
    co_return currencies;
}

QCoro::Task<CurrencySettings> CurrencyService::getSettings() {
    const std::shared_ptr<ApiClient> api = _apiClient;
    const ApiResponse response = co_await api->get(QStringLiteral("/currency/settings"));
    co_return CurrencySettings::fromJson(response.data);
}

QCoro::Task<CurrencyChange<CurrencySettings>> CurrencyService::updateSettings(
    QString defaultCurrencyCode, QStringList enabledCurrencies, bool showBothPrices) {
    const std::shared_ptr<ApiClient> api = _apiClient;
    Json body = Json::object();
    body["default_currency"] = json::toStd(defaultCurrencyCode);
    Json enabled = Json::array();
    for (const QString& code : enabledCurrencies) enabled.push_back(json::toStd(code));
    body["enabled_currencies"] = std::move(enabled);
    body["show_both_prices"] = showBothPrices;
    const QString path = QStringLiteral("/currency/settings");
    ChangeOutcome sent = co_await api->put(path, std::move(body));
    // Filled by the lambda while read() runs. The assignment comes after fromJson has returned, so
    // a throw leaves it empty.
    std::optional<CurrencySettings> settings;
    ChangeOutcome outcome = std::move(sent).read(
        [&settings](const Json& data) { settings = CurrencySettings::fromJson(data); });
    co_return CurrencyChange<CurrencySettings>{std::move(outcome), std::move(settings)};
}

QCoro::Task<QHash<QString, double>> CurrencyService::getExchangeRates() {
    const std::shared_ptr<ApiClient> api = _apiClient;
    const ApiResponse response = co_await api->get(QStringLiteral("/currency/rates"));
    const Json* rates = present(objectOf(response.data, "the answer"), "rates");
    if (!rates) throw JsonTypeError("\"rates\" is missing");
    if (!rates->is_object()) wrongType("rates", "an object");
    QHash<QString, double> map;
    // Walks by iterator because the key is needed twice: as the currency code in the map and in
    // the error text.
    for (auto it = rates->begin(); it != rates->end(); ++it) {
        if (!it.value().is_number())
            throw JsonTypeError("type error: the rate of \"" + it.key() + "\" is not a number");
        map.insert(json::toQString(it.key()), it.value().get<double>());
    }
    co_return map;
}

QCoro::Task<CurrencyPricesResponse> CurrencyService::getCurrencyPrices(QString code) {
    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString path = QStringLiteral("/currency/prices/") + ApiConstants::segment(code);
    const ApiResponse response = co_await api->get(path);
    co_return CurrencyPricesResponse::fromJson(response.data);
}

QCoro::Task<CurrencyChange<QList<ConvertedPrice>>> CurrencyService::convertPrices(
    QString code, std::optional<qint64> categoryId) {
    const std::shared_ptr<ApiClient> api = _apiClient;
    Json body = Json::object();
    // Without a category the body is an empty object; the key is left out, not sent as null.
    if (categoryId) body["category_id"] = *categoryId;
    const QString path = QStringLiteral("/currency/prices/") + ApiConstants::segment(code) +
                         QStringLiteral("/convert");
    ChangeOutcome sent = co_await api->post(path, std::move(body));
    std::optional<QList<ConvertedPrice>> prices;
    ChangeOutcome outcome = std::move(sent).read([&prices](const Json& data) {
        // Collected in a local list and handed over only when complete: if the third of five
        // entries is unreadable, `prices` stays empty and does not hold two.
        QList<ConvertedPrice> read;
        for (const Json& p : requiredArray(data, "converted_prices"))
            read.append(ConvertedPrice::fromJson(p));
        prices = std::move(read);
    });
    co_return CurrencyChange<QList<ConvertedPrice>>{std::move(outcome), std::move(prices)};
}

QCoro::Task<ChangeOutcome> CurrencyService::saveCurrencyPrices(QString code,
                                                               QList<ProductPrice> prices) {
    const std::shared_ptr<ApiClient> api = _apiClient;
    Json list = Json::array();
    // No prices still gives an empty list, so "prices" is sent as [] and not as null.
    for (const ProductPrice& price : prices) list.push_back(price.toJson());
    Json body = Json::object();
    body["prices"] = std::move(list);
    const QString path = QStringLiteral("/currency/prices/") + ApiConstants::segment(code);
    // Returned without read(): this method does not look at the answer's body.
    co_return co_await api->put(path, std::move(body));
}

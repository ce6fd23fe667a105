// The restaurant's currencies: the currencies the backend knows with their exchange rates,
// the restaurant's currency settings, and its product prices in further currencies.
//
// Data set: "currencies" lists {"code", "symbol", "name", "name_en", "flag", "rate"}, the
// rate being what one unit is worth in Turkish lira (a data set without the list gets the
// built-in one on first use); "currency_settings" holds one record per restaurant (none:
// Turkish lira alone, dual prices on); "product_currency_prices" holds one record per
// product and further currency.

#include "devserver/orders_logic.h"
#include "devserver/server.h"

#include <cmath>

namespace devserver {

namespace {

// The currency that stored rates are measured in. It also serves as the default and the one
// enabled currency until a restaurant has stored settings of its own, so the list should hold a
// record under this code.
constexpr const char* kBase = "TRY";

Json builtInCurrencies() {
    // The rate is passed as a JSON number here, while amountAt also reads rates held as text, so
    // data set entries may use either form.
    const auto currency = [](const char* code, const char* symbol, const char* name,
                             const char* nameEn, const char* flag, double rate) {
        Json c = Json::object();
        c["code"] = code;
        c["symbol"] = symbol;
        c["name"] = name;
        c["name_en"] = nameEn;
        c["flag"] = flag;
        c["rate"] = rate;
        return c;
    };
    Json list = Json::array();
    // The base currency has rate 1 by definition, and the other rates are read against it: 34.25
    // for USD means that 34.25 lira buy one dollar.
    list.push_back(currency("TRY", "₺", "Türk Lirası", "Turkish Lira", "🇹🇷", 1.0));
    list.push_back(currency("USD", "$", "Amerikan Doları", "US Dollar", "🇺🇸", 34.25));
    list.push_back(currency("EUR", "€", "Euro", "Euro", "🇪🇺", 36.8));
    list.push_back(currency("GBP", "£", "İngiliz Sterlini", "British Pound", "🇬🇧", 43.5));
    list.push_back(currency("SAR", "﷼", "Suudi Arabistan Riyali", "Saudi Riyal", "🇸🇦", 9.12));
    list.push_back(currency("AED", "د.إ", "BAE Dirhemi", "UAE Dirham", "🇦🇪", 9.33));
    return list;
}

// Reads a string field without throwing: a missing key, a null or a value of another type gives
// the fallback. The handlers can therefore walk loosely filled records without checking each field
// first.
std::string textAt(const Json& record, const char* key, const std::string& fallback = {}) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// A stored amount: a number, or a decimal column's text.
std::optional<double> amountAt(const Json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end()) return std::nullopt;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        bool ok = false;
        const double value = toQString(it->get<std::string>()).toDouble(&ok);
        if (ok && std::isfinite(value)) return value;
    }
    return std::nullopt;
}

// Returns the live list inside the store, not a copy. Calling it may write to the data set, even
// from a GET handler, since a missing or non-array value is replaced before the reference is
// handed out. Code that needs currencies has to come through here rather than read the key
// directly.
Json& currencies(DataStore& store) {
    Json& data = store.data();
    if (!data.contains("currencies") || !data["currencies"].is_array())
        data["currencies"] = builtInCurrencies();
    return data["currencies"];
}

// Compares codes exactly, so "usd" does not find "USD". The pointer leads into the stored list and
// holds only as long as that list is not changed.
const Json* currencyOf(DataStore& store, const std::string& code) {
    for (const Json& c : currencies(store)) {
        if (textAt(c, "code") == code) return &c;
    }
    return nullptr;
}

// What one unit is worth in the base currency; 1 for a currency without a usable rate.
double rateOf(DataStore& store, const std::string& code) {
    const Json* c = currencyOf(store, code);
    const std::optional<double> rate = c ? amountAt(*c, "rate") : std::nullopt;
    // A zero or negative rate is treated like a missing one, because callers divide by this
    // result.
    return rate && *rate > 0 ? *rate : 1.0;
}

// The public form of a currency. The rate is left out and is served by getRates; absent texts
// become empty strings, so the five keys are present in the answer either way.
Json currencyJson(const Json& c) {
    Json out = Json::object();
    out["code"] = textAt(c, "code");
    out["symbol"] = textAt(c, "symbol");
    out["name"] = textAt(c, "name");
    out["name_en"] = textAt(c, "name_en");
    out["flag"] = textAt(c, "flag");
    return out;
}

Json* storedSettings(DataStore& store, qint64 restaurantId) {
    return store.findBy("currency_settings", "restaurant_id", Json(restaurantId));
}

// Starts from the defaults and lays the stored values over them key by key, so a record holding
// just some of the three settings still gives a complete answer. The result is a copy: changing it
// does not change the store.
Json settingsJson(DataStore& store, qint64 restaurantId) {
    Json out = Json::object();
    out["default_currency"] = kBase;
    out["enabled_currencies"] = Json::array({kBase});
    out["show_both_prices"] = true;
    if (const Json* stored = storedSettings(store, restaurantId)) {
        for (const char* key : {"default_currency", "enabled_currencies", "show_both_prices"}) {
            if (stored->contains(key)) out[key] = stored->at(key);
        }
    }
    return out;
}

// Goes through settingsJson so that a restaurant without a record gets the base code. The
// conversion to string relies on the stored value being one, which updateSettings checks before it
// writes.
std::string defaultCurrencyOf(DataStore& store, qint64 restaurantId) {
    return settingsJson(store, restaurantId)["default_currency"].get<std::string>();
}

// A user id that the store does not know counts as not being an admin, so such a request gets the
// 403 answer instead of a null dereference.
bool isAdmin(DevServer& server, const Request& request) {
    const Json* user = server.store().user(request.userId);
    return user && textAt(*user, "role") == "admin";
}

Response forbidden() {
    return Response::message(403, QStringLiteral("This action is unauthorized."));
}

// Two decimals, as a decimal column gives them back.
double twoDecimals(double value) {
    // std::round takes halves away from zero. 250 lira in dollars is 250 / 34.25 = 7.2992...,
    // which times 100 rounds to 730 and comes back as 7.3.
    return std::round(value * 100.0) / 100.0;
}

// The restaurant's products with their categories, in menu order.
QList<std::pair<Json, const Json*>> menuProducts(DataStore& store, qint64 restaurantId) {
    // Each entry pairs a copy of the product with a pointer to its category in the store. The copy
    // is needed because the sorted arrays are local to this function. For the same reason the
    // category is looked up again through the store: a pointer to the loop variable would dangle
    // after the return. The category pointers last only while the stored categories stay
    // unchanged.
    QList<std::pair<Json, const Json*>> list;
    const Json categories = bySortOrder(ownRecords(store, "categories", restaurantId));
    Json products = bySortOrder(ownRecords(store, "products", restaurantId));
    for (const Json& category : categories) {
        for (const Json& product : products) {
            const auto it = product.find("category_id");
            if (it != product.end() && it->is_number_integer() &&
                it->get<qint64>() == recordId(category))
                list.append({product, store.find("categories", recordId(category))});
        }
    }
    // The second pass appends the products that fit no category, with a null pointer in its place.
    // That covers a missing or non-integer category_id and an id that is not found among the
    // restaurant's own categories. Callers must check the pointer before using it.
    for (const Json& product : products) {
        const auto it = product.find("category_id");
        const bool placed = it != product.end() && it->is_number_integer() &&
                            ownRecord(store, "categories", restaurantId, it->get<qint64>());
        if (!placed) list.append({product, nullptr});
    }
    return list;
}

// Finds the saved price by product and currency code together; the restaurant is not compared.
// Callers pass ids of the restaurant's own products, from menuProducts or after an ownRecord
// check, and new callers must do the same. The pointer is writable, and savePrices updates the
// record through it.
Json* savedPrice(DataStore& store, qint64 productId, const std::string& code) {
    for (Json& record : store.collection("product_currency_prices")) {
        const auto id = record.find("product_id");
        if (id != record.end() && id->is_number_integer() && id->get<qint64>() == productId &&
            textAt(record, "currency_code") == code)
            return &record;
    }
    return nullptr;
}

// The currency of the path, or nullptr for an unknown code.
const Json* pathCurrency(DevServer& server, const Request& request) {
    return currencyOf(server.store(), toStd(request.param(QStringLiteral("code"))));
}

Response currencyNotFound() {
    return Response::message(404, QStringLiteral("The currency was not found."));
}

// Gives the whole list in stored order, regardless of which currencies the restaurant has enabled.
Response listCurrencies(DevServer& server, const Request&) {
    Json list = Json::array();
    for (const Json& c : currencies(server.store())) list.push_back(currencyJson(c));
    Json body = Json::object();
    body["currencies"] = std::move(list);
    return Response::json(body);
}

Response getSettings(DevServer& server, const Request& request) {
    return Response::json(settingsJson(server.store(), restaurantOf(server, request)));
}

// Checks all three fields and gathers their errors before it writes, so one answer can report
// several problems and a rejected request leaves the settings as they were. All three fields are
// required: this replaces the settings and is no partial update.
Response updateSettings(DevServer& server, const Request& request) {
    if (!isAdmin(server, request)) return forbidden();
    DataStore& store = server.store();
    ValidationErrors errors;

    const Json* defaultCode = request.input("default_currency");
    if (!defaultCode || defaultCode->is_null()) {
        errors.add("default_currency", QStringLiteral("The default currency field is required."));
    } else if (!defaultCode->is_string() || !currencyOf(store, defaultCode->get<std::string>())) {
        errors.add("default_currency", QStringLiteral("The selected default currency is invalid."));
    }

    const Json* enabled = request.input("enabled_currencies");
    if (!enabled || enabled->is_null()) {
        errors.add("enabled_currencies",
                   QStringLiteral("The enabled currencies field is required."));
    } else if (!enabled->is_array()) {
        errors.add("enabled_currencies", QStringLiteral("The enabled currencies must be a list."));
    } else {
        // Holds the valid codes met so far, so an unknown code that is repeated is reported as
        // invalid each time, not as a duplicate. For ["USD", "XXX", "USD"] the errors fall on
        // enabled_currencies.1 and enabled_currencies.2.
        QStringList seen;
        for (std::size_t i = 0; i < enabled->size(); ++i) {
            const Json& code = (*enabled)[i];
            const std::string field = "enabled_currencies." + std::to_string(i);
            if (!code.is_string() || !currencyOf(store, code.get<std::string>())) {
                errors.add(field.c_str(), QStringLiteral("The selected currency is invalid."));
            } else if (seen.contains(toQString(code.get<std::string>()))) {
                errors.add(field.c_str(), QStringLiteral("The currency is listed twice."));
            } else {
                seen << toQString(code.get<std::string>());
            }
        }
    }

    const Json* both = request.input("show_both_prices");
    if (!both || both->is_null()) {
        errors.add("show_both_prices", QStringLiteral("The show both prices field is required."));
    } else if (!both->is_boolean()) {
        errors.add("show_both_prices",
                   QStringLiteral("The show both prices field must be true or false."));
    }
    // Past this point the three input pointers are known to be non-null and of the right type,
    // which the assignments below depend on.
    if (!errors.empty()) return errors.response();

    const qint64 restaurantId = restaurantOf(server, request);
    Json* stored = storedSettings(store, restaurantId);
    // The first save creates the record. It is fetched again by the id that insert returns,
    // because the writes below must reach the stored record and not the local one.
    if (!stored) {
        Json record = Json::object();
        record["restaurant_id"] = restaurantId;
        stored = store.find("currency_settings", store.insert("currency_settings", record));
    }
    (*stored)["default_currency"] = *defaultCode;
    (*stored)["enabled_currencies"] = *enabled;
    (*stored)["show_both_prices"] = *both;
    touch(store, *stored);
    // Answering through settingsJson gives the same shape as getSettings.
    return Response::json(settingsJson(store, restaurantId));
}

// The rates stay in lira per unit even when the restaurant's default currency is another one,
// hence the fixed "base". Turning them into a factor between two currencies takes a division, as
// in getPrices.
Response getRates(DevServer& server, const Request&) {
    DataStore& store = server.store();
    Json rates = Json::object();
    for (const Json& c : currencies(store)) {
        const std::string code = textAt(c, "code");
        // A currency without a readable rate is left out of the answer, whereas rateOf would count
        // it as 1. A rate stored as text goes out as a number.
        if (const std::optional<double> rate = amountAt(c, "rate"); rate && !code.empty())
            rates[code] = *rate;
    }
    Json body = Json::object();
    body["base"] = kBase;
    body["rates"] = std::move(rates);
    return Response::json(body);
}

// Lists the whole menu with the price in the default currency beside the saved price in the
// currency of the path. Saved prices are shown as stored; nothing is converted here, and the
// exchange rate is only sent along.
Response getPrices(DevServer& server, const Request& request) {
    DataStore& store = server.store();
    const Json* currency = pathCurrency(server, request);
    if (!currency) return currencyNotFound();
    const qint64 restaurantId = restaurantOf(server, request);
    const std::string code = textAt(*currency, "code");
    const std::string defaultCode = defaultCurrencyOf(store, restaurantId);
    const Json* defaultCurrency = currencyOf(store, defaultCode);
    // If the default currency is no longer in the list, its code stands in for the symbol.
    const std::string defaultSymbol =
        defaultCurrency ? textAt(*defaultCurrency, "symbol") : defaultCode;

    Json products = Json::array();
    for (const auto& [product, category] : menuProducts(store, restaurantId)) {
        Json entry = Json::object();
        entry["id"] = recordId(product);
        entry["name"] = textAt(product, "name");
        // A product without a category gets JSON null for both category fields, not 0 or an empty
        // text.
        entry["category_id"] = category ? Json(recordId(*category)) : Json();
        entry["category_name"] = category ? Json(textAt(*category, "name")) : Json();
        entry["default_price"] = amountAt(product, "price").value_or(0.0);
        entry["default_currency"] = defaultCode;
        entry["default_symbol"] = defaultSymbol;
        entry["currency_code"] = code;
        entry["currency_symbol"] = textAt(*currency, "symbol");
        const Json* saved = savedPrice(store, recordId(product), code);
        // A saved record whose price cannot be read counts as no saved price: currency_price is
        // null and has_saved_price is false, so the two fields always agree.
        const std::optional<double> price = saved ? amountAt(*saved, "price") : std::nullopt;
        entry["currency_price"] = price ? Json(*price) : Json();
        entry["has_saved_price"] = price.has_value();
        products.push_back(std::move(entry));
    }

    Json body = Json::object();
    body["currency_code"] = code;
    body["currency_info"] = currencyJson(*currency);
    // The factor that turns an amount in the default currency into the currency of the path. From
    // TRY to USD it is 1 / 34.25, about 0.0292; from USD to EUR it is 34.25 / 36.8, about 0.9307.
    // It is sent unrounded.
    body["exchange_rate"] = rateOf(store, defaultCode) / rateOf(store, code);
    body["default_currency"] = defaultCode;
    body["products"] = std::move(products);
    return Response::json(body);
}

// Works out suggested prices from the default prices and stores none of them; keeping them takes a
// separate call to savePrices. Already saved prices play no part in the result.
Response convertPrices(DevServer& server, const Request& request) {
    DataStore& store = server.store();
    const Json* currency = pathCurrency(server, request);
    if (!currency) return currencyNotFound();
    const qint64 restaurantId = restaurantOf(server, request);

    std::optional<qint64> categoryId;
    // A missing or null category_id means the whole menu. An id that is not one of the
    // restaurant's own categories is refused with a validation error rather than answered with an
    // empty list.
    if (const Json* value = request.input("category_id"); value && !value->is_null()) {
        if (!value->is_number_integer() ||
            !ownRecord(store, "categories", restaurantId, value->get<qint64>())) {
            ValidationErrors errors;
            errors.add("category_id", QStringLiteral("The selected category id is invalid."));
            return errors.response();
        }
        categoryId = value->get<qint64>();
    }

    const std::string code = textAt(*currency, "code");
    // The same quotient as the exchange_rate of getPrices, so both calls agree on the conversion.
    const double factor =
        rateOf(store, defaultCurrencyOf(store, restaurantId)) / rateOf(store, code);
    Json converted = Json::array();
    for (const auto& [product, category] : menuProducts(store, restaurantId)) {
        // With a category filter set, products without a category are skipped too, since their
        // pointer is null.
        if (categoryId && (!category || recordId(*category) != *categoryId)) continue;
        const double original = amountAt(product, "price").value_or(0.0);
        Json entry = Json::object();
        entry["product_id"] = recordId(product);
        entry["name"] = textAt(product, "name");
        entry["original_price"] = original;
        // Rounding comes last, after the multiplication with the full factor. Rounding the factor
        // first would spoil the result: 250 * 0.03 gives 7.5 instead of 7.3.
        entry["converted_price"] = twoDecimals(original * factor);
        converted.push_back(std::move(entry));
    }
    Json body = Json::object();
    body["converted_prices"] = std::move(converted);
    return Response::json(body);
}

Response savePrices(DevServer& server, const Request& request) {
    if (!isAdmin(server, request)) return forbidden();
    DataStore& store = server.store();
    const Json* currency = pathCurrency(server, request);
    if (!currency) return currencyNotFound();
    const qint64 restaurantId = restaurantOf(server, request);

    // Every entry is checked before anything is stored, so a rejected request changes nothing.
    ValidationErrors errors;
    const Json* prices = request.input("prices");
    // Product id and price of the entries that passed both checks. It is written to the store only
    // when no entry failed.
    QList<std::pair<qint64, double>> accepted;
    if (!prices || prices->is_null()) {
        errors.add("prices", QStringLiteral("The prices field is required."));
    } else if (!prices->is_array()) {
        errors.add("prices", QStringLiteral("The prices must be a list."));
    } else {
        for (std::size_t i = 0; i < prices->size(); ++i) {
            const Json& entry = (*prices)[i];
            const std::string at = "prices." + std::to_string(i);
            if (!entry.is_object()) {
                errors.add(at.c_str(), QStringLiteral("Each price must be an object."));
                // The field checks below need an object, so such an entry gets this one error and
                // the loop goes on to report the rest.
                continue;
            }
            // Id and price are checked independently, so one entry can yield two errors, for
            // example prices.0.product_id and prices.0.price.
            const auto id = entry.find("product_id");
            const bool ownProduct = id != entry.end() && id->is_number_integer() &&
                                    ownRecord(store, "products", restaurantId, id->get<qint64>());
            if (!ownProduct)
                errors.add((at + ".product_id").c_str(),
                           QStringLiteral("The selected product id is invalid."));
            const auto price = entry.find("price");
            // The type is tested before the value is read, as reading a text as a double would
            // throw. A price sent as text is refused, although amountAt accepts text in stored
            // records.
            const bool positive = price != entry.end() && price->is_number() &&
                                  std::isfinite(price->get<double>()) && price->get<double>() > 0;
            if (!positive)
                errors.add((at + ".price").c_str(),
                           QStringLiteral("The price must be greater than 0."));
            if (ownProduct && positive) accepted.append({id->get<qint64>(), price->get<double>()});
        }
    }
    if (!errors.empty()) return errors.response();

    const std::string code = textAt(*currency, "code");
    // Updates the existing record or inserts a new one. If a request names the same product twice,
    // the second round finds the record made by the first and overwrites its price, so the later
    // entry wins and no second record appears.
    for (const auto& [productId, price] : accepted) {
        Json* saved = savedPrice(store, productId, code);
        if (!saved) {
            Json record = Json::object();
            record["restaurant_id"] = restaurantId;
            record["product_id"] = productId;
            record["currency_code"] = code;
            saved = store.find("product_currency_prices",
                               store.insert("product_currency_prices", record));
        }
        (*saved)["price"] = twoDecimals(price);
        touch(store, *saved);
    }
    // Counts the accepted entries, not distinct products; an empty list passes the checks and
    // answers with 0.
    return Response::message(200, QStringLiteral("%1 prices saved.").arg(accepted.size()));
}

}  // namespace

// Connects paths and handlers. The <code> part must keep that name, because pathCurrency reads the
// parameter by it. The two PUT handlers check for the admin role themselves, so a new route that
// stores data needs its own check.
void registerCurrencyRoutes(DevServer& server) {
    server.get("/currency/list", listCurrencies);
    server.get("/currency/settings", getSettings);
    server.put("/currency/settings", updateSettings);
    server.get("/currency/rates", getRates);
    server.get("/currency/prices/<code>", getPrices);
    server.post("/currency/prices/<code>/convert", convertPrices);
    server.put("/currency/prices/<code>", savePrices);
}

}  // namespace devserver

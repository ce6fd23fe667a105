/*
 * Reads menu categories and products out of the backend's maps and builds the body that saves a
 * new order for them. Each model owns its map and looks a field up at every call, so nothing is
 * cached and a missing or wrongly typed field shows as an empty result rather than an error.
 * Prices are the exception: they can be read as a double with a default, or handed out raw for
 * display. For a reorder, fromRecords numbers the records first and toJson then wraps the entries
 * under the request's key.
 */
#include "core/models/menu_models.h"

#include <QHash>

#include "core/constants/constants.h"
#include "core/models/order_model.h"

// --- CategoryModel

CategoryModel::CategoryModel(Json map) : m_map(std::move(map)) {}

std::optional<qint64> CategoryModel::id() const {
    return json::integer(m_map, keyId);
}

std::optional<QString> CategoryModel::name() const {
    return json::string(m_map, keyName);
}

std::optional<QString> CategoryModel::icon() const {
    return json::string(m_map, keyIcon);
}

std::optional<bool> CategoryModel::isActive() const {
    return json::boolean(m_map, keyIsActive);
}

std::optional<qint64> CategoryModel::sortOrder() const {
    return json::integer(m_map, keySortOrder);
}

std::optional<qint64> CategoryModel::productsCount() const {
    return json::integer(m_map, keyProductsCount);
}

QString CategoryModel::path(qint64 id) {
    return QStringLiteral("/categories/%1").arg(id);
}

// --- ProductModel

ProductModel::ProductModel(Json map) : m_map(std::move(map)) {}

std::optional<qint64> ProductModel::id() const {
    return json::integer(m_map, keyId);
}

std::optional<QString> ProductModel::name() const {
    return json::string(m_map, keyName);
}

// Accepts 12.5 as well as "12.50" and gives 0 for a missing or unreadable price, so 0 alone does
// not prove that the product is free.
double ProductModel::price() const {
    return readUnitPrice(m_map, keyPrice);
}

// Points into this model's own map, so the result must not outlive the model. Text prices are
// returned too, since no type is checked.
const Json* ProductModel::priceValue() const {
    const Json* v = json::member(m_map, keyPrice);
    return v && !v->is_null() ? v : nullptr;
}

const Json* ProductModel::displayPriceValue() const {
    const Json* v = json::member(m_map, keyDisplayPrice);
    // A null display price counts as not sent: with "price" 50 and "display_price" null the result
    // is 50, and with "display_price" 45 it is 45.
    if (v && !v->is_null()) return v;
    return priceValue();
}

std::optional<QString> ProductModel::description() const {
    return json::string(m_map, keyDescription);
}

std::optional<QString> ProductModel::details() const {
    return json::string(m_map, keyDetails);
}

std::optional<QString> ProductModel::ingredients() const {
    return json::string(m_map, keyIngredients);
}

std::optional<QString> ProductModel::image() const {
    return json::string(m_map, keyImage);
}

QString ProductModel::imageUrl() const {
    const auto stored = image();
    // An empty stored path means no photo, just like a missing one; without this test an address
    // would be built from an empty path.
    if (!stored || stored->isEmpty()) return QString();
    return ApiConstants::imageUrl(*stored);
}

std::optional<qint64> ProductModel::categoryId() const {
    return json::integer(m_map, keyCategoryId);
}

std::optional<QString> ProductModel::categoryName() const {
    // The name comes from the nested "category" map, independently of "category_id", so either one
    // can be present without the other.
    const Json* c = json::member(m_map, keyCategory);
    return c && c->is_object() ? json::string(*c, "name") : std::nullopt;
}

std::optional<bool> ProductModel::isAvailable() const {
    return json::boolean(m_map, keyIsAvailable);
}

std::optional<qint64> ProductModel::sortOrder() const {
    return json::integer(m_map, keySortOrder);
}

QString ProductModel::path(qint64 id) {
    return QStringLiteral("/products/%1").arg(id);
}

// --- reorder

Json SortOrderEntry::toJson() const {
    Json entry = Json::object();
    // The id keeps the JSON type it arrived with: a text id goes back as a text, a number as a
    // number.
    entry["id"] = id;
    entry["sort_order"] = sortOrder;
    return entry;
}

ReorderRequest ReorderRequest::fromRecords(const QString& key, const Json& records) {
    ReorderRequest request;
    request.key = key;
    // Anything but a list gives a request with its key set and no entries.
    if (!records.is_array()) return request;
    qint64 position = 0;
    // A record without an id has no place the backend could store: it is left out, and
    // the others are numbered as they follow each other.
    for (const Json& record : records) {
        const Json* id = json::member(record, "id");
        // The position advances only when an entry is added. For ids 7, none, 3 the entries are 7
        // at 0 and 3 at 1, with no gap.
        if (id && !id->is_null()) request.entries.append(SortOrderEntry{*id, position++});
    }
    return request;
}

Json ReorderRequest::toJson() const {
    // Created as a list explicitly, because a default Json is null: with no entries the body is
    // then {"categories": []} and not {"categories": null}.
    Json list = Json::array();
    for (const SortOrderEntry& entry : entries) list.push_back(entry.toJson());
    Json body = Json::object();
    body[json::toStd(key)] = std::move(list);
    return body;
}

// --- currency symbols

QString currencySymbol(const QString& code) {
    // Built once, at the first call. Several codes share a symbol (JPY and CNY, SAR and QAR), so a
    // symbol cannot be turned back into its code.
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("TRY"), QStringLiteral("₺")},
        {QStringLiteral("USD"), QStringLiteral("$")},
        {QStringLiteral("EUR"), QStringLiteral("€")},
        {QStringLiteral("GBP"), QStringLiteral("£")},
        {QStringLiteral("AED"), QStringLiteral("د.إ")},
        {QStringLiteral("SAR"), QStringLiteral("﷼")},
        {QStringLiteral("RUB"), QStringLiteral("₽")},
        {QStringLiteral("AZN"), QStringLiteral("₼")},
        {QStringLiteral("GEL"), QStringLiteral("₾")},
        {QStringLiteral("CHF"), QStringLiteral("Fr.")},
        {QStringLiteral("JPY"), QStringLiteral("¥")},
        {QStringLiteral("CNY"), QStringLiteral("¥")},
        {QStringLiteral("KRW"), QStringLiteral("₩")},
        {QStringLiteral("INR"), QStringLiteral("₹")},
        {QStringLiteral("CAD"), QStringLiteral("C$")},
        {QStringLiteral("AUD"), QStringLiteral("A$")},
        {QStringLiteral("QAR"), QStringLiteral("﷼")},
        {QStringLiteral("KWD"), QStringLiteral("د.ك")},
        {QStringLiteral("EGP"), QStringLiteral("E£")},
        {QStringLiteral("ILS"), QStringLiteral("₪")},
    };
    // The second argument is the fallback. Keys match exactly, so "USD" gives "$" but "usd" comes
    // back as "usd".
    return symbols.value(code, code);
}

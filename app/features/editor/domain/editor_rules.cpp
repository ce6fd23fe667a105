/*
 * Holds the menu editor's rules for reading categories and products and for building what is sent
 * to the backend. Lookups compare ids as JSON values, so a number and a text never match.
 * ProductCounts goes through the products once and then answers for each category, using the same
 * keys for storing and asking. The functions keep no state between calls and put defaults in place
 * of missing fields.
 */
#include "features/editor/domain/editor_rules.h"

#include <cmath>
#include <limits>
#include <optional>

#include "core/network/api_client.h"
#include "features/menu/domain/menu_rules.h"
#include "l10n/fixed_turkish.h"

namespace editor {

// A record that yields no value for the switch counts as switched on.
bool switchValue(const Json& record, const char* key) {
    return json::boolean(record, key).value_or(true);
}

// Gives the position of the first entry with an equal id, or -1. Entries without an id are passed
// over.
int indexOfId(const Json& list, const Json& id) {
    for (int i = 0; i < int(list.size()); ++i) {
        const Json* own = json::member(list[i], "id");
        if (own && *own == id) return i;
    }
    return -1;
}

QString categoryIcon(const Json& category) {
    return json::string(category, "icon").value_or(QStringLiteral("📁"));
}

namespace {

// Ids that compare equal as JSON are counted together: 2, 2u and 2.0 are one id, "2" another.
// A whole number is its own key; anything else goes by a text that keeps its kind apart.
std::optional<qint64> wholeNumber(const Json& id) {
    // Tested first because the JSON library counts unsigned numbers as integers too. A value
    // beyond the signed range would not survive the conversion, so it has no whole-number key and
    // goes to otherKey().
    if (id.is_number_unsigned()) {
        const auto value = id.get<quint64>();
        return value <= quint64(std::numeric_limits<qint64>::max()) ? std::optional(qint64(value))
                                                                    : std::nullopt;
    }
    if (id.is_number_integer()) return id.get<qint64>();
    if (id.is_number_float()) {
        const double value = id.get<double>();
        // The bound stays below the largest qint64, about 9.22e18, because converting a double
        // outside the range is undefined. So 2.0 becomes 2, while 2.5 falls through to a text key.
        if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 9.0e18)
            return qint64(value);
    }
    return std::nullopt;
}

// The prefixes stop different kinds from meeting: 2.5 becomes f2.5, a text id keeps its quotes
// behind a j, and a large unsigned number stays bare digits. Seventeen digits are enough to tell
// any two doubles apart.
QString otherKey(const Json& id) {
    if (id.is_number_unsigned()) return QString::number(id.get<quint64>());
    if (id.is_number_float())
        return QStringLiteral("f") + QString::number(id.get<double>(), 'g', 17);
    return QStringLiteral("j") + QString::fromStdString(id.dump());
}

}  // namespace

// Counts all products anew for a single answer; for several categories make one ProductCounts and
// ask it repeatedly.
int productCount(const Json& products, const Json& category) {
    return ProductCounts(products).of(category);
}

// Anything but an array leaves the counts empty, and products without a category are not counted.
ProductCounts::ProductCounts(const Json& products) {
    if (!products.is_array()) return;
    for (const Json& product : products) {
        const Json* categoryId = json::member(product, "category_id");
        if (!categoryId) continue;
        if (const std::optional<qint64> whole = wholeNumber(*categoryId))
            ++m_byNumber[*whole];
        else
            ++m_byText[otherKey(*categoryId)];
    }
}

// The id must take the same route as in the constructor, or the count would be looked up under
// another key. A category without an id, or one that no product names, gives 0.
int ProductCounts::of(const Json& category) const {
    const Json* id = json::member(category, "id");
    if (!id) return 0;
    if (const std::optional<qint64> whole = wholeNumber(*id)) return m_byNumber.value(*whole);
    return m_byText.value(otherKey(*id));
}

// The fixed text stands for a product without a category or with one not in the list. A category
// that is found but has no name gives an empty text instead.
QString categoryNameOf(const Json& categories, const Json& product) {
    const Json* categoryId = json::member(product, "category_id");
    if (categoryId && categories.is_array()) {
        for (const Json& category : categories) {
            const Json* id = json::member(category, "id");
            if (id && *id == *categoryId) return json::string(category, "name").value_or(QString());
        }
    }
    return QStringLiteral("Bilinmeyen");
}

// The price is shown as it came, without rounding; if it is missing, only the currency sign is
// left.
QString priceText(const Json& product) {
    const Json* price = json::member(product, "price");
    return QStringLiteral("₺") + (price ? json::asReceived(*price) : QString());
}

QString invalidPriceReason() {
    return FIXED_TURKISH("Fiyat geçersiz; noktalı bir sayı girin (örneğin 45.50)");
}

Json reorderBody(const Json& categories) {
    Json entries = Json::array();
    int position = 0;
    // A category without an id cannot be placed by the backend: it is left out.
    for (const Json& category : categories) {
        // The position moves on only for categories that are sent, so the numbers have no gaps: if
        // the second of three has no id, the others get 0 and 1.
        if (menurules::hasId(category))
            entries.push_back(Json{{"id", category["id"]}, {"sort_order", position++}});
    }
    return Json{{"categories", entries}};
}

// A product without a category carries an explicit null, so the key is present in every body.
Json productBody(const ProductInput& input) {
    Json body = Json::object();
    body["category_id"] = input.categoryId ? Json(*input.categoryId) : Json();
    body["name"] = json::toStd(input.name);
    body["description"] = json::toStd(input.description);
    body["details"] = json::toStd(input.details);
    body["price"] = input.price;
    return body;
}

// Carries the same fields as productBody() plus the photo, for sending as a form. Form values are
// text, so a missing category becomes an empty field here instead of null.
void fillProductForm(FormData& form, const ProductInput& input, const QString& photoPath) {
    form.addField(QStringLiteral("category_id"),
                  input.categoryId ? QString::number(*input.categoryId) : QString());
    form.addField(QStringLiteral("name"), input.name);
    form.addField(QStringLiteral("description"), input.description);
    form.addField(QStringLiteral("details"), input.details);
    form.addField(QStringLiteral("price"), json::asReceived(Json(input.price)));
    form.addFile(QStringLiteral("image"), photoPath);
}

}  // namespace editor

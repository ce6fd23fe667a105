#pragma once

#include <QHash>
#include <QString>

#include <optional>

#include "core/json/json.h"

class FormData;

// How the editor's home reads the menu records and builds what it sends. No widgets: the
// screen and its tabs only lay these out.
namespace editor {

// A category or product switch: the boolean under `key`, on when it is missing or not a
// boolean.
bool switchValue(const Json& record, const char* key);

// The first record of a list whose "id" equals `id`; -1 when none does.
int indexOfId(const Json& list, const Json& id);

// The category's symbol in the list: its "icon", or "📁" without one.
QString categoryIcon(const Json& category);

// Products whose "category_id" equals the category's "id" (a number and a text are not
// equal).
int productCount(const Json& products, const Json& category);

// The same count for every category of a list, the products gone through once.
class ProductCounts {
public:
    ProductCounts() = default;
    explicit ProductCounts(const Json& products);
    int of(const Json& category) const;

private:
    QHash<qint64, int> m_byNumber;
    QHash<QString, int> m_byText;
};

// The "name" of the first category whose "id" equals the product's "category_id", or
// "Bilinmeyen" when none does.
QString categoryNameOf(const Json& categories, const Json& product);

// "₺" followed by the product's "price" exactly as received.
QString priceText(const Json& product);

// Why a price was refused (menurules::parsePrice read no price), shown behind "Hata: ".
QString invalidPriceReason();

// {"categories": [{"id": ..., "sort_order": 0}, ...]}: every category of the list that has
// an id, in its order, numbered from 0.
Json reorderBody(const Json& categories);

// What the product dialog saves.
struct ProductInput {
    std::optional<qint64> categoryId;
    QString name;
    QString description;
    QString details;
    double price = 0;
};

// The JSON body: "category_id" (null without one), "name", "description", "details",
// "price" (a real number), in this order.
Json productBody(const ProductInput& input);
// The same five fields as text parts of a form ("" without a category, the price with at
// least one digit after the point), then the photo as the file part "image" under its own
// name.
void fillProductForm(FormData& form, const ProductInput& input, const QString& photoPath);

}  // namespace editor

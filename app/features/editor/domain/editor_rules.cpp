#include "features/editor/domain/editor_rules.h"

#include "core/network/api_client.h"

namespace editor {

bool switchValue(const Json& record, const char* key) {
    return json::boolean(record, key).value_or(true);
}

QString categoryIcon(const Json& category) {
    return json::string(category, "icon").value_or(QStringLiteral("📁"));
}

int productCount(const Json& products, const Json& category) {
    const Json* id = json::member(category, "id");
    if (!id || !products.is_array()) return 0;
    int count = 0;
    for (const Json& product : products) {
        const Json* categoryId = json::member(product, "category_id");
        if (categoryId && *categoryId == *id) ++count;
    }
    return count;
}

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

QString priceText(const Json& product) {
    const Json* price = json::member(product, "price");
    return QStringLiteral("₺") + (price ? json::asReceived(*price) : QString());
}

QString invalidPriceReason() {
    return QStringLiteral("Fiyat geçersiz; noktalı bir sayı girin (örneğin 45.50)");
}

Json reorderBody(const Json& categories) {
    Json entries = Json::array();
    int position = 0;
    for (const Json& category : categories) {
        const Json* id = json::member(category, "id");
        entries.push_back(Json{{"id", id ? *id : Json()}, {"sort_order", position++}});
    }
    return Json{{"categories", entries}};
}

Json productBody(const ProductInput& input) {
    Json body = Json::object();
    body["category_id"] = input.categoryId ? Json(*input.categoryId) : Json();
    body["name"] = json::toStd(input.name);
    body["description"] = json::toStd(input.description);
    body["details"] = json::toStd(input.details);
    body["price"] = input.price;
    return body;
}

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

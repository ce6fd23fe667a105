/*
 * Turns the backend's menu answer into a MenuResponse and reads single fields from the category
 * and product maps it holds. Only the "restaurant" and "table" objects are required; other fields
 * fall back to defaults. The maps are copied unchanged, so those defaults are applied at each
 * reading and never written into them.
 */
#include "features/customer/domain/menu_response.h"

#include "core/models/order_model.h"

MenuResponse MenuResponse::fromJson(const Json& body) {
    const Json* restaurant = json::member(body, "restaurant");
    if (!restaurant || !restaurant->is_object())
        throw MenuFormatError("the menu answer has no \"restaurant\" object");
    const Json* table = json::member(body, "table");
    if (!table || !table->is_object())
        throw MenuFormatError("the menu answer has no \"table\" object");

    MenuResponse menu;
    menu.restaurantName = json::string(*restaurant, "name").value_or(QString());
    menu.tableName = json::string(*table, "name").value_or(QString());
    menu.allowCustomerOrders = json::boolean(*restaurant, "allow_customer_orders").value_or(false);
    // Categories that are missing or not an array leave an empty menu rather than an error.
    // Entries that are not objects are skipped, so positions can differ from the answer's.
    if (const Json* categories = json::member(body, "categories");
        categories && categories->is_array()) {
        for (const Json& category : *categories) {
            if (category.is_object()) menu.categories.push_back(category);
        }
    }
    return menu;
}

namespace menu {

QString categoryIcon(const Json& category) {
    return json::string(category, "icon").value_or(kDefaultCategoryIcon);
}

QString categoryName(const Json& category) {
    return json::string(category, "name").value_or(QString());
}

const Json& categoryProducts(const Json& category) {
    // Static because a reference is returned. Otherwise the result points into the category, which
    // must outlive it and stay unchanged.
    static const Json empty = Json::array();
    const Json* products = json::member(category, "products");
    return products && products->is_array() ? *products : empty;
}

QString productName(const Json& product) {
    return json::string(product, "name").value_or(QString());
}

std::optional<QString> productDescription(const Json& product) {
    const auto description = json::string(product, "description");
    // An empty text counts as missing, so a caller tests only for presence.
    if (!description || description->isEmpty()) return std::nullopt;
    return description;
}

double productPrice(const Json& product) {
    return readUnitPrice(product, "price");
}

std::optional<QString> productImage(const Json& product) {
    const auto image = json::string(product, "image");
    if (!image || image->isEmpty()) return std::nullopt;
    return image;
}

bool productIsAvailable(const Json& product) {
    const Json* flag = json::member(product, "is_available");
    if (!flag) return true;
    if (flag->is_boolean()) return flag->get<bool>();
    // 0 means unavailable, while 1 or 0.5 means available; a flag of another type, such as a text,
    // falls through to available.
    if (flag->is_number()) return flag->get<double>() != 0;
    return true;
}

}  // namespace menu

// Ready-made template menus: categories with their products that any restaurant may copy
// into its own menu, whole or one product at a time. The templates belong to no restaurant;
// a copy becomes the restaurant's own record and shares the template's picture.

#include "devserver/menu_records.h"
#include "devserver/orders_logic.h"
#include "devserver/server.h"

namespace devserver {

namespace {

std::optional<qint64> integerIn(const Json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<qint64>();
}

Json templateProductsOf(DataStore& store, qint64 categoryId) {
    Json products = Json::array();
    for (const Json& product : store.collection("template_products")) {
        if (integerIn(product, "template_category_id") == categoryId) products.push_back(product);
    }
    return bySortOrder(std::move(products));
}

Response listTemplateCategories(DevServer& server, const Request&) {
    DataStore& store = server.store();
    Json categories = Json::array();
    for (Json category : bySortOrder(store.collection("template_categories"))) {
        category["template_products"] = templateProductsOf(store, recordId(category));
        categories.push_back(std::move(category));
    }
    Json body = Json::object();
    body["categories"] = std::move(categories);
    return Response::json(body);
}

// A template product as one of the restaurant's products, in the given category.
Json productFromTemplate(DataStore& store, const Json& item, qint64 restaurantId,
                         qint64 categoryId) {
    Json product = Json::object();
    product["restaurant_id"] = restaurantId;
    product["category_id"] = categoryId;
    product["name"] = item.value("name", Json(""));
    product["description"] = item.value("description", Json());
    product["details"] = item.value("details", Json());
    product["ingredients"] = item.value("ingredients", Json());
    const Json price = item.value("default_price", Json(0));
    product["price"] = price.is_string() ? toQString(price.get<std::string>()).toDouble()
                                         : (price.is_number() ? price.get<double>() : 0.0);
    product["image"] = item.value("image", Json());
    product["is_available"] = true;
    product["sort_order"] = nextSortOrder(store, "products", restaurantId, categoryId);
    touch(store, product);
    return product;
}

// {"copy_products": bool}: the category joins the end of the restaurant's menu, with all its
// template products unless asked otherwise.
Response copyTemplateCategory(DevServer& server, const Request& request) {
    DataStore& store = server.store();
    const Json* found = store.find("template_categories", request.intParam("id").value_or(0));
    if (!found) return Response::notFound();
    const Json source = *found;  // new collections may move the stored records
    ValidationErrors errors;
    std::optional<bool> withProducts = true;
    if (request.has("copy_products")) withProducts = menuFlag(request, "copy_products", errors);
    if (!errors.empty()) return errors.response();

    const qint64 restaurantId = restaurantOf(server, request);
    Json category = Json::object();
    category["restaurant_id"] = restaurantId;
    category["name"] = source.value("name", Json(""));
    category["icon"] = source.value("icon", Json());
    category["is_active"] = true;
    category["sort_order"] = nextSortOrder(store, "categories", restaurantId);
    touch(store, category);
    const Json products = templateProductsOf(store, recordId(source));
    const qint64 categoryId = store.insert("categories", std::move(category));
    if (*withProducts) {
        for (const Json& item : products)
            store.insert("products", productFromTemplate(store, item, restaurantId, categoryId));
    }

    Json body = Json::object();
    body["message"] = "Category copied.";
    body["category"] = menuCategoryJson(store, *store.find("categories", categoryId));
    return Response::json(body, 201);
}

// {"category_id"}: one template product into one of the restaurant's categories.
Response copyTemplateProduct(DevServer& server, const Request& request) {
    DataStore& store = server.store();
    const Json* found = store.find("template_products", request.intParam("id").value_or(0));
    if (!found) return Response::notFound();
    const Json source = *found;  // new collections may move the stored records
    const qint64 restaurantId = restaurantOf(server, request);
    ValidationErrors errors;
    const auto categoryId = menuCategoryId(server, request, restaurantId, errors);
    if (!errors.empty()) return errors.response();

    const qint64 id =
        store.insert("products", productFromTemplate(store, source, restaurantId, *categoryId));
    Json body = Json::object();
    body["message"] = "Product copied.";
    body["product"] = productJson(store, *store.find("products", id));
    return Response::json(body, 201);
}

}  // namespace

void registerTemplatesRoutes(DevServer& server) {
    server.get("/templates/categories", listTemplateCategories);
    server.post("/templates/categories/<id>/copy", copyTemplateCategory);
    server.post("/templates/products/<id>/copy", copyTemplateProduct);
}

}  // namespace devserver

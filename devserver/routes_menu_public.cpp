// The guest's side: the public menu behind a table's QR code and the order a guest sends
// from it. Nobody signs in here; the QR menu's code alone decides the restaurant, the table
// and the categories shown.

#include "devserver/orders_logic.h"
#include "devserver/server.h"

#include <algorithm>

namespace devserver {

namespace {

// A guest cannot order more than this many units of one line; a larger number is a typo or
// an abuse, not a table's order.
constexpr qint64 kMaxGuestQuantity = 99;

// A number kept as text, such as "5", counts as absent. Callers either refuse the record then or
// fall back to 0.
std::optional<qint64> integerOf(const Json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<qint64>();
}

// A value of another type, such as 1 or "true", gives the fallback as well. Callers pass true for
// "is_active" and "is_available" but false for "allow_customer_orders", so guests may order only
// where that was switched on explicitly.
bool flagOr(const Json& record, const char* key, bool fallback) {
    const auto it = record.find(key);
    return it != record.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// What a QR code opens: the QR menu record, its restaurant and its table (none for a menu
// that is not tied to a table).
struct PublicMenu {
    // The three pointers refer to records of the store and own nothing. In a menu returned by
    // findMenu the first two are set; only the table may be null.
    const Json* qr = nullptr;
    const Json* restaurant = nullptr;
    const Json* table = nullptr;
};

// Follows the code to its QR record, from there to the restaurant and, if there is one, to the
// table. Both public routes start here, so they agree on what a code opens.
std::optional<PublicMenu> findMenu(DevServer& server, const QString& code) {
    DataStore& store = server.store();
    if (code.isEmpty()) return std::nullopt;
    const Json* qr = store.findBy("qr_codes", "code", Json(toStd(code)));
    if (!qr) return std::nullopt;
    const auto restaurantId = integerOf(*qr, "restaurant_id");
    const Json* restaurant = restaurantId ? store.restaurant(*restaurantId) : nullptr;
    // A restaurant that is switched off gives the same empty result as an unknown code, and the
    // guest sees the same 404.
    if (!restaurant || !flagOr(*restaurant, "is_active", true)) return std::nullopt;
    PublicMenu menu{qr, restaurant, nullptr};
    if (const auto tableId = integerOf(*qr, "table_id")) {
        const Json* table = store.find("tables", *tableId);
        // A table that is gone or belongs to another restaurant is left out rather than refused:
        // the menu still opens, but no order can be sent from it.
        if (table && integerOf(*table, "restaurant_id") == restaurantId) menu.table = table;
    }
    return menu;
}

// The categories the QR menu shows, in menu order: every active category of the restaurant,
// or for a category menu only those it names.
Json menuCategories(DevServer& server, const PublicMenu& menu) {
    const qint64 restaurantId = integerOf(*menu.restaurant, "id").value_or(0);
    // A QR record without a type is treated as a general menu.
    const bool chosenOnly = menu.qr->value("type", std::string("general")) == "category";
    // The named ids take effect only for a category menu. If such a menu names none, this list
    // stays empty and no category is shown.
    QList<qint64> chosen;
    if (const auto it = menu.qr->find("category_ids"); it != menu.qr->end() && it->is_array()) {
        for (const Json& id : *it) {
            if (id.is_number_integer()) chosen.append(id.get<qint64>());
        }
    }
    Json categories = Json::array();
    for (const Json& category : ownRecords(server.store(), "categories", restaurantId)) {
        if (!flagOr(category, "is_active", true)) continue;
        if (chosenOnly && !chosen.contains(integerOf(category, "id").value_or(0))) continue;
        categories.push_back(category);
    }
    return bySortOrder(std::move(categories));
}

// Unavailable products are included on purpose of the caller: showMenu lists them with
// "is_available" false. A product without a category matches no id and is left out.
Json productsOf(DevServer& server, qint64 restaurantId, qint64 categoryId) {
    Json products = Json::array();
    for (const Json& product : ownRecords(server.store(), "products", restaurantId)) {
        if (integerOf(product, "category_id") == categoryId) products.push_back(product);
    }
    return bySortOrder(std::move(products));
}

// Guests get complete picture addresses, not storage paths.
Json imageAddress(DevServer& server, const Json& record, const char* key) {
    // A missing, empty or non-text picture becomes null in the answer.
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string() || it->get<std::string>().empty()) return nullptr;
    // The two parts are joined as they are, so the slash between them has to come from one of
    // them.
    return toStd(server.storageBaseUrl()) + it->get<std::string>();
}

// Gives the page one answer on whether to offer ordering. createGuestOrder tests the two
// conditions separately because it answers them differently, with a 403 for the setting and a
// validation error for the table.
bool acceptsGuestOrders(const PublicMenu& menu) {
    // A menu without a table has nowhere to send an order to.
    return menu.table && flagOr(*menu.restaurant, "allow_customer_orders", false);
}

Response showMenu(DevServer& server, const Request& request) {
    const auto menu = findMenu(server, request.param(QStringLiteral("code")));
    if (!menu) return Response::message(404, QStringLiteral("Menu not found."));
    const qint64 restaurantId = integerOf(*menu->restaurant, "id").value_or(0);

    // The answer is put together key by key instead of copying the stored records, so a new key in
    // a record does not reach guests by itself.
    Json restaurant = Json::object();
    restaurant["id"] = restaurantId;
    restaurant["name"] = menu->restaurant->value("name", Json());
    restaurant["logo"] = imageAddress(server, *menu->restaurant, "logo");
    restaurant["allow_customer_orders"] = acceptsGuestOrders(*menu);

    Json table = Json::object();
    if (menu->table) {
        table["id"] = menu->table->value("id", Json());
        table["name"] = menu->table->value("name", Json());
        table["number"] = menu->table->value("number", Json());
    } else {
        table["id"] = nullptr;
        // Without a table the name of the QR menu takes its place, and the null id tells the page
        // that there is no table.
        table["name"] = menu->qr->value("name", Json());
        table["number"] = nullptr;
    }

    Json categories = Json::array();
    // A category without products is still listed, with an empty list.
    for (const Json& record : menuCategories(server, *menu)) {
        const qint64 categoryId = integerOf(record, "id").value_or(0);
        Json category = Json::object();
        category["id"] = categoryId;
        category["name"] = record.value("name", Json());
        category["icon"] = record.value("icon", Json());
        Json products = Json::array();
        for (const Json& item : productsOf(server, restaurantId, categoryId)) {
            Json product = Json::object();
            product["id"] = item.value("id", Json());
            product["name"] = item.value("name", Json());
            product["description"] = item.value("description", Json());
            // A product without a price is shown with 0, so the page gets a value here even for an
            // incomplete record.
            product["price"] = item.value("price", Json(0));
            product["image"] = imageAddress(server, item, "image");
            product["is_available"] = flagOr(item, "is_available", true);
            products.push_back(std::move(product));
        }
        category["products"] = std::move(products);
        categories.push_back(std::move(category));
    }

    Json body = Json::object();
    body["restaurant"] = std::move(restaurant);
    body["table"] = std::move(table);
    body["categories"] = std::move(categories);
    return Response::json(body);
}

Response createGuestOrder(DevServer& server, const Request& request) {
    const auto menu = findMenu(server, request.param(QStringLiteral("code")));
    if (!menu) return Response::message(404, QStringLiteral("Menu not found."));
    // The setting is tested before the table: where guest orders are off, the answer is 403
    // whether or not the menu has a table.
    if (!flagOr(*menu->restaurant, "allow_customer_orders", false))
        return Response::message(
            403, QStringLiteral("This restaurant does not take orders from guests."));
    if (!menu->table) {
        ValidationErrors errors;
        errors.add("table", QStringLiteral("This menu belongs to no table."));
        return errors.response();
    }

    ValidationErrors errors;
    const Json* items = request.input("items");
    if (!items || !items->is_array() || items->empty()) {
        errors.add("items",
                   QStringLiteral("The items field must be a list with at least one item."));
        // Returns at once, since the loop over the items needs a real list.
        return errors.response();
    }
    const auto notes = request.string("notes");
    // request.string gives no text both for absent notes and for notes of a wrong type. Asking
    // has() and is_null() as well singles out the wrong type, so absent and null notes pass.
    if (request.has("notes") && !request.input("notes")->is_null() && !notes) {
        errors.add("notes", QStringLiteral("The notes must be a string."));
        return errors.response();
    }

    // Only products that this menu shows and that can be served now may be ordered.
    const qint64 restaurantId = integerOf(*menu->restaurant, "id").value_or(0);
    // Uses the same menuCategories as showMenu, so a product of a hidden category cannot be
    // ordered by sending its id.
    QList<qint64> shownCategories;
    for (const Json& category : menuCategories(server, *menu))
        shownCategories.append(integerOf(category, "id").value_or(0));

    // Holds copies of the products with their quantities, collected first so that no order exists
    // until each item has passed.
    QList<QPair<Json, qint64>> lines;
    for (size_t i = 0; i < items->size(); ++i) {
        const Json& item = items->at(i);
        const std::string field = "items." + std::to_string(i);
        const auto productId = item.is_object() ? integerOf(item, "product_id") : std::nullopt;
        const auto quantity = item.is_object() ? integerOf(item, "quantity") : std::nullopt;
        if (!productId) {
            errors.add((field + ".product_id").c_str(),
                       QStringLiteral("The product id must be an integer."));
            continue;
        }
        // Each item reports at most one problem, under its index: a quantity of 100 in the first
        // item gives "items.0.quantity", and the product is then not looked at.
        if (!quantity || *quantity < 1 || *quantity > kMaxGuestQuantity) {
            errors.add(
                (field + ".quantity").c_str(),
                QStringLiteral("The quantity must be between 1 and %1.").arg(kMaxGuestQuantity));
            continue;
        }
        const Json* product = ownRecord(server.store(), "products", restaurantId, *productId);
        if (!product || !shownCategories.contains(integerOf(*product, "category_id").value_or(0))) {
            errors.add((field + ".product_id").c_str(),
                       QStringLiteral("The selected product is invalid."));
            continue;
        }
        if (!flagOr(*product, "is_available", true)) {
            errors.add((field + ".product_id").c_str(),
                       QStringLiteral("%1 is not available.")
                           .arg(toQString(product->value("name", std::string()))));
            continue;
        }
        lines.append({*product, *quantity});
    }
    // One refused item refuses the whole order.
    if (!errors.empty()) return errors.response();

    DataStore& store = server.store();
    const qint64 tableId = integerOf(*menu->table, "id").value_or(0);
    Json order = Json::object();
    order["restaurant_id"] = restaurantId;
    order["table_id"] = tableId;
    order["user_id"] = nullptr;  // a guest's order has no staff member
    order["status"] = "pending";
    // Empty notes are stored as null, the same as notes that were not sent.
    order["notes"] = notes && !notes->isEmpty() ? Json(toStd(*notes)) : Json();
    order["items"] = Json::array();
    touch(store, order);
    // The lines go into the local order before the insert, so the order enters the store complete.
    for (const auto& [product, quantity] : lines) addOrderLine(store, order, product, quantity);
    const qint64 orderId = store.insert("orders", std::move(order));
    // Has to follow the insert: it gets only the table id and must find the new order in the
    // store.
    syncTableStatus(store, tableId);

    Json body = Json::object();
    body["message"] = "Order received";
    body["order"] = orderJson(store, *store.find("orders", orderId));
    return Response::json(body, 201);
}

}  // namespace

// Access::Public opens both routes to requests without a signed-in user. The handlers read the
// parameter by the name "code", so the two must match.
void registerMenuPublicRoutes(DevServer& server) {
    server.get(QStringLiteral("/menu/<code>"), showMenu, Access::Public);
    server.post(QStringLiteral("/menu/<code>/order"), createGuestOrder, Access::Public);
}

}  // namespace devserver

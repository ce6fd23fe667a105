/*
 * Builds the answers for tables, the menu and orders from the store's records, and edits order
 * lines in place. The functions ending in Json work on a copy and add counts or nested records
 * looked up at that moment, so the stored records keep plain ids. ownRecord, openOrderOfTable,
 * addOrderLine and orderLine instead hand out pointers or references into the store, to be used
 * before the records around them change. Editing lines does not update the table: syncTableStatus
 * derives its status from the orders when called.
 */
#include "devserver/orders_logic.h"

#include "devserver/server.h"

#include <algorithm>

namespace devserver {

namespace {

// The switches are kept in the store's own data under this key, so they last as long as that data
// does.
constexpr const char* kOptions = "devserver_options";

// Gives nullopt for a missing key, a real such as 3.0 or a text such as "3". An empty optional
// equals no plain id, so the comparisons below pass over such records without a check of their
// own.
std::optional<qint64> integerAt(const Json& record, const char* key) {
    if (!record.is_object()) return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<qint64>();
}

// The fallback is static because the function answers a reference, which a local value would leave
// dangling. Looking up through find means that reading a switch does not create it.
const Json& option(const DataStore& store, const char* key) {
    static const Json none;
    const Json& data = store.data();
    const auto options = data.find(kOptions);
    if (options == data.end() || !options->is_object()) return none;
    const auto it = options->find(key);
    return it == options->end() ? none : *it;
}

void setOption(DataStore& store, const char* key, const char* value) {
    // operator[] adds the key as null when it is missing; the next line turns that, or any other
    // non-object, into an empty object.
    Json& options = store.data()[kOptions];
    if (!options.is_object()) options = Json::object();
    options[key] = value;
}

// A price as a decimal column answers it: two decimals, as text.
std::string priceText(const Json& price) {
    // 4.5 becomes "4.50" and the text "7" becomes "7.00". Null, other types and unreadable text
    // all end as "0.00".
    double value = 0;
    if (price.is_number()) {
        value = price.get<double>();
    } else if (price.is_string()) {
        bool ok = false;
        value = toQString(price.get<std::string>()).toDouble(&ok);
        if (!ok) value = 0;
    }
    return toStd(QString::number(value, 'f', 2));
}

}  // namespace

// ---- switches

OrderListForm orderListForm(const DataStore& store) {
    // Only the exact word "paginated" selects pages; a switch never set or holding anything else
    // means the plain list.
    const Json& v = option(store, "orders_form");
    return v.is_string() && v.get<std::string>() == "paginated" ? OrderListForm::paginated
                                                                : OrderListForm::list;
}

void setOrderListForm(DataStore& store, OrderListForm form) {
    // The words written here have to match the one orderListForm compares with.
    setOption(store, "orders_form", form == OrderListForm::paginated ? "paginated" : "list");
}

OrderDetailForm orderDetailForm(const DataStore& store) {
    // Falls back to the wrapped form unless the switch says exactly "flat".
    const Json& v = option(store, "order_detail_form");
    return v.is_string() && v.get<std::string>() == "flat" ? OrderDetailForm::flat
                                                           : OrderDetailForm::wrapped;
}

void setOrderDetailForm(DataStore& store, OrderDetailForm form) {
    setOption(store, "order_detail_form", form == OrderDetailForm::flat ? "flat" : "wrapped");
}

// ---- status words

bool isOrderStatusWord(const std::string& status) {
    // The match is exact and case-sensitive. "closed" is not among these words, although
    // isOpenOrderStatus below recognises it.
    static const char* words[] = {"pending", "confirmed", "preparing",
                                  "ready",   "served",    "cancelled"};
    return std::any_of(std::begin(words), std::end(words),
                       [&](const char* w) { return status == w; });
}

// Every other word counts as open, "served" included, so a table stays occupied until its order is
// closed or cancelled.
bool isOpenOrderStatus(const std::string& status) {
    return status != "closed" && status != "cancelled";
}

// Used for orders and for their lines. A record without a textual status reads as "pending", which
// makes such an order an open one.
std::string orderStatusOf(const Json& order) {
    const auto it = order.find("status");
    return it != order.end() && it->is_string() ? it->get<std::string>() : std::string("pending");
}

// ---- records

std::string nowStamp(const DataStore& store) {
    // Taken from the store's clock rather than the system's, so stamps agree with the other times
    // the store hands out.
    return toStd(DataStore::timestamp(store.now()));
}

// The time is read once, so a new record gets equal created_at and updated_at; later calls move
// only updated_at.
void touch(const DataStore& store, Json& record) {
    const std::string at = nowStamp(store);
    if (!record.contains("created_at")) record["created_at"] = at;
    record["updated_at"] = at;
}

// A record of another restaurant looks the same as one that does not exist. The pointer leads into
// the store, so edits through it are kept.
Json* ownRecord(DataStore& store, const std::string& collection, qint64 restaurantId, qint64 id) {
    Json* record = store.find(collection, id);
    if (!record || integerAt(*record, "restaurant_id") != restaurantId) return nullptr;
    return record;
}

// The array holds copies: changing them leaves the store as it was. Use ownRecord to edit.
Json ownRecords(DataStore& store, const std::string& collection, qint64 restaurantId) {
    Json list = Json::array();
    for (const Json& record : store.collection(collection)) {
        if (integerAt(record, "restaurant_id") == restaurantId) list.push_back(record);
    }
    return list;
}

qint64 restaurantOf(DevServer& server, const Request& request) {
    return server.store().restaurantIdOf(request.userId);
}

// The count is made afresh on every call and replaces any tables_count in the copy, so it cannot
// go stale when tables move.
Json tableCategoryJson(DataStore& store, const Json& category) {
    Json out = category;
    const qint64 id = recordId(category);
    qint64 tables = 0;
    for (const Json& table : store.collection("tables")) {
        if (integerAt(table, "table_category_id") == id) ++tables;
    }
    out["tables_count"] = tables;
    return out;
}

// The defaults go into the answer only. A category id that no longer leads to a record gives a
// null category, as a missing id does.
Json tableJson(DataStore& store, const Json& table) {
    Json out = table;
    if (!out.contains("table_category_id")) out["table_category_id"] = nullptr;
    if (!out.contains("status")) out["status"] = "available";
    const std::optional<qint64> categoryId = integerAt(table, "table_category_id");
    const Json* category = categoryId ? store.find("table_categories", *categoryId) : nullptr;
    out["category"] = category ? *category : Json();
    return out;
}

Json menuCategoryJson(DataStore& store, const Json& category) {
    Json out = category;
    const qint64 id = recordId(category);
    qint64 products = 0;
    for (const Json& product : store.collection("products")) {
        if (integerAt(product, "category_id") == id) ++products;
    }
    out["products_count"] = products;
    return out;
}

Json productJson(DataStore& store, const Json& product) {
    Json out = product;
    const std::optional<qint64> categoryId = integerAt(product, "category_id");
    const Json* category = categoryId ? store.find("categories", *categoryId) : nullptr;
    if (category) {
        // Just the id and the name are nested here, whereas tableJson nests the whole category
        // record.
        Json nested = Json::object();
        nested["id"] = recordId(*category);
        nested["name"] = category->value("name", Json());
        out["category"] = nested;
    } else {
        out["category"] = nullptr;
    }
    return out;
}

// The nested product shows the menu as it is now, while the line's own name and unit_price date
// from when it was added. Once the product is deleted the nested one is null, but the line still
// has its name and price.
Json orderLineJson(DataStore& store, const Json& line) {
    Json out = line;
    const std::optional<qint64> productId = integerAt(line, "product_id");
    const Json* product = productId ? store.find("products", *productId) : nullptr;
    if (product) {
        Json nested = Json::object();
        for (const char* key : {"id", "name", "price", "image", "category_id"}) {
            // A key the product lacks is left out, not answered as null.
            if (const auto it = product->find(key); it != product->end()) nested[key] = *it;
        }
        out["product"] = nested;
    } else {
        out["product"] = nullptr;
    }
    return out;
}

Json orderJson(DataStore& store, const Json& order) {
    Json out = order;
    const std::optional<qint64> tableId = integerAt(order, "table_id");
    const Json* table = tableId ? store.find("tables", *tableId) : nullptr;
    out["table"] = table ? tableJson(store, *table) : Json();
    // Built anew so that the answer holds an array even when the order has no items or a null
    // there.
    Json items = Json::array();
    if (const auto it = order.find("items"); it != order.end() && it->is_array()) {
        for (const Json& line : *it) items.push_back(orderLineJson(store, line));
    }
    out["items"] = std::move(items);
    const std::optional<qint64> userId = integerAt(order, "user_id");
    const Json* user = userId ? store.user(*userId) : nullptr;
    if (user) {
        Json nested = Json::object();
        // Only these three fields of the account are copied, so nothing else in the user record
        // reaches an order's answer.
        for (const char* key : {"id", "name", "role"}) {
            if (const auto it = user->find(key); it != user->end()) nested[key] = *it;
        }
        out["user"] = nested;
    } else {
        out["user"] = nullptr;
    }
    return out;
}

Json orderListAnswer(DataStore& store, const Json& orders) {
    Json list = Json::array();
    for (const Json& order : orders) list.push_back(orderJson(store, order));
    Json body = Json::object();
    if (orderListForm(store) == OrderListForm::paginated) {
        // Counted before the list is moved into the page, after which its size would no longer be
        // known.
        const qint64 total = qint64(list.size());
        Json page = Json::object();
        page["current_page"] = 1;
        page["data"] = std::move(list);
        page["last_page"] = 1;
        // The whole list goes out as one page, so per_page grows with it: 3 orders give 15, and 40
        // give 40, which keeps last_page at 1 correct.
        page["per_page"] = std::max<qint64>(total, 15);
        page["total"] = total;
        body["orders"] = std::move(page);
    } else {
        body["orders"] = std::move(list);
    }
    return body;
}

Json orderDetailAnswer(DataStore& store, const Json& order) {
    Json full = orderJson(store, order);
    if (orderDetailForm(store) == OrderDetailForm::flat) return full;
    Json body = Json::object();
    body["order"] = std::move(full);
    return body;
}

// ---- tables

Json* openOrderOfTable(DataStore& store, qint64 restaurantId, qint64 tableId) {
    Json* found = nullptr;
    for (Json& order : store.collection("orders")) {
        if (integerAt(order, "restaurant_id") != restaurantId) continue;
        if (integerAt(order, "table_id") != tableId) continue;
        // The loop does not stop at a match, so when several orders are open the last in the
        // collection wins.
        if (isOpenOrderStatus(orderStatusOf(order))) found = &order;
    }
    return found;
}

// To be called after an order is opened, closed or moved, for each table concerned. An unknown
// table is ignored.
void syncTableStatus(DataStore& store, qint64 tableId) {
    Json* table = store.find("tables", tableId);
    if (!table) return;
    bool open = false;
    for (const Json& order : store.collection("orders")) {
        if (integerAt(order, "table_id") == tableId && isOpenOrderStatus(orderStatusOf(order))) {
            open = true;
            break;
        }
    }
    const char* status = open ? "occupied" : "available";
    const auto current = table->find("status");
    // Writing only on a change leaves updated_at alone when the status is already right. Any other
    // status word is replaced as well.
    if (current == table->end() || !current->is_string() || current->get<std::string>() != status) {
        (*table)["status"] = status;
        touch(store, *table);
    }
}

// ---- order lines

Json& addOrderLine(DataStore& store, Json& order, const Json& product, qint64 quantity,
                   const std::optional<QString>& notes) {
    Json& items = order["items"];
    if (!items.is_array()) items = Json::array();
    const qint64 productId = recordId(product);
    // An empty note is stored as null, so "" and no note at all count as equal when lines are
    // compared.
    const Json note = notes && !notes->isEmpty() ? Json(toStd(*notes)) : Json();
    for (Json& line : items) {
        if (integerAt(line, "product_id") != productId) continue;
        if (orderStatusOf(line) != "pending") continue;
        if (line.value("notes", Json()) != note) continue;
        // A line without an integer quantity counts as one. The unit price is not refreshed, so
        // the added pieces take the price the line already had.
        line["quantity"] = integerAt(line, "quantity").value_or(1) + quantity;
        touch(store, line);
        touch(store, order);
        return line;
    }
    Json line = Json::object();
    // Ids are drawn under one key for all orders, not numbered within each order.
    line["id"] = store.newId("orders.items");
    line["product_id"] = productId;
    // Name and price are copied, so a later change to the menu does not alter what was ordered.
    line["name"] = product.value("name", Json());
    line["quantity"] = quantity;
    line["unit_price"] = priceText(product.value("price", Json()));
    line["status"] = "pending";
    line["notes"] = note;
    touch(store, line);
    items.push_back(std::move(line));
    touch(store, order);
    return items.back();
}

Json* orderLine(Json& order, qint64 lineId) {
    // operator[] leaves a null "items" behind on an order that had none; orderJson answers that as
    // an empty array.
    Json& items = order["items"];
    if (!items.is_array()) return nullptr;
    for (Json& line : items) {
        if (recordId(line) == lineId) return &line;
    }
    return nullptr;
}

bool removeOrderLine(Json& order, qint64 lineId) {
    Json& items = order["items"];
    if (!items.is_array()) return false;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (recordId(*it) == lineId) {
            // Erasing shifts the later lines and invalidates the iterator, hence the return right
            // after it. Pointers obtained from orderLine earlier must not be used any more. The
            // order is not stamped here, as there is no store to take the time from.
            items.erase(it);
            return true;
        }
    }
    return false;
}

std::optional<qint64> positiveQuantity(const Request& request, ValidationErrors& errors) {
    const Json* value = request.input("quantity");
    if (!value || value->is_null()) {
        errors.add("quantity", QStringLiteral("The quantity field is required."));
        return std::nullopt;
    }
    // Stricter than the menu's checks: a form's "2" and a real 2.0 are both refused.
    if (!value->is_number_integer()) {
        errors.add("quantity", QStringLiteral("The quantity must be an integer."));
        return std::nullopt;
    }
    const qint64 quantity = value->get<qint64>();
    if (quantity < 1) {
        errors.add("quantity", QStringLiteral("The quantity must be at least 1."));
        return std::nullopt;
    }
    return quantity;
}

// Takes the records by value, so the caller's own array keeps its order unless it is moved in.
Json bySortOrder(Json records) {
    const auto order = [](const Json& r, const char* key) -> qint64 {
        const auto it = r.find(key);
        return it != r.end() && it->is_number_integer() ? it->get<qint64>() : 0;
    };
    // A missing position counts as 0 and ties go by id: id 7 at position 1, id 3 at position 1 and
    // id 9 without one come out as 9, 3, 7. Records equal in both keep their order.
    std::stable_sort(records.begin(), records.end(), [&](const Json& a, const Json& b) {
        const qint64 sa = order(a, "sort_order");
        const qint64 sb = order(b, "sort_order");
        if (sa != sb) return sa < sb;
        return order(a, "id") < order(b, "id");
    });
    return records;
}

}  // namespace devserver

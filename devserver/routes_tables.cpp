// The restaurant's tables and table categories.

#include "devserver/orders_logic.h"
#include "devserver/server.h"

namespace devserver {

namespace {

// Applies to table and category names alike, as both go through requiredName.
constexpr int kMaxNameLength = 255;

// Returns the trimmed name, or nothing together with an entry in errors. Callers rely on that
// pairing when they dereference the result after finding errors empty.
std::optional<QString> requiredName(const Request& request, ValidationErrors& errors) {
    const Json* value = request.input("name");
    if (!value || value->is_null()) {
        errors.add("name", QStringLiteral("The name field is required."));
        return std::nullopt;
    }
    if (!value->is_string()) {
        errors.add("name", QStringLiteral("The name must be a string."));
        return std::nullopt;
    }
    const QString name = toQString(value->get<std::string>()).trimmed();
    // Tested after trimming, so a name made only of spaces is treated as missing.
    if (name.isEmpty()) {
        errors.add("name", QStringLiteral("The name field is required."));
        return std::nullopt;
    }
    if (name.size() > kMaxNameLength) {
        errors.add(
            "name",
            QStringLiteral("The name may not be greater than %1 characters.").arg(kMaxNameLength));
        return std::nullopt;
    }
    return name;
}

// "table_category_id": null or absent for none, else a category of the same restaurant;
// anything else is rejected.
std::optional<qint64> tableCategoryOf(DevServer& server, const Request& request,
                                      qint64 restaurantId, ValidationErrors& errors) {
    // An empty result has two meanings here: no category, or a rejected one. Only errors tells
    // them apart, so callers must check it before they use the result.
    const Json* value = request.input("table_category_id");
    if (!value || value->is_null()) return std::nullopt;
    // The type test comes first because get needs a number; an id sent as text, such as "4", is
    // rejected. The ownership lookup keeps a table from being put into another restaurant's
    // category.
    if (!value->is_number_integer() ||
        !ownRecord(server.store(), "table_categories", restaurantId, value->get<qint64>())) {
        errors.add("table_category_id",
                   QStringLiteral("The selected table category id is invalid."));
        return std::nullopt;
    }
    return value->get<qint64>();
}

// Uses tableJson like the list does, so a table looks the same in each answer.
Response tableAnswer(DevServer& server, const char* message, const Json& table, int status = 200) {
    Json body = Json::object();
    body["message"] = message;
    body["table"] = tableJson(server.store(), table);
    return Response::json(body, status);
}

Response listTables(DevServer& server, const Request& request) {
    DataStore& store = server.store();
    Json tables = Json::array();
    for (const Json& table : ownRecords(store, "tables", restaurantOf(server, request)))
        tables.push_back(tableJson(store, table));
    Json body = Json::object();
    body["tables"] = std::move(tables);
    return Response::json(body);
}

// Validates the name and category together, picks a number, then stores the table and answers with
// the stored record.
Response createTable(DevServer& server, const Request& request) {
    const qint64 restaurantId = restaurantOf(server, request);
    ValidationErrors errors;
    const auto name = requiredName(request, errors);
    const auto categoryId = tableCategoryOf(server, request, restaurantId, errors);
    // Past this point name holds a value, and an empty categoryId means that no category was
    // wanted.
    if (!errors.empty()) return errors.response();

    DataStore& store = server.store();
    // The next free number, for the waiter's fallback when a table has no name.
    qint64 number = 0;
    // Only this restaurant's tables count, so each restaurant numbers its own. Tables without an
    // integer number are skipped.
    for (const Json& table : ownRecords(store, "tables", restaurantId)) {
        const auto it = table.find("number");
        if (it != table.end() && it->is_number_integer())
            number = std::max(number, it->get<qint64>());
    }
    Json record = Json::object();
    record["restaurant_id"] = restaurantId;
    record["name"] = toStd(*name);
    // One above the highest in use, and gaps are not filled: 1, 2 and 5 give 6. The first table
    // gets 1.
    record["number"] = number + 1;
    // Written as null when there is no category, so the key is present in every table created
    // here.
    record["table_category_id"] = categoryId ? Json(*categoryId) : Json();
    record["status"] = "available";
    touch(store, record);
    // insert returns the new id, which the record built here does not carry, so the answer reads
    // the stored record back.
    const qint64 id = store.insert("tables", record);
    return tableAnswer(server, "Table created.", *store.find("tables", id), 201);
}

// Edits the stored record in place. Number and status are not touched, whatever the request
// contains.
Response updateTable(DevServer& server, const Request& request) {
    const qint64 restaurantId = restaurantOf(server, request);
    Json* table =
        ownRecord(server.store(), "tables", restaurantId, request.intParam("id").value_or(0));
    if (!table) return Response::notFound();
    ValidationErrors errors;
    // The name is required on updates too, so a request that only moves the table to another
    // category must still send it.
    const auto name = requiredName(request, errors);
    const auto categoryId = tableCategoryOf(server, request, restaurantId, errors);
    // Returning before the first assignment keeps a rejected request from changing half of the
    // record.
    if (!errors.empty()) return errors.response();
    (*table)["name"] = toStd(*name);
    // The key decides: sent as null, the table leaves its category; left out, it keeps it.
    if (request.has("table_category_id"))
        (*table)["table_category_id"] = categoryId ? Json(*categoryId) : Json();
    touch(server.store(), *table);
    return tableAnswer(server, "Table updated.", *table);
}

// Answers 404 for a table that is unknown or belongs to another restaurant, and 422 for one still
// in use.
Response deleteTable(DevServer& server, const Request& request) {
    const qint64 restaurantId = restaurantOf(server, request);
    const qint64 id = request.intParam("id").value_or(0);
    DataStore& store = server.store();
    // Comes before the order check, so the 422 answer does not reveal that another restaurant's
    // table exists. It is also needed because remove goes by id alone.
    if (!ownRecord(store, "tables", restaurantId, id)) return Response::notFound();
    // Refusing here keeps an open order from pointing to a table that is gone. Closing the order
    // makes the deletion possible.
    if (openOrderOfTable(store, restaurantId, id))
        return Response::message(422, QStringLiteral("The table has an open order."));
    store.remove("tables", id);
    return Response::message(200, QStringLiteral("Table deleted."));
}

// Both create and update answer through here, with the category built by the same function as in
// the list.
Response categoryAnswer(DevServer& server, const char* message, const Json& category,
                        int status = 200) {
    Json body = Json::object();
    body["message"] = message;
    body["category"] = tableCategoryJson(server.store(), category);
    return Response::json(body, status);
}

Response listTableCategories(DevServer& server, const Request& request) {
    DataStore& store = server.store();
    Json categories = Json::array();
    for (const Json& category :
         ownRecords(store, "table_categories", restaurantOf(server, request)))
        categories.push_back(tableCategoryJson(store, category));
    Json body = Json::object();
    body["categories"] = std::move(categories);
    return Response::json(body);
}

// Only the name comes from the request; the restaurant is taken from the signed-in account, so a
// client cannot choose it.
Response createTableCategory(DevServer& server, const Request& request) {
    ValidationErrors errors;
    const auto name = requiredName(request, errors);
    if (!errors.empty()) return errors.response();
    DataStore& store = server.store();
    Json record = Json::object();
    record["restaurant_id"] = restaurantOf(server, request);
    record["name"] = toStd(*name);
    touch(store, record);
    const qint64 id = store.insert("table_categories", record);
    return categoryAnswer(server, "Category created.", *store.find("table_categories", id), 201);
}

// The lookup is limited to the caller's restaurant, and the name is checked before the record is
// changed.
Response updateTableCategory(DevServer& server, const Request& request) {
    Json* category = ownRecord(server.store(), "table_categories", restaurantOf(server, request),
                               request.intParam("id").value_or(0));
    if (!category) return Response::notFound();
    ValidationErrors errors;
    const auto name = requiredName(request, errors);
    if (!errors.empty()) return errors.response();
    (*category)["name"] = toStd(*name);
    touch(server.store(), *category);
    return categoryAnswer(server, "Category updated.", *category);
}

// Unlike a table with an open order, a category in use can be deleted: its tables are detached
// first.
Response deleteTableCategory(DevServer& server, const Request& request) {
    const qint64 id = request.intParam("id").value_or(0);
    DataStore& store = server.store();
    // Must pass before the loop below, or another restaurant's tables could lose their category by
    // a request that ends in 404.
    if (!ownRecord(store, "table_categories", restaurantOf(server, request), id))
        return Response::notFound();
    // Its tables stay, without a category.
    for (Json& table : store.collection("tables")) {
        // The loop needs no restaurant check: createTable and updateTable accept only categories
        // of the table's own restaurant, so a matching id belongs to the caller.
        const auto it = table.find("table_category_id");
        if (it != table.end() && it->is_number_integer() && it->get<qint64>() == id) {
            table["table_category_id"] = nullptr;
            // Only the tables that change are touched. With category 4 deleted, a table in
            // category 5 keeps its record as it is.
            touch(store, table);
        }
    }
    // Removed last, after no table refers to it any more.
    store.remove("table_categories", id);
    return Response::message(200, QStringLiteral("Category deleted."));
}

}  // namespace

// The handlers here check ownership but not the role, unlike the QR menu routes. The "<id>" in a
// path is what they read with intParam, so the two names must match.
void registerTablesRoutes(DevServer& server) {
    server.get("/tables", listTables);
    server.post("/tables", createTable);
    server.put("/tables/<id>", updateTable);
    server.del("/tables/<id>", deleteTable);
    server.get("/table-categories", listTableCategories);
    server.post("/table-categories", createTableCategory);
    server.put("/table-categories/<id>", updateTableCategory);
    server.del("/table-categories/<id>", deleteTableCategory);
}

}  // namespace devserver

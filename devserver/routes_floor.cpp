// The waiter's part of the floor that the order routes leave out: opening an order for a
// table. The kitchen and the waiter otherwise use the order, line and menu routes.

#include "devserver/orders_logic.h"
#include "devserver/server.h"

namespace devserver {

namespace {

// POST "/orders" {"table_id"}: a new, empty order for one of the restaurant's tables,
// recorded with the waiter who opened it. A table keeps one open order: asking again
// answers the one it has (200) instead of opening a second.
Response createTableOrder(DevServer& server, const Request& request) {
    DataStore& store = server.store();
    const qint64 restaurantId = restaurantOf(server, request);
    ValidationErrors errors;
    const Json* tableId = request.input("table_id");
    const Json* table = nullptr;
    if (!tableId || tableId->is_null())
        errors.add("table_id", QStringLiteral("The table id field is required."));
    else if (!tableId->is_number_integer() ||
             !(table = ownRecord(store, "tables", restaurantId, tableId->get<qint64>())))
        errors.add("table_id", QStringLiteral("The selected table id is invalid."));
    if (!errors.empty()) return errors.response();

    const qint64 id = tableId->get<qint64>();
    Json body = Json::object();
    if (const Json* open = openOrderOfTable(store, restaurantId, id)) {
        body["message"] = "The table already has an open order.";
        body["order"] = orderJson(store, *open);
        return Response::json(body, 200);
    }

    Json order = Json::object();
    order["restaurant_id"] = restaurantId;
    order["table_id"] = id;
    order["user_id"] = request.userId;
    order["status"] = "pending";
    order["notes"] = nullptr;
    order["items"] = Json::array();
    touch(store, order);
    const qint64 orderId = store.insert("orders", std::move(order));
    syncTableStatus(store, id);

    body["message"] = "Order created.";
    body["order"] = orderJson(store, *store.find("orders", orderId));
    return Response::json(body, 201);
}

}  // namespace

void registerFloorRoutes(DevServer& server) {
    server.post("/orders", createTableOrder);
}

}  // namespace devserver

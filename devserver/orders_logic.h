#pragma once

// The order, table and menu rules of the stand-in backend, shared by every route area that
// touches orders (the administrator's and waiter's order routes, the guest's order, the
// kitchen): how records are answered with their nested records, which order keeps a table
// occupied, how a product joins an order, and the test switches for the answer shapes.

#include "devserver/data_store.h"
#include "devserver/http.h"

#include <QString>

#include <optional>
#include <string>

namespace devserver {

class DevServer;
struct Request;
struct Response;

// "orders" in the order-list answers: the plain list, or a paginated map whose "data"
// holds it (as a paginating backend sends it).
enum class OrderListForm { list, paginated };
// GET "/orders/<id>": the order under "order", or the order itself with its lines at the
// top level.
enum class OrderDetailForm { wrapped, flat };

// Both live in the data set's "devserver_options" document, so a seed can choose them too.
OrderListForm orderListForm(const DataStore& store);
void setOrderListForm(DataStore& store, OrderListForm form);
OrderDetailForm orderDetailForm(const DataStore& store);
void setOrderDetailForm(DataStore& store, OrderDetailForm form);

// Status words the backend accepts in a status change; "closed" only comes from closing
// the bill.
bool isOrderStatusWord(const std::string& status);
bool isOpenOrderStatus(const std::string& status);
// A record's "status" word; "pending" when it has none.
std::string orderStatusOf(const Json& order);

// "updated_at" (and "created_at" for a new record) at the store's clock.
std::string nowStamp(const DataStore& store);
void touch(const DataStore& store, Json& record);

// The record of `collection` with that id when it belongs to the restaurant; nullptr
// otherwise, so one restaurant's staff never sees another's records.
// Records in their "sort_order", then by id.
Json bySortOrder(Json records);

Json* ownRecord(DataStore& store, const std::string& collection, qint64 restaurantId, qint64 id);
// The records of a collection that belong to the restaurant, in stored order.
Json ownRecords(DataStore& store, const std::string& collection, qint64 restaurantId);
qint64 restaurantOf(DevServer& server, const Request& request);

// Records as answers carry them.
Json tableCategoryJson(DataStore& store, const Json& category);  // with "tables_count"
Json tableJson(DataStore& store, const Json& table);             // with "category" (or null)
Json menuCategoryJson(DataStore& store, const Json& category);   // with "products_count"
Json productJson(DataStore& store, const Json& product);         // with "category" (or null)
Json orderLineJson(DataStore& store, const Json& line);          // with "product" (or null)
// With "table" (its category nested), "items" (each with "product") and "user" (or null).
Json orderJson(DataStore& store, const Json& order);

// {"orders": ...} in the chosen list form.
Json orderListAnswer(DataStore& store, const Json& orders);
// GET "/orders/<id>" in the chosen detail form.
Json orderDetailAnswer(DataStore& store, const Json& order);

// A table is occupied while it has an open order; every change of an order's openness or
// table calls this.
void syncTableStatus(DataStore& store, qint64 tableId);
// The table's open order, if any (the newest when there are several).
Json* openOrderOfTable(DataStore& store, qint64 restaurantId, qint64 tableId);

// Adds units of a product to an order. A product already on a line that the kitchen has
// not started and that carries the same note gets its quantity raised; otherwise a new
// line is made with the product's name and current price (as a two-decimal text, like a
// decimal column). Returns the line.
Json& addOrderLine(DataStore& store, Json& order, const Json& product, qint64 quantity,
                   const std::optional<QString>& notes = std::nullopt);
Json* orderLine(Json& order, qint64 lineId);
bool removeOrderLine(Json& order, qint64 lineId);

// A positive integer "quantity" of a request body, or nullopt (and a validation message).
std::optional<qint64> positiveQuantity(const Request& request, ValidationErrors& errors);

}  // namespace devserver

// Orders as the staff screens see them: the lists, one order, status changes, lines, the
// bill closing with its fiscal receipt report, and the menu the order sheet's product
// picker offers. The rules themselves live in orders_logic.h for the other order routes.

#include "devserver/orders_logic.h"
#include "devserver/server.h"

#include <algorithm>

namespace devserver {

namespace {

// Serves the staff screens with orders, their lines, the bill and the menu lists. A handler that
// changes an order first finds it among the restaurant's own orders, then checks the input, then
// the status, and only after that edits the stored Json in place. The order of these checks
// decides which refusal a client sees: 404, then validation errors, then 422 for a status that
// rules the change out. A status change or a closed bill is followed by syncTableStatus, so that
// the table reflects its orders. The answers are built last, from the changed record.
qint64 intOr(const Json& record, const char* key, qint64 fallback) {
    const auto it = record.find(key);
    return it != record.end() && it->is_number_integer() ? it->get<qint64>() : fallback;
}

// A missing or non-text value gives an empty text, which newestFirst sorts behind the orders that
// have a stamp.
std::string textOr(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The comparison is exact, so "Cash" is refused. A new payment method has to be added here before
// closeBill accepts it.
bool isPaymentMethod(const std::string& method) {
    return method == "cash" || method == "card" || method == "other";
}

// Newest first, as the backend lists them.
Json newestFirst(Json orders) {
    // The stamps are compared as text, which gives the order in time only while they all share one
    // format that runs from year down to second. With equal stamps the higher id comes first, so
    // order 8 precedes order 7.
    std::stable_sort(orders.begin(), orders.end(), [](const Json& a, const Json& b) {
        const std::string at = textOr(a, "created_at");
        const std::string bt = textOr(b, "created_at");
        if (at != bt) return at > bt;
        return intOr(a, "id", 0) > intOr(b, "id", 0);
    });
    return orders;
}

// Returns the stored order, which the handlers edit in place, or null for an id that is unknown or
// belongs to another restaurant. An unreadable path id is looked up as 0.
Json* ownOrder(DevServer& server, const Request& request) {
    return ownRecord(server.store(), "orders", restaurantOf(server, request),
                     request.intParam("id").value_or(0));
}

// Must be called after the last change, since orderJson reads the order as it is then.
Response orderAnswer(DevServer& server, const char* message, const Json& order, int status = 200) {
    Json body = Json::object();
    body["message"] = message;
    body["order"] = orderJson(server.store(), order);
    return Response::json(body, status);
}

// The shared refusal for each status that isOpenOrderStatus rejects when a status or a line is to
// be changed.
Response closedOrder() {
    return Response::message(422, QStringLiteral("The order is already closed."));
}

Response listOrders(DevServer& server, const Request& request) {
    const QString active = request.query.queryItemValue(QStringLiteral("active"));
    const QString status = request.query.queryItemValue(QStringLiteral("status"));
    // Only these two spellings switch the filter on; any other value lists orders of every status.
    const bool onlyOpen = active == QLatin1String("true") || active == QLatin1String("1");
    Json orders = Json::array();
    for (const Json& order : ownRecords(server.store(), "orders", restaurantOf(server, request))) {
        const std::string word = orderStatusOf(order);
        if (onlyOpen && !isOpenOrderStatus(word)) continue;
        // Works together with the filter above, so an order must pass both. An unknown word is no
        // error and simply gives an empty list.
        if (!status.isEmpty() && word != toStd(status)) continue;
        orders.push_back(order);
    }
    return Response::json(orderListAnswer(server.store(), newestFirst(std::move(orders))));
}

Response showOrder(DevServer& server, const Request& request) {
    const Json* order = ownOrder(server, request);
    if (!order) return Response::notFound();
    return Response::json(orderDetailAnswer(server.store(), *order));
}

Response updateStatus(DevServer& server, const Request& request) {
    Json* order = ownOrder(server, request);
    if (!order) return Response::notFound();
    ValidationErrors errors;
    const std::optional<QString> status = request.string("status");
    if (!status || status->isEmpty())
        errors.add("status", QStringLiteral("The status field is required."));
    else if (*status == QLatin1String("closed"))
        errors.add("status", QStringLiteral("An order is closed by closing its bill."));
    else if (!isOrderStatusWord(toStd(*status)))
        errors.add("status", QStringLiteral("The selected status is invalid."));
    // Input errors are returned before the status of the order is looked at, so a bad word sent
    // for a closed order gets the validation answer.
    if (!errors.empty()) return errors.response();
    if (!isOpenOrderStatus(orderStatusOf(*order))) return closedOrder();

    DataStore& store = server.store();
    (*order)["status"] = toStd(*status);
    // The new status is in place before the table is synced below, which would otherwise work from
    // the old one. An order without an integer table id skips that step.
    touch(store, *order);
    if (const auto table = order->find("table_id");
        table != order->end() && table->is_number_integer())
        syncTableStatus(store, table->get<qint64>());
    return orderAnswer(server, "Order status updated.", *order);
}

Response addItem(DevServer& server, const Request& request) {
    Json* order = ownOrder(server, request);
    if (!order) return Response::notFound();
    DataStore& store = server.store();
    ValidationErrors errors;
    const Json* productId = request.input("product_id");
    // Filled inside the condition below, in the middle of the checks. If no error was added, it is
    // not null, which the call to addOrderLine relies on.
    const Json* product = nullptr;
    if (!productId || productId->is_null())
        errors.add("product_id", QStringLiteral("The product id field is required."));
    else if (!productId->is_number_integer() ||
             !(product = ownRecord(store, "products", restaurantOf(server, request),
                                   productId->get<qint64>())))
        errors.add("product_id", QStringLiteral("The selected product id is invalid."));
    // Read even if the product was refused, so that the client gets both errors in one answer.
    const auto quantity = positiveQuantity(request, errors);
    if (!errors.empty()) return errors.response();
    if (!isOpenOrderStatus(orderStatusOf(*order))) return closedOrder();

    // The reference is used at once for the answer; adding or removing lines in between could
    // leave it dangling.
    Json& line = addOrderLine(store, *order, *product, *quantity, request.string("notes"));
    Json body = Json::object();
    body["message"] = "Item added.";
    body["item"] = orderLineJson(store, line);
    body["order"] = orderJson(store, *order);
    return Response::json(body, 201);
}

Response updateItem(DevServer& server, const Request& request) {
    Json* order = ownOrder(server, request);
    if (!order) return Response::notFound();
    // A line is searched only within this order, so the id of another order's line gives a 404.
    Json* line = orderLine(*order, request.intParam("itemId").value_or(0));
    if (!line) return Response::notFound();
    ValidationErrors errors;
    const auto quantity = positiveQuantity(request, errors);
    if (!errors.empty()) return errors.response();
    if (!isOpenOrderStatus(orderStatusOf(*order))) return closedOrder();

    DataStore& store = server.store();
    (*line)["quantity"] = *quantity;
    // Both the line and its order are stamped, as the change concerns both. The quantity sent
    // replaces the old one: 5 sent for a line of 2 gives 5, not 7.
    touch(store, *line);
    touch(store, *order);
    Json body = Json::object();
    body["message"] = "Item updated.";
    body["item"] = orderLineJson(store, *line);
    body["order"] = orderJson(store, *order);
    return Response::json(body);
}

Response deleteItem(DevServer& server, const Request& request) {
    Json* order = ownOrder(server, request);
    if (!order) return Response::notFound();
    // The line is looked up before the status check, so an unknown line gives a 404 even on a
    // closed order.
    if (!orderLine(*order, request.intParam("itemId").value_or(0))) return Response::notFound();
    if (!isOpenOrderStatus(orderStatusOf(*order))) return closedOrder();
    removeOrderLine(*order, request.intParam("itemId").value_or(0));
    touch(server.store(), *order);
    return orderAnswer(server, "Item removed.", *order);
}

// The first call closes the bill and frees the table; a second call on a closed bill
// reports the fiscal receipt that was printed for it.
Response closeBill(DevServer& server, const Request& request) {
    Json* order = ownOrder(server, request);
    if (!order) return Response::notFound();
    ValidationErrors errors;
    const std::optional<QString> method = request.string("payment_method");
    // The payment method is required on the second call too, although a closed order keeps the one
    // it has.
    if (!method || method->isEmpty())
        errors.add("payment_method", QStringLiteral("The payment method field is required."));
    else if (!isPaymentMethod(toStd(*method)))
        errors.add("payment_method", QStringLiteral("The selected payment method is invalid."));
    const Json* receiptNo = request.input("fiscal_receipt_no");
    if (receiptNo && !receiptNo->is_null() && !receiptNo->is_string())
        errors.add("fiscal_receipt_no", QStringLiteral("The fiscal receipt no must be a string."));
    const Json* fiscalStatus = request.input("fiscal_status");
    if (fiscalStatus && !fiscalStatus->is_null() && !fiscalStatus->is_string())
        errors.add("fiscal_status", QStringLiteral("The fiscal status must be a string."));
    if (!errors.empty()) return errors.response();

    // An absent or null number means that no receipt is reported. This flag separates the second
    // call on a closed bill, which is let through, from a repeated closing, which is refused.
    const bool reportsReceipt = receiptNo && receiptNo->is_string();
    // A copy taken before the change. It keeps the old word, so the message at the end can still
    // tell closing from a later report.
    const std::string status = orderStatusOf(*order);
    if (status == "cancelled")
        return Response::message(422, QStringLiteral("A cancelled order has no bill to close."));
    if (status == "closed" && !reportsReceipt)
        return Response::message(422, QStringLiteral("The bill is already closed."));

    DataStore& store = server.store();
    // An open order sent with "card" and a receipt number runs through both blocks and is closed
    // and reported in one call. A closed one skips this block, so its payment method and closing
    // time stay as they were.
    if (status != "closed") {
        (*order)["status"] = "closed";
        (*order)["payment_method"] = toStd(*method);
        (*order)["closed_at"] = nowStamp(store);
    }
    // Each report replaces the earlier one as a whole: if it has no fiscal status, the stored
    // status becomes null.
    if (reportsReceipt) {
        (*order)["fiscal_receipt_no"] = *receiptNo;
        (*order)["fiscal_status"] =
            fiscalStatus && fiscalStatus->is_string() ? *fiscalStatus : Json();
    }
    touch(store, *order);
    if (const auto table = order->find("table_id");
        table != order->end() && table->is_number_integer())
        syncTableStatus(store, table->get<qint64>());
    return orderAnswer(server, status == "closed" ? "Fiscal receipt recorded." : "Bill closed.",
                       *order);
}

// Inactive categories are listed as well, unlike on the public menu.
Response listCategories(DevServer& server, const Request& request) {
    DataStore& store = server.store();
    Json categories = Json::array();
    for (const Json& category :
         bySortOrder(ownRecords(store, "categories", restaurantOf(server, request))))
        categories.push_back(menuCategoryJson(store, category));
    Json body = Json::object();
    body["categories"] = std::move(categories);
    return Response::json(body);
}

Response listProducts(DevServer& server, const Request& request) {
    DataStore& store = server.store();
    // The category is kept as text and compared with the product's id written as text, so "7"
    // matches category 7 while "07" or a word matches nothing. Products without a category count
    // as 0.
    const QString category = request.query.queryItemValue(QStringLiteral("category_id"));
    Json products = Json::array();
    for (const Json& product :
         bySortOrder(ownRecords(store, "products", restaurantOf(server, request)))) {
        if (!category.isEmpty() && QString::number(intOr(product, "category_id", 0)) != category)
            continue;
        products.push_back(productJson(store, product));
    }
    Json body = Json::object();
    body["products"] = std::move(products);
    return Response::json(body);
}

}  // namespace

// The names "id" and "itemId" in the paths are the ones the handlers read through intParam. A
// renamed parameter would be looked up as 0 and end in a 404.
void registerOrdersRoutes(DevServer& server) {
    server.get("/orders", listOrders);
    server.get("/orders/<id>", showOrder);
    server.put("/orders/<id>/status", updateStatus);
    server.post("/orders/<id>/items", addItem);
    server.put("/orders/<id>/items/<itemId>", updateItem);
    server.del("/orders/<id>/items/<itemId>", deleteItem);
    server.post("/cash/close/<id>", closeBill);
    server.get("/categories", listCategories);
    server.get("/products", listProducts);
}

}  // namespace devserver

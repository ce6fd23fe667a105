#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

#include "core/json/json.h"

class ApiClient;

// The changes the administrator makes to one order from its sheet, each one request to the
// backend. A failed request throws what ApiClient throws (ApiException); the screen shows it.
namespace orderchanges {

// How far a change's 2xx answer tells that it was made.
enum class Answer {
    read,        // the backend answered with its record of the change
    unreadable,  // a 2xx answer that is no JSON object (a maintenance page, a cut body)
};

// PUT "/orders/<id>/status" with {"status": status}.
QCoro::Task<Answer> updateStatus(std::shared_ptr<ApiClient> api, qint64 orderId, QString status);

// PUT "/orders/<id>/items/<lineId>" with {"quantity": quantity}; a quantity below 1 removes
// the line with DELETE instead.
QCoro::Task<void> setLineQuantity(std::shared_ptr<ApiClient> api, qint64 orderId, qint64 lineId,
                                  qint64 quantity);

// POST "/orders/<id>/items" with one unit of the product.
QCoro::Task<void> addProduct(std::shared_ptr<ApiClient> api, qint64 orderId, qint64 productId);

// GET "/orders/<id>": the answer as it came. Read it with orderRecordFrom or orderLinesFrom.
QCoro::Task<Json> fetchOrder(std::shared_ptr<ApiClient> api, qint64 orderId);

// The order record of an order answer: its "order", or the answer itself when the order's
// fields are at the top. Throws json::ShapeError when the answer is not an object.
Json orderRecordFrom(const Json& answer);

}  // namespace orderchanges

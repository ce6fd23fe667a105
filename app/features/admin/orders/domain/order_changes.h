#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

#include "core/json/json.h"
#include "core/network/change_outcome.h"

class ApiClient;

// The changes made to one order from the staff's screens (the administrator's sheet, the
// waiter's picker), each one request to the backend, each ending in its outcome. A 2xx
// answer that says nothing of the change (no JSON document; for a status, no object) is
// uncertain.
namespace orderchanges {

// PUT "/orders/<id>/status" with {"status": status}.
QCoro::Task<ChangeOutcome> updateStatus(std::shared_ptr<ApiClient> api, qint64 orderId,
                                        QString status);

// PUT "/orders/<id>/items/<lineId>" with {"quantity": quantity}; a quantity below 1 removes
// the line with DELETE instead.
QCoro::Task<ChangeOutcome> setLineQuantity(std::shared_ptr<ApiClient> api, qint64 orderId,
                                           qint64 lineId, qint64 quantity);

// POST "/orders/<id>/items" with one unit of the product.
QCoro::Task<ChangeOutcome> addProduct(std::shared_ptr<ApiClient> api, qint64 orderId,
                                      qint64 productId);

// GET "/orders/<id>": the answer as it came. Read it with orderRecordFrom or orderLinesFrom.
QCoro::Task<Json> fetchOrder(std::shared_ptr<ApiClient> api, qint64 orderId);

// The order record of an order answer: its "order", or the answer itself when the order's
// fields are at the top. Throws json::ShapeError when the answer is not an object.
Json orderRecordFrom(const Json& answer);

}  // namespace orderchanges

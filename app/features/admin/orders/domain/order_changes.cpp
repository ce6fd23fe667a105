/*
 * Sends one change of an order to the backend and gives back how it ended, or reads the order. The
 * changes share one path: build the URL and body, start the request, then let a helper judge the
 * answer, so that a reply which arrived but says nothing usable does not pass as a success. A
 * status change demands an object, while a line change needs less, since its effect is seen by
 * fetching the order again.
 */
#include "features/admin/orders/domain/order_changes.h"

#include "core/constants/constants.h"
#include "core/json/answer_list.h"
#include "core/models/order_model.h"
#include "core/network/api_client.h"

namespace orderchanges {

namespace {

// The status change's answer is the order: one that is no object says nothing of it.
QCoro::Task<ChangeOutcome> answeredWithAnObject(QCoro::Task<ChangeOutcome> change) {
    ChangeOutcome outcome = co_await std::move(change);
    co_return std::move(outcome).read([](const Json& answer) { json::requireObject(answer); });
}

// A line's change is read by reading the order again: its answer only has to be a document
// (an empty one passes).
QCoro::Task<ChangeOutcome> saved(QCoro::Task<ChangeOutcome> change) {
    ChangeOutcome outcome = co_await std::move(change);
    co_return std::move(outcome).requireSaved();
}

}  // namespace

QCoro::Task<ChangeOutcome> updateStatus(std::shared_ptr<ApiClient> api, qint64 orderId,
                                        QString status) {
    const QString path = ApiConstants::orderStatus(orderId);
    const Json body = OrderStatusRequest{status}.toJson();
    // path and body are locals of this coroutine, so they live until the awaited request has
    // ended.
    QCoro::Task<ChangeOutcome> change = answeredWithAnObject(api->put(path, body));
    co_return co_await std::move(change);
}

QCoro::Task<ChangeOutcome> setLineQuantity(std::shared_ptr<ApiClient> api, qint64 orderId,
                                           qint64 lineId, qint64 quantity) {
    const QString path = ApiConstants::orderItem(orderId, lineId);
    if (quantity >= 1) {
        const Json body = OrderItemQuantityRequest{quantity}.toJson();
        QCoro::Task<ChangeOutcome> change = saved(api->put(path, body));
        co_return co_await std::move(change);
    }
    QCoro::Task<ChangeOutcome> change = saved(api->delete_(path));
    co_return co_await std::move(change);
}

QCoro::Task<ChangeOutcome> addProduct(std::shared_ptr<ApiClient> api, qint64 orderId,
                                      qint64 productId) {
    const QString path = ApiConstants::orderItems(orderId);
    const Json body = OrderItemRequest{productId, 1}.toJson();
    QCoro::Task<ChangeOutcome> change = saved(api->post(path, body));
    co_return co_await std::move(change);
}

QCoro::Task<Json> fetchOrder(std::shared_ptr<ApiClient> api, qint64 orderId) {
    const QString path = QStringLiteral("/orders/%1").arg(orderId);
    // No ChangeOutcome here: an exception from the read passes to the awaiting caller, which has
    // to catch it.
    ApiResponse answer = co_await api->get(path);
    co_return std::move(answer.data);
}

Json orderRecordFrom(const Json& answer) {
    json::requireObject(answer);
    // {"order": {"id": 7}} gives {"id": 7}, and a bare {"id": 7} comes back whole. Either way it
    // is a copy, so a caller can add fields to it without changing the answer.
    if (const Json* order = json::objectMember(answer, "order")) return *order;
    return answer;
}

}  // namespace orderchanges

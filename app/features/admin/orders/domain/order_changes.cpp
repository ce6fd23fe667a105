#include "features/admin/orders/domain/order_changes.h"

#include "core/constants/constants.h"
#include "core/json/answer_list.h"
#include "core/models/order_model.h"
#include "core/network/api_client.h"

namespace orderchanges {

QCoro::Task<Answer> updateStatus(std::shared_ptr<ApiClient> api, qint64 orderId, QString status) {
    const QString path = ApiConstants::orderStatus(orderId);
    const Json body = OrderStatusRequest{status}.toJson();
    bool readable = false;
    try {
        QCoro::Task<ApiResponse> change = api->rawPut(path, body);
        const ApiResponse answer = co_await std::move(change);
        readable = answer.data.is_object();
    } catch (...) {
        // Taken but answered unreadably: the caller reads the order again. Any other
        // failure is the change's own.
        if (!isUncertainOutcome(std::current_exception())) throw;
    }
    co_return readable ? Answer::read : Answer::unreadable;
}

QCoro::Task<void> setLineQuantity(std::shared_ptr<ApiClient> api, qint64 orderId, qint64 lineId,
                                  qint64 quantity) {
    const QString path = ApiConstants::orderItem(orderId, lineId);
    if (quantity >= 1) {
        const Json body = OrderItemQuantityRequest{quantity}.toJson();
        co_await api->rawPut(path, body);
    } else {
        co_await api->rawDelete(path);
    }
}

QCoro::Task<void> addProduct(std::shared_ptr<ApiClient> api, qint64 orderId, qint64 productId) {
    const QString path = ApiConstants::orderItems(orderId);
    const Json body = OrderItemRequest{productId, 1}.toJson();
    co_await api->rawPost(path, body);
}

QCoro::Task<Json> fetchOrder(std::shared_ptr<ApiClient> api, qint64 orderId) {
    const QString path = QStringLiteral("/orders/%1").arg(orderId);
    ApiResponse answer = co_await api->get(path);
    co_return std::move(answer.data);
}

Json orderRecordFrom(const Json& answer) {
    json::requireObject(answer);
    if (const Json* order = json::objectMember(answer, "order")) return *order;
    return answer;
}

}  // namespace orderchanges

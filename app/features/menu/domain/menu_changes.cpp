/*
 * Turns a price change or a record's save into one ApiClient request and gives back its outcome,
 * passed through requireSaved() first. The coroutines take their arguments by value, so these live
 * on in the coroutine across the wait.
 */
#include "features/menu/domain/menu_changes.h"

#include "core/constants/constants.h"
#include "core/json/answer_list.h"
#include "core/network/api_client.h"

namespace menuchanges {

QCoro::Task<ChangeOutcome> changePrices(std::shared_ptr<ApiClient> api, double percentage,
                                        std::optional<qint64> categoryId) {
    Json body = Json::object();
    body["percentage"] = percentage;
    // Without a category the key is left out, not sent as null.
    if (categoryId) body["category_id"] = *categoryId;
    const QString path = QStringLiteral("/products/bulk-update-prices");
    ChangeOutcome outcome = co_await api->post(path, std::move(body));
    co_return std::move(outcome).requireSaved();
}

PriceChangeAnswer priceChangeAnswer(const Json& data, const QString& fallback) {
    PriceChangeAnswer answer;
    // The fields are looked up only in an object: a list or null as the answer gives the fallback
    // and 0.
    answer.message = data.is_object() ? json::string(data, "message").value_or(fallback) : fallback;
    answer.affectedProducts =
        data.is_object() ? json::integer(data, "affected_products").value_or(0) : 0;
    return answer;
}

QCoro::Task<ChangeOutcome> saveRecord(std::shared_ptr<ApiClient> api, QString collection,
                                      std::optional<QString> id, Json body) {
    if (!id) {
        ChangeOutcome outcome = co_await api->post(collection, std::move(body));
        co_return std::move(outcome).requireSaved();
    }
    const QString path = collection + QStringLiteral("/") + ApiConstants::segment(*id);
    ChangeOutcome outcome = co_await api->put(path, std::move(body));
    co_return std::move(outcome).requireSaved();
}

QCoro::Task<ChangeOutcome> uploadRecord(std::shared_ptr<ApiClient> api, QString collection,
                                        std::optional<QString> id, FormData form) {
    // For "/categories" and id "7" this gives "/categories/7?_method=PUT"; without an id it is
    // "/categories" alone.
    const QString path = id ? collection + QStringLiteral("/") + ApiConstants::segment(*id) +
                                  QStringLiteral("?_method=PUT")
                            : collection;
    ChangeOutcome outcome = co_await api->post(path, std::move(form));
    co_return std::move(outcome).requireSaved();
}

}  // namespace menuchanges

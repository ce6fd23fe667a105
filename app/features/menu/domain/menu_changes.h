#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

#include "core/json/json.h"
#include "core/network/change_outcome.h"
#include "core/network/form_data.h"

class ApiClient;

// The changes the menu screens of the editor and the administrator send. Each gives back how
// it ended; a caller handles the three ends, and never sends an uncertain one again by
// itself (core/network/change_outcome.h).
namespace menuchanges {

// POST "/products/bulk-update-prices": every product's price, or one category's, raised or
// lowered by `percentage`. A 2xx that is no JSON document is uncertain: the prices may have
// changed. It adds to what is there: sent twice, it changes the prices twice.
QCoro::Task<ChangeOutcome> changePrices(std::shared_ptr<ApiClient> api, double percentage,
                                        std::optional<qint64> categoryId);

// What the done change says: its "message" (or `fallback`) and its "affected_products" (0
// without one).
struct PriceChangeAnswer {
    QString message;
    qint64 affectedProducts = 0;
};
PriceChangeAnswer priceChangeAnswer(const Json& data, const QString& fallback);

// A category or product of the menu, under `collection` ("/categories", "/products"): a new
// one (no `id`) is posted to it, an edited one put to `collection`/`id`. The answer must be
// a JSON document, else the save is uncertain.
QCoro::Task<ChangeOutcome> saveRecord(std::shared_ptr<ApiClient> api, QString collection,
                                      std::optional<QString> id, Json body);

// The same with a file among the fields: an upload cannot be a PUT, so an edited record is
// posted to `collection`/`id` with the method it stands for named ("?_method=PUT").
QCoro::Task<ChangeOutcome> uploadRecord(std::shared_ptr<ApiClient> api, QString collection,
                                        std::optional<QString> id, FormData form);

}  // namespace menuchanges

/*
 * Reads an order from the backend, folds the answer into the order sheet's own copy, and turns
 * status words and change outcomes into what the user sees. readOrder packs the answer, or the
 * reason it failed, into one OrderRead; takeOrder then merges a record and its lines into the copy
 * the sheet draws from. The remaining functions keep no state: they map a status to its look, an
 * outcome to a snack bar and lines to a sum.
 */
#include "features/admin/orders/presentation/order_sheet_read.h"

#include "core/models/order_answer.h"
#include "core/models/order_model.h"
#include "core/network/api_client.h"
#include "core/network/change_outcome.h"
#include "core/services/debug_log.h"
#include "features/admin/orders/domain/bill_closing.h"
#include "features/admin/orders/domain/order_changes.h"
#include "l10n/app_localizations.h"
#include "ui/snack_bar.h"

namespace ordersheet {

QCoro::Task<OrderRead> readOrder(std::shared_ptr<ApiClient> api, qint64 orderId) {
    OrderRead read;
    try {
        QCoro::Task<Json> fetch = orderchanges::fetchOrder(api, orderId);
        const Json answer = co_await std::move(fetch);
        read.lines = orderLinesFrom(answer);
        read.record = orderchanges::orderRecordFrom(answer);
    } catch (...) {
        // The lines are filled before the record, so a throw from orderRecordFrom can leave lines
        // beside a failure. Judge a read by its record or failure, not by its lines.
        read.record.reset();
        read.failure = describeFailure(std::current_exception());
        debugPrint(QStringLiteral("Failed to read the order: ") + read.failure);
    }
    co_return read;
}

bool takeOrder(Json& order, Json& items, const Json& record, Json lines) {
    // The old status and lines are taken first, because the loop below writes into the order in
    // place and would leave nothing to compare with.
    const QString statusBefore = orderStatus(order);
    const Json linesBefore = billLines(items);
    for (auto it = record.begin(); it != record.end(); ++it) {
        // A null field counts as left out: a copy with status "ready" and note "x" that meets
        // status "served" and note null ends as "served" with note "x".
        if (!it->is_null()) order[it.key()] = it.value();
    }
    items = std::move(lines);
    // Set after the merge, so the lines passed in win over an "items" field in the record. From
    // here the order and `items` hold the same lines.
    order["items"] = items;
    return orderStatus(order) != statusBefore || billLines(items) != linesBefore;
}

StatusLook statusLook(const QString& status, const AppLocalizations* l10n) {
    const QColor color = orderStatusColor(status);
    if (status == OrderStatus::pending)
        return {l10n->pending(), color, QStringLiteral("hourglass_empty")};
    if (status == OrderStatus::confirmed)
        return {l10n->confirmed(), color, QStringLiteral("check_circle_outline")};
    if (status == OrderStatus::preparing)
        return {l10n->preparing(), color, QStringLiteral("restaurant")};
    if (status == OrderStatus::ready) return {l10n->ready(), color, QStringLiteral("check_circle")};
    if (status == OrderStatus::served) return {l10n->served(), color, QStringLiteral("done_all")};
    if (status == OrderStatus::closed) return {l10n->closed(), color, QStringLiteral("receipt")};
    if (status == OrderStatus::cancelled)
        return {l10n->cancelled(), color, QStringLiteral("cancel")};
    // A word outside the known seven is shown as it came, untranslated.
    return {status, color, QStringLiteral("info")};
}

void tellOutcome(QWidget* host, const ChangeOutcome& outcome) {
    const AppLocalizations* l10n = AppLocalizations::of(host);
    // The last two handlers both take a generic parameter, so their place in this list tells them
    // apart, not their type. Keep the order: made, refused, uncertain.
    outcome.match(
        [&](const ApiResponse&) {
            SnackBar bar;
            bar.text = l10n->orderUpdated();
            showSnackBar(host, bar);
        },
        [&](const auto& refusal) {
            showErrorSnackBar(host, l10n->error() + QStringLiteral(": ") + refusal.description());
        },
        [&](const auto&) { showErrorSnackBar(host, l10n->orderChangeUncertain(), 8000); });
}

// An empty list gives 0. The sum is a plain double and is not rounded here.
double linesTotal(const Json& lines) {
    double total = 0;
    for (const Json& line : lines) total += lineTotal(line);
    return total;
}

}  // namespace ordersheet

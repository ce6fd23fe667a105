#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

#include "core/json/json.h"
#include "features/admin/orders/presentation/order_sheet_parts.h"

class ApiClient;
class AppLocalizations;
class ChangeOutcome;
class QWidget;

// What the order sheet holds of its order and how it reads it from the backend: the read
// itself, taking what was read in place of the sheet's copy, the look of a status word, and
// what it tells of a change.
namespace ordersheet {

// One read of the order: its record and its lines, or why it could not be read.
struct OrderRead {
    std::optional<Json> record;
    Json lines = Json::array();
    QString failure;
};

// GET "/orders/<id>", read into its record and lines. Never throws; a failure is logged.
QCoro::Task<OrderRead> readOrder(std::shared_ptr<ApiClient> api, qint64 orderId);

// Takes the order as the backend sent it into the sheet's copy (`order`) and lines
// (`items`): the record's own fields replace the copy's, those it leaves out stay. True
// when its status or the lines shown differ from what the sheet showed.
bool takeOrder(Json& order, Json& items, const Json& record, Json lines);

// The label, colour and icon the sheet shows a status word with: the label in the
// interface's language, the colour the order card shows it in.
StatusLook statusLook(const QString& status, const AppLocalizations* l10n);

// Tells a change's outcome on `host` (the window, when the sheet has gone): "updated", the
// refusal, or that the change may have been made.
void tellOutcome(QWidget* host, const ChangeOutcome& outcome);

}  // namespace ordersheet

#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

#include "core/json/json.h"
#include "core/services/fiscal_models.h"

class ApiClient;
class FiscalService;

// What became of one bill closing, step by step.
struct BillClosing {
    // The backend holds the bill as closed. When not, closeFailure says why and nothing was
    // printed.
    bool closed = false;
    QString closeFailure;
    // The fiscal link asked for a receipt to be printed automatically.
    bool printApplied = false;
    // The cash register's answer (its failures are in it); meaningful when printApplied.
    FiscalResult printed;
    // The receipt's number reached the backend. When a printed receipt's number did not,
    // reportFailure says why.
    bool numberRecorded = false;
    QString reportFailure;

    bool receiptPrinted() const { return printApplied && printed.success; }
};

// Closes the bill of `order` (its "id", and its "items" for the receipt) paid by `method`:
// POST "/cash/close/<id>"; then, when the fiscal link prints automatically, the receipt on
// the cash register; then the receipt's number to the backend by a second close. Nothing is
// printed before the backend confirms the close: a 2xx answer that cannot be read is
// checked by reading the order again, and only an order that reads "closed" is printed.
// `fiscal` may be null (no fiscal link). Never throws: every failure is in the result.
QCoro::Task<BillClosing> closeBill(std::shared_ptr<ApiClient> api,
                                   std::shared_ptr<FiscalService> fiscal, Json order,
                                   QString method);

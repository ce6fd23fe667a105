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
    // The bill was closed before this closing took it (another terminal, or an earlier try
    // whose answer was lost and whose receipt was printed): nothing was printed now, as its
    // receipt is another closing's. recordedReceiptNo is the number the backend holds for it.
    bool alreadyClosed = false;
    std::optional<QString> recordedReceiptNo;
    // The fiscal link asked for a receipt to be printed automatically.
    bool printApplied = false;
    // The cash register's answer (its failures are in it); meaningful when printApplied. When
    // the closed bill could not be read, nothing reached the register and this says so.
    FiscalResult printed;
    // The receipt's number reached the backend. When a printed receipt's number did not,
    // reportFailure says why.
    bool numberRecorded = false;
    QString reportFailure;

    bool receiptPrinted() const { return printApplied && printed.success; }
};

// Closes the bill of `order` (its "id") paid by `method`: POST "/cash/close/<id>"; then,
// when the fiscal link prints automatically, the receipt on the cash register; then the
// receipt's number to the backend by a second close.
//
// The receipt lists the bill as the backend closed it: the order of the close's answer, or,
// when the answer carries none that can be read, the order read again after the close. The
// lines of `order` are never printed, as someone else may have changed the order since it
// was read. When the closed bill cannot be read nothing is printed: a missing receipt can be
// made at the register, a wrong one cannot be taken back.
//
// Nothing is printed before the backend confirms the close. A close whose answer is lost or
// unreadable is checked by reading the order: it is printed when the order reads "closed"
// without a receipt number. A close refused while the order reads "closed" (a retry, or
// another terminal was first) prints nothing and tells the number the backend holds.
// `fiscal` may be null (no fiscal link). Never throws: every failure is in the result.
QCoro::Task<BillClosing> closeBill(std::shared_ptr<ApiClient> api,
                                   std::shared_ptr<FiscalService> fiscal, Json order,
                                   QString method);

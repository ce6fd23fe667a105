#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

#include "core/json/json.h"
#include "core/services/fiscal_models.h"

class ApiClient;
class FiscalService;

// The bill as the cashier saw it when pressing close: the order, the lines shown and the
// total shown. The guest is charged from the screen, so this is the bill that is closed, or
// none.
struct SeenBill {
    qint64 orderId = 0;
    Json lines = Json::array();
    double total = 0;

    // The lines of `order` ("items") and their total.
    static SeenBill of(const Json& order);
};

// True when `lines` and `total` are the bill `seen` showed: the same lines (line, product,
// quantity and unit price, in the same order) and the same total to the kuruş.
bool sameBill(const SeenBill& seen, const Json& lines, double total);

// What a bill shows of its lines (id, product, quantity, unit price in kuruş), to compare: a
// copy from a list and the order read again may differ in fields the bill does not show.
Json billLines(const Json& lines);

// What became of one bill closing, step by step.
struct BillClosing {
    // The backend holds the bill as closed. When not, closeFailure says why and nothing was
    // printed.
    bool closed = false;
    QString closeFailure;
    // Not closed: the bill read before the close is not the one the cashier saw (a line was
    // added, a quantity changed). Nothing was sent; currentBill is the order as it stands
    // (its record, "items" its lines), to be shown and closed again.
    bool billChanged = false;
    std::optional<Json> currentBill;
    // Not known: the close was sent, its answer was lost and the order could not be read
    // again, so the bill may have been closed. Nothing was printed.
    bool closeUncertain = false;
    // The bill was closed before this closing took it (another terminal, or an earlier try
    // whose answer was lost and whose receipt was printed): nothing was printed now, as its
    // receipt is another closing's. recordedReceiptNo is the number the backend holds for it.
    bool alreadyClosed = false;
    // Of alreadyClosed: the backend holds another payment method than this closing's, so it
    // was closed at another terminal.
    bool closedElsewhere = false;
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

// Closes the bill `seen` paid by `method`: reads the order first and, when it is still the
// bill seen, POST "/cash/close/<id>"; then, when the fiscal link prints automatically, the
// receipt on the cash register; then the receipt's number to the backend by a second close.
// A bill that is no longer the one seen is not closed (billChanged, with the bill as it
// stands); an order that already reads closed is not closed again (alreadyClosed).
//
// The receipt lists the bill as the backend closed it: the order of the close's answer, or,
// when the answer carries none that can be read, the order read again after the close. When
// the closed bill cannot be read nothing is printed.
//
// Nothing is printed before the backend confirms the close. A close whose answer is lost or
// unreadable is checked by reading the order: it is printed only when the order reads
// "closed" with this closing's payment method and without a receipt number. Closed with
// another method, it was closed at another terminal, whose receipt it is: nothing is
// printed. A close refused while the order reads "closed" prints nothing either and tells
// the number the backend holds. `fiscal` may be null (no fiscal link). Never throws: every
// failure is in the result.
QCoro::Task<BillClosing> closeBill(std::shared_ptr<ApiClient> api,
                                   std::shared_ptr<FiscalService> fiscal, SeenBill seen,
                                   QString method);

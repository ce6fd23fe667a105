#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

#include "core/json/json.h"
#include "core/services/fiscal_models.h"

class ApiClient;
class FiscalService;

// The bill as the cashier saw it when pressing close: the order, the lines shown and the
// total shown. The guest is charged from the screen, so this is the bill that is closed, or
// the cashier is told.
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

// The total of a bill's lines.
double billTotal(const Json& lines);

// How one bill closing ended: exactly one of these, each with what it knows.
namespace billend {

// Closed, its receipt printed and the receipt's number recorded by the backend.
struct Printed {
    QString receiptNo;
};
// Closed; the receipt was not printed (the register's words, or why nothing reached it).
struct PrintFailed {
    QString reason;
};
// Closed and printed, but the receipt's number did not reach the backend.
struct NumberNotRecorded {
    QString receiptNo;
    QString reportFailure;
};
// Closed; no receipt is printed here (the fiscal link does not print on its own, or the
// cashier chose not to print).
struct NotPrinted {};
// Not closed: the bill read before the close is not the one the cashier saw. Nothing was
// sent; currentBill is the order as it stands ("items" its lines), to be shown and closed
// again.
struct Changed {
    Json currentBill;
};
// Closed by another closing (another terminal, or an earlier try whose receipt is
// recorded): nothing is printed here. receiptNo is the number the backend holds for it;
// atAnotherTerminal when it is known not to be this terminal's (another payment method, or
// a number that another terminal's print reported after this closing's close).
struct ClosedElsewhere {
    std::optional<QString> receiptNo;
    bool atAnotherTerminal = false;
};
// Closed, and the program cannot know what to print: the cashier decides, with the safe
// choice (print nothing) first. closedBill is the order as the backend closed it ("items"
// its lines). receiptUnknown: the close's answer was lost, unreadable or refused and the
// order reads closed by this payment method without a receipt number, for longer than
// another terminal's print and report take: whether a receipt was printed elsewhere cannot
// be told. billDiffers: the bill closed is not the one the cashier saw (seenTotal against
// closedTotal), so the difference is charged before its receipt is printed.
struct CashierDecides {
    Json closedBill;
    QString method;
    double seenTotal = 0;
    double closedTotal = 0;
    bool receiptUnknown = false;
    bool billDiffers = false;
};
// Not known: the close was sent, its answer was lost and the order could not be read again,
// so the bill may have been closed. Nothing was printed.
struct NotKnown {
    QString detail;
};
// Not closed: the backend's words (or why the bill could not be taken: the order could not
// be read before the close, no connection). Nothing was printed.
struct Refused {
    QString words;
};

}  // namespace billend

using BillClosing = std::variant<billend::Printed, billend::PrintFailed, billend::NumberNotRecorded,
                                 billend::NotPrinted, billend::Changed, billend::ClosedElsewhere,
                                 billend::CashierDecides, billend::NotKnown, billend::Refused>;

// Whether this closing follows one of this terminal's whose answer was lost and whose
// re-read failed (billend::NotKnown): a bill then found closed by this payment method
// without a receipt number may be that close's, and the cashier decides.
enum class ClosingAttempt { first, afterNotKnown };

// How long a closing waits for another terminal's receipt number before the cashier
// decides: the register's time-out (another terminal's print) and a margin for its report.
struct ReceiptWait {
    std::chrono::milliseconds window{0};
    std::chrono::milliseconds interval{500};

    static ReceiptWait forRegister(const FiscalConfig& config);
};

// Closes the bill `seen` paid by `method`: reads the order first and, when it is still the
// bill seen, POST "/cash/close/<id>"; then, when the fiscal link prints automatically, the
// receipt on the cash register; then the receipt's number to the backend by a second close.
//
// Nothing is printed before the backend confirms the close, and nothing is printed on a
// guess: the receipt lists the bill as the backend closed it (the close's answer, or the
// order read after it), and only when it is the bill seen. A close whose answer is lost,
// unreadable or refused is checked by reading the order; closed by this closing's method
// without a receipt number, it is read again for as long as another terminal's print and
// report take (`wait`): a number appearing means another terminal printed. Still without
// one, or with a bill other than the one seen, the cashier decides (CashierDecides).
// `fiscal` may be null (no fiscal link). Never throws: every failure is an end.
QCoro::Task<BillClosing> closeBill(std::shared_ptr<ApiClient> api,
                                   std::shared_ptr<FiscalService> fiscal, SeenBill seen,
                                   QString method, ClosingAttempt attempt = ClosingAttempt::first,
                                   std::optional<ReceiptWait> wait = std::nullopt);

// Prints the receipt the cashier asked for after CashierDecides: reads the order once more
// (a receipt number there now means another terminal printed it: nothing is printed), then
// prints the closed bill and reports its number. Never throws.
QCoro::Task<BillClosing> printDecided(std::shared_ptr<ApiClient> api,
                                      std::shared_ptr<FiscalService> fiscal,
                                      billend::CashierDecides decision);

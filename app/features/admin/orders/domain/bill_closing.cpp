#include "features/admin/orders/domain/bill_closing.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

#include "core/constants/constants.h"
#include "core/json/answer_list.h"
#include "core/models/order_answer.h"
#include "core/models/order_model.h"
#include "core/network/api_client.h"
#include "core/network/change_outcome.h"
#include "core/services/fiscal_service.h"
#include "core/services/fiscal_texts.h"
#include "core/services/ui_texts.h"
#include "features/admin/orders/domain/order_changes.h"
#include "l10n/app_localizations.h"

Q_LOGGING_CATEGORY(lcBillClosing, "davavi.fiscal")

namespace {

using namespace std::chrono_literals;

// Another terminal's print ends within the register's time-out; its report of the number
// to the backend takes this much more.
constexpr std::chrono::milliseconds kReportMargin = 2000ms;

// What a person is told about an answer the program could not read.
QString unreadableText() {
    return describeFailure(json::ShapeError("the bill closing's answer is not an object"));
}

// A close the backend answered and refused (its status names why); a 401 is no refusal of
// the bill but the end of the sign-in.
bool isRefusal(int status, bool signInEnded) {
    return status >= 400 && status < 500 && status != 401 && !signInEnded;
}

// The receipt number the backend holds for an order, if any.
std::optional<QString> receiptNumberOf(const Json& order) {
    const std::optional<QString> number = json::string(order, "fiscal_receipt_no");
    if (!number || number->trimmed().isEmpty()) return std::nullopt;
    return number;
}

bool readsClosed(const Json& order) {
    return json::string(order, "status") == QStringLiteral("closed");
}

bool printsOnItsOwn(const std::shared_ptr<FiscalService>& fiscal) {
    return fiscal && fiscal->isAvailable() && fiscal->config().autoPrint;
}

// The order as the backend holds it now, read again, with its lines under "items". Null when
// it cannot be read; `failure` then says why.
QCoro::Task<std::optional<Json>> reread(std::shared_ptr<ApiClient> api, qint64 orderId,
                                        QString* failure = nullptr) {
    try {
        QCoro::Task<Json> fetch = orderchanges::fetchOrder(api, orderId);
        const Json answer = co_await std::move(fetch);
        Json record = orderchanges::orderRecordFrom(answer);
        record["items"] = orderLinesFrom(answer);
        co_return record;
    } catch (...) {
        const QString why = describeFailure(std::current_exception());
        qCWarning(lcBillClosing).noquote()
            << QStringLiteral("order %1 could not be read: %2").arg(orderId).arg(why);
        if (failure) *failure = why;
    }
    co_return std::nullopt;
}

QString money(double amount) {
    return QString::number(amount, 'f', 2);
}

// The amounts of a receipt, for the log: never its lines.
QString amounts(const FiscalReceiptData& data) {
    return QStringLiteral("%1 lines, total %2, %3")
        .arg(data.items.size())
        .arg(money(data.totalAmount), data.paymentMethod);
}

// A receipt number came while this closing waited: another terminal printed the bill.
billend::ClosedElsewhere printedElsewhere(qint64 orderId, const QString& number) {
    qCInfo(lcBillClosing).noquote()
        << QStringLiteral("order %1: receipt %2 recorded by another terminal; nothing printed here")
               .arg(orderId)
               .arg(number);
    return billend::ClosedElsewhere{number, true};
}

// What the cashier is asked about the bill `closed`.
billend::CashierDecides decisionOn(const Json& closed, const QString& method, const SeenBill& seen,
                                   bool receiptUnknown) {
    billend::CashierDecides decision;
    decision.closedBill = closed;
    decision.method = method;
    decision.seenTotal = seen.total;
    const Json& lines = orderItems(closed);
    decision.closedTotal = billTotal(lines);
    decision.receiptUnknown = receiptUnknown;
    decision.billDiffers = !sameBill(seen, lines, decision.closedTotal);
    qCWarning(lcBillClosing).noquote()
        << QStringLiteral(
               "order %1: the cashier decides whether to print (%2; seen %3 lines, "
               "total %4; closed %5 lines, total %6)")
               .arg(seen.orderId)
               .arg(receiptUnknown ? QStringLiteral("closed by this payment method without a "
                                                    "receipt number")
                                   : QStringLiteral("the bill closed is not the bill seen"))
               .arg(seen.lines.size())
               .arg(money(seen.total))
               .arg(lines.size())
               .arg(money(decision.closedTotal));
    return decision;
}

// The order reads closed by this closing's payment method without a receipt number, and
// this closing cannot tell whose close it was: it is read again for as long as another
// terminal's print and report take. A number appearing is that terminal's receipt.
//
// `mayBeOurs`: this terminal may have closed it (its close's answer was lost): without a
// number the cashier decides. Otherwise it was closed before this closing sent anything, and
// its receipt is the other closing's, numbered or not.
QCoro::Task<BillClosing> awaitReceiptNumber(std::shared_ptr<ApiClient> api, SeenBill seen,
                                            QString method, Json closed, ReceiptWait wait,
                                            bool mayBeOurs) {
    const qint64 orderId = seen.orderId;
    Json last = std::move(closed);
    const QDeadlineTimer deadline(wait.window);
    while (!deadline.hasExpired()) {
        const auto pause = std::min<std::chrono::milliseconds>(
            wait.interval,
            std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 1)));
        co_await QCoro::sleepFor(pause);
        QCoro::Task<std::optional<Json>> check = reread(api, orderId);
        const std::optional<Json> now = co_await std::move(check);
        if (!now) continue;
        if (const std::optional<QString> number = receiptNumberOf(*now))
            co_return printedElsewhere(orderId, *number);
        last = *now;
    }
    if (!mayBeOurs) co_return billend::ClosedElsewhere{};
    co_return decisionOn(last, method, seen, true);
}

// Prints `bill` (the bill as the backend closed it) and reports its receipt's number.
QCoro::Task<BillClosing> printAndReport(std::shared_ptr<ApiClient> api,
                                        std::shared_ptr<FiscalService> fiscal, qint64 orderId,
                                        QString method, Json bill) {
    const std::optional<FiscalReceiptData> receipt =
        FiscalReceiptData::fromReadableOrder(bill, method, fiscal->config().kdvRate);
    if (!receipt) {
        qCWarning(lcBillClosing).noquote()
            << QStringLiteral("order %1: receipt not printed: the closed bill cannot be read")
                   .arg(orderId);
        co_return billend::PrintFailed{ui_texts::current().closedBillUnreadable()};
    }
    const FiscalReceiptData& data = *receipt;
    FiscalResult printed;
    try {
        QCoro::Task<FiscalResult> print = fiscal->printReceipt(data);
        printed = co_await std::move(print);
    } catch (const std::exception& e) {
        printed = FiscalResult::error(fiscal_texts::otherFailure() + QString::fromUtf8(e.what()));
    }
    if (!printed.success) {
        const QString reason = printed.errorMessage.value_or(QString());
        qCWarning(lcBillClosing).noquote()
            << QStringLiteral("order %1: receipt not printed (%2): %3")
                   .arg(orderId)
                   .arg(amounts(data), reason);
        co_return billend::PrintFailed{reason};
    }
    if (!printed.fiscalReceiptNo) co_return billend::Printed{};

    const QString number = *printed.fiscalReceiptNo;
    const QString path = ApiConstants::cashClose(orderId);
    const Json reportBody = CashCloseRequest{method, number, QStringLiteral("success")}.toJson();
    QCoro::Task<ChangeOutcome> sending = api->post(path, reportBody);
    const ChangeOutcome report = co_await std::move(sending);
    // Recorded: true; refused: false with the backend's words; not known: nullopt.
    QString failure;
    const std::optional<bool> recorded = report.match(
        [](const ApiResponse& answer) -> std::optional<bool> {
            if (!answer.data.is_object()) return std::nullopt;
            return true;
        },
        [&](const auto& refusal) -> std::optional<bool> {
            failure = refusal.description();
            return false;
        },
        [](const auto&) -> std::optional<bool> { return std::nullopt; });
    bool numberRecorded = recorded.value_or(false);
    if (!recorded) {
        // The order says whether the number reached it; it is never reported twice.
        QCoro::Task<std::optional<Json>> check = reread(api, orderId);
        const std::optional<Json> now = co_await std::move(check);
        numberRecorded = now && json::string(*now, "fiscal_receipt_no") == number;
        if (!numberRecorded) failure = unreadableText();
    }
    if (numberRecorded) co_return billend::Printed{number};
    qCWarning(lcBillClosing).noquote()
        << QStringLiteral("order %1: receipt %2 printed but its number not recorded: %3")
               .arg(orderId)
               .arg(number, failure);
    co_return billend::NumberNotRecorded{number, failure};
}

// How the close itself was answered.
struct CloseAnswer {
    enum class How {
        done,       // closed; `bill` is the order the answer carried, if any
        refused,    // the backend refused it; the order says whether it was closed before
        failed,     // nothing was made and nothing is to be read (no connection, the sign-in)
        uncertain,  // the answer was lost or unreadable
    };
    How how = How::failed;
    std::optional<Json> bill;
    QString words;
};

CloseAnswer closeAnswerOf(const ChangeOutcome& close) {
    return close.match(
        [](const ApiResponse& answer) {
            CloseAnswer read;
            if (!answer.data.is_object()) {
                // A 2xx that is no record (a proxy's page): nothing says what it made.
                read.how = CloseAnswer::How::uncertain;
                read.words = unreadableText();
                return read;
            }
            read.how = CloseAnswer::How::done;
            if (const Json* record = json::objectMember(answer.data, "order")) read.bill = *record;
            return read;
        },
        [](const auto& refusal) {
            CloseAnswer read;
            // A bill another terminal (or an earlier try) closed is refused; the order says
            // whether that is why.
            read.how = isRefusal(refusal.status(), refusal.signInEnded())
                           ? CloseAnswer::How::refused
                           : CloseAnswer::How::failed;
            read.words = refusal.description();
            return read;
        },
        [](const auto& uncertain) {
            CloseAnswer read;
            read.how = CloseAnswer::How::uncertain;
            read.words = uncertain.description();
            return read;
        });
}

}  // namespace

Json billLines(const Json& lines) {
    Json shown = Json::array();
    for (const Json& line : lines) {
        const OrderItemModel item(line);
        shown.push_back(Json{{"id", item.id().value_or(-1)},
                             {"product_id", item.productId().value_or(-1)},
                             {"quantity", item.quantity()},
                             {"unit_price", std::llround(item.unitPrice() * 100)}});
    }
    return shown;
}

double billTotal(const Json& lines) {
    double total = 0;
    for (const Json& line : lines) total += lineTotal(line);
    return total;
}

SeenBill SeenBill::of(const Json& order) {
    SeenBill seen;
    seen.orderId = json::integer(order, "id").value_or(0);
    seen.lines = orderItems(order);
    seen.total = billTotal(seen.lines);
    return seen;
}

bool sameBill(const SeenBill& seen, const Json& lines, double total) {
    return std::llround(seen.total * 100) == std::llround(total * 100) &&
           billLines(seen.lines) == billLines(lines);
}

ReceiptWait ReceiptWait::forRegister(const FiscalConfig& config) {
    ReceiptWait wait;
    wait.window = std::chrono::seconds(std::max(config.timeoutSeconds, 0)) + kReportMargin;
    return wait;
}

QCoro::Task<BillClosing> closeBill(std::shared_ptr<ApiClient> api,
                                   std::shared_ptr<FiscalService> fiscal, SeenBill seen,
                                   QString method, ClosingAttempt attempt,
                                   std::optional<ReceiptWait> wait) {
    const qint64 orderId = seen.orderId;
    const bool prints = printsOnItsOwn(fiscal);
    if (!wait && fiscal) wait = ReceiptWait::forRegister(fiscal->config());
    const ReceiptWait receiptWait = wait.value_or(ReceiptWait{});

    // The bill closed is the bill the cashier took the money for: the order is read first,
    // and a bill that changed since it was shown is not closed.
    {
        QString failure;
        QCoro::Task<std::optional<Json>> check = reread(api, orderId, &failure);
        const std::optional<Json> before = co_await std::move(check);
        // Nothing is closed on a bill that could not be compared with the one shown.
        if (!before) co_return billend::Refused{failure};
        if (readsClosed(*before)) {
            const std::optional<QString> number = receiptNumberOf(*before);
            const bool byThisMethod = json::string(*before, "payment_method") == method;
            if (byThisMethod && !number && prints) {
                // Another terminal's close, still printing (its number tells), or, after a
                // close of this terminal's whose answer was lost, perhaps that one: then
                // whether its receipt was printed is not known.
                const bool mayBeOurs = attempt == ClosingAttempt::afterNotKnown;
                QCoro::Task<BillClosing> waiting =
                    awaitReceiptNumber(api, seen, method, *before, receiptWait, mayBeOurs);
                co_return co_await std::move(waiting);
            }
            // Closed before this closing began: its receipt is the other closing's.
            co_return billend::ClosedElsewhere{number, !byThisMethod};
        }
        const Json& lines = (*before)["items"];
        if (!sameBill(seen, lines, billTotal(lines))) {
            qCWarning(lcBillClosing).noquote()
                << QStringLiteral(
                       "order %1: not closed: the bill changed since it was shown "
                       "(%2 lines, total %3; now %4 lines, total %5)")
                       .arg(orderId)
                       .arg(seen.lines.size())
                       .arg(money(seen.total))
                       .arg(lines.size())
                       .arg(money(billTotal(lines)));
            co_return billend::Changed{*before};
        }
    }

    // The close comes next; nothing is printed for a bill the backend has not closed.
    const Json closeBody = CashCloseRequest{method, std::nullopt, std::nullopt}.toJson();
    QCoro::Task<ChangeOutcome> closing = api->post(ApiConstants::cashClose(orderId), closeBody);
    const ChangeOutcome close = co_await std::move(closing);
    const CloseAnswer answer = closeAnswerOf(close);

    switch (answer.how) {
        case CloseAnswer::How::failed:
            co_return billend::Refused{answer.words};
        case CloseAnswer::How::done: {
            if (!prints) co_return billend::NotPrinted{};
            std::optional<Json> bill = answer.bill;
            if (!bill || !FiscalReceiptData::fromReadableOrder(*bill, method, 0)) {
                // The close's answer carried no bill that can be printed: the backend's bill,
                // read again, is.
                QCoro::Task<std::optional<Json>> check = reread(api, orderId);
                bill = co_await std::move(check);
            }
            if (!bill) {
                qCWarning(lcBillClosing).noquote()
                    << QStringLiteral(
                           "order %1: receipt not printed: the closed bill cannot be read")
                           .arg(orderId);
                co_return billend::PrintFailed{ui_texts::current().closedBillUnreadable()};
            }
            const Json& lines = orderItems(*bill);
            // A line that landed between the read and the close: its receipt is not printed
            // on its own, as the guest was charged the bill seen.
            if (!sameBill(seen, lines, billTotal(lines)))
                co_return decisionOn(*bill, method, seen, false);
            QCoro::Task<BillClosing> printing = printAndReport(api, fiscal, orderId, method, *bill);
            co_return co_await std::move(printing);
        }
        case CloseAnswer::How::refused:
        case CloseAnswer::How::uncertain:
            break;
    }

    // Refused, or taken perhaps but its answer lost or cut: the order says what became of it.
    const bool refused = answer.how == CloseAnswer::How::refused;
    QCoro::Task<std::optional<Json>> check = reread(api, orderId);
    const std::optional<Json> now = co_await std::move(check);
    const bool closedNow = now && readsClosed(*now);
    const bool byThisMethod = now && json::string(*now, "payment_method") == method;
    const QString how = refused ? QStringLiteral("refused") : QStringLiteral("answered unreadably");
    const QString found = !now           ? QStringLiteral("could not be read")
                          : !closedNow   ? QStringLiteral("does not read closed")
                          : byThisMethod ? QStringLiteral("reads closed")
                                         : QStringLiteral("reads closed by another payment method");
    qCWarning(lcBillClosing).noquote()
        << QStringLiteral("order %1: the close was %2; the order %3").arg(orderId).arg(how, found);
    if (!now) {
        // Nothing says whether the bill was closed; nothing is printed on a guess.
        if (refused) co_return billend::Refused{answer.words};
        co_return billend::NotKnown{answer.words};
    }
    if (!closedNow) co_return billend::Refused{refused ? answer.words : unreadableText()};
    const std::optional<QString> number = receiptNumberOf(*now);
    // Closed by another method: another terminal's closing, whose receipt it is.
    if (!byThisMethod) co_return billend::ClosedElsewhere{number, true};
    if (number) co_return billend::ClosedElsewhere{number, false};
    if (!prints) {
        if (refused) co_return billend::ClosedElsewhere{};
        co_return billend::NotPrinted{};
    }
    // Closed by this method without a receipt number: this closing's, whose answer was lost,
    // or another terminal's, still printing. Its number tells.
    QCoro::Task<BillClosing> waiting =
        awaitReceiptNumber(api, seen, method, *now, receiptWait, true);
    co_return co_await std::move(waiting);
}

QCoro::Task<BillClosing> printDecided(std::shared_ptr<ApiClient> api,
                                      std::shared_ptr<FiscalService> fiscal,
                                      billend::CashierDecides decision) {
    const qint64 orderId = json::integer(decision.closedBill, "id").value_or(0);
    if (!fiscal) co_return billend::NotPrinted{};
    // Read once more just before printing: another terminal's number may have come.
    QString failure;
    QCoro::Task<std::optional<Json>> check = reread(api, orderId, &failure);
    const std::optional<Json> now = co_await std::move(check);
    if (!now) {
        qCWarning(lcBillClosing).noquote()
            << QStringLiteral(
                   "order %1: receipt not printed: the order could not be read "
                   "before printing")
                   .arg(orderId);
        co_return billend::PrintFailed{ui_texts::current().dataLoadFailed(failure)};
    }
    // A number now: another terminal printed it while the cashier decided.
    if (const std::optional<QString> number = receiptNumberOf(*now))
        co_return printedElsewhere(orderId, *number);
    QCoro::Task<BillClosing> printing =
        printAndReport(api, fiscal, orderId, decision.method, decision.closedBill);
    co_return co_await std::move(printing);
}

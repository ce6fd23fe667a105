#include "features/admin/orders/domain/bill_closing.h"

#include <QLoggingCategory>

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

// What a person is told about an answer the program could not read.
QString unreadableText() {
    return describeFailure(json::ShapeError("the bill closing's answer is not an object"));
}

// A close the backend answered and refused (its status names why); a 401 is no refusal of
// the bill but the end of the sign-in.
bool isRefusal(const ChangeOutcome::Refusal& refusal) {
    const int status = refusal.status();
    return status >= 400 && status < 500 && status != 401;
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

double linesTotal(const Json& lines) {
    double total = 0;
    for (const Json& line : lines) total += lineTotal(line);
    return total;
}

// The amounts of a receipt, for the log: never its lines.
QString amounts(const FiscalReceiptData& data) {
    return QStringLiteral("%1 lines, total %2, %3")
        .arg(data.items.size())
        .arg(QString::number(data.totalAmount, 'f', 2), data.paymentMethod);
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

SeenBill SeenBill::of(const Json& order) {
    SeenBill seen;
    seen.orderId = json::integer(order, "id").value_or(0);
    seen.lines = orderItems(order);
    seen.total = linesTotal(seen.lines);
    return seen;
}

bool sameBill(const SeenBill& seen, const Json& lines, double total) {
    return std::llround(seen.total * 100) == std::llround(total * 100) &&
           billLines(seen.lines) == billLines(lines);
}

QCoro::Task<BillClosing> closeBill(std::shared_ptr<ApiClient> api,
                                   std::shared_ptr<FiscalService> fiscal, SeenBill seen,
                                   QString method) {
    BillClosing outcome;
    const qint64 orderId = seen.orderId;
    const QString path = ApiConstants::cashClose(orderId);

    // The bill closed is the bill the cashier took the money for: the order is read first,
    // and a bill that changed since it was shown is not closed.
    {
        QString failure;
        QCoro::Task<std::optional<Json>> check = reread(api, orderId, &failure);
        const std::optional<Json> before = co_await std::move(check);
        if (!before) {
            // Nothing is closed on a bill that could not be compared with the one shown.
            outcome.closeFailure = failure;
            co_return outcome;
        }
        if (readsClosed(*before)) {
            // Closed before this closing began: its receipt is the other closing's.
            outcome.closed = true;
            outcome.alreadyClosed = true;
            outcome.closedElsewhere = json::string(*before, "payment_method") != method;
            outcome.recordedReceiptNo = receiptNumberOf(*before);
            co_return outcome;
        }
        const Json& lines = (*before)["items"];
        if (!sameBill(seen, lines, linesTotal(lines))) {
            qCWarning(lcBillClosing).noquote()
                << QStringLiteral(
                       "order %1: not closed: the bill changed since it was shown "
                       "(%2 lines, total %3; now %4 lines, total %5)")
                       .arg(orderId)
                       .arg(seen.lines.size())
                       .arg(QString::number(seen.total, 'f', 2))
                       .arg(lines.size())
                       .arg(QString::number(linesTotal(lines), 'f', 2));
            outcome.billChanged = true;
            outcome.currentBill = *before;
            co_return outcome;
        }
    }

    // The close comes next; nothing is printed for a bill the backend has not closed.
    const Json closeBody = CashCloseRequest{method, std::nullopt, std::nullopt}.toJson();
    // The bill as the backend closed it, once known.
    std::optional<Json> closedBill;
    QCoro::Task<ChangeOutcome> closing = api->post(path, closeBody);
    const ChangeOutcome close =
        (co_await std::move(closing)).read([](const Json& answer) { json::requireObject(answer); });
    enum class Close { done, failed, refused, uncertain };
    QString closeWords;
    const Close closed = close.match(
        [&closedBill](const ApiResponse& answer) {
            if (const Json* record = json::objectMember(answer.data, "order")) closedBill = *record;
            return Close::done;
        },
        [&closeWords](const auto& refusal) {
            closeWords = refusal.description();
            // A bill another terminal (or an earlier try) closed is refused; the order says
            // whether that is why.
            return isRefusal(refusal) ? Close::refused : Close::failed;
        },
        [&closeWords](const auto& uncertain) {
            // Taken, perhaps, but its answer was lost or cut: the order says what became of it.
            closeWords = uncertain.description();
            return Close::uncertain;
        });
    if (closed == Close::failed) {
        outcome.closeFailure = closeWords;
        co_return outcome;
    }
    const bool refused = closed == Close::refused;
    if (closed != Close::done) {
        QCoro::Task<std::optional<Json>> check = reread(api, orderId);
        const std::optional<Json> now = co_await std::move(check);
        const bool closedNow = now && readsClosed(*now);
        const bool byThisMethod = now && json::string(*now, "payment_method") == method;
        qCWarning(lcBillClosing).noquote()
            << QStringLiteral("order %1: the close was %2; the order %3")
                   .arg(orderId)
                   .arg(refused ? QStringLiteral("refused") : QStringLiteral("answered unreadably"),
                        !now        ? QStringLiteral("could not be read")
                        : closedNow ? (byThisMethod ? QStringLiteral("reads closed")
                                                    : QStringLiteral("reads closed by another "
                                                                     "payment method"))
                                    : QStringLiteral("does not read closed"));
        if (!now && !refused) {
            // Nothing says whether the bill was closed; nothing is printed on a guess.
            outcome.closeUncertain = true;
            outcome.closeFailure = closeWords;
            co_return outcome;
        }
        if (!closedNow) {
            outcome.closeFailure = refused ? closeWords : unreadableText();
            co_return outcome;
        }
        outcome.recordedReceiptNo = receiptNumberOf(*now);
        if (refused || outcome.recordedReceiptNo || !byThisMethod) {
            // Closed before this closing, and its receipt is the other closing's.
            outcome.closed = true;
            outcome.alreadyClosed = true;
            outcome.closedElsewhere = !byThisMethod;
            co_return outcome;
        }
        // Closed with this closing's method and no receipt yet: taken to be this closing's,
        // whose answer was lost, and its receipt is still to print. It could also be another
        // terminal's close of the same bill by the same method, still printing; but a bill
        // paid and left without any receipt is the worse end, and the common one (a lost
        // answer), while a second receipt of the same bill, amount and method shows on the
        // register's journal and the log.
        closedBill = *now;
    }
    outcome.closed = true;

    if (!fiscal || !fiscal->isAvailable() || !fiscal->config().autoPrint) co_return outcome;
    outcome.printApplied = true;
    const double vatRate = fiscal->config().kdvRate;
    std::optional<FiscalReceiptData> receipt;
    if (closedBill) receipt = FiscalReceiptData::fromReadableOrder(*closedBill, method, vatRate);
    if (!receipt) {
        // The close's answer carried no bill that can be printed: the backend's bill, read
        // again, is.
        QCoro::Task<std::optional<Json>> check = reread(api, orderId);
        const std::optional<Json> now = co_await std::move(check);
        if (now) receipt = FiscalReceiptData::fromReadableOrder(*now, method, vatRate);
    }
    if (!receipt) {
        outcome.printed = FiscalResult::error(ui_texts::current().closedBillUnreadable());
        qCWarning(lcBillClosing).noquote()
            << QStringLiteral("order %1: receipt not printed: the closed bill cannot be read")
                   .arg(orderId);
        co_return outcome;
    }
    const FiscalReceiptData& data = *receipt;
    try {
        QCoro::Task<FiscalResult> print = fiscal->printReceipt(data);
        outcome.printed = co_await std::move(print);
    } catch (const std::exception& e) {
        outcome.printed =
            FiscalResult::error(fiscal_texts::otherFailure() + QString::fromUtf8(e.what()));
    }
    if (!outcome.printed.success) {
        qCWarning(lcBillClosing).noquote()
            << QStringLiteral("order %1: receipt not printed (%2): %3")
                   .arg(orderId)
                   .arg(amounts(data), outcome.printed.errorMessage.value_or(QString()));
        co_return outcome;
    }
    if (!outcome.printed.fiscalReceiptNo) co_return outcome;

    const QString number = *outcome.printed.fiscalReceiptNo;
    const Json reportBody = CashCloseRequest{method, number, QStringLiteral("success")}.toJson();
    QCoro::Task<ChangeOutcome> sending = api->post(path, reportBody);
    const ChangeOutcome report =
        (co_await std::move(sending)).read([](const Json& answer) { json::requireObject(answer); });
    const bool uncertain = report.match(
        [&](const ApiResponse&) {
            outcome.numberRecorded = true;
            return false;
        },
        [&](const auto& refusal) {
            outcome.reportFailure = refusal.description();
            return false;
        },
        [](const auto&) { return true; });
    if (uncertain) {
        // The order says whether the number reached it; it is never reported twice.
        QCoro::Task<std::optional<Json>> check = reread(api, orderId);
        const std::optional<Json> now = co_await std::move(check);
        outcome.numberRecorded = now && json::string(*now, "fiscal_receipt_no") == number;
        if (!outcome.numberRecorded) outcome.reportFailure = unreadableText();
    }
    if (!outcome.numberRecorded) {
        qCWarning(lcBillClosing).noquote()
            << QStringLiteral("order %1: receipt %2 printed but its number not recorded: %3")
                   .arg(orderId)
                   .arg(number, outcome.reportFailure);
    }
    co_return outcome;
}

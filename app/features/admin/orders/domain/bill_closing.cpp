#include "features/admin/orders/domain/bill_closing.h"

#include <QLoggingCategory>

#include <exception>

#include "core/constants/constants.h"
#include "core/json/answer_list.h"
#include "core/models/order_model.h"
#include "core/network/api_client.h"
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

// What a person is told about a close whose outcome is not known and which the order shows
// did not close the bill: the failure as it came, the answer's or its absence.
QString uncertainText(const std::exception_ptr& failure) {
    return failure ? describeFailure(failure) : unreadableText();
}

// A close the backend answered and refused (its status names why); a 401 is no refusal of
// the bill but the end of the sign-in.
bool isRefusal(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        const int status = e.response() ? e.response()->statusCode : 0;
        return e.type() == ApiException::Type::BadResponse && status >= 400 && status < 500 &&
               status != 401;
    } catch (...) {
    }
    return false;
}

// The receipt number the backend holds for an order, if any.
std::optional<QString> receiptNumberOf(const Json& order) {
    const std::optional<QString> number = json::string(order, "fiscal_receipt_no");
    if (!number || number->trimmed().isEmpty()) return std::nullopt;
    return number;
}

// The order as the backend holds it now, read again. Null when it cannot be read.
QCoro::Task<std::optional<Json>> reread(std::shared_ptr<ApiClient> api, qint64 orderId) {
    try {
        QCoro::Task<Json> fetch = orderchanges::fetchOrder(api, orderId);
        const Json answer = co_await std::move(fetch);
        co_return orderchanges::orderRecordFrom(answer);
    } catch (...) {
        qCWarning(lcBillClosing).noquote() << QStringLiteral("order %1 could not be read again: %2")
                                                  .arg(orderId)
                                                  .arg(describeFailure(std::current_exception()));
    }
    co_return std::nullopt;
}

// The amounts of a receipt, for the log: never its lines.
QString amounts(const FiscalReceiptData& data) {
    return QStringLiteral("%1 lines, total %2, %3")
        .arg(data.items.size())
        .arg(QString::number(data.totalAmount, 'f', 2), data.paymentMethod);
}

}  // namespace

QCoro::Task<BillClosing> closeBill(std::shared_ptr<ApiClient> api,
                                   std::shared_ptr<FiscalService> fiscal, Json order,
                                   QString method) {
    BillClosing outcome;
    const qint64 orderId = json::integer(order, "id").value_or(0);
    const QString path = ApiConstants::cashClose(orderId);

    // The close comes first; nothing is printed for a bill the backend has not closed.
    const Json closeBody = CashCloseRequest{method, std::nullopt, std::nullopt}.toJson();
    // The bill as the backend closed it, once known.
    std::optional<Json> closedBill;
    bool uncertain = false;
    std::exception_ptr uncertainFailure;  // none for a 2xx answer that is no object
    std::optional<QString> refusal;
    try {
        QCoro::Task<ApiResponse> close = api->rawPost(path, closeBody);
        const ApiResponse closeAnswer = co_await std::move(close);
        if (!closeAnswer.data.is_object()) {
            uncertain = true;
        } else if (const Json* record = json::objectMember(closeAnswer.data, "order")) {
            closedBill = *record;
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (isUncertainOutcome(failure)) {
            // Taken, but its answer was lost or cut: the order says what became of it.
            uncertain = true;
            uncertainFailure = failure;
        } else if (isRefusal(failure)) {
            // A bill another terminal (or an earlier try) closed is refused; the order says
            // whether that is why.
            refusal = describeFailure(failure);
        } else {
            outcome.closeFailure = describeFailure(failure);
            co_return outcome;
        }
    }
    if (uncertain || refusal) {
        QCoro::Task<std::optional<Json>> check = reread(api, orderId);
        const std::optional<Json> now = co_await std::move(check);
        const bool readsClosed = now && json::string(*now, "status") == QStringLiteral("closed");
        qCWarning(lcBillClosing).noquote()
            << QStringLiteral("order %1: the close was %2; the order %3")
                   .arg(orderId)
                   .arg(refusal ? QStringLiteral("refused") : QStringLiteral("answered unreadably"),
                        readsClosed ? QStringLiteral("reads closed")
                                    : QStringLiteral("does not read closed"));
        if (!readsClosed) {
            outcome.closeFailure = refusal ? *refusal : uncertainText(uncertainFailure);
            co_return outcome;
        }
        outcome.recordedReceiptNo = receiptNumberOf(*now);
        if (refusal || outcome.recordedReceiptNo) {
            // Closed before this closing, and its receipt is the other closing's.
            outcome.closed = true;
            outcome.alreadyClosed = true;
            co_return outcome;
        }
        // Closed by this closing, whose answer was lost: its receipt is still to print.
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
    bool reportUnreadable = false;
    try {
        const Json reportBody =
            CashCloseRequest{method, number, QStringLiteral("success")}.toJson();
        QCoro::Task<ApiResponse> sending = api->rawPost(path, reportBody);
        const ApiResponse report = co_await std::move(sending);
        reportUnreadable = !report.data.is_object();
        outcome.numberRecorded = !reportUnreadable;
    } catch (...) {
        if (isUncertainOutcome(std::current_exception()))
            reportUnreadable = true;
        else
            outcome.reportFailure = describeFailure(std::current_exception());
    }
    if (reportUnreadable) {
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

#include "features/admin/orders/domain/bill_closing.h"

#include <QLoggingCategory>

#include <exception>

#include "core/constants/constants.h"
#include "core/json/answer_list.h"
#include "core/models/order_model.h"
#include "core/network/api_client.h"
#include "core/services/fiscal_service.h"
#include "core/services/fiscal_texts.h"
#include "features/admin/orders/domain/order_changes.h"

Q_LOGGING_CATEGORY(lcBillClosing, "davavi.fiscal")

namespace {

// What a person is told about an answer the program could not read.
QString unreadableText() {
    return describeFailure(json::ShapeError("the bill closing's answer is not an object"));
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
    // Bodies are built into locals, and coroutines called apart from their co_await: this
    // compiler destroys a temporary of an awaited call twice.
    const Json closeBody = CashCloseRequest{method, std::nullopt, std::nullopt}.toJson();
    bool closeUnreadable = false;
    try {
        QCoro::Task<ApiResponse> close = api->post(path, closeBody);
        const ApiResponse closeAnswer = co_await std::move(close);
        closeUnreadable = !closeAnswer.data.is_object();
    } catch (...) {
        // A close the backend took but answered unreadably is checked below like any other
        // unreadable answer; every other failure means the bill is still open.
        if (!isUncertainOutcome(std::current_exception())) {
            outcome.closeFailure = describeFailure(std::current_exception());
            co_return outcome;
        }
        closeUnreadable = true;
    }
    if (closeUnreadable) {
        // A proxy's page or a cut body says nothing about the bill: the order says.
        QCoro::Task<std::optional<Json>> check = reread(api, orderId);
        const std::optional<Json> now = co_await std::move(check);
        const bool readsClosed = now && json::string(*now, "status") == QStringLiteral("closed");
        qCWarning(lcBillClosing).noquote()
            << QStringLiteral("order %1: the close was answered unreadably; the order %2")
                   .arg(orderId)
                   .arg(readsClosed ? QStringLiteral("reads closed")
                                    : QStringLiteral("does not read closed"));
        if (!readsClosed) {
            outcome.closeFailure = unreadableText();
            co_return outcome;
        }
    }
    outcome.closed = true;

    if (!fiscal || !fiscal->isAvailable() || !fiscal->config().autoPrint) co_return outcome;
    outcome.printApplied = true;
    const FiscalReceiptData data =
        FiscalReceiptData::fromOrder(order, method, fiscal->config().kdvRate);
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
        QCoro::Task<ApiResponse> sending = api->post(path, reportBody);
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

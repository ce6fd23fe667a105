/*
 * Puts a question to the cashier about a closed bill and returns the answer as a bool. askToPrint
 * stacks the labels that fit the decision it is given, adds the two buttons and suspends until the
 * dialog closes. Both reasons for asking can hold at once, and then both explanations are shown.
 * The total of the closed bill appears in either case.
 */
#include "features/admin/orders/presentation/receipt_decision_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/models/order_model.h"
#include "l10n/app_localizations.h"
#include "ui/dialog.h"
#include "ui/labels.h"

namespace receiptdecision {

namespace {

// Wrapping lets a long translated sentence grow downwards instead of widening the dialog.
QLabel* wrapped(const QString& text, QWidget* parent, const QString& objectName, int weight = 400) {
    QLabel* label = ui::label(text, parent, 14, weight, {}, objectName);
    label->setWordWrap(true);
    return label;
}

}  // namespace

QCoro::Task<bool> askToPrint(QWidget* context, billend::CashierDecides decision) {
    const AppLocalizations* l10n = AppLocalizations::of(context);
    auto* dialog = new AppDialog(context, l10n->receiptDecisionTitle());
    dialog->setObjectName(QStringLiteral("receiptDecisionDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (decision.receiptUnknown)
        column->addWidget(wrapped(l10n->receiptMaybePrintedElsewhere(), content,
                                  QStringLiteral("receiptUnknownLabel")));
    if (decision.billDiffers) {
        column->addWidget(
            wrapped(l10n->closedBillDiffers(), content, QStringLiteral("closedBillDiffersLabel")));
        // The bill as it was closed, line by line, to charge what the guest was not shown.
        for (const Json& line : orderItems(decision.closedBill)) {
            const OrderItemModel item(line);
            // Quantity goes in first, then name and money together in one call. Qt fills both
            // places of that call in a single pass, so a product name that contains "%3" is
            // printed as it is and does not swallow the price. Two teas would read "2 × Tea" and
            // then the line's total.
            const QString text = QStringLiteral("%1 × %2   %3")
                                     .arg(readQuantity(line))
                                     .arg(item.productName().value_or(l10n->productText()),
                                          formatMoney(item.lineTotal()));
            column->addWidget(wrapped(text, content, QStringLiteral("closedLineLabel")));
        }
        // The total the guest saw stands directly above the closed one, so the two can be
        // compared. It is left out when the bills agree.
        column->addWidget(wrapped(l10n->shownBillTotal(formatMoney(decision.seenTotal)), content,
                                  QStringLiteral("shownTotalLabel"), 600));
    }
    column->addWidget(wrapped(l10n->closedBillTotal(formatMoney(decision.closedTotal)), content,
                              QStringLiteral("closedTotalLabel"), 600));
    dialog->setContent(content);
    // The value given with each button is what exec() returns for it: true here, false for the
    // other.
    QPushButton* print =
        dialog->addButton(l10n->printTheReceipt(), true, QStringLiteral("printReceiptButton"));
    QPushButton* skip =
        dialog->addButton(l10n->doNotPrint(), false, QStringLiteral("doNotPrintButton"), true);
    Q_UNUSED(print);
    // The safe answer is what Enter gives: a second receipt of one bill cannot be taken back.
    dialog->setDefaultButton(skip);
    // Space presses the focused button, so focus goes to the same answer as Enter.
    skip->setFocus(Qt::OtherFocusReason);
    const QVariant answer = co_await dialog->exec();
    // A dismissed dialog returns an invalid variant, which counts as "do not print".
    co_return answer.isValid() && answer.toBool();
}

}  // namespace receiptdecision

/*
 * Puts an order on screen as a read-only bill: the code goes through the order's lines once,
 * giving each a row with quantity, product name and amount, then adds a dividing rule, the total
 * and one close button. The amounts and the total come from the waiter domain functions, so no
 * prices are multiplied or summed here. Each text is worked out while the dialog is built, and
 * nothing is connected that would refresh it later.
 */
#include "features/waiter/presentation/widgets/waiter_bill_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "features/waiter/domain/waiter_floor.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/dialog.h"
#include "ui/plain_label.h"
#include "ui/styling.h"

// The dialog is returned already shown, so a caller has no need to show it again. The table gives
// only the name for the title; the lines and the total are read from the order.
AppDialog* showWaiterBillDialog(QWidget* context, const Json& table, const Json& order) {
    const AppLocalizations* l10n = AppLocalizations::of(context);
    const Json* name = json::member(table, "name");
    // A table without a "name" member is titled with the fixed Turkish word instead.
    auto* dialog = new AppDialog(
        context, l10n->billTitle(name ? json::display(*name) : FIXED_TURKISH("Masa")));
    dialog->setObjectName(QStringLiteral("billDialog"));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("billContent"));
    content->setMinimumWidth(320);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const Json& line : orderItems(order)) {
        auto* row = new QHBoxLayout;
        // A quantity of 2 and the name "Ayran" give "2x Ayran"; a line without a product name
        // takes the general product text.
        auto* text = new PlainLabel(QString::number(readQuantity(line)) + QStringLiteral("x ") +
                                        waiter::lineProductName(line).value_or(l10n->productText()),
                                    content);
        text->setObjectName(QStringLiteral("billLineLabel"));
        text->setFont(AppTheme::font(14));
        // A long name wraps within the width left over by the amount, which stays level with the
        // first line of the name.
        text->setWordWrap(true);
        // Placed by the layout, which follows the page's direction.
        row->addWidget(text, 1, Qt::AlignLeft | Qt::AlignTop);
        auto* amount = new QLabel(formatMoney(waiter::lineAmount(line)), content);
        amount->setObjectName(QStringLiteral("billLineAmountLabel"));
        amount->setFont(AppTheme::font(14));
        row->addWidget(amount, 0, Qt::AlignTop);
        column->addLayout(row);
    }
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    styling::setStyleSheet(divider, [=] { return QStringLiteral("color: rgba(0, 0, 0, 40);"); });
    column->addWidget(divider);
    auto* totalRow = new QHBoxLayout;
    auto* totalText = new QLabel(QStringLiteral("Toplam"), content);
    totalText->setObjectName(QStringLiteral("billTotalTextLabel"));
    totalText->setFont(AppTheme::font(16, 700));
    totalRow->addWidget(totalText, 1, Qt::AlignLeft);
    auto* total = new QLabel(formatMoney(waiter::orderTotal(order)), content);
    total->setObjectName(QStringLiteral("billTotalLabel"));
    total->setFont(AppTheme::font(16, 700));
    totalRow->addWidget(total);
    column->addLayout(totalRow);

    dialog->setContent(content);
    dialog->addButton(l10n->close(), QVariant(), QStringLiteral("closeButton"));
    dialog->show();
    return dialog;
}

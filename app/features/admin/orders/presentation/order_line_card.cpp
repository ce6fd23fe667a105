/*
 * Builds the whole card in the constructor from one order line's JSON, read through
 * OrderItemModel. The left side is laid out first: an icon, then the name above a row of prices. A
 * card that may not be edited ends there; otherwise the two stepper buttons follow with the
 * quantity between them. The card never changes its own quantity, so a new number appears only
 * when a new card is built from newer data.
 */
#include "features/admin/orders/presentation/order_line_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "features/admin/orders/presentation/order_sheet_kit.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/labels.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"
#include "ui/widgets.h"

using namespace ui;

OrderLineCard::OrderLineCard(const Json& line, bool editable, bool busy, Actions actions,
                             QWidget* parent)
    : QFrame(parent) {
    // Falls back to the card itself, so a null parent still leaves a widget to look the texts up
    // from.
    const AppLocalizations* l10n = AppLocalizations::of(parent ? parent : this);
    const ordersheet::Colours colours = ordersheet::colours();
    const ColourRoles& roles = styling::theme().colours;
    const OrderItemModel item(line);
    const qint64 quantity = item.quantity();

    setObjectName(QStringLiteral("orderLine"));
    setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(this, [=, this] {
        return QStringLiteral("QFrame#orderLine { background: %1; border-radius: 12px; }")
            .arg(colours.lineCard.name());
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(iconCircle(QStringLiteral("restaurant"), 40, &ColourRoles::accent, this, 0.10));

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* name = ui::label(item.productName().value_or(l10n->productText()), this, 15, 600, {},
                           QStringLiteral("lineNameLabel"));
    name->setWordWrap(true);
    column->addWidget(name);
    // Takes the label's text, not the model's, so the fallback for a missing product name is used
    // here too.
    ui::setRowName(this, name->text());
    auto* prices = new QHBoxLayout;
    prices->setSpacing(8);
    auto* unit =
        ui::label(formatMoney(item.unitPrice()) + QStringLiteral(" × ") + QString::number(quantity),
                  this, 13, 400, {}, QStringLiteral("lineUnitPriceLabel"));
    setTextColor(unit, colours.secondary);
    prices->addWidget(unit);
    prices->addWidget(ordersheet::pill(formatMoney(item.lineTotal()), roles.success, this,
                                       QStringLiteral("lineTotalLabel")));
    prices->addStretch(1);
    column->addLayout(prices);
    row->addLayout(column, 1);

    // The callbacks in `actions` go unused from here on in a card that is not editable.
    if (!editable) return;
    // At one unit the minus button removes the line.
    const bool removes = quantity <= 1;
    // Both forms keep the same object name and run the same decrement callback; only icon, colours
    // and action text differ. With quantity 2 the button shows "remove", with 1 or less "delete",
    // and the receiver of the callback has to do the removal.
    auto* minus = removes ? ordersheet::roundButton(QStringLiteral("delete"), roles.danger,
                                                    rgba(roles.danger, 0.12),
                                                    QStringLiteral("decrementButton"), this)
                          : ordersheet::roundButton(
                                QStringLiteral("remove"), AppTheme::colours().onColour,
                                colours.muted.name(), QStringLiteral("decrementButton"), this);
    ui::setActionText(minus,
                      removes ? &AppLocalizations::deleteBtn : &AppLocalizations::decreaseQuantity);
    minus->setEnabled(!busy);
    auto* count = ui::label(QString::number(quantity), this, 15, 700, {},
                            QStringLiteral("lineQuantityLabel"));
    // Keeps the buttons in place when the number changes width, as long as it fits in 24 pixels.
    count->setMinimumWidth(24);
    count->setAlignment(Qt::AlignCenter);
    auto* plus =
        ordersheet::roundButton(QStringLiteral("add"), AppTheme::colours().onColour,
                                roles.success.name(), QStringLiteral("incrementButton"), this);
    ui::setActionText(plus, &AppLocalizations::increaseQuantity);
    plus->setEnabled(!busy);
    // Copies the callback into the closure, because `actions` is gone once the constructor
    // returns. The check is needed since calling an empty std::function throws.
    connect(minus, &QPushButton::clicked, this, [decrement = actions.decrement] {
        if (decrement) decrement();
    });
    connect(plus, &QPushButton::clicked, this, [increment = actions.increment] {
        if (increment) increment();
    });
    row->addWidget(minus);
    row->addWidget(count);
    row->addWidget(plus);
}

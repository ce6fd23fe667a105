/*
 * Builds the parts of the order sheet around its list: the two headers, the button that opens the
 * picker, the empty state and the footer. Each function returns a new widget wired to the
 * callbacks it was given, and none keeps state between calls. The headers and the footer come back
 * without a parent, so the caller has to place or own them; their `context` argument only supplies
 * texts and writing direction. The footer picks its content from the busy flag, a read failure and
 * the order's status, in that order.
 */
#include "features/admin/orders/presentation/order_sheet_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "features/admin/orders/presentation/order_sheet_kit.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace ordersheet {

using namespace ui;

namespace {
// The row at the top of the sheet, under its handle: the order's or the product picker's.
QHBoxLayout* headerRow(QWidget* header) {
    // Both headers carry this name, and their titles share one too, so the name alone does not
    // tell which header is shown.
    header->setObjectName(QStringLiteral("sheetHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 4, 20, 12);
    row->setSpacing(12);
    return row;
}
}  // namespace

// Lays out the icon, then the title above a row of chips, then the status pill. The column in the
// middle takes the spare width, which keeps the pill at the far edge.
QWidget* orderHeader(const Json& order, const StatusLook& info, QWidget* context) {
    const AppLocalizations* l10n = AppLocalizations::of(context);
    auto* header = new QWidget;
    auto* row = headerRow(header);
    const OrderModel model(order);
    row->addWidget(
        iconCircle(QStringLiteral("table_restaurant"), 48, &ColourRoles::accent, header, 0.12));
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    // A table without a name still gets a title, from the general word for a table.
    column->addWidget(ui::label(model.tableName().value_or(l10n->tableLabel()), header, 20, 700, {},
                                QStringLiteral("sheetTitleLabel")));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // An order whose table has no category gets no chip, while a category without a name gives an
    // empty one.
    if (const Json* category = model.tableCategory()) {
        auto* chip = ui::label(json::string(*category, "name").value_or(QString()), header, 11, 600,
                               {}, QStringLiteral("categoryChip"));
        styling::setStyleSheet(chip, [=] {
            return QStringLiteral(
                       "background: %1; color: %2; border-radius: 6px; padding: 2px 8px;")
                .arg(rgba(AppTheme::colours().warningAmber, 0.18),
                     AppTheme::colours().warningText.name());
        });
        chips->addWidget(chip);
    }
    // Two cases of missing data differ here: without a user the icon and name are left out, while
    // a user without a name is shown by the general word for a waiter.
    if (model.user()) {
        chips->addWidget(
            icons::label(QStringLiteral("person"), 14, &ColourRoles::mutedTextBody, header));
        auto* waiter = ui::label(model.userName().value_or(l10n->waiter()), header, 12, 400, {},
                                 QStringLiteral("waiterLabel"));
        setTextColor(waiter, &ColourRoles::mutedTextBody);
        chips->addWidget(waiter);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    row->addLayout(column, 1);

    auto* statusPill = new QFrame(header);
    statusPill->setObjectName(QStringLiteral("statusPill"));
    statusPill->setAttribute(Qt::WA_StyledBackground);
    // Although `info` is a reference, [=] copies the object it refers to, so the style can still
    // be built after the caller's value is gone.
    styling::setStyleSheet(statusPill, [=] {
        return QStringLiteral("QFrame#statusPill { background: %1; border-radius: 14px; }")
            .arg(rgba(info.color, 0.15));
    });
    // Half of 30 is 15, just above the radius of 14, so Qt still rounds the corners.
    statusPill->setFixedHeight(30);
    auto* pillRow = new QHBoxLayout(statusPill);
    pillRow->setContentsMargins(10, 5, 12, 5);
    pillRow->setSpacing(6);
    pillRow->addWidget(icons::label(info.icon, 16, info.color, statusPill));
    auto* pillText =
        ui::label(info.label, statusPill, 13, 600, {}, QStringLiteral("statusPillLabel"));
    styling::setStyleSheet(pillText,
                           [=] { return QStringLiteral("color: %1;").arg(info.color.name()); });
    pillRow->addWidget(pillText);
    row->addWidget(statusPill, 0, Qt::AlignVCenter);
    return header;
}

QWidget* pickerHeader(std::function<void()> back, QWidget* context) {
    const AppLocalizations* l10n = AppLocalizations::of(context);
    auto* header = new QWidget;
    auto* row = headerRow(header);
    // Asked of the context because the new header has no parent yet and would not know a direction
    // set on the sheet alone.
    const bool rtl = context->layoutDirection() == Qt::RightToLeft;

    auto* button = new QToolButton(header);
    button->setObjectName(QStringLiteral("pickerBackButton"));
    // The arrow points to where reading starts, so right-to-left layouts take the forward arrow as
    // their way back.
    button->setIcon(icons::icon(
        rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"), &ColourRoles::text));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    ui::setActionText(button, &AppLocalizations::back);
    // The callback is moved into the closure, so `back` must not be used after this line.
    QObject::connect(button, &QToolButton::clicked, header, [back = std::move(back)] {
        if (back) back();
    });
    row->addWidget(button);
    row->addWidget(
        ui::label(l10n->selectProduct(), header, 18, 700, {}, QStringLiteral("sheetTitleLabel")),
        1);
    return header;
}

// The button's own text stays empty: its content is an icon and a label in a layout set on the
// button. The stretches on both sides keep the pair centred.
QWidget* addProductsBar(std::function<void()> open, QWidget* parent) {
    const AppLocalizations* l10n = AppLocalizations::of(parent);
    // Icon and text in the button's own row keep their order in both writing directions.
    auto* add = filledButton(QString(), styling::theme().colours.success,
                             QStringLiteral("addProductsButton"), parent);
    // Needed because the button has no text of its own from which a screen reader could take a
    // name.
    add->setAccessibleName(l10n->addProducts());
    auto* row = new QHBoxLayout(add);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(icons::label(QStringLiteral("add"), 20, &ColourRoles::onColour, add));
    auto* text = ui::label(l10n->addProducts(), add, 14, 600, {}, QStringLiteral("buttonText"));
    styling::setStyleSheet(text, [=] {
        return QStringLiteral("color: %1; background: transparent;")
            .arg(AppTheme::colours().onColour.name());
    });
    row->addWidget(text);
    row->addStretch(1);
    // Comes after both labels are in place, as only existing children are made transparent to the
    // mouse.
    passClicksThrough(add);
    QObject::connect(add, &QPushButton::clicked, add, [open = std::move(open)] {
        if (open) open();
    });
    return add;
}

// The equal stretches above and below centre the icon and text in whatever height the sheet gives
// them.
QWidget* emptyBasket(QWidget* parent) {
    auto* empty = new QWidget(parent);
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    column->addWidget(icons::label(QStringLiteral("shopping_basket"), 56,
                                   &ColourRoles::mutedTextPlaceholder, empty),
                      0, Qt::AlignHCenter);
    auto* text = ui::label(AppLocalizations::of(parent)->cartEmpty(), empty, 15, 500, {},
                           QStringLiteral("cartEmptyLabel"));
    setTextColor(text, &ColourRoles::mutedTextPlaceholder);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return empty;
}

// Shows the total in every case, then exactly one of three things: a progress circle while busy,
// the read failure with a retry button, or the buttons for the status. Busy is tested first, so a
// retry under way hides the earlier failure.
QWidget* footer(const QString& status, double total, bool busy, FooterActions actions,
                QWidget* context) {
    const AppLocalizations* l10n = AppLocalizations::of(context);
    const ColourRoles& roles = styling::theme().colours;
    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("sheetFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    // Calls colours() inside the function, so the rule's colour is read each time the style is
    // built. The alpha is passed separately to keep the line faint.
    styling::setStyleSheet(footer, [=] {
        return QStringLiteral("QFrame#sheetFooter { border-top: 1px solid %1; }")
            .arg(rgba(colours().border, colours().border.alphaF()));
    });
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(12);

    auto* totals = new QHBoxLayout;
    totals->addWidget(
        ui::label(l10n->total(), footer, 18, 600, {}, QStringLiteral("footerTotalTitle")));
    totals->addStretch(1);
    auto* amount =
        ui::label(formatMoney(total), footer, 22, 700, {}, QStringLiteral("footerTotalLabel"));
    styling::setStyleSheet(amount, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().success.name());
    });
    totals->addWidget(amount);
    column->addLayout(totals);

    // Returns before any button exists, so no second change can be started from this footer while
    // one is running.
    if (busy) {
        auto* progress = new ProgressCircle(footer, 32);
        progress->setObjectName(QStringLiteral("footerProgress"));
        column->addWidget(progress, 0, Qt::AlignHCenter);
        return footer;
    }
    // The status is not looked at in this branch, so neither the next step nor cancelling is
    // offered until a new footer is built.
    if (actions.readFailure) {
        // The order as it now is was not read: nothing is done from the old copy.
        auto* failure = ui::label(*actions.readFailure, footer, 14, 400, &ColourRoles::danger,
                                  QStringLiteral("orderReadFailureLabel"));
        failure->setWordWrap(true);
        column->addWidget(failure);
        auto* retry =
            filledButton(l10n->retry(), roles.accent, QStringLiteral("retryButton"), footer);
        QObject::connect(retry, &QPushButton::clicked, footer, [again = actions.retry] {
            if (again) again();
        });
        column->addWidget(retry);
        return footer;
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Equal stretch gives the step button and the cancel button the same share of the width.
    auto addAction = [&](QPushButton* button) { buttons->addWidget(button, 1); };
    // The outer lambda holds `actions` by reference and is used only during this call. The one it
    // returns outlives the call, so it copies both the callback and the target status; capturing
    // either by reference would leave it dangling.
    auto changeTo = [&actions](const QString& next) {
        return [change = actions.changeTo, next] {
            if (change) change(next);
        };
    };

    // Offers just the one next step. Pending and confirmed both lead to preparing, then come ready
    // and served, so a confirmed order needs three presses before the bill can be closed. A status
    // outside this chain gets no step button.
    if (status == OrderStatus::pending || status == OrderStatus::confirmed) {
        auto* b = filledButton(l10n->startPreparingOrder(), roles.warningAmber,
                               QStringLiteral("startPreparingButton"), footer);
        QObject::connect(b, &QPushButton::clicked, footer, changeTo(OrderStatus::preparing));
        addAction(b);
    } else if (status == OrderStatus::preparing) {
        auto* b = filledButton(l10n->markReady(), roles.success, QStringLiteral("markReadyButton"),
                               footer);
        QObject::connect(b, &QPushButton::clicked, footer, changeTo(OrderStatus::ready));
        addAction(b);
    } else if (status == OrderStatus::ready) {
        auto* b = filledButton(l10n->markServed(), roles.accentBlueGrey,
                               QStringLiteral("markServedButton"), footer);
        QObject::connect(b, &QPushButton::clicked, footer, changeTo(OrderStatus::served));
        addAction(b);
    } else if (status == OrderStatus::served) {
        auto* b = filledButton(l10n->closeBill(), roles.accentBill,
                               QStringLiteral("closeBillButton"), footer);
        // Closing the bill has its own callback instead of a status passed to changeTo, so the
        // receiver decides what closing involves.
        QObject::connect(b, &QPushButton::clicked, footer, [close = actions.closeBill] {
            if (close) close();
        });
        addAction(b);
    }
    // Tested apart from the chain above, so cancelling can stand beside a step button or alone. A
    // status that matches neither test leaves the row empty and the footer shows just the total.
    if (isOpenStatus(status)) {
        // Cancelling asks nothing: the order goes at once.
        auto* cancel = new QPushButton(l10n->cancelOrder(), footer);
        cancel->setObjectName(QStringLiteral("cancelOrderButton"));
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setMinimumHeight(44);
        cancel->setFont(AppTheme::font(14, 600));
        styling::setStyleSheet(cancel, [=] {
            return QStringLiteral(
                       "QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                       " border-radius: 8px; padding: 10px 12px; }")
                .arg(AppTheme::colours().danger.name());
        });
        // Cancelling takes the same changeTo path as the forward steps, with cancelled as the
        // target, so the receiver must handle that status too.
        QObject::connect(cancel, &QPushButton::clicked, footer, changeTo(OrderStatus::cancelled));
        addAction(cancel);
    }
    column->addLayout(buttons);
    return footer;
}

}  // namespace ordersheet

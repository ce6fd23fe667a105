/*
 * Builds a table's card from its JSON record and the optional open order, and swaps the card's
 * icon for a progress circle while it is busy. The order's presence decides the tint, the icon's
 * colour and the texts, and the badge is built from the status word through waiter::statusBadge.
 * Object names and dynamic properties link the pieces: showWaiterTableBusy finds the icon by the
 * name the builder gave it and keeps the current state in the card's "busy" property.
 */
#include "features/waiter/presentation/widgets/waiter_table_card.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "features/floor/domain/service_floor.h"
#include "features/floor/presentation/widgets/pill_label.h"
#include "features/waiter/domain/waiter_floor.h"
#include "l10n/app_localizations.h"
#include "ui/focus_return.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/widgets.h"

namespace {

// The badge's colour at `alpha`, in the look shown whenever it is drawn.
LookColour badgeColour(const QString& status, int alpha = 255) {
    // Both values are captured by copy, as the callable runs again after badgeColour has returned,
    // when a reference to status could be dangling.
    return LookColour::from([status, alpha] {
        QColor color = waiter::statusBadge(status).color;
        color.setAlpha(alpha);
        return color;
    });
}

}  // namespace

TintedCard* buildWaiterTableCard(const Json& table, const std::optional<Json>& order,
                                 QWidget* parent) {
    // The texts are read once from the parent's localization scope, so a language must be set
    // before a card is built.
    const AppLocalizations* l10n = AppLocalizations::of(parent);
    const Json* id = json::member(table, "id");
    auto* card = new TintedCard(parent);
    card->setObjectName(QStringLiteral("tableCard"));
    card->setTappable();
    card->setFixedHeight(180);
    // A record without an integer id still gets its card, only without the tableId property and
    // the focus key.
    if (id && id->is_number_integer()) {
        card->setProperty("tableId", id->get<qint64>());
        focusreturn::setKey(card, id->get<qint64>());
    }
    card->setProperty("hasOpenOrder", order.has_value());
    if (order) {
        card->setTint(LookColour::of(&ColourRoles::success, 26));
    } else {
        // The look's field colour, which the card's texts are drawn to read on.
        card->setTint(
            LookColour::from([] { return AppTheme::shown().palette.color(QPalette::Base); }));
        card->setOutline(&ColourRoles::outlineBorder);
    }

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    // The equal stretches here and at the end centre the content in the fixed height, with or
    // without the badge and the total.
    column->addStretch(1);
    if (order)
        column->addWidget(buildOrderStatusBadge(orderStatus(*order), card), 0, Qt::AlignHCenter);
    QLabel* icon = icons::label(QStringLiteral("table_restaurant"), 40,
                                order ? &ColourRoles::success : &ColourRoles::mutedText, card);
    icon->setObjectName(QStringLiteral("tableIcon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new PlainLabel(floorTableTitle(&table), card);
    title->setObjectName(QStringLiteral("tableTitleLabel"));
    title->setFont(AppTheme::font(16, 700));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* state = new QLabel(card);
    state->setObjectName(QStringLiteral("tableStateLabel"));
    state->setProperty("open", order.has_value());
    state->setAlignment(Qt::AlignCenter);
    state->setFont(AppTheme::font(13));
    column->addWidget(state);
    if (order) {
        // Lines are counted, not pieces: an order with 3 of one product and 2 of another, on two
        // lines, counts 2.
        state->setText(l10n->productCount(qint64(orderItems(*order).size())));
        auto* total = new QLabel(formatMoney(waiter::orderTotal(*order)), card);
        total->setObjectName(QStringLiteral("tableTotalLabel"));
        total->setFont(AppTheme::font(16, 700));
        total->setAlignment(Qt::AlignCenter);
        column->addWidget(total);
    } else {
        state->setText(l10n->emptyTable());
    }
    column->addStretch(1);
    return card;
}

QWidget* buildOrderStatusBadge(const QString& status, QWidget* context) {
    const AppLocalizations* l10n = AppLocalizations::of(context);
    const waiter::StatusBadge badge = waiter::statusBadge(status);
    QString text;
    // There is no default case, so a new Text value would leave the badge without a text until it
    // gets a case here.
    switch (badge.text) {
        case waiter::StatusBadge::Text::Pending:
            text = l10n->orderStatusPending();
            break;
        case waiter::StatusBadge::Text::Confirmed:
            text = l10n->orderStatusConfirmed();
            break;
        case waiter::StatusBadge::Text::Preparing:
            text = l10n->orderStatusPreparing();
            break;
        case waiter::StatusBadge::Text::Ready:
            text = l10n->orderStatusReady();
            break;
        case waiter::StatusBadge::Text::Served:
            text = l10n->orderStatusServed();
            break;
        // A status with no translated text is shown as the word it came with.
        case waiter::StatusBadge::Text::Word:
            text = status;
            break;
    }
    auto* pill = new PillLabel(context);
    pill->setObjectName(QStringLiteral("orderStatusBadge"));
    pill->setText(text);
    pill->setIcon(badge.icon);
    pill->setPixelSize(11);
    // The two forms differ in the second and third colour: a filled badge has its colour at alpha
    // 200 (about 78%) with onColour, the other at alpha 50 (about 20%) with the badge's full
    // colour. Both go through badgeColour rather than badge.color, which holds only the colour of
    // this moment.
    if (badge.filled)
        pill->setColors(badgeColour(status), badgeColour(status, 200), &ColourRoles::onColour);
    else
        pill->setColors(badgeColour(status), badgeColour(status, 50), badgeColour(status));
    return pill;
}

void showWaiterTableBusy(QWidget* card, bool busy) {
    // An unset property reads as false, so clearing a card that was never busy does nothing, and a
    // repeated call cannot add a second circle.
    if (!card || card->property("busy").toBool() == busy) return;
    card->setProperty("busy", busy);
    card->setCursor(busy ? Qt::BusyCursor : Qt::PointingHandCursor);
    auto* icon = card->findChild<QLabel*>(QStringLiteral("tableIcon"));
    auto* column = qobject_cast<QVBoxLayout*>(card->layout());
    if (!icon || !column) return;
    if (busy) {
        auto* progress = new ProgressCircle(card, 40);
        progress->setObjectName(QStringLiteral("tableBusyProgress"));
        // Inserting at the icon's index puts the circle where the icon stood. The icon stays in
        // the layout, where a hidden widget takes no room, so it can come back at the same place.
        column->insertWidget(column->indexOf(icon), progress, 0, Qt::AlignHCenter);
        icon->hide();
    } else {
        // Deleting a child widget also takes it out of its layout.
        delete card->findChild<ProgressCircle*>(QStringLiteral("tableBusyProgress"));
        icon->show();
    }
}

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

QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

}  // namespace

TintedCard* buildWaiterTableCard(const Json& table, const std::optional<Json>& order,
                                 QWidget* parent) {
    const AppLocalizations* l10n = AppLocalizations::of(parent);
    const Json* id = json::member(table, "id");
    auto* card = new TintedCard(parent);
    card->setObjectName(QStringLiteral("tableCard"));
    card->setTappable();
    card->setFixedHeight(180);
    if (id && id->is_number_integer()) {
        card->setProperty("tableId", id->get<qint64>());
        focusreturn::setKey(card, id->get<qint64>());
    }
    card->setProperty("hasOpenOrder", order.has_value());
    if (order) {
        card->setTint(withAlpha(AppTheme::colours().success, 26));
    } else {
        card->setTint(card->palette().color(QPalette::Base));
        card->setOutline(AppTheme::colours().outlineBorder);
    }

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    column->addStretch(1);
    if (order)
        column->addWidget(buildOrderStatusBadge(orderStatus(*order), card), 0, Qt::AlignHCenter);
    QLabel* icon =
        icons::label(QStringLiteral("table_restaurant"), 40,
                     order ? AppTheme::colours().success : AppTheme::colours().mutedText, card);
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
        case waiter::StatusBadge::Text::Word:
            text = status;
            break;
    }
    auto* pill = new PillLabel(context);
    pill->setObjectName(QStringLiteral("orderStatusBadge"));
    pill->setText(text);
    pill->setIcon(badge.icon);
    pill->setPixelSize(11);
    if (badge.filled)
        pill->setColors(badge.color, withAlpha(badge.color, 200), AppTheme::colours().onColour);
    else
        pill->setColors(badge.color, withAlpha(badge.color, 50), badge.color);
    return pill;
}

void showWaiterTableBusy(QWidget* card, bool busy) {
    if (!card || card->property("busy").toBool() == busy) return;
    card->setProperty("busy", busy);
    card->setCursor(busy ? Qt::BusyCursor : Qt::PointingHandCursor);
    auto* icon = card->findChild<QLabel*>(QStringLiteral("tableIcon"));
    auto* column = qobject_cast<QVBoxLayout*>(card->layout());
    if (!icon || !column) return;
    if (busy) {
        auto* progress = new ProgressCircle(card, 40);
        progress->setObjectName(QStringLiteral("tableBusyProgress"));
        column->insertWidget(column->indexOf(icon), progress, 0, Qt::AlignHCenter);
        icon->hide();
    } else {
        delete card->findChild<ProgressCircle*>(QStringLiteral("tableBusyProgress"));
        icon->show();
    }
}

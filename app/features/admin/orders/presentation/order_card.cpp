/*
 * Draws one order as a tappable row: icon, table and line count, then total, status and chevron.
 * The constructor does all the building from its own copy of the order, so the texts stay as they
 * were at that moment and a changed order needs a new card. Afterwards only input is handled: a
 * mouse press arms the card and a release inside it runs the callback, while the keyboard reaches
 * the same callback through the tapcard helper.
 */
#include "features/admin/orders/presentation/order_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "l10n/fixed_turkish.h"
#include "ui/buttons.h"
#include "ui/focus_return.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"
#include "ui/tap_card.h"

StatusInfo OrderCard::_getStatusInfo(const QString& status) {
    return StatusInfo{orderStatusColor(status), orderStatusLabel(status)};
}

OrderCard::OrderCard(Json order, std::function<void()> onTap, QWidget* parent)
    : Card(parent, 1), m_order(std::move(order)), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("orderCard"));
    setCursor(Qt::PointingHandCursor);
    tapcard::makeFocusable(this);
    // Set after the helper, so this policy is the one that stands: focus comes by Tab and by
    // click.
    setFocusPolicy(Qt::StrongFocus);

    // Reads m_order, not the parameter, which the initializer list has already moved from.
    const OrderModel model(m_order);
    // The keyboard comes back to the same order's card after the list is built again.
    if (const std::optional<qint64> id = model.id()) {
        focusreturn::setKey(this, *id);
        // An order without an id gets neither the key nor this property, so reading the property
        // then gives an invalid QVariant.
        setProperty("orderId", *id);
    }
    setProperty("orderStatus", model.status());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);

    QLabel* icon =
        ui::iconCircle(QStringLiteral("table_restaurant"), 44, &ColourRoles::accent, this);
    icon->setObjectName(QStringLiteral("orderCardIcon"));
    row->addWidget(icon);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // A table without a name, or an order without a table, still needs a title.
    QLabel* title = ui::label(model.tableName().value_or(FIXED_TURKISH("Masa ?")), this, 16, 600,
                              {}, QStringLiteral("orderCardTitle"));
    titleRow->addWidget(title);
    if (const Json* category = model.tableCategory()) {
        auto* chip = new PlainLabel(json::string(*category, "name").value_or(QString()), this);
        chip->setObjectName(QStringLiteral("orderCardCategoryChip"));
        chip->setFont(AppTheme::font(11, 600));
        // The colours are looked up inside the function, so each run takes the palette of that
        // moment; captured colours would stay those of construction.
        styling::setStyleSheet(chip, [=] {
            return QStringLiteral(
                       "background: %1; color: %2; border-radius: 6px; padding: 2px 8px;")
                .arg(rgba(AppTheme::colours().warningAmber, 0.18),
                     AppTheme::colours().warningText.name());
        });
        titleRow->addWidget(chip);
    }
    titleRow->addStretch(1);
    middle->addLayout(titleRow);
    // Lines, not units: two kebabs on one line are one entry.
    auto* count = new QLabel(QString::number(model.itemCount()) + FIXED_TURKISH(" ürün"), this);
    count->setTextFormat(Qt::PlainText);
    count->setObjectName(QStringLiteral("orderCardItemCount"));
    count->setFont(AppTheme::font(13));
    // The count starts at the same leading edge as the title, whatever its own script.
    count->setAlignment(title->alignment());
    setTextColor(count, &ColourRoles::mutedTextBody);
    middle->addWidget(count);
    // The stretch gives this column the spare width, which pushes the total and the status to the
    // far end.
    row->addLayout(middle, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    auto* total = new QLabel(formatMoney(model.total()), this);
    total->setObjectName(QStringLiteral("orderCardTotal"));
    total->setFont(AppTheme::font(16, 700));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Qt mirrors a layout alignment in right-to-left, so this means the trailing edge, next to the
    // chevron, in both directions.
    right->addWidget(total, 0, Qt::AlignRight);
    const QString status = model.status();
    const StatusInfo info = _getStatusInfo(status);
    // An unknown status shows the backend's own word.
    auto* pill = new PlainLabel(info.label, this);
    pill->setObjectName(QStringLiteral("orderCardStatus"));
    pill->setFont(AppTheme::font(11, 600));
    // Only the label of info is used; the colour is asked for again on each run, from the captured
    // status.
    styling::setStyleSheet(pill, [=] {
        return QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 3px 10px;")
            .arg(rgba(orderStatusColor(status), 0.15), orderStatusColor(status).name());
    });
    right->addWidget(pill, 0, Qt::AlignRight);
    row->addLayout(right);

    // The row reverses itself in right-to-left, which puts the chevron at the left end, so the one
    // pointing left is chosen. The direction is read once, while building.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    row->addWidget(
        icons::label(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 24,
                     &ColourRoles::mutedText, this));
}

void OrderCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_pressed = true;
    // Accepted for the other buttons too, so a right click does not travel on to the parent
    // widget.
    event->accept();
}

void OrderCard::mouseReleaseEvent(QMouseEvent* event) {
    // Pressing the card, dragging off it and letting go is no tap: the release still arrives here,
    // but its position lies outside rect().
    const bool tapped = m_pressed && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // The callback comes last, after the press is cleared and the event accepted, so no member is
    // touched once it has run.
    if (tapped && m_onTap) m_onTap();
}

void OrderCard::keyPressEvent(QKeyEvent* event) {
    // A key the helper does not take goes on to the base class instead of ending here.
    if (tapcard::keyPress(this, event, m_onTap)) return;
    Card::keyPressEvent(event);
}

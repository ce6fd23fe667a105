#include "features/kitchen/presentation/widgets/kitchen_order_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "features/floor/domain/service_floor.h"
#include "features/kitchen/domain/kitchen_board.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/widgets.h"

namespace {

constexpr int kTableIconSize = 24;
constexpr int kMarkSize = 20;
constexpr int kNotesIconSize = 18;

// Room in the card's layout for what the card paints itself. Unlike a plain spacer it is
// not empty, so the layout's spacing stands on both sides of it as it would beside a widget.
class PaintedSpace : public QSpacerItem {
public:
    using QSpacerItem::QSpacerItem;
    bool isEmpty() const override { return false; }
};

// A status's colour at `alpha`, in the look shown whenever it is drawn.
LookColour statusTint(const QString& status, int alpha) {
    return LookColour::from([status, alpha] {
        QColor color = kitchen::statusColor(status);
        color.setAlpha(alpha);
        return color;
    });
}

LookColour statusColour(const QString& status) {
    return LookColour::from([status] { return kitchen::statusColor(status); });
}

// Drawn once for the whole board: the icon kit keeps what it has drawn, and draws it again
// in the role's colour of a new look.
QLabel* iconLabel(const QString& name, int size, ColourRole role, const QString& objectName,
                  QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setPixmap(icons::pixmap(name, size, role, parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// The card's fonts, resolved once for every card.
const QFont& titleFont() {
    static const QFont font = AppTheme::font(18, 700);
    return font;
}

const QFont& categoryFont() {
    static const QFont font = AppTheme::font(12);
    return font;
}

const QFont& lineFont(bool done) {
    static const QFont open = AppTheme::font(15);
    static const QFont struck = [] {
        QFont font = AppTheme::font(15);
        font.setStrikeOut(true);
        return font;
    }();
    return done ? struck : open;
}

// The button that moves an order a step forward, drawn by itself: a rounded box, filled or
// outlined, with its text in the middle. The board has no style sheet to draw it.
class StepButton : public QPushButton {
public:
    StepButton(LookColour fill, LookColour text, LookColour outline, QWidget* parent)
        : QPushButton(parent),
          m_fill(std::move(fill)),
          m_text(std::move(text)),
          m_outline(std::move(outline)) {
        static const QFont font = AppTheme::font(14, 600);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override {
        // The text with 16 pixels on either side and 8 above and below.
        const QString shown = text().isEmpty() ? QStringLiteral("XXXX") : text();
        return fontMetrics().size(Qt::TextShowMnemonic, shown) + QSize(32, 16);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A button whose change is out is drawn faded.
        if (property("busy").toBool()) p.setOpacity(0.5);
        // An outline of one pixel is drawn on the pixels just inside the edge.
        const qreal inset = m_outline.isValid() ? 0.5 : 0;
        const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        p.setPen(m_outline.isValid() ? QPen(m_outline.current(), 1) : QPen(Qt::NoPen));
        p.setBrush(m_fill.isValid() ? QBrush(m_fill.current()) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(box, 8, 8);
        p.setPen(m_text.current());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
        if (hasFocus()) {
            QStyleOptionButton button;
            initStyleOption(&button);
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }

private:
    LookColour m_fill;
    LookColour m_text;
    LookColour m_outline;
};

}  // namespace

KitchenOrderCard::KitchenOrderCard(const Json& order, QWidget* parent) : TintedCard(parent) {
    const QString status = kitchen::boardStatus(order);
    setObjectName(QStringLiteral("orderCard"));
    setTint(statusTint(status, 26));
    if (const auto id = json::integer(order, "id")) setProperty("orderId", *id);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    m_tableIcon =
        new PaintedSpace(kTableIconSize, kTableIconSize, QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addSpacerItem(m_tableIcon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    const Json* table = json::member(order, "table");
    auto* title = new PlainLabel(floorTableTitle(table), this);
    title->setObjectName(QStringLiteral("orderTitleLabel"));
    // The card's step button says its table ("Hazır — Masa 3").
    ui::setRowName(this, floorTableTitle(table));
    title->setFont(titleFont());
    // Texts keep to the start of the card in either direction: the layout places them, as a
    // label aligns Latin text to the left even on a right-to-left page.
    titles->addWidget(title, 0, Qt::AlignLeft);
    if (const Json* category =
            table && table->is_object() ? json::member(*table, "category") : nullptr) {
        auto* name = new PlainLabel(
            category->is_object() ? json::string(*category, "name").value_or(QString()) : QString(),
            this);
        name->setObjectName(QStringLiteral("orderCategoryLabel"));
        name->setFont(categoryFont());
        setTextColor(name, &ColourRoles::mutedTextSubtle);
        titles->addWidget(name, 0, Qt::AlignLeft);
    }
    header->addLayout(titles, 1);
    header->addWidget(_buildStatusChip(status), 0, Qt::AlignTop);
    column->addLayout(header);

    // A hairline, three pixels high with the line in the middle.
    m_divider = new PaintedSpace(0, 3, QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addSpacerItem(m_divider);

    for (const Json& line : orderItems(order)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        const bool done = kitchen::lineDone(line);
        QLabel* mark =
            done ? iconLabel(QStringLiteral("check_circle"), kMarkSize, &ColourRoles::success,
                             QStringLiteral("lineDoneIcon"), this)
                 : iconLabel(QStringLiteral("radio_button_unchecked"), kMarkSize,
                             &ColourRoles::mutedText, QStringLiteral("lineOpenIcon"), this);
        // The mark says the line's state to a screen reader, as its picture does to the eye.
        if (const AppLocalizations* l10n = AppLocalizations::of(parent ? parent : this))
            mark->setAccessibleName(done ? l10n->ready() : l10n->pending());
        row->addWidget(mark);
        auto* label = new PlainLabel(kitchen::lineText(line), this);
        label->setObjectName(QStringLiteral("lineText"));
        label->setFont(lineFont(done));
        if (done) setTextColor(label, &ColourRoles::mutedText);
        row->addWidget(label);
        const QString notes = kitchen::lineNotes(line);
        if (!notes.isEmpty()) {
            QLabel* info = iconLabel(QStringLiteral("info_outline"), kNotesIconSize,
                                     &ColourRoles::warning, QStringLiteral("lineNotesIcon"), this);
            info->setToolTip(plainToolTip(notes));
            // Read as text, not only shown on hover: with the line it belongs to. Tab reaches
            // it, and the note shows while it has the keyboard.
            info->setAccessibleName(notes);
            label->setAccessibleDescription(notes);
            ui::showToolTipOnFocus(info);
            row->addWidget(info);
        }
        row->addStretch(1);
        column->addLayout(row);
    }

    const QList<QPushButton*> buttons = _buildActionButtons(status);
    if (!buttons.isEmpty()) {
        auto* actions = new QHBoxLayout;
        m_actionRow = actions;
        actions->addStretch(1);
        for (QPushButton* button : buttons) {
            actions->addWidget(button);
            m_button = button;
        }
        column->addSpacing(4);
        column->addLayout(actions);
    }
}

QWidget* KitchenOrderCard::_buildStatusChip(const QString& status) {
    auto* chip = new PillLabel(this);
    chip->setObjectName(QStringLiteral("statusChip"));
    chip->setText(kitchen::statusText(status));
    chip->setColors(statusColour(status), statusTint(status, 26), statusColour(status));
    return chip;
}

QList<QPushButton*> KitchenOrderCard::_buildActionButtons(const QString& status) {
    const std::optional<kitchen::ForwardStep> step = kitchen::forwardStep(status);
    if (!step) return {};
    QPushButton* button = nullptr;
    switch (step->kind) {
        case kitchen::ForwardStep::Kind::StartPreparing:
            button = new StepButton(&ColourRoles::warningAmber, &ColourRoles::onColour, {}, this);
            button->setObjectName(QStringLiteral("startPreparingButton"));
            break;
        case kitchen::ForwardStep::Kind::Ready:
            button = new StepButton(&ColourRoles::success, &ColourRoles::onColour, {}, this);
            button->setObjectName(QStringLiteral("readyButton"));
            break;
        case kitchen::ForwardStep::Kind::SentToService:
            button = new StepButton({}, &ColourRoles::accent, &ColourRoles::accent, this);
            button->setObjectName(QStringLiteral("sentToServiceButton"));
            break;
    }
    const QString next = step->status;
    connect(button, &QPushButton::clicked, this, [this, next] { Q_EMIT forwardRequested(next); });
    m_button = button;
    retranslate();
    return {button};
}

void KitchenOrderCard::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n || !m_button) return;
    const QString name = m_button->objectName();
    if (name == QLatin1String("startPreparingButton"))
        m_button->setText(l10n->startPreparingBtn());
    else if (name == QLatin1String("readyButton"))
        m_button->setText(l10n->readyBtn());
    else
        m_button->setText(l10n->sentToService());
}

void KitchenOrderCard::setBusy(bool busy) {
    if (!m_button || isBusy() == busy) return;
    // The button keeps the keyboard; the board ignores its taps until the outcome.
    m_button->setProperty("busy", busy);
    m_button->update();
    m_button->setCursor(busy ? Qt::BusyCursor : Qt::PointingHandCursor);
    if (!busy) {
        delete m_busy;
        m_busy = nullptr;
        return;
    }
    m_busy = new ProgressCircle(this, 20);
    m_busy->setObjectName(QStringLiteral("statusBusyProgress"));
    m_actionRow->insertWidget(m_actionRow->indexOf(m_button), m_busy);
    m_busy->show();
}

void KitchenOrderCard::paintEvent(QPaintEvent* event) {
    TintedCard::paintEvent(event);
    QPainter p(this);
    const QRect icon = m_tableIcon->geometry();
    p.drawPixmap(icon.topLeft(),
                 icons::pixmap(QStringLiteral("table_restaurant"), kTableIconSize,
                               palette().color(QPalette::WindowText), devicePixelRatioF()));
    const QRect divider = m_divider->geometry();
    const int y = divider.y() + divider.height() / 2;
    p.setPen(QPen(QColor(0, 0, 0, 30), 1));
    p.drawLine(divider.left(), y, divider.right(), y);
}

#include "ui/widgets.h"

#include <cmath>

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmapCache>
#include <QTextOption>
#include <QTimerEvent>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/icons.h"
#include "ui/styling.h"

namespace {

// A card's soft shadow, drawn as a few widening rounded outlines under it. A blurred shadow
// (QGraphicsDropShadowEffect) renders the card into an image and blurs it on every paint,
// which made a long list of cards slow to build and to scroll; this draws the card straight
// onto the screen.
class CardShadow : public QGraphicsEffect {
public:
    CardShadow(int elevation, QObject* parent)
        : QGraphicsEffect(parent),
          m_spread(qMax(2, 2 * elevation)),
          m_offset(elevation / 2.0 + 0.5) {}

protected:
    QRectF boundingRectFor(const QRectF& rect) const override {
        return rect.adjusted(-m_spread, -m_spread + m_offset, m_spread, m_spread + m_offset)
            .united(rect);
    }

    void draw(QPainter* painter) override {
        const QRectF card = sourceBoundingRect(Qt::LogicalCoordinates);
        if (card.width() < kPatchCard || card.height() < kPatchCard) {
            // Smaller than the patch's card: its rings are drawn straight.
            painter->save();
            drawRings(*painter, card.adjusted(0, m_offset, 0, m_offset));
            painter->restore();
            drawSource(painter);
            return;
        }
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap patch = shadowPatch(scale);
        // The rings' arcs share their centres, so between them the shadow does not change:
        // the patch's corners go to the card's corners and its middle lines stretch.
        const int s = m_spread;
        const int r = int(kRadius);
        const int whole = int(std::floor(m_offset));
        const QRectF target(card.left() - s, card.top() - s + whole, card.width() + 2 * s,
                            card.height() + 2 * s + 1);
        const qreal patchWidth = patch.width() / scale;
        const qreal patchHeight = patch.height() / scale;
        const qreal xs[] = {0, qreal(s + r + 1), qreal(s + r + 2), patchWidth};
        const qreal ys[] = {0, qreal(s + r + 1), qreal(s + r + 2), patchHeight};
        const qreal txs[] = {target.left(), target.left() + xs[1],
                             target.right() - (patchWidth - xs[2]), target.right()};
        const qreal tys[] = {target.top(), target.top() + ys[1],
                             target.bottom() - (patchHeight - ys[2]), target.bottom()};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const QRectF to(QPointF(txs[column], tys[row]),
                                QPointF(txs[column + 1], tys[row + 1]));
                if (to.width() <= 0 || to.height() <= 0) continue;
                const QRectF from(QPointF(xs[column] * scale, ys[row] * scale),
                                  QPointF(xs[column + 1] * scale, ys[row + 1] * scale));
                painter->drawPixmap(to, patch, from);
            }
        }
        drawSource(painter);
    }

private:
    // The shadow of a small card, drawn once for each spread, offset and scale: a few widening
    // rounded shapes, each adding a little darkness, deepest at the card's edge and fading
    // outwards. Its card is 2 px wider than its two corners; the part of the offset below a
    // whole pixel is drawn in, so the patch is placed on whole pixels.
    QPixmap shadowPatch(qreal scale) const {
        const qreal fraction = m_offset - std::floor(m_offset);
        const QString key =
            QStringLiteral("cardShadow/%1/%2/%3").arg(m_spread).arg(fraction).arg(scale);
        QPixmap patch;
        if (QPixmapCache::find(key, &patch)) return patch;
        const int inner = kPatchCard;
        const QSize size(2 * m_spread + inner, 2 * m_spread + inner + 1);
        patch = QPixmap(size * scale);
        patch.setDevicePixelRatio(scale);
        patch.fill(Qt::transparent);
        QPainter painter(&patch);
        drawRings(painter, QRectF(m_spread, m_spread + fraction, inner, inner));
        painter.end();
        QPixmapCache::insert(key, patch);
        return patch;
    }

    void drawRings(QPainter& painter, const QRectF& card) const {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, qMax(4, 40 / m_spread)));
        for (int ring = m_spread; ring >= 1; --ring)
            painter.drawRoundedRect(card.adjusted(-ring, -ring, ring, ring), kRadius + ring,
                                    kRadius + ring);
    }

    static constexpr qreal kRadius = 12;  // the cards' corners (the theme's style sheet)
    static constexpr int kPatchCard = 2 * int(kRadius) + 2;
    int m_spread;
    qreal m_offset;
};

// The title of a bar: set in the screen's direction and from its leading edge, whatever
// the direction of its own first letters ("🇺🇸 USD prices" under Arabic starts at the right,
// next to the back arrow).
class BarTitle : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange) alignToDirection();
    }
    void showEvent(QShowEvent* event) override {
        alignToDirection();
        QLabel::showEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect area = contentsRect();
        QTextOption option(alignment());
        option.setTextDirection(layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        p.setFont(font());
        p.setPen(palette().color(foregroundRole()));
        p.drawText(area, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()), option);
    }

private:
    void alignToDirection() {
        const Qt::Alignment wanted =
            Qt::AlignAbsolute | Qt::AlignVCenter |
            (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        if (alignment() != wanted) setAlignment(wanted);
    }
};

}  // namespace

Card::Card(QWidget* parent, int elevation) : QFrame(parent) {
    setAttribute(Qt::WA_StyledBackground);
    ui::installAccessibleNames();
    if (elevation > 0) setGraphicsEffect(new CardShadow(elevation, this));
}

namespace {
void paintText(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}
}  // namespace

void setTextColor(QWidget* widget, ColourRole role) {
    styling::restyle(
        widget, [widget, role] { paintText(widget, styling::theme().colours.*role); },
        styling::Part::textColour);
}

void setTextColor(QWidget* widget, const QColor& color) {
    // In place of a role it may have had.
    styling::restyle(
        widget, [widget, color] { paintText(widget, color); }, styling::Part::textColour);
}

ErrorBox::ErrorBox(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("errorBox"));
    setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(this, [=, this] {
        return QStringLiteral(
                   "QFrame#errorBox { background: %1; border: 1px solid %2;"
                   " border-radius: 8px; }")
            .arg(AppTheme::colours().dangerWash.name(), AppTheme::colours().dangerBorder.name());
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(
        icons::label(QStringLiteral("error_outline"), 20, &ColourRoles::dangerIcon, this), 0,
        Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("errorText"));
    m_text->setWordWrap(true);
    m_text->setFont(AppTheme::font(14));
    styling::setStyleSheet(m_text, [=] {
        return QStringLiteral("color: %1; background: transparent; border: none;")
            .arg(AppTheme::colours().dangerDark.name());
    });
    row->addWidget(m_text, 1);
    hide();
}

void ErrorBox::setMessage(const QString& message) {
    m_text->setText(message);
    setVisible(!message.isEmpty());
}

QString ErrorBox::message() const {
    return m_text->text();
}

AppBar::AppBar(const QString& title, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("appBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(56);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(8, 0, 8, 0);
    m_row->setSpacing(4);
    m_title = new BarTitle(title, this);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setFont(AppTheme::font(18, 600));
    m_row->addSpacing(8);
    m_row->addWidget(m_title, 1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(0);
    m_row->addLayout(m_actions);
}

void AppBar::setTitle(const QString& title) {
    m_title->setText(title);
}

QToolButton* AppBar::addBackButton() {
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    back->setIcon(icons::icon(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"),
                              &ColourRoles::text));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    ui::setActionText(back, &AppLocalizations::back);
    connect(back, &QToolButton::clicked, this, &AppBar::backClicked);
    m_row->insertWidget(0, back);
    return back;
}

QToolButton* AppBar::addAction(const QString& icon, const QString& toolTip,
                               const QString& objectName) {
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setIcon(icons::icon(icon, &ColourRoles::text));
    button->setIconSize(QSize(24, 24));
    ui::setActionText(button, toolTip);
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    m_actions->addWidget(button);
    return button;
}

ProgressCircle::ProgressCircle(QWidget* parent, int diameter, QColor color)
    : QWidget(parent),
      m_color(color.isValid() ? LookColour::fixed(color) : LookColour(&ColourRoles::accent)) {
    setObjectName(QStringLiteral("progressCircle"));
    setFixedSize(diameter, diameter);
}

QColor ProgressCircle::color() const {
    return m_color.isValid() ? m_color.current() : palette().color(QPalette::WindowText);
}

void ProgressCircle::showEvent(QShowEvent*) {
    if (!m_timer) m_timer = startTimer(16);
}

void ProgressCircle::hideEvent(QHideEvent*) {
    if (m_timer) killTimer(m_timer);
    m_timer = 0;
}

void ProgressCircle::timerEvent(QTimerEvent*) {
    m_angle = (m_angle + 6) % 360;
    update();
}

void ProgressCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color(), 4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawArc(rect().adjusted(3, 3, -3, -3), -m_angle * 16, 270 * 16);
}

QWidget* makePage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("page"));
    page->setAttribute(Qt::WA_StyledBackground);
    return page;
}

/*
 * Draws two small widgets by hand: a pill with an optional icon and a text, and a rounded card
 * with a tint that can report clicks. The pill's setters store a value and ask for a new layout
 * where the size may change; sizeHint and paintEvent then work from the same paddings and icon
 * size and must stay in step. Text widths come from one cache shared by all pills. The card turns
 * a mouse click or a handled key into the same clicked signal.
 */
#include "features/floor/presentation/widgets/pill_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/theme/app_theme.h"
#include "ui/icons.h"
#include "ui/tap_card.h"

namespace {
constexpr int kPadX = 10;
constexpr int kPadY = 4;
constexpr int kIconGap = 4;

// A board shows the same few statuses on hundreds of chips, and measuring a text shapes
// it: each text is measured once per font.
struct MeasuredText {
    QFont font;
    // Part of the key because the same font can give another width on a screen of another density.
    int dpi;
    QString text;
    bool operator==(const MeasuredText&) const = default;
};

size_t qHash(const MeasuredText& m, size_t seed = 0) {
    return qHashMulti(seed, m.font, m.dpi, m.text);
}

QHash<MeasuredText, int>& measuredWidths() {
    static QHash<MeasuredText, int> widths;
    return widths;
}

// An upper limit for the cache, as texts that keep changing would otherwise make it grow without
// end.
constexpr qsizetype kMeasuredWidthsKept = 1024;

}  // namespace

PillLabel::PillLabel(QWidget* parent) : QWidget(parent) {
    // Fixed both ways: a layout gives the pill exactly its sizeHint, so a change of text, icon or
    // font size has to call updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(AppTheme::font(m_pixelSize, 600));
}

void PillLabel::setText(const QString& text) {
    m_text = text;
    // Drawn, not a label: it says its text by its name (a card reads it with its title).
    setAccessibleName(text);
    updateGeometry();
    update();
}

void PillLabel::setIcon(const QString& icon) {
    m_icon = icon;
    updateGeometry();
    update();
}

void PillLabel::setColors(LookColour border, LookColour fill, LookColour foreground) {
    m_border = std::move(border);
    m_fill = std::move(fill);
    m_foreground = std::move(foreground);
    // Colours do not affect the size, so a repaint is enough.
    update();
}

void PillLabel::setPixelSize(int size) {
    m_pixelSize = size;
    setFont(AppTheme::font(size, 600));
    updateGeometry();
}

int PillLabel::textWidth() const {
    auto& known = measuredWidths();
    const MeasuredText key{font(), logicalDpiY(), m_text};
    if (auto found = known.constFind(key); found != known.constEnd()) return *found;
    const int width = QFontMetrics(font()).horizontalAdvance(m_text);
    // The whole cache is dropped when full, not its oldest entry. It holds at most 1024 widths,
    // and texts still in use are simply measured again.
    if (known.size() >= kMeasuredWidthsKept) known.clear();
    known.insert(key, width);
    return width;
}

void PillLabel::changeEvent(QEvent* event) {
    // Fonts installed or removed: a text may now measure otherwise.
    if (event->type() == QEvent::ApplicationFontChange) measuredWidths().clear();
    QWidget::changeEvent(event);
}

// With a pixel size of 12, a text 40 wide and an icon, the width is 40 + 20 for the paddings + 14
// for the icon + 4 for the gap = 78. The height follows the taller of font and icon, whether or
// not an icon is set.
QSize PillLabel::sizeHint() const {
    const QFontMetrics fm(font());
    int w = textWidth() + 2 * kPadX;
    if (!m_icon.isEmpty()) w += m_pixelSize + 2 + kIconGap;
    return {w, qMax(fm.height(), m_pixelSize + 2) + 2 * kPadY};
}

void PillLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel, so that the 1 pixel border, which is centred on the path, is not
    // cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor foreground = m_foreground.current();
    p.setPen(QPen(m_border.current(), 1));
    p.setBrush(m_fill.current());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = kPadX;
    const int iconSize = m_pixelSize + 2;
    // In the example of 78 the icon starts at 10 and the text at 10 + 14 + 4 = 28, which leaves
    // the text exactly its 40. Right to left, the icon starts at 78 - 10 - 14 = 54 and the text
    // ends before it.
    QRect textRect(kPadX, 0, width() - 2 * kPadX, height());
    if (!m_icon.isEmpty()) {
        const int ix = rtl ? width() - kPadX - iconSize : x;
        p.drawPixmap(ix, (height() - iconSize) / 2,
                     icons::pixmap(m_icon, iconSize, foreground, devicePixelRatioF()));
        if (rtl)
            textRect.setRight(ix - kIconGap);
        else
            textRect.setLeft(x + iconSize + kIconGap);
    }
    p.setPen(foreground);
    p.setFont(font());
    // Logical alignment: the painter mirrors it on a right-to-left page.
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

TintedCard::TintedCard(QWidget* parent) : QWidget(parent) {}

void TintedCard::setTint(LookColour tint) {
    m_tint = std::move(tint);
    update();
}

void TintedCard::setOutline(LookColour outline) {
    m_outline = std::move(outline);
    update();
}

void TintedCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Without an outline set there is no pen, and only the tint is drawn.
    p.setPen(m_outline.isValid() ? QPen(m_outline.current(), 1) : Qt::NoPen);
    p.setBrush(m_tint.current());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Adds the hand cursor, the keyboard focus and, through m_tappable, the keys. The mouse handlers
// do not look at that flag.
void TintedCard::setTappable() {
    m_tappable = true;
    setCursor(Qt::PointingHandCursor);
    tapcard::makeFocusable(this);
}

void TintedCard::keyPressEvent(QKeyEvent* event) {
    // A key that was used stops here; others go on to QWidget, which lets the parent have them.
    if (m_tappable && tapcard::keyPress(this, event, [this] { Q_EMIT clicked(); })) return;
    QWidget::keyPressEvent(event);
}

void TintedCard::mousePressEvent(QMouseEvent* event) {
    // Pressing another button while the left one is held sets this to false and so gives up the
    // click.
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TintedCard::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    // Both the press and the release must be on the card: sliding off before letting go cancels
    // the click.
    if (m_pressed && event->button() == Qt::LeftButton && inside) Q_EMIT clicked();
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}

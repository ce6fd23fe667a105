#include "ui/switch.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

#include "core/theme/app_theme.h"

namespace {
constexpr int trackWidth = 40;
constexpr int trackHeight = 22;
constexpr int margin = 3;  // room for the focus ring
}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) {
        if (!m_busy) Q_EMIT switched(checked);
    });
}

void ToggleSwitch::setOnColor(LookColour color) {
    m_onColor = std::move(color);
    update();
}

void ToggleSwitch::setBusy(bool busy) {
    m_busy = busy;
    setCursor(busy ? Qt::BusyCursor : Qt::PointingHandCursor);
    update();
}

QSize ToggleSwitch::sizeHint() const {
    return {trackWidth + 2 * margin, trackHeight + 2 * margin};
}

QSize ToggleSwitch::minimumSizeHint() const {
    return sizeHint();
}

bool ToggleSwitch::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void ToggleSwitch::nextCheckState() {
    // A busy switch keeps what it shows until its owner sets the answer.
    if (!m_busy) QAbstractButton::nextCheckState();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(QPointF((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0),
                       QSizeF(trackWidth, trackHeight));
    const bool on = isChecked();
    const QPalette& pal = palette();
    // The look shown, not the palette's window: a palette may have been set before a change
    // of the look.
    const ThemeData& look = AppTheme::shown();
    QColor trackColor =
        on ? (m_onColor.isValid() ? m_onColor.current() : look.palette.color(QPalette::Highlight))
           : (look.dark ? look.colours.mutedDisabledNight : look.colours.mutedDisabled);
    if (!isEnabled() || m_busy) trackColor.setAlphaF(0.5);

    if (hasFocus()) {
        QColor ring = pal.color(QPalette::Highlight);
        ring.setAlphaF(0.35);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), trackHeight / 2.0 + 2,
                          trackHeight / 2.0 + 2);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);

    // The thumb sits at the end the switch points to; in right-to-left layouts "on" is left.
    const qreal d = trackHeight - 6;
    const bool atRight = on != (layoutDirection() == Qt::RightToLeft);
    const qreal x = atRight ? track.right() - 3 - d : track.left() + 3;
    p.setBrush(QColor(Qt::white));
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
}

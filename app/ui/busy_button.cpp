#include "ui/busy_button.h"

#include <QPainter>

BusyButton::BusyButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setProperty("raised", true);
    setCursor(Qt::PointingHandCursor);
    m_spin.setInterval(16);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void BusyButton::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    // Keep the look of an enabled button while busy, but take no clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    setFocusPolicy(busy ? Qt::NoFocus : Qt::StrongFocus);
    if (busy) {
        m_text = text();
        setText(QString());
        m_spin.start();
    } else {
        m_spin.stop();
        setText(m_text);
    }
    update();
}

void BusyButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!m_busy) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int d = 20;
    const QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    // In the text's colour of the button's state: seen on the button's fill, also when the
    // button is disabled while it works (a grey fill).
    QPen pen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText),
        2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

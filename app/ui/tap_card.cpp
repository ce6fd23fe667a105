#include "ui/tap_card.h"

#include <QKeyEvent>
#include <QMouseEvent>

TapCard::TapCard(QWidget* parent, int elevation) : Card(parent, elevation) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

TapCard::TapCard(std::function<void()> onTap, QWidget* parent, int elevation)
    : TapCard(parent, elevation) {
    if (onTap) connect(this, &TapCard::tapped, this, std::move(onTap));
}

void TapCard::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TapCard::mouseReleaseEvent(QMouseEvent* event) {
    // A press that left the card before its release is no tap.
    const bool tap = m_pressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap) Q_EMIT tapped();
}

void TapCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        return;
    }
    Card::keyPressEvent(event);
}

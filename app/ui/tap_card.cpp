/*
 * Makes cards work like buttons for mouse and keyboard. A card is marked with a dynamic property,
 * and that mark is how arrow keys find other cards to move to, whatever their class. keyPress()
 * turns Enter and Space into a tap and an arrow into a focus move, and returns false for keys it
 * leaves to the caller. TapCard joins this to its mouse handling, so both ways end in the tapped()
 * signal.
 */
#include "ui/tap_card.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>

#include <limits>

#include "ui/overlay.h"

namespace {

constexpr char kCardStop[] = "_cardStop";

// What the arrow keys stay within: the list or grid the card scrolls in, or else its layer
// or its window.
QWidget* moveScope(QWidget* card) {
    for (QWidget* up = card->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            // The scrolled content is returned rather than the area, so cards scrolled out of
            // sight still count as neighbours.
            if (area->widget() && area->widget()->isAncestorOf(card)) return area->widget();
        }
        if (qobject_cast<Overlay*>(up) || up->isWindow()) return up;
    }
    return card->window();
}

bool isArrow(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// The card nearest to `from` that lies wholly past its middle in the arrow's direction:
// first the nearest line (row or column) that way, then the one most in line with it.
QWidget* neighbour(QWidget* from, int key) {
    QWidget* scope = moveScope(from);
    // Cards may have different parents, so positions are compared in the scope's coordinates.
    const QRect at(from->mapTo(scope, QPoint(0, 0)), from->size());
    const QPoint middle = at.center();
    QWidget* best = nullptr;
    qint64 bestScore = std::numeric_limits<qint64>::max();
    const auto cards = scope->findChildren<QWidget*>();
    for (QWidget* card : cards) {
        if (card == from || !card->property(kCardStop).toBool() || !card->isVisibleTo(scope) ||
            !card->isEnabled() || !(card->focusPolicy() & Qt::TabFocus))
            continue;
        const QRect other(card->mapTo(scope, QPoint(0, 0)), card->size());
        int along = 0;
        int across = 0;
        switch (key) {
            case Qt::Key_Down:
                // Measured from the middle, not the edge, so a card that slightly overlaps this
                // one still counts as below it. `along` is then negative and is taken as 0 in the
                // score.
                if (other.top() < middle.y()) continue;
                along = other.top() - at.bottom();
                across = qAbs(other.center().x() - middle.x());
                break;
            case Qt::Key_Up:
                if (other.bottom() > middle.y()) continue;
                along = at.top() - other.bottom();
                across = qAbs(other.center().x() - middle.x());
                break;
            case Qt::Key_Right:
                if (other.left() < middle.x()) continue;
                along = other.left() - at.right();
                across = qAbs(other.center().y() - middle.y());
                break;
            case Qt::Key_Left:
                if (other.right() > middle.x()) continue;
                along = at.left() - other.right();
                across = qAbs(other.center().y() - middle.y());
                break;
            default:
                return nullptr;
        }
        // Distance in the arrow's direction weighs four times the sideways offset: a card 9 away
        // and 110 to the side scores 146 and beats one 40 away straight ahead, which scores 160.
        // On a tie the card found first stays.
        const qint64 score = qint64(qMax(along, 0)) * 4 + across;
        if (score < bestScore) {
            bestScore = score;
            best = card;
        }
    }
    return best;
}

}  // namespace

namespace tapcard {

void makeFocusable(QWidget* card) {
    // Tab focus only: a click on the card does not move the keyboard to it.
    card->setFocusPolicy(Qt::TabFocus);
    card->setProperty(kCardStop, true);
}

bool isFocusableCard(const QObject* widget) {
    return widget && widget->property(kCardStop).toBool();
}

bool keyPress(QWidget* card, QKeyEvent* event, const std::function<void()>& tap) {
    const int key = event->key();
    // The keypad flag is dropped so that the keypad's Enter and arrows work too; with Shift, Ctrl
    // or another modifier the key is not handled here.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // A held key taps once; its repeats are still consumed, so they do not reach a parent.
        if (!event->isAutoRepeat() && tap) tap();
        event->accept();
        return true;
    }
    if (!isArrow(key)) return false;
    QWidget* next = neighbour(card, key);
    // At the edge of the scope the arrow stays unhandled and the caller may pass it on.
    if (!next) return false;
    // Shown as Tab would show it: with the ring, and scrolled into view whole.
    next->setFocus(Qt::TabFocusReason);
    // Only the innermost scroll area holding the card is scrolled, with 8 pixels kept free above
    // and below.
    for (QWidget* up = next->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            if (area->widget() && area->widget()->isAncestorOf(next)) {
                area->ensureWidgetVisible(next, 0, 8);
                break;
            }
        }
    }
    event->accept();
    return true;
}

}  // namespace tapcard

TapCard::TapCard(QWidget* parent, int elevation) : Card(parent, elevation) {
    setCursor(Qt::PointingHandCursor);
    tapcard::makeFocusable(this);
}

TapCard::TapCard(std::function<void()> onTap, QWidget* parent, int elevation)
    : TapCard(parent, elevation) {
    // An empty function is not connected, as calling it on a tap would throw. The signal can still
    // be connected elsewhere.
    if (onTap) connect(this, &TapCard::tapped, this, std::move(onTap));
}

void TapCard::mousePressEvent(QMouseEvent* event) {
    // Pressing another button clears the flag, so a left press followed by a right one gives no
    // tap.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TapCard::mouseReleaseEvent(QMouseEvent* event) {
    // A press that left the card before its release is no tap.
    const bool tap = m_pressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    // Cleared before the signal, so a slot that runs its own event loop finds no press pending.
    m_pressed = false;
    event->accept();
    if (tap) Q_EMIT tapped();
}

void TapCard::keyPressEvent(QKeyEvent* event) {
    // What keyPress() refuses, such as an arrow with no card that way, goes on to the base class.
    if (tapcard::keyPress(this, event, [this] { Q_EMIT tapped(); })) return;
    Card::keyPressEvent(event);
}

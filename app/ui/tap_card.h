#pragma once

#include <functional>

#include "ui/widgets.h"

class QKeyEvent;

// A card that opens something: a click on it (not on a button inside it) or Enter or Space
// while the keyboard is on it reports `tapped()`. Tab reaches it, the focus ring shows where
// the keyboard is, and in a grid or a list of such cards the arrow keys move to the next card
// that way, as the cards lie on the screen (in a right-to-left grid, Left goes to the card
// that follows).
// A screen reader says the card's title and state: the texts shown on it, or its accessible
// name where one is set.
//
//   auto* card = new TapCard(column);
//   connect(card, &TapCard::tapped, this, [this, id] { open(id); });
class TapCard : public Card {
    Q_OBJECT
public:
    explicit TapCard(QWidget* parent = nullptr, int elevation = 2);
    // The same with `onTap` run on every tap.
    explicit TapCard(std::function<void()> onTap, QWidget* parent = nullptr, int elevation = 2);

Q_SIGNALS:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_pressed = false;
};

// The keys of TapCard for a card that paints itself some other way (a tinted table tile).
namespace tapcard {

// Tab reaches `card`, and the arrow keys of the cards around it reach it too.
void makeFocusable(QWidget* card);
// Enter and Space run `tap`; an arrow key moves the keyboard to the nearest card made
// focusable here that lies that way in the same list or grid. True when the key was taken:
// an arrow with no card that way goes on to the list (which scrolls).
bool keyPress(QWidget* card, QKeyEvent* event, const std::function<void()>& tap);
// Whether `widget` is a card made focusable here (a TapCard, or a card that paints itself).
bool isFocusableCard(const QObject* widget);

}  // namespace tapcard

#pragma once

#include <functional>

#include "ui/widgets.h"

// A card that opens something: a click on it (not on a button inside it) or Enter or Space
// while the keyboard is on it reports `tapped()`. Tab reaches it, and the focus ring shows
// where the keyboard is. A screen reader says the card's title and state: the texts shown on it,
// or its accessible name where one is set.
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

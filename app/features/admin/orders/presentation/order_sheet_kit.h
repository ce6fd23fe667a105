#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The pieces the order sheet, its line cards and its picker are made of.
namespace ordersheet {

// The sheet's colours in the look shown now.
struct Colours {
    QColor card;       // a product card
    QColor lineCard;   // an order line, a shade off the sheet's surface
    QColor border;     // a card's thin border, the footer's rule
    QColor secondary;  // prices, the waiter's name, the tabs
    QColor muted;      // the empty basket
};
Colours colours();

// A rounded label tinted in `color`, its text in `color`.
QLabel* pill(const QString& text, const QColor& color, QWidget* parent, const QString& objectName);

// A full button filled with `color`, white text.
QPushButton* filledButton(const QString& text, const QColor& color, const QString& objectName,
                          QWidget* parent);

// A round icon button (the quantity steppers).
QPushButton* roundButton(const QString& icon, const QColor& iconColor, const QString& background,
                         const QString& objectName, QWidget* parent);

// Lets presses through the children of a button or card to the button or card itself.
void passClicksThrough(QWidget* widget);

}  // namespace ordersheet

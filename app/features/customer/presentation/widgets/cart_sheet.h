#pragma once

#include <QList>
#include <QPushButton>
#include <QWidget>

class AppLocalizations;
class BusyButton;
class GuestCart;
class QLabel;
class QToolButton;
struct ThemeData;

// The guest's cart button, floating over the menu: a cart with the item count on a badge,
// and the total.
class CartButton : public QPushButton {
    Q_OBJECT
public:
    explicit CartButton(QWidget* parent);

    void setFigures(qint64 count, double amount);

private:
    QLabel* m_badge;
    QLabel* m_total;
};

// The cart as the sheet shows it: its title and total, a line per product with its price
// and the minus and plus buttons, and the order button. It shows the cart as it was when it
// was made; the menu makes it anew on every change.
class CartSheet : public QWidget {
    Q_OBJECT
public:
    CartSheet(const GuestCart& cart, bool submitting, const AppLocalizations* l10n,
              const ThemeData& theme);

    // While an order is on its way the order button turns busy and the lines rest.
    void setSubmitting(bool submitting);
    void retranslate(const AppLocalizations* l10n);

Q_SIGNALS:
    // The person pressed the plus (+1) or the minus (-1) of a line.
    void lineChanged(int line, int delta);
    void placeOrderRequested();

private:
    QWidget* buildLine(const GuestCart& cart, int line, const ThemeData& theme, QWidget* parent);

    BusyButton* m_placeOrder = nullptr;
    QList<QToolButton*> m_lineButtons;
};

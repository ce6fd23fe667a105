#pragma once

#include <QFrame>
#include <QString>

#include <functional>

#include "ui/widgets.h"

class QLabel;
class QMenu;
class QToolButton;

// A card that reports a tap on itself (not on the buttons inside it).
class TappableCard : public Card {
    Q_OBJECT
public:
    explicit TappableCard(QWidget* parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_pressed = false;
};

// Puts a label's text at the leading edge of the screen's direction, also when the text is
// in another script (a Turkish name under Arabic).
void alignLeading(QLabel* label);

// The three-dot button of a card with its two entries, "edit" and "delete" (red).
QToolButton* editDeleteMenu(QWidget* parent, const QString& objectName, const QString& editText,
                            const QString& deleteText, std::function<void()> onEdit,
                            std::function<void()> onDelete);

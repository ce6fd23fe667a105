#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>

#include <functional>

#include "ui/widgets.h"

class PlainLabel;
class QLabel;
class BusyButton;
class QWidget;

// Small pieces that the menu screens of the administrator share beside the admin widgets:
// cards that open something, the round add button, the forms' labels and buttons.
namespace menuwidgets {

// A card that runs `onTap` when clicked (outside any button it holds).
class TapCard : public Card {
    Q_OBJECT
public:
    explicit TapCard(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

// The round indigo add button that floats over a page's lower trailing corner; it keeps
// its place when the page is resized.
class FloatingAddButton : public QToolButton {
    Q_OBJECT
public:
    explicit FloatingAddButton(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

// Outside text (a name, a description) shown as typed, starting at the leading edge of the
// screen's direction whatever the script of the text: a Turkish name under Arabic still
// lines up on the right.
PlainLabel* leadingLabel(const QString& text, QWidget* parent);
// The same for a label that exists: from now on it starts at the leading edge.
void alignLeading(QLabel* label);
// A rate such as "+%10" kept in that order in a right-to-left screen.
QString leftToRight(const QString& text);

// A centred grey text for an empty list.
QLabel* emptyText(const QString& text, const QString& objectName, QWidget* parent);
// A full-width raised button in one colour that can show it is busy (the forms' green
// save button).
BusyButton* wideButton(const QString& text, const QColor& color, const QString& objectName,
                       QWidget* parent);
// The style of a percentage slider whose filled part and thumb take `color`.
QString sliderStyle(const QColor& color);

// A label over a field of a form.
QLabel* fieldLabel(const QString& text, QWidget* parent);

}  // namespace menuwidgets

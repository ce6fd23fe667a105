#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>

#include "core/theme/colour_roles.h"

class BusyButton;
class QWidget;

// Small pieces that the menu screens of the administrator share beside the admin widgets:
// the round add button, the forms' buttons and sliders.
namespace menuwidgets {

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

// A rate such as "+%10" kept in that order in a right-to-left screen.
QString leftToRight(const QString& text);

// A full-width raised button in one colour that can show it is busy (the forms' green
// save button).
BusyButton* wideButton(const QString& text, ColourRole colour, const QString& objectName,
                       QWidget* parent);
// The style of a percentage slider whose filled part and thumb take `color`.
QString sliderStyle(const QColor& color);

}  // namespace menuwidgets

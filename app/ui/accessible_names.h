#pragma once

#include <QString>

#include <functional>

class AppLocalizations;
class QAbstractButton;
class QAbstractSlider;
class QBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

// What a screen reader says for the kit's controls. Qt's own reading names a button by its
// text and a field by a label that is its buddy, and a control without either stays silent;
// a tool tip is only its description.
namespace ui {

// The action of a control that shows no text of its own (an icon-only button): the tool tip
// it shows on hover and the name a screen reader says are this one text. Called again with
// the new text on a language change.
void setActionText(QWidget* control, const QString& text);
// The same with a text of the language tables, set again on every language change: for a
// control whose screen sets no texts of its own (the kit's bars).
using UiText = QString (AppLocalizations::*)() const;
void setActionText(QWidget* control, UiText text);

// The name a screen reader says for a control that shows its text elsewhere (a tab bar, by
// what its tabs choose among), set again on every language change; no tool tip.
void setSpokenName(QWidget* control, UiText text);

// Marks `row` as a row of a list showing `name` (a table's, a person's): each button on it
// reads its action and then the row ("Düzenle — Masa 3"), so that the rows' buttons read
// apart. A button whose name already says the row keeps it.
void setRowName(QWidget* row, const QString& name);

// Makes a tool button whose menu is made on its first press read as a menu button with that
// menu in the tree: `makeMenu` names its invokable method that makes (or gives) the menu.
void markAsMenuButton(QToolButton* button, const char* makeMenu);

// Makes a control of its own making that a press acts on (a photo area that takes Space and
// Enter) read as a button, pressed as Space presses it.
void markAsButton(QWidget* control);

// Gives `holder`, which holds `row` and controls of its own for it (a drag handle), the
// row's name: those controls say the row too.
void shareRowName(QWidget* holder, const QWidget* row);

// Marks `control` as one of several choices, chosen or not: a card reads as a radio button,
// checked while chosen; a page tab (markAsPageTab) that is no checkable button reads selected.
void setChosen(QWidget* control, bool chosen);

// Makes a bottom-bar destination read as a page tab, selected while it is checked, instead
// of a check box.
void markAsPageTab(QAbstractButton* button);
// Tells an assistive technology that the page tab's selection changed.
void notifyPageTabSelection(QAbstractButton* button);

// A slider whose positions stand for values `step` apart (the rate in steps of 5 per cent)
// reports the value it sets and reads it as `say` writes it ("+%10").
void setValueText(QAbstractSlider* slider, int step, std::function<QString(int value)> say);

// A control that shows what it holds only as a tool tip (a guest's note behind an icon):
// Tab reaches it, and the tip shows while it has the keyboard.
void showToolTipOnFocus(QWidget* control);

// A form's row: `label` names `field` (its buddy, laid beside it under the same holder), and
// the name follows the label's text.
void labelFor(QLabel* label, QWidget* field);
// The same, laying the label and then the field into `column`.
void formRow(QBoxLayout* column, QLabel* label, QWidget* field);

// Lets the kit's cards and page tabs speak as above: a card without a name of its own says
// the texts shown on it (its title and state), in the order they are read. Run by the
// makers of those controls, once the application exists; later calls do nothing.
void installAccessibleNames();

}  // namespace ui

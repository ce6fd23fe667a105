#pragma once

#include <QAccessibleWidget>
#include <QString>
#include <QVariant>

#include <functional>

class QLabel;
class QObject;
class QWidget;

// The kit's readings of its controls, one file per family of controls: the buttons and
// cards (accessible_buttons), the choices (accessible_choices: drop-downs, tab bars,
// sliders) and the layers and panes (accessible_layers). For ui/accessible_names, which
// installs them; screens use accessible_names.h.
namespace accessiblereadings {

// What the kit marks on a control, read by its readings.
inline constexpr char kPageTabProperty[] = "accessiblePageTab";
inline constexpr char kChosenProperty[] = "_accessibleChosen";
inline constexpr char kButtonProperty[] = "_accessibleButton";
inline constexpr char kRowNameProperty[] = "_accessibleRowName";
inline constexpr char kMenuMakerProperty[] = "_accessibleMenuMaker";
inline constexpr char kValueTextProperty[] = "_accessibleValueText";

// A text without the marks of its shortcut letter ("&Kaydet" -> "Kaydet").
QString withoutMnemonic(QString text);
// A label's text as it reads, without markup.
QString labelText(const QLabel* label);
// A label that shows a text, or will once its screen sets its texts; not a picture.
bool isTextLabel(const QLabel* label);
// Whether a choice (ui::setChosen) is chosen; invalid for a control that is no choice.
QVariant chosenOf(const QWidget* control);
// The texts shown on `card`, in the order they were laid in: its title first, then its state
// and details. A text inside a control of its own (a button on the card) names that control,
// not the card.
QString shownTexts(const QWidget* card);
// The text of the label that names `control` (its buddy), or nothing.
QString buddyText(const QWidget* control);
// Whether `control` lies in a row marked with ui::setRowName, and the row's name.
bool inRow(const QWidget* control);
QString rowNameOf(const QWidget* control);
// The title a layer shows: a dialog's own, or the first title on a sheet's content (its
// header's), else its first text.
QString layerTitle(const QWidget* layer);
// Drops what the toolkit read of `control` so far (it reads a control as soon as it is
// named, which may be before the kit marked it): the next reading is the kit's.
void readAgain(QWidget* control);

// Marks a reading as the kit's, so that it is not dropped as the toolkit's.
class KitReading {
public:
    virtual ~KitReading() = default;
};

// The shared part of the kit's readings: a control that is pressed as a whole.
class PressableAccessible : public QAccessibleWidget, public KitReading {
public:
    PressableAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

protected:
    virtual void press() = 0;
};

// What a slider's value reads as (ui::setValueText), kept on the slider.
class ValueText : public QObject {
public:
    ValueText(QObject* slider, std::function<QString(int)> say);
    QString text(int value) const { return m_say(value); }

private:
    std::function<QString(int)> m_say;
};

// Each family's reading of `object`, or null when it is none of the family's.
QAccessibleInterface* buttonReading(const QString& className, QObject* object);
QAccessibleInterface* choiceReading(QObject* object);
QAccessibleInterface* layerReading(QObject* object);

}  // namespace accessiblereadings

#include "ui/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringList>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <functional>

#include "l10n/app_localizations.h"
#include "ui/accessible_readings.h"
#include "ui/dialog.h"
#include "ui/focus_return.h"
#include "ui/overlay.h"
#include "ui/scroll_column.h"
#include "ui/tap_card.h"

namespace {

using namespace accessiblereadings;

constexpr char kKeeperName[] = "actionTextKeeper";

void showActionText(QWidget* control, const QString& text) {
    control->setToolTip(text);
    control->setAccessibleName(text);
}

void dropKeptText(QWidget* control) {
    for (QObject* old :
         control->findChildren<QObject*>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly))
        delete old;
}

// Sets a control's action text from the language tables now and on every language change.
class ActionTextKeeper : public QObject {
public:
    ActionTextKeeper(QWidget* control, ui::UiText text, bool toolTip)
        : QObject(control), m_text(text), m_toolTip(toolTip) {
        setObjectName(QLatin1String(kKeeperName));
        control->installEventFilter(this);
        apply(control);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) apply(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void apply(QWidget* control) const {
        const AppLocalizations* l10n = AppLocalizations::of(control);
        if (!l10n) return;
        const QString text = (l10n->*m_text)();
        if (m_toolTip) control->setToolTip(text);
        control->setAccessibleName(text);
    }

    ui::UiText m_text;
    bool m_toolTip;
};

QAccessibleInterface* kitInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (QAccessibleInterface* reading = buttonReading(className, object)) return reading;
    // A card that is no control reads as the toolkit reads a frame.
    if (className == QLatin1String("Card")) return nullptr;
    if (QAccessibleInterface* reading = choiceReading(object)) return reading;
    return layerReading(object);
}

}  // namespace

namespace ui {

void setActionText(QWidget* control, const QString& text) {
    // A text of the screen's own replaces one the kit keeps in step with the language.
    dropKeptText(control);
    showActionText(control, text);
}

void setActionText(QWidget* control, UiText text) {
    dropKeptText(control);
    new ActionTextKeeper(control, text, true);
}

void setSpokenName(QWidget* control, UiText text) {
    dropKeptText(control);
    new ActionTextKeeper(control, text, false);
}

void setRowName(QWidget* row, const QString& name) {
    installAccessibleNames();
    row->setProperty(kRowNameProperty, name.simplified());
    // A control made before it lay in the row (a stepper built on its own) has been read
    // already, as a control of no row (the toolkit reads a control as soon as it is named):
    // it is read again.
    for (QWidget* control : row->findChildren<QWidget*>()) {
        const bool rowControl =
            qobject_cast<QAbstractButton*>(control) ||
            (qobject_cast<QLabel*>(control) && (control->focusPolicy() & Qt::TabFocus));
        if (!rowControl) continue;
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(control);
        if (reading && !dynamic_cast<KitReading*>(reading))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(reading));
    }
}

void shareRowName(QWidget* holder, const QWidget* row) {
    const QVariant name = row->property(kRowNameProperty);
    if (name.isValid()) setRowName(holder, name.toString());
}

void markAsMenuButton(QToolButton* button, const char* makeMenu) {
    installAccessibleNames();
    button->setProperty(kMenuMakerProperty, QByteArray(makeMenu));
    readAgain(button);
}

void markAsButton(QWidget* control) {
    installAccessibleNames();
    control->setProperty(kButtonProperty, true);
    readAgain(control);
}

void setChosen(QWidget* control, bool chosen) {
    installAccessibleNames();
    const QVariant before = control->property(kChosenProperty);
    control->setProperty(kChosenProperty, chosen);
    // A card read before it was a choice reads as one from now on.
    if (!before.isValid()) readAgain(control);
    if (before == QVariant(chosen) || !QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.checked = true;
    changed.selected = true;
    QAccessibleStateChangeEvent event(control, changed);
    QAccessible::updateAccessibility(&event);
}

void setValueText(QAbstractSlider* slider, int step, std::function<QString(int value)> say) {
    installAccessibleNames();
    for (QObject* child : slider->children())
        if (dynamic_cast<ValueText*>(child)) delete child;
    new ValueText(slider, std::move(say));
    slider->setProperty(kValueTextProperty, step);
    readAgain(slider);
}

void showToolTipOnFocus(QWidget* control) {
    // The tip shows while the control has the keyboard, as it does under the pointer.
    class TipOnFocus : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* control = static_cast<QWidget*>(watched);
            if (event->type() == QEvent::FocusIn)
                QToolTip::showText(control->mapToGlobal(QPoint(0, control->height())),
                                   control->toolTip(), control);
            else if (event->type() == QEvent::FocusOut)
                QToolTip::hideText();
            return false;
        }
    };
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(new TipOnFocus(control));
}

void labelFor(QLabel* label, QWidget* field) {
    label->setBuddy(field);
    // A field read before it had its label reads by it from now on.
    readAgain(field);
}

void formRow(QBoxLayout* column, QLabel* label, QWidget* field) {
    column->addWidget(label);
    column->addWidget(field);
    labelFor(label, field);
}

void markAsPageTab(QAbstractButton* button) {
    installAccessibleNames();
    button->setProperty(kPageTabProperty, true);
}

void notifyPageTabSelection(QAbstractButton* button) {
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

void installAccessibleNames() {
    // Where the keyboard was is kept from now on, for the layers to give it back to.
    focusreturn::trackFocus();
    // The factories installed last are asked first, so this one has to come after the
    // toolkit's own, which the application installs as it starts.
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    QAccessible::installFactory(&kitInterface);
    installScrollPanes();
}

}  // namespace ui

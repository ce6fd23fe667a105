/*
 * Tells assistive technology what drop-downs, tab bars and value sliders are called, what they
 * hold and how to change them. choiceReading() picks the reading by the widget's type. Names,
 * states and values are read from the live widget at each request, and changes go through the
 * widget's own setters. A tab has no QObject behind it, so the bar's reading creates an interface
 * for each tab asked for, registers it with Qt and remembers its id until the reading itself is
 * destroyed.
 */
#include "ui/accessible_readings.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QComboBox>
#include <QHash>
#include <QPointer>
#include <QTabBar>
#include <QWindow>

// The kit's readings of choices: drop-downs, tab bars and their tabs, and sliders whose
// positions stand for other values.

namespace accessiblereadings {

namespace {

// A drop-down: named by its label, its choice as its value. The toolkit's own reading on this
// system names it by the choice shown, so "Rol" read as "Garson".
class ComboAccessible : public PressableAccessible {
public:
    explicit ComboAccessible(QComboBox* box) : PressableAccessible(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        // The accessible name wins over the label's text. With neither, the name stays empty and
        // the choice is not put in its place, as it is already reported as the value.
        if (t == QAccessible::Name) {
            QString name = widget()->accessibleName();
            if (name.isEmpty()) name = buddyText(widget());
            return name;
        }
        if (t == QAccessible::Value) return box()->currentText();
        return PressableAccessible::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = PressableAccessible::state();
        state.expandable = true;
        state.expanded = box()->view() && box()->view()->isVisible();
        state.editable = box()->isEditable();
        return state;
    }
    // Its list of choices, as the toolkit's reading has it.
    int childCount() const override { return box()->view() ? 1 : 0; }
    // The popup's list view is the one child, so an index other than 0 has none.
    QAccessibleInterface* child(int index) const override {
        return index == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view())
                                           : nullptr;
    }
    // Compares the objects behind the interfaces, not the interface pointers.
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && box()->view() && child->object() == box()->view() ? 0 : -1;
    }

protected:
    // Pressing only opens the list; the choice is then made in the list, which is reached as the
    // child.
    void press() override { box()->showPopup(); }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// A tab of a tab bar. The toolkit's own reading says every bar's current tab is focused,
// wherever the keyboard is: a screen reader then hears two focused controls.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Stands for a position in the bar, not for a particular tab: after tabs are moved or
    // inserted, it describes whichever tab is now at that index.
    TabAccessible(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }
    // The interface can outlive both its tab and the bar. With three tabs left, the one for index
    // 3 is invalid, and the guarded pointer turns null when the bar is destroyed; the methods that
    // read the tab check this first.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_bar && m_bar->window() ? m_bar->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return m_bar ? QAccessible::queryAccessibleInterface(m_bar.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // tabRect() is in the bar's coordinates, while accessibility clients expect screen
    // coordinates.
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect tab = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(tab.topLeft()), tab.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        if (t == QAccessible::Name) {
            const QString own = m_bar->accessibleTabName(m_index);
            return own.isEmpty() ? withoutMnemonic(m_bar->tabText(m_index)) : own;
        }
        if (t == QAccessible::Description) return m_bar->tabToolTip(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            // A tab that is gone reports only this, because the bar can no longer be asked about
            // it.
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = m_bar->focusPolicy() != Qt::NoFocus;
        const bool current = m_bar->currentIndex() == m_index;
        state.selected = current;
        // Focused only while the keyboard is on the bar itself.
        state.focused = current && m_bar->hasFocus();
        state.disabled = !m_bar->isEnabled() || !m_bar->isTabEnabled(m_index);
        state.invisible = !m_bar->isVisible() || !m_bar->isTabVisible(m_index);
        return state;
    }

    // A disabled tab, or a tab of a disabled bar, offers no action at all.
    QStringList actionNames() const override {
        return isValid() && !state().disabled ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        // Checked anew, since the tab may have gone or been disabled after its actions were
        // listed.
        if (name == pressAction() && isValid() && m_bar->isTabEnabled(m_index))
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return m_index; }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

class TabBarAccessible : public QAccessibleWidget, public KitReading {
public:
    explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    // Qt's cache owns the registered tab interfaces but cannot tie them to the life of an object,
    // since they have none. They have to be deleted by id here or they would stay behind.
    ~TabBarAccessible() override {
        for (QAccessible::Id id : std::as_const(m_tabs)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count(); }
    // Makes the interface on the first request and returns the same one afterwards, so that a
    // client sees one identity per position. Registering passes ownership to Qt's cache; the id
    // kept here is what finds it again. An entry stays when its tab is removed and serves again if
    // the bar grows back to that index.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= bar()->count()) return nullptr;
        if (const auto it = m_tabs.constFind(index); it != m_tabs.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto* tab = new TabAccessible(bar(), index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    // Finds only interfaces that child() has already handed out; for others the answer is -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_tabs.constBegin(); it != m_tabs.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        return -1;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // The bar says it has the keyboard through its current tab.
        state.focused = false;
        return state;
    }

private:
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
    // Tab index to registered id; mutable because the const child() fills it on demand.
    mutable QHash<int, QAccessible::Id> m_tabs;
};

// A slider whose positions stand for other values (steps of 5 per cent): it reports the
// value it sets, and says it as the screen shows it ("+%10"), not its position.
class SliderAccessible : public QAccessibleWidget,
                         public QAccessibleValueInterface,
                         public KitReading {
public:
    explicit SliderAccessible(QAbstractSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}

    // Without this cast clients would not find the value interface; other requests go to the
    // widget's reading.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return valueText(slider()->value());
        return QAccessibleWidget::text(t);
    }
    // With steps of 5, position 2 is reported as 10. The limits below are scaled in the same way,
    // so a range of 0 to 20 reads as 0 to 100.
    QVariant currentValue() const override { return slider()->value() * step(); }
    void setCurrentValue(const QVariant& value) override {
        // The integer division drops the remainder: with steps of 5, a request for 12 sets
        // position 2, which reads back as 10. The slider itself keeps the position within its
        // range.
        slider()->setValue(value.toInt() / step());
    }
    QVariant maximumValue() const override { return slider()->maximum() * step(); }
    QVariant minimumValue() const override { return slider()->minimum() * step(); }
    QVariant minimumStepSize() const override { return step(); }

private:
    QAbstractSlider* slider() const { return static_cast<QAbstractSlider*>(widget()); }
    // A property that is zero, negative or not a number counts as 1, which keeps the division in
    // setCurrentValue() from dividing by zero.
    int step() const { return qMax(1, widget()->property(kValueTextProperty).toInt()); }
    // The first direct child that is a ValueText words the value, and is given the scaled value,
    // not the position. Without such a child the bare number is said.
    QString valueText(int position) const {
        for (const QObject* child : widget()->children())
            if (auto* say = dynamic_cast<const ValueText*>(child))
                return say->text(position * step());
        return QString::number(position * step());
    }
};

}  // namespace

QAccessibleInterface* choiceReading(QObject* object) {
    // Only the presence of the property counts here: a slider that carries it with the value 0
    // still gets this reading, with a step of 1. A slider without it falls through to nullptr.
    if (auto* slider = qobject_cast<QAbstractSlider*>(object);
        slider && slider->property(kValueTextProperty).isValid())
        return new SliderAccessible(slider);
    if (auto* box = qobject_cast<QComboBox*>(object)) return new ComboAccessible(box);
    if (auto* bar = qobject_cast<QTabBar*>(object)) return new TabBarAccessible(bar);
    return nullptr;
}

}  // namespace accessiblereadings

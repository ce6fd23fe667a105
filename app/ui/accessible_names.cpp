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
#include "ui/dialog.h"
#include "ui/focus_return.h"
#include "ui/overlay.h"
#include "ui/scroll_column.h"
#include "ui/tap_card.h"

namespace {

constexpr char kPageTabProperty[] = "accessiblePageTab";
constexpr char kKeeperName[] = "actionTextKeeper";

QString withoutMnemonic(QString text) {
    // "&&" is a shown ampersand; a single "&" only marks the shortcut letter.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

bool isTextLabel(const QLabel* label);

QString labelText(const QLabel* label) {
    const QString text = label->text();
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

constexpr char kChosenProperty[] = "_accessibleChosen";
constexpr char kButtonProperty[] = "_accessibleButton";

QVariant chosenOf(const QWidget* control) {
    return control->property(kChosenProperty);
}

// The texts shown on `card`, in the order they were laid in: its title first, then its state
// and details. A text inside a control of its own (a button on the card) names that control,
// not the card.
QString shownTexts(const QWidget* card) {
    QStringList parts;
    for (const QWidget* shown : card->findChildren<QWidget*>()) {
        // A label, or a text drawn by a widget of its own that says it by its name (a
        // status pill), or a picture that does (a done mark).
        const auto* label = qobject_cast<const QLabel*>(shown);
        if (!label && (shown->accessibleName().isEmpty() || (shown->focusPolicy() & Qt::TabFocus) ||
                       qobject_cast<const QAbstractButton*>(shown)))
            continue;
        if (!shown->isVisibleTo(card)) continue;
        bool inOwnControl = false;
        for (const QWidget* up = shown->parentWidget(); up && up != card; up = up->parentWidget())
            if ((up->focusPolicy() & Qt::TabFocus) || qobject_cast<const QAbstractButton*>(up)) {
                inOwnControl = true;
                break;
            }
        if (inOwnControl) continue;
        QString text = label ? labelText(label).simplified() : QString();
        if (text.isEmpty()) text = shown->accessibleName().simplified();
        if (!text.isEmpty()) parts << text;
    }
    return parts.join(QStringLiteral(", "));
}

// The shared part of the kit's readings: a control that is pressed as a whole.
class PressableAccessible : public QAccessibleWidget {
public:
    PressableAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && widget()->isEnabled())
            press();
        else
            QAccessibleWidget::doAction(actionName);
    }

protected:
    virtual void press() = 0;
};

// A card that opens something reads as a button named by its title and state; pressing it
// is what Space on it does.
class CardAccessible : public PressableAccessible {
public:
    explicit CardAccessible(QWidget* card)
        : PressableAccessible(
              card, chosenOf(card).isValid() ? QAccessible::RadioButton : QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State state = PressableAccessible::state();
        // One of several choices (a menu theme): checked while it is the chosen one.
        if (const QVariant chosen = chosenOf(widget()); chosen.isValid()) {
            state.checkable = true;
            state.checked = chosen.toBool();
        }
        return state;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return shownTexts(widget());
        return PressableAccessible::text(t);
    }

protected:
    void press() override {
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &space);
    }
};

// A bottom-bar destination: a page tab, selected while checked, named by its label.
class PageTabAccessible : public PressableAccessible {
public:
    explicit PageTabAccessible(QAbstractButton* button)
        : PressableAccessible(button, QAccessible::PageTab) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return withoutMnemonic(button()->text());
        return PressableAccessible::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = PressableAccessible::state();
        state.selectable = true;
        const QVariant chosen = chosenOf(widget());
        state.selected = chosen.isValid() ? chosen.toBool() : button()->isChecked();
        // The selection is what it says; a tab is not a check box.
        state.checkable = false;
        state.checked = false;
        return state;
    }

protected:
    void press() override { button()->click(); }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// The title a layer shows: a dialog's own, or the first title on a sheet's content (its
// header's), else its first text.
QString layerTitle(const QWidget* layer) {
    QLabel* first = nullptr;
    for (QLabel* label : layer->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(layer) || labelText(label).trimmed().isEmpty()) continue;
        if (label->objectName().contains(QLatin1String("Title")) ||
            label->objectName().startsWith(QLatin1String("title")))
            return labelText(label).simplified();
        if (!first && isTextLabel(label)) first = label;
    }
    return first ? labelText(first).simplified() : QString();
}

// A sheet or a dialog: a dialog named by its title (an alert when it asks before something
// that cannot be taken back), its message as its description.
class LayerAccessible : public QAccessibleWidget {
public:
    LayerAccessible(QWidget* layer, QAccessible::Role role) : QAccessibleWidget(layer, role) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return layerTitle(widget());
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            if (auto* dialog = qobject_cast<AppDialog*>(widget()); dialog && dialog->messageLabel())
                return labelText(dialog->messageLabel()).simplified();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = true;
        return state;
    }
};

constexpr char kRowNameProperty[] = "_accessibleRowName";
constexpr char kMenuMakerProperty[] = "_accessibleMenuMaker";

// The text of the label that names `control` (its buddy), or nothing.
QString buddyText(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    if (!parent) return {};
    for (const QObject* o : parent->children())
        if (auto* label = qobject_cast<const QLabel*>(o); label && label->buddy() == control)
            return labelText(label).simplified();
    return {};
}

// The name of the row `control` lies in, or nothing.
// The name marked on `control` or on what holds it (a row still being built has no window
// yet, and is one itself).
QVariant rowNameProperty(const QWidget* control) {
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const QVariant name = w->property(kRowNameProperty);
        if (name.isValid() || w->isWindow()) return name;
    }
    return {};
}

bool inRow(const QWidget* control) {
    return rowNameProperty(control).isValid();
}

QString rowNameOf(const QWidget* control) {
    return rowNameProperty(control).toString();
}

// A button on a row of a list: its action and then the row it acts on, so that the edit
// buttons of ten tables read apart ("Düzenle — Masa 3"). Its state as the toolkit's reading
// of a button gives it.
class RowButtonAccessible : public PressableAccessible {
public:
    explicit RowButtonAccessible(QAbstractButton* button)
        : PressableAccessible(button, roleOf(button)) {}

    // A button whose menu is made on its first press has that menu as its one child, made
    // when an assistive technology asks for it.
    int childCount() const override {
        return menuMaker().isEmpty() ? PressableAccessible::childCount() : 1;
    }
    QAccessibleInterface* child(int index) const override {
        if (menuMaker().isEmpty()) return PressableAccessible::child(index);
        QMenu* menu = menuOf();
        return index == 0 && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (menuMaker().isEmpty()) return PressableAccessible::indexOfChild(child);
        return child && child->object() && child->object() == menuOf() ? 0 : -1;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            QString own = widget()->accessibleName();
            if (own.isEmpty()) own = withoutMnemonic(button()->text()).simplified();
            if (own.isEmpty()) own = buddyText(widget());
            if (own.isEmpty()) own = widget()->toolTip();
            // A button that lays out texts of its own (a payment choice) says them.
            if (own.isEmpty()) own = shownTexts(widget());
            const QString row = rowNameOf(widget());
            if (row.isEmpty() || own.contains(row)) return own;
            if (own.isEmpty()) return row;
            return own + QStringLiteral(" — ") + row;
        }
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()) {
            const QString tip = widget()->toolTip();
            return tip == widget()->accessibleName() ? QString() : tip;
        }
        return PressableAccessible::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = PressableAccessible::state();
        if (button()->isCheckable()) {
            state.checkable = true;
            state.checked = button()->isChecked();
        }
        // One of several choices that is no checkable button (a quick rate): checked while
        // it is the chosen one.
        if (const QVariant chosen = chosenOf(widget()); chosen.isValid()) {
            state.checkable = true;
            state.checked = chosen.toBool();
        }
        state.pressed = button()->isDown();
        return state;
    }

protected:
    void press() override { button()->click(); }

private:
    QByteArray menuMaker() const { return widget()->property(kMenuMakerProperty).toByteArray(); }
    QMenu* menuOf() const {
        auto* tool = qobject_cast<QToolButton*>(widget());
        if (!tool) return nullptr;
        if (QMenu* made = tool->menu()) return made;
        QMenu* menu = nullptr;
        QMetaObject::invokeMethod(tool, menuMaker().constData(), Qt::DirectConnection,
                                  Q_RETURN_ARG(QMenu*, menu));
        return menu;
    }
    static QAccessible::Role roleOf(QAbstractButton* button) {
        if (!button->property(kMenuMakerProperty).toByteArray().isEmpty())
            return QAccessible::ButtonMenu;
        if (qobject_cast<QRadioButton*>(button) || chosenOf(button).isValid())
            return QAccessible::RadioButton;
        if (qobject_cast<QCheckBox*>(button)) return QAccessible::CheckBox;
        if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->menu())
            return QAccessible::ButtonMenu;
        return QAccessible::Button;
    }
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A drop-down: named by its label, its choice as its value. The toolkit's own reading on this
// system names it by the choice shown, so "Rol" read as "Garson".
class ComboAccessible : public PressableAccessible {
public:
    explicit ComboAccessible(QComboBox* box) : PressableAccessible(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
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
    QAccessibleInterface* child(int index) const override {
        return index == 0 && box()->view() ? QAccessible::queryAccessibleInterface(box()->view())
                                           : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && box()->view() && child->object() == box()->view() ? 0 : -1;
    }

protected:
    void press() override { box()->showPopup(); }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// A tab of a tab bar. The toolkit's own reading says every bar's current tab is focused,
// wherever the keyboard is: a screen reader then hears two focused controls.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }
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

    QStringList actionNames() const override {
        return isValid() && !state().disabled ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid() && m_bar->isTabEnabled(m_index))
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return m_index; }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarAccessible() override {
        for (QAccessible::Id id : std::as_const(m_tabs)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= bar()->count()) return nullptr;
        if (const auto it = m_tabs.constFind(index); it != m_tabs.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto* tab = new TabAccessible(bar(), index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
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
    mutable QHash<int, QAccessible::Id> m_tabs;
};

constexpr char kValueTextProperty[] = "_accessibleValueText";

// What a slider's value reads as, kept on the slider.
class ValueText : public QObject {
public:
    ValueText(QObject* slider, std::function<QString(int)> say)
        : QObject(slider), m_say(std::move(say)) {}
    QString text(int value) const { return m_say(value); }

private:
    std::function<QString(int)> m_say;
};

// A slider whose positions stand for other values (steps of 5 per cent): it reports the
// value it sets, and says it as the screen shows it ("+%10"), not its position.
class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(QAbstractSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return valueText(slider()->value());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return slider()->value() * step(); }
    void setCurrentValue(const QVariant& value) override {
        slider()->setValue(value.toInt() / step());
    }
    QVariant maximumValue() const override { return slider()->maximum() * step(); }
    QVariant minimumValue() const override { return slider()->minimum() * step(); }
    QVariant minimumStepSize() const override { return step(); }

private:
    QAbstractSlider* slider() const { return static_cast<QAbstractSlider*>(widget()); }
    int step() const { return qMax(1, widget()->property(kValueTextProperty).toInt()); }
    QString valueText(int position) const {
        for (const QObject* child : widget()->children())
            if (auto* say = dynamic_cast<const ValueText*>(child))
                return say->text(position * step());
        return QString::number(position * step());
    }
};

// The title a page shows (its bar's), for the pane that scrolls it.
QString pageTitle(const QWidget* pane) {
    for (const QWidget* w = pane->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const Overlay*>(w)) return layerTitle(w);
        for (const QLabel* label : w->findChildren<const QLabel*>()) {
            if (pane->isAncestorOf(label) || !label->isVisibleTo(w)) continue;
            const QString name = label->objectName();
            if (name.contains(QLatin1String("Title")) || name.startsWith(QLatin1String("title")))
                if (const QString text = labelText(label).simplified(); !text.isEmpty())
                    return text;
        }
        if (w->isWindow()) break;
    }
    // A page that scrolls as a whole (the sign-up, the guest menu): its own title, inside.
    return layerTitle(pane);
}

// A scrolling pane that takes the keyboard while what it holds runs past its fold: named by
// the page it scrolls.
class ScrollPaneAccessible : public QAccessibleWidget {
public:
    explicit ScrollPaneAccessible(QAbstractScrollArea* pane)
        : QAccessibleWidget(pane, QAccessible::Pane) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return pageTitle(widget());
        return QAccessibleWidget::text(t);
    }
};

// A handle on a row that the keyboard reaches (the one a row is moved by): its action, then
// the row, as a row's buttons.
class RowHandleAccessible : public QAccessibleWidget {
public:
    // The kit's drag handle reads as a button (a grip has no role a screen reader says);
    // another control of a row that only shows a text (a guest's note) as that text.
    explicit RowHandleAccessible(QWidget* handle)
        : QAccessibleWidget(handle, handle->objectName() == QLatin1String("dragHandle")
                                        ? QAccessible::Button
                                        : QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            const QString row = rowNameOf(widget());
            if (row.isEmpty() || own.contains(row)) return own;
            return own.isEmpty() ? row : own + QStringLiteral(" — ") + row;
        }
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()) {
            const QString tip = widget()->toolTip();
            return tip == widget()->accessibleName() ? QString() : tip;
        }
        return QAccessibleWidget::text(t);
    }
};

// A plain widget holding others, as the toolkit reads it, except that it is not focused when
// the keyboard is on the control it hands it on to (its focus proxy): the toolkit would say
// both are, and a screen reader hears several focused objects.
class HolderAccessible : public QAccessibleWidget {
public:
    HolderAccessible(QWidget* holder, QAccessible::Role role) : QAccessibleWidget(holder, role) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->focusProxy()) state.focused = false;
        return state;
    }
};

// Drops what the toolkit read of `control` so far (it reads a control as soon as it is
// named, which may be before the kit marked it): the next reading is the kit's.
void readAgain(QWidget* control) {
    if (QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(control))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(reading));
}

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

// A label that shows a text, or will once its screen sets its texts; not a picture.
bool isTextLabel(const QLabel* label) {
    return label && label->pixmap().isNull() && !label->movie();
}

// A push button without a text of its own that holds labels: it is read by them.
bool laysOutItsTexts(const QAbstractButton* button) {
    return qobject_cast<const QPushButton*>(button) && button->text().isEmpty() &&
           button->findChild<QLabel*>() != nullptr;
}

QAccessibleInterface* kitInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    // Every card the keyboard reaches opens something (TapCard, and the cards that take
    // Enter and Space themselves, like the waiter's table tiles that paint their own tint).
    if (tapcard::isFocusableCard(object)) return new CardAccessible(static_cast<QWidget*>(object));
    if (object->property(kButtonProperty).toBool())
        return new CardAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("Card")) {
        auto* card = static_cast<QWidget*>(object);
        if (qobject_cast<TapCard*>(card) || (card->focusPolicy() & Qt::TabFocus))
            return new CardAccessible(card);
        return nullptr;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(object);
        button && !object->property(kPageTabProperty).toBool() &&
        (inRow(button) || object->property(kMenuMakerProperty).isValid() ||
         chosenOf(button).isValid() || laysOutItsTexts(button)))
        return new RowButtonAccessible(button);
    if (auto* slider = qobject_cast<QAbstractSlider*>(object);
        slider && slider->property(kValueTextProperty).isValid())
        return new SliderAccessible(slider);
    // Every pane, whether it takes the keyboard now or once its content grows.
    if (auto* pane = qobject_cast<QScrollArea*>(object)) return new ScrollPaneAccessible(pane);
    if (auto* label = qobject_cast<QLabel*>(object);
        label && (label->focusPolicy() & Qt::TabFocus) && inRow(label))
        return new RowHandleAccessible(label);
    if (auto* box = qobject_cast<QComboBox*>(object)) return new ComboAccessible(box);
    if (auto* bar = qobject_cast<QTabBar*>(object)) return new TabBarAccessible(bar);
    if (auto* layer = qobject_cast<Overlay*>(object)) {
        auto* dialog = qobject_cast<AppDialog*>(layer);
        return new LayerAccessible(layer, dialog && dialog->asksToDelete()
                                              ? QAccessible::AlertMessage
                                              : QAccessible::Dialog);
    }
    if (object->property(kPageTabProperty).toBool()) {
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            return new PageTabAccessible(button);
    }
    // A plain holder of the screens (a page, a field's frame) that hands the keyboard on to
    // a control of its own.
    const QMetaObject* toolkitClass = object->metaObject();
    while (toolkitClass && !QByteArray(toolkitClass->className()).startsWith('Q'))
        toolkitClass = toolkitClass->superClass();
    if (toolkitClass == &QWidget::staticMetaObject)
        return new HolderAccessible(static_cast<QWidget*>(object), QAccessible::Client);
    // The pages' stack, the same way: its pages are its children.
    if (toolkitClass == &QStackedWidget::staticMetaObject)
        return new HolderAccessible(static_cast<QWidget*>(object), QAccessible::LayeredPane);
    return nullptr;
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
        if (reading && !dynamic_cast<RowButtonAccessible*>(reading) &&
            !dynamic_cast<RowHandleAccessible*>(reading) &&
            !dynamic_cast<CardAccessible*>(reading) && !dynamic_cast<PageTabAccessible*>(reading))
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

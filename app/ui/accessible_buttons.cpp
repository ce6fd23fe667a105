#include "ui/accessible_readings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "ui/tap_card.h"

// The kit's readings of what is pressed: cards, page tabs, the buttons of a list's rows and
// their handles.

namespace accessiblereadings {

namespace {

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

// A handle on a row that the keyboard reaches (the one a row is moved by): its action, then
// the row, as a row's buttons.
class RowHandleAccessible : public QAccessibleWidget, public KitReading {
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

// A push button without a text of its own that holds labels: it is read by them.
bool laysOutItsTexts(const QAbstractButton* button) {
    return qobject_cast<const QPushButton*>(button) && button->text().isEmpty() &&
           button->findChild<QLabel*>() != nullptr;
}

}  // namespace

QAccessibleInterface* buttonReading(const QString& className, QObject* object) {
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
    if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        if (object->property(kPageTabProperty).toBool()) return new PageTabAccessible(button);
        if (inRow(button) || object->property(kMenuMakerProperty).isValid() ||
            chosenOf(button).isValid() || laysOutItsTexts(button))
            return new RowButtonAccessible(button);
        return nullptr;
    }
    if (auto* label = qobject_cast<QLabel*>(object);
        label && (label->focusPolicy() & Qt::TabFocus) && inRow(label))
        return new RowHandleAccessible(label);
    return nullptr;
}

}  // namespace accessiblereadings

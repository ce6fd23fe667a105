#include "ui/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include "l10n/app_localizations.h"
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

QString labelText(const QLabel* label) {
    const QString text = label->text();
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

// The texts shown on `card`, in the order they were laid in: its title first, then its state
// and details. A text inside a control of its own (a button on the card) names that control,
// not the card.
QString shownTexts(const QWidget* card) {
    QStringList parts;
    for (const QLabel* label : card->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(card)) continue;
        bool inOwnControl = false;
        for (const QWidget* up = label->parentWidget(); up && up != card; up = up->parentWidget())
            if ((up->focusPolicy() & Qt::TabFocus) || qobject_cast<const QAbstractButton*>(up)) {
                inOwnControl = true;
                break;
            }
        if (inOwnControl) continue;
        const QString text = labelText(label).simplified();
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
    explicit CardAccessible(QWidget* card) : PressableAccessible(card, QAccessible::Button) {}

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
        state.selected = button()->isChecked();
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

bool isField(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSlider*>(w);
}

bool hasBuddyLabel(const QWidget* field) {
    const QWidget* parent = field->parentWidget();
    if (!parent) return false;
    for (const QObject* o : parent->children())
        if (auto* label = qobject_cast<const QLabel*>(o); label && label->buddy() == field)
            return true;
    return false;
}

QString placeholderOf(const QWidget* field) {
    if (auto* line = qobject_cast<const QLineEdit*>(field)) return line->placeholderText();
    if (auto* lines = qobject_cast<const QPlainTextEdit*>(field)) return lines->placeholderText();
    return {};
}

// A field no label names (a search field) is named by its hint, again after each language
// change: the screen sets its new hint before the field hears of the change.
class HintNameKeeper : public QObject {
public:
    explicit HintNameKeeper(QWidget* field) : QObject(field) {
        setObjectName(QLatin1String(kKeeperName));
        field->installEventFilter(this);
        field->setAccessibleName(placeholderOf(field));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) {
            auto* field = static_cast<QWidget*>(watched);
            field->setAccessibleName(placeholderOf(field));
        }
        return false;
    }
};

// A label that shows a text, or will once its screen sets its texts; not a picture.
bool isTextLabel(const QLabel* label) {
    return label && label->pixmap().isNull() && !label->movie();
}

// The first label with a text in `layout`, depth first.
QLabel* firstLabelIn(QLayout* layout) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (auto* label = qobject_cast<QLabel*>(item->widget()); isTextLabel(label)) return label;
        if (item->layout())
            if (QLabel* inner = firstLabelIn(item->layout())) return inner;
    }
    return nullptr;
}

QLabel* labelOf(QLayoutItem* item) {
    if (!item) return nullptr;
    if (item->layout()) return firstLabelIn(item->layout());
    auto* label = qobject_cast<QLabel*>(item->widget());
    return isTextLabel(label) ? label : nullptr;
}

// A control that would be silent: a field, or a button without a text, with no name.
bool needsName(const QWidget* w) {
    if (!w->accessibleName().isEmpty() || hasBuddyLabel(w)) return false;
    if (isField(w)) return true;
    auto* button = qobject_cast<const QAbstractButton*>(w);
    return button && button->text().isEmpty();
}

// Names each silent control in `layout` by the label laid just before it (the title of its
// row, when a column of texts comes first), or, for a switch or a check box, just after it.
void nameFieldsIn(QLayout* layout) {
    QLayoutItem* previous = nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->spacerItem()) continue;
        QWidget* w = item->widget();
        if (w && needsName(w) && !isField(w) && !shownTexts(w).isEmpty()) {
            // A button that lays out its own texts says them.
            w->setAccessibleName(shownTexts(w));
        } else if (w && needsName(w)) {
            QLabel* label = labelOf(previous);
            if (!label && !isField(w)) {
                int next = i + 1;
                while (next < layout->count() && layout->itemAt(next)->spacerItem()) ++next;
                if (next < layout->count()) label = labelOf(layout->itemAt(next));
            }
            if (label && !label->buddy() && label->parentWidget() == w->parentWidget())
                label->setBuddy(w);
            else if (label && !label->text().isEmpty())
                w->setAccessibleName(label->text());
        }
        previous = item;
    }
}

QAccessibleInterface* kitInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    // Every card the keyboard reaches opens something (TapCard, and the cards that take
    // Enter and Space themselves, like the waiter's table tiles that paint their own tint).
    if (tapcard::isFocusableCard(object)) return new CardAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("Card")) {
        auto* card = static_cast<QWidget*>(object);
        if (qobject_cast<TapCard*>(card) || (card->focusPolicy() & Qt::TabFocus))
            return new CardAccessible(card);
        return nullptr;
    }
    if (object->property(kPageTabProperty).toBool()) {
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            return new PageTabAccessible(button);
    }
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

void nameFieldsByTheirLabels(QWidget* form) {
    if (!form) return;
    // Every layout under the form, its own among them.
    for (QLayout* layout : form->findChildren<QLayout*>()) nameFieldsIn(layout);
    for (QWidget* field : form->findChildren<QWidget*>()) {
        if (!isField(field) || !field->accessibleName().isEmpty() || hasBuddyLabel(field) ||
            placeholderOf(field).isEmpty())
            continue;
        new HintNameKeeper(field);
    }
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
    // The factories installed last are asked first, so this one has to come after the
    // toolkit's own, which the application installs as it starts.
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    QAccessible::installFactory(&kitInterface);
}

}  // namespace ui

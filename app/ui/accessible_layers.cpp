#include "ui/accessible_readings.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>

#include "ui/dialog.h"
#include "ui/overlay.h"

// The kit's readings of what holds the controls: layers (sheets and dialogs), scrolling panes
// and the plain holders of the screens.

namespace accessiblereadings {

namespace {

// A sheet or a dialog: a dialog named by its title (an alert when it asks before something
// that cannot be taken back), its message as its description.
class LayerAccessible : public QAccessibleWidget, public KitReading {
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
class ScrollPaneAccessible : public QAccessibleWidget, public KitReading {
public:
    explicit ScrollPaneAccessible(QAbstractScrollArea* pane)
        : QAccessibleWidget(pane, QAccessible::Pane) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return pageTitle(widget());
        return QAccessibleWidget::text(t);
    }
};

// A plain widget holding others, as the toolkit reads it, except that it is not focused when
// the keyboard is on the control it hands it on to (its focus proxy): the toolkit would say
// both are, and a screen reader hears several focused objects.
class HolderAccessible : public QAccessibleWidget, public KitReading {
public:
    HolderAccessible(QWidget* holder, QAccessible::Role role) : QAccessibleWidget(holder, role) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->focusProxy()) state.focused = false;
        return state;
    }
};

}  // namespace

QAccessibleInterface* layerReading(QObject* object) {
    // Every pane, whether it takes the keyboard now or once its content grows.
    if (auto* pane = qobject_cast<QScrollArea*>(object)) return new ScrollPaneAccessible(pane);
    if (auto* layer = qobject_cast<Overlay*>(object)) {
        auto* dialog = qobject_cast<AppDialog*>(layer);
        return new LayerAccessible(layer, dialog && dialog->asksToDelete()
                                              ? QAccessible::AlertMessage
                                              : QAccessible::Dialog);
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

}  // namespace accessiblereadings

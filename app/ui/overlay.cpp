#include "ui/overlay.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCoroSignal>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleHints>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "ui/accessible_names.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"

namespace {

constexpr char kAboveLayers[] = "_aboveLayers";
constexpr char kReservedBottom[] = "_reservedForMessages";
quint64 g_nextOrder = 1;

// A field a person types into: the one a form should open on.
bool takesText(QWidget* widget) {
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(widget)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    return qobject_cast<QAbstractSpinBox*>(widget) != nullptr;
}

// A control that Tab stops at, as the window's own focus chain would. A form's scrolling
// holder is not one: it shows no focus, and Tab brings each field it holds into view.
bool tabStop(const QWidget* widget, const QWidget* layer) {
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isEnabled() &&
           widget->isVisibleTo(layer) && !qobject_cast<const QScrollArea*>(widget);
}

// Return or the keypad's Enter, alone: Shift+Enter and the like stay with the field.
bool isEnter(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A text box of several lines: Enter starts a new line in it.
bool takesLines(const QWidget* widget) {
    if (auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    return false;
}

// A button that Enter presses when it has the keyboard. A switch or a tick box is a choice in
// the form, not an action: Enter on it gives the form's default action, as in a desktop dialog.
QAbstractButton* pressable(QWidget* widget) {
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QToolButton*>(widget)) {
        auto* button = static_cast<QAbstractButton*>(widget);
        if (!button->isCheckable()) return button;
    }
    return nullptr;
}

// Keeps the second click of a double-click away from what lay under a layer that the first
// click closed (a form's Save that saved at once, say): it would land on the card beneath and
// open it. A press in the same window that comes within the double-click time and distance
// of a press on a layer that closed in between is dropped, with the events of that press.
class DoubleClickGuard : public QObject {
public:
    static DoubleClickGuard& instance() {
        static auto* guard = new DoubleClickGuard(qApp);
        return *guard;
    }
    void layerClosed(const QWidget* layer) {
        if (!m_sinceLastPress.isValid() || !m_lastPressTarget ||
            !layer->isAncestorOf(m_lastPressTarget))
            return;
        m_closedWindow = layer->window();
        // A layer opened after this one (the same sheet built again) takes its clicks.
        m_layersBefore.clear();
        for (Overlay* open : m_closedWindow->findChildren<Overlay*>(Qt::FindDirectChildrenOnly))
            if (!open->isClosed()) m_layersBefore.append(open);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease)
            return false;
        if (!watched->isWidgetType()) return false;
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const QStyleHints* hints = QGuiApplication::styleHints();
        const QPointF at = mouse->globalPosition();
        const auto near = [&](QPointF other) {
            return (at - other).manhattanLength() <= hints->mouseDoubleClickDistance();
        };
        // The rest of a dropped click (its double-click event, its release) goes with it.
        if (m_sinceDropped.isValid()) {
            if (m_sinceDropped.elapsed() <= hints->mouseDoubleClickInterval() && near(m_dropped))
                return true;
            m_sinceDropped.invalidate();
        }
        if (type == QEvent::MouseButtonRelease) return false;
        // A press goes to the widget under it and, ignored, on to its parents: one press.
        if (m_sinceLastPress.isValid() && mouse->timestamp() == m_lastPressTime) return false;
        auto* target = static_cast<QWidget*>(watched);
        const bool secondClick = m_closedWindow && target->window() == m_closedWindow &&
                                 !inNewerLayer(target) && m_sinceLastPress.isValid() &&
                                 m_sinceLastPress.elapsed() <= hints->mouseDoubleClickInterval() &&
                                 near(m_lastPress);
        m_closedWindow = nullptr;
        if (secondClick) {
            m_sinceLastPress.invalidate();
            m_dropped = at;
            m_sinceDropped.start();
            return true;
        }
        m_lastPress = at;
        m_lastPressTarget = target;
        m_lastPressTime = mouse->timestamp();
        m_sinceLastPress.start();
        return false;
    }

private:
    explicit DoubleClickGuard(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

    bool inNewerLayer(QWidget* target) const {
        for (QWidget* w = target; w; w = w->parentWidget()) {
            auto* layer = qobject_cast<Overlay*>(w);
            if (layer && !layer->isClosed()) return !m_layersBefore.contains(layer);
        }
        return false;
    }

    QElapsedTimer m_sinceLastPress;
    QPointF m_lastPress;
    QPointer<QWidget> m_lastPressTarget;
    quint64 m_lastPressTime = 0;
    QPointer<QWidget> m_closedWindow;
    QList<QPointer<Overlay>> m_layersBefore;
    QElapsedTimer m_sinceDropped;
    QPointF m_dropped;
};

}  // namespace

Overlay::Overlay(QWidget* host, QColor scrim)
    : QWidget(host), m_host(host), m_scrim(scrim), m_order(g_nextOrder++) {
    // A layer lies outside the pages, so it carries the look itself.
    styling::apply(this);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(coveredRect());
    host->installEventFilter(this);
    // Enter is seen before the field that has the keyboard takes it (see enterInField).
    qApp->installEventFilter(this);
    m_focusBefore = focusreturn::current();
    ui::installAccessibleNames();
    DoubleClickGuard::instance();
    raise();
    show();
    restack(host);
    // Once the content is in (a dialog gets it after it is made), the keyboard goes to the
    // first field, unless the form already chose one.
    QTimer::singleShot(0, this, &Overlay::focusFirstField);
    // A control of the layer that goes (a page of it built again) would drop the keyboard or
    // hand it to the window's next control, under the scrim: it is kept in the layer instead.
    // The layer itself holds it only while it has no control to hold it.
    const auto outside = [this](const QWidget* w) {
        return !w || w == this || (w->window() == window() && !isAncestorOf(w) && !aboveLayers(w));
    };
    connect(qApp, &QApplication::focusChanged, this, [this, outside](QWidget*, QWidget* now) {
        if (m_closed || m_keepingFocus || !outside(now) || top(this) != this) return;
        m_keepingFocus = true;
        QTimer::singleShot(0, this, [this, outside] {
            m_keepingFocus = false;
            // The window may have gone inactive meanwhile: nothing to keep then.
            if (!m_closed && top(this) == this && window()->isActiveWindow() &&
                outside(QApplication::focusWidget()))
                focusFirstControl();
        });
    });
}

Overlay::~Overlay() {
    // Its controls go after it, and each one's going moves the keyboard: the layer no longer
    // keeps it by then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

bool Overlay::aboveLayers(const QWidget* widget) {
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (w->property(kAboveLayers).toBool()) return true;
    return false;
}

QAbstractButton* Overlay::defaultButton() const {
    return m_defaultButton.data();
}

void Overlay::setDefaultButton(QAbstractButton* button) {
    m_defaultButton = button;
}

QAbstractButton* Overlay::defaultAction() const {
    QAbstractButton* action = m_defaultButton.data();
    if (!action) {
        const auto buttons = findChildren<QPushButton*>();
        for (QPushButton* button : buttons) {
            if (button->isDefault() && button->isVisibleTo(this)) {
                action = button;
                break;
            }
        }
    }
    // A Save that cannot be pressed now (busy, or nothing to save yet) takes no Enter either.
    return action && action->isVisible() && action->isEnabled() ? action : nullptr;
}

void Overlay::keepAboveLayers(QWidget* widget) {
    widget->setProperty(kAboveLayers, true);
    if (widget->parentWidget()) restack(widget->parentWidget());
}

QRect Overlay::coveredRect() const {
    if (!m_host) return geometry();
    const int reserved = m_host->property(kReservedBottom).toInt();
    return m_host->rect().adjusted(0, 0, 0, -qBound(0, reserved, m_host->height()));
}

void Overlay::setReservedBottom(QWidget* host, int height) {
    if (host->property(kReservedBottom).toInt() == height) return;
    host->setProperty(kReservedBottom, height);
    for (QObject* child : host->children())
        if (auto* layer = qobject_cast<Overlay*>(child)) layer->setGeometry(layer->coveredRect());
}

void Overlay::restack(QWidget* host) {
    QList<Overlay*> layers;
    QList<QWidget*> messages;
    for (QObject* child : host->children()) {
        if (auto* layer = qobject_cast<Overlay*>(child)) {
            if (!layer->m_closed) layers.append(layer);
        } else if (child->isWidgetType() && child->property(kAboveLayers).toBool()) {
            messages.append(static_cast<QWidget*>(child));
        }
    }
    std::sort(layers.begin(), layers.end(),
              [](const Overlay* a, const Overlay* b) { return a->m_order < b->m_order; });
    for (Overlay* layer : layers) layer->raise();
    for (QWidget* message : messages) message->raise();
}

Overlay* Overlay::top(QWidget* context) {
    QWidget* window = context ? context->window() : nullptr;
    if (!window) return nullptr;
    Overlay* top = nullptr;
    for (QObject* child : window->children()) {
        auto* layer = qobject_cast<Overlay*>(child);
        if (layer && !layer->m_closed && layer->isVisible() &&
            (!top || layer->m_order > top->m_order))
            top = layer;
    }
    return top;
}

void Overlay::focusFirstField() {
    if (m_closed) return;
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused)) return;
    // A layer opened above this one in the meantime keeps the keyboard.
    if (Overlay* above = top(this); above && above != this) return;
    focusFirstControl();
    if (QAccessible::isActive()) {
        QAccessibleEvent opened(this, QAccessible::DialogStart);
        QAccessible::updateAccessibility(&opened);
    }
}

void Overlay::focusFirstControl() {
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && takesText(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    // Without a field, the button Enter presses, or else the layer's first control: a screen
    // reader starts there, not on the scrim.
    if (QAbstractButton* action = defaultAction();
        action && (action->focusPolicy() & Qt::TabFocus)) {
        action->setFocus(Qt::PopupFocusReason);
        return;
    }
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && tabStop(w, this) && w->isVisible()) {
            w->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    // Without a control the layer itself listens, for Escape.
    setFocus(Qt::PopupFocusReason);
}

bool Overlay::focusNextPrevChild(bool next) {
    // Tab from a control of a layer reaches its layer on the way up to the window; the top
    // layer keeps the keyboard even when the key came from a layer beneath it.
    Overlay* layer = top(this);
    if (!layer) return QWidget::focusNextPrevChild(next);
    QWidget* focused = QApplication::focusWidget();
    layer->cycleFocus(focused && layer->isAncestorOf(focused) ? focused : layer, next);
    return true;
}

void Overlay::cycleFocus(QWidget* from, bool next) {
    // The window's focus chain is a ring: walking it from `from` meets this layer's controls
    // in the order Tab visits them and comes round to the first one after the last.
    const auto step = [next](QWidget* w) {
        return next ? w->nextInFocusChain() : w->previousInFocusChain();
    };
    for (QWidget* w = step(from); w && w != from; w = step(w)) {
        if (!isAncestorOf(w) || !tabStop(w, this)) continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // A control scrolled out of its form comes into view whole: a text box too, not just
        // the line its cursor is on.
        ui::bringIntoView(w);
        return;
    }
    // Without a control the layer itself listens, for Escape; also when the control that had
    // the keyboard is going with a hidden part of the layer.
    QWidget* focused = QApplication::focusWidget();
    if (focused != this && (!isAncestorOf(focused) || !focused->isVisibleTo(this)))
        setFocus(Qt::PopupFocusReason);
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
    // The first of this layer's widgets that a key reaches is the one it was sent to: a key
    // that it passes up reaches its holders, which are no fields, and then the layer.
    if (event->type() == QEvent::KeyPress && !m_closed && !m_inField && watched != this &&
        watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched)) &&
        isEnter(static_cast<QKeyEvent*>(event)))
        return enterInField(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    // The window comes back (a file dialog over it closed, it was restored): the keyboard goes
    // into the top layer when it is not there already.
    if (watched == m_host && event->type() == QEvent::WindowActivate && !m_closed &&
        top(this) == this)
        QTimer::singleShot(0, this, [this] {
            QWidget* focused = QApplication::focusWidget();
            if (!m_closed && top(this) == this && (!focused || !isAncestorOf(focused)) &&
                !aboveLayers(focused))
                focusFirstControl();
        });
    if (watched == m_host &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(coveredRect());
        restack(m_host);
    }
    return QWidget::eventFilter(watched, event);
}

void Overlay::paintEvent(QPaintEvent*) {
    if (m_scrim.alpha() == 0) return;
    QPainter p(this);
    p.fillRect(rect(), m_scrim);
}

void Overlay::mousePressEvent(QMouseEvent* event) {
    // Only presses on the scrim itself; children take their own.
    if (childAt(event->position().toPoint()) == nullptr) Q_EMIT scrimClicked();
    event->accept();
}

void Overlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // As a tap outside: each layer decides whether that closes it.
        Q_EMIT scrimClicked();
        event->accept();
        return;
    }
    if (isEnter(event)) {
        // A field's Enter that came up to the layer has been answered in enterInField.
        if (!m_inField) {
            if (QAbstractButton* action = defaultAction()) action->click();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Overlay::enterInField(QWidget* field, QKeyEvent* event) {
    // A button reached with Tab is pressed, as in a desktop dialog: a layer is no QDialog, so
    // its buttons would otherwise only take the space bar.
    if (QAbstractButton* button = pressable(field)) {
        if (button->isEnabled()) button->click();
        event->accept();
        return true;
    }
    // A text box of several lines keeps Enter for a new line; a control of its own (a photo
    // area) takes it itself or passes it up to the layer.
    const bool oneLine = qobject_cast<QLineEdit*>(field) ||
                         qobject_cast<QAbstractSpinBox*>(field) || qobject_cast<QComboBox*>(field);
    if (!oneLine || takesLines(field)) return false;
    QPointer<QAbstractButton> action = defaultAction();
    if (!action) return false;
    // The field has its turn first: a spin box takes in the typed number, a field with an
    // input rule corrects it, and a form that presses Save on the field's Enter does so.
    // What the turn did not press yet is pressed after it, so Save runs once either way.
    bool pressed = false;
    const QMetaObject::Connection watch =
        connect(action, &QAbstractButton::clicked, this, [&pressed] { pressed = true; });
    const QPointer<Overlay> self(this);
    m_inField = true;
    QCoreApplication::sendEvent(field, event);
    if (!self) return true;
    m_inField = false;
    disconnect(watch);
    if (!pressed && !m_closed && action && action == defaultAction()) action->click();
    event->accept();
    return true;
}

void Overlay::close(QVariant result) {
    if (m_closed) return;
    m_closed = true;
    m_result = result;
    DoubleClickGuard::instance().layerClosed(this);
    const QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = !focused || focused == this || isAncestorOf(focused);
    // The keyboard goes back to where it was before the layer opened, or beside it; and to
    // the same record's control when the opener's list is built again after what the layer
    // did (an order's bill closed). Before the layer hides, so that it goes there straight,
    // not through the control the window's chain would hand it to first.
    if (hadFocus) focusreturn::restoreAndKeep(m_focusBefore);
    hide();
    if (QAccessible::isActive()) {
        QAccessibleEvent ended(this, QAccessible::DialogEnd);
        QAccessible::updateAccessibility(&ended);
    }
    Q_EMIT closed(result);
    deleteLater();
}

QCoro::Task<QVariant> Overlay::result() {
    if (m_closed) co_return m_result;
    const QVariant value = co_await qCoro(this, &Overlay::closed);
    co_return value;
}

#include "ui/overlay.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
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

#include <algorithm>

#include "ui/styling.h"

namespace {

constexpr char kAboveLayers[] = "_aboveLayers";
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
    setGeometry(host->rect());
    host->installEventFilter(this);
    m_focusBefore = QApplication::focusWidget();
    DoubleClickGuard::instance();
    raise();
    show();
    restack(host);
    // Once the content is in (a dialog gets it after it is made), the keyboard goes to the
    // first field, unless the form already chose one.
    QTimer::singleShot(0, this, &Overlay::focusFirstField);
}

QAbstractButton* Overlay::defaultButton() const {
    return m_defaultButton.data();
}

void Overlay::setDefaultButton(QAbstractButton* button) {
    disconnect(m_defaultClicks);
    m_defaultButton = button;
    if (!button) return;
    // A field that presses the button on Enter itself has done so by the time the key
    // reaches the layer: the press is not repeated.
    m_defaultClicks = connect(button, &QAbstractButton::clicked, this, [this] {
        m_defaultClickedThisTurn = true;
        QTimer::singleShot(0, this, [this] { m_defaultClickedThisTurn = false; });
    });
}

void Overlay::keepAboveLayers(QWidget* widget) {
    widget->setProperty(kAboveLayers, true);
    if (widget->parentWidget()) restack(widget->parentWidget());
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
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && takesText(w) && w->isVisible() && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    // Without a field the layer itself listens, for Escape.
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
        for (QWidget* up = w->parentWidget(); up && up != this; up = up->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(up);
            if (!area || !area->widget() || !area->widget()->isAncestorOf(w)) continue;
            const QRect shown(w->mapTo(area->widget(), QPoint(0, 0)), w->size());
            constexpr int margin = 8;
            area->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2 + margin,
                                shown.height() / 2 + margin);
        }
        return;
    }
    // Without a control the layer itself listens, for Escape.
    QWidget* focused = QApplication::focusWidget();
    if (focused != this && !isAncestorOf(focused)) setFocus(Qt::PopupFocusReason);
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(m_host->rect());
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
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        // Enter on a button reached with Tab presses it, as in a desktop dialog: a layer is
        // no QDialog, so its buttons would otherwise only take the space bar.
        auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (button && isAncestorOf(button) && button->isEnabled()) {
            button->click();
            event->accept();
            return;
        }
    }
    if (enter && m_defaultButton && m_defaultButton->isVisible() && m_defaultButton->isEnabled()) {
        QWidget* from = QApplication::focusWidget();
        if (from && isAncestorOf(from) &&
            (qobject_cast<QLineEdit*>(from) || qobject_cast<QAbstractSpinBox*>(from))) {
            if (!m_defaultClickedThisTurn) m_defaultButton->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void Overlay::close(QVariant result) {
    if (m_closed) return;
    m_closed = true;
    m_result = result;
    DoubleClickGuard::instance().layerClosed(this);
    const QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = focused && (focused == this || isAncestorOf(focused));
    hide();
    // The keyboard goes back to where it was before the layer opened.
    if (hadFocus && m_focusBefore && m_focusBefore->isVisible()) m_focusBefore->setFocus();
    Q_EMIT closed(result);
    deleteLater();
}

QCoro::Task<QVariant> Overlay::result() {
    if (m_closed) co_return m_result;
    const QVariant value = co_await qCoro(this, &Overlay::closed);
    co_return value;
}

#include "ui/focus_return.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QStackedWidget>
#include <QTimer>

#include <limits>

#include "ui/focus_ring.h"
#include "ui/overlay.h"

namespace {

constexpr char kFocusKey[] = "_focusKey";

QVariant keyOf(const QWidget* widget, const QWidget* scope) {
    for (const QWidget* w = widget; w && w != scope; w = w->parentWidget()) {
        const QVariant key = w->property(kFocusKey);
        if (key.isValid()) return key;
        if (w->isWindow()) break;
    }
    return {};
}

// The open layer `widget` lies in, or null.
Overlay* layerOf(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* layer = qobject_cast<Overlay*>(w)) return layer;
    return nullptr;
}

bool takesFocus(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
           !widget->focusProxy() && !qobject_cast<const QAbstractScrollArea*>(widget) &&
           widget->objectName() != QLatin1String("qt_scrollarea_viewport");
}

// A page of a page stack, or the window: what a control's neighbour is sought in.
QWidget* scopeOf(QWidget* widget) {
    QWidget* scope = widget->window();
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QStackedWidget*>(w->parentWidget()) || qobject_cast<Overlay*>(w)) {
            scope = w;
            // The outermost page: the screen, not one of its inner pages.
            if (qobject_cast<Overlay*>(w)) break;
        }
    }
    return scope;
}

// Watches the control the keyboard was given back to: when it is deleted or hidden with the
// keyboard on it before a person moved on (the list reloaded), the keyboard goes to the
// control showing the same thing. Ends once the keyboard went elsewhere, or after a while.
class KeptFocus : public QObject {
public:
    explicit KeptFocus(const focusreturn::Mark& mark) : QObject(qApp), m_mark(mark) {
        connect(qApp, &QApplication::focusChanged, this, &KeptFocus::focusMoved);
        QTimer::singleShot(kWatchMs, this, &QObject::deleteLater);
        watch(QApplication::focusWidget());
    }

private:
    static constexpr int kWatchMs = 10000;

    void watch(QWidget* widget) {
        if (m_watched) m_watched->removeEventFilter(this);
        m_watched = widget;
        if (widget) widget->installEventFilter(this);
    }

    void focusMoved(QWidget*, QWidget* now) {
        if (m_restoring) return;
        // Dropped, or passed on by the toolkit, because the watched control went.
        if (!m_watched || !m_watched->isVisible()) {
            lost();
            return;
        }
        // The keyboard left for another control: a person, or a layer that opened, moved it.
        if (now != m_watched.data()) deleteLater();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_watched.data() &&
            (event->type() == QEvent::Hide || event->type() == QEvent::DeferredDelete))
            lost();
        return false;
    }

    void lost() {
        // Once the list built the controls in its place.
        QTimer::singleShot(0, this, [this] {
            if ((m_watched && m_watched->isVisible()) || !m_mark.window) return;
            m_restoring = true;
            m_mark.widget = nullptr;
            const bool given = focusreturn::restore(m_mark);
            m_restoring = false;
            if (given) watch(QApplication::focusWidget());
        });
    }

    focusreturn::Mark m_mark;
    QPointer<QWidget> m_watched;
    bool m_restoring = false;
};

}  // namespace

namespace focusreturn {

void restoreAndKeep(const Mark& mark) {
    if (restore(mark)) new KeptFocus(mark);
}

void setKey(QWidget* widget, const QVariant& key) {
    widget->setProperty(kFocusKey, key);
}

Mark current(QWidget* within) {
    Mark mark;
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->isWindow()) return mark;
    if (within && within != focused && !within->isAncestorOf(focused)) return mark;
    mark.widget = focused;
    mark.window = focused->window();
    mark.scope = scopeOf(focused);
    mark.objectName = focused->objectName();
    mark.key = keyOf(focused, mark.window);
    mark.centre = focused->mapTo(mark.window, focused->rect().center());
    mark.ringed = FocusRing::shownAround() == focused;
    return mark;
}

bool restore(const Mark& mark) {
    if (!mark.isSet()) return false;
    const Qt::FocusReason reason = mark.ringed ? Qt::TabFocusReason : Qt::OtherFocusReason;
    Overlay* layer = Overlay::top(mark.window);
    const auto allowed = [&](QWidget* w) { return layerOf(w) == layer; };
    if (mark.widget && takesFocus(mark.widget) && allowed(mark.widget)) {
        mark.widget->setFocus(reason);
        return true;
    }
    // Controls built just now stand where their layouts put them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* within = layer ? static_cast<QWidget*>(layer) : mark.window.data();
    if (!layer && mark.scope && mark.scope->isVisible()) within = mark.scope;
    QWidget* best = nullptr;
    int bestRank = std::numeric_limits<int>::max();
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    const auto widgets = within->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!takesFocus(w) || !allowed(w)) continue;
        // The same thing shown again first, then a control of the same kind, then any.
        int rank = 2;
        if (mark.key.isValid() && keyOf(w, within) == mark.key)
            rank = 0;
        else if (!mark.objectName.isEmpty() && w->objectName() == mark.objectName)
            rank = 1;
        const QPoint delta = w->mapTo(mark.window, w->rect().center()) - mark.centre;
        const qint64 distance = qint64(delta.x()) * delta.x() + qint64(delta.y()) * delta.y();
        if (rank < bestRank || (rank == bestRank && distance < bestDistance)) {
            best = w;
            bestRank = rank;
            bestDistance = distance;
        }
    }
    if (!best) return false;
    best->setFocus(reason);
    return true;
}

void keepAfterRebuild(const Mark& mark) {
    if (!mark.isSet()) return;
    if (mark.widget && mark.widget->isVisible() && mark.widget->hasFocus()) return;
    QWidget* focused = QApplication::focusWidget();
    Overlay* open = focused ? layerOf(focused) : nullptr;
    if (open && !open->isClosed() && static_cast<QWidget*>(open) != mark.scope.data()) return;
    restore(mark);
}

}  // namespace focusreturn

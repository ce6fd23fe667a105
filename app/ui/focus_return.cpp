#include "ui/focus_return.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>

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

// The shown control, in the top open layer of the mark's window (or the window), showing the
// same thing as the mark's control; null when there is none (yet).
QWidget* sameShown(const focusreturn::Mark& mark) {
    if (!mark.window || !mark.key.isValid()) return nullptr;
    Overlay* layer = Overlay::top(mark.window);
    QWidget* within = layer ? static_cast<QWidget*>(layer) : mark.window.data();
    for (QWidget* w : within->findChildren<QWidget*>())
        if (takesFocus(w) && layerOf(w) == layer && keyOf(w, within) == mark.key) return w;
    return nullptr;
}

// Whether a control of the mark's kind (its object name) is shown to take the keyboard.
bool sameKindShown(const focusreturn::Mark& mark) {
    if (!mark.window || mark.objectName.isEmpty()) return false;
    Overlay* layer = Overlay::top(mark.window);
    QWidget* within = layer ? static_cast<QWidget*>(layer) : mark.window.data();
    for (QWidget* w : within->findChildren<QWidget*>(mark.objectName))
        if (takesFocus(w) && layerOf(w) == layer) return true;
    return false;
}

// Watches the control the keyboard was given back to: when it is deleted or hidden with the
// keyboard on it before a person moved on (the list reloaded), the keyboard goes to the
// control showing the same thing, once the list shows it again; meanwhile to the nearest
// control. Ends once the keyboard went elsewhere, or after a while.
class KeptFocus : public QObject {
public:
    explicit KeptFocus(const focusreturn::Mark& mark) : QObject(qApp), m_mark(mark) {
        // One keeper at a time: the newest return (a sheet closed after its dialog) decides.
        static QPointer<KeptFocus> s_current;
        delete s_current.data();
        s_current = this;
        m_mark.widget = nullptr;
        connect(qApp, &QApplication::focusChanged, this, &KeptFocus::focusMoved);
        QTimer::singleShot(kWatchMs, this, &QObject::deleteLater);
        m_poll.setInterval(kPollMs);
        connect(&m_poll, &QTimer::timeout, this, &KeptFocus::findAgain);
        watch(QApplication::focusWidget());
    }

private:
    static constexpr int kWatchMs = 10000;
    static constexpr int kPollMs = 50;

    void watch(QWidget* widget) {
        if (m_watched) m_watched->removeEventFilter(this);
        m_watched = widget;
        if (widget) widget->installEventFilter(this);
    }

    void focusMoved(QWidget*, QWidget* now) {
        if (m_restoring) return;
        // Dropped (the watched control is being deleted), or passed on by the toolkit because
        // it was hidden.
        if (!now || !m_watched || !m_watched->isVisible()) {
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
            if ((m_watched && m_watched->isVisible() && !m_standIn) || !m_mark.window) return;
            // The page it was on went (closed by Escape): the page stack gave the keyboard back.
            if (m_mark.scope != m_mark.window && (!m_mark.scope || !m_mark.scope->isVisible())) {
                deleteLater();
                return;
            }
            if (findAgain()) return;
            // Not shown again yet: the nearest control holds the keyboard meanwhile.
            m_restoring = true;
            const bool given = focusreturn::restore(m_mark);
            m_restoring = false;
            if (given) watch(QApplication::focusWidget());
            m_standIn = true;
            m_poll.start();
        });
    }

    // Gives the keyboard to the control showing the same thing, when it is there; or, while a
    // control of another kind stands in, to the nearest of the same kind once there is one
    // (the record left the list: its neighbour).
    bool findAgain() {
        QWidget* same = sameShown(m_mark);
        if (!same) {
            QWidget* focused = QApplication::focusWidget();
            if (m_standIn && focused && focused == m_watched.data() &&
                focused->objectName() != m_mark.objectName && sameKindShown(m_mark)) {
                m_restoring = true;
                if (focusreturn::restore(m_mark)) watch(QApplication::focusWidget());
                m_restoring = false;
            }
            return false;
        }
        m_poll.stop();
        m_standIn = false;
        QWidget* focused = QApplication::focusWidget();
        // A person who moved on from the stand-in keeps where they went.
        if (focused && focused != m_watched.data() && focused != same) return true;
        m_restoring = true;
        same->setFocus(m_mark.ringed ? Qt::TabFocusReason : Qt::OtherFocusReason);
        m_restoring = false;
        watch(same);
        return true;
    }

    focusreturn::Mark m_mark;
    QPointer<QWidget> m_watched;
    QTimer m_poll;
    bool m_restoring = false;
    // The keyboard is on the nearest control while the same thing is not shown.
    bool m_standIn = false;
};

focusreturn::Mark g_previous;

// Gives the keyboard to the first control of `page` that a screen reader names, its back
// control last.
bool focusFirstNamed(QWidget* page) {
    QWidget* back = nullptr;
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w) || !takesFocus(w) || layerOf(w)) continue;
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(w);
        if (!reading || reading->text(QAccessible::Name).trimmed().isEmpty()) continue;
        if (w->objectName() == QLatin1String("backButton")) {
            if (!back) back = w;
            continue;
        }
        w->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (back) back->setFocus(Qt::OtherFocusReason);
    return back != nullptr;
}

// Moves the keyboard from a page that holds it to the page's first named control; a page
// still being built is tried again a few times.
void leaveHolder(QWidget* page, int triesLeft = 10) {
    QTimer::singleShot(triesLeft == 10 ? 0 : 100, page,
                       [held = QPointer<QWidget>(page), triesLeft] {
                           if (!held || QApplication::focusWidget() != held.data()) return;
                           if (!focusFirstNamed(held) && triesLeft > 0)
                               leaveHolder(held, triesLeft - 1);
                       });
}

// A page of a page stack that holds the keyboard itself: it takes no key and says nothing
// (the window came back to it after another window, a keyring's prompt, had the keyboard).
bool isHolderPage(const QWidget* widget) {
    return qobject_cast<const QStackedWidget*>(widget->parentWidget()) &&
           !(widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// Keeps where the keyboard was before its last move: a form that focuses its field as it is
// built takes it from its opener before its layer is up.

}  // namespace

namespace focusreturn {

void restoreAndKeep(const Mark& mark) {
    if (restore(mark)) new KeptFocus(mark);
}

void setKey(QWidget* widget, const QVariant& key) {
    widget->setProperty(kFocusKey, key);
}

Mark current(QWidget* within) {
    QWidget* focused = QApplication::focusWidget();
    if (within && focused && within != focused && !within->isAncestorOf(focused)) return {};
    return markOf(focused);
}

void trackFocus() {
    static QPointer<QApplication> tracked;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || tracked == app) return;
    tracked = app;
    QObject::connect(app, &QApplication::focusChanged, app, [](QWidget* old, QWidget* now) {
        if (old && !old->isWindow() && old->isVisible()) g_previous = markOf(old);
        // A page never keeps the keyboard itself: it goes on to the page's first named control.
        if (now && isHolderPage(now)) leaveHolder(now);
    });
    // The window coming back after another one had the keyboard gives it to its last focus.
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [] {
        QWidget* now = QApplication::focusWidget();
        if (now && isHolderPage(now)) leaveHolder(now);
    });
}

Mark previous() {
    return g_previous;
}

Mark markOf(QWidget* focused) {
    Mark mark;
    if (!focused || focused->isWindow()) return mark;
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

void startOn(QWidget* page) {
    page->setFocus();
    if (page->focusProxy()) return;
    QTimer::singleShot(0, page, [held = QPointer<QWidget>(page)] {
        QWidget* focused = QApplication::focusWidget();
        // A layer opened on it, or the page chose a control, or a person moved on.
        if (held && held->isVisible() && (!focused || focused == held.data()))
            focusFirstNamed(held);
    });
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

/*
 * Works out where Tab or Backtab goes within a screen by building its own ordered list of stops
 * from the window's focus chain, then walking that list in a circle from the focused widget. The
 * list is made afresh on each step, so widgets added, hidden or disabled since the last one are
 * accounted for.
 */
#include "ui/tab_order.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QList>
#include <QWidget>

#include "ui/snack_bar.h"

namespace {

bool tabStop(const QWidget* widget, const QWidget* screen) {
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && widget->isEnabled() &&
           widget->isVisibleTo(screen);
}

}  // namespace

namespace taborder {

bool step(QWidget* screen, const QList<QWidget*>& last, bool next) {
    QWidget* focused = QApplication::focusWidget();
    QWidget* window = screen->window();
    // From a message the keyboard comes back into the screen it came from.
    const bool inMessage =
        focused && focused->window() == window && ScaffoldMessenger::isInMessage(focused);
    if (!focused || (!screen->isAncestorOf(focused) && !inMessage)) return false;
    // The screen's stops in the window's order, those of `last` at the end, and the messages
    // that show after them all.
    QList<QWidget*> stops;
    QList<QList<QWidget*>> lastStops(last.size());
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // The focused widget is kept even if it is no tab stop, since its place in the list is the
        // starting point.
        if (!screen->isAncestorOf(w) || (w != focused && !tabStop(w, screen))) continue;
        qsizetype group = -1;
        // The first entry of `last` that matches wins, and null entries are skipped.
        for (qsizetype i = 0; i < last.size() && group < 0; ++i)
            if (last[i] && (last[i] == w || last[i]->isAncestorOf(w))) group = i;
        (group >= 0 ? lastStops[group] : stops).append(w);
    }
    for (const QList<QWidget*>& group : lastStops) stops += group;
    stops += ScaffoldMessenger::tabStops(window);
    const qsizetype at = stops.indexOf(focused);
    if (at < 0 || stops.size() < 2) return false;
    const qsizetype count = stops.size();
    for (qsizetype i = 1; i < count; ++i) {
        // Going back adds count - i to avoid a negative index: from 0 of 4, the first try is (0 +
        // 3) % 4 = 3.
        QWidget* candidate = stops[(at + (next ? i : count - i)) % count];
        if (candidate == focused ||
            (!tabStop(candidate, screen) && !ScaffoldMessenger::isInMessage(candidate)))
            continue;
        candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

}  // namespace taborder

#pragma once

#include <QRect>
#include <QRegion>
#include <QWidget>

namespace testing {

// Whether the whole of `widget` is drawn inside its window and not cut off by a scrolling
// parent: what a person sees of it without scrolling.
inline bool wholeInView(const QWidget* widget) {
    if (!widget || !widget->isVisible()) return false;
    const QWidget* window = widget->window();
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->rect().contains(inWindow) &&
           widget->visibleRegion().boundingRect() == widget->rect();
}

}  // namespace testing

#pragma once

#include <QMargins>
#include <QString>

#include "ui/pull_to_refresh.h"

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace ui {

// Lists and forms stay readable on a wide window.
inline constexpr int kMaxContentWidth = 900;

// A scrolling column, centred and no wider than `maxWidth`, on the page's own background.
// With a reload, the column is a pull-to-refresh area that runs it (a pull, the wheel past
// the top, F5). `holder` is the parent of the column's widgets.
struct ScrollColumn {
    QScrollArea* area = nullptr;
    QVBoxLayout* column = nullptr;
    QWidget* holder = nullptr;
};
ScrollColumn scrollColumn(const QString& objectName, PullToRefreshArea::Reload reload = {},
                          int maxWidth = kMaxContentWidth);
// The same column for a page without lists (About, account deletion): its widgets keep 24
// pixels inside the width instead of 16 outside it.
ScrollColumn paddedScrollColumn(const QString& objectName, int maxWidth);

// Every scrolling pane scrolls by keyboard as the toolkit's convention has it: while what it
// holds runs past its fold it is a Tab stop, and there the arrows, Page Up and Page Down,
// Home and End, Space and Shift+Space scroll it. A control that takes the keyboard comes
// into view in every pane it lies in, whoever moved the keyboard there. Installed once with
// the kit's readings (ui::installAccessibleNames); later calls do nothing.
void installScrollPanes();
// Brings `control` into view, whole and with room for its ring, in every pane it lies in.
void bringIntoView(QWidget* control);
// A pane whose every part is a Tab stop (a grid of cards) stays off the Tab order: Tab walks
// its cards, each brought into view.
void keepPaneOffTab(QScrollArea* pane);

// Lays `content` out as a row with `margins` holding one widget no wider than `maxWidth`
// that fills the rest of it, and answers that widget.
QWidget* widthHolder(QWidget* content, int maxWidth, const QMargins& margins = {});

}  // namespace ui

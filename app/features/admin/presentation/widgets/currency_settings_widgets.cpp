/*
 * Supplies a wrapping row layout and a tappable row. The height query and the real layout pass run
 * the same row-breaking walk in place(), one only measuring and the other moving the items, so the
 * height a parent reserves matches what is laid out. The tappable row turns a mouse release or a
 * key press into a call of the callback it was built with.
 */
#include "features/admin/presentation/widgets/currency_settings_widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QWidget>

namespace currencywidgets {

WrapLayout::WrapLayout(QWidget* parent, int spacing) : QLayout(parent), m_gap(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// Deletes the layout items, not the widgets they hold; takeAt(0) answers null once the list is
// empty, which ends the loop.
WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int WrapLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* WrapLayout::itemAt(int index) const {
    return m_items.value(index);
}

QLayoutItem* WrapLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations WrapLayout::expandingDirections() const {
    return {};
}

bool WrapLayout::hasHeightForWidth() const {
    return true;
}

int WrapLayout::heightForWidth(int width) const {
    return place(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::sizeHint() const {
    return minimumSize();
}

QSize WrapLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
    return size;
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int WrapLayout::place(const QRect& rect, bool apply) const {
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        // The first item of a row never wraps, even when it is too wide. With width 100, gap 8 and
        // three items 40 wide, x runs 0, 48, 96; 96 + 40 passes 100, so the third starts a new
        // row.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        if (apply) {
            const QRect at(QPoint(x, y), hint);
            item->setGeometry(QStyle::visualRect(parentWidget()->layoutDirection(), rect, at));
        }
        x += hint.width() + m_gap;
        rowHeight = qMax(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y();
}

TapRow::TapRow(std::function<void()> onTap) : m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// Accepting the press is what brings the matching release to this row; QFrame would let the press
// go on to the parent.
void TapRow::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void TapRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}

void TapRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space)
        m_onTap();
    else
        QFrame::keyPressEvent(event);
}

}  // namespace currencywidgets

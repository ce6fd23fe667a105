#include "ui/lazy_column.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// How far past the visible part the column is built: one screen.
constexpr int kScreensAhead = 1;
// A scroll area that has no size yet (not laid out) counts as a window's height.
constexpr int kFallbackViewportHeight = 720;
// Cards built when the keyboard reaches the last built one.
constexpr int kFocusStep = 8;

}  // namespace

LazyColumn::LazyColumn(QScrollArea* scroll, QBoxLayout* column, int insertAt, int count,
                       Builder build, int alreadyBuilt)
    : m_scroll(scroll),
      m_viewport(scroll->viewport()),
      m_column(column),
      m_insertAt(insertAt),
      m_count(count),
      m_built(qBound(0, alreadyBuilt, count)),
      m_build(std::move(build)) {
    for (int i = 0; i < m_built; ++i) m_builtHeight += itemHeight(i);
    QScrollBar* bar = scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &LazyColumn::fill);
    connect(bar, &QScrollBar::rangeChanged, this, &LazyColumn::fill);
    // The column takes the height of its items as soon as they are added; laid out at its
    // old height first, it would squeeze every item and grow them all back at once.
    if (QLayout* top = column->parentWidget() ? column->parentWidget()->layout() : nullptr)
        if (top->sizeConstraint() == QLayout::SetDefaultConstraint)
            top->setSizeConstraint(QLayout::SetMinimumSize);
    scroll->viewport()->installEventFilter(this);
    if (QWidget* content = column->parentWidget()) content->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { onFocusChanged(now); });
    fill();
}

void LazyColumn::ensureBuilt(int index) {
    index = qMin(index, m_count - 1);
    if (m_built > index) return;
    // An item that is shown on its own lays the whole column out again, which makes building
    // a long list quadratic: the items are shown while the column's layout waits, and it lays
    // them out once, at the next turn of the event loop.
    QLayout* top = m_column->parentWidget() ? m_column->parentWidget()->layout() : nullptr;
    const bool waits = top && top->isEnabled();
    if (waits) top->setEnabled(false);
    while (m_built <= index) {
        QWidget* item = m_build(m_built);
        m_column->insertWidget(m_insertAt + m_built, item);
        if (!(item->isHidden() && item->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            item->show();
        // A widget made later joins the end of the window's tab chain: it goes back behind
        // the card before it, so Tab walks the list in its order.
        if (QWidget* previous = builtItem(m_built - 1)) QWidget::setTabOrder(previous, item);
        m_builtHeight += itemHeight(m_built);
        ++m_built;
    }
    if (waits) top->setEnabled(true);
}

void LazyColumn::fill() {
    if (m_filling || !m_scroll || !m_column || m_built >= m_count) return;
    m_filling = true;
    const int viewport = m_scroll->viewport()->height() > 1 ? m_scroll->viewport()->height()
                                                            : kFallbackViewportHeight;
    const int wanted = m_scroll->verticalScrollBar()->value() + viewport * (1 + kScreensAhead);
    while (m_built < m_count && m_builtHeight < wanted) ensureBuilt(m_built);
    m_filling = false;
}

int LazyColumn::itemHeight(int index) const {
    // The height the column gives the item: its size hint within its fixed or minimum and
    // maximum sizes, and nothing while it is hidden.
    QLayoutItem* item = m_column ? m_column->itemAt(m_insertAt + index) : nullptr;
    return item && !item->isEmpty() ? item->sizeHint().height() + qMax(0, m_column->spacing()) : 0;
}

QWidget* LazyColumn::builtItem(int index) const {
    QLayoutItem* item = m_column ? m_column->itemAt(m_insertAt + index) : nullptr;
    return item ? item->widget() : nullptr;
}

void LazyColumn::onFocusChanged(QWidget* now) {
    // Tab moving onto the last built card: the next ones exist before it moves on.
    if (!now || m_built >= m_count || m_built == 0) return;
    const QWidget* last = builtItem(m_built - 1);
    if (last && (now == last || last->isAncestorOf(now))) ensureBuilt(m_built - 1 + kFocusStep);
}

void LazyColumn::settle() {
    // Laid out: the last built item's place replaces the estimate of how far the list reaches.
    m_settlePending = false;
    QWidget* last = m_built > 0 ? builtItem(m_built - 1) : nullptr;
    if (!last || !m_column || m_column->parentWidget()->layout() != m_column) return;
    // Items are shown before the column lays them out: a layout still to come goes first.
    m_column->activate();
    if (!last->isVisibleTo(m_column->parentWidget()) || last->geometry().height() <= 0) return;
    m_builtHeight = last->geometry().bottom();
    fill();
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* event) {
    // Compared as the plain widget it is: a scroll area being torn down is no longer one.
    if (m_viewport && watched == m_viewport && event->type() == QEvent::Resize) fill();
    // Resized while it was hidden, the column can be shown with the geometry of its first
    // layout (a menu that fits the screen would keep its cards at their narrowest): it is
    // laid out again at the size it is shown at.
    if (m_column && watched == m_column->parentWidget() && event->type() == QEvent::Show)
        m_column->invalidate();
    if (m_column && watched == m_column->parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) &&
        !m_settlePending) {
        m_settlePending = true;
        QMetaObject::invokeMethod(this, &LazyColumn::settle, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

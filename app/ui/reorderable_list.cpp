#include "ui/reorderable_list.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/icons.h"

ReorderableList::ReorderableList(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("reorderableList"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("reorderableListContent"));
    m_content->setAutoFillBackground(false);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(16, 8, 16, 8);
    m_layout->setSpacing(8);
    m_layout->addStretch(1);
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);

    m_indicator = new QFrame(m_content);
    m_indicator->setObjectName(QStringLiteral("dropIndicator"));
    m_indicator->setFixedHeight(3);
    m_indicator->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;")
                                   .arg(QColor::fromRgba(AppTheme::accentIndigo).name()));
    m_indicator->hide();
}

QLabel* ReorderableList::createHandle(QWidget* parent) {
    auto* handle =
        icons::label(QStringLiteral("drag_handle"), 24, QColor(0x9E, 0x9E, 0x9E), parent);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setCursor(Qt::OpenHandCursor);
    // Tab reaches the handle, where Ctrl+Up and Ctrl+Down move the row.
    handle->setFocusPolicy(Qt::TabFocus);
    return handle;
}

void ReorderableList::addRow(QWidget* row, QWidget* handle) {
    auto* frame = new QWidget(m_content);
    frame->setObjectName(QStringLiteral("reorderRow"));
    auto* box = new QHBoxLayout(frame);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    if (!handle) {
        handle = createHandle(frame);
        box->addWidget(handle, 0, Qt::AlignVCenter);
    }
    box->addWidget(row, 1);
    handle->installEventFilter(this);

    auto* up = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), frame);
    up->setContext(Qt::WidgetWithChildrenShortcut);
    connect(up, &QShortcut::activated, this, [this, frame] { keyMove(frame, -1); });
    auto* down = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), frame);
    down->setContext(Qt::WidgetWithChildrenShortcut);
    connect(down, &QShortcut::activated, this, [this, frame] { keyMove(frame, +1); });

    m_layout->insertWidget(count(), frame);
    // Shown now rather than on the layout's deferred show, so a row built again after a
    // keyboard move can take the focus at once.
    frame->show();
    m_rows.append(Row{frame, row, handle});
}

void ReorderableList::clear() {
    finishDrag(false);
    for (const Row& r : std::as_const(m_rows)) {
        if (!r.frame) continue;
        // Detached at once, so nothing finds them any more, but deleted later: clear() may
        // run inside a handler of an event that one of these rows is still delivering.
        r.frame->hide();
        m_layout->removeWidget(r.frame);
        r.frame->setParent(nullptr);
        r.frame->deleteLater();
    }
    m_rows.clear();
}

QWidget* ReorderableList::row(int index) const {
    return index >= 0 && index < count() ? m_rows[index].row.data() : nullptr;
}

QWidget* ReorderableList::handle(int index) const {
    return index >= 0 && index < count() ? m_rows[index].handle.data() : nullptr;
}

int ReorderableList::indexOf(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget()) {
        for (int i = 0; i < count(); ++i) {
            if (m_rows[i].frame == widget) return i;
        }
    }
    return -1;
}

void ReorderableList::moveRow(int from, int to) {
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to) return;
    Row moved = m_rows.takeAt(from);
    m_rows.insert(to, moved);
    m_layout->removeWidget(moved.frame);
    m_layout->insertWidget(to, moved.frame);
}

void ReorderableList::setSpacing(int spacing) {
    m_layout->setSpacing(spacing);
}

void ReorderableList::setListMargins(const QMargins& margins) {
    m_layout->setContentsMargins(margins);
}

int ReorderableList::gapAt(int y) const {
    for (int i = 0; i < count(); ++i) {
        if (m_rows[i].frame && y < m_rows[i].frame->geometry().center().y()) return i;
    }
    return count();
}

void ReorderableList::showIndicator(int gap) {
    if (count() == 0) return;
    const int half = m_layout->spacing() / 2;
    int y = 0;
    if (gap < count()) {
        y = m_rows[gap].frame->geometry().top() - half;
    } else {
        y = m_rows[count() - 1].frame->geometry().bottom() + half;
    }
    const QMargins margins = m_layout->contentsMargins();
    m_indicator->setGeometry(margins.left(), qMax(0, y - 1),
                             m_content->width() - margins.left() - margins.right(), 3);
    m_indicator->raise();
    m_indicator->show();
}

bool ReorderableList::eventFilter(QObject* watched, QEvent* event) {
    auto* handle = qobject_cast<QWidget*>(watched);
    if (!handle) return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) break;
            m_dragFrom = indexOf(handle);
            if (m_dragFrom < 0) break;
            m_pressPos = handle->mapTo(m_content, e->position().toPoint());
            m_dragMoved = false;
            m_dragGap = m_dragFrom;
            handle->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        case QEvent::MouseMove: {
            if (m_dragFrom < 0) break;
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint pos = handle->mapTo(m_content, e->position().toPoint());
            if (!m_dragMoved &&
                (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
                return true;
            if (!m_dragMoved) {
                m_dragMoved = true;
                auto* effect = new QGraphicsOpacityEffect(m_rows[m_dragFrom].frame);
                effect->setOpacity(0.5);
                m_rows[m_dragFrom].frame->setGraphicsEffect(effect);
            }
            // Near the viewport's edges the list scrolls along with the pointer.
            const QPoint inView = m_content->mapTo(viewport(), pos);
            if (inView.y() < 24) {
                verticalScrollBar()->setValue(verticalScrollBar()->value() - 12);
            } else if (inView.y() > viewport()->height() - 24) {
                verticalScrollBar()->setValue(verticalScrollBar()->value() + 12);
            }
            m_dragGap = gapAt(pos.y());
            showIndicator(m_dragGap);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (m_dragFrom < 0) break;
            handle->setCursor(Qt::OpenHandCursor);
            finishDrag(true);
            return true;
        }
        default:
            break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void ReorderableList::finishDrag(bool drop) {
    const int from = m_dragFrom;
    const int gap = m_dragGap;
    const bool moved = m_dragMoved;
    m_dragFrom = -1;
    m_dragGap = -1;
    m_dragMoved = false;
    m_indicator->hide();
    if (from >= 0 && from < count() && m_rows[from].frame)
        m_rows[from].frame->setGraphicsEffect(nullptr);
    if (drop && moved && from >= 0) report(from, gap, false);
}

void ReorderableList::keyMove(QWidget* frame, int step) {
    const int from = indexOf(frame);
    if (from < 0) return;
    const int to = step < 0 ? from - 1 : from + 2;
    if (to < 0 || to > count()) return;
    report(from, to, true);
}

void ReorderableList::report(int from, int to, bool byKeyboard) {
    const QPointer<QWidget> frame = m_rows[from].frame;
    const QPointer<ReorderableList> self(this);
    Q_EMIT moveRequested(from, to);
    if (!self || !byKeyboard) return;
    const int landed = finalIndex(from, to);
    // The owner either moved the same row (its focus stays) or built new rows.
    if (frame && indexOf(frame) == landed && frame->isAncestorOf(QApplication::focusWidget())) {
        ensureWidgetVisible(frame);
        return;
    }
    if (QWidget* h = handle(landed)) {
        h->setFocus(Qt::OtherFocusReason);
        ensureWidgetVisible(m_rows[landed].frame);
    }
}

#include "ui/reorderable_list.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"

#include "ui/pull_to_refresh.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/icons.h"
#include "ui/lazy_column.h"
#include "ui/styling.h"
#include "ui/widgets.h"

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
    styling::setStyleSheet(m_indicator, [=] {
        return QStringLiteral("background: %1; border-radius: 1px;")
            .arg(AppTheme::colours().accent.name());
    });
    m_indicator->hide();
}

ReorderableList::~ReorderableList() {
    // The lazy column watches this scroll area: it goes first.
    m_lazy.reset();
}

QLabel* ReorderableList::createHandle(QWidget* parent) {
    auto* handle = icons::label(QStringLiteral("drag_handle"), 24, &ColourRoles::mutedText, parent);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setCursor(Qt::OpenHandCursor);
    // Tab reaches the handle, where Ctrl+Up and Ctrl+Down move the row; it shows when it
    // holds the focus.
    handle->setFocusPolicy(Qt::TabFocus);
    ui::setActionText(handle, &AppLocalizations::reorder);
    styling::setStyleSheet(handle, [=] {
        return QStringLiteral("QLabel:focus { background: %1; border-radius: 6px; }")
            .arg(rgba(AppTheme::colours().accent, 0.18));
    });
    return handle;
}

QWidget* ReorderableList::createHandleSpace(QWidget* parent) {
    auto* space = new QWidget(parent);
    space->setObjectName(QStringLiteral("dragHandleSpace"));
    const std::unique_ptr<QLabel> handle(createHandle());
    space->setFixedSize(handle->sizeHint());
    return space;
}

void ReorderableList::addRow(QWidget* row, QWidget* handle, bool movable) {
    // Rows added one by one follow the built ones of a lazy list: the whole list is built.
    ensureBuilt(m_count - 1);
    QWidget* frame = wrap(row, handle, new QWidget(m_content), movable);
    m_layout->insertWidget(builtCount() - 1, frame);
    // Shown now rather than on the layout's deferred show, so a row built again after a
    // keyboard move can take the focus at once.
    frame->show();
    ++m_count;
    if (m_lazy) m_lazy.reset();
}

QWidget* ReorderableList::wrap(QWidget* row, QWidget* handle, QWidget* frame, bool movable) {
    frame->setObjectName(QStringLiteral("reorderRow"));
    // The handle says which row it moves.
    ui::shareRowName(frame, row);
    auto* box = new QHBoxLayout(frame);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    if (!movable) {
        // A widget the builder put in its place of the handle stays as it is.
        if (!handle) box->addWidget(createHandleSpace(frame), 0, Qt::AlignVCenter);
        box->addWidget(row, 1);
        m_rows.append(Row{frame, row, nullptr});
        return frame;
    }
    if (!handle) {
        handle = createHandle(frame);
        box->addWidget(handle, 0, Qt::AlignVCenter);
    }
    box->addWidget(row, 1);
    handle->installEventFilter(this);
    // A drag on the handle moves the row, also at the top of a list that reloads by pulling.
    handle->setProperty(PullToRefreshArea::kOwnDragsProperty, true);

    auto* up = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up), frame);
    up->setContext(Qt::WidgetWithChildrenShortcut);
    connect(up, &QShortcut::activated, this, [this, frame] { keyMove(frame, -1); });
    auto* down = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), frame);
    down->setContext(Qt::WidgetWithChildrenShortcut);
    connect(down, &QShortcut::activated, this, [this, frame] { keyMove(frame, +1); });
    m_rows.append(Row{frame, row, handle});
    return frame;
}

void ReorderableList::setRows(int count, RowBuilder build, QScrollArea* scroller, int keep) {
    keep = qBound(0, keep, qMin(builtCount(), count));
    if (keep > 0) {
        finishDrag(false);
        m_lazy.reset();
        removeRowsFrom(keep);
    } else {
        clear();
    }
    m_scroller = scroller && scroller != this ? scroller : nullptr;
    if (m_scroller) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_content->installEventFilter(this);
    }
    m_count = qMax(0, count);
    auto buildRow = [this, build = std::move(build)](int index) {
        // The holder first, so the row is made under the parent it stays in.
        auto* frame = new QWidget(m_content);
        const BuiltRow made = build(index, frame);
        return wrap(made.row, made.handle, frame, made.movable);
    };
    m_lazy = std::make_unique<LazyColumn>(this->scroller(), m_layout, 0, m_count,
                                          std::move(buildRow), keep);
    followContentHeight();
}

void ReorderableList::ensureBuilt(int index) {
    if (m_lazy && index >= builtCount()) m_lazy->ensureBuilt(qMin(index, m_count - 1));
}

QScrollArea* ReorderableList::scroller() const {
    return m_scroller ? m_scroller.data() : const_cast<ReorderableList*>(this);
}

void ReorderableList::followContentHeight() {
    // A list moved by the scroll area around it is as tall as its rows.
    if (m_scroller) setMinimumHeight(m_content->sizeHint().height());
}

void ReorderableList::clear() {
    finishDrag(false);
    // The builder goes before the rows it made.
    m_lazy.reset();
    m_count = 0;
    removeRowsFrom(0);
}

void ReorderableList::removeRowsFrom(int first) {
    for (int i = first; i < builtCount(); ++i) {
        const Row& r = m_rows[i];
        if (!r.frame) continue;
        // Detached at once, so nothing finds them any more, but deleted later: this may run
        // inside a handler of an event that one of these rows is still delivering.
        r.frame->hide();
        m_layout->removeWidget(r.frame);
        r.frame->setParent(nullptr);
        r.frame->deleteLater();
    }
    m_rows.erase(m_rows.begin() + first, m_rows.end());
    followContentHeight();
}

QWidget* ReorderableList::row(int index) const {
    return index >= 0 && index < builtCount() ? m_rows[index].row.data() : nullptr;
}

QWidget* ReorderableList::handle(int index) const {
    return index >= 0 && index < builtCount() ? m_rows[index].handle.data() : nullptr;
}

int ReorderableList::indexOf(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget()) {
        for (int i = 0; i < builtCount(); ++i) {
            if (m_rows[i].frame == widget) return i;
        }
    }
    return -1;
}

void ReorderableList::moveRow(int from, int to) {
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to) return;
    // Both places stand built, so the row keeps its own widgets (and the focus).
    ensureBuilt(qMax(from, to));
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
    // Below the built rows is the gap before the first row not built yet.
    for (int i = 0; i < builtCount(); ++i) {
        if (m_rows[i].frame && y < m_rows[i].frame->geometry().center().y()) return i;
    }
    return builtCount();
}

void ReorderableList::showIndicator(int gap) {
    if (builtCount() == 0) return;
    const int half = m_layout->spacing() / 2;
    int y = 0;
    if (gap < builtCount()) {
        y = m_rows[gap].frame->geometry().top() - half;
    } else {
        y = m_rows[builtCount() - 1].frame->geometry().bottom() + half;
    }
    const QMargins margins = m_layout->contentsMargins();
    m_indicator->setGeometry(margins.left(), qMax(0, y - 1),
                             m_content->width() - margins.left() - margins.right(), 3);
    m_indicator->raise();
    m_indicator->show();
}

bool ReorderableList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_content) {
        if (event->type() == QEvent::LayoutRequest) followContentHeight();
        return QScrollArea::eventFilter(watched, event);
    }
    auto* handle = qobject_cast<QWidget*>(watched);
    if (!handle) return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusOut:
            // The new place was said; the next visit reads the handle as it is.
            handle->setAccessibleDescription(QString());
            break;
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
                startGhost(m_rows[m_dragFrom].frame);
            }
            moveGhost(pos.y());
            // Near the viewport's edges the list scrolls along with the pointer (and builds
            // the rows that come into view).
            QScrollArea* area = scroller();
            const QPoint inView = m_content->mapTo(area->viewport(), pos);
            if (inView.y() < 24) {
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() - 12);
            } else if (inView.y() > area->viewport()->height() - 24) {
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + 12);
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
    delete m_ghost;
    if (drop && moved && from >= 0) report(from, gap, false);
}

void ReorderableList::startGhost(QWidget* frame) {
    // The row lifted under the pointer: a picture of it on a raised card. The row itself is
    // not drawn through an effect: under the style sheet such a row paints blank.
    delete m_ghost;
    // Drawn without the page's background behind the row, so the card shows through where
    // the row has none of its own: a picture with the page's grey would hide the card.
    const qreal scale = frame->devicePixelRatioF();
    QPixmap picture(frame->size() * scale);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    frame->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    m_ghost = new Card(m_content, 4);
    m_ghost->setObjectName(QStringLiteral("dragGhost"));
    m_ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* box = new QHBoxLayout(m_ghost);
    box->setContentsMargins(0, 0, 0, 0);
    auto* shot = new QLabel(m_ghost);
    shot->setPixmap(picture);
    box->addWidget(shot);
    m_ghost->setGeometry(frame->geometry());
    m_ghostOffset = m_pressPos.y() - frame->geometry().top();
    m_ghost->show();
    m_ghost->raise();
}

void ReorderableList::moveGhost(int pointerY) {
    if (!m_ghost) return;
    m_ghost->move(m_ghost->x(), pointerY - m_ghostOffset);
    m_ghost->raise();
}

void ReorderableList::keyMove(QWidget* frame, int step) {
    const int from = indexOf(frame);
    if (from < 0) return;
    const int to = step < 0 ? from - 1 : from + 2;
    if (to < 0 || to > count()) return;
    // The row below the last built one is built before it is moved past.
    ensureBuilt(from + 1);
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
        scroller()->ensureWidgetVisible(frame);
        tellNewPlace(landed);
        return;
    }
    ensureBuilt(landed);
    if (QWidget* h = handle(landed)) {
        h->setFocus(Qt::OtherFocusReason);
        scroller()->ensureWidgetVisible(m_rows[landed].frame);
        tellNewPlace(landed);
    }
}

void ReorderableList::tellNewPlace(int index) {
    // A move by keyboard is heard: the handle that keeps the keyboard describes the row's new
    // place, which a screen reader says as the description changes.
    QWidget* h = handle(index);
    const AppLocalizations* l10n = h ? AppLocalizations::of(h) : nullptr;
    if (!l10n) return;
    h->setAccessibleDescription(l10n->movedToPosition(index + 1, count()));
}

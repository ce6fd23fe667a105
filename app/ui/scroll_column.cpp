#include "ui/scroll_column.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/overlay.h"

namespace ui {

namespace {

ScrollColumn build(const QString& objectName, PullToRefreshArea::Reload reload, int maxWidth,
                   int outside, int inside) {
    QScrollArea* area = reload ? new PullToRefreshArea(std::move(reload)) : new QScrollArea;
    area->setObjectName(objectName);
    // A Tab stop only while it has something to scroll (see installScrollPanes).
    area->setFocusPolicy(Qt::NoFocus);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // See-through down to the page, so the lists sit on the theme's background.
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    auto* inner = new QWidget;
    inner->setObjectName(objectName + QStringLiteral("Content"));
    inner->setStyleSheet(
        QStringLiteral("QWidget#%1Content { background: transparent; }").arg(objectName));
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(outside, outside, outside, outside);
    auto* holder = new QWidget(inner);
    holder->setMaximumWidth(maxWidth);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(inside, inside, inside, inside);
    column->setSpacing(12);
    row->addStretch(0);
    row->addWidget(holder, 1);
    row->addStretch(0);
    area->setWidget(inner);
    area->viewport()->setAutoFillBackground(false);
    return {area, column, holder};
}

// A pane of a page is a Tab stop while what it holds is taller than it; a pane inside a
// layer is not (a sheet's Tab goes round its fields, each scrolled into view), nor one that
// scrolls sideways only (a row of chips).
constexpr char kOffTabProperty[] = "_paneOffTab";

void followFold(QScrollArea* pane) {
    const QScrollBar* bar = pane->verticalScrollBar();
    bool inLayer = false;
    for (const QWidget* w = pane->parentWidget(); w && !inLayer; w = w->parentWidget())
        inLayer = qobject_cast<const Overlay*>(w) != nullptr;
    const bool runsPast = !inLayer && !pane->property(kOffTabProperty).toBool() &&
                          pane->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                          bar->maximum() > bar->minimum();
    const Qt::FocusPolicy wanted = runsPast ? Qt::StrongFocus : Qt::NoFocus;
    if (pane->focusPolicy() != wanted) pane->setFocusPolicy(wanted);
    if (!runsPast) return;
    // Tab meets it just before the first control it holds, as the eye does, wherever it was
    // made among the controls around it.
    for (QWidget* w = pane->nextInFocusChain(); w && w != pane; w = w->nextInFocusChain()) {
        if (!pane->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || w == pane->viewport() ||
            pane->verticalScrollBar()->isAncestorOf(w) || w == pane->verticalScrollBar() ||
            w == pane->horizontalScrollBar())
            continue;
        if (QWidget* before = w->previousInFocusChain(); before && before != pane)
            QWidget::setTabOrder(before, pane);
        return;
    }
}

// The keys a focused pane scrolls by beyond the toolkit's own (arrows, Page Up and Down).
bool scrollByKey(QScrollArea* pane, const QKeyEvent* key) {
    QScrollBar* bar = pane->verticalScrollBar();
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
        case Qt::Key_Home:
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
            return true;
        case Qt::Key_End:
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            return true;
        case Qt::Key_Space:
            bar->triggerAction(shift ? QAbstractSlider::SliderPageStepSub
                                     : QAbstractSlider::SliderPageStepAdd);
            return true;
        default:
            return false;
    }
}

class ScrollPanes : public QObject {
public:
    explicit ScrollPanes(QApplication* app) : QObject(app) {
        app->installEventFilter(this);
        // Once the keyboard has moved, the ring with it.
        connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (!now) return;
            // Moved by Tab: into view at once.
            if (m_reason == Qt::TabFocusReason || m_reason == Qt::BacktabFocusReason) {
                bringIntoView(now);
                return;
            }
            // Given by a control (a closed layer's opener, a form's first field): once the
            // layouts placed it. A press keeps the page where the pointer found the control.
            if (m_reason != Qt::OtherFocusReason && m_reason != Qt::ShortcutFocusReason) return;
            QTimer::singleShot(0, this, [held = QPointer<QWidget>(now)] {
                if (held && held->hasFocus()) bringIntoView(held);
            });
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Polish:
                if (auto* pane = qobject_cast<QScrollArea*>(watched)) watch(pane);
                break;
            case QEvent::FocusIn:
                if (watched->isWidgetType()) m_reason = static_cast<QFocusEvent*>(event)->reason();
                break;
            case QEvent::KeyPress:
                if (auto* pane = qobject_cast<QScrollArea*>(watched);
                    pane && m_panes.contains(pane) && pane->hasFocus() &&
                    scrollByKey(pane, static_cast<QKeyEvent*>(event)))
                    return true;
                break;
            default:
                break;
        }
        return false;
    }

private:
    void watch(QScrollArea* pane) {
        if (m_panes.contains(pane)) return;
        m_panes.insert(pane);
        connect(pane, &QObject::destroyed, this, [this, pane] { m_panes.remove(pane); });
        const QPointer<QScrollArea> held(pane);
        connect(pane->verticalScrollBar(), &QScrollBar::rangeChanged, this, [held] {
            if (held) followFold(held);
        });
        followFold(pane);
    }

    QSet<QObject*> m_panes;
    // Why the keyboard moved last.
    Qt::FocusReason m_reason = Qt::OtherFocusReason;
};

}  // namespace

void bringIntoView(QWidget* control) {
    for (QWidget* up = control->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        auto* pane = qobject_cast<QScrollArea*>(up);
        if (!pane || !pane->widget() || !pane->widget()->isAncestorOf(control)) continue;
        const QRect shown(control->mapTo(pane->widget(), QPoint(0, 0)), control->size());
        // Already whole in view with room for its ring: the page stays where it is.
        constexpr int margin = 8;
        const QRect seen(pane->widget()->mapFrom(pane->viewport(), QPoint(0, 0)),
                         pane->viewport()->size());
        if (seen.contains(shown.adjusted(-margin, -margin, margin, margin))) continue;
        pane->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2 + margin,
                            shown.height() / 2 + margin);
    }
}

void installScrollPanes() {
    static QPointer<QApplication> installed;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || installed == app) return;
    installed = app;
    new ScrollPanes(app);
}

void keepPaneOffTab(QScrollArea* pane) {
    pane->setProperty(kOffTabProperty, true);
    pane->setFocusPolicy(Qt::NoFocus);
}

ScrollColumn scrollColumn(const QString& objectName, PullToRefreshArea::Reload reload,
                          int maxWidth) {
    return build(objectName, std::move(reload), maxWidth, 16, 0);
}

ScrollColumn paddedScrollColumn(const QString& objectName, int maxWidth) {
    return build(objectName, {}, maxWidth, 0, 24);
}

QWidget* widthHolder(QWidget* content, int maxWidth, const QMargins& margins) {
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(margins);
    auto* holder = new QWidget(content);
    holder->setMaximumWidth(maxWidth);
    row->addWidget(holder, 1);
    return holder;
}

}  // namespace ui

#include "ui/pull_to_refresh.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

#include "core/services/debug_log.h"
#include "core/theme/app_theme.h"

namespace {

constexpr int kBadge = 40;
// Where the badge rests while the reload runs, below the top of the list.
constexpr int kRestTop = 16;
// A press has to move this far before it counts as a drag; smaller moves stay clicks.
constexpr int kSlop = 8;

}  // namespace

RefreshIndicator::RefreshIndicator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("refreshIndicator"));
    setFixedSize(kBadge, kBadge);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spin.setInterval(16);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void RefreshIndicator::setProgress(double progress) {
    m_progress = std::clamp(progress, 0.0, 1.0);
    update();
}

void RefreshIndicator::setSpinning(bool spinning) {
    if (spinning) {
        m_progress = 1;
        m_spin.start();
    } else {
        m_spin.stop();
    }
    update();
}

void RefreshIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
    // A soft shadow under the disc, then the disc in the card colour.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 36));
    p.drawEllipse(disc.translated(0, 1.5));
    p.setBrush(palette().color(QPalette::Base));
    p.drawEllipse(disc);

    QColor arc = AppTheme::colours().accent;
    if (!isSpinning()) arc.setAlphaF(0.4 + 0.6 * m_progress);
    QPen pen(arc, 3);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF ring = disc.adjusted(9, 9, -9, -9);
    const int span = isSpinning() ? 270 : int(300 * m_progress);
    const int start = isSpinning() ? -m_angle : 90;
    p.drawArc(ring, start * 16, -span * 16);
}

PullToRefreshArea::PullToRefreshArea(QWidget* parent) : PullToRefreshArea(Reload(), parent) {}

PullToRefreshArea::PullToRefreshArea(Reload reload, QWidget* parent)
    : QScrollArea(parent), m_reload(std::move(reload)) {
    // A pane, not a control: Tab goes to the controls it holds.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_indicator = new RefreshIndicator(this);
    m_indicator->hide();
    m_wheelEnd.setSingleShot(true);
    m_wheelEnd.setInterval(400);
    connect(&m_wheelEnd, &QTimer::timeout, this, &PullToRefreshArea::endWheelPull);
    // The pull can start on any widget of the content (a card, a label, a button), and those
    // widgets get the mouse before the area does: the area watches the events on their way.
    qApp->installEventFilter(this);
}

PullToRefreshArea::~PullToRefreshArea() = default;

void PullToRefreshArea::setReload(Reload reload) {
    m_reload = std::move(reload);
}

void PullToRefreshArea::refresh() {
    if (m_refreshing || !m_reload) return;
    run();
}

QCoro::Task<void> PullToRefreshArea::run() {
    QPointer<PullToRefreshArea> self(this);
    const Reload reload = m_reload;
    m_refreshing = true;
    m_indicator->setSpinning(true);
    placeIndicator();
    m_indicator->show();
    m_indicator->raise();
    Q_EMIT refreshStarted();
    try {
        co_await reload();
    } catch (const std::exception& e) {
        // The screen reports its own failures; one that escapes still ends the refresh.
        debugPrint(QStringLiteral("⚠️ A reload failed: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!self) co_return;
    m_refreshing = false;
    m_indicator->setSpinning(false);
    if (!m_pulling) m_indicator->hide();
    Q_EMIT refreshFinished();
}

bool PullToRefreshArea::atTop() const {
    const QScrollBar* bar = verticalScrollBar();
    return bar->value() <= bar->minimum();
}

void PullToRefreshArea::showPull(double progress) {
    if (m_refreshing) return;
    m_indicator->setProgress(progress);
    placeIndicator();
    m_indicator->setVisible(progress > 0);
    if (progress > 0) m_indicator->raise();
}

void PullToRefreshArea::placeIndicator() {
    const QRect view = viewport()->geometry();
    // The badge comes down with the pull, from above the list to its resting place.
    const double progress = m_refreshing ? 1.0 : m_indicator->progress();
    const int top = view.top() - kBadge + int((kBadge + kRestTop) * progress);
    m_indicator->move(view.left() + (view.width() - kBadge) / 2, top);
}

void PullToRefreshArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeIndicator();
}

void PullToRefreshArea::hideEvent(QHideEvent* event) {
    // A list that leaves the screen in the middle of a pull (its screen reloading, another
    // tab chosen) drops the pull; one that comes back starts afresh.
    m_pressed = false;
    m_pulling = false;
    m_pull = 0;
    m_pressTarget.clear();
    m_wheelPull = 0;
    m_wheelEnd.stop();
    if (!m_refreshing) showPull(0);
    QScrollArea::hideEvent(event);
}

void PullToRefreshArea::wheelEvent(QWheelEvent* event) {
    const int dy = event->angleDelta().y();
    if (dy > 0 && atTop()) {
        m_wheelPull += dy;
        m_wheelEnd.start();
        if (m_wheelPull >= kWheelDistance) {
            m_wheelPull = 0;
            m_wheelEnd.stop();
            refresh();
        } else {
            showPull(double(m_wheelPull) / kWheelDistance);
        }
        event->accept();
        return;
    }
    endWheelPull();
    QScrollArea::wheelEvent(event);
}

void PullToRefreshArea::endWheelPull() {
    m_wheelPull = 0;
    if (!m_pulling) showPull(0);
}

bool PullToRefreshArea::ownsPointerOf(QWidget* widget) const {
    // A widget of the content, and not one inside an inner pull area (that one pulls itself)
    // nor one that drags things of its own, such as a reorder handle.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kOwnDragsProperty).toBool()) return false;
        if (w == viewport()) return true;
        if (w == this) return false;
        if (qobject_cast<PullToRefreshArea*>(w)) return false;
        if (w->isWindow()) return false;
    }
    return false;
}

bool PullToRefreshArea::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->matches(QKeySequence::Refresh) && key->key() != Qt::Key_F5) return false;
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || !isVisible() || widget->window() != window()) return false;
            refresh();
            return true;
        }
        default:
            return false;
    }
    if (m_cancelling || !isVisible()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    return handleMouse(widget, event);
}

bool PullToRefreshArea::handleMouse(QWidget* watched, QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A mouse event travels up from the widget under the pointer through its parents, and
    // passes here at each step; the first step decides.
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            if (mouse->button() != Qt::LeftButton) return false;
            if (m_pressed && m_pressAt == mouse->globalPosition()) return false;
            // What the pointer is on decides, not the parent the press has travelled to: a
            // press inside an inner pull area or on a sheet over the list is not ours.
            QWidget* top = watched->window();
            QWidget* under = top->childAt(top->mapFromGlobal(mouse->globalPosition().toPoint()));
            if (!under || !ownsPointerOf(under)) return false;
            m_pressed = true;
            m_pulling = false;
            m_pull = 0;
            m_pressAt = mouse->globalPosition();
            m_pressTarget = under;
            return false;
        }
        case QEvent::MouseMove: {
            if (!m_pressed || !(mouse->buttons() & Qt::LeftButton)) return false;
            const QPointF moved = mouse->globalPosition() - m_pressAt;
            if (!m_pulling) {
                // Only a drag downwards from the top of the list pulls; anything else stays
                // with the widget it started on.
                if (moved.y() < kSlop || qAbs(moved.x()) > moved.y() || !atTop()) {
                    if (qAbs(moved.x()) > kSlop || moved.y() < -kSlop) m_pressed = false;
                    return false;
                }
                m_pulling = true;
                cancelPressOf(m_pressTarget);
            }
            m_pull = std::max(0.0, moved.y() - kSlop);
            showPull(m_pull / kPullDistance);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!m_pressed || mouse->button() != Qt::LeftButton) return false;
            const bool pulled = m_pulling;
            const bool reload = pulled && m_pull >= kPullDistance;
            m_pressed = false;
            m_pulling = false;
            m_pull = 0;
            m_pressTarget.clear();
            if (!pulled) return false;
            showPull(0);
            if (reload) refresh();
            return true;
        }
        default:
            return false;
    }
}

void PullToRefreshArea::cancelPressOf(QWidget* target) {
    if (!target) return;
    // The widget the drag started on saw a press: it gets a release far outside itself, which
    // lets a button or a card come up again without counting a click.
    const QPointF outside(-100000, -100000);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, target->mapToGlobal(outside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    m_cancelling = true;
    QCoreApplication::sendEvent(target, &release);
    m_cancelling = false;
}

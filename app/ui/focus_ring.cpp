#include "ui/focus_ring.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/app_theme.h"
#include "ui/overlay.h"
#include "ui/styling.h"

namespace {

QPointer<FocusRing> g_ring;

// The widget the ring is drawn in: the nearest layer, window or scrolled content above the
// control. A ring in the content of a scrolling form scrolls with it and is cut where the
// form is; one in a layer stays above the layer's other children.
QWidget* canvasFor(QWidget* control) {
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow() || qobject_cast<Overlay*>(w)) return w;
        QWidget* viewport = w->parentWidget();
        auto* area =
            viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
        if (area && area->viewport() == viewport) return w;
    }
    return nullptr;
}

}  // namespace

FocusRing::FocusRing() {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void FocusRing::follow(QWidget* control) {
    if (!control) {
        if (g_ring) g_ring->around(nullptr);
        return;
    }
    if (!g_ring) g_ring = new FocusRing;
    g_ring->around(control);
}

QWidget* FocusRing::shownAround() {
    return g_ring && g_ring->isVisible() ? g_ring->m_control.data() : nullptr;
}

void FocusRing::around(QWidget* control) {
    unwatch();
    m_control = control;
    QWidget* canvas = control ? canvasFor(control) : nullptr;
    if (!canvas) {
        hide();
        return;
    }
    if (parentWidget() != canvas) {
        hide();
        setParent(canvas);
    }
    // The control and everything between it and the canvas: a move of any of them moves
    // the control within the canvas.
    for (QWidget* w = control; w && w != canvas; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
    place();
}

void FocusRing::unwatch() {
    for (const QPointer<QWidget>& w : std::as_const(m_watched))
        if (w) w->removeEventFilter(this);
    m_watched.clear();
}

void FocusRing::place() {
    QWidget* canvas = parentWidget();
    if (!m_control || !canvas || !m_control->isVisibleTo(canvas)) {
        hide();
        return;
    }
    constexpr int margin = kGap + kWidth;
    const QRect shown(m_control->mapTo(canvas, QPoint(0, 0)), m_control->size());
    const QRect around = shown.adjusted(-margin, -margin, margin, margin);
    // A control at the edge of its form has no room around it: the ring goes on its own edge.
    m_onEdge = !canvas->rect().contains(around);
    setGeometry(m_onEdge ? shown : around);
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        case QEvent::ParentChange:
            // Moved into another form: the ring finds its canvas again.
            if (m_control)
                QMetaObject::invokeMethod(
                    this,
                    [this, control = m_control] {
                        if (control == m_control) around(control);
                    },
                    Qt::QueuedConnection);
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(styling::theme().focusRing, kWidth);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal inset = kWidth / 2.0;
    const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Round as the theme's fields and buttons are, never more than the control allows.
    const qreal radius = qMin<qreal>(10, qMin(frame.width(), frame.height()) / 2);
    p.drawRoundedRect(frame, radius, radius);
    if (m_onEdge) {
        // On the control's own colours the ring has a band of the surface inside it, so that
        // it stands out whatever the control is filled with.
        p.setPen(QPen(styling::theme().surface, kGap));
        const qreal in = kWidth + kGap / 2.0;
        const QRectF band = QRectF(rect()).adjusted(in, in, -in, -in);
        const qreal r = qMax<qreal>(0, radius - kWidth);
        p.drawRoundedRect(band, r, r);
    }
}

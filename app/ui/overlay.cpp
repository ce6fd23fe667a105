#include "ui/overlay.h"

#include <QCoroSignal>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/styling.h"

Overlay::Overlay(QWidget* host, QColor scrim) : QWidget(host), m_host(host), m_scrim(scrim) {
    // A layer lies outside the pages, so it carries the look itself.
    styling::apply(this);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(host->rect());
    host->installEventFilter(this);
    raise();
    show();
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(m_host->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void Overlay::paintEvent(QPaintEvent*) {
    if (m_scrim.alpha() == 0) return;
    QPainter p(this);
    p.fillRect(rect(), m_scrim);
}

void Overlay::mousePressEvent(QMouseEvent* event) {
    // Only presses on the scrim itself; children take their own.
    if (childAt(event->position().toPoint()) == nullptr) Q_EMIT scrimClicked();
    event->accept();
}

void Overlay::close(QVariant result) {
    if (m_closed) return;
    m_closed = true;
    m_result = result;
    hide();
    Q_EMIT closed(result);
    deleteLater();
}

QCoro::Task<QVariant> Overlay::result() {
    if (m_closed) co_return m_result;
    const QVariant value = co_await qCoro(this, &Overlay::closed);
    co_return value;
}

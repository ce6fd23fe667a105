#pragma once

#include <QCoroTask>
#include <QColor>
#include <QVariant>
#include <QPointer>
#include <QWidget>

// A layer drawn above everything else in a window: the base of sheets, dialogs and the
// snack-bar host. It follows the window's size and keeps itself on top.
class Overlay : public QWidget {
    Q_OBJECT
public:
    // host: the widget to cover (usually widget->window()).
    Overlay(QWidget* host, QColor scrim);

    QWidget* host() const { return m_host; }

    // A modal layer ends once: it hides, reports its result and deletes itself.
    void close(QVariant result = {});
    bool isClosed() const { return m_closed; }
    // Completes with the result given to close() (invalid when dismissed).
    QCoro::Task<QVariant> result();

Q_SIGNALS:
    void scrimClicked();
    void closed(QVariant result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> m_host;
    QColor m_scrim;
    bool m_closed = false;
    QVariant m_result;
};

#pragma once

#include <QCoroTask>
#include <QPointF>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <functional>

class QWheelEvent;

// The turning badge at the top of a PullToRefreshArea: it follows a pull with a growing
// arc and turns while the reload runs.
class RefreshIndicator : public QWidget {
    Q_OBJECT
public:
    explicit RefreshIndicator(QWidget* parent = nullptr);

    // How far a pull has gone, 0 to 1 (1: letting go reloads).
    void setProgress(double progress);
    double progress() const { return m_progress; }
    void setSpinning(bool spinning);
    bool isSpinning() const { return m_spin.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress = 0;
    int m_angle = 0;
    QTimer m_spin;
};

// The one scroll area of every list that reloads by pulling: the waiter's tables, the
// kitchen's board, the administrator's dashboard and order lists, the menu and settings
// lists. It is a QScrollArea (setWidget, setWidgetResizable as usual) that runs the screen's
// own reload when the person
//   - drags the content down past its top (with the mouse or a finger) and lets go,
//   - turns the wheel on, or swipes the touch pad up past, the top of the content,
//   - presses F5 (Refresh) while the area is on screen.
// A badge turns at the top while the reload runs; pulling again meanwhile does not start a
// second reload. A drag that became a pull does not also click what it started on.
//
//   auto* list = new PullToRefreshArea(this);
//   list->setObjectName("ordersList");
//   list->setReload([this] { return _loadOrders(); });
//   list->setWidget(content);
//
// The reload is the screen's own: a coroutine that reports its own failures (the area only
// waits for it, and a reload that throws ends the spinner all the same). It may delete the
// area while it runs.
class PullToRefreshArea : public QScrollArea {
    Q_OBJECT
public:
    using Reload = std::function<QCoro::Task<void>()>;

    // How far a drag must pull past the top for letting go to reload, in logical pixels.
    static constexpr int kPullDistance = 80;
    // How far the wheel must turn past the top to reload: two notches.
    static constexpr int kWheelDistance = 240;

    explicit PullToRefreshArea(QWidget* parent = nullptr);
    explicit PullToRefreshArea(Reload reload, QWidget* parent = nullptr);
    ~PullToRefreshArea() override;

    void setReload(Reload reload);

    // Runs the reload as a pull does; while one is running this does nothing.
    void refresh();
    bool isRefreshing() const { return m_refreshing; }

    RefreshIndicator* indicator() const { return m_indicator; }

Q_SIGNALS:
    void refreshStarted();
    void refreshFinished();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> run();
    bool atTop() const;
    bool ownsPointerOf(QWidget* widget) const;
    bool handleMouse(QWidget* watched, QEvent* event);
    void cancelPressOf(QWidget* target);
    void showPull(double progress);
    void placeIndicator();
    void endWheelPull();

    Reload m_reload;
    bool m_refreshing = false;
    RefreshIndicator* m_indicator;

    // The drag in progress: where it started, the widget it started on, and whether it has
    // become a pull (from then on its moves and its release belong to the area).
    bool m_pressed = false;
    bool m_pulling = false;
    bool m_cancelling = false;
    QPointF m_pressAt;
    double m_pull = 0;
    QPointer<QWidget> m_pressTarget;

    int m_wheelPull = 0;
    QTimer m_wheelEnd;
};

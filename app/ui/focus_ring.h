#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The frame drawn around the control that the keyboard reached with Tab or Shift+Tab: a ring
// in the theme's focus colour a little outside the control, so that it stands out from what
// lies around it whatever the control's own colours. A click gives no ring (the pointer shows
// where it is); the ring goes when the control loses the keyboard. One ring serves the
// application; desktopinput installs what moves it.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    // Puts the ring around `control` (null: takes it away).
    static void follow(QWidget* control);
    // The control the ring is shown around, or null (tests).
    static QWidget* shownAround();

    // How far the ring lies outside its control, and how wide it is.
    static constexpr int kGap = 2;
    static constexpr int kWidth = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRing();
    void around(QWidget* control);
    void place();
    void unwatch();

    QPointer<QWidget> m_control;
    QList<QPointer<QWidget>> m_watched;
    bool m_onEdge = false;
};

#pragma once

#include <QAbstractButton>
#include <QColor>

#include "core/theme/look_colour.h"

// An on/off switch: a rounded track with a round thumb, painted in the colours of the look
// shown (the primary colour when on, unless a colour is given). It is checkable and works by
// mouse and by keyboard (Space), like any button.
//
// `switched(on)` is emitted only when a person flips it, with the new position; setting
// the position from code (`setChecked`) does not emit it, so a screen can put a switch
// back after a failed request without sending another one.
//
// While busy the switch keeps its position and ignores input, so a second tap cannot
// be taken while the first one's request is still running.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    // The track's colour when on, in the look shown; none: the look's highlight.
    void setOnColor(LookColour color);
    QColor onColor() const { return m_onColor.current(); }

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void switched(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override;

private:
    LookColour m_onColor;
    bool m_busy = false;
};

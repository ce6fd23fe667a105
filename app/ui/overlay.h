#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "ui/focus_return.h"

class QAbstractButton;

// A layer drawn above everything else in a window: the base of sheets and dialogs. It follows
// the window's size and keeps itself on top; the layers opened later lie above it, and the
// messages (snack bars) above them all.
//
// A layer takes the keyboard while it is up: its first text field gets the focus as it opens,
// and Escape does what a tap on the scrim does. Enter (and the keypad's Enter) gives the
// layer's default action, its Save or confirm, from a one-line field, a drop-down or the layer
// itself; on a button reached with Tab it presses that button, and a text box of several lines
// keeps it for a new line. Tab and Shift+Tab go round the top layer's own controls and never
// reach the page (or a layer) beneath it. When it ends, the focus goes back where it was: to
// the control that opened it, or its neighbour when a reload built that control again.
class Overlay : public QWidget {
    Q_OBJECT
public:
    // host: the widget to cover (usually widget->window()).
    Overlay(QWidget* host, QColor scrim);
    ~Overlay() override;

    QWidget* host() const { return m_host; }

    // A modal layer ends once: it hides, reports its result and deletes itself.
    void close(QVariant result = {});
    bool isClosed() const { return m_closed; }
    // Completes with the result given to close() (invalid when dismissed).
    QCoro::Task<QVariant> result();

    // The button that Enter presses (while it is shown and enabled). Without one, the layer's
    // shown push button marked default (QPushButton::setDefault) is pressed: a form made
    // before its sheet marks its Save so.
    void setDefaultButton(QAbstractButton* button);
    QAbstractButton* defaultButton() const;
    // The button Enter presses now, or null.
    QAbstractButton* defaultAction() const;

    // The open layer on top in the window of `context`, or null.
    static Overlay* top(QWidget* context);

    // Marks a child of the window that stays above every layer (a message).
    static void keepAboveLayers(QWidget* widget);
    // Puts the layers of `host` in the order they were opened and the messages above them.
    static void restack(QWidget* host);
    // Leaves the bottom `height` pixels of `host` to the messages that stay there: the layers
    // cover the rest.
    static void setReservedBottom(QWidget* host, int height);

    // Where the keyboard goes back to when the layer ends.
    const focusreturn::Mark& focusBefore() const { return m_focusBefore; }
    void setFocusBefore(const focusreturn::Mark& mark) { m_focusBefore = mark; }

Q_SIGNALS:
    void scrimClicked();
    void closed(QVariant result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // Where the keyboard goes as the layer opens, and when it comes back to a window whose
    // focus is not in the top layer: the first text field, or else the default button, or
    // else the first control. A layer whose work is on a control of its own (the crop frame)
    // starts there.
    virtual void focusFirstControl();

private:
    // The part of the host a layer covers.
    QRect coveredRect() const;
    void focusFirstField();
    // A message above every layer, or a control on it.
    static bool aboveLayers(const QWidget* widget);
    // Moves the keyboard to the next (or previous) control of this layer after `from`,
    // going round to the first (or last); the layer itself when it has none.
    void cycleFocus(QWidget* from, bool next);
    // Enter reached the focused `field` of this layer first: it does its own part (a spin box
    // reads what was typed, a field tells its form), then the default action follows, once.
    bool enterInField(QWidget* field, QKeyEvent* event);

    QPointer<QWidget> m_host;
    focusreturn::Mark m_focusBefore;
    QPointer<QAbstractButton> m_defaultButton;
    QColor m_scrim;
    quint64 m_order = 0;
    bool m_closed = false;
    bool m_inField = false;
    bool m_keepingFocus = false;
    QVariant m_result;
};

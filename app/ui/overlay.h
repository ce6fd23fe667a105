#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QAbstractButton;

// A layer drawn above everything else in a window: the base of sheets and dialogs. It follows
// the window's size and keeps itself on top; the layers opened later lie above it, and the
// messages (snack bars) above them all.
//
// A layer takes the keyboard while it is up: its first text field gets the focus as it opens,
// Escape does what a tap on the scrim does, and Enter in a one-line field presses the
// default button, as it does on a button reached with Tab. Tab and Shift+Tab go round the top
// layer's own controls and never reach the page (or a layer) beneath it. When it ends, the focus
// goes back where it was.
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

    // The button that Enter in a one-line field presses (while it is shown and enabled).
    void setDefaultButton(QAbstractButton* button);
    QAbstractButton* defaultButton() const;

    // The open layer on top in the window of `context`, or null.
    static Overlay* top(QWidget* context);

    // Marks a child of the window that stays above every layer (a message).
    static void keepAboveLayers(QWidget* widget);
    // Puts the layers of `host` in the order they were opened and the messages above them.
    static void restack(QWidget* host);

Q_SIGNALS:
    void scrimClicked();
    void closed(QVariant result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void focusFirstField();
    // Moves the keyboard to the next (or previous) control of this layer after `from`,
    // going round to the first (or last); the layer itself when it has none.
    void cycleFocus(QWidget* from, bool next);

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_focusBefore;
    QPointer<QAbstractButton> m_defaultButton;
    QMetaObject::Connection m_defaultClicks;
    QColor m_scrim;
    quint64 m_order = 0;
    bool m_closed = false;
    bool m_defaultClickedThisTurn = false;
    QVariant m_result;
};

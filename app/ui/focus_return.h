#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

// Where the keyboard goes back to when what took it away ends (a page, a sheet, a dialog) or
// when a list it was in is built again: the control it was on, or, when that one is gone,
// the control now showing the same thing (the same order's card after the board re-sorted),
// or else the nearest control of its kind.
namespace focusreturn {

// What a control shows, kept on it or on a widget it lies in (a card's record id): the
// control built again for it is found by this.
void setKey(QWidget* widget, const QVariant& key);

struct Mark {
    QPointer<QWidget> widget;
    QPointer<QWidget> window;
    // What the control lies in (its page or list); the neighbour is sought there first.
    QPointer<QWidget> scope;
    QString objectName;
    QVariant key;
    // Its middle in the window.
    QPoint centre;
    // The keyboard had reached it by Tab (its ring was shown).
    bool ringed = false;

    bool isSet() const { return window != nullptr; }
};

// The control that has the keyboard now, or null when it lies outside `within` (when given).
Mark current(QWidget* within = nullptr);
// The same for `widget`; an unset mark for none.
Mark markOf(QWidget* widget);
// The control the keyboard was on before it moved to where it is now, as seen since
// trackFocus() (run by the kit's first widgets; later calls do nothing).
Mark previous();
void trackFocus();
// Gives the keyboard back to the mark's control or its neighbour, in the top open layer of
// its window (or the window without layers). False when nothing fits.
bool restore(const Mark& mark);
// restore(), and for a short while after: when the control given the keyboard goes (its
// list is built again on the answer to what the closed layer did), the keyboard goes on to
// the control then showing the same thing.
void restoreAndKeep(const Mark& mark);
// Gives the keyboard to a page just shown: to the control the page hands it to (its focus
// proxy), else, once its first content is in, to its first control that a screen reader names,
// its back control last; never to the page's own unnamed holder.
void startOn(QWidget* page);

// After a list was built again: when the control of the mark went with the old list (or is
// hidden) and no layer took the keyboard meanwhile, gives it to the control now showing
// the same thing, or the nearest one (restore).
void keepAfterRebuild(const Mark& mark);

}  // namespace focusreturn

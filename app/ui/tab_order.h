#pragma once

#include <QList>

class QWidget;

// Tab order as a person reads a screen whose parts are built at different times: a bar
// made with the screen (the bottom bar) comes after the content built later, which the
// window's focus chain would put behind it.
namespace taborder {

// Moves the keyboard from the focused control of `screen` to the next (or previous) one,
// visiting the controls inside the widgets of `last` (each one or its children) after all
// the others, in that order, then those of the window's messages, and going round. For a
// screen's focusNextPrevChild; false when the keyboard is neither in `screen` nor in a
// message.
bool step(QWidget* screen, const QList<QWidget*>& last, bool next);

}  // namespace taborder

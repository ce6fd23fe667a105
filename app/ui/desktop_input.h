#pragma once

// Conventions of a desktop program that hold in every screen, kept by one filter on the
// application:
// - the control that the keyboard reached with Tab shows a ring (ui/focus_ring);
// - a closed drop-down ignores the mouse wheel, which scrolls the form around it instead (a
//   form scrolled over a drop-down must not change what it saves); the keys and the opened
//   list still change it, and the wheel does not give it the focus;
// - a button the keyboard is on takes Enter as it takes Space (a settings row, a tab of the
//   bottom bar, a chip), on the pages as in the layers;
// - Ctrl+F (the platform's Find) takes the keyboard to the search field of the screen or of
//   the open layer on top.
class QLineEdit;

namespace desktopinput {

// Installs the filter once; later calls do nothing.
void install();

// Marks the field that Find reaches on its screen or layer.
void markSearchField(QLineEdit* field);

}  // namespace desktopinput

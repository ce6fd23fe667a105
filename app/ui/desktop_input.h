#pragma once

// Conventions of a desktop program that hold in every screen, kept by one filter on the
// application:
// - the control that the keyboard reached with Tab shows a ring (ui/focus_ring);
// - a closed drop-down ignores the mouse wheel, which scrolls the form around it instead (a
//   form scrolled over a drop-down must not change what it saves); the keys and the opened
//   list still change it, and the wheel does not give it the focus.
namespace desktopinput {

// Installs the filter once; later calls do nothing.
void install();

}  // namespace desktopinput

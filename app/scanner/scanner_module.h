#pragma once

class QWidget;

// The camera scanner lives in a library of its own (app_scanner.so, beside the application
// library), loaded when the scanner first opens: the camera and its libraries stay out of a
// start that never scans.
namespace scanner_module {

// The library's one entry point, a plain C function: builds the scanner screen.
using CreateScreen = QWidget* (*)(QWidget* parent);
inline constexpr char kFileName[] = "app_scanner.so";
inline constexpr char kCreateScreen[] = "app_scanner_create_screen";

// The scanner screen, from the library loaded on the first call; nullptr when the library
// cannot be loaded (the reason is logged).
QWidget* createScreen(QWidget* parent = nullptr);

}  // namespace scanner_module

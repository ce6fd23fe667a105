/*
 * Hands out a new ScannerScreen through an exported C function.
 */
#include "scanner_module.h"

#include "features/customer/presentation/screens/scanner_screen.h"

extern "C" Q_DECL_EXPORT QWidget* app_scanner_create_screen(QWidget* parent) {
    return new ScannerScreen(parent);
}

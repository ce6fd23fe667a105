/*
 * Exports the scanner screen's constructor under an unmangled name for run-time lookup.
 */
#include "scanner/scanner_module.h"

#include "scanner/scanner_screen.h"

extern "C" Q_DECL_EXPORT QWidget* app_scanner_create_screen(QWidget* parent) {
    return new ScannerScreen(parent);
}

// Finds and loads the scanner library beside the application library.
#include <QLibrary>
#include <QLoggingCategory>
#include <QWidget>

#include "core/modules/library_folder.h"
#include "scanner/scanner_module.h"

Q_LOGGING_CATEGORY(lcScannerModule, "davavi.scanner")

namespace scanner_module {

QWidget* createScreen(QWidget* parent) {
    static CreateScreen create = [] {
        QLibrary library(applicationLibraryFolder() + QLatin1Char('/') + QLatin1String(kFileName));
        // Loaded for the rest of the run: the screens it builds come and go.
        if (!library.load()) {
            qCWarning(lcScannerModule) << "cannot load the scanner:" << library.errorString();
            return CreateScreen(nullptr);
        }
        auto entry = reinterpret_cast<CreateScreen>(library.resolve(kCreateScreen));
        if (!entry) qCWarning(lcScannerModule) << "no scanner entry in" << library.fileName();
        return entry;
    }();
    return create ? create(parent) : nullptr;
}

}  // namespace scanner_module

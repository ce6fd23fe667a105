// Finds and loads the scanner library beside the application library.
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QWidget>

#include "scanner_module.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

Q_LOGGING_CATEGORY(lcScannerModule, "davavi.scanner")

namespace scanner_module {

namespace {

// The folder of the application library itself (which the engine may have loaded through a
// link): the scanner library is installed beside it.
QString applicationLibraryFolder() {
    QString path;
#if defined(Q_OS_WIN)
    HMODULE module = nullptr;
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&applicationLibraryFolder), &module)) {
        wchar_t name[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(module, name, MAX_PATH);
        if (length > 0 && length < MAX_PATH) path = QString::fromWCharArray(name, int(length));
    }
#else
    Dl_info info = {};
    if (dladdr(reinterpret_cast<void*>(&applicationLibraryFolder), &info) && info.dli_fname)
        path = QString::fromLocal8Bit(info.dli_fname);
#endif
    const QFileInfo file(path);
    const QString real = file.canonicalFilePath();
    return QFileInfo(real.isEmpty() ? file.absoluteFilePath() : real).absolutePath();
}

}  // namespace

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

/*
 * Finds the folder of the binary holding this code by asking the system which module contains the
 * function's own address.
 */
#include "core/modules/library_folder.h"

#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

QString applicationLibraryFolder() {
    QString path;
#if defined(Q_OS_WIN)
    HMODULE module = nullptr;
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&applicationLibraryFolder), &module)) {
        wchar_t name[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(module, name, MAX_PATH);
        // A length of MAX_PATH means the path was cut off, so it is not used.
        if (length > 0 && length < MAX_PATH) path = QString::fromWCharArray(name, int(length));
    }
#else
    Dl_info info = {};
    if (dladdr(reinterpret_cast<void*>(&applicationLibraryFolder), &info) && info.dli_fname)
        path = QString::fromLocal8Bit(info.dli_fname);
#endif
    const QFileInfo file(path);
    // Resolves links; the result is empty when the file does not exist.
    const QString real = file.canonicalFilePath();
    return QFileInfo(real.isEmpty() ? file.absoluteFilePath() : real).absolutePath();
}

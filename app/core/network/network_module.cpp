#include "core/network/network_module.h"

#include <QLibrary>
#include <QLoggingCategory>

#if !defined(Q_OS_WIN)
#include <dlfcn.h>
#endif

#include "core/modules/library_folder.h"

Q_LOGGING_CATEGORY(lcNetworkModule, "davavi.network")

namespace network_module {

const Functions* load(const QString& file) {
    QLibrary library(file);
    // Loaded for the rest of the run: what it made lives on.
    if (!library.load()) {
        qCWarning(lcNetworkModule) << "cannot load the network library:" << library.errorString();
        return nullptr;
    }
    const auto entry = reinterpret_cast<Entry>(library.resolve(kEntry));
    if (!entry) {
        qCWarning(lcNetworkModule) << "no network entry in" << library.fileName();
        return nullptr;
    }
    return entry();
}

const Functions* functions() {
    static const Functions* table = []() -> const Functions* {
#if !defined(Q_OS_WIN)
        // A program that links the library has it loaded already.
        if (const auto entry = reinterpret_cast<Entry>(dlsym(RTLD_DEFAULT, kEntry))) return entry();
#endif
        return load(applicationLibraryFolder() + QLatin1Char('/') + QLatin1String(kFileName));
    }();
    return table;
}

}  // namespace network_module

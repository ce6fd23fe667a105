#include "core/services/firebase_options.h"

std::optional<QVariantMap> DefaultFirebaseOptions::currentPlatform(QString* failure) {
    // Said, not thrown: the start asks this every time, and a throw would bring the
    // library's unwinding tables into memory for it.
    if (failure)
        *failure = QStringLiteral(
            "Unsupported operation: DefaultFirebaseOptions have not been configured for "
            "windows.");
    return std::nullopt;
}

#include "core/services/firebase_options.h"

QVariantMap DefaultFirebaseOptions::currentPlatform() {
    throw UnsupportedPlatformError(
        "Unsupported operation: DefaultFirebaseOptions have not been configured for windows.");
}

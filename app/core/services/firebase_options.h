#pragma once

#include <QVariantMap>

#include <stdexcept>

class UnsupportedPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The push service's start options of the running platform. None are configured for the
// desktop, so reading them fails.
class DefaultFirebaseOptions {
public:
    static QVariantMap currentPlatform();  // throws UnsupportedPlatformError
};

#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The push service's start options of the running platform. None are configured for the
// desktop, so there are none to read: the answer is empty, with why in *failure.
class DefaultFirebaseOptions {
public:
    static std::optional<QVariantMap> currentPlatform(QString* failure);
};

#pragma once

#include <QMap>
#include <QString>

#include <memory>

#include "secure_storage/secret_store.h"

namespace secure_storage {

// Values kept in this process only. The keychain store falls back to it when no secret store
// answers, and screen tests install it in place of the plug-in.
class MemoryStore : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Open to tests, which seed and inspect the entries directly.
    QMap<QString, QString> values;
    // While set, every call fails as a locked or broken keyring does.
    bool failing = false;
};

// Serves the secure-storage channel from a fresh in-memory store and hands the store back
// for assertions.
std::shared_ptr<MemoryStore> installMemorySecureStorage();

}  // namespace secure_storage

#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace engine {
class Messenger;
}

namespace secure_storage {

inline constexpr const char* channelName = "davavi/secure_storage";

// Where the values of the secure-storage channel live. Failures are thrown as
// engine::ChannelError, so that a broken store never reads as "no entry".
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // No value when there is no entry; an empty text is an entry.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing a key that has no entry is not a failure.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// Serves the channel's methods ("read", "write", "delete", "containsKey", each with a map
// holding "key" and, for "write", "value") from the store. Replaces any earlier handler.
void installSecureStorageChannel(engine::Messenger& messenger, std::shared_ptr<SecretStore> store);

}  // namespace secure_storage

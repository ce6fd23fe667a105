/*
 * Keeps the values in a map that lives as long as the store object. Each operation runs the same
 * failure check before it touches the map, and none of them suspends.
 */
#include "secure_storage/memory_store.h"

#include <engine/messenger.h>

namespace secure_storage {
namespace {

void failIfAsked(const MemoryStore& store) {
    if (store.failing)
        throw engine::ChannelError(QStringLiteral("keychain-error"),
                                   QStringLiteral("The keyring is locked"));
}

}  // namespace

QCoro::Task<std::optional<QString>> MemoryStore::read(QString key) {
    failIfAsked(*this);
    const auto it = values.constFind(key);
    // Only a missing key gives no value; an empty text that was stored comes back as an empty
    // text.
    if (it == values.constEnd()) co_return std::nullopt;
    co_return it.value();
}

QCoro::Task<void> MemoryStore::write(QString key, QString value) {
    failIfAsked(*this);
    values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemoryStore::remove(QString key) {
    failIfAsked(*this);
    values.remove(key);
    co_return;
}

std::shared_ptr<MemoryStore> installMemorySecureStorage() {
    auto store = std::make_shared<MemoryStore>();
    installSecureStorageChannel(engine::Messenger::instance(), store);
    return store;
}

}  // namespace secure_storage

#include "secure_storage/secret_store.h"

#include <QVariant>
#include <QVariantMap>

#include <engine/messenger.h>

namespace secure_storage {
namespace {

// A key or value must arrive as text: anything else is a caller's mistake and must not be
// coerced into some entry that nobody meant.
QString requireText(const QVariantMap& arguments, const QString& name) {
    const QVariant value = arguments.value(name);
    if (value.typeId() != QMetaType::QString)
        throw engine::ChannelError(QStringLiteral("bad-arguments"),
                                   QStringLiteral("Expected a text \"%1\"").arg(name));
    return value.toString();
}

QString requireKey(const QVariantMap& arguments) {
    const QString key = requireText(arguments, QStringLiteral("key"));
    if (key.isEmpty())
        throw engine::ChannelError(QStringLiteral("bad-arguments"),
                                   QStringLiteral("The key must not be empty"));
    return key;
}

QCoro::Task<QVariant> handleCall(std::shared_ptr<SecretStore> store, QString method,
                                 QVariant arguments) {
    const QVariantMap args = arguments.toMap();
    if (method == QLatin1String("read")) {
        const QString key = requireKey(args);
        const std::optional<QString> value = co_await store->read(key);
        co_return value ? QVariant(*value) : QVariant();
    }
    if (method == QLatin1String("containsKey")) {
        const QString key = requireKey(args);
        const std::optional<QString> value = co_await store->read(key);
        co_return QVariant(value.has_value());
    }
    if (method == QLatin1String("write")) {
        const QString key = requireKey(args);
        const QString value = requireText(args, QStringLiteral("value"));
        co_await store->write(key, value);
        co_return QVariant();
    }
    if (method == QLatin1String("delete")) {
        const QString key = requireKey(args);
        co_await store->remove(key);
        co_return QVariant();
    }
    throw engine::ChannelError(QStringLiteral("unimplemented"),
                               QStringLiteral("Method %1 is not implemented on %2")
                                   .arg(method, QLatin1String(channelName)));
}

}  // namespace

void installSecureStorageChannel(engine::Messenger& messenger, std::shared_ptr<SecretStore> store) {
    // The handler holds the store, and each call holds it until it ends, so replacing the
    // handler never pulls a store from under a call in flight.
    messenger.setMethodCallHandler(
        QString::fromLatin1(channelName), [store](QString method, QVariant arguments) {
            return handleCall(store, std::move(method), std::move(arguments));
        });
}

}  // namespace secure_storage

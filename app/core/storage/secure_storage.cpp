#include "core/storage/secure_storage.h"

#include <engine/messenger.h>

// Arguments are built in named locals before each co_await: a braced list inside a co_await
// expression does not build (docs/architecture.md, "A temporary in a co_await expression").

QCoro::Task<std::optional<QString>> SecureStorage::read(QString key) const {
    QVariantMap args;
    args.insert(QStringLiteral("key"), key);
    const QVariant reply = co_await engine::Messenger::instance().invokeMethod(
        QString::fromLatin1(channel), QStringLiteral("read"), args);
    if (!reply.isValid()) co_return std::nullopt;  // no entry; an empty text is an entry
    co_return reply.toString();
}

QCoro::Task<void> SecureStorage::write(QString key, QString value) const {
    QVariantMap args;
    args.insert(QStringLiteral("key"), key);
    args.insert(QStringLiteral("value"), value);
    co_await engine::Messenger::instance().invokeMethod(QString::fromLatin1(channel),
                                                        QStringLiteral("write"), args);
}

QCoro::Task<void> SecureStorage::delete_(QString key) const {
    QVariantMap args;
    args.insert(QStringLiteral("key"), key);
    co_await engine::Messenger::instance().invokeMethod(QString::fromLatin1(channel),
                                                        QStringLiteral("delete"), args);
}

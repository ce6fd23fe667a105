/*
 * Once install() has run, read, write and delete calls on the channel work on `values`, which a
 * test can also fill or inspect directly.
 */
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

#include <engine/messenger.h>

#include "core/storage/secure_storage.h"

// Serves the secure-storage channel from a map, for tests of the application's side.
struct MemoryChannelStore {
    QMap<QString, QString> values;
    // Looked at on every call, so a test can turn it on midway; a failed write or delete leaves
    // `values` untouched.
    bool failing = false;

    void install() {
        // The handler keeps `this`, so the store must outlive it and stay at the same address.
        engine::Messenger::instance().setMethodCallHandler(
            QString::fromLatin1(SecureStorage::channel), [this](QString method, QVariant args) -> QCoro::Task<QVariant> {
                if (failing) throw engine::ChannelError(QStringLiteral("keyring"), QStringLiteral("the keyring is locked"));
                const QVariantMap map = args.toMap();
                const QString key = map.value(QStringLiteral("key")).toString();
                // A missing key gives an invalid QVariant, unlike a key stored with empty text.
                if (method == QLatin1String("read")) co_return values.contains(key) ? QVariant(values.value(key)) : QVariant();
                if (method == QLatin1String("write")) values.insert(key, map.value(QStringLiteral("value")).toString());
                if (method == QLatin1String("delete")) values.remove(key);
                co_return QVariant();
            });
    }
};

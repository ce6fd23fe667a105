// The in-memory stand-in that screen tests install in place of the secure-storage plug-in:
// it must answer on the same channel exactly as the plug-in does.
#include <QtTest>

#include <secure_storage/memory_store.h>

#include "channel_calls.h"

namespace {

const QString kChannel = QStringLiteral("davavi/secure_storage");

// Without a value the map has no "value" entry at all, which is different from an entry holding an
// empty string. The write cases below depend on that difference.
QVariantMap args(const QString& key, std::optional<QString> value = std::nullopt) {
    QVariantMap map;
    map.insert(QStringLiteral("key"), key);
    if (value) map.insert(QStringLiteral("value"), *value);
    return map;
}

}  // namespace

class TestMemorySecureStorage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersLikeThePlugin() {
        auto store = secure_storage::installMemorySecureStorage();
        // A key that was never written answers with an invalid QVariant, not with an error.
        QVERIFY(!callChannel(kChannel, QStringLiteral("read"), args(QStringLiteral("auth_token")))
                     .isValid());
        // QString() still puts a "value" entry in the map, so this write is accepted and stores an
        // empty text.
        callChannel(kChannel, QStringLiteral("write"),
                    args(QStringLiteral("auth_token"), QString()));
        QCOMPARE(callChannel(kChannel, QStringLiteral("read"), args(QStringLiteral("auth_token"))),
                 QVariant(QString()));
        // The "missing" default tells an absent key from one that holds an empty string; a plain
        // lookup would give an empty string for both.
        QCOMPARE(store->values.value(QStringLiteral("auth_token"), QStringLiteral("missing")),
                 QString());
        QVERIFY(
            callChannel(kChannel, QStringLiteral("containsKey"), args(QStringLiteral("auth_token")))
                .toBool());
        callChannel(kChannel, QStringLiteral("delete"), args(QStringLiteral("auth_token")));
        QVERIFY(store->values.isEmpty());
        // The key is present and only "value" is left out, so the refusal comes from the missing
        // value.
        QCOMPARE(failureOf(kChannel, QStringLiteral("write"), args(QStringLiteral("auth_token"))),
                 QStringLiteral("bad-arguments"));
    }

    void seededValuesAreRead() {
        auto store = secure_storage::installMemorySecureStorage();
        // Put straight into the map, past the channel, so the read proves that both work on the
        // same values.
        store->values.insert(QStringLiteral("user_role"), QStringLiteral("kitchen"));
        QCOMPARE(callChannel(kChannel, QStringLiteral("read"), args(QStringLiteral("user_role"))),
                 QVariant(QStringLiteral("kitchen")));
    }

    void failingStoreFailsEveryCall() {
        auto store = secure_storage::installMemorySecureStorage();
        store->values.insert(QStringLiteral("auth_token"), QStringLiteral("t"));
        // Set after seeding, so the final size of 1 shows that the refused delete left the entry
        // in place.
        store->failing = true;
        QCOMPARE(failureOf(kChannel, QStringLiteral("read"), args(QStringLiteral("auth_token"))),
                 QStringLiteral("keychain-error"));
        QCOMPARE(failureOf(kChannel, QStringLiteral("delete"), args(QStringLiteral("auth_token"))),
                 QStringLiteral("keychain-error"));
        QCOMPARE(store->values.size(), 1);
    }

    void eachInstallStartsEmpty() {
        auto first = secure_storage::installMemorySecureStorage();
        first->values.insert(QStringLiteral("auth_token"), QStringLiteral("t"));
        // The first store is still alive and still holds its token, so an invalid read means the
        // channel now answers from the newer store.
        secure_storage::installMemorySecureStorage();
        QVERIFY(!callChannel(kChannel, QStringLiteral("read"), args(QStringLiteral("auth_token")))
                     .isValid());
    }
};

QTEST_GUILESS_MAIN(TestMemorySecureStorage)
#include "tst_plugins_secure_storage_memory.moc"

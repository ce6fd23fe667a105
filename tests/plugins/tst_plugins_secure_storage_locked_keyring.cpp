// The keychain store against a real gnome-keyring of this test's own, which the test locks
// after the store has started using it: the token must then read as a failure, not as
// "no entry", or the user would be signed out while the token is still stored.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QtTest>

#include <engine/messenger.h>

#include "await.h"
#include "keychain_store.h"
#include "private_bus.h"
#include "warning_log.h"

using namespace std::chrono_literals;
using secure_storage::KeychainStore;

namespace {

// Turns any task of the store into text for QCOMPARE: "done" for a finished write or removal,
// "value t1" or "no entry" for a read, or the error code. The branch is chosen at compile time
// because a Task<void> gives no value that could be examined; any other task must give an optional
// string.
template <typename Task>
QString outcome(Task task) {
    try {
        if constexpr (std::is_same_v<Task, QCoro::Task<void>>) {
            testing::await(std::move(task), 20000);
            return QStringLiteral("done");
        } else {
            const std::optional<QString> value = testing::await(std::move(task), 20000);
            return value ? QStringLiteral("value ") + *value : QStringLiteral("no entry");
        }
    } catch (const engine::ChannelError& e) {
        return e.code();
    }
}

}  // namespace

// Follows one store through the locking of its keyring. The set-up starts a bus, then a keyring
// daemon on it, then a connection of the test's own, which is used to see when the daemon is ready
// and later to lock the keyring behind the store's back.
class TestLockedKeyring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        const QString daemon =
            QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty()) QSKIP("gnome-keyring-daemon is not installed");
        const QString address = bus.start();
        QVERIFY(!address.isEmpty());
        // Has to be set before the first use of the session bus in this process, since Qt opens
        // that connection once and keeps it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        QDir scratch(bus.scratchDir());
        QVERIFY(scratch.mkpath(QStringLiteral("home")));
        QVERIFY(scratch.mkpath(QStringLiteral("runtime")));
        // Open to the owner alone, as the XDG rules ask of a runtime directory.
        QFile::setPermissions(
            scratch.filePath(QStringLiteral("runtime")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With a home and a runtime directory of its own the daemon creates a new keyring in the
        // scratch directory and leaves that of the user alone.
        env.insert(QStringLiteral("HOME"), scratch.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        keyring.setProcessEnvironment(env);
        keyring.setProgram(daemon);
        // In the foreground the daemon stays a child of the test, which terminate can then reach.
        // With --unlock it reads the password from its standard input.
        keyring.setArguments({QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                              QStringLiteral("--components=secrets")});
        keyring.start();
        QVERIFY(keyring.waitForStarted());
        // An empty password unlocks a fresh login keyring without a prompt.
        keyring.write("\n");
        // The end of the input tells the daemon that the password is complete.
        keyring.closeWriteChannel();

        bus0 = std::make_unique<QDBusConnection>(QDBusConnection::sessionBus());
        QVERIFY(bus0->isConnected());
        // A started process is not yet a ready service; the store may use the keyring only once
        // its name is on the bus.
        QTRY_VERIFY_WITH_TIMEOUT(
            bus0->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")),
            10000);
        WarningLog::install();
    }

    void lockedKeyringFailsInsteadOfSigningOut() {
        KeychainStore::Options options;
        options.service = QStringLiteral("davavi-test");
        options.jobTimeout = 3000ms;
        KeychainStore store(options);
        QCOMPARE(outcome(store.write(QStringLiteral("auth_token"), QStringLiteral("t1"))),
                 QStringLiteral("done"));
        QCOMPARE(outcome(store.read(QStringLiteral("auth_token"))), QStringLiteral("value t1"));
        // With the keyring open, a key that was never written is plainly absent. The same read is
        // repeated after the locking, where it must not give this answer.
        QCOMPARE(outcome(store.read(QStringLiteral("user_role"))), QStringLiteral("no entry"));
        // Confirms that the values above came from the keyring; in memory the locking would have
        // no effect.
        QCOMPARE(store.backend(), KeychainStore::Backend::Keychain);

        lockDefaultCollection();

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(outcome(store.read(QStringLiteral("auth_token"))),
                 QStringLiteral("keychain-locked"));
        // While the keyring is locked the store cannot know whether this key exists, so it must
        // report the lock and not "no entry".
        QCOMPARE(outcome(store.read(QStringLiteral("user_role"))),
                 QStringLiteral("keychain-locked"));
        QCOMPARE(outcome(store.remove(QStringLiteral("auth_token"))),
                 QStringLiteral("keychain-locked"));
        // Three calls at up to 3 seconds each come to 9 seconds, so 15 leave some room while a
        // call stuck on a password prompt would show.
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        // A lock in the middle of a session must not make the store change over to memory.
        QCOMPARE(WarningLog::count(QStringLiteral("will not be remembered")), 0);
    }

    void cleanupTestCase() {
        bus0.reset();
        // After a skip the daemon was never started and there is nothing to stop.
        if (keyring.state() != QProcess::NotRunning) {
            keyring.terminate();
            keyring.waitForFinished(5000);
        }
    }

private:
    // Locks the keyring with direct calls to the Secret Service, bypassing the store, as another
    // program could do it.
    void lockDefaultCollection() {
        QDBusMessage alias = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
        // The alias leads to the object path of the collection that is the default one, so the
        // test need not know its name.
        alias << QStringLiteral("default");
        const QDBusReply<QDBusObjectPath> collection = bus0->call(alias);
        QVERIFY2(collection.isValid(), qPrintable(collection.error().message()));
        QDBusMessage lock = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        // Lock takes a list of object paths, even for a single collection.
        lock << QVariant::fromValue(QList<QDBusObjectPath>{collection.value()});
        const QDBusMessage locked = bus0->call(lock);
        QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));
    }

    PrivateBus bus;
    // Declared after the bus, so the daemon's process object is destroyed before the bus it talks
    // on.
    QProcess keyring;
    // Held by pointer because the connection may be opened only after the bus address has been
    // set.
    std::unique_ptr<QDBusConnection> bus0;
};

QTEST_GUILESS_MAIN(TestLockedKeyring)
#include "tst_plugins_secure_storage_locked_keyring.moc"

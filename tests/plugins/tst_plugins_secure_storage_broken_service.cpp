// The keychain store against a stand-in Secret Service on a private session bus that either
// refuses every call or never answers: a broken keyring must give an error (or the in-memory
// fallback), never "no entry" and never a hang.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QtTest>

#include <engine/messenger.h>

#include "await.h"
#include "keychain_store.h"
#include "private_bus.h"
#include "warning_log.h"

using namespace std::chrono_literals;
using secure_storage::KeychainStore;

namespace {

// Owns org.freedesktop.secrets and answers every call with an error, or holds every call
// without an answer, as a keyring waiting for a password prompt does.
class StandInSecretService : public QDBusVirtualObject {
public:
    // The mode is looked at for each message as it arrives, so a test can switch it without
    // registering the service again.
    enum class Mode { Refuse, Hang };
    Mode mode = Mode::Refuse;
    // Counts the messages in both modes, so that a test can tell an error of this service from a
    // failure that never got here.
    int calls = 0;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        ++calls;
        if (mode == Mode::Refuse)
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                         QStringLiteral("The keyring is broken")));
        else
            held.append(message);
        // Always reported as handled, in Hang mode too: otherwise Qt would answer with an error of
        // its own and the caller would not be left waiting.
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    // Messages kept here are not answered later either, even after the mode goes back to Refuse.
    QList<QDBusMessage> held;
};

// Turns the result of a write into text for QCOMPARE. The 10 seconds are only a limit for the
// test; the store's own time-out of 300 ms should end the call long before.
QString failureCode(QCoro::Task<void> task) {
    try {
        testing::await(std::move(task), 10000);
    } catch (const engine::ChannelError& e) {
        return e.code();
    }
    return QStringLiteral("no failure");
}

// The same for a read, with three kinds of result: "value t1" for a stored t1, "no entry" for an
// empty optional, or the bare error code. An error that was swallowed and read as no entry
// therefore shows up as a different text.
QString failureCode(QCoro::Task<std::optional<QString>> task) {
    try {
        const std::optional<QString> value = testing::await(std::move(task), 10000);
        return value ? QStringLiteral("value ") + *value : QStringLiteral("no entry");
    } catch (const engine::ChannelError& e) {
        return e.code();
    }
}

// With probe on, the store first checks the keyring and may fall back to memory; with it off, the
// keyring's errors reach the caller.
KeychainStore::Options options(bool probe) {
    KeychainStore::Options o;
    o.service = QStringLiteral("davavi-test");
    // Short, so that the tests with a hanging service do not take long.
    o.jobTimeout = 300ms;
    o.probe = probe;
    return o;
}

}  // namespace

// Tries both kinds of broken service against both kinds of store: without the check the error must
// come through, with it the store must go on in memory. The service object and the bus are shared,
// so each test sets the mode before it creates its store.
class TestBrokenSecretService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        const QString address = bus.start();
        QVERIFY(!address.isEmpty());
        // The keychain's own D-Bus client reads this on its first call.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        // A named connection of its own, separate from the one the keychain opens, so that the
        // calls travel over the bus as they would to another program.
        QDBusConnection connection =
            QDBusConnection::connectToBus(address, QStringLiteral("stand-in"));
        QVERIFY(connection.isConnected());
        // SubPath covers the paths below this one too, so calls to collections and items also
        // arrive in handleMessage.
        QVERIFY(connection.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"),
                                                 &service, QDBusConnection::SubPath));
        // The name is claimed last, once there is an object to take the calls that come in under
        // it.
        QVERIFY(connection.registerService(QStringLiteral("org.freedesktop.secrets")));
        WarningLog::install();
    }

    void refusingServiceFailsInsteadOfReadingAsNoEntry() {
        service.mode = StandInSecretService::Mode::Refuse;
        KeychainStore store(options(false));
        QCOMPARE(failureCode(store.read(QStringLiteral("auth_token"))),
                 QStringLiteral("keychain-error"));
        QCOMPARE(failureCode(store.write(QStringLiteral("auth_token"), QStringLiteral("t"))),
                 QStringLiteral("keychain-error"));
        // Shows that the errors came from the service here and not from a bus that could not be
        // reached.
        QVERIFY(service.calls > 0);
    }

    void refusingServiceFallsBackToMemory() {
        service.mode = StandInSecretService::Mode::Refuse;
        // The log keeps the warnings of earlier tests, so only the increase is compared.
        const int warnings = WarningLog::count(QStringLiteral("will not be remembered"));
        KeychainStore store(options(true));
        // Here "no entry" is right: the check has failed and the store now reads from its memory,
        // which is still empty.
        QCOMPARE(failureCode(store.read(QStringLiteral("auth_token"))), QStringLiteral("no entry"));
        QCOMPARE(store.backend(), KeychainStore::Backend::Memory);
        QCOMPARE(failureCode(store.write(QStringLiteral("auth_token"), QStringLiteral("t1"))),
                 QStringLiteral("no failure"));
        QCOMPARE(failureCode(store.read(QStringLiteral("auth_token"))), QStringLiteral("value t1"));
        // Three calls, but one warning: it belongs to the change to memory, not to each call.
        QCOMPARE(WarningLog::count(QStringLiteral("will not be remembered")), warnings + 1);
    }

    void hangingServiceTimesOut() {
        service.mode = StandInSecretService::Mode::Hang;
        KeychainStore store(options(false));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(failureCode(store.read(QStringLiteral("auth_token"))),
                 QStringLiteral("keychain-timeout"));
        // Ten times the job time-out, so that a slow machine does not fail the test while a real
        // hang does.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        // The keychain is still waiting for its first answer: further calls fail at once
        // instead of queueing behind it.
        clock.restart();
        QCOMPARE(failureCode(store.write(QStringLiteral("auth_token"), QStringLiteral("t"))),
                 QStringLiteral("keychain-timeout"));
        // Well below the 300 ms time-out, so the call cannot have waited for a time-out of its
        // own.
        QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
    }

    void hangingServiceFallsBackToMemory() {
        service.mode = StandInSecretService::Mode::Hang;
        const int warnings = WarningLog::count(QStringLiteral("will not be remembered"));
        KeychainStore store(options(true));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(failureCode(store.read(QStringLiteral("auth_token"))), QStringLiteral("no entry"));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(store.backend(), KeychainStore::Backend::Memory);
        QCOMPARE(failureCode(store.write(QStringLiteral("auth_token"), QStringLiteral("t2"))),
                 QStringLiteral("no failure"));
        QCOMPARE(failureCode(store.read(QStringLiteral("auth_token"))), QStringLiteral("value t2"));
        QCOMPARE(WarningLog::count(QStringLiteral("will not be remembered")), warnings + 1);
    }

    // Both calls are started while the store has not yet decided on a backend. The hanging service
    // keeps the check open until its time-out; then the store turns to memory and has to carry out
    // the calls in order, so that the read finds the "v" written before it.
    void callsDuringTheCheckWaitForIt() {
        service.mode = StandInSecretService::Mode::Hang;
        KeychainStore store(options(true));
        auto first = store.write(QStringLiteral("k"), QStringLiteral("v"));
        auto second = store.read(QStringLiteral("k"));
        QCOMPARE(store.backend(), KeychainStore::Backend::Probing);
        QCOMPARE(failureCode(std::move(first)), QStringLiteral("no failure"));
        QCOMPARE(failureCode(std::move(second)), QStringLiteral("value v"));
    }

private:
    // Declared before the service and so destroyed after it; its destructor stops the bus.
    PrivateBus bus;
    StandInSecretService service;
};

QTEST_GUILESS_MAIN(TestBrokenSecretService)
#include "tst_plugins_secure_storage_broken_service.moc"

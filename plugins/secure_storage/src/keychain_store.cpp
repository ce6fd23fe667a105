#include "keychain_store.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QPointer>
#include <QRandomGenerator>
#include <QtDebug>

#include <engine/messenger.h>
#include <qt6keychain/keychain.h>

#if defined(SECURE_STORAGE_SECRET_SERVICE)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#endif

namespace secure_storage {
namespace {

// A locked Secret Service whose unlock prompt was dismissed answers "no entry" instead of
// failing, which would sign the user out while the token is still stored. So a "no entry"
// is only believed when the default collection is open. Any doubt (no such service, as
// with other keychain back-ends, or no answer) believes it.
QCoro::Task<bool> secretServiceLocked(std::chrono::milliseconds timeout) {
#if defined(SECURE_STORAGE_SECRET_SERVICE)
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    // Asking must not start a keyring daemon that is not running.
    call.setAutoStartService(false);
    QDBusPendingCallWatcher watcher(
        QDBusConnection::sessionBus().asyncCall(call, int(timeout.count())));
    if (!watcher.isFinished()) co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) co_return false;
    co_return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
#else
    Q_UNUSED(timeout);
    co_return false;
#endif
}

void throwIfLocked(bool locked) {
    if (locked)
        throw engine::ChannelError(QStringLiteral("keychain-locked"),
                                   QStringLiteral("The keyring is locked"));
}

}  // namespace

KeychainStore::KeychainStore() : KeychainStore(Options{}) {}

KeychainStore::KeychainStore(Options options) : m_options(std::move(options)) {
    if (!m_options.probe) m_backend = Backend::Keychain;
}

KeychainStore::~KeychainStore() = default;

QCoro::Task<std::optional<QString>> KeychainStore::read(QString key) {
    co_await ensureBackend();
    if (m_backend == Backend::Memory) co_return co_await m_memory.read(key);
    failIfBusy();
    const JobResult result = co_await readJob(key);
    if (!result.timedOut && result.error == QKeychain::EntryNotFound) {
        const bool locked = co_await secretServiceLocked(m_options.jobTimeout);
        throwIfLocked(locked);
        co_return std::nullopt;
    }
    throwOnFailure(result);
    co_return result.text;
}

QCoro::Task<void> KeychainStore::write(QString key, QString value) {
    co_await ensureBackend();
    if (m_backend == Backend::Memory) {
        co_await m_memory.write(key, value);
        co_return;
    }
    failIfBusy();
    const JobResult result = co_await writeJob(key, value);
    throwOnFailure(result);
}

QCoro::Task<void> KeychainStore::remove(QString key) {
    co_await ensureBackend();
    if (m_backend == Backend::Memory) {
        co_await m_memory.remove(key);
        co_return;
    }
    failIfBusy();
    const JobResult result = co_await deleteJob(key);
    if (result.timedOut ||
        (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound))
        throwOnFailure(result);
    // A locked keyring also "deletes" nothing without a word, and the entry stays.
    const bool locked = co_await secretServiceLocked(m_options.jobTimeout);
    throwIfLocked(locked);
}

QCoro::Task<void> KeychainStore::ensureBackend() {
    if (m_backend == Backend::Keychain || m_backend == Backend::Memory) co_return;
    if (m_backend == Backend::Probing) {
        co_await qCoro(this, &KeychainStore::backendDecided);
        co_return;
    }
    m_backend = Backend::Probing;
    const QString failure = co_await probe();
    if (failure.isEmpty()) {
        m_backend = Backend::Keychain;
    } else {
        m_backend = Backend::Memory;
        qWarning().noquote() << QStringLiteral(
                                    "⚠️ No secret store is available (%1): the sign-in is kept "
                                    "in memory only and will not be remembered after the "
                                    "program closes")
                                    .arg(failure);
    }
    Q_EMIT backendDecided();
}

QCoro::Task<QString> KeychainStore::probe() {
    // An entry of this process's own, so that two programs checking at once never read each
    // other's value.
    const QString salt = QString::number(QRandomGenerator::system()->generate64(), 16);
    const QString key =
        QStringLiteral("keychain-check-%1-%2").arg(QCoreApplication::applicationPid()).arg(salt);
    const QString value = QStringLiteral("check-") + salt;

    const JobResult written = co_await writeJob(key, value);
    if (written.timedOut) co_return QStringLiteral("no answer");
    if (written.error != QKeychain::NoError) co_return written.errorString;

    // A locked keyring may answer "no entry" instead of failing, so the value has to come
    // back before the store is trusted.
    const JobResult readBack = co_await readJob(key);
    if (readBack.timedOut) co_return QStringLiteral("no answer");
    if (readBack.error != QKeychain::NoError) co_return readBack.errorString;
    if (readBack.text != value) co_return QStringLiteral("a stored value did not come back");

    const JobResult deleted = co_await deleteJob(key);
    if (deleted.timedOut) co_return QStringLiteral("no answer");
    if (deleted.error != QKeychain::NoError) co_return deleted.errorString;
    co_return QString();
}

QCoro::Task<KeychainStore::JobResult> KeychainStore::runJob(QKeychain::Job* job) {
    // Never a settings file in the clear when the keychain fails.
    job->setInsecureFallback(false);
    // The job is deleted here, not by itself: after a time-out it must outlive the wait,
    // since the secret store may still answer into it.
    job->setAutoDelete(false);

    // The wait is set up before the start, because a job can finish inside start().
    auto finished = qCoro(job, &QKeychain::Job::finished, m_options.jobTimeout);
    job->start();
    const std::optional<QKeychain::Job*> done = co_await std::move(finished);

    JobResult result;
    if (!done) {
        result.timedOut = true;
        ++m_unansweredJobs;
        // The store may be gone by the time the late answer arrives, so the count is only
        // touched through a guard.
        QPointer<KeychainStore> self(this);
        QObject::connect(job, &QKeychain::Job::finished, job, [self, job] {
            if (self) --self->m_unansweredJobs;
            job->deleteLater();
        });
        co_return result;
    }
    result.error = job->error();
    result.errorString = job->errorString();
    if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(job))
        result.text = reader->textData();
    job->deleteLater();
    co_return result;
}

QCoro::Task<KeychainStore::JobResult> KeychainStore::readJob(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(m_options.service);
    job->setKey(key);
    co_return co_await runJob(job);
}

QCoro::Task<KeychainStore::JobResult> KeychainStore::writeJob(QString key, QString value) {
    auto* job = new QKeychain::WritePasswordJob(m_options.service);
    job->setKey(key);
    job->setTextData(value);
    co_return co_await runJob(job);
}

QCoro::Task<KeychainStore::JobResult> KeychainStore::deleteJob(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(m_options.service);
    job->setKey(key);
    co_return co_await runJob(job);
}

void KeychainStore::failIfBusy() const {
    if (m_unansweredJobs > 0)
        throw engine::ChannelError(
            QStringLiteral("keychain-timeout"),
            QStringLiteral("The secret store has not answered an earlier request yet"));
}

void KeychainStore::throwOnFailure(const JobResult& result) const {
    if (result.timedOut)
        throw engine::ChannelError(QStringLiteral("keychain-timeout"),
                                   QStringLiteral("The secret store did not answer within %1 ms")
                                       .arg(m_options.jobTimeout.count()));
    if (result.error != QKeychain::NoError)
        throw engine::ChannelError(QStringLiteral("keychain-error"), result.errorString);
}

}  // namespace secure_storage

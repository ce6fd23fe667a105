#pragma once

#include <QObject>
#include <QString>

#include <chrono>

#include "secure_storage/memory_store.h"
#include "secure_storage/secret_store.h"

namespace QKeychain {
class Job;
}

namespace secure_storage {

// The store over the system's secret store through QtKeychain: the Secret Service on Linux,
// the Credential Manager on Windows, never a settings file.
//
// Before its first operation it checks once that the secret store answers (writes, reads
// back and deletes an entry of its own). When it does not, values are kept in memory for the
// life of the process and one warning says that the sign-in will not be remembered.
//
// A secret store can wait for a password prompt forever, so every job has a time-out; a job
// that timed out is left to finish on its own, and while it is out every further call fails
// at once, since the keychain runs its jobs one after the other and would only queue them
// behind it.
//
// A locked Secret Service answers "no entry" when its unlock prompt is dismissed; on Linux a
// "no entry" (and a delete) is checked against the keyring's lock, and a locked keyring fails
// the call instead of signing the user out.
class KeychainStore : public QObject, public SecretStore {
    Q_OBJECT
public:
    enum class Backend { Undecided, Probing, Keychain, Memory };

    struct Options {
        QString service = QStringLiteral("davavi");
        std::chrono::milliseconds jobTimeout{5000};
        // Off only in tests that talk to a stand-in secret store which never passes the check.
        bool probe = true;
    };

    KeychainStore();
    explicit KeychainStore(Options options);
    ~KeychainStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    Backend backend() const { return m_backend; }

Q_SIGNALS:
    void backendDecided();

private:
    struct JobResult {
        bool timedOut = false;
        int error = 0;  // QKeychain::Error
        QString errorString;
        QString text;
    };

    QCoro::Task<void> ensureBackend();
    // Empty when the secret store works, else why it does not.
    QCoro::Task<QString> probe();
    QCoro::Task<JobResult> runJob(QKeychain::Job* job);
    QCoro::Task<JobResult> readJob(QString key);
    QCoro::Task<JobResult> writeJob(QString key, QString value);
    QCoro::Task<JobResult> deleteJob(QString key);
    void failIfBusy() const;
    void throwOnFailure(const JobResult& result) const;

    Options m_options;
    Backend m_backend = Backend::Undecided;
    MemoryStore m_memory;
    int m_unansweredJobs = 0;
};

}  // namespace secure_storage

// The secure-storage plug-in as the application reaches it, built twice: once against the
// gnome-keyring that scripts/with-keyring puts on the session bus, once with the session bus
// pointing nowhere, where the values must stay in memory with one warning.
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <engine/messenger.h>
#include <qt6keychain/keychain.h>
#include <secure_storage/secure_storage_plugin.h>

#include "channel_calls.h"
#include "warning_log.h"

namespace {

const QString kChannel = QStringLiteral("davavi/secure_storage");
const QString kForgotten = QStringLiteral("will not be remembered");

// Tells which of the two set-ups is running. Any value other than "keyring", or none, means that
// the values are expected to stay in memory.
bool expectKeyring() {
    return qEnvironmentVariable("DAVAVI_SECURE_STORAGE_EXPECT") == QLatin1String("keyring");
}

// Keys of this run only, so that a rerun against the same keyring starts clean.
QString key(const QString& name) {
    // With process id 4711 and the name "empty" this gives "test-4711-empty".
    return QStringLiteral("test-%1-%2").arg(QCoreApplication::applicationPid()).arg(name);
}

QVariantMap keyArgs(const QString& k) {
    QVariantMap args;
    args.insert(QStringLiteral("key"), k);
    return args;
}

// An invalid QVariant means that there is no entry; a stored empty string comes back as a valid
// one.
QVariant read(const QString& k) {
    return callChannel(kChannel, QStringLiteral("read"), keyArgs(k));
}

// Everything written, for the clean-up of the keyring.
QSet<QString>& writtenKeys() {
    static QSet<QString> keys;
    return keys;
}

void write(const QString& k, const QString& value) {
    // Noted before the call, so that the key is cleaned up even if the write stores the value and
    // then fails.
    writtenKeys().insert(k);
    QVariantMap args = keyArgs(k);
    args.insert(QStringLiteral("value"), value);
    callChannel(kChannel, QStringLiteral("write"), args);
}

void remove(const QString& k) {
    callChannel(kChannel, QStringLiteral("delete"), keyArgs(k));
}

bool contains(const QString& k) {
    return callChannel(kChannel, QStringLiteral("containsKey"), keyArgs(k)).toBool();
}

// Called once at the start, and again by tests that imitate a new start of the program: after that
// the keyring values must still be found, while the ones in memory must be gone.
void registerPlugin() {
    EnginePluginRegistrar registrar(QStringLiteral("secure_storage"));
    SecureStoragePluginRegisterWithRegistrar(&registrar);
}

// What another program would find in the system keyring under the application's name.
std::optional<QString> readFromKeyring(const QString& k) {
    QKeychain::ReadPasswordJob job(QStringLiteral("davavi"));
    // The job lives on the stack, so it must not delete itself when it finishes, as QtKeychain
    // jobs do by default.
    job.setAutoDelete(false);
    job.setKey(k);
    // The spy is connected before start, so that a job which finishes at once is still seen.
    QSignalSpy finished(&job, &QKeychain::Job::finished);
    job.start();
    // wait only notices a further signal, hence the look at what has already arrived. The failures
    // come back as marked text rather than as nullopt, so that they cannot pass for an entry that
    // is not there.
    if (finished.isEmpty() && !finished.wait(5000)) return QStringLiteral("<no answer>");
    if (job.error() == QKeychain::EntryNotFound) return std::nullopt;
    if (job.error() != QKeychain::NoError)
        return QStringLiteral("<error: %1>").arg(job.errorString());
    return job.textData();
}

}  // namespace

// Runs the same calls in both set-ups, with expectKeyring choosing the expected result or skipping
// a test. QtTest runs the slots in the order they are declared, and the warning counts depend on
// that: firstCallDecidesQuickly has to make the first call, and valuesAreForgottenWithoutKeyring
// counts on from its one warning.
class TestSecureStorage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // A skip here skips all the test functions, so a run without the wrapper script is not
        // reported as a failure.
        if (expectKeyring() && qEnvironmentVariableIsEmpty("DAVAVI_KEYRING_AVAILABLE"))
            QSKIP("No Secret Service on the session bus; run inside scripts/with-keyring");
        // The log is installed before the plug-in is registered, so that no warning from its start
        // is lost.
        WarningLog::install();
        registerPlugin();
    }

    void firstCallDecidesQuickly() {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!read(key(QStringLiteral("first"))).isValid());
        // The time covers the choice between keyring and memory, which the first call has to wait
        // for.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        // Without a keyring there must be exactly one warning, and it must be the expected one;
        // with a keyring there must be none.
        QCOMPARE(WarningLog::count(kForgotten), expectKeyring() ? 0 : 1);
        QCOMPARE(WarningLog::count(QString()), expectKeyring() ? 0 : 1);
    }

    void missingKeyIsNoEntry() {
        const QVariant value = read(key(QStringLiteral("never-written")));
        QVERIFY(!value.isValid());
        QVERIFY(!contains(key(QStringLiteral("never-written"))));
    }

    void writtenValueReadsBack_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("token") << QStringLiteral("42|hK8sD0qPz7vXy2LmN4bRtU9wEeF1aGcJ");
        QTest::newRow("turkish") << QStringLiteral("Şifre: ğüşıöç ĞÜŞİÖÇ");
        QTest::newRow("emoji and cjk") << QStringLiteral("🍽️ 注文 ✅ שלום");
        QTest::newRow("json") << QStringLiteral(
            "{\"name\":\"Ayşe \\\"A\\\"\",\n\"role\":\"waiter\"}");
        // A lone space must come back as it is, neither trimmed nor taken for an empty value.
        QTest::newRow("one space") << QStringLiteral(" ");
        // Each of the 3000 letters takes two bytes in UTF-8, so 6000 bytes are stored.
        QTest::newRow("long") << QString(3000, QChar(u'ж'));
    }

    void writtenValueReadsBack() {
        QFETCH(QString, value);
        // The row name is part of the key, so a row cannot read back the value of the row before
        // it.
        const QString k = key(QStringLiteral("value-") + QTest::currentDataTag());
        write(k, value);
        const QVariant back = read(k);
        // toString would also convert other types, so the type is checked on its own.
        QCOMPARE(back.typeId(), int(QMetaType::QString));
        QCOMPARE(back.toString(), value);
        QVERIFY(contains(k));
    }

    // An empty value must stay distinct from no entry: it reads back as a valid, empty string and
    // containsKey still finds it. A store that used emptiness as its sign for "nothing there"
    // would fail here.
    void emptyValueIsAnEntry() {
        const QString k = key(QStringLiteral("empty"));
        write(k, QString());
        const QVariant back = read(k);
        QVERIFY(back.isValid());
        QCOMPARE(back.typeId(), int(QMetaType::QString));
        QVERIFY(back.toString().isEmpty());
        QVERIFY(contains(k));
    }

    void overwriteReplacesTheValue() {
        const QString k = key(QStringLiteral("overwrite"));
        write(k, QStringLiteral("old-token"));
        write(k, QStringLiteral("new-token"));
        QCOMPARE(read(k).toString(), QStringLiteral("new-token"));
        write(k, QString());
        // Overwriting with an empty value is not a deletion; an invalid QVariant would not compare
        // equal to this one.
        QCOMPARE(read(k), QVariant(QString()));
    }

    void deleteRemovesTheEntry() {
        const QString k = key(QStringLiteral("delete"));
        write(k, QStringLiteral("token"));
        remove(k);
        QVERIFY(!read(k).isValid());
        QVERIFY(!contains(k));
        // Signing out twice must not fail the second time.
        remove(k);
        QVERIFY(!read(k).isValid());
    }

    void keysAreSeparate() {
        write(key(QStringLiteral("a")), QStringLiteral("first"));
        write(key(QStringLiteral("b")), QStringLiteral("second"));
        remove(key(QStringLiteral("a")));
        QVERIFY(!read(key(QStringLiteral("a"))).isValid());
        QCOMPARE(read(key(QStringLiteral("b"))).toString(), QStringLiteral("second"));
    }

    void quickCallsKeepTheirOrder() {
        // The application may start a write and a read without waiting in between.
        const QString k = key(QStringLiteral("order"));
        QVariantMap writeArgs = keyArgs(k);
        writeArgs.insert(QStringLiteral("value"), QStringLiteral("v1"));
        auto first = engine::Messenger::instance().invokeMethod(kChannel, QStringLiteral("write"),
                                                                writeArgs);
        writeArgs.insert(QStringLiteral("value"), QStringLiteral("v2"));
        auto second = engine::Messenger::instance().invokeMethod(kChannel, QStringLiteral("write"),
                                                                 writeArgs);
        // The read is issued while both writes are still unanswered. It must give "v2": "v1" or no
        // entry would mean that it had overtaken a write.
        auto reading = engine::Messenger::instance().invokeMethod(kChannel, QStringLiteral("read"),
                                                                  keyArgs(k));
        testing::await(std::move(first));
        testing::await(std::move(second));
        QCOMPARE(testing::await(std::move(reading)).toString(), QStringLiteral("v2"));
    }

    // readFromKeyring goes round the plug-in, so this shows that a write really reaches the
    // keyring and that a removal really takes the entry out of it, not just out of something the
    // plug-in remembers.
    void valuesAreInTheSystemKeyring() {
        if (!expectKeyring()) QSKIP("Only with a keyring");
        const QString k = key(QStringLiteral("shared"));
        write(k, QStringLiteral("kept-across-restarts"));
        QCOMPARE(readFromKeyring(k),
                 std::optional<QString>(QStringLiteral("kept-across-restarts")));
        // A new start of the program finds it.
        registerPlugin();
        QCOMPARE(read(k).toString(), QStringLiteral("kept-across-restarts"));
        remove(k);
        QCOMPARE(readFromKeyring(k), std::optional<QString>());
    }

    void valuesAreForgottenWithoutKeyring() {
        if (expectKeyring()) QSKIP("Only without a keyring");
        const QString k = key(QStringLiteral("memory"));
        write(k, QStringLiteral("this-session-only"));
        QCOMPARE(read(k).toString(), QStringLiteral("this-session-only"));
        // The count runs from the start of the program, so this is still the warning of the very
        // first call; the write and read above must not add another.
        QCOMPARE(WarningLog::count(kForgotten), 1);
        // A new start of the program has nothing, and says so again.
        registerPlugin();
        QVERIFY(!read(k).isValid());
        QCOMPARE(WarningLog::count(kForgotten), 2);
    }

    // Searches the files under the home directory for a value that has just been written. The
    // entry is removed only after the search, so that the value is stored while the files are
    // read.
    void noSecretReachesAFile() {
        const QString secret = QStringLiteral("file-check-Zq9Xw3Lr7Tn");
        write(key(QStringLiteral("file-check")), secret);
        QStringList offenders;
        // Hidden entries are included because settings and keyrings usually lie in dot
        // directories.
        QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::System,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // Files that cannot be opened are passed over, so they are not covered by the result.
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QByteArray content = file.readAll();
            // The same text as UTF-16 in the machine's byte order, two bytes for each code unit:
            // the 22 characters make 44 bytes. A QString dumped from memory would look like this
            // and escape the UTF-8 search.
            const QByteArray utf16(reinterpret_cast<const char*>(secret.utf16()),
                                   secret.size() * 2);
            if (content.contains(secret.toUtf8()) || content.contains(utf16))
                offenders << file.fileName();
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u' ')));
        remove(key(QStringLiteral("file-check")));
    }

    void wrongArgumentsAreRefused() {
        QCOMPARE(failureOf(kChannel, QStringLiteral("read"), QVariantMap()),
                 QStringLiteral("bad-arguments"));
        // An empty key is refused just like an absent one, not looked up.
        QCOMPARE(failureOf(kChannel, QStringLiteral("read"), keyArgs(QString())),
                 QStringLiteral("bad-arguments"));
        // keyArgs carries only the key, so this is a write without a value. It must be refused,
        // whereas a write with an empty value is accepted.
        QCOMPARE(failureOf(kChannel, QStringLiteral("write"), keyArgs(key(QStringLiteral("x")))),
                 QStringLiteral("bad-arguments"));
        QCOMPARE(failureOf(kChannel, QStringLiteral("readAll"), QVariantMap()),
                 QStringLiteral("unimplemented"));
    }

    void cleanupTestCase() {
        // QtTest runs this even when initTestCase has skipped the tests; no plug-in was registered
        // then that could take the calls.
        if (!expectKeyring() || qEnvironmentVariableIsEmpty("DAVAVI_KEYRING_AVAILABLE")) return;
        for (const QString& k : std::as_const(writtenKeys())) remove(k);
    }
};

QTEST_GUILESS_MAIN(TestSecureStorage)
#include "tst_plugins_secure_storage.moc"

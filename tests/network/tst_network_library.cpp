// The program's application library leaves Qt's network stack to the network library, which
// it loads from beside itself on the first request; the QR code encoder too is loaded only
// when a code is first drawn.
#include <QProcess>
#include <QtTest>

#include "core/network/network_module.h"

// What ldd lists for a library of the program; empty when ldd fails.
static QString dependencies(const QString& library) {
    QProcess ldd;
    // ldd resolves the whole chain, so a library that comes in only through another one is listed
    // as well.
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(PROGRAM_DATA_DIR "/") + library});
    // waitForFinished is false when ldd cannot be started or runs past 30 seconds. Callers check
    // for the empty result first, since an empty listing would otherwise pass for a library that
    // does not need the network.
    if (!ldd.waitForFinished(30000) || ldd.exitCode() != 0) return QString();
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

class TestNetworkLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theApplicationLibraryDoesNotLoadTheNetwork_data() {
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("needsNetwork");
        QTest::newRow("app.so") << QStringLiteral("app.so") << false;
        // This row expects a match, which shows that the searched name is spelled as ldd prints
        // it; without it the false row could pass on a wrong spelling.
        QTest::newRow("app_network.so") << QStringLiteral("app_network.so") << true;
    }

    void theApplicationLibraryDoesNotLoadTheNetwork() {
        QFETCH(QString, library);
        QFETCH(bool, needsNetwork);
        const QString loaded = dependencies(library);
        QVERIFY2(!loaded.isEmpty(), "ldd failed");
        // ldd marks a dependency it cannot resolve as "not found" and cannot follow it further, so
        // the listing would be incomplete.
        QVERIFY2(!loaded.contains(QLatin1String("not found")), qPrintable(loaded));
        QCOMPARE(loaded.contains(QLatin1String("libQt6Network")), needsNetwork);
    }

    void theApplicationLibraryDoesNotLoadTheQrEncoder() {
        const QString loaded = dependencies(QStringLiteral("app.so"));
        QVERIFY2(!loaded.isEmpty(), "ldd failed");
        QVERIFY2(!loaded.contains(QLatin1String("libqrencode")), qPrintable(loaded));
    }

    void theProgramsNetworkLibraryHandsOutItsTable_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("IPv4 loopback") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("elsewhere in 127/8") << QStringLiteral("127.4.5.6") << true;
        QTest::newRow("IPv6 loopback") << QStringLiteral("::1") << true;
        QTest::newRow("private network") << QStringLiteral("192.168.1.10") << false;
        // A host name is not an address: it gives false even though it begins with "localhost".
        QTest::newRow("a name") << QStringLiteral("localhost.example") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void theProgramsNetworkLibraryHandsOutItsTable() {
        QFETCH(QString, host);
        QFETCH(bool, loopback);
        const network_module::Functions* network = network_module::load(
            QStringLiteral(PROGRAM_DATA_DIR "/") + QLatin1String(network_module::kFileName));
        QVERIFY(network);
        // These three entries are only checked for being set; isLoopbackAddress is then really
        // called through the table.
        QVERIFY(network->createHttpSession && network->createImageFetcher &&
                network->talkToRegister);
        QCOMPARE(network->isLoopbackAddress(host), loopback);
    }

    void aMissingLibraryIsReportedNotFatal() {
        // The expected warning has to be announced before the load. QtTest also fails the test if
        // it never comes, so a silent nullptr is not enough.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot load the network library"));
        QCOMPARE(network_module::load(QStringLiteral(PROGRAM_DATA_DIR "/no_such_library.so")),
                 nullptr);
    }
};

QTEST_GUILESS_MAIN(TestNetworkLibrary)
#include "tst_network_library.moc"

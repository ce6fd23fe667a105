#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include "core/di/injection.h"
#include "core/services/fiscal_service.h"
#include "core/services/locale_service.h"
#include "core/storage/preferences.h"

namespace {

// A cash register on the loopback address that answers every request with `reply` and then
// ends the connection: with an ordinary close, or with a reset (SO_LINGER 0), as a device
// does when it crashes or drops the line in the middle of its answer.
class EndingRegister : public QObject {
    Q_OBJECT
public:
    QByteArray reply;
    bool reset = true;
    int requests = 0;

    EndingRegister() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    ++requests;
                    s->write(reply);
                    s->flush();
                    s->waitForBytesWritten(1000);
                    if (reset) {
                        const linger now{1, 0};
                        ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now,
                                     sizeof now);
                        s->abort();
                    } else {
                        s->disconnectFromHost();
                    }
                    s->deleteLater();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

FiscalReceiptData oneLineReceipt() {
    FiscalReceiptData data;
    data.items = {FiscalReceiptItem{QStringLiteral("Çay"), 2, 12.5, 25.0, 10.0}};
    data.totalAmount = 25.0;
    data.paymentMethod = QStringLiteral("cash");
    return data;
}

}  // namespace

// A cash register that resets the connection during its reply has not printed: the bill
// closing must hear a connection failure, never a receipt made of the bytes read so far.
class TestFiscalReset : public QObject {
    Q_OBJECT

    static FiscalResult printOn(const EndingRegister& device) {
        GMP3FiscalDriver driver(
            FiscalConfig{QStringLiteral("127.0.0.1"), int(device.port()), 10.0, true, 2});
        return QCoro::waitFor(driver.printReceipt(oneLineReceipt()));
    }

private Q_SLOTS:
    void resetDuringTheReplyIsAConnectionFailure_data() {
        QTest::addColumn<QByteArray>("reply");
        // "00 01 00 01 00" reads as success without a number if the reset passes as a close.
        QTest::newRow("status field") << QByteArray::fromHex("0001000100");
        QTest::newRow("half a number") << QByteArray::fromHex("00010001000002000431");
        QTest::newRow("nothing") << QByteArray();
    }
    void resetDuringTheReplyIsAConnectionFailure() {
        QFETCH(QByteArray, reply);
        EndingRegister device;
        device.reply = reply;
        const FiscalResult result = printOn(device);
        QCOMPARE(device.requests, 1);
        QVERIFY(!result.success);
        QVERIFY2(result.errorMessage && result.errorMessage->startsWith(
                                            QStringLiteral("Yazar kasaya bağlanılamadı: ")),
                 qPrintable(result.errorMessage.value_or(QStringLiteral("<none>"))));
        // The failure's own words follow.
        QVERIFY(result.errorMessage->size() >
                QStringLiteral("Yazar kasaya bağlanılamadı: ").size());
    }

    // The connection's failure reads in the UI language, not in the platform's English
    // ("Connection reset by peer").
    void resetIsToldInTheUiLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("said");
        QTest::newRow("tr") << "tr"
                            << "Bağlantı karşı taraf tarafından sıfırlandı";
        QTest::newRow("en") << "en"
                            << "the connection was reset by the other side";
        QTest::newRow("ar") << "ar"
                            << "أعاد الطرف الآخر ضبط الاتصال";
    }
    void resetIsToldInTheUiLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, said);
        QFile::remove(SharedPreferences::filePath());
        SharedPreferences::resetForTests();
        auto locale = std::make_shared<LocaleService>([language] { return language; });
        QCoro::waitFor(locale->initialize());
        getIt.registerSingleton<LocaleService>(locale);
        EndingRegister device;
        const FiscalResult result = printOn(device);
        getIt.reset();
        QVERIFY(!result.success);
        QCOMPARE(result.errorMessage.value_or(QString()),
                 QStringLiteral("Yazar kasaya bağlanılamadı: ") + said);
    }

    void ordinaryCloseEndsTheReply_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("text");
        QTest::newRow("status field") << QByteArray::fromHex("0001000100") << true << "UNKNOWN";
        QTest::newRow("number") << QByteArray::fromHex("00010001000002000431323334") << true
                                << "1234";
        QTest::newRow("nothing") << QByteArray() << false << "Cihazdan yanıt alınamadı";
    }
    void ordinaryCloseEndsTheReply() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, success);
        QFETCH(QString, text);
        EndingRegister device;
        device.reply = reply;
        device.reset = false;
        const FiscalResult result = printOn(device);
        QCOMPARE(result.success, success);
        QCOMPARE(success ? result.fiscalReceiptNo : result.errorMessage,
                 std::optional<QString>(text));
    }
};

QTEST_MAIN(TestFiscalReset)
#include "tst_fiscal_reset.moc"

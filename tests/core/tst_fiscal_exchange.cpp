/*
 * Prints receipts with GMP3FiscalDriver over real TCP connections to a simulated cash register on
 * the loopback address. A test sets the register's reply first, calls print(), which waits for the
 * driver's result, and then compares that result with what the register recorded: journal,
 * requests, rejections and connections. The register is made anew for each test and data row, so
 * these records start empty. The last test leaves the driver out and writes raw bytes, to show
 * that the register itself refuses malformed requests and that its journal can be relied on.
 */
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "cash_register/cash_register.h"
#include "closed_port.h"
#include "core/services/fiscal_service.h"
#include "core/services/gmp3_protocol.h"
#include "core/storage/preferences.h"

#include <limits>

using devserver::CashRegister;
using devserver::CashRegisterReply;
using namespace std::chrono_literals;

namespace {

// QByteArray::fromHex() skips characters that are not hex digits, so the bytes can be written with
// spaces between them.
QByteArray hex(const char* spaced) {
    return QByteArray::fromHex(QByteArray(spaced));
}

// The receipt most tests print. Its amounts agree: 2 x 12.5 = 25, and 25 + 7 = 32. Nothing here
// computes the total, so a changed line needs a changed total, and new numbers in
// printedReceiptIsInTheJournal().
FiscalReceiptData twoLineReceipt() {
    FiscalReceiptData data;
    data.items = {FiscalReceiptItem{QStringLiteral("Çay"), 2, 12.5, 25.0, 10.0},
                  FiscalReceiptItem{QStringLiteral("Su"), 1, 7.0, 7.0, 10.0}};
    data.totalAmount = 32.0;
    data.paymentMethod = QStringLiteral("card");
    return data;
}

}  // namespace

// Lets a reply be a column of the test data, which carries its values as meta-types.
Q_DECLARE_METATYPE(CashRegisterReply)

class TestFiscalExchange : public QObject {
    Q_OBJECT

    std::unique_ptr<CashRegister> m_register;

    // Every test talks to the stand-in on the loopback address, never to a real device.
    FiscalConfig loopback(int timeoutSeconds = 1) const {
        // The port is asked of the running register, so this may be called only after init(). One
        // second as the usual time-out keeps the tests that wait for it short.
        return FiscalConfig{QStringLiteral("127.0.0.1"), int(m_register->port()), 10.0, true,
                            timeoutSeconds};
    }

    // Makes a new driver for each receipt, so nothing carries over from one to the next. waitFor()
    // runs the event loop until the coroutine ends, which lets sockets and timers work while the
    // test waits.
    FiscalResult print(const FiscalConfig& config, const FiscalReceiptData& data) {
        GMP3FiscalDriver driver(config);
        return QCoro::waitFor(driver.printReceipt(data));
    }

private Q_SLOTS:
    void init() {
        m_register = std::make_unique<CashRegister>();
        // Must come before any loopback(), which needs the port. If listening fails, Qt Test skips
        // the test function.
        QVERIFY(m_register->listen());
    }
    void cleanup() { m_register.reset(); }

    void printedReceiptIsInTheJournal() {
        m_register->setReply(CashRegisterReply::success(QStringLiteral("0042")));
        const FiscalResult result = print(loopback(), twoLineReceipt());
        QCOMPARE(result, FiscalResult::ok(QStringLiteral("0042")));

        const auto journal = m_register->journal();
        QCOMPARE(journal.size(), 1);
        const auto& receipt = journal.first();
        QCOMPARE(receipt.receiptNo, QStringLiteral("0042"));
        QCOMPARE(receipt.lines.size(), 2);
        QCOMPARE(receipt.lines[0].name, QStringLiteral("Çay"));
        QCOMPARE(receipt.lines[0].quantity, 2);
        // The register records amounts as whole hundredths: 12.5 becomes 1250, the line total 25.0
        // becomes 2500 and the receipt total 32.0 becomes 3200.
        QCOMPARE(receipt.lines[0].unitPrice, 1250);
        QCOMPARE(receipt.lines[0].lineTotal, 2500);
        // The rate of 10 is sent as group 2; storedConfigPointsAtTheRegister() covers 18, which is
        // group 3.
        QCOMPARE(receipt.lines[0].vatGroup, 2);
        QCOMPARE(receipt.lines[1].name, QStringLiteral("Su"));
        QCOMPARE(receipt.lines[1].lineTotal, 700);
        // "card" is sent as 2, and "cash" as 1 in the last of the driver's tests.
        QCOMPARE(receipt.paymentType, 2);
        QCOMPARE(receipt.paymentAmount, 3200);
        QCOMPARE(receipt.total, 3200);
        QVERIFY(m_register->rejections().isEmpty());
        // The register may notice the hang-up later than the driver returns its result, so the
        // count is tried again for a while instead of being read once.
        QTRY_COMPARE(m_register->connectionsOpen(), 0);
    }

    void oneConnectionPerReceipt() {
        // No reply is set, so the register's default one is used: a success with a new receipt
        // number each time.
        const FiscalResult first = print(loopback(), twoLineReceipt());
        const FiscalResult second = print(loopback(), twoLineReceipt());
        QVERIFY(first.success);
        QVERIFY(second.success);
        QVERIFY(first.fiscalReceiptNo != second.fiscalReceiptNo);
        QCOMPARE(m_register->connectionsAccepted(), 2);
        QCOMPARE(m_register->journal().size(), 2);
    }

    // One row for each way a device can answer.
    void replies_data() {
        QTest::addColumn<CashRegisterReply>("reply");
        QTest::addColumn<bool>("success");
        // The receipt number when success is true, the error message otherwise.
        QTest::addColumn<QString>("text");

        // The receipt was printed, so a missing number must not turn it into a failure; "UNKNOWN"
        // takes the number's place.
        QTest::newRow("success without number")
            << CashRegisterReply::success().withoutReceiptNo() << true << "UNKNOWN";
        QTest::newRow("error code with message")
            << CashRegisterReply::failure(7, QStringLiteral("KAGIT")) << false << "KAGIT";
        // With no message from the device, the text is made from its code.
        QTest::newRow("error code without message")
            << CashRegisterReply::failure(7) << false << "Cihaz hata kodu: 7";
        QTest::newRow("close without reply")
            << CashRegisterReply::closeWithoutReply() << false << "Cihazdan yanıt alınamadı";
        // The raw replies carry the fields without a frame around them. There is no end mark to
        // look for, so the driver reads until the device closes the connection.
        QTest::newRow("bare fields 1234")
            << CashRegisterReply::raw(hex("00 01 00 01 00 00 02 00 04 31 32 33 34")) << true
            << "1234";
        QTest::newRow("bare code 7")
            << CashRegisterReply::raw(hex("00 01 00 01 07")) << false << "Cihaz hata kodu: 7";
        QTest::newRow("bare KAGIT")
            << CashRegisterReply::raw(hex("00 01 00 01 07 00 04 00 05 4B 41 47 49 54")) << false
            << "KAGIT";
        // The frame's end is the end of the reply: the device keeping the line open does not
        // make the driver wait for the time-out.
        QTest::newRow("framed success, line kept open")
            << CashRegisterReply::success(QStringLiteral("0042"))
                   .framedLikeRequests()
                   .keepingConnectionOpen()
            << true << "0042";
        // If the end of the frame were missed, the time-out's text would come back here and not
        // the device's message.
        QTest::newRow("framed error, line kept open")
            << CashRegisterReply::failure(3, QStringLiteral("KAPAK ACIK"))
                   .framedLikeRequests()
                   .keepingConnectionOpen()
            << false << "KAPAK ACIK";
        QTest::newRow("framed code without message")
            << CashRegisterReply::failure(12).framedLikeRequests() << false
            << "Cihaz hata kodu: 12";
        QTest::newRow("framed without number")
            << CashRegisterReply::success().withoutReceiptNo().framedLikeRequests() << true
            << "UNKNOWN";
        // The reply is no frame, but 0x03 stands second to last, where a frame has its end byte
        // before the check byte. The driver stops reading there although the line stays open, and
        // still parses the reply as bare fields, with the 0x03 kept as part of the number.
        QTest::newRow("second-to-last byte 0x03 ends the read")
            << CashRegisterReply::raw(hex("00 02 00 03 41 03 42")).keepingConnectionOpen() << true
            << QStringLiteral("A\u0003B");
        // Each pause is shorter than the one-second idle time-out, all of them together longer.
        QTest::newRow("chunks with pauses") << CashRegisterReply::success(QStringLiteral("77"))
                                                   .framedLikeRequests()
                                                   .inChunks(4, 400ms)
                                            << true << "77";
        // Without a frame a pause says nothing about the end. Stopping at the first piece would
        // lose the message or cut it short.
        QTest::newRow("bare chunks until the close")
            << CashRegisterReply::failure(5, QStringLiteral("Z RAPORU")).inChunks(4, 100ms) << false
            << "Z RAPORU";
    }
    void replies() {
        QFETCH(CashRegisterReply, reply);
        QFETCH(bool, success);
        QFETCH(QString, text);
        m_register->setReply(reply);
        const FiscalResult result = print(loopback(), twoLineReceipt());
        QCOMPARE(result.success, success);
        // Compared as optionals, so a field that was not set fails the test instead of being read.
        QCOMPARE(success ? result.fiscalReceiptNo : result.errorMessage,
                 std::optional<QString>(text));
        // One request for every kind of reply: sending again after an error could print the
        // receipt twice.
        QCOMPARE(m_register->requests().size(), 1);
        QVERIFY(m_register->rejections().isEmpty());
        // The driver hangs up itself, whatever the device does.
        QTRY_COMPARE(m_register->connectionsOpen(), 0);
    }

    // The reply reports success, but its check byte does not fit. A damaged answer must not pass
    // for a printed receipt. Only the start of the message is compared, as the detail follows it.
    void frameWithWrongCheckByte() {
        m_register->setReply(CashRegisterReply::success(QStringLiteral("1")).withWrongCheckByte());
        const FiscalResult result = print(loopback(), twoLineReceipt());
        QVERIFY(!result.success);
        QVERIFY2(result.errorMessage->startsWith(QStringLiteral("Yanıt parse hatası: ")),
                 qPrintable(*result.errorMessage));
    }

    void silentDeviceTimesOut() {
        m_register->setReply(CashRegisterReply::silence());
        QElapsedTimer clock;
        clock.start();
        const FiscalResult result = print(loopback(1), twoLineReceipt());
        QCOMPARE(result,
                 FiscalResult::error(QStringLiteral("Yazar kasa yanıt vermedi (zaman aşımı)")));
        // The time-out is 1000 ms. The lower bound leaves room for a timer that fires slightly
        // early, the upper one for a slow machine.
        QVERIFY2(clock.elapsed() >= 900 && clock.elapsed() < 3000,
                 qPrintable(QString::number(clock.elapsed())));
        // The request did arrive, which sets this case apart from a connection that could not be
        // made.
        QCOMPARE(m_register->requests().size(), 1);
        QTRY_COMPARE(m_register->connectionsOpen(), 0);
    }

    void deviceThatStopsHalfwayTimesOut() {
        // A partial reply restarts the wait, but no more data means the time-out still comes.
        m_register->setReply(CashRegisterReply::raw(hex("00 01 00 01")).keepingConnectionOpen());
        // The few bytes received are not parsed as an answer: the result is the same time-out as
        // with a silent device.
        const FiscalResult result = print(loopback(1), twoLineReceipt());
        QCOMPARE(result,
                 FiscalResult::error(QStringLiteral("Yazar kasa yanıt vermedi (zaman aşımı)")));
        QTRY_COMPARE(m_register->connectionsOpen(), 0);
    }

    void refusedConnectionReportsAtOnce() {
        // Five seconds here against the limit of two below: a result in under two seconds cannot
        // have come from the time-out.
        FiscalConfig config = loopback(5);
        config.devicePort = testing::closedLoopbackPort();
        QElapsedTimer clock;
        clock.start();
        const FiscalResult result = print(config, twoLineReceipt());
        QVERIFY(!result.success);
        QVERIFY2(result.errorMessage->startsWith(QStringLiteral("Yazar kasaya bağlanılamadı: ")),
                 qPrintable(*result.errorMessage));
        // Something must follow the fixed prefix, so that the user also sees the reason.
        QVERIFY(result.errorMessage->size() >
                QStringLiteral("Yazar kasaya bağlanılamadı: ").size());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    void portOutsideTheRangeIsNotDialled() {
        FiscalConfig config = loopback();
        config.devicePort = 65536 + m_register->port();  // would wrap to the stand-in's port
        const FiscalResult result = print(config, twoLineReceipt());
        QVERIFY(!result.success);
        QVERIFY(result.errorMessage->startsWith(QStringLiteral("Yazar kasaya bağlanılamadı: ")));
        // Cut to 16 bits, 65536 + 40000 = 105536 would be 40000 again and reach the register. No
        // accepted connection shows that the port was refused before dialling.
        QCOMPARE(m_register->connectionsAccepted(), 0);
    }

    void priceThatCannotBeSent_data() {
        QTest::addColumn<double>("price");
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        // In hundredths this is 3000000000, more than a signed 32-bit number can hold
        // (2147483647).
        QTest::newRow("too large for the field") << 30000000.0;
    }
    void priceThatCannotBeSent() {
        QFETCH(double, price);
        FiscalReceiptData data = twoLineReceipt();
        // Only the second line is spoiled. The first could be sent as it is, so the empty request
        // list below shows that the whole receipt is encoded before a byte is written.
        data.items[1].unitPrice = price;
        data.items[1].lineTotal = price;
        const FiscalResult result = print(loopback(), data);
        QVERIFY(!result.success);
        QVERIFY2(result.errorMessage->startsWith(QStringLiteral("Fiş kesme hatası: ")),
                 qPrintable(*result.errorMessage));
        // The connection was made, nothing was written, and it was closed again.
        QCOMPARE(m_register->connectionsAccepted(), 1);
        QTRY_COMPARE(m_register->connectionsOpen(), 0);
        QVERIFY(m_register->requests().isEmpty());
        QVERIFY(m_register->journal().isEmpty());
    }

    void endlessReplyIsCutOff() {
        // No 0x03 anywhere, and the device never closes.
        m_register->setReply(
            CashRegisterReply::raw(QByteArray(100000, 'A')).keepingConnectionOpen());
        const FiscalResult result = print(loopback(), twoLineReceipt());
        QVERIFY(!result.success);
        // This prefix is not the time-out's text, so the read was ended by the amount of data and
        // not by waiting.
        QVERIFY2(result.errorMessage->startsWith(QStringLiteral("Fiş kesme hatası: ")),
                 qPrintable(*result.errorMessage));
        QTRY_COMPARE(m_register->connectionsOpen(), 0);
    }

    void storedConfigPointsAtTheRegister() {
        SharedPreferences::resetForTests();
        // The values are separated by "|" in the order in which loopback() fills a FiscalConfig:
        // address, port, rate, flag, time-out in seconds.
        const QString stored = QStringLiteral("127.0.0.1|%1|18|true|1").arg(m_register->port());
        QVERIFY(QCoro::waitFor(
            SharedPreferences::instanceNow()->setString(QStringLiteral("fiscal_config"), stored)));
        // Starts from the default configuration, so the register's port has to come from the
        // stored text. It is not compared directly; the receipt's arrival in the journal proves
        // it.
        GMP3FiscalDriver driver{FiscalConfig{}};
        QCoro::waitFor(driver.loadSavedConfig());
        QCOMPARE(driver.config().deviceIp, QStringLiteral("127.0.0.1"));
        QCOMPARE(driver.config().kdvRate, 18.0);
        const Json order = *json::parse(
            R"({"id":1,"items":[{"product":{"name":"Köfte"},"quantity":1,"unit_price":"150"}]})");
        // The stored rate of 18 is passed on to the receipt's lines, which is what makes the group
        // 3 and not 2 below.
        const FiscalReceiptData data =
            FiscalReceiptData::fromOrder(order, QStringLiteral("cash"), driver.config().kdvRate);
        const FiscalResult result = QCoro::waitFor(driver.printReceipt(data));
        QVERIFY(result.success);
        const auto journal = m_register->journal();
        QCOMPARE(journal.size(), 1);
        QCOMPARE(journal[0].lines[0].vatGroup, 3);
        // The order gives the price as the text "150", which must be read as a number and sent as
        // 15000 hundredths.
        QCOMPARE(journal[0].lines[0].unitPrice, 15000);
        QCOMPARE(journal[0].paymentType, 1);
        // Removes the stored configuration and resets the preferences, so that later tests do not
        // find this register's address.
        QFile::remove(SharedPreferences::filePath());
        SharedPreferences::resetForTests();
    }

    // --- the stand-in checks what it is sent

    void standInRefusesBrokenRequests_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("reason");
        // A complete, correct request. The first three rows each spoil one byte of it, so the
        // reason given can only come from that byte.
        const QByteArray good = GMP3Protocol::buildSaleReceipt(twoLineReceipt());
        QByteArray badCheck = good;
        // Flipping the lowest bit gives a different value whatever the byte was.
        badCheck[5] = char(badCheck[5] ^ 1);  // the open frame's check byte
        QByteArray badLength = good;
        // With a length of 1 the end byte is expected one place further on, where the check byte
        // stands, so the complaint is about the end byte.
        badLength[3] = 1;  // the open frame claims a payload
        QTest::newRow("check byte") << badCheck << "check byte";
        QTest::newRow("length") << badLength << "end byte";
        QTest::newRow("start byte") << QByteArray(1, '\x07') + good.mid(1) << "not 0x02";
        // An opening and a closing frame with nothing between. Both are well formed: the last byte
        // is the XOR of those before it, 02^01^00^00^03 = 00 and 02^04^00^00^03 = 05. The refusal
        // is therefore about the missing content.
        QTest::newRow("no payment") << hex("02 01 00 00 03 00 02 04 00 00 03 05") << "at least";
        const FiscalReceiptData data = twoLineReceipt();
        // Every frame is correct by itself, as the protocol's own builders make the two in the
        // middle; only their order is wrong.
        QTest::newRow("payment before the line")
            << hex("02 01 00 00 03 00") + GMP3Protocol::_buildPaymentMessage(data) +
                   GMP3Protocol::_buildItemMessage(data.items[0]) + hex("02 04 00 00 03 05")
            << "out of order";
    }
    void standInRefusesBrokenRequests() {
        QFETCH(QByteArray, request);
        QFETCH(QString, reason);
        // A plain socket is used because the request has to go out exactly as the row gives it,
        // without the driver building it.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_register->port());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(request);
        // The retrying macro also runs the event loop, which the socket needs to send what was
        // written.
        QTRY_COMPARE(m_register->rejections().size(), 1);
        QVERIFY2(m_register->rejections().first().contains(reason),
                 qPrintable(m_register->rejections().first()));
        // Either an answer or a hang-up ends the wait, as the register may do both in quick
        // succession.
        QTRY_VERIFY(socket.bytesAvailable() > 0 ||
                    socket.state() == QAbstractSocket::UnconnectedState);
        // Waits for the close so that readAll() gets the whole answer; skipped when the socket is
        // closed already, as there is nothing left to wait for.
        if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(2000);
        const FiscalResult answer = GMP3Protocol::parseResponse(socket.readAll());
        QVERIFY(!answer.success);
        // A refused request must leave no receipt behind; otherwise the journal checks of the
        // other tests would prove little.
        QVERIFY(m_register->journal().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFiscalExchange)
#include "tst_fiscal_exchange.moc"

#include <QtTest>

#include <QTcpServer>

#include "admin_test_support.h"
#include "app_fixture.h"
#include "await.h"
#include "core/di/injection.h"
#include "core/json/answer_list.h"
#include "core/models/order_answer.h"
#include "core/network/api_client.h"
#include "core/services/fiscal_service.h"
#include "devserver/orders_logic.h"
#include "features/admin/orders/domain/bill_closing.h"
#include "features/admin/orders/domain/order_changes.h"
#include "features/admin/orders/presentation/bill_closing_message.h"
#include "l10n/app_localizations.h"

using namespace admintest;
using devserver::CashRegisterReply;
using devserver::Fault;

namespace {
// How the backend and the cash register behave in one case of the bill closing.
enum class Setup {
    printingOff,
    receiptPrinted,
    receiptWithoutNumber,
    registerUnreachable,
    deviceRefuses,
    deviceReplyUnreadable,
    registerSilent,
    closeFails,
    closeAnsweredWithPage,
    closeAnswerCut,
    closeUnreadableAndOrderUnreadable,
    cancelledOrder,
    reportFails,
    reportAnsweredWithPage,
    reportAnswerCut,
};

// What happened to the order on the backend before the administrator's close.
enum class Bill {
    asHanded,
    lineAddedByAWaiter,
    closedAnswerWithoutOrder,
    closedAnswerWithoutOrderUnreadable,
    quantityUnreadable,
    quantityAsText,
    lostCloseReadsClosed,
    closeAnswerLost,
    closeAnswerLate,
    lostCloseReadsClosedWithNumber,
    lostCloseReadsOpen,
    retryAlreadyClosed,
    retryAlreadyClosedWithNumber,
};
}  // namespace
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Bill)

// The order workflows of the administrator's order sheet, run without a window against the
// in-process backend and the stand-in cash register: the bill closing with its receipt, and
// the order changes.
class TestOrderWorkflow : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    Json* stored(qint64 id) { return f->server.store().find("orders", id); }
    Json handed(qint64 id) { return devserver::orderJson(f->server.store(), *stored(id)); }
    std::shared_ptr<ApiClient> api() { return getIt.get<ApiClient>(); }

    // Answers the report of the receipt's number (the second close) with `fault`.
    void faultOnReport(const Fault& fault) {
        connect(&f->cashRegister, &devserver::CashRegister::requestReceived, this, [this, fault] {
            f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), fault);
        });
    }

    static Fault maintenancePage() {
        Fault page;
        page.status = 200;
        page.body = "<!DOCTYPE html><html><body><h1>Bak\xc4\xb1mday\xc4\xb1z</h1></body></html>";
        page.contentType = "text/html; charset=utf-8";
        return page;
    }

    void apply(Setup setup) {
        switch (setup) {
            case Setup::printingOff:
                useFiscalDriver(false);
                break;
            case Setup::receiptPrinted:
                f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0042")));
                break;
            case Setup::receiptWithoutNumber:
                f->cashRegister.setReply(CashRegisterReply::success().withoutReceiptNo());
                break;
            case Setup::registerUnreachable: {
                QTcpServer probe;
                QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
                const quint16 port = probe.serverPort();
                probe.close();
                useFiscalDriver(true, port);
                break;
            }
            case Setup::deviceRefuses:
                f->cashRegister.setReply(CashRegisterReply::failure(7, QStringLiteral("KAGIT")));
                break;
            case Setup::deviceReplyUnreadable:
                f->cashRegister.setReply(CashRegisterReply::success().withWrongCheckByte());
                break;
            case Setup::registerSilent:
                f->cashRegister.setReply(CashRegisterReply::silence());
                break;
            case Setup::closeFails:
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"),
                                      Fault::withStatus(500));
                break;
            case Setup::closeAnsweredWithPage:
                // A proxy's page in front of the backend: the bill was never closed.
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"),
                                      maintenancePage());
                break;
            case Setup::closeAnswerCut: {
                // The backend closed the bill, but its answer arrived cut off.
                Fault cut = Fault::malformedBody();
                cut.times = 1;
                f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0043")));
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), cut);
                break;
            }
            case Setup::closeUnreadableAndOrderUnreadable:
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"),
                                      Fault::malformedBody());
                f->server.injectFault("GET", QStringLiteral("/orders/<id>"), maintenancePage());
                break;
            case Setup::cancelledOrder:
                (*stored(4))["status"] = "cancelled";
                break;
            case Setup::reportFails:
                f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("7777")));
                faultOnReport(Fault::withStatus(503));
                break;
            case Setup::reportAnsweredWithPage:
                f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("7778")));
                faultOnReport(maintenancePage());
                break;
            case Setup::reportAnswerCut:
                f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("7779")));
                faultOnReport(Fault::malformedBody());
                break;
        }
    }

private Q_SLOTS:
    void initTestCase() { captureLogOf("davavi.fiscal"); }
    void init() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("admin"));
        loggedLines().clear();
    }
    void cleanup() { f.reset(); }

    // ---- the bill closing

    void closing_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("printApplied");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QString>("failure");  // what the outcome says went wrong
        QTest::addColumn<int>("closes");       // close requests the backend received
        QTest::addColumn<int>("receipts");     // receipts the register accepted
        QTest::addColumn<QString>("status");   // the order on the backend afterwards
        QTest::addColumn<QString>("receiptNo");
        QTest::addColumn<QString>("logged");  // a line of the fiscal log

        QTest::newRow("printing off")
            << Setup::printingOff << true << false << false << false << "" << 1 << 0 << "closed"
            << ""
            << "";
        QTest::newRow("receipt printed and recorded")
            << Setup::receiptPrinted << true << true << true << true << "" << 2 << 1 << "closed"
            << "0042"
            << "";
        QTest::newRow("device gives no number") << Setup::receiptWithoutNumber << true << true
                                                << true << true << "" << 2 << 1 << "closed"
                                                << "UNKNOWN"
                                                << "";
        QTest::newRow("register unreachable")
            << Setup::registerUnreachable << true << true << false << false
            << "Yazar kasaya bağlanılamadı: " << 1 << 0 << "closed"
            << ""
            << "receipt not printed (2 lines, total 475.50, cash): Yazar kasaya bağlanılamadı";
        QTest::newRow("device refuses") << Setup::deviceRefuses << true << true << false << false
                                        << "KAGIT" << 1 << 0 << "closed"
                                        << ""
                                        << "receipt not printed (2 lines, total 475.50, cash): "
                                           "KAGIT";
        QTest::newRow("device reply unreadable")
            << Setup::deviceReplyUnreadable << true << true << false << false
            << "Yanıt parse hatası" << 1 << 1 << "closed"
            << ""
            << "receipt not printed (2 lines, total 475.50, cash): Yanıt parse hatası";
        QTest::newRow("register silent") << Setup::registerSilent << true << true << false << false
                                         << "zaman aşımı" << 1 << 0 << "closed"
                                         << ""
                                         << "receipt not printed (2 lines, total 475.50, cash): "
                                            "Yazar kasa yanıt vermedi (zaman aşımı)";
        QTest::newRow("close fails") << Setup::closeFails << false << false << false << false
                                     << "Injected fault. (durum 500)" << 1 << 0 << "served"
                                     << ""
                                     << "";
        QTest::newRow("close answered with a web page")
            << Setup::closeAnsweredWithPage << false << false << false << false
            << describeFailure(json::ShapeError("x")) << 1 << 0 << "served"
            << ""
            << "order 4: the close was answered unreadably; the order does not read closed";
        QTest::newRow("close answer cut, bill closed")
            << Setup::closeAnswerCut << true << true << true << true << "" << 2 << 1 << "closed"
            << "0043"
            << "order 4: the close was answered unreadably; the order reads closed";
        QTest::newRow("close answer cut, order unreadable")
            << Setup::closeUnreadableAndOrderUnreadable << false << false << false << false
            << describeFailure(json::ShapeError("x")) << 1 << 0 << "closed"
            << ""
            << "order 4 could not be read again";
        QTest::newRow("cancelled order")
            << Setup::cancelledOrder << false << false << false << false
            << "A cancelled order has no bill to close." << 1 << 0 << "cancelled"
            << ""
            << "";
        QTest::newRow("report of the number fails")
            << Setup::reportFails << true << true << true << false << "(durum 503)" << 2 << 1
            << "closed"
            << ""
            << "receipt 7777 printed but its number not recorded";
        QTest::newRow("report answered with a web page")
            << Setup::reportAnsweredWithPage << true << true << true << false
            << describeFailure(json::ShapeError("x")) << 2 << 1 << "closed"
            << ""
            << "receipt 7778 printed but its number not recorded";
        QTest::newRow("report answer cut, number recorded")
            << Setup::reportAnswerCut << true << true << true << true << "" << 2 << 1 << "closed"
            << "7779"
            << "";
    }
    void closing() {
        QFETCH(Setup, setup);
        QFETCH(bool, closed);
        QFETCH(bool, printApplied);
        QFETCH(bool, printed);
        QFETCH(bool, recorded);
        QFETCH(QString, failure);
        QFETCH(int, closes);
        QFETCH(int, receipts);
        QFETCH(QString, status);
        QFETCH(QString, receiptNo);
        QFETCH(QString, logged);
        apply(setup);
        const Json order = handed(4);  // Künefe 2 × 150, Baklava 1 × "175.50"
        const std::shared_ptr<FiscalService> fiscal = getIt.get<FiscalService>();

        const BillClosing outcome =
            testing::await(closeBill(api(), fiscal, order, QStringLiteral("cash")));

        QCOMPARE(outcome.closed, closed);
        QCOMPARE(outcome.printApplied, printApplied);
        QCOMPARE(outcome.printed.success, printed);
        QCOMPARE(outcome.numberRecorded, recorded);
        const QString said = !outcome.closed            ? outcome.closeFailure
                             : !outcome.printed.success ? outcome.printed.errorMessage.value_or("")
                                                        : outcome.reportFailure;
        if (failure.isEmpty() && (outcome.closed && (!printApplied || printed) && recorded))
            QCOMPARE(said, QString());
        else
            QVERIFY2(said.contains(failure), qPrintable(said));
        if (!outcome.closed) QVERIFY(!outcome.closeFailure.isEmpty());
        QCOMPARE(closeRequests(f->server, 4).size(), closes);
        QCOMPARE(QString::fromUtf8(closeRequests(f->server, 4).first().body),
                 QStringLiteral(R"({"payment_method":"cash"})"));
        if (closes == 2) {
            const QString number = outcome.printed.fiscalReceiptNo.value_or(QString());
            QCOMPARE(QString::fromUtf8(closeRequests(f->server, 4).last().body),
                     QStringLiteral(R"({"payment_method":"cash","fiscal_receipt_no":"%1",)"
                                    R"("fiscal_status":"success"})")
                         .arg(number));
        }
        QCOMPARE(f->cashRegister.journal().size(), receipts);
        QCOMPARE(QString::fromStdString((*stored(4))["status"].get<std::string>()), status);
        if (!receiptNo.isEmpty()) {
            QCOMPARE(outcome.printed.fiscalReceiptNo, std::optional<QString>(receiptNo));
            QCOMPARE((*stored(4))["fiscal_receipt_no"], receiptNo.toStdString());
        }
        if (!logged.isEmpty())
            QVERIFY2(!loggedLines().filter(logged).isEmpty(), qPrintable(loggedLines().join('\n')));
        // The log names amounts, never what was sold.
        for (const QString& line : loggedLines()) {
            QVERIFY(!line.contains(QStringLiteral("Künefe")));
            QVERIFY(!line.contains(QStringLiteral("Baklava")));
        }
        // Each failed print leaves its line.
        if (printApplied && !printed)
            QVERIFY(!loggedLines().filter(QStringLiteral("receipt not printed")).isEmpty());
    }

    void receiptListsTheClosedBillNotTheLinesHandedOver() {
        f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0042")));
        Json order = handed(4);
        order["items"].erase(order["items"].begin());  // a copy that lacks Künefe
        const BillClosing outcome = testing::await(
            closeBill(api(), getIt.get<FiscalService>(), order, QStringLiteral("card")));
        QVERIFY(outcome.numberRecorded);
        QCOMPARE(f->cashRegister.journal().size(), 1);
        const auto receipt = f->cashRegister.journal().first();
        QCOMPARE(receipt.lines.size(), 2);
        QCOMPARE(receipt.lines[0].name, QStringLiteral("Künefe"));
        QCOMPARE(receipt.total, 47550);
        QCOMPARE(receipt.paymentType, 2);
    }

    // The receipt is the bill as the backend closed it, or nothing.
    void closedBill_data() {
        QTest::addColumn<Bill>("bill");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("alreadyClosed");
        QTest::addColumn<QString>("recordedNo");  // the number the backend held before
        QTest::addColumn<QStringList>("lines");   // of the printed receipt; none: nothing printed
        QTest::addColumn<int>("total");           // hundredths
        QTest::addColumn<QString>("failure");     // what the outcome says went wrong
        QTest::addColumn<int>("closes");          // close requests the backend received
        const QStringList asClosed{"2 Künefe", "1 Baklava"};
        QTest::newRow("as handed over")
            << Bill::asHanded << true << false << "" << asClosed << 47550 << "" << 2;
        QTest::newRow("a waiter added a line")
            << Bill::lineAddedByAWaiter << true << false << ""
            << QStringList{"2 Künefe", "1 Baklava", "1 Mercimek Çorbası"} << 52050 << "" << 2;
        QTest::newRow("close answer without the order")
            << Bill::closedAnswerWithoutOrder << true << false << ""
            << QStringList{"2 Künefe", "1 Baklava", "1 Mercimek Çorbası"} << 52050 << "" << 2;
        QTest::newRow("closed bill unreadable")
            << Bill::closedAnswerWithoutOrderUnreadable << true << false << "" << QStringList{} << 0
            << "kapatılan hesap okunamadı" << 1;
        QTest::newRow("a quantity that is no number")
            << Bill::quantityUnreadable << true << false << "" << QStringList{} << 0
            << "kapatılan hesap okunamadı" << 1;
        QTest::newRow("quantity as text")
            << Bill::quantityAsText << true << false << "" << QStringList{"3 Künefe", "1 Baklava"}
            << 62550 << "" << 2;
        QTest::newRow("lost close reads closed")
            << Bill::lostCloseReadsClosed << true << false << "" << asClosed << 47550 << "" << 2;
        QTest::newRow("close answer lost, reads closed")
            << Bill::closeAnswerLost << true << false << "" << asClosed << 47550 << "" << 2;
        QTest::newRow("close answer late, reads closed")
            << Bill::closeAnswerLate << true << false << "" << asClosed << 47550 << "" << 2;
        QTest::newRow("lost close reads closed with a number")
            << Bill::lostCloseReadsClosedWithNumber << true << true << "0009" << QStringList{} << 0
            << "" << 1;
        QTest::newRow("lost close reads open")
            << Bill::lostCloseReadsOpen << false << false << "" << QStringList{} << 0
            << describeFailure(json::ShapeError("x")) << 1;
        QTest::newRow("retry refused, already closed")
            << Bill::retryAlreadyClosed << true << true << "" << QStringList{} << 0 << "" << 1;
        QTest::newRow("retry refused, already closed with a number")
            << Bill::retryAlreadyClosedWithNumber << true << true << "0001" << QStringList{} << 0
            << "" << 1;
    }
    void closedBill() {
        QFETCH(Bill, bill);
        QFETCH(bool, closed);
        QFETCH(bool, alreadyClosed);
        QFETCH(QString, recordedNo);
        QFETCH(QStringList, lines);
        QFETCH(int, total);
        QFETCH(QString, failure);
        QFETCH(int, closes);
        using namespace std::chrono_literals;
        const auto timeouts = qScopeGuard([] { ApiClient::setTimeouts(30000ms, 30000ms); });
        if (bill == Bill::closeAnswerLate) ApiClient::setTimeouts(2000ms, 400ms);
        f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0042")));
        const Json order = handed(4);  // Künefe 2 × 150, Baklava 1 × "175.50", as the sheet read it
        Json& stored = *this->stored(4);
        const Json mercimek = *f->server.store().find("products", 1);
        const Json closedAnswer{{"message", "Bill closed."}};
        Fault closedOnce = Fault::withStatus(200, closedAnswer);
        closedOnce.times = 1;
        switch (bill) {
            case Bill::asHanded:
                break;
            case Bill::lineAddedByAWaiter:
                devserver::addOrderLine(f->server.store(), stored, mercimek, 1);
                break;
            case Bill::closedAnswerWithoutOrder:
                // A backend that closes the bill and answers without it.
                devserver::addOrderLine(f->server.store(), stored, mercimek, 1);
                stored["status"] = "closed";
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), closedOnce);
                break;
            case Bill::closedAnswerWithoutOrderUnreadable:
                stored["status"] = "closed";
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"),
                                      Fault::withStatus(200, closedAnswer));
                f->server.injectFault("GET", QStringLiteral("/orders/<id>"), maintenancePage());
                break;
            case Bill::quantityUnreadable:
                stored["items"][0]["quantity"] = "iki";
                break;
            case Bill::quantityAsText:
                stored["items"][0]["quantity"] = "3";
                break;
            case Bill::lostCloseReadsClosed:
            case Bill::lostCloseReadsClosedWithNumber: {
                // The backend closes the bill, and its answer is lost on the way.
                Fault cut = Fault::malformedBody();
                cut.times = 1;
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), cut);
                // Another terminal printed it meanwhile.
                if (bill == Bill::lostCloseReadsClosedWithNumber)
                    stored["fiscal_receipt_no"] = "0009";
                break;
            }
            case Bill::closeAnswerLost:
            case Bill::closeAnswerLate: {
                Fault lost =
                    bill == Bill::closeAnswerLost ? Fault::lostAnswer() : Fault::lateAnswer(1500);
                lost.times = 1;
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), lost);
                break;
            }
            case Bill::lostCloseReadsOpen:
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"),
                                      maintenancePage());
                break;
            case Bill::retryAlreadyClosed:
                stored["status"] = "closed";
                break;
            case Bill::retryAlreadyClosedWithNumber:
                stored["status"] = "closed";
                stored["fiscal_receipt_no"] = "0001";
                break;
        }

        const BillClosing outcome = testing::await(
            closeBill(api(), getIt.get<FiscalService>(), order, QStringLiteral("cash")));

        QCOMPARE(outcome.closed, closed);
        QCOMPARE(outcome.alreadyClosed, alreadyClosed);
        QCOMPARE(outcome.recordedReceiptNo.value_or(QString()), recordedNo);
        QCOMPARE(closeRequests(f->server, 4).size(), closes);
        QCOMPARE(f->cashRegister.journal().size(), lines.isEmpty() ? 0 : 1);
        const QString said = !outcome.closed ? outcome.closeFailure
                                             : outcome.printed.errorMessage.value_or(QString());
        if (failure.isEmpty())
            QCOMPARE(said, QString());
        else
            QVERIFY2(said.contains(failure), qPrintable(said));
        if (alreadyClosed) {
            // Nothing printed and nothing reported: the receipt is the first closing's.
            QVERIFY(!outcome.printApplied);
            QCOMPARE(json::string(stored, "fiscal_receipt_no").value_or(QString()), recordedNo);
        }
        if (lines.isEmpty()) return;
        const auto receipt = f->cashRegister.journal().first();
        QStringList printed;
        for (const auto& line : receipt.lines)
            printed << QStringLiteral("%1 %2").arg(line.quantity).arg(line.name);
        QCOMPARE(printed, lines);
        QCOMPARE(receipt.total, total);
        QVERIFY(outcome.numberRecorded);
        QCOMPARE(stored["fiscal_receipt_no"], "0042");
    }

    void withoutFiscalLink() {
        const BillClosing outcome =
            testing::await(closeBill(api(), nullptr, handed(4), QStringLiteral("other")));
        QVERIFY(outcome.closed);
        QVERIFY(!outcome.printApplied);
        QCOMPARE(f->cashRegister.connectionsAccepted(), 0);
    }

    // ---- what the user is told

    void message_data() {
        QTest::addColumn<bool>("printApplied");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("kept");  // not replaced by the reload's message behind it
        QTest::newRow("closed without a receipt")
            << false << false << false << "Sipariş güncellendi"
            << "" << QRgb(0xFF009688) << 4000 << "" << false;
        QTest::newRow("receipt recorded") << true << true << true << "Fiş kesildi: 0042"
                                          << "" << QRgb(0xFF009688) << 3000 << "receipt" << false;
        QTest::newRow("receipt not recorded")
            << true << true << false << "Fiş kesildi: 0042"
            << "Fiş numarası sisteme kaydedilemedi: Injected fault. (status 503)"
            << QRgb(0xFF009688) << 6000 << "warning" << true;
        QTest::newRow("receipt failed") << true << false << false << "Fiş kesilemedi: KAGIT"
                                        << "" << QRgb(0xFFD32F2F) << 5000 << "warning" << true;
    }
    void message() {
        QFETCH(bool, printApplied);
        QFETCH(bool, printed);
        QFETCH(bool, recorded);
        QFETCH(QString, text);
        QFETCH(QString, subtitle);
        QFETCH(QRgb, background);
        QFETCH(int, duration);
        QFETCH(QString, icon);
        QFETCH(bool, kept);
        BillClosing closing;
        closing.closed = true;
        closing.printApplied = printApplied;
        closing.printed = printed ? FiscalResult::ok(QStringLiteral("0042"))
                                  : FiscalResult::error(QStringLiteral("KAGIT"));
        closing.numberRecorded = recorded;
        if (!recorded) closing.reportFailure = QStringLiteral("Injected fault. (status 503)");
        const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QStringLiteral("tr"));
        const SnackBar bar = billClosingMessage(closing, l10n.get());
        QCOMPARE(bar.text, text);
        QCOMPARE(bar.subtitle, subtitle);
        QCOMPARE(bar.background, QColor::fromRgba(background));
        QCOMPARE(bar.durationMs, duration);
        QCOMPARE(bar.icon, icon);
        QCOMPARE(bar.keepInView, kept);
    }

    void alreadyClosedMessage_data() {
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("kept");
        QTest::newRow("with its number") << "0001"
                                         << "Hesap zaten kapatılmış; kayıtlı fiş numarası: 0001"
                                         << "receipt" << false;
        QTest::newRow("without a number") << ""
                                          << "Hesap zaten kapatılmış; kayıtlı fiş numarası yok"
                                          << "warning" << true;
    }
    void alreadyClosedMessage() {
        QFETCH(QString, recorded);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QFETCH(bool, kept);
        BillClosing closing;
        closing.closed = true;
        closing.alreadyClosed = true;
        if (!recorded.isEmpty()) closing.recordedReceiptNo = recorded;
        const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QStringLiteral("tr"));
        const SnackBar bar = billClosingMessage(closing, l10n.get());
        QCOMPARE(bar.text, text);
        QCOMPARE(bar.icon, icon);
        QCOMPARE(bar.keepInView, kept);
    }

    // ---- the order changes

    void statusChange_data() {
        QTest::addColumn<int>("fault");  // 0 none, 1 web page, 2 cut body
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("stored");
        QTest::newRow("answered") << 0 << true << "preparing";
        QTest::newRow("web page, nothing changed") << 1 << false << "pending";
        QTest::newRow("cut body, changed") << 2 << false << "preparing";
    }
    void statusChange() {
        QFETCH(int, fault);
        QFETCH(bool, read);
        QFETCH(QString, stored);
        if (fault == 1)
            f->server.injectFault("PUT", QStringLiteral("/orders/<id>/status"), maintenancePage());
        if (fault == 2)
            f->server.injectFault("PUT", QStringLiteral("/orders/<id>/status"),
                                  Fault::malformedBody());
        const orderchanges::Answer answer =
            testing::await(orderchanges::updateStatus(api(), 1, QStringLiteral("preparing")));
        QCOMPARE(answer == orderchanges::Answer::read, read);
        QCOMPARE(body(f->server.lastRequest("PUT", QStringLiteral("/orders/1/status"))),
                 QStringLiteral(R"({"status":"preparing"})"));
        QCOMPARE((*this->stored(1))["status"], stored.toStdString());
    }

    void statusChangeFailureThrows() {
        f->server.injectFault("PUT", QStringLiteral("/orders/<id>/status"), Fault::withStatus(422));
        bool threw = false;
        try {
            testing::await(orderchanges::updateStatus(api(), 1, QStringLiteral("ready")));
        } catch (const ApiException& e) {
            threw = e.response() && e.response()->statusCode == 422;
        }
        QVERIFY(threw);
    }

    void lineQuantity_data() {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("lines");
        QTest::newRow("up to 3") << qint64(3) << QByteArray("PUT") << R"({"quantity":3})" << 2;
        QTest::newRow("down to 1") << qint64(1) << QByteArray("PUT") << R"({"quantity":1})" << 2;
        QTest::newRow("none left") << qint64(0) << QByteArray("DELETE") << "" << 1;
    }
    void lineQuantity() {
        QFETCH(qint64, quantity);
        QFETCH(QByteArray, method);
        QFETCH(QString, sent);
        QFETCH(int, lines);
        testing::await(orderchanges::setLineQuantity(api(), 1, 1, quantity));
        QCOMPARE(body(f->server.lastRequest(method, QStringLiteral("/orders/1/items/1"))), sent);
        const Json answer = testing::await(orderchanges::fetchOrder(api(), 1));
        QCOMPARE(orderLinesFrom(answer).size(), size_t(lines));
    }

    void addProduct() {
        testing::await(orderchanges::addProduct(api(), 1, 14));
        QCOMPARE(body(f->server.lastRequest("POST", QStringLiteral("/orders/1/items"))),
                 QStringLiteral(R"({"product_id":14,"quantity":1})"));
        QCOMPARE(orderLinesFrom(testing::await(orderchanges::fetchOrder(api(), 1))).size(),
                 size_t(3));
    }

    void orderRecord_data() {
        QTest::addColumn<bool>("flat");
        QTest::newRow("wrapped as order") << false;
        QTest::newRow("fields at the top") << true;
    }
    void orderRecord() {
        QFETCH(bool, flat);
        devserver::setOrderDetailForm(f->server.store(), flat
                                                             ? devserver::OrderDetailForm::flat
                                                             : devserver::OrderDetailForm::wrapped);
        const Json record =
            orderchanges::orderRecordFrom(testing::await(orderchanges::fetchOrder(api(), 4)));
        QCOMPARE(json::integer(record, "id"), std::optional<qint64>(4));
        QCOMPARE(json::string(record, "status"), std::optional<QString>(QStringLiteral("served")));
    }

    void orderRecordOfAPage() {
        bool threw = false;
        try {
            orderchanges::orderRecordFrom(Json("<html></html>"));
        } catch (const json::ShapeError&) {
            threw = true;
        }
        QVERIFY(threw);
    }
};

QTEST_MAIN(TestOrderWorkflow)
#include "tst_order_workflow.moc"

/*
 * Runs the closing of a bill and the edits of an order against an in-process backend and a
 * simulated cash register, then compares the reported outcome with what the backend and the
 * register hold. Most tests are table driven: a row names a situation, which is turned into
 * injected faults, register replies or direct edits of the stored order before the operation is
 * awaited. Hooks on the finished requests and on the register's received requests place events
 * between two steps of one closing, so they must be connected before it starts. The variant a
 * closing returns is flattened to a name and a text, so that a row can state it as plain strings.
 * A fresh fixture for each row keeps faults, orders and printed receipts apart.
 */
#include <QtTest>

#include <QTcpServer>

#include "admin_test_support.h"
#include "app_fixture.h"
#include "await.h"
#include "closed_port.h"
#include "core/di/injection.h"
#include "core/json/answer_list.h"
#include "core/models/order_answer.h"
#include "core/network/api_client.h"
#include "core/network/change_outcome.h"
#include "core/services/fiscal_service.h"
#include "core/theme/app_theme.h"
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
    // The receipt is printed all the same; "UNKNOWN" then stands in for the number, both in the
    // report and on the backend.
    receiptWithoutNumber,
    registerUnreachable,
    deviceRefuses,
    // Differs from a refusal in that the register has accepted the receipt: its journal holds one
    // although the closing ends as a failed print.
    deviceReplyUnreadable,
    registerSilent,
    closeFails,
    closeAnsweredWithPage,
    closeAnswerCut,
    // The backend does close the order here, but neither the close's answer nor the read after it
    // can tell the terminal so.
    closeUnreadableAndOrderUnreadable,
    cancelledOrder,
    orderUnreadableBeforeClose,
    reportFails,
    reportAnsweredWithPage,
    // The backend has stored the number although its answer is cut, so this ends as printed,
    // unlike the two cases above it.
    reportAnswerCut,
};

// What happened to the order on the backend around the administrator's close.
enum class Bill {
    asSeen,
    lineAddedByAWaiter,
    quantityChangedByAWaiter,
    // The answer is valid JSON without the order, so the lines for the receipt have to come from a
    // further read.
    closedAnswerWithoutOrder,
    closedAnswerWithoutOrderUnreadable,
    // The quantity is a word, so no receipt can be made from the line; compare quantityAsText,
    // where the text is a number and does print.
    quantityUnreadable,
    quantityAsText,
    // Here the answer arrives damaged; in closeAnswerLost no answer arrives, and in
    // closeAnswerLate it comes after the client has stopped waiting. The three must end alike,
    // with the cashier deciding.
    lostCloseReadsClosed,
    closeAnswerLost,
    closeAnswerLate,
    lostCloseReadsClosedWithNumber,
    lostCloseClosedByAnotherMethod,
    lostCloseClosedByAnotherMethodWithNumber,
    // The connection is dropped before the backend closes anything, so the order still reads open
    // afterwards and the close may be called refused.
    lostCloseReadsOpen,
    pageCloseReadsOpen,
    // Already closed at the first read, so no close request may go out. In the refused cases the
    // order is closed after that read, and one request does.
    closedWhenRead,
    refusedAlreadyClosed,
    refusedClosedByAnotherMethodWithNumber,
    closedWhenReadReportedLater,
    otherTerminalReportsLater,
    otherTerminalNeverReports,
    otherTerminalReportsBeforePrint,
    lineBetweenReadAndClose,
    retryAfterNotKnown,
};

// The name of an end, and the text it carries (a number, a reason, the backend's words).
struct EndSaid {
    QString end;
    QString said;
};
// Inherits the call operator of each lambda it is given, which makes one overload set of them for
// std::visit.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Deduction guide: lets the handler types be taken from the lambdas in braces, which cannot be
// named by hand.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// There is no catch-all handler, so an alternative of BillClosing that no handler accepts stops
// the build instead of passing unnoticed. Alternatives that carry no text give an empty string,
// which the tests compare exactly.
EndSaid endOf(const BillClosing& closing) {
    return std::visit(Overloaded{
                          [](const billend::Printed& end) {
                              return EndSaid{"printed", end.receiptNo};
                          },
                          [](const billend::PrintFailed& end) {
                              return EndSaid{"printFailed", end.reason};
                          },
                          [](const billend::NumberNotRecorded& end) {
                              return EndSaid{"numberNotRecorded", end.reportFailure};
                          },
                          [](const billend::NotPrinted&) {
                              return EndSaid{"notPrinted", QString()};
                          },
                          [](const billend::Changed&) {
                              return EndSaid{"changed", QString()};
                          },
                          [](const billend::ClosedElsewhere& end) {
                              // One alternative yields two names, chosen by its flag, so that rows
                              // can tell a bill closed at another terminal from one merely found
                              // closed. A missing number becomes an empty text.
                              return EndSaid{
                                  end.atAnotherTerminal ? "closedElsewhere" : "alreadyClosed",
                                  end.receiptNo.value_or(QString())};
                          },
                          [](const billend::CashierDecides&) {
                              return EndSaid{"cashierDecides", QString()};
                          },
                          [](const billend::NotKnown& end) {
                              return EndSaid{"notKnown", end.detail};
                          },
                          [](const billend::Refused& end) {
                              return EndSaid{"refused", end.words};
                          },
                      },
                      closing);
}

// How a change ended, read the one way an outcome is read.
QString kindOf(const ChangeOutcome& outcome) {
    // The second and third handlers accept any type, so only their position tells a refusal from
    // an uncertain end. Swapping them would still compile and would mislabel both.
    return outcome.match([](const ApiResponse&) { return QStringLiteral("done"); },
                         [](const auto&) { return QStringLiteral("refused"); },
                         [](const auto&) { return QStringLiteral("uncertain"); });
}
bool movedOn(const ChangeOutcome& outcome) {
    // Only a refusal is asked whether the record moved on; a change that was made and one with an
    // uncertain end both count as false.
    return outcome.match([](const ApiResponse&) { return false; },
                         [](const auto& refusal) { return refusal.recordMovedOn(); },
                         [](const auto&) { return false; });
}
}  // namespace
// Qt Test carries column values through the meta-type system. The macro specialises a Qt template,
// so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Bill)

// The order workflows of the administrator's order sheet, run without a window against the
// in-process backend and the stand-in cash register: the bill closing with its receipt, and
// the order changes.
class TestOrderWorkflow : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    // The pointer leads into the backend's own store: writing through it changes the order without
    // a request, and so without adding to the counted closes. Callers dereference it unchecked, so
    // the id must exist.
    Json* stored(qint64 id) { return f->server.store().find("orders", id); }
    // Returns the order by value in the form the backend serves it, so a test may alter the copy
    // without touching the store.
    Json handed(qint64 id) { return devserver::orderJson(f->server.store(), *stored(id)); }
    std::shared_ptr<ApiClient> api() { return getIt.get<ApiClient>(); }

    // Answers the report of the receipt's number (the second close) with `fault`.
    void faultOnReport(const Fault& fault) {
        // The close and the report use the same route. Injecting the fault only when the register
        // receives the receipt lets the first close through and hits the second; injected earlier,
        // it would break the close itself.
        connect(&f->cashRegister, &devserver::CashRegister::requestReceived, this, [this, fault] {
            f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), fault);
        });
    }

    // Runs `change` once the order's first read (the closing's check of the bill) has been
    // answered: what another terminal or a waiter does between that read and the close.
    void afterFirstRead(std::function<void()> change) {
        // The flag is shared because the slot's lambda captures by value and outlives this
        // function. It keeps later reads of the order, such as the one after a lost answer, from
        // running the change again.
        auto done = std::make_shared<bool>(false);
        connect(
            &f->server, &devserver::DevServer::requestFinished, this,
            [done, change](const devserver::LoggedRequest& request) {
                // The log holds the concrete path, whereas faults are injected by route pattern.
                // The order number is fixed here, so this helper serves tests of order 4 alone.
                if (*done || request.method != "GET" || request.path != QLatin1String("/orders/4"))
                    return;
                *done = true;
                // Runs after the read has been answered, so the closing has already been given the
                // old bill when the order changes under it.
                change();
            });
    }

    // Answers every read of the order with `fault` once the close has been answered.
    void faultOnReadAfterClose(const Fault& fault) {
        // The read before the close must succeed, or the closing would stop there and send no
        // request. Waiting for a finished POST leaves that first read untouched.
        connect(&f->server, &devserver::DevServer::requestFinished, this,
                [this, fault](const devserver::LoggedRequest& request) {
                    if (request.method == "POST")
                        f->server.injectFault("GET", QStringLiteral("/orders/<id>"), fault);
                });
    }

    // The status is 200, so the status alone looks like success; only the body and its content
    // type show that this is not an answer of the backend.
    static Fault maintenancePage() {
        Fault page;
        page.status = 200;
        // The escapes are the UTF-8 bytes of the dotless i. A hex escape runs on while hex digits
        // follow, and the letters after these two are none, so the literal needs no splitting.
        page.body = "<!DOCTYPE html><html><body><h1>Bak\xc4\xb1mday\xc4\xb1z</h1></body></html>";
        page.contentType = "text/html; charset=utf-8";
        return page;
    }

    // Must run before the bill is copied and before the fiscal service is looked up, as closing()
    // does: some cases edit the stored order and others switch the driver.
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
            case Setup::registerUnreachable:
                // A port on which nothing listens makes the connection fail at once, where a
                // silent register has to be waited for until the timeout.
                useFiscalDriver(true, testing::closedLoopbackPort());
                break;
            case Setup::deviceRefuses:
                // The text of the refusal is expected word for word in the outcome and in the log,
                // and the journal must stay empty.
                f->cashRegister.setReply(CashRegisterReply::failure(7, QStringLiteral("KAGIT")));
                break;
            case Setup::deviceReplyUnreadable:
                // The damage is in the reply, not in the receipt: the journal counts one receipt
                // although the terminal can only report a failure.
                f->cashRegister.setReply(CashRegisterReply::success().withWrongCheckByte());
                break;
            case Setup::registerSilent:
                // Ends through the register timeout, which init() has cut to one second.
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
                // Limited to one use, so that a second close would be answered normally and show
                // up in the count, where the row allows one.
                cut.times = 1;
                // The register is ready to print although it must not be asked: a receipt printed
                // by mistake would succeed and be found in the journal.
                f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0043")));
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), cut);
                break;
            }
            case Setup::closeUnreadableAndOrderUnreadable:
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"),
                                      Fault::malformedBody());
                // Spoils the reads that follow the close as well, so the terminal cannot learn
                // whether the bill was closed and has to end as not known.
                faultOnReadAfterClose(maintenancePage());
                break;
            case Setup::cancelledOrder:
                (*stored(4))["status"] = "cancelled";
                break;
            case Setup::orderUnreadableBeforeClose:
                // Hits the check of the bill that precedes the close; the row expects no close
                // request and an order still served.
                f->server.injectFault("GET", QStringLiteral("/orders/<id>"),
                                      Fault::withStatus(503));
                break;
            case Setup::reportFails:
                // Each report case has a number of its own, so a log line or a request body that
                // names it belongs to that case.
                f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("7777")));
                faultOnReport(Fault::withStatus(503));
                break;
            case Setup::reportAnsweredWithPage:
                f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("7778")));
                faultOnReport(maintenancePage());
                break;
            case Setup::reportAnswerCut:
                f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("7779")));
                // The report is carried out and only its answer is damaged. The expected end is
                // printed, so a cut answer alone must not be told as a number that was not
                // recorded.
                faultOnReport(Fault::malformedBody());
                break;
        }
    }

private Q_SLOTS:
    // Capturing starts once for the whole run; init() empties the captured lines, so a row finds
    // only its own.
    void initTestCase() { captureLogOf("davavi.fiscal"); }
    void init() {
        // Qt Test calls init() before each data row, so stored orders, faults and the register's
        // journal start anew. The expected texts are Turkish, hence the language.
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("admin"));
        // A register that gives up after a second: a closing waits for another terminal's
        // receipt number that long, and a margin.
        FiscalConfig config = getIt.get<FiscalService>()->config();
        // Only the timeout of the copied configuration changes. Without this, the rows that wait
        // for a silent register or for a number that does not come would take as long as the
        // configured timeout asks.
        config.timeoutSeconds = 1;
        // Replaces the registered driver, so the tests must look the service up after this point.
        getIt.registerSingleton<FiscalService>(std::make_shared<GMP3FiscalDriver>(config));
        // Comes last, so that lines logged while the fixture started and signed in do not count
        // for the test.
        loggedLines().clear();
    }
    // Destroying the fixture also ends the connections made to its server and register. Their
    // receiver is this object, which lives through the whole run, so otherwise one row's hooks
    // would remain for the next.
    void cleanup() { f.reset(); }

    // ---- the bill closing

    void closing_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("said");    // what the end carries; empty: nothing
        QTest::addColumn<int>("closes");      // close requests the backend received
        QTest::addColumn<int>("receipts");    // receipts the register accepted
        QTest::addColumn<QString>("status");  // the order on the backend afterwards
        // The number the second close must carry, which is also the stored number when the end is
        // printed. With a failed report it was sent but is not stored, so 7777 appears here and
        // the backend must hold none.
        QTest::addColumn<QString>("receiptNo");
        // Found as a part of any captured line; an empty text skips the check.
        QTest::addColumn<QString>("logged");  // a line of the fiscal log

        QTest::newRow("printing off") << Setup::printingOff << "notPrinted"
                                      << "" << 1 << 0 << "closed"
                                      << ""
                                      << "";
        // Two closes make the full course: the first closes the bill, the second reports number
        // 0042 to the same route.
        QTest::newRow("receipt printed and recorded") << Setup::receiptPrinted << "printed"
                                                      << "0042" << 2 << 1 << "closed"
                                                      << "0042"
                                                      << "";
        QTest::newRow("device gives no number") << Setup::receiptWithoutNumber << "printed"
                                                << "UNKNOWN" << 2 << 1 << "closed"
                                                << "UNKNOWN"
                                                << "";
        // The expected reason stops after the colon, because the rest is the connection error's
        // own text and is left open.
        QTest::newRow("register unreachable")
            << Setup::registerUnreachable << "printFailed"
            << "Yazar kasaya bağlanılamadı: " << 1 << 0 << "closed"
            << ""
            << "receipt not printed (2 lines, total 475.50, cash): Yazar kasaya bağlanılamadı";
        // The total in the log follows from the two lines of order 4: 2 × 150 + 1 × 175.50 =
        // 475.50.
        QTest::newRow("device refuses")
            << Setup::deviceRefuses << "printFailed"
            << "KAGIT" << 1 << 0 << "closed"
            << ""
            << "receipt not printed (2 lines, total 475.50, cash): KAGIT";
        // One receipt with a failed print: the register accepted it before its reply was spoilt.
        // No second close follows, because there is no number to report.
        QTest::newRow("device reply unreadable")
            << Setup::deviceReplyUnreadable << "printFailed"
            << "Yanıt parse hatası" << 1 << 1 << "closed"
            << ""
            << "receipt not printed (2 lines, total 475.50, cash): Yanıt parse hatası";
        QTest::newRow("register silent")
            << Setup::registerSilent << "printFailed"
            << "zaman aşımı" << 1 << 0 << "closed"
            << ""
            << "receipt not printed (2 lines, total 475.50, cash): Yazar kasa yanıt vermedi "
               "(zaman aşımı)";
        QTest::newRow("close fails") << Setup::closeFails << "refused"
                                     << "Injected fault. (durum 500)" << 1 << 0 << "served"
                                     << ""
                                     << "";
        // The web page does not settle the matter by itself. The order is read again and still
        // reads served, so the end is a refusal and not an unknown one.
        QTest::newRow("close answered with a web page")
            << Setup::closeAnsweredWithPage << "refused" << QStringLiteral("Yanıt okunamadı") << 1
            << 0 << "served"
            << ""
            << "order 4: the close was answered unreadably; the order does not read closed";
        // Closed, but nothing says by whom: no receipt number comes, and the cashier decides.
        QTest::newRow("close answer cut, bill closed")
            << Setup::closeAnswerCut << "cashierDecides"
            << "" << 1 << 0 << "closed"
            << ""
            << "order 4: the cashier decides whether to print";
        QTest::newRow("close answer cut, order unreadable")
            << Setup::closeUnreadableAndOrderUnreadable << "notKnown"
            << QStringLiteral("Yanıt okunamadı") << 1 << 0 << "closed"
            << ""
            << "order 4 could not be read";
        // The request is sent and the backend refuses it, so the words shown are the backend's and
        // one close is counted.
        QTest::newRow("cancelled order")
            << Setup::cancelledOrder << "refused"
            << "A cancelled order has no bill to close." << 1 << 0 << "cancelled"
            << ""
            << "";
        QTest::newRow("the bill cannot be read before the close")
            << Setup::orderUnreadableBeforeClose << "refused"
            << "(durum 503)" << 0 << 0 << "served"
            << ""
            << "order 4 could not be read";
        // The receipt exists, so the end must not read as a failed print; the log names the number
        // so that it can still be found.
        QTest::newRow("report of the number fails")
            << Setup::reportFails << "numberNotRecorded"
            << "(durum 503)" << 2 << 1 << "closed"
            << "7777"
            << "receipt 7777 printed but its number not recorded";
        QTest::newRow("report answered with a web page")
            << Setup::reportAnsweredWithPage << "numberNotRecorded"
            << QStringLiteral("Yanıt okunamadı") << 2 << 1 << "closed"
            << "7778"
            << "receipt 7778 printed but its number not recorded";
        QTest::newRow("report answer cut, number recorded") << Setup::reportAnswerCut << "printed"
                                                            << "7779" << 2 << 1 << "closed"
                                                            << "7779"
                                                            << "";
    }
    void closing() {
        QFETCH(Setup, setup);
        QFETCH(QString, end);
        QFETCH(QString, said);
        QFETCH(int, closes);
        QFETCH(int, receipts);
        QFETCH(QString, status);
        QFETCH(QString, receiptNo);
        QFETCH(QString, logged);
        // The order of these steps matters: the case is set up first, so that the copied bill
        // agrees with the store and the service fetched is the one the case chose.
        apply(setup);
        const SeenBill seen = SeenBill::of(handed(4));  // Künefe 2 × 150, Baklava 1 × "175.50"
        const std::shared_ptr<FiscalService> fiscal = getIt.get<FiscalService>();

        const BillClosing outcome =
            testing::await(closeBill(api(), fiscal, seen, QStringLiteral("cash")));

        const EndSaid ended = endOf(outcome);
        QCOMPARE(ended.end, end);
        // An empty expectation means the end must carry no text at all; any other is looked for as
        // a part of the text.
        if (said.isEmpty())
            QCOMPARE(ended.said, QString());
        else
            QVERIFY2(ended.said.contains(said), qPrintable(ended.said));
        QCOMPARE(closeRequests(f->server, 4).size(), closes);
        // The guard keeps first() from being called on an empty list, in the case where the bill
        // could not be read.
        if (closes > 0)
            QCOMPARE(QString::fromUtf8(closeRequests(f->server, 4).first().body),
                     QStringLiteral(R"({"payment_method":"cash"})"));
        // The body is compared as text, so the order of the keys counts too. The first close
        // carries the method alone; the number and the fiscal status come with the report.
        if (closes == 2) {
            QCOMPARE(QString::fromUtf8(closeRequests(f->server, 4).last().body),
                     QStringLiteral(R"({"payment_method":"cash","fiscal_receipt_no":"%1",)"
                                    R"("fiscal_status":"success"})")
                         .arg(receiptNo));
        }
        // The journal holds the receipts the register accepted, which is not the same as prints
        // that succeeded for the terminal.
        QCOMPARE(f->cashRegister.journal().size(), receipts);
        QCOMPARE(QString::fromStdString((*stored(4))["status"].get<std::string>()), status);
        // The number the backend holds: the one reported, when the report was taken.
        if (end == QLatin1String("printed"))
            QCOMPARE((*stored(4))["fiscal_receipt_no"], receiptNo.toStdString());
        else
            QVERIFY(!stored(4)->contains("fiscal_receipt_no"));
        if (!logged.isEmpty())
            QVERIFY2(!loggedLines().filter(logged).isEmpty(), qPrintable(loggedLines().join('\n')));
        // The log names amounts, never what was sold.
        for (const QString& line : loggedLines()) {
            QVERIFY(!line.contains(QStringLiteral("Künefe")));
            QVERIFY(!line.contains(QStringLiteral("Baklava")));
        }
        // Each failed print leaves its line.
        if (end == QLatin1String("printFailed"))
            QVERIFY(!loggedLines().filter(QStringLiteral("receipt not printed")).isEmpty());
    }

    // The cashier charges what the screen shows: a copy that lacks a line is no bill to close.
    void billSeenWithoutALineIsNotClosed() {
        // The register would print if asked, so the empty journal below shows that it was not
        // asked.
        f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0042")));
        // A copy, so removing a line leaves the backend's order whole: what the cashier sees and
        // what is stored now differ by one line.
        Json order = handed(4);
        order["items"].erase(order["items"].begin());  // a copy that lacks Künefe
        // Paid by card, unlike the other closings: the comparison of the bills comes before any
        // close, whatever the method.
        const BillClosing outcome = testing::await(closeBill(
            api(), getIt.get<FiscalService>(), SeenBill::of(order), QStringLiteral("card")));
        QCOMPARE(endOf(outcome).end, QStringLiteral("changed"));
        QCOMPARE(closeRequests(f->server, 4).size(), 0);
        QCOMPARE(f->cashRegister.journal().size(), 0);
        QCOMPARE((*stored(4))["status"], "served");
    }

    void sameBill_data() {
        QTest::addColumn<int>("change");  // 0 none, 1 total off by a kuruş, 2 lines reordered
        QTest::addColumn<bool>("same");
        // Both the lines and the total have to agree, and the lines in the same order; one
        // difference is enough to make it another bill.
        QTest::newRow("as seen") << 0 << true;
        QTest::newRow("total differs") << 1 << false;
        QTest::newRow("lines in another order") << 2 << false;
    }
    void sameBill() {
        QFETCH(int, change);
        QFETCH(bool, same);
        const SeenBill seen = SeenBill::of(handed(4));
        // Copies are altered and compared with the untouched original, so a row differs from it in
        // one respect only.
        Json lines = seen.lines;
        double total = seen.total;
        if (change == 1) total += 0.01;
        if (change == 2) std::swap(lines[0], lines[1]);
        // The scope operator is needed because this slot has the same name as the function and
        // would hide it.
        QCOMPARE(::sameBill(seen, lines, total), same);
    }

    // The bill closed is the bill the cashier saw, and its receipt is the bill as the backend
    // closed it, or nothing: one receipt for one bill, whichever terminal was first. Where the
    // program cannot know, the cashier decides (and prints when asked to).
    void closedBill_data() {
        QTest::addColumn<Bill>("bill");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("said");       // what the end carries; empty: nothing
        // Compared only when the cashier is asked; in the other rows the value has no effect.
        QTest::addColumn<bool>("differs");       // asked: the bill closed is not the one seen
        QTest::addColumn<bool>("print");         // asked: the cashier prints, and then...
        // Read only where the cashier prints; otherwise it stays empty.
        QTest::addColumn<QString>("decided");    // ...the end of that
        QTest::addColumn<QStringList>("lines");  // of the printed receipt; none: nothing printed
        QTest::addColumn<int>("total");          // hundredths
        QTest::addColumn<int>("closes");         // close requests the backend received
        const QStringList asSeen{"2 Künefe", "1 Baklava"};
        const QStringList none;
        const QString unreadable = QStringLiteral("Yanıt okunamadı");
        // 47550 hundredths are 2 × 150.00 + 175.50. The two closes are the close and the report of
        // number 0042.
        QTest::newRow("the bill as seen") << Bill::asSeen << "printed"
                                          << "0042" << false << false << "" << asSeen << 47550 << 2;
        QTest::newRow("a waiter added a line") << Bill::lineAddedByAWaiter << "changed"
                                               << "" << false << false << "" << none << 0 << 0;
        QTest::newRow("a waiter changed a quantity")
            << Bill::quantityChangedByAWaiter << "changed"
            << "" << false << false << "" << none << 0 << 0;
        QTest::newRow("close answer without the order")
            << Bill::closedAnswerWithoutOrder << "printed"
            << "0042" << false << false << "" << asSeen << 47550 << 2;
        // The bill is closed but its lines cannot be read, so no receipt is printed from the copy
        // seen before. One close is counted, since nothing was printed to report.
        QTest::newRow("closed bill unreadable")
            << Bill::closedAnswerWithoutOrderUnreadable << "printFailed"
            << "kapatılan hesap okunamadı" << false << false << "" << none << 0 << 1;
        QTest::newRow("a quantity that is no number")
            << Bill::quantityUnreadable << "printFailed"
            << "kapatılan hesap okunamadı" << false << false << "" << none << 0 << 1;
        // "3" counts as three: 3 × 150.00 + 175.50 = 625.50, hence 62550 hundredths on the
        // receipt.
        QTest::newRow("quantity as text")
            << Bill::quantityAsText << "printed"
            << "0042" << false << false << "" << QStringList{"3 Künefe", "1 Baklava"} << 62550 << 2;
        QTest::newRow("answer cut, closed by this method")
            << Bill::lostCloseReadsClosed << "cashierDecides"
            << "" << false << false << "" << none << 0 << 1;
        // The second close is the report that follows the cashier's decision; in the row above,
        // where nothing is printed, the count stays at one.
        QTest::newRow("answer lost, closed by this method, printed when asked")
            << Bill::closeAnswerLost << "cashierDecides"
            << "" << false << true << "printed" << asSeen << 47550 << 2;
        QTest::newRow("answer late, closed by this method")
            << Bill::closeAnswerLate << "cashierDecides"
            << "" << false << false << "" << none << 0 << 1;
        // The method matches this closing's, so the bill is not taken for another terminal's, yet
        // the recorded number shows that a receipt exists and none may be printed.
        QTest::newRow("answer lost, closed by this method with a number")
            << Bill::lostCloseReadsClosedWithNumber << "alreadyClosed"
            << "0009" << false << false << "" << none << 0 << 1;
        // The order reads closed by card while this terminal asked for cash, so the close must
        // have been another's, and that is known without a number.
        QTest::newRow("answer lost, closed by another method")
            << Bill::lostCloseClosedByAnotherMethod << "closedElsewhere"
            << "" << false << false << "" << none << 0 << 1;
        QTest::newRow("answer lost, closed by another method with a number")
            << Bill::lostCloseClosedByAnotherMethodWithNumber << "closedElsewhere"
            << "0007" << false << false << "" << none << 0 << 1;
        QTest::newRow("answer lost, open") << Bill::lostCloseReadsOpen << "refused" << unreadable
                                           << false << false << "" << none << 0 << 1;
        QTest::newRow("answered with a page, open")
            << Bill::pageCloseReadsOpen << "refused" << unreadable << false << false << "" << none
            << 0 << 1;
        // The closing stops at the first read, so the backend receives no close.
        QTest::newRow("closed when read") << Bill::closedWhenRead << "alreadyClosed"
                                          << "" << false << false << "" << none << 0 << 0;
        // Another terminal's close by the same method, still printing when this one reads.
        QTest::newRow("closed when read, its number reported later")
            << Bill::closedWhenReadReportedLater << "closedElsewhere"
            << "0003" << false << false << "" << none << 0 << 0;
        // A refused close still counts as a request, hence one. With the same method and no
        // number, the terminal cannot tell whether a receipt is on its way.
        QTest::newRow("refused as already closed, no number comes")
            << Bill::refusedAlreadyClosed << "cashierDecides"
            << "" << false << false << "" << none << 0 << 1;
        QTest::newRow("refused, closed by another method with a number")
            << Bill::refusedClosedByAnotherMethodWithNumber << "closedElsewhere"
            << "0001" << false << false << "" << none << 0 << 1;
        // Another terminal's close by the same method lands just before this one, whose
        // answer is lost; that terminal prints and reports its number 1.5 s later.
        QTest::newRow("the same method elsewhere, its number reported later")
            << Bill::otherTerminalReportsLater << "closedElsewhere"
            << "0003" << false << false << "" << none << 0 << 1;
        QTest::newRow("the same method elsewhere, no number ever: asked")
            << Bill::otherTerminalNeverReports << "cashierDecides"
            << "" << false << false << "" << none << 0 << 1;
        QTest::newRow("the same method elsewhere, no number ever: printed once when asked")
            << Bill::otherTerminalNeverReports << "cashierDecides"
            << "" << false << true << "printed" << asSeen << 47550 << 2;
        // The cashier has asked to print, but a number arrived first: nothing is printed or
        // reported, and the count stays at one close.
        QTest::newRow("the number comes while the cashier decides")
            << Bill::otherTerminalReportsBeforePrint << "cashierDecides"
            << "" << false << true << "closedElsewhere" << none << 0 << 1;
        QTest::newRow("a line lands between the read and the close")
            << Bill::lineBetweenReadAndClose << "cashierDecides"
            << "" << true << false << "" << none << 0 << 1;
        // The receipt follows the bill as closed, not as seen: 475.50 plus the added line of 45.00
        // gives 520.50, hence 52050.
        QTest::newRow("a line lands between the read and the close, printed when asked")
            << Bill::lineBetweenReadAndClose << "cashierDecides"
            << "" << true << true << "printed"
            << QStringList{"2 Künefe", "1 Baklava", "1 Mercimek Çorbası"} << 52050 << 2;
        // The one close counted was sent by the first attempt. The second finds the bill closed,
        // sends none, and asks the cashier.
        QTest::newRow("tried again after a close not known")
            << Bill::retryAfterNotKnown << "cashierDecides"
            << "" << false << false << "" << none << 0 << 1;
    }
    void closedBill() {
        QFETCH(Bill, bill);
        QFETCH(QString, end);
        QFETCH(QString, said);
        QFETCH(bool, differs);
        QFETCH(bool, print);
        QFETCH(QString, decided);
        QFETCH(QStringList, lines);
        QFETCH(int, total);
        QFETCH(int, closes);
        using namespace std::chrono_literals;
        // The timeouts are static and would carry over to later rows. A failed QCOMPARE returns
        // from the slot at once, so the guard restores them on every way out.
        const auto timeouts = qScopeGuard([] { ApiClient::setTimeouts(30000ms, 30000ms); });
        // The second value is what matters: 400 ms is shorter than the 1500 ms by which the answer
        // is delayed, so the client gives up first.
        if (bill == Bill::closeAnswerLate) ApiClient::setTimeouts(2000ms, 400ms);
        f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0042")));
        // A reference into the store, so later checks see what the backend made of the order. It
        // hides the method of the same name, which is why the method is called through this.
        Json& stored = *this->stored(4);
        // The bill the cashier saw: Künefe 2 × 150, Baklava 1 × "175.50".
        SeenBill seen = SeenBill::of(handed(4));
        // Copied out of the store; order lines are made from it, one of them later inside a hook.
        const Json mercimek = *f->server.store().find("products", 1);
        const Json closedAnswer{{"message", "Bill closed."}};
        // For a single use, so the report that follows the print is answered by the backend itself
        // and the number is recorded.
        Fault closedOnce = Fault::withStatus(200, closedAnswer);
        closedOnce.times = 1;
        Fault lost = Fault::lostAnswer();
        lost.times = 1;
        // Another terminal closes the bill between this closing's read and its close.
        auto closedMeanwhile = [this](const char* method, const char* number) {
            afterFirstRead([this, method, number] {
                Json& order = *this->stored(4);
                order["status"] = "closed";
                order["payment_method"] = method;
                if (*number) order["fiscal_receipt_no"] = number;
            });
        };
        ClosingAttempt attempt = ClosingAttempt::first;
        // Whatever a case does to the order here happens after the copy in seen was taken, so it
        // counts as a change the cashier has not seen, unless the case takes the copy again.
        switch (bill) {
            case Bill::asSeen:
                break;
            case Bill::lineAddedByAWaiter:
                devserver::addOrderLine(f->server.store(), stored, mercimek, 1);
                break;
            case Bill::quantityChangedByAWaiter:
                stored["items"][1]["quantity"] = 2;
                break;
            case Bill::closedAnswerWithoutOrder:
                // A backend that closes the bill and answers without it.
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), closedOnce);
                break;
            case Bill::closedAnswerWithoutOrderUnreadable:
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"),
                                      Fault::withStatus(200, closedAnswer));
                // The read before the close still works; those after it get the page, so the lines
                // of the closed bill cannot be fetched.
                faultOnReadAfterClose(maintenancePage());
                break;
            case Bill::quantityUnreadable:
                stored["items"][0]["quantity"] = "iki";
                // The copy is taken again so that both sides hold the same odd quantity. Otherwise
                // the closing would end as changed and not reach the print under test.
                seen = SeenBill::of(handed(4));
                break;
            case Bill::quantityAsText:
                stored["items"][0]["quantity"] = "3";
                // Taken again for the same reason: the cashier has seen three, and the text has to
                // survive both the comparison and the receipt.
                seen = SeenBill::of(handed(4));
                break;
            case Bill::lostCloseReadsClosed:
            case Bill::lostCloseReadsClosedWithNumber: {
                // The backend closes the bill, and its answer is cut on the way.
                Fault cut = Fault::malformedBody();
                cut.times = 1;
                // The order is still served when the closing first reads it, even with a number
                // already stored, so the close goes out and the number is met in the read after
                // it.
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), cut);
                // An earlier closing printed it meanwhile.
                if (bill == Bill::lostCloseReadsClosedWithNumber)
                    stored["fiscal_receipt_no"] = "0009";
                break;
            }
            case Bill::closeAnswerLost:
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), lost);
                break;
            case Bill::closeAnswerLate: {
                // The delay has to stay above the 400 ms the client waits in this case; a shorter
                // one would let the answer arrive and turn this into an ordinary close.
                Fault late = Fault::lateAnswer(1500);
                late.times = 1;
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), late);
                break;
            }
            case Bill::lostCloseClosedByAnotherMethod:
            case Bill::lostCloseClosedByAnotherMethodWithNumber:
                // The other terminal's close was answered; this one's refusal is lost.
                closedMeanwhile("card", bill == Bill::lostCloseClosedByAnotherMethod ? "" : "0007");
                // The backend refuses this close because the order is already closed, but the
                // refusal does not arrive; the terminal has to work it out from the payment
                // method, card against its own cash.
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), lost);
                break;
            case Bill::lostCloseReadsOpen:
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"),
                                      Fault::droppedConnection());
                break;
            case Bill::pageCloseReadsOpen:
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"),
                                      maintenancePage());
                break;
            case Bill::closedWhenRead:
            case Bill::closedWhenReadReportedLater:
                // Set before the closing begins, so its first read already finds the bill closed.
                stored["status"] = "closed";
                stored["payment_method"] = "cash";
                if (bill == Bill::closedWhenReadReportedLater) {
                    // The number appears 1.5 s into the closing, inside the time it waits for one:
                    // the cashier is asked after 3 s at the earliest, as checked below.
                    QTimer::singleShot(
                        1500, this, [this] { (*this->stored(4))["fiscal_receipt_no"] = "0003"; });
                }
                break;
            case Bill::refusedAlreadyClosed:
                // Without a number the wait for another terminal's receipt runs to its end, and
                // the answer is the cashier's to give.
                closedMeanwhile("cash", "");
                break;
            case Bill::refusedClosedByAnotherMethodWithNumber:
                closedMeanwhile("card", "0001");
                break;
            case Bill::otherTerminalReportsLater:
            case Bill::otherTerminalNeverReports:
            case Bill::otherTerminalReportsBeforePrint:
                closedMeanwhile("cash", "");
                // The other terminal used the same method, so with the refusal lost nothing in the
                // order tells its close from this terminal's own; only a number reported later
                // can.
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), lost);
                if (bill == Bill::otherTerminalReportsLater) {
                    // The timer starts when the close has been answered and not at the first read,
                    // so the number is still absent when the order is read after the lost answer.
                    connect(&f->server, &devserver::DevServer::requestFinished, this,
                            [this](const devserver::LoggedRequest& request) {
                                if (request.method != "POST") return;
                                QTimer::singleShot(1500, this, [this] {
                                    (*this->stored(4))["fiscal_receipt_no"] = "0003";
                                });
                            });
                }
                break;
            case Bill::lineBetweenReadAndClose:
                // The added line lands after the comparison with the seen bill has been given its
                // data, so the close goes through and the difference can be noticed only in the
                // closed order.
                afterFirstRead([this, mercimek] {
                    devserver::addOrderLine(f->server.store(), *this->stored(4), mercimek, 1);
                });
                break;
            case Bill::retryAfterNotKnown: {
                // This terminal's close: its answer cut, and the order unreadable after it.
                Fault cut = Fault::malformedBody();
                // One use only, like the failing read below: the trouble is over when the second
                // attempt starts, and that one meets a working backend.
                cut.times = 1;
                f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), cut);
                Fault down = Fault::withStatus(503);
                down.times = 1;
                auto once = std::make_shared<bool>(false);
                // The failing read is injected after the close has been answered, so the first
                // attempt passes its check, closes the bill, and then cannot learn that it did.
                connect(&f->server, &devserver::DevServer::requestFinished, this,
                        [this, down, once](const devserver::LoggedRequest& request) {
                            if (*once || request.method != "POST") return;
                            *once = true;
                            f->server.injectFault("GET", QStringLiteral("/orders/<id>"), down);
                        });
                // A whole closing is run as preparation. It uses the same copy of the bill, and
                // its request is part of the count checked at the end.
                const BillClosing first = testing::await(
                    closeBill(api(), getIt.get<FiscalService>(), seen, QStringLiteral("cash")));
                QCOMPARE(endOf(first).end, QStringLiteral("notKnown"));
                QCOMPARE((*this->stored(4))["status"], "closed");
                // Tells the second closing that the first may have succeeded. A first attempt that
                // finds the bill closed ends as already closed (closedWhenRead); this one must ask
                // the cashier, since the close may be this terminal's own and unprinted.
                attempt = ClosingAttempt::afterNotKnown;
                break;
            }
        }

        // Started after the preparation, so the time spent by a first attempt does not count
        // towards the wait measured below.
        QElapsedTimer clock;
        clock.start();
        const BillClosing outcome = testing::await(
            closeBill(api(), getIt.get<FiscalService>(), seen, QStringLiteral("cash"), attempt));
        const EndSaid ended = endOf(outcome);
        QCOMPARE(ended.end, end);
        if (said.isEmpty())
            QCOMPARE(ended.said, QString());
        else
            QVERIFY2(ended.said.contains(said), qPrintable(ended.said));
        // A changed bill must come back with its current state, which differs from the seen one,
        // while the stored order stays open.
        if (const auto* changed = std::get_if<billend::Changed>(&outcome)) {
            // The bill as it stands, to be shown and closed again.
            QCOMPARE(json::string(changed->currentBill, "status"),
                     std::optional<QString>(QStringLiteral("served")));
            QVERIFY(!::sameBill(seen, changed->currentBill["items"],
                                SeenBill::of(changed->currentBill).total));
            QCOMPARE(stored["status"], "served");
        }
        // The register must not even have been connected to, which is stricter than an empty
        // journal.
        if (const auto* decision = std::get_if<billend::CashierDecides>(&outcome)) {
            // Nothing is printed before the cashier says so.
            QCOMPARE(f->cashRegister.connectionsAccepted(), 0);
            QCOMPARE(decision->billDiffers, differs);
            // The cashier is asked for one of two reasons, and exactly one holds in each row: the
            // closed bill differs, or it is not known whether a receipt exists.
            QCOMPARE(decision->receiptUnknown, !differs);
            // Amounts are rounded to hundredths before comparing, because sums held as double need
            // not be exact. The seen total stays 475.50 even where the closed one is 520.50.
            QCOMPARE(std::llround(decision->seenTotal * 100), 47550);
            QCOMPARE(std::llround(decision->closedTotal * 100), differs ? 52050 : 47550);
            QCOMPARE(json::string(decision->closedBill, "status"),
                     std::optional<QString>(QStringLiteral("closed")));
            // Asked only once another terminal's print and report would have ended.
            if (decision->receiptUnknown) QVERIFY(clock.elapsed() >= 3000);
            // Stored after the decision was returned, so the decision itself still lacks the
            // number: printDecided has to read the order again to find it and hold the receipt
            // back.
            if (bill == Bill::otherTerminalReportsBeforePrint) stored["fiscal_receipt_no"] = "0004";
            if (print) {
                // Works from the decision it is handed, so the print belongs to the closed bill
                // kept there and no new close is made; a print adds its report.
                const BillClosing afterDecision =
                    testing::await(printDecided(api(), getIt.get<FiscalService>(), *decision));
                QCOMPARE(endOf(afterDecision).end, decided);
            }
        }
        // Covers both names of this alternative: the number told has to be the one the backend
        // holds, or none on both sides.
        if (std::holds_alternative<billend::ClosedElsewhere>(outcome))
            QCOMPARE(json::string(stored, "fiscal_receipt_no").value_or(QString()), said);
        // Counted last, so that the report made after the cashier's decision is included.
        QCOMPARE(closeRequests(f->server, 4).size(), closes);
        // At most one receipt in any row, whether it came straight from the closing or after the
        // cashier's decision.
        QCOMPARE(f->cashRegister.journal().size(), lines.isEmpty() ? 0 : 1);
        // The checks below read the first receipt, which exists only where lines are expected.
        if (lines.isEmpty()) return;
        const auto receipt = f->cashRegister.journal().first();
        QStringList printed;
        for (const auto& line : receipt.lines)
            printed << QStringLiteral("%1 %2").arg(line.quantity).arg(line.name);
        // Compared as quantity and name, for example "2 Künefe", in the order of the bill.
        QCOMPARE(printed, lines);
        QCOMPARE(receipt.total, total);
        // The number the register gave must have reached the order; this holds for a receipt
        // printed at once and for one printed on request.
        QCOMPARE(stored["fiscal_receipt_no"], "0042");
    }

    // A null fiscal service is a valid argument and means that nothing prints: the bill is closed
    // and the register is not contacted.
    void withoutFiscalLink() {
        const BillClosing outcome = testing::await(
            closeBill(api(), nullptr, SeenBill::of(handed(4)), QStringLiteral("other")));
        QCOMPARE(endOf(outcome).end, QStringLiteral("notPrinted"));
        QCOMPARE(f->cashRegister.connectionsAccepted(), 0);
    }

    // ---- what the user is told

    void message_data() {
        QTest::addColumn<int>("end");  // 0 not printed, 1 printed, 2 number not recorded, 3 failed
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("kept");  // not replaced by the reload's message behind it
        QTest::newRow("closed without a receipt") << 0 << "Sipariş güncellendi"
                                                  << "" << QRgb(0xFF009688) << 4000 << "" << false;
        QTest::newRow("receipt recorded") << 1 << "Fiş kesildi: 0042"
                                          << "" << QRgb(0xFF009688) << 3000 << "receipt" << false;
        // The receipt was printed, so the text and colour stay those of a success; the failure
        // goes to the subtitle, with the warning icon and the longest time on screen.
        QTest::newRow("receipt not recorded")
            << 2 << "Fiş kesildi: 0042"
            << "Fiş numarası sisteme kaydedilemedi: Injected fault. (status 503)"
            << QRgb(0xFF009688) << 6000 << "warning" << true;
        QTest::newRow("receipt failed") << 3 << "Fiş kesilemedi: KAGIT"
                                        << "" << QRgb(0xFFD32F2F) << 5000 << "warning" << true;
    }
    void message() {
        QFETCH(int, end);
        QFETCH(QString, text);
        QFETCH(QString, subtitle);
        QFETCH(QRgb, background);
        QFETCH(int, duration);
        QFETCH(QString, icon);
        QFETCH(bool, kept);
        const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QStringLiteral("tr"));
        const QString failure = QStringLiteral("Injected fault. (status 503)");
        // Any value but 0, 1 or 2 gives the failed print, so a new row needs its own branch here.
        const SnackBar bar =
            end == 0   ? billClosingMessage(billend::NotPrinted{}, l10n.get())
            : end == 1 ? billClosingMessage(billend::Printed{QStringLiteral("0042")}, l10n.get())
            : end == 2
                ? billClosingMessage(billend::NumberNotRecorded{"0042", failure}, l10n.get())
                : billClosingMessage(billend::PrintFailed{QStringLiteral("KAGIT")}, l10n.get());
        QCOMPARE(bar.text, text);
        QCOMPARE(bar.subtitle, subtitle);
        // Built with the alpha byte included, because the expected colours are written as
        // 0xAARRGGBB.
        QCOMPARE(bar.background, QColor::fromRgba(background));
        QCOMPARE(bar.durationMs, duration);
        QCOMPARE(bar.icon, icon);
        QCOMPARE(bar.keepInView, kept);
        // The number is on the receipt and on the backend: the message fades like any other.
        QVERIFY(!bar.toCopy);
    }

    // Not this closing's bill: a warning, never the green of a success.
    void alreadyClosedMessage_data() {
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<QString>("recorded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("kept");
        QTest::newRow("with its number") << false << "0001"
                                         << "Hesap zaten kapatılmış; kayıtlı fiş numarası: 0001"
                                         << "receipt" << false;
        // Without a number the message warns and is kept in view, since the cashier cannot tell
        // from it that a receipt exists; with one it may be replaced.
        QTest::newRow("without a number") << false << ""
                                          << "Hesap zaten kapatılmış; kayıtlı fiş numarası yok"
                                          << "warning" << true;
        QTest::newRow("elsewhere, with its number")
            << true << "0007"
            << "Hesap başka bir terminalde kapatılmış; kayıtlı fiş numarası: 0007"
            << "receipt" << false;
        QTest::newRow("elsewhere, without a number")
            << true << ""
            << "Hesap başka bir terminalde kapatılmış; henüz kayıtlı fiş numarası yok"
            << "warning" << true;
    }
    void alreadyClosedMessage() {
        QFETCH(bool, elsewhere);
        QFETCH(QString, recorded);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QFETCH(bool, kept);
        billend::ClosedElsewhere closing;
        closing.atAnotherTerminal = elsewhere;
        // Left unset for an empty column, so the message is built from an absent number and not
        // from an empty one.
        if (!recorded.isEmpty()) closing.receiptNo = recorded;
        const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QStringLiteral("tr"));
        const SnackBar bar = billClosingMessage(closing, l10n.get());
        QCOMPARE(bar.text, text);
        QCOMPARE(bar.icon, icon);
        QCOMPARE(bar.keepInView, kept);
        // Checked for every row: even with a recorded number, this closing did not close the bill.
        QCOMPARE(bar.kind, MessageKind::warning);
    }

    // A close that may have been made says only that: nothing was read again.
    void notKnownMessage() {
        const std::unique_ptr<AppLocalizations> l10n = lookupAppLocalizations(QStringLiteral("tr"));
        const SnackBar bar = billClosingMessage(billend::NotKnown{}, l10n.get());
        QCOMPARE(bar.text, QStringLiteral("Hesap kapatılmış olabilir; yeniden okunamadı: tekrar "
                                          "kapatmadan önce kontrol edin"));
        // The text must not claim that the order was loaded again, because in this end the reading
        // is what failed.
        QVERIFY(!bar.text.contains(QStringLiteral("yüklendi")));
        QCOMPARE(bar.kind, MessageKind::error);
    }

    // ---- the order changes

    void statusChange_data() {
        QTest::addColumn<int>("fault");  // 0 none, 1 web page, 2 cut body, 3 refused 422
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("movedOn");
        QTest::addColumn<QString>("stored");
        QTest::newRow("answered") << 0 << "done" << false << "preparing";
        // The page and the cut body give the same uncertain kind although the backend changed the
        // order in one of them only. The client cannot tell them apart, which is why the stored
        // status has a column of its own.
        QTest::newRow("web page, nothing changed") << 1 << "uncertain" << false << "pending";
        QTest::newRow("cut body, changed") << 2 << "uncertain" << false << "preparing";
        // A 422 is a definite refusal and also says that the order has moved on, so both columns
        // differ from the uncertain rows.
        QTest::newRow("refused, the order moved on") << 3 << "refused" << true << "pending";
    }
    void statusChange() {
        QFETCH(int, fault);
        QFETCH(QString, kind);
        QFETCH(bool, movedOn);
        QFETCH(QString, stored);
        const QString route = QStringLiteral("/orders/<id>/status");
        if (fault == 1) f->server.injectFault("PUT", route, maintenancePage());
        if (fault == 2) f->server.injectFault("PUT", route, Fault::malformedBody());
        if (fault == 3) f->server.injectFault("PUT", route, Fault::withStatus(422));
        const ChangeOutcome outcome =
            testing::await(orderchanges::updateStatus(api(), 1, QStringLiteral("preparing")));
        QCOMPARE(kindOf(outcome), kind);
        // The local variable of the same name hides the function, hence the scope operator; the
        // stored status below needs this for the same reason.
        QCOMPARE(::movedOn(outcome), movedOn);
        // Holds for each row, since the faults concern the answer and not what was sent.
        QCOMPARE(body(f->server.lastRequest("PUT", QStringLiteral("/orders/1/status"))),
                 QStringLiteral(R"({"status":"preparing"})"));
        QCOMPARE((*this->stored(1))["status"], stored.toStdString());
    }

    void lineQuantity_data() {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("lines");
        QTest::newRow("up to 3") << qint64(3) << QByteArray("PUT") << R"({"quantity":3})" << 2;
        QTest::newRow("down to 1") << qint64(1) << QByteArray("PUT") << R"({"quantity":1})" << 2;
        // A quantity of zero is sent as a removal without a body, and the order goes from two
        // lines to one; the other rows keep both.
        QTest::newRow("none left") << qint64(0) << QByteArray("DELETE") << "" << 1;
    }
    void lineQuantity() {
        QFETCH(qint64, quantity);
        QFETCH(QByteArray, method);
        QFETCH(QString, sent);
        QFETCH(int, lines);
        QCOMPARE(kindOf(testing::await(orderchanges::setLineQuantity(api(), 1, 1, quantity))),
                 QStringLiteral("done"));
        QCOMPARE(body(f->server.lastRequest(method, QStringLiteral("/orders/1/items/1"))), sent);
        // The lines are counted in a fresh read of the order, so the check rests on what the
        // backend stored and not on the answer to the change.
        const Json answer = testing::await(orderchanges::fetchOrder(api(), 1));
        QCOMPARE(orderLinesFrom(answer).size(), size_t(lines));
    }

    void addProduct() {
        // Adding sends a quantity of one, and the two lines order 1 starts with become three.
        QCOMPARE(kindOf(testing::await(orderchanges::addProduct(api(), 1, 14))),
                 QStringLiteral("done"));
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
        // Switches the shape in which the backend serves an order; the same record must come out
        // whether its fields are nested or at the top.
        devserver::setOrderDetailForm(f->server.store(), flat
                                                             ? devserver::OrderDetailForm::flat
                                                             : devserver::OrderDetailForm::wrapped);
        const Json record =
            orderchanges::orderRecordFrom(testing::await(orderchanges::fetchOrder(api(), 4)));
        QCOMPARE(json::integer(record, "id"), std::optional<qint64>(4));
        QCOMPARE(json::string(record, "status"), std::optional<QString>(QStringLiteral("served")));
    }

    void orderRecordOfAPage() {
        // The flag makes the test fail when nothing is thrown. An exception of another type is not
        // caught here and fails it too.
        bool threw = false;
        try {
            // A JSON string in place of an object, as a page would be if taken for an answer: it
            // must be rejected and not read as an order without fields.
            orderchanges::orderRecordFrom(Json("<html></html>"));
        } catch (const json::ShapeError&) {
            threw = true;
        }
        QVERIFY(threw);
    }
};

// Provides main() with the application object and runs the private slots. The class is declared in
// a source file, so its moc output has to be included below it.
QTEST_MAIN(TestOrderWorkflow)
#include "tst_order_workflow.moc"

/*
 * Drives the order sheet by tapping its buttons, with an in-process backend and a cash register
 * that both record what they receive. A case usually sets up an order in the backend's store,
 * opens the sheet, waits for its own read of the order to finish, and taps. It then compares four
 * things: what the sheet shows, the requests sent, the stored order, and the messages and reload
 * calls the opener gets. Injected faults make single requests slow, refused, cut off or lost, so
 * the cases can tell a change that failed from one that may have been made. Faults meant for a
 * later step are set up after the opening read, or on another route, so that the read itself
 * succeeds.
 */
#include <QtTest>

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTcpServer>

#include "admin_test_support.h"
#include "app_fixture.h"
#include "await.h"
#include "core/di/injection.h"
#include "core/services/fiscal_service.h"
#include "core/services/stored_sign_in.h"
#include "core/theme/app_theme.h"
#include "devserver/orders_logic.h"
#include "features/admin/orders/presentation/order_detail_modal.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "ui/dialog.h"
#include "ui/localization_scope.h"
#include "ui/styling.h"

using namespace admintest;
using devserver::CashRegisterReply;
using devserver::Fault;

// The order sheet against the in-process backend and the stand-in cash register: header,
// lines, status actions, the product picker and the bill closing with its receipt.
class TestOrderDetailModal : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Becomes null by itself when the sheet is deleted, so waiting for !modal is how the cases
    // learn that the sheet has closed. It must be tested before use after any step that can close
    // the sheet.
    QPointer<OrderDetailModal> modal;
    // Counts how often the sheet told its opener to reload. init() sets it back to 0, as Qt Test
    // uses one object for all cases.
    int updates = 0;

    // Leads to the live order in the backend. Writing through it changes the order without a
    // request, which is how the cases play another terminal or the kitchen.
    Json* stored(qint64 id) { return f->server.store().find("orders", id); }

    // The sheet for an order as the administrator's home hands it over: the order as the
    // order list answers it (or as the list read it earlier), once the sheet has read it.
    [[nodiscard]] OrderDetailModal* open(qint64 id, std::optional<Json> handedOver = std::nullopt) {
        // The argument of value_or is worked out even when an order is handed over, so the order
        // has to exist in the store in both cases.
        const Json order =
            handedOver.value_or(devserver::orderJson(f->server.store(), *stored(id)));
        modal = OrderDetailModal::open(f->root(), order, [this] { ++updates; });
        // The sheet may close while it reads, so a null pointer ends the wait too. A read that
        // takes over five seconds only logs a warning; the case then fails at its own checks.
        if (!QTest::qWaitFor([this] { return !modal || !modal->isBusy(); }, 5000))
            qWarning("the sheet is still reading the order");
        return modal;
    }

    // Counts reads since the log was last cleared. Cases take the number before an action and
    // compare the difference, because opening the sheet has already read the order once.
    int orderReads(qint64 id) {
        return int(f->server.requests("GET", QStringLiteral("/orders/%1").arg(id)).size());
    }

    // Looked up at each call and not kept, as some cases change the language after the fixture has
    // started.
    const AppLocalizations* l10n() { return AppLocalizations::of(f->root()); }
    // The devserver's injected faults answer {"message": "Injected fault."}.
    QString errorPrefix() { return l10n()->error() + QStringLiteral(": Injected fault. (durum "); }

    // Looks for five known names in a fixed sequence and lists the visible ones. Comparing the
    // whole list therefore also proves that the other buttons are hidden, but says nothing about
    // their order on the screen.
    QStringList actionButtons() {
        QStringList names;
        for (const char* name : {"startPreparingButton", "markReadyButton", "markServedButton",
                                 "closeBillButton", "cancelOrderButton"}) {
            if (!visible<QPushButton>(modal, QString::fromLatin1(name)).isEmpty())
                names << QString::fromLatin1(name);
        }
        return names;
    }

    // A close of order `id` that did not happen: the sheet stays open and free with the bill
    // still to close, nothing reached the cash register, and the order is served as before.
    void verifyBillStillOpen(qint64 id) {
        // The sheet is checked first, because the lines below use it. A failed check here leaves
        // this helper and not the test that called it, so the callers use it as their last step.
        QVERIFY(modal && !modal->sheet()->isClosed());
        QVERIFY(!modal->isBusy());
        QCOMPARE(actionButtons(), (QStringList{"closeBillButton", "cancelOrderButton"}));
        QCOMPARE(f->cashRegister.connectionsAccepted(), 0);
        QCOMPARE(updates, 0);
        QCOMPARE((*stored(id))["status"], "served");
    }

    // A register that gives up after a second: a closing that cannot tell whose close it
    // was waits that long for another terminal's receipt number, and a margin.
    void useShortRegisterTimeOut() {
        // This is a copy with one value changed, so the other settings stay as the fixture made
        // them. Registering a new driver replaces the service, and it has to happen before the
        // bill is closed to have an effect on that closing.
        FiscalConfig config = getIt.get<FiscalService>()->config();
        config.timeoutSeconds = 1;
        getIt.registerSingleton<FiscalService>(std::make_shared<GMP3FiscalDriver>(config));
    }

    // The receipt decision dialog, once it asks.
    AppDialog* decisionDialog() {
        AppDialog* dialog = nullptr;
        // Waits for the dialog by name, since the payment dialog can still be the current one for
        // a moment. Eight seconds leave room for the one-second register time-out and the margin
        // on top of it.
        const bool asked = QTest::qWaitFor(
            [&] {
                dialog = AppDialog::current(f->root());
                return dialog && dialog->objectName() == QLatin1String("receiptDecisionDialog");
            },
            8000);
        // The variable may hold a different dialog when the time runs out, so the result of the
        // wait decides what is returned.
        return asked ? dialog : nullptr;
    }

    // Taps the close-bill button and the method in the payment dialog.
    void closeBillWith(const QString& method) {
        // The dialog does not block the click, so it can be looked up right afterwards. The method
        // is also the start of the button's name: "cash" taps cashPaymentButton. The sheet has to
        // show the close-bill button, which a served order does.
        QVERIFY(click(modal, QStringLiteral("closeBillButton")));
        AppDialog* dialog = AppDialog::current(f->root());
        QVERIFY(dialog);
        auto* option = dialog->findChild<QPushButton*>(method + QStringLiteral("PaymentButton"));
        QVERIFY(option);
        QTest::mouseClick(option, Qt::LeftButton);
    }

private Q_SLOTS:
    // The log capture is set up once for the whole run; the lines it has gathered are cleared
    // before each case.
    void initTestCase() { captureLogOf("davavi.debug"); }
    // The administrator is signed in before the window is first asked for. The log is cleared
    // last, so lines written while starting up are not counted in the case.
    void init() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("admin"));
        f->root();
        updates = 0;
        loggedLines().clear();
    }
    void cleanup() {
        // A sheet that is still open goes first, while the window and the backend it uses still
        // exist. Deleting a null pointer does nothing, so cases that closed their sheet need no
        // special care.
        delete modal;
        f.reset();
    }

    void header_data() {
        QTest::addColumn<qint64>("order");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("waiter");
        QTest::addColumn<QString>("status");
        QTest::newRow("no staff member") << qint64(1) << "Masa 1"
                                         << "Salon"
                                         << "<none>"
                                         << "Bekliyor";
        QTest::newRow("with waiter") << qint64(2) << "Masa 2"
                                     << "Salon"
                                     << "Ali Demir"
                                     << "Hazırlanıyor";
        QTest::newRow("served in the garden") << qint64(4) << "Bahçe 1"
                                              << "Bahçe"
                                              << "Ali Demir"
                                              << "Servis Edildi";
        QTest::newRow("closed") << qint64(5) << "Masa 3"
                                << "Salon"
                                << "Ali Demir"
                                << "Tamamlandı";
    }
    void header() {
        QFETCH(qint64, order);
        QFETCH(QString, title);
        QFETCH(QString, chip);
        QFETCH(QString, waiter);
        QFETCH(QString, status);
        QVERIFY(open(order));
        QCOMPARE(labelText(modal, "sheetTitleLabel"), title);
        QCOMPARE(labelText(modal, "categoryChip"), chip);
        QCOMPARE(labelText(modal, "waiterLabel"), waiter);
        QCOMPARE(labelText(modal, "statusPillLabel"), status);
    }

    void headerFallbacks() {
        // No table: the table word; a user without a name: the waiter word; an unknown status
        // word shown as it is, in grey, with the info icon.
        Json& order = *stored(1);
        // The stored order is changed as well as the copy handed over, because the sheet reads the
        // order again after opening and has to find the same state.
        order.erase("table_id");
        order["user_id"] = 4;
        order["status"] = "on_hold";
        Json handed = devserver::orderJson(f->server.store(), order);
        // The name is taken out of the copy only, as the backend fills in the user from its own
        // table. The waiter word can therefore be seen just until the read is answered.
        handed["user"].erase("name");
        // Opened directly instead of through open(), which would wait for that read. No events run
        // before the comparisons below, so they see the order as it was handed over.
        modal = OrderDetailModal::open(f->root(), handed, [this] { ++updates; });
        QCOMPARE(labelText(modal, "sheetTitleLabel"), QStringLiteral("Masa"));
        QCOMPARE(labelText(modal, "categoryChip"), QStringLiteral("<none>"));
        QCOMPARE(labelText(modal, "waiterLabel"), l10n()->waiter());
        QCOMPARE(labelText(modal, "statusPillLabel"), QStringLiteral("on_hold"));
        QVERIFY(modal->findChild<QLabel*>(QStringLiteral("infoIcon")));
        // Still open: editable, and only the cancel button, once the order is read.
        QTRY_VERIFY(!modal->isBusy());
        QCOMPARE(actionButtons(), QStringList{QStringLiteral("cancelOrderButton")});
        QVERIFY(!visible<QPushButton>(modal, QStringLiteral("addProductsButton")).isEmpty());
        QVERIFY(!visible<QPushButton>(modal, QStringLiteral("incrementButton")).isEmpty());
    }

    void linesAndTotal() {
        QVERIFY(open(3));  // İskender 1 × 320.0 and Çay 3 × "12.50"
        QCOMPARE(labelTexts(modal, "lineNameLabel"), (QStringList{"İskender", "Çay"}));
        // Each amount is rounded for display on its own, from the exact value. Çay is 12.50, shown
        // as 13, but its line is 3 × 12.50 = 37.50, shown as 38 and not as 3 × 13 = 39.
        QCOMPARE(labelTexts(modal, "lineUnitPriceLabel"), (QStringList{"₺320 × 1", "₺13 × 3"}));
        QCOMPARE(labelTexts(modal, "lineTotalLabel"), (QStringList{"₺320", "₺38"}));
        // 320 + 37.50 = 357.50, with the half rounded up.
        QCOMPARE(labelText(modal, "footerTotalLabel"), QStringLiteral("₺358"));
        QCOMPARE(labelText(modal, "footerTotalTitle"), l10n()->total());
        // Minus shows the delete icon at one unit, the remove icon above.
        const auto minus = visible<QPushButton>(modal, QStringLiteral("decrementButton"));
        QCOMPARE(minus.size(), 2);
    }

    void lineWithoutProductName() {
        Json& order = *stored(1);
        // Changed in the store before the sheet opens, so both the copy handed over and the read
        // that follows lack the product.
        order["items"][0]["product_id"] = 999;  // no such product: the line has none
        QVERIFY(open(1));
        QCOMPARE(labelTexts(modal, "lineNameLabel").value(0), l10n()->productText());
    }

    // One row for each state of an order. Pending and confirmed offer the same step, and the two
    // final states offer nothing and lock the lines.
    void actionRow_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("editable");
        QTest::newRow("pending") << "pending"
                                 << QStringList{"startPreparingButton", "cancelOrderButton"}
                                 << true;
        QTest::newRow("confirmed")
            << "confirmed" << QStringList{"startPreparingButton", "cancelOrderButton"} << true;
        QTest::newRow("preparing")
            << "preparing" << QStringList{"markReadyButton", "cancelOrderButton"} << true;
        QTest::newRow("ready") << "ready" << QStringList{"markServedButton", "cancelOrderButton"}
                               << true;
        QTest::newRow("served") << "served" << QStringList{"closeBillButton", "cancelOrderButton"}
                                << true;
        QTest::newRow("closed") << "closed" << QStringList{} << false;
        QTest::newRow("cancelled") << "cancelled" << QStringList{} << false;
        QTest::newRow("unknown word") << "on_hold" << QStringList{"cancelOrderButton"} << true;
    }
    void actionRow() {
        QFETCH(QString, status);
        QFETCH(QStringList, buttons);
        QFETCH(bool, editable);
        (*stored(1))["status"] = status.toStdString();
        // Opened after the status is set, so the copy handed over and the sheet's own read agree,
        // and the buttons are those of a settled sheet.
        QVERIFY(open(1));
        QCOMPARE(actionButtons(), buttons);
        // The three editing controls are compared with one flag, so they have to appear and
        // disappear together.
        QCOMPARE(!visible<QPushButton>(modal, QStringLiteral("addProductsButton")).isEmpty(),
                 editable);
        QCOMPARE(!visible<QPushButton>(modal, QStringLiteral("incrementButton")).isEmpty(),
                 editable);
        QCOMPARE(!visible<QPushButton>(modal, QStringLiteral("decrementButton")).isEmpty(),
                 editable);
        // Lines and total are shown either way.
        QCOMPARE(labelTexts(modal, "lineNameLabel").size(), 2);
        QCOMPARE(labelText(modal, "footerTotalLabel"), QStringLiteral("₺610"));
    }

    // The rows pair a starting status with a button and the word it must send. Cancelling is tried
    // from an early, a late and an unknown state, since it is offered in all of them.
    void statusChange_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("sent");
        QTest::newRow("pending starts") << "pending"
                                        << "startPreparingButton"
                                        << "preparing";
        QTest::newRow("confirmed starts") << "confirmed"
                                          << "startPreparingButton"
                                          << "preparing";
        QTest::newRow("preparing is ready") << "preparing"
                                            << "markReadyButton"
                                            << "ready";
        QTest::newRow("ready is served") << "ready"
                                         << "markServedButton"
                                         << "served";
        QTest::newRow("pending cancelled") << "pending"
                                           << "cancelOrderButton"
                                           << "cancelled";
        QTest::newRow("served cancelled") << "served"
                                          << "cancelOrderButton"
                                          << "cancelled";
        QTest::newRow("unknown cancelled") << "on_hold"
                                           << "cancelOrderButton"
                                           << "cancelled";
    }
    void statusChange() {
        QFETCH(QString, status);
        QFETCH(QString, button);
        QFETCH(QString, sent);
        (*stored(1))["status"] = status.toStdString();
        QVERIFY(open(1));
        QVERIFY(click(modal, button));
        // A successful change closes the sheet, and the backend's answer comes before that. The
        // log and the store can be read without waiting from here on.
        QTRY_VERIFY(!modal);
        // The whole body is compared as text, so an extra field in the request would fail the case
        // too.
        QCOMPARE(body(f->server.lastRequest("PUT", QStringLiteral("/orders/1/status"))),
                 QStringLiteral(R"({"status":"%1"})").arg(sent));
        QCOMPARE((*stored(1))["status"], sent.toStdString());
        QCOMPARE(updates, 1);
        QCOMPARE(snackTexts(), QStringList{QStringLiteral("Sipariş güncellendi")});
    }

    // The fault answers in place of the route, so nothing is stored. A clear failure keeps the
    // sheet open with the same buttons for another try, and the opener is not told to reload.
    void statusChangeFailure() {
        f->server.injectFault("PUT", QStringLiteral("/orders/<id>/status"), Fault::withStatus(500));
        QVERIFY(open(1));
        QVERIFY(click(modal, QStringLiteral("startPreparingButton")));
        // The message is the sign that the failed answer has been handled. The state of the sheet
        // is compared right after it without waiting, so the sheet has to be free again by then.
        QTRY_COMPARE(snackTexts().size(), 1);
        QVERIFY(snackTexts().first().startsWith(errorPrefix()));
        QVERIFY(modal && !modal->sheet()->isClosed());
        QVERIFY(!modal->isBusy());
        QCOMPARE(actionButtons(), (QStringList{"startPreparingButton", "cancelOrderButton"}));
        QCOMPARE(updates, 0);
        QCOMPARE((*stored(1))["status"], "pending");
    }

    // Three ways in which a 200 says nothing useful. The web page replaces the route, so the order
    // is unchanged; the cut body comes after the route has run, so the order is already being
    // prepared.
    void statusAnswerUnreadable_data() {
        QTest::addColumn<bool>("routeRuns");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<bool>("readFails");  // the order cannot be read after it either
        QTest::newRow("web page, nothing changed") << false << "Bekliyor" << false;
        QTest::newRow("cut body, changed") << true << "Hazırlanıyor" << false;
        QTest::newRow("cut body, order unreadable") << true << "Bekliyor" << true;
    }
    void statusAnswerUnreadable() {
        QFETCH(bool, routeRuns);
        QFETCH(QString, pill);
        QFETCH(bool, readFails);
        // The malformed body lets the route run. The other case builds a fault by hand, with a
        // status and a body of its own, which is sent instead of running the route.
        Fault fault = Fault::malformedBody();
        if (!routeRuns) {
            fault = Fault();
            fault.status = 200;
            fault.body = "<html><body>maintenance</body></html>";
            fault.contentType = "text/html";
        }
        f->server.injectFault("PUT", QStringLiteral("/orders/<id>/status"), fault);
        QVERIFY(open(1));
        // Set after open(), so the opening read succeeds. With times = 1 it is the sheet's next
        // read, the one after the unclear answer, that fails.
        if (readFails) {
            Fault down = Fault::withStatus(503);
            down.times = 1;
            f->server.injectFault("GET", QStringLiteral("/orders/<id>"), down);
        }
        // Taken after opening, so the one read expected below is the one the sheet makes to find
        // out what happened.
        const int reads = orderReads(1);
        QVERIFY(click(modal, QStringLiteral("startPreparingButton")));
        QTRY_COMPARE(snackTexts().size(), 1);
        // Not "updated": the sheet stays, shows the order as the backend holds it, and says
        // that the change may have been made; "reloaded" only when it was.
        QCOMPARE(snackTexts().first(),
                 readFails ? l10n()->changeMayHaveBeenMade() : l10n()->orderChangeUncertain());
        QCOMPARE(orderReads(1), reads + 1);
        QVERIFY(modal && !modal->sheet()->isClosed());
        QVERIFY(!modal->isBusy());
        // With the second read failing, the sheet keeps the old pill although the store already
        // says preparing.
        QCOMPARE(labelText(modal, "statusPillLabel"), pill);
        // The opener reloads even when nothing was changed, since the sheet cannot rule a change
        // out.
        QCOMPARE(updates, 1);
    }

    // The bill was closed at the desk while this sheet stayed open: the refusal is told and
    // the sheet shows the order as it now is, with nothing left to do.
    void changeOnAnOrderClosedMeanwhile() {
        // The sheet opens on a pending order, and the status is changed in the store only
        // afterwards, so its buttons are out of date when the line is tapped.
        QVERIFY(open(1));
        (*stored(1))["status"] = "closed";
        QVERIFY(click(modal, QStringLiteral("incrementButton")));
        QTRY_COMPARE(snackTexts().size(), 1);
        // The text is passed to QVERIFY2 so that a failure prints the message that was really
        // shown.
        QVERIFY2(snackTexts().first().startsWith(l10n()->error() + QStringLiteral(": ")) &&
                     snackTexts().first().contains(QStringLiteral("(durum 422)")),
                 qPrintable(snackTexts().first()));
        // The message comes before the order has been read again, so the buttons and the busy
        // state need a wait of their own.
        QTRY_VERIFY(actionButtons().isEmpty() && !modal->isBusy());
        QCOMPARE(labelText(modal, "statusPillLabel"), l10n()->closed());
        QVERIFY(visible<QPushButton>(modal, QStringLiteral("incrementButton")).isEmpty());
        QCOMPARE(updates, 1);
    }

    // Each row gives the first line's quantity, the button tapped, and the request that must
    // follow. Going below 1 is a DELETE without a body, not a PUT with 0, which the backend
    // refuses.
    void quantity_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("plus on 2") << 2 << "incrementButton" << QByteArray("PUT")
                                   << R"({"quantity":3})" << QStringList{"3", "2"};
        QTest::newRow("minus on 3") << 3 << "decrementButton" << QByteArray("PUT")
                                    << R"({"quantity":2})" << QStringList{"2", "2"};
        QTest::newRow("minus on 1 removes")
            << 1 << "decrementButton" << QByteArray("DELETE") << "" << QStringList{"2"};
    }
    void quantity() {
        // This local name hides the method stored(), which is why the method is called through
        // this-> below.
        QFETCH(int, stored);
        QFETCH(QString, button);
        QFETCH(QByteArray, method);
        QFETCH(QString, sent);
        QFETCH(QStringList, after);
        (*this->stored(1))["items"][0]["quantity"] = stored;
        QVERIFY(open(1));
        // Clears the opening read from the log, so the wait below can be ended only by the read
        // that follows the change.
        f->server.clearLog();
        QVERIFY(click(modal, button, 0));
        QTRY_VERIFY(f->server.lastRequest("GET", QStringLiteral("/orders/1")));
        // The request is logged before the sheet has dealt with its answer, so the lines are
        // compared once the sheet is free again.
        QTRY_VERIFY(!modal->isBusy());
        const auto request = f->server.lastRequest(method, QStringLiteral("/orders/1/items/1"));
        QVERIFY(request);
        QCOMPARE(QString::fromUtf8(request->body), sent);
        QCOMPARE(labelTexts(modal, "lineQuantityLabel"), after);
        // The sheet's own list has to match the labels. After a removal the second line alone is
        // left, so the expected list has one entry.
        QCOMPARE(modal->items().size(), size_t(after.size()));
        QCOMPARE(updates, 1);
        QVERIFY(snackTexts().isEmpty());
    }

    // A 500 for a line keeps what is shown and causes no new read, unlike a 422 for an order
    // closed meanwhile, after which the sheet shows the order anew.
    void quantityFailureKeepsTheLines() {
        f->server.injectFault("PUT", QStringLiteral("/orders/<id>/items/<itemId>"),
                              Fault::withStatus(500));
        QVERIFY(open(1));
        const int reads = orderReads(1);
        QVERIFY(click(modal, QStringLiteral("incrementButton")));
        QTRY_COMPARE(snackTexts().size(), 1);
        QVERIFY(snackTexts().first().startsWith(errorPrefix()));
        QVERIFY(!modal->isBusy());
        QCOMPARE(labelTexts(modal, "lineQuantityLabel"), (QStringList{"2", "2"}));
        QCOMPARE(orderReads(1), reads);
        QCOMPARE(updates, 0);
    }

    void refreshWithoutLinesEmptiesTheList() {
        QVERIFY(open(1));
        // Set once the sheet is open. The change itself succeeds, and the read after it gets a 200
        // whose body has no lines.
        f->server.injectFault("GET", QStringLiteral("/orders/<id>"),
                              Fault::withStatus(200, Json{{"message", "ok"}}));
        QVERIFY(click(modal, QStringLiteral("incrementButton")));
        QTRY_VERIFY(modal->findChild<QLabel*>(QStringLiteral("cartEmptyLabel")));
        QCOMPARE(labelText(modal, "cartEmptyLabel"), QStringLiteral("Sepet boş"));
        QCOMPARE(labelText(modal, "footerTotalLabel"), QStringLiteral("₺0"));
        // The answer counts as a successful read of an order without lines, so the opener is told
        // to reload.
        QCOMPARE(updates, 1);
    }

    void refreshReadsEitherForm_data() {
        QTest::addColumn<bool>("flat");
        QTest::newRow("wrapped as order") << false;
        QTest::newRow("lines at the top") << true;
    }
    // The form is set before opening, so the first read and the one after the change both use it.
    // The second line goes from 2 to 3, which the sheet can know only by finding the lines in the
    // answer.
    void refreshReadsEitherForm() {
        QFETCH(bool, flat);
        devserver::setOrderDetailForm(f->server.store(), flat
                                                             ? devserver::OrderDetailForm::flat
                                                             : devserver::OrderDetailForm::wrapped);
        QVERIFY(open(1));
        QVERIFY(click(modal, QStringLiteral("incrementButton"), 1));
        QTRY_COMPARE(labelTexts(modal, "lineQuantityLabel"), (QStringList{"2", "3"}));
    }

    // The change is stored, but the read after it fails. The sheet goes on showing 2 and 2, gives
    // no message and does not call its opener.
    void failedRefreshIsSilent() {
        QVERIFY(open(1));
        f->server.injectFault("GET", QStringLiteral("/orders/<id>"), Fault::withStatus(500));
        const int reads = orderReads(1);
        QVERIFY(click(modal, QStringLiteral("incrementButton")));
        // Waiting for the extra read first proves that the sheet did try; without it the checks
        // below could pass before the read was sent.
        QTRY_COMPARE(orderReads(1), reads + 1);
        QTRY_VERIFY(!modal->isBusy());
        QVERIFY(snackTexts().isEmpty());
        QCOMPARE(labelTexts(modal, "lineQuantityLabel"), (QStringList{"2", "2"}));
        QCOMPARE(updates, 0);
    }

    // The answer is held back for 400 ms, which leaves time to look at the sheet while the request
    // is under way.
    void busyShowsProgressAndBlocksControls() {
        f->server.injectFault("PUT", QStringLiteral("/orders/<id>/items/<itemId>"),
                              Fault::delayed(400));
        QVERIFY(open(1));
        QVERIFY(click(modal, QStringLiteral("incrementButton")));
        // No events are processed between the tap and this check, so the sheet has to become busy
        // within the tap itself.
        QVERIFY(modal->isBusy());
        QVERIFY(!visible<QWidget>(modal, QStringLiteral("footerProgress")).isEmpty());
        QVERIFY(actionButtons().isEmpty());
        for (QPushButton* b : visible<QPushButton>(modal, QStringLiteral("incrementButton")))
            QVERIFY(!b->isEnabled());
        for (QPushButton* b : visible<QPushButton>(modal, QStringLiteral("decrementButton")))
            QVERIFY(!b->isEnabled());
        // The result of this second tap is ignored on purpose: the button is disabled, and what
        // matters is the single PUT counted below.
        click(modal, QStringLiteral("incrementButton"));
        QTRY_VERIFY(!modal->isBusy());
        QCOMPARE(f->server.requests("PUT", QStringLiteral("/orders/1/items/1")).size(), 1);
        QCOMPARE(actionButtons(), (QStringList{"startPreparingButton", "cancelOrderButton"}));
    }

    // A slow addition shows on the product tapped; no other product is added meanwhile.
    void pickerShowsTheAdditionUnderWay() {
        Fault slow = Fault::lateAnswer(400);
        // Only one addition is slowed down. A second one that slipped through would be answered at
        // once and show up in the count below.
        slow.times = 1;
        f->server.injectFault("POST", QStringLiteral("/orders/<id>/items"), slow);
        QVERIFY(open(1));
        QVERIFY(click(modal, QStringLiteral("addProductsButton")));
        // Two cards are needed, one to add and one to try while the first is under way.
        QTRY_VERIFY(visible<QWidget>(modal, QStringLiteral("productCard")).size() >= 2);
        const QList<QWidget*> cards = visible<QWidget>(modal, QStringLiteral("productCard"));
        QTest::mouseClick(cards[0], Qt::LeftButton);
        QVERIFY(cards[0]->property("busy").toBool());
        QVERIFY(cards[0]->findChild<QWidget*>(QStringLiteral("productBusyProgress")));
        QTest::mouseClick(cards[1], Qt::LeftButton);
        QTRY_VERIFY(!modal->isBusy());
        // Gives a request from the second tap a moment to arrive, so the count of one is not taken
        // too early.
        QTest::qWait(50);
        QCOMPARE(f->server.requests("POST", QStringLiteral("/orders/1/items")).size(), 1);
        // The card is looked up again, as the refresh may have replaced the widgets found earlier.
        QVERIFY(!visible<QWidget>(modal, QStringLiteral("productCard"))
                     .first()
                     ->property("busy")
                     .toBool());
    }

    void servedOrderIsStillEditable() {
        QVERIFY(open(4));
        QVERIFY(click(modal, QStringLiteral("incrementButton")));
        QTRY_COMPARE(labelTexts(modal, "lineQuantityLabel"), (QStringList{"3", "1"}));
        QCOMPARE(body(f->server.lastRequest("PUT", QStringLiteral("/orders/4/items/7"))),
                 QStringLiteral(R"({"quantity":3})"));
    }

    // ---- picker

    void picker() {
        QVERIFY(open(1));  // Adana Kebap × 2 and Ayran × 2
        QVERIFY(click(modal, QStringLiteral("addProductsButton")));
        QVERIFY(modal->isPickerMode());
        QCOMPARE(labelText(modal, "sheetTitleLabel"), QStringLiteral("Ürün Seç"));
        // The picker opens at once, but its tabs appear only when both categories and products
        // have been loaded.
        QTRY_VERIFY(!visible<QTabBar>(modal, QStringLiteral("pickerTabBar")).isEmpty());
        QTabBar* tabs = visible<QTabBar>(modal, QStringLiteral("pickerTabBar")).first();
        QCOMPARE(tabs->count(), 6);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Başlangıçlar"));
        QCOMPARE(tabs->tabText(5), QStringLiteral("Kahvaltı"));
        QCOMPARE(tabs->currentIndex(), 0);
        // The first category's products, the unavailable one included.
        QCOMPARE(labelTexts(visible<QWidget>(modal, QStringLiteral("pickerPages")).first(),
                            "productNameLabel")
                     .size(),
                 16);
        // The pages together hold labels for all 16 products, while only the cards of the page in
        // front are visible. Looking for visible cards therefore gives the first category alone.
        QStringList firstPage;
        for (QWidget* card : visible<QWidget>(modal, QStringLiteral("productCard"))) {
            auto* name = card->findChild<QLabel*>(QStringLiteral("productNameLabel"));
            QVERIFY(name);
            firstPage << name->text();
        }
        QCOMPARE(firstPage, (QStringList{"Mercimek Çorbası", "Humus", "Sigara Böreği"}));
        QCOMPARE(labelTexts(visible<QWidget>(modal, QStringLiteral("productCard")).at(1),
                            "productPriceLabel"),
                 QStringList{QStringLiteral("₺66")});  // 65.5, halves up

        // The summary: two lines, ₺610.
        QCOMPARE(labelText(modal, "pickerSummaryCount"), QStringLiteral("2"));
        QCOMPARE(labelText(modal, "pickerSummaryTotal"), QStringLiteral("₺610"));

        // Drinks: Ayran carries the order's quantity, Çay the plain look.
        tabs->setCurrentIndex(4);
        QWidget* ayran = nullptr;
        QWidget* cay = nullptr;
        // Cards carry their product's number as a property, which finds them without depending on
        // their place or text: 13 is Ayran, 14 is Çay.
        for (QWidget* card : visible<QWidget>(modal, QStringLiteral("productCard"))) {
            if (card->property("productId").toLongLong() == 13) ayran = card;
            if (card->property("productId").toLongLong() == 14) cay = card;
        }
        QVERIFY(ayran && cay);
        QCOMPARE(labelText(ayran, "productQuantityBadge"), QStringLiteral("2"));
        QCOMPARE(labelText(cay, "productQuantityBadge"), QStringLiteral("<none>"));

        // Cleared so that the read awaited below is the one after the addition. The number of POST
        // requests counted later starts from here too.
        f->server.clearLog();
        QTest::mouseClick(cay, Qt::LeftButton);
        QTRY_VERIFY(f->server.lastRequest("GET", QStringLiteral("/orders/1")));
        QCOMPARE(body(f->server.lastRequest("POST", QStringLiteral("/orders/1/items"))),
                 QStringLiteral(R"({"product_id":14,"quantity":1})"));
        // 610 + 12.50 = 622.50, shown as ₺623. The count is of lines, so a new product raises it
        // from 2 to 3.
        QTRY_COMPARE(labelText(modal, "pickerSummaryCount"), QStringLiteral("3"));
        QCOMPARE(labelText(modal, "pickerSummaryTotal"), QStringLiteral("₺623"));
        QVERIFY(modal->isPickerMode());
        // The refresh after an addition must not throw the user back to the first category.
        QCOMPARE(visible<QTabBar>(modal, QStringLiteral("pickerTabBar")).first()->currentIndex(),
                 4);
        QCOMPARE(updates, 1);

        // A product already held: another add request for one unit; the badge follows the
        // first matching line of the refreshed order.
        for (QWidget* card : visible<QWidget>(modal, QStringLiteral("productCard"))) {
            if (card->property("productId").toLongLong() == 13) ayran = card;
        }
        QTest::mouseClick(ayran, Qt::LeftButton);
        // The second reload call marks the end of this addition; the first one was for Çay.
        QTRY_COMPARE(updates, 2);
        QCOMPARE(f->server.requests("POST", QStringLiteral("/orders/1/items")).size(), 2);
        QCOMPARE(body(f->server.lastRequest("POST", QStringLiteral("/orders/1/items"))),
                 QStringLiteral(R"({"product_id":13,"quantity":1})"));
        // The backend joined the new unit to the existing line, so the badge says 3 and there is
        // no second line for Ayran.
        for (QWidget* card : visible<QWidget>(modal, QStringLiteral("productCard"))) {
            if (card->property("productId").toLongLong() == 13)
                QCOMPARE(labelText(card, "productQuantityBadge"), "3");
        }

        QVERIFY(click(modal, QStringLiteral("pickerDoneButton")));
        QVERIFY(!modal->isPickerMode());
        QCOMPARE(labelTexts(modal, "lineNameLabel"), (QStringList{"Adana Kebap", "Ayran", "Çay"}));
        // 622.50 + 25 for one more Ayran = 647.50, shown as ₺648. The exact sum is carried on, not
        // the ₺623 shown before.
        QCOMPARE(labelText(modal, "footerTotalLabel"), QStringLiteral("₺648"));
    }

    void pickerWithoutCategoriesWaits_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("no categories") << false;
        QTest::newRow("failed load") << true;
    }
    void pickerWithoutCategoriesWaits() {
        QFETCH(bool, fails);
        // A failing product list is enough to fail the whole load, although the categories are
        // answered normally.
        if (fails)
            f->server.injectFault("GET", QStringLiteral("/products"), Fault::withStatus(500));
        else
            f->server.store().collection("categories") = Json::array();
        QVERIFY(open(1));
        QVERIFY(click(modal, QStringLiteral("addProductsButton")));
        // Both lists must have been asked for once before the state of the picker is judged;
        // otherwise it could still be in its ordinary loading state.
        QTRY_COMPARE(f->server.requests("GET", QStringLiteral("/products")).size(), 1);
        QTRY_COMPARE(f->server.requests("GET", QStringLiteral("/categories")).size(), 1);
        // A failure is handled once its line is written; then the picker still waits. Only
        // this backend's answer counts: a sheet of an earlier case, whose backend is gone, may
        // still report its own load failing (a connection error) meanwhile.
        const auto failures = [] {
            return loggedLines()
                .filter(QStringLiteral("Failed to load products: Injected fault. (durum 500)"))
                .size();
        };
        if (fails) {
            // A failed load is no endless wait: the picker says so, with a retry that loads.
            QTRY_COMPARE(failures(), 1);
            QTRY_VERIFY(!visible<QPushButton>(modal, QStringLiteral("retryButton")).isEmpty());
            QVERIFY(visible<QWidget>(modal, QStringLiteral("pickerProgress")).isEmpty());
            QVERIFY2(labelText(modal, "pickerErrorText")
                         .startsWith(QStringLiteral("Veri yüklenemedi: ")),
                     qPrintable(labelText(modal, "pickerErrorText")));
            QVERIFY(snackTexts().isEmpty());
            // With the fault gone, the retry has to send new requests and not repeat the stored
            // failure.
            f->server.clearFaults();
            QVERIFY(click(modal, QStringLiteral("retryButton")));
            QTRY_VERIFY(!visible<QTabBar>(modal, QStringLiteral("pickerTabBar")).isEmpty());
            return;
        }
        // A successful load without categories leaves the progress sign in place, with no tabs, no
        // log line and no message.
        QVERIFY(!visible<QWidget>(modal, QStringLiteral("pickerProgress")).isEmpty());
        QVERIFY(visible<QTabBar>(modal, QStringLiteral("pickerTabBar")).isEmpty());
        QCOMPARE(failures(), 0);
        QVERIFY(snackTexts().isEmpty());
        // The picker can be left while it waits, and the sheet behind it is usable again.
        QVERIFY(click(modal, QStringLiteral("pickerBackButton")));
        QVERIFY(!modal->isPickerMode());
        QVERIFY(!visible<QPushButton>(modal, QStringLiteral("addProductsButton")).isEmpty());
    }

    void pickerOddProducts() {
        Json& products = f->server.store().collection("products");
        // Changed before the sheet opens, as the picker builds its pages from what the backend
        // answers. Product 1 would otherwise be on the first page.
        products[0]["category_id"] = 99;  // in no category: on no page
        (*stored(1))["items"][1].erase(
            "quantity");  // Ayran without quantity: plain look, counts once
        QVERIFY(open(1));
        QVERIFY(click(modal, QStringLiteral("addProductsButton")));
        QTRY_VERIFY(!visible<QTabBar>(modal, QStringLiteral("pickerTabBar")).isEmpty());
        QTabBar* tabs = visible<QTabBar>(modal, QStringLiteral("pickerTabBar")).first();
        // Goes through every tab, since only the cards of the current page are visible. Product 1
        // must turn up on none of them, and Ayran must have no badge.
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            for (QWidget* card : visible<QWidget>(modal, QStringLiteral("productCard"))) {
                QVERIFY(card->property("productId").toLongLong() != 1);
                if (card->property("productId").toLongLong() == 13)
                    QCOMPARE(labelText(card, "productQuantityBadge"), QStringLiteral("<none>"));
            }
        }
        // Ayran is counted once instead of twice, which takes 25 off the usual 610.
        QCOMPARE(labelText(modal, "pickerSummaryTotal"), QStringLiteral("₺585"));
    }

    void pickerWithoutLinesHasNoSummary() {
        (*stored(1))["items"] = Json::array();
        QVERIFY(open(1));
        // An order without lines shows the empty text in the sheet, and no summary bar in the
        // picker even after the products have loaded.
        QVERIFY(modal->findChild<QLabel*>(QStringLiteral("cartEmptyLabel")));
        QVERIFY(click(modal, QStringLiteral("addProductsButton")));
        QTRY_VERIFY(!visible<QTabBar>(modal, QStringLiteral("pickerTabBar")).isEmpty());
        QVERIFY(visible<QWidget>(modal, QStringLiteral("pickerSummaryBar")).isEmpty());
    }

    void pickerAddFailure() {
        f->server.injectFault("POST", QStringLiteral("/orders/<id>/items"), Fault::withStatus(500));
        QVERIFY(open(1));
        QVERIFY(click(modal, QStringLiteral("addProductsButton")));
        // The cards have to be there before one can be tapped. Loading uses GET requests, so the
        // fault on POST does not disturb it.
        QTRY_VERIFY(!visible<QWidget>(modal, QStringLiteral("productCard")).isEmpty());
        QTest::mouseClick(visible<QWidget>(modal, QStringLiteral("productCard")).first(),
                          Qt::LeftButton);
        QTRY_COMPARE(snackTexts().size(), 1);
        QVERIFY(snackTexts().first().startsWith(errorPrefix()));
        QVERIFY(!modal->isBusy());
        // The summary still counts the two lines from before: a product is not shown as added
        // until the backend has accepted it.
        QCOMPARE(labelText(modal, "pickerSummaryCount"), QStringLiteral("2"));
        QCOMPARE(updates, 0);
    }

    // ---- bill closing

    void looks_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        // Three languages in a light and a dark look give six rows, named for example "ar dark".
        for (const char* language : {"tr", "en", "ar"}) {
            for (bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(
                    QLatin1String(language),
                    dark ? QLatin1String("dark") : QLatin1String("light"))))
                    << QString::fromLatin1(language) << dark;
        }
    }
    void looks() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Language and look are set before the sheet is built, so its style sheets take their
        // colours from the theme compared below.
        LocalizationScope::setLocale(language);
        SystemThemeSource::instance().setDark(dark);
        const ThemeData& theme = styling::theme();
        QCOMPARE(theme.dark, dark);
        QVERIFY(open(4));
        // The cards take the look's colours: a line a shade off the sheet, a product card in
        // the card colour.
        auto* line = modal->findChild<QFrame*>(QStringLiteral("orderLine"));
        QVERIFY(line);
        QVERIFY(line->styleSheet().contains(theme.background.name()));
        const QString name =
            QStringLiteral("order-sheet-%1-%2").arg(language, dark ? "dark" : "light");
        AppFixture::screenshot(f->root(), name);
        QVERIFY(click(modal, QStringLiteral("addProductsButton")));
        QTRY_VERIFY(!visible<QWidget>(modal, QStringLiteral("productCard")).isEmpty());
        // One card in the plain colour is enough, as a product the order already holds may look
        // different.
        bool plainCard = false;
        for (QWidget* card : visible<QWidget>(modal, QStringLiteral("productCard")))
            plainCard = plainCard || card->styleSheet().contains(theme.cardColor.name());
        QVERIFY(plainCard);
        AppFixture::screenshot(f->root(), name + QStringLiteral("-picker"));
        // The theme source is one object shared by the whole program, so the light look is put
        // back for the cases that follow.
        SystemThemeSource::instance().setDark(false);
    }

    void paymentDialogDismissed() {
        // The dialog's texts are fixed, whatever the interface language.
        LocalizationScope::setLocale(QStringLiteral("en"));
        QVERIFY(open(4));
        QVERIFY(click(modal, QStringLiteral("closeBillButton")));
        AppDialog* dialog = AppDialog::current(f->root());
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, "paymentDialogTitle"), QStringLiteral("Ödeme Yöntemi"));
        QCOMPARE(labelTexts(dialog, "paymentOptionLabel"),
                 (QStringList{"Nakit", "Kredi Kartı", "Diğer"}));
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("cashPaymentButton")));
        // There is no cancel button, so dismissing is tried by a tap outside the dialog's panel.
        QVERIFY(dialog->findChildren<QPushButton*>(QStringLiteral("cancelButton")).isEmpty());
        AppFixture::screenshot(f->root(), QStringLiteral("payment-dialog"));
        // A tap beside the dialog: no method, nothing sent, the sheet as it was.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_VERIFY(!AppDialog::current(f->root()));
        // A request sent by mistake would go out after the dialog has closed; the short wait gives
        // it time to reach the log.
        QTest::qWait(50);
        QVERIFY(closeRequests(f->server, 4).isEmpty());
        QVERIFY(modal && !modal->isBusy());
        QCOMPARE(actionButtons(), (QStringList{"closeBillButton", "cancelOrderButton"}));
        QCOMPARE(f->cashRegister.connectionsAccepted(), 0);
    }

    void receiptNumberIsReported() {
        // The register's answer is set before anything is tapped. The number has leading zeros and
        // must be passed on as text, so that they survive.
        f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0042")));
        QVERIFY(open(4));  // Künefe 2 × 150, Baklava 1 × "175.50"
        // A change in the sheet before closing: the receipt lists the lines as they are now.
        QVERIFY(click(modal, QStringLiteral("decrementButton"), 0));
        QTRY_COMPARE(labelTexts(modal, "lineQuantityLabel"), (QStringList{"1", "1"}));
        // Lowering the quantity has already caused a reload call. The closing is expected to add
        // exactly one more.
        const int updatesBefore = updates;
        closeBillWith(QStringLiteral("card"));
        QTRY_VERIFY(!modal);
        // The first request closes the bill before anything is printed, and the second reports the
        // number of the printed receipt. The second repeats the payment method, which the route
        // requires.
        const auto requests = closeRequests(f->server, 4);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(QString::fromUtf8(requests[0].body),
                 QStringLiteral(R"({"payment_method":"card"})"));
        QCOMPARE(
            QString::fromUtf8(requests[1].body),
            QStringLiteral(
                R"({"payment_method":"card","fiscal_receipt_no":"0042","fiscal_status":"success"})"));
        QCOMPARE((*stored(4))["fiscal_receipt_no"], "0042");

        QCOMPARE(f->cashRegister.journal().size(), 1);
        const auto receipt = f->cashRegister.journal().first();
        QCOMPARE(receipt.lines.size(), 2);
        QCOMPARE(receipt.lines[0].name, QStringLiteral("Künefe"));
        QCOMPARE(receipt.lines[0].quantity, 1);
        // The register gets amounts in hundredths: 150 becomes 15000 and 175.50 becomes 17550.
        // With one unit of each the total is 32550.
        QCOMPARE(receipt.lines[0].unitPrice, 15000);
        QCOMPARE(receipt.lines[1].name, QStringLiteral("Baklava"));
        QCOMPARE(receipt.lines[1].lineTotal, 17550);
        QCOMPARE(receipt.total, 32550);
        // The register takes the payment method as a number, and 2 is what the "card" of the
        // request has to become.
        QCOMPARE(receipt.paymentType, 2);

        // The receipt's bar is the only message.
        QCOMPARE(snackTexts(), QStringList{QStringLiteral("Fiş kesildi: 0042")});
        const SnackBar& bar = ScaffoldMessenger::shownForTests().last();
        QCOMPARE(bar.background, QColor::fromRgba(0xFF009688));
        QCOMPARE(bar.durationMs, 3000);
        QCOMPARE(bar.icon, QStringLiteral("receipt"));
        // It fades like any success: its number is on the receipt and on the backend.
        QVERIFY(!bar.toCopy);
        QCOMPARE(updates, updatesBefore + 1);
    }

    // A waiter adds a line while the cashier looks at the bill: closing the bill shown closes
    // nothing; the sheet shows the bill as it now stands and says so, and the next close
    // closes that one.
    void closeOfAChangedBillShowsTheNewBill() {
        f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0042")));
        QVERIFY(open(4));  // Künefe 2 × 150, Baklava 1 × "175.50": ₺476
        QCOMPARE(labelText(modal, "footerTotalLabel"), QStringLiteral("₺476"));
        const Json mercimek = *f->server.store().find("products", 1);
        // Written straight into the store, so the open sheet knows nothing of the new line and
        // still shows ₺476.
        devserver::addOrderLine(f->server.store(), *stored(4), mercimek, 1);
        closeBillWith(QStringLiteral("cash"));
        QTRY_COMPARE(snackTexts(), QStringList{l10n()->billChanged()});
        QCOMPARE(ScaffoldMessenger::shownForTests().last().background, AppTheme::colours().warning);
        // The closing reads the order first and compares it with the bill shown. A difference
        // stops it before the close is sent, so the register is not contacted either.
        QVERIFY(closeRequests(f->server, 4).isEmpty());
        QCOMPARE(f->cashRegister.connectionsAccepted(), 0);
        QVERIFY(modal && !modal->sheet()->isClosed());
        QVERIFY(!modal->isBusy());
        QCOMPARE(labelTexts(modal, "lineNameLabel"),
                 (QStringList{"Künefe", "Baklava", "Mercimek Çorbası"}));
        // 475.50 + 45 for the soup = 520.50, shown as ₺521.
        QCOMPARE(labelText(modal, "footerTotalLabel"), QStringLiteral("₺521"));
        QCOMPARE(actionButtons(), (QStringList{"closeBillButton", "cancelOrderButton"}));
        QCOMPARE(updates, 1);
        AppFixture::screenshot(f->root(), QStringLiteral("order-sheet-bill-changed"));

        // The sheet now shows the bill the backend holds, so the same tap goes through. It sends
        // two requests, the close and the report of the receipt.
        closeBillWith(QStringLiteral("cash"));
        QTRY_VERIFY(!modal);
        QCOMPARE(closeRequests(f->server, 4).size(), 2);
        QCOMPARE(f->cashRegister.journal().size(), 1);
        QCOMPARE(f->cashRegister.journal().first().lines.size(), 3);
        // 520.50 in hundredths. The receipt has the exact amount and not the rounded one on the
        // sheet.
        QCOMPARE(f->cashRegister.journal().first().total, 52050);
        QCOMPARE((*stored(4))["status"], "closed");
    }

    // Another terminal closed the bill first: nothing is printed here, and the message is a
    // warning that names where it was closed.
    void billClosedElsewhereIsAWarning() {
        // The sheet is opened while the bill is still open, and the store is changed afterwards,
        // as if another terminal had closed the bill with a receipt of its own.
        QVERIFY(open(4));
        (*stored(4))["status"] = "closed";
        (*stored(4))["payment_method"] = "card";
        (*stored(4))["fiscal_receipt_no"] = "0005";
        closeBillWith(QStringLiteral("cash"));
        QTRY_VERIFY(!modal);
        QCOMPARE(snackTexts(), QStringList{l10n()->billClosedElsewhereWithReceipt("0005")});
        const SnackBar& bar = ScaffoldMessenger::shownForTests().last();
        QCOMPARE(bar.background, AppTheme::colours().warning);
        // The read before the close finds the order closed already, so neither a close nor a print
        // is attempted, and the message carries the other receipt's number.
        QVERIFY(closeRequests(f->server, 4).isEmpty());
        QCOMPARE(f->cashRegister.connectionsAccepted(), 0);
        QCOMPARE(updates, 1);
    }

    // A plain refusal of the close. The route does not run, and since no receipt may be printed
    // for an open bill, the register must not even be connected to.
    void closeRequestFails() {
        f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), Fault::withStatus(500));
        QVERIFY(open(4));
        closeBillWith(QStringLiteral("cash"));
        QTRY_COMPARE(snackTexts().size(), 1);
        QVERIFY(snackTexts().first().startsWith(errorPrefix()));
        verifyBillStillOpen(4);
    }

    void closeAnsweredWithAPage() {
        // A proxy's maintenance page, answered 200: nothing says the bill was closed.
        Fault page;
        // The status alone looks like success. The content type and the body are what show that
        // the answer does not come from the close route.
        page.status = 200;
        page.body = "<!DOCTYPE html><html><body>Bak\xc4\xb1mday\xc4\xb1z</body></html>";
        page.contentType = "text/html";
        f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), page);
        QVERIFY(open(4));
        // Taken after the opening read, so the two reads counted below both belong to the closing.
        const int reads = orderReads(4);
        closeBillWith(QStringLiteral("cash"));
        QTRY_COMPARE(snackTexts().size(), 1);
        QVERIFY(snackTexts().first().startsWith(l10n()->error() + QStringLiteral(": ")));
        // The bill is read before the close, and again to learn what became of it.
        QCOMPARE(orderReads(4), reads + 2);
        verifyBillStillOpen(4);
    }

    void lostReportIsTold() {
        f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("7001")));
        // The backend goes down while the receipt is being printed.
        connect(&f->cashRegister, &devserver::CashRegister::requestReceived, this, [this] {
            // Installed when the register gets its request, which is after the first close has
            // succeeded. The next request to the route, the report of the number, is the one that
            // fails.
            f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"),
                                  Fault::withStatus(503));
        });
        QVERIFY(open(4));
        closeBillWith(QStringLiteral("cash"));
        QTRY_VERIFY(!modal);
        QCOMPARE(closeRequests(f->server, 4).size(), 2);
        QCOMPARE(closeRequests(f->server, 4).last().status, 503);
        // The receipt was printed and the bill is closed, so the message still reports success;
        // the loss of the number is told in the line below it.
        QTRY_COMPARE(snackTexts(), QStringList{QStringLiteral("Fiş kesildi: 7001")});
        const SnackBar& bar = ScaffoldMessenger::shownForTests().last();
        QCOMPARE(bar.subtitle, QStringLiteral("Fiş numarası sisteme kaydedilemedi: ") +
                                   QStringLiteral("Injected fault. (durum 503)"));
        AppFixture::screenshot(f->root(), QStringLiteral("receipt-number-not-recorded"));
        // The failed report does not undo the closing, so the sheet closes and the opener reloads
        // as usual.
        QCOMPARE(updates, 1);
    }

    // The opener's reload fails right after (the backend is still down): its message shows at
    // once, beside the receipt's, which stays until it has been read.
    void receiptNumberLossStaysOverAFailingReload() {
        f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0002")));
        connect(&f->cashRegister, &devserver::CashRegister::requestReceived, this, [this] {
            f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"),
                                  Fault::withStatus(503));
        });
        const QString reloadFailed = QStringLiteral("Veri yüklenemedi: Bağlantı kurulamadı");
        // Opened directly, because this opener has to do more than count: it shows an error of its
        // own, as a list does whose reload fails.
        modal = OrderDetailModal::open(
            f->root(), devserver::orderJson(f->server.store(), *stored(4)), [this, reloadFailed] {
                ++updates;
                showErrorSnackBar(f->root(), reloadFailed);
            });
        QTRY_VERIFY(!modal->isBusy());
        closeBillWith(QStringLiteral("cash"));
        // The order of the list matters: the receipt's message comes first, then the one from the
        // reload it set off.
        QTRY_COMPARE(snackTexts(),
                     (QStringList{QStringLiteral("Fiş kesildi: 0002"), reloadFailed}));
        QCOMPARE(updates, 1);
        // Finds a message that is visible on the window now, in contrast to snackTexts(), which
        // still lists messages that have faded. Null means it is no longer shown.
        const auto shownBar = [this](const QString& text) -> QFrame* {
            for (QFrame* bar : ScaffoldMessenger::of(f->root())->bars()) {
                auto* label = bar->findChild<QLabel*>(QStringLiteral("snackBarText"));
                if (bar->isVisible() && label && label->text() == text) return bar;
            }
            return nullptr;
        };
        QVERIFY(shownBar(reloadFailed));
        // The receipt's message is not kept: it fades, and nothing waited behind it.
        QTRY_VERIFY_WITH_TIMEOUT(!shownBar(QStringLiteral("Fiş kesildi: 0002")), 8000);
    }

    // The sheet is dismissed at two different moments: while the backend has not yet answered the
    // close, and while the register is still sending its answer.
    void dismissedWhileClosing_data() {
        QTest::addColumn<bool>("slowPrint");
        QTest::newRow("during the close") << false;
        QTest::newRow("during a slow print") << true;
    }
    void dismissedWhileClosing() {
        QFETCH(bool, slowPrint);
        CashRegisterReply reply = CashRegisterReply::success(QStringLiteral("0042"));
        if (slowPrint) {
            // The answer comes in two parts with a pause of half a second between them, which
            // keeps the print going while the sheet is tapped away.
            f->cashRegister.setReply(reply.inChunks(2, std::chrono::milliseconds(500)));
        } else {
            f->cashRegister.setReply(reply);
            Fault slow = Fault::delayed(400);
            // Only the close is slow; the report of the receipt number uses the same route and is
            // answered at once.
            slow.times = 1;
            f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), slow);
        }
        QVERIFY(open(4));
        // Taken while the sheet's content is still there, as the tap below needs its size.
        BottomSheet* sheet = modal->sheet();
        closeBillWith(QStringLiteral("card"));
        // Each case waits for its own stage to begin. A tap made earlier would dismiss the sheet
        // before there was anything under way to outlive it.
        if (slowPrint)
            QTRY_VERIFY(f->cashRegister.requests().size() == 1);
        else
            QTRY_COMPARE(closeRequests(f->server, 4).size(), 1);
        // The administrator taps above the sheet meanwhile.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 10));
        QTRY_VERIFY(!modal);
        // The print and the report of its number still happen.
        QTRY_COMPARE(f->cashRegister.journal().size(), 1);
        QTRY_COMPARE(closeRequests(f->server, 4).size(), 2);
        QCOMPARE(
            QString::fromUtf8(closeRequests(f->server, 4).last().body),
            QStringLiteral(
                R"({"payment_method":"card","fiscal_receipt_no":"0042","fiscal_status":"success"})"));
        // A request is in the log before it is answered, so its status needs a wait of its own.
        QTRY_COMPARE(closeRequests(f->server, 4).last().status, 200);
        QCOMPARE((*stored(4))["fiscal_receipt_no"], "0042");
        // The outcome is told on the window, and the opener reloads.
        QTRY_COMPARE(snackTexts(), QStringList{QStringLiteral("Fiş kesildi: 0042")});
        QCOMPARE(updates, 1);
    }

    // The close's answer is lost and the order reads closed by this method without a receipt
    // number, whoever closed it: the cashier decides, and not printing is what Enter, Escape
    // and a tap beside the dialog give.
    void receiptDecision_data() {
        QTest::addColumn<QString>("answer");  // "enter", "escape", "beside" or "print"
        QTest::addColumn<int>("receipts");
        QTest::addColumn<QString>("told");
        QTest::newRow("Enter: not printed") << "enter" << 0 << "Sipariş güncellendi";
        QTest::newRow("Escape: not printed") << "escape" << 0 << "Sipariş güncellendi";
        QTest::newRow("a tap beside: not printed") << "beside" << 0 << "Sipariş güncellendi";
        QTest::newRow("printed once when asked") << "print" << 1 << "Fiş kesildi: 0042";
    }
    void receiptDecision() {
        QFETCH(QString, answer);
        QFETCH(int, receipts);
        QFETCH(QString, told);
        // Called before the bill is closed. With the fixture's own time-out the wait for another
        // terminal's receipt number could be longer.
        useShortRegisterTimeOut();
        f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0042")));
        // The route runs and the bill is closed, but the answer does not arrive. With times = 1
        // the later report of a receipt number gets through.
        Fault lost = Fault::lostAnswer();
        lost.times = 1;
        f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), lost);
        QVERIFY(open(4));
        closeBillWith(QStringLiteral("cash"));
        AppDialog* dialog = decisionDialog();
        QVERIFY(dialog);
        // Nothing may be printed before the cashier has decided, since the receipt might already
        // exist elsewhere.
        QCOMPARE(f->cashRegister.connectionsAccepted(), 0);
        QCOMPARE(labelText(dialog, "receiptUnknownLabel"), l10n()->receiptMaybePrintedElsewhere());
        QCOMPARE(labelText(dialog, "closedTotalLabel"), l10n()->closedBillTotal("₺476"));
        // The bill closed is the one that was shown, so there is one total and no second one to
        // compare it with.
        QVERIFY(visible<QLabel>(dialog, QStringLiteral("shownTotalLabel")).isEmpty());
        // The sheet behind shows the bill as closed, with nothing left to close.
        QCOMPARE(labelText(modal, "statusPillLabel"), QStringLiteral("Tamamlandı"));
        QVERIFY(actionButtons().isEmpty());
        auto* skip = dialog->findChild<QPushButton*>(QStringLiteral("doNotPrintButton"));
        auto* print = dialog->findChild<QPushButton*>(QStringLiteral("printReceiptButton"));
        QVERIFY(skip && print);
        QCOMPARE(skip->text(), l10n()->doNotPrint());
        QCOMPARE(print->text(), l10n()->printTheReceipt());
        // Not printing is the default, and the button that has the keyboard.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(skip));
        if (answer == QLatin1String("print")) AppFixture::screenshot(f->root(), "receipt-decision");
        // Four ways to answer the dialog. The first three must lead to the same result, and only a
        // tap on the print button prints.
        if (answer == QLatin1String("enter"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else if (answer == QLatin1String("escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (answer == QLatin1String("beside"))
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        else
            QTest::mouseClick(print, Qt::LeftButton);
        QTRY_VERIFY(!modal);
        QTRY_VERIFY(snackTexts().contains(told));
        QCOMPARE(f->cashRegister.journal().size(), receipts);
        // The close is sent once in any case. A printed receipt adds one more request, the report
        // of its number.
        QCOMPARE(closeRequests(f->server, 4).size(), 1 + receipts);
        QCOMPARE((*stored(4))["status"], "closed");
        if (receipts) QCOMPARE((*stored(4))["fiscal_receipt_no"], "0042");
        QCOMPARE(updates, 1);
    }

    // A line lands between the closing's read and its close: the bill closed is not the one
    // the cashier charged. Nothing is printed on its own; the closed bill is shown with both
    // totals, to print once the difference is charged.
    void closedBillWithBothTotals() {
        f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0042")));
        QVERIFY(open(4));  // Künefe 2 × 150, Baklava 1 × "175.50": ₺476
        const Json mercimek = *f->server.store().find("products", 1);
        // The flag is shared and the product is copied, because the connection lasts until the
        // server is destroyed, which is after this function has returned.
        auto once = std::make_shared<bool>(false);
        connect(
            &f->server, &devserver::DevServer::requestFinished, this,
            [this, mercimek, once](const devserver::LoggedRequest& request) {
                // The opening read was finished before this was connected, so the first match is
                // the closing's own read. The line is added after that read is answered: the
                // closing sees an unchanged bill, and the close then applies to a larger one.
                if (*once || request.method != "GET" || request.path != QLatin1String("/orders/4"))
                    return;
                *once = true;
                devserver::addOrderLine(f->server.store(), *stored(4), mercimek, 1);
            });
        closeBillWith(QStringLiteral("cash"));
        AppDialog* dialog = decisionDialog();
        QVERIFY(dialog);
        // The order is closed, but its total is not what the cashier charged, so the receipt waits
        // for an answer.
        QCOMPARE(f->cashRegister.connectionsAccepted(), 0);
        QCOMPARE(labelText(dialog, "closedBillDiffersLabel"), l10n()->closedBillDiffers());
        QVERIFY(visible<QLabel>(dialog, QStringLiteral("receiptUnknownLabel")).isEmpty());
        QCOMPARE(labelTexts(dialog, "closedLineLabel").size(), 3);
        QVERIFY(labelTexts(dialog, "closedLineLabel").last().contains("Mercimek"));
        QCOMPARE(labelText(dialog, "shownTotalLabel"), l10n()->shownBillTotal("₺476"));
        // 475.50 was charged and 520.50 was closed; each total is rounded up, to ₺476 and ₺521.
        QCOMPARE(labelText(dialog, "closedTotalLabel"), l10n()->closedBillTotal("₺521"));
        QCOMPARE(labelTexts(modal, "lineNameLabel").size(), 3);
        AppFixture::screenshot(f->root(), QStringLiteral("closed-bill-both-totals"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("printReceiptButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(f->cashRegister.journal().size(), 1);
        // The receipt is printed from the closed bill, with the added line, and not from the one
        // shown when the cashier tapped.
        QCOMPARE(f->cashRegister.journal().first().total, 52050);
        QTRY_COMPARE(closeRequests(f->server, 4).size(), 2);
        QTRY_VERIFY(snackTexts().contains(QStringLiteral("Fiş kesildi: 0042")));
    }

    // Closed while a receipt prints: the window (or the sign-in) stays until the print and
    // the report of its number are done, and says why.
    void closingOutlivesTheWindow_data() {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("the window closed mid-print") << false;
        QTest::newRow("signed out mid-print") << true;
    }
    void closingOutlivesTheWindow() {
        QFETCH(bool, signOut);
        // The pause of 800 ms in the register's answer is the time in which the window is closed
        // or the user signs out.
        f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0042"))
                                     .inChunks(2, std::chrono::milliseconds(800)));
        QVERIFY(open(4));
        closeBillWith(QStringLiteral("cash"));
        // The register has the request, so the bill is closed and the print has begun. Leaving now
        // would lose the receipt number.
        QTRY_VERIFY(f->cashRegister.requests().size() == 1);
        bool signedOut = false;
        if (signOut) {
            // The leading :: is needed because the local flag signOut hides the function of that
            // name.
            QCoro::Task<void> leaving = ::signOut(getIt.get<ApiClient>());
            // Runs the lambda when the sign-out has finished. The flag is captured by reference,
            // and the case waits for it before it returns.
            QCoro::connect(std::move(leaving), this, [&signedOut] { signedOut = true; });
        } else {
            f->root()->close();
        }
        QTRY_VERIFY(snackTexts().contains(signOut ? l10n()->receiptPrintingBeforeSignOut()
                                                  : l10n()->receiptPrintingBeforeClose()));
        // Both requests to leave are held back and not refused: they are carried out later,
        // without being made again.
        QVERIFY(f->root()->isVisible());
        QVERIFY(!signedOut);
        // The receipt is printed and its number reaches the backend, with the sign-in.
        QTRY_COMPARE(f->cashRegister.journal().size(), 1);
        QTRY_COMPARE(closeRequests(f->server, 4).size(), 2);
        // A status of 200 shows that the report was still sent with a valid sign-in, so the
        // sign-out waited for it.
        QTRY_COMPARE(closeRequests(f->server, 4).last().status, 200);
        QCOMPARE((*stored(4))["fiscal_receipt_no"], "0042");
        if (signOut)
            QTRY_VERIFY(signedOut);
        else
            QTRY_VERIFY(!f->root()->isVisible());
    }

    // A close that may have been made, whose order cannot be read again: the message says
    // only that, the sheet offers a read instead of the old bill, and that read asks the
    // cashier once it finds the bill closed without a receipt number.
    void closeNotKnownIsTriedAgain() {
        useShortRegisterTimeOut();
        f->cashRegister.setReply(CashRegisterReply::success(QStringLiteral("0042")));
        // The close is carried out and its answer is cut off, so the bill is closed while the
        // sheet cannot tell.
        Fault cut = Fault::malformedBody();
        cut.times = 1;
        f->server.injectFault("POST", QStringLiteral("/cash/close/<id>"), cut);
        QVERIFY(open(4));
        auto once = std::make_shared<bool>(false);
        connect(&f->server, &devserver::DevServer::requestFinished, this,
                [this, once](const devserver::LoggedRequest& request) {
                    // The read before the close has passed by the time the first POST is finished.
                    // The flag keeps later POST requests from bringing the backend down again.
                    if (*once || request.method != "POST") return;
                    *once = true;
                    Fault down = Fault::withStatus(503);
                    down.times = 2;  // the closing's read, and the sheet's
                    f->server.injectFault("GET", QStringLiteral("/orders/<id>"), down);
                });
        closeBillWith(QStringLiteral("cash"));
        // The message must not claim that the order was loaded again, which the check for the
        // Turkish word below makes sure of.
        QTRY_VERIFY(snackTexts().contains(l10n()->billCloseUncertain()));
        QTRY_VERIFY(modal && !modal->isBusy());
        QVERIFY(!l10n()->billCloseUncertain().contains(QStringLiteral("yüklendi")));
        // No stale close button: a read of the order, with its retry.
        QVERIFY(actionButtons().isEmpty());
        QVERIFY(!visible<QPushButton>(modal, QStringLiteral("retryButton")).isEmpty());
        QCOMPARE(f->cashRegister.connectionsAccepted(), 0);
        // Both failing reads are used up, so this one is answered and finds the bill closed
        // without a receipt number.
        QVERIFY(click(modal, QStringLiteral("retryButton")));
        AppDialog* dialog = decisionDialog();
        QVERIFY(dialog);
        // Trying again only reads. A second close must not be sent, as the first one may have gone
        // through.
        QCOMPARE(closeRequests(f->server, 4).size(), 1);
        // Return takes the default answer, not to print, so the register is not contacted and no
        // receipt number is reported.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!modal);
        QCOMPARE(f->cashRegister.connectionsAccepted(), 0);
        QCOMPARE(closeRequests(f->server, 4).size(), 1);
    }

    // A change whose answer comes after the sheet was dismissed: its outcome is told on the
    // window, and the opener reloads to show the order as it now is.
    void dismissedDuringAChange_data() {
        // The rows cross the kind of change with its outcome. The stored column tells whether the
        // route ran: a cut answer leaves the order changed, a refusal leaves it pending.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");  // 0: the route's own, else an injected status
        QTest::addColumn<bool>("cut");    // the route runs and its answer is cut off
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("told");
        QTest::newRow("status changed") << "startPreparingButton" << 0 << false << "preparing"
                                        << "Sipariş güncellendi";
        QTest::newRow("status change refused")
            << "startPreparingButton" << 422 << false << "pending"
            << "Hata: Injected fault. (durum 422)";
        QTest::newRow("status change answer cut")
            << "startPreparingButton" << 0 << true << "preparing"
            << "changeMayHaveBeenMade";
        QTest::newRow("line change") << "incrementButton" << 0 << false << "pending"
                                     << "Sipariş güncellendi";
        QTest::newRow("line change refused") << "incrementButton" << 500 << false << "pending"
                                             << "Hata: Injected fault. (durum 500)";
    }
    void dismissedDuringAChange() {
        QFETCH(QString, button);
        QFETCH(int, answer);
        QFETCH(bool, cut);
        QFETCH(QString, stored);
        // The data function runs before init(), when there is no window to look translations up
        // on. Its row therefore holds a key word, which is replaced by the real text here.
        QFETCH(QString, told);
        // The sheet is gone and read nothing again: it does not say the order was reloaded.
        if (told == QLatin1String("changeMayHaveBeenMade")) told = l10n()->changeMayHaveBeenMade();
        // A status of 0 leaves the answer to the route, so that fault only delays it. The others
        // replace the answer or cut it off.
        Fault slow = cut ? Fault::malformedBody() : Fault::withStatus(answer);
        // The delay is what makes room for dismissing the sheet between the tap and the answer.
        slow.delayMs = 300;
        const bool line = button == QLatin1String("incrementButton");
        f->server.injectFault("PUT",
                              line ? QStringLiteral("/orders/<id>/items/<itemId>")
                                   : QStringLiteral("/orders/<id>/status"),
                              slow);
        QVERIFY(open(1));
        BottomSheet* sheet = modal->sheet();
        QVERIFY(click(modal, button));
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 10));
        QTRY_VERIFY(!modal);
        // Nothing may be told yet, as the outcome is not known when the sheet goes. The message
        // has to come from the answer that arrives later.
        QVERIFY(snackTexts().isEmpty());
        QTRY_COMPARE(snackTexts(), QStringList{told});
        // With the sheet gone the opener reloads even after a refusal, unlike a 500 on an open
        // sheet, which leaves the count at 0.
        QCOMPARE(updates, 1);
        QCOMPARE((*this->stored(1))["status"], stored.toStdString());
    }

    // The list the sheet was opened from was read before the kitchen moved the order on:
    // the sheet shows, and acts on, the order as the backend holds it, and the card behind
    // it is reloaded to agree.
    void openedFromAStaleCard() {
        // Taken before the store is changed, so it is a true copy of the older state. It is passed
        // to open() in place of the current order.
        const Json stale = devserver::orderJson(f->server.store(), *stored(1));  // pending
        (*stored(1))["status"] = "ready";
        (*stored(1))["items"][0]["quantity"] = 4;
        QVERIFY(open(1, stale));
        QCOMPARE(labelText(modal, "statusPillLabel"), QStringLiteral("Hazır"));
        QCOMPARE(actionButtons(), (QStringList{"markServedButton", "cancelOrderButton"}));
        QCOMPARE(labelTexts(modal, "lineQuantityLabel"), (QStringList{"4", "2"}));
        // The read found something different from what was handed over, so the opener is told to
        // reload. Where the two agree, as in the cases below, the count stays 0.
        QCOMPARE(updates, 1);
        QVERIFY(click(modal, QStringLiteral("markServedButton")));
        QTRY_VERIFY(!modal);
        QCOMPARE((*stored(1))["status"], "served");
    }

    // Until the order is read the sheet offers nothing to do; a sheet whose order cannot be
    // read offers a retry instead of acting on the copy it was opened with.
    void openingReadFails() {
        Fault down = Fault::withStatus(503);
        // One failure is enough for the opening read, and the retry further down is then answered
        // normally.
        down.times = 1;
        f->server.injectFault("GET", QStringLiteral("/orders/<id>"), down);
        QVERIFY(open(1));
        // A failed read ends the busy state too. The sheet stays open but offers neither status
        // buttons nor controls for its lines.
        QVERIFY(modal && !modal->isBusy());
        QVERIFY(actionButtons().isEmpty());
        QVERIFY(visible<QPushButton>(modal, QStringLiteral("incrementButton")).isEmpty());
        QVERIFY(visible<QPushButton>(modal, QStringLiteral("addProductsButton")).isEmpty());
        QVERIFY2(labelText(modal, "orderReadFailureLabel")
                     .startsWith(QStringLiteral("Veri yüklenemedi: ")),
                 qPrintable(labelText(modal, "orderReadFailureLabel")));
        // The two lines of the copy handed over are still shown for reading, next to the reason
        // why nothing can be done with them.
        QCOMPARE(labelTexts(modal, "lineNameLabel").size(), 2);
        AppFixture::screenshot(f->root(), QStringLiteral("order-sheet-unread"));
        QVERIFY(click(modal, QStringLiteral("retryButton")));
        QTRY_COMPARE(actionButtons(), (QStringList{"startPreparingButton", "cancelOrderButton"}));
        QVERIFY(!visible<QPushButton>(modal, QStringLiteral("incrementButton")).isEmpty());
        // The retry found the order as it was handed over, so the opener's list is still right and
        // needs no reload.
        QCOMPARE(updates, 0);
    }

    void busyWhileReading() {
        Fault slow = Fault::delayed(300);
        slow.times = 1;
        f->server.injectFault("GET", QStringLiteral("/orders/<id>"), slow);
        // Opened directly, since open() would wait until the read is finished and the busy state
        // is over.
        modal = OrderDetailModal::open(
            f->root(), devserver::orderJson(f->server.store(), *stored(1)), [this] { ++updates; });
        // Gives the sheet one round of events to show itself. The answer takes 300 ms, so the
        // sheet is still reading at the next line.
        QCoreApplication::processEvents();
        QVERIFY(modal->isBusy());
        QVERIFY(!visible<QWidget>(modal, QStringLiteral("footerProgress")).isEmpty());
        QVERIFY(actionButtons().isEmpty());
        QTRY_VERIFY(!modal->isBusy());
        QCOMPARE(actionButtons(), (QStringList{"startPreparingButton", "cancelOrderButton"}));
        QCOMPARE(updates, 0);
    }
};

// The sheet, its dialogs and the simulated taps need a QApplication, so the full form of the macro
// is used here.
QTEST_MAIN(TestOrderDetailModal)
#include "tst_order_detail_modal.moc"

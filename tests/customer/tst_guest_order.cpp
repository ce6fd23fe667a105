// What becomes of one sending of the guest's cart, without a window: sent, refused (with the
// backend's words) or uncertain, against the devserver and its faults.

#include <QTcpServer>
#include <QtTest>

#include "app_fixture.h"
#include "await.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/repositories/repositories.h"
#include "features/customer/domain/guest_order.h"

using devserver::Fault;

namespace {

// Each value is one condition the sending meets. apply() turns it into an injected fault, a
// changed base URL or shorter timeouts, and sending_data() pairs it with the expected end. A new
// value needs both a case there and a row here.
enum class Setup {
    plain,
    refusedWithWords,
    serverError,
    noConnection,
    answerCut,
    webPage,
    noOrder,
    answerLost,
    answerLate
};

// Faults are registered under this route pattern, with <code> left literal. The request log in
// sending() is asked for the concrete path instead, /menu/masa-1/order.
const char* kOrderRoute = "/menu/<code>/order";

// Which end a sending came to, and its failure's text (empty when sent).
struct Ended {
    GuestOrderOutcome::Kind kind;
    QString failure;
};
// Flattens the outcome into plain values, so that one set of comparisons serves all three ends.
// The Sent branch gets no text, hence the empty string.
Ended endOf(const GuestOrderOutcome& outcome) {
    return outcome.match(
        [] {
            return Ended{GuestOrderOutcome::Kind::Sent, QString()};
        },
        [](const QString& failure) {
            return Ended{GuestOrderOutcome::Kind::Refused, failure};
        },
        [](const QString& failure) {
            return Ended{GuestOrderOutcome::Kind::Uncertain, failure};
        });
}

}  // namespace

// QTest columns keep their values as QVariant, so both enums must be known as metatypes before
// addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(GuestOrderOutcome::Kind)

class TestGuestOrder : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    size_t storedOrders() { return f->server.store().collection("orders").size(); }

    // Must run before the order is sent, and after sending() has saved the base URL, which one of
    // the cases overwrites.
    void apply(Setup setup) {
        Fault page;
        switch (setup) {
            case Setup::plain:
                break;
            case Setup::refusedWithWords:
                f->server.injectFault(
                    "POST", QString::fromLatin1(kOrderRoute),
                    Fault::withStatus(422, Json{{"message", "Masa şu an sipariş almıyor."}}));
                break;
            case Setup::serverError:
                f->server.injectFault("POST", QString::fromLatin1(kOrderRoute),
                                      Fault::withStatus(500));
                break;
            case Setup::noConnection: {
                // A port nobody listens on: the order never leaves.
                QTcpServer closed;
                // Port 0 lets the system pick a free port. The number has to be read before
                // close(), because serverPort() returns 0 once the socket no longer listens.
                QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
                const quint16 port = closed.serverPort();
                closed.close();
                qputenv("DAVAVI_API_BASE_URL",
                        QStringLiteral("http://127.0.0.1:%1/api").arg(port).toUtf8());
                break;
            }
            case Setup::answerCut:
                // The route runs: the order is stored, its answer arrives cut.
                f->server.injectFault("POST", QString::fromLatin1(kOrderRoute),
                                      Fault::malformedBody());
                break;
            // A success status with a body that is not JSON: nothing is stored, yet the guest
            // can't be told so, and the row expects Uncertain.
            case Setup::webPage:
                page.status = 200;
                page.body = "<html><body>Bakımdayız</body></html>";
                page.contentType = "text/html; charset=utf-8";
                f->server.injectFault("POST", QString::fromLatin1(kOrderRoute), page);
                break;
            case Setup::answerLost:
                // The route runs; the connection closes before a byte of its answer.
                f->server.injectFault("POST", QString::fromLatin1(kOrderRoute),
                                      Fault::lostAnswer());
                break;
            // The second timeout, 300 ms, must stay well below the 1500 ms delay, or the answer
            // would arrive in time and the row would end as Sent.
            case Setup::answerLate:
                // The route runs at once; its answer comes after the guest's phone stopped waiting.
                ApiClient::setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(300));
                f->server.injectFault("POST", QString::fromLatin1(kOrderRoute),
                                      Fault::lateAnswer(1500));
                break;
            // Valid JSON and a 201, but no order in it. The status alone must not count as Sent.
            case Setup::noOrder:
                f->server.injectFault("POST", QString::fromLatin1(kOrderRoute),
                                      Fault::withStatus(201, Json{{"message", "ok"}}));
                break;
        }
    }

private Q_SLOTS:
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("en")); }
    // The timeouts are static and outlive the fixture, so the 300 ms of the late answer would
    // otherwise carry over into the following rows.
    void cleanup() {
        ApiClient::setTimeouts(std::chrono::seconds(30), std::chrono::seconds(30));
        f.reset();
    }

    // The kind and the stored count are checked separately because Uncertain fits both: a cut
    // answer leaves 1 order stored, a web page 0.
    void sending_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<GuestOrderOutcome::Kind>("kind");
        QTest::addColumn<int>("stored");    // orders the backend holds afterwards, more than before
        QTest::addColumn<int>("received");  // order requests the backend received
        QTest::addColumn<QString>("said");  // in the failure's text
        using K = GuestOrderOutcome::Kind;
        QTest::newRow("sent") << Setup::plain << K::Sent << 1 << 1 << "";
        QTest::newRow("refused with the backend's words")
            << Setup::refusedWithWords << K::Refused << 0 << 1
            << "Masa şu an sipariş almıyor. (status 422)";
        QTest::newRow("server error") << Setup::serverError << K::Refused << 0 << 1 << "500";
        // The only row with 0 received: the request goes to the closed port, so the devserver
        // never sees it.
        QTest::newRow("no connection") << Setup::noConnection << K::Refused << 0 << 0 << "";
        QTest::newRow("answer cut, order stored")
            << Setup::answerCut << K::Uncertain << 1 << 1 << "";
        QTest::newRow("answered with a web page") << Setup::webPage << K::Uncertain << 0 << 1 << "";
        QTest::newRow("2xx without the order") << Setup::noOrder << K::Uncertain << 0 << 1 << "";
        QTest::newRow("answer lost, order stored")
            << Setup::answerLost << K::Uncertain << 1 << 1 << "";
        QTest::newRow("answer late, order stored")
            << Setup::answerLate << K::Uncertain << 1 << 1 << "";
    }
    void sending() {
        QFETCH(Setup, setup);
        QFETCH(GuestOrderOutcome::Kind, kind);
        QFETCH(int, stored);
        QFETCH(int, received);
        QFETCH(QString, said);
        const QByteArray baseUrl = qgetenv("DAVAVI_API_BASE_URL");
        // Only the growth is compared, so orders already in the store don't matter.
        const size_t before = storedOrders();
        apply(setup);
        const Json items = Json::parse(R"([{"product_id": 13, "quantity": 2}])");

        const GuestOrderOutcome outcome = testing::await(
            sendGuestOrder(getIt.get<MenuRepository>(), QStringLiteral("masa-1"), items));
        // Put back before the first check, since a failing QCOMPARE returns from the function at
        // once and would leave the dead port set for later rows.
        qputenv("DAVAVI_API_BASE_URL", baseUrl);

        const Ended ended = endOf(outcome);
        QCOMPARE(ended.kind, kind);
        // Sent must have no failure text, and the other two ends must have some, even in rows
        // where "said" is empty.
        QCOMPARE(ended.failure.isEmpty(), kind == GuestOrderOutcome::Kind::Sent);
        if (!said.isEmpty()) QVERIFY2(ended.failure.contains(said), qPrintable(ended.failure));
        QCOMPARE(int(storedOrders() - before), stored);
        // Polls until the count fits or the wait runs out. It also tells a single sending from a
        // repeated one: a second logged request would make it 2 instead of 1.
        QTRY_COMPARE(int(f->server.requests("POST", QStringLiteral("/menu/masa-1/order")).size()),
                     received);
        const auto sent = f->server.requests("POST", QStringLiteral("/menu/masa-1/order"));
        // With no connection the list is empty and first() must not be called. The body is
        // compared as exact text, so key order, spacing and the explicit null for notes all count.
        if (received > 0)
            QCOMPARE(QString::fromUtf8(sent.first().body),
                     QStringLiteral(R"({"items":[{"product_id":13,"quantity":2}],"notes":null})"));
    }
};

// Supplies main(), which runs the private slots. The moc include below is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestGuestOrder)
#include "tst_guest_order.moc"

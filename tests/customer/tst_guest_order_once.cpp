// The guest's order whose answer is lost on the way: it reaches the restaurant once, and the
// call says it may have arrived instead of failing.

#include <QtTest>

#include "app_fixture.h"
#include "await.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/repositories/repositories.h"
#include "outcome_end.h"

using devserver::Fault;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Fault)

class TestGuestOrderOnce : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

private Q_SLOTS:
    void init() {
        f = std::make_unique<AppFixture>();
        ApiClient::setTimeouts(2000ms, 400ms);
    }
    void cleanup() {
        f.reset();
        ApiClient::setTimeouts(30000ms, 30000ms);
    }

    void lostAnswerLeavesOneOrder_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("connection closed after the order was stored") << Fault::lostAnswer();
        QTest::newRow("answer later than the guest waits") << Fault::lateAnswer(1200);
    }
    void lostAnswerLeavesOneOrder() {
        QFETCH(Fault, fault);
        f->server.injectFault("POST", QStringLiteral("/menu/<code>/order"), fault);
        const size_t before = f->server.store().collection("orders").size();

        MenuRepository repository(getIt.get<ApiClient>());
        Json items = Json::array({Json{{"product_id", 1}, {"quantity", 2}}});
        const ChangeOutcome outcome =
            testing::await(repository.createOrder(QStringLiteral("masa-1"), items));
        QVERIFY2(testing::endOf(outcome) == ChangeOutcome::Kind::uncertain,
                 qPrintable(testing::detailOf(outcome)));
        // A second send would come at once; a late answer is given the time to arrive.
        QTest::qWait(fault.lateMs > 0 ? fault.lateMs : 300);
        QCOMPARE(f->server.requests("POST", QStringLiteral("/menu/masa-1/order")).size(), 1);
        QCOMPARE(f->server.store().collection("orders").size(), before + 1);
    }
};

QTEST_MAIN(TestGuestOrderOnce)
#include "tst_guest_order_once.moc"

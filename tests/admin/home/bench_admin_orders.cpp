// The cost of the administrator's orders tab for a busy restaurant: the tab built, laid out
// and drawn once for 100 and for 1,000 active orders (with as many closed ones), against the
// fetch of the same lists from the backend. A tab that builds only what is in view costs
// about the same for both sizes.

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "app_fixture.h"
#include "await.h"
#include "bench_spread.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "features/admin/home/domain/admin_home_rules.h"
#include "features/admin/home/presentation/admin_orders_tab.h"

namespace {

Json orders(int count, const char* status, int firstId) {
    static const char* active[] = {"pending", "confirmed", "preparing", "ready"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json items = Json::array();
        for (int l = 0; l < 3; ++l)
            items.push_back(Json{{"id", (firstId + i) * 3 + l},
                                 {"product_id", 1 + (i + l) % 16},
                                 {"product", Json{{"name", "Ürün " + std::to_string(l + 1)}}},
                                 {"quantity", 1 + l},
                                 {"unit_price", "25.00"},
                                 {"status", "pending"}});
        list.push_back(Json{{"id", firstId + i},
                            {"restaurant_id", 1},
                            {"table_id", 1 + i % 9},
                            {"table", Json{{"name", "Masa " + std::to_string(1 + i % 9)}}},
                            {"status", status ? status : active[i % 4]},
                            {"total_amount", "75.00"},
                            {"created_at", "2024-05-01T10:00:00.000Z"},
                            {"items", items}});
    }
    return list;
}

struct Figures {
    double fetchMs = 0;
    double buildMs = 0;
    QList<double> fetches, builds;  // every round's
};

using bench::median;

}  // namespace

class BenchAdminOrders : public QObject {
    Q_OBJECT

    static constexpr int rounds = 15;

    // The median of a few rounds of fetch and build, so one busy moment of the machine does
    // not make the figure.
    static Figures measure(int count) {
        AppFixture f(QStringLiteral("tr"));
        f.signIn(QStringLiteral("admin"));
        Json& stored = f.server.store().collection("orders");
        stored = orders(count, nullptr, 1);
        for (Json& order : orders(count, "closed", 100000)) stored.push_back(order);

        const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
        QList<double> fetch, build;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            ApiResponse active = testing::await(api->get(QStringLiteral("/orders?active=true")));
            ApiResponse closed = testing::await(api->get(QStringLiteral("/orders?status=closed")));
            fetch << clock.nsecsElapsed() / 1e6;

            // As the home does: the lists move out of the answers, then the tab is built,
            // laid out and drawn.
            clock.restart();
            auto tab = std::make_unique<AdminOrdersTab>(
                adminhome::sharedList(adminhome::orderListFrom(std::move(active.data))),
                adminhome::sharedList(adminhome::orderListFrom(std::move(closed.data))), [] {},
                []() -> QCoro::Task<void> { co_return; });
            tab->resize(1280, 720);
            tab->show();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            tab->grab();
            build << clock.nsecsElapsed() / 1e6;
        }
        return {median(fetch), median(build), fetch, build};
    }

private Q_SLOTS:
    void buildCostAgainstTheOrders() {
        measure(20);  // fonts, styles and the icon font loaded once, outside the figures
        const Figures small = measure(100);
        const Figures large = measure(1000);
        qInfo("orders tab, median of %d rounds (spread: the middle half of the rounds)", rounds);
        qInfo("orders tab, 100 active + 100 closed: %.1f ms build, %.1f ms fetch", small.buildMs,
              small.fetchMs);
        qInfo("orders tab, 1000 active + 1000 closed: %.1f ms build, %.1f ms fetch", large.buildMs,
              large.fetchMs);
        // Round by round: the n-th tab of 1,000 orders against the n-th of 100.
        qInfo("build ratio 1000/100: %s (goal: at most 1.2)",
              qPrintable(bench::text(bench::ratios(large.builds, small.builds))));
        qInfo("build / fetch at 1000: %s",
              qPrintable(bench::text(bench::ratios(large.builds, large.fetches))));
    }
};

QTEST_MAIN(BenchAdminOrders)
#include "bench_admin_orders.moc"

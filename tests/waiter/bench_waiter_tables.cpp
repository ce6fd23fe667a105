// The cost of the waiter's table grid for a large floor: the grid drawn afresh (a tap on the
// "all tables" chip rebuilds the filter row and the grid without asking the backend) for
// 100 and for 1,000 tables, every third with an open order, and the first load against the
// fetch of its five lists. A grid that builds only the rows in view costs about the same
// for both sizes.

#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <array>

#include "app_fixture.h"
#include "await.h"
#include "bench_spread.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "features/waiter/presentation/screens/waiter_home_screen.h"

namespace {

struct Figures {
    double firstLoadMs = 0;
    double fetchMs = 0;
    double rebuildMs = 0;
    QList<double> rebuilds;  // every round's
};

using bench::median;

// `count` tables over the three seeded table categories; every third has an open order of
// three lines.
void seedFloor(devserver::DataStore& store, int count) {
    static const char* statuses[] = {"pending", "preparing", "ready", "served"};
    store.collection("tables") = Json::array();
    store.collection("orders") = Json::array();
    for (int i = 0; i < count; ++i) {
        Json table = Json::object();
        table["restaurant_id"] = 1;
        table["name"] = "Masa " + std::to_string(i + 1);
        table["number"] = i + 1;
        table["table_category_id"] = 1 + i % 3;
        table["status"] = i % 3 == 0 ? "occupied" : "available";
        const qint64 tableId = store.insert("tables", table);
        if (i % 3 != 0) continue;
        Json order = Json::object();
        order["restaurant_id"] = 1;
        order["table_id"] = tableId;
        order["status"] = statuses[i / 3 % 4];
        order["created_at"] = "2024-05-01T10:00:00.000Z";
        Json items = Json::array();
        for (int l = 0; l < 3; ++l)
            items.push_back(Json{{"id", i * 3 + l + 1},
                                 {"product_id", 1 + (i + l) % 16},
                                 {"quantity", 1 + l},
                                 {"unit_price", "25.00"},
                                 {"status", "pending"}});
        order["items"] = items;
        store.insert("orders", order);
    }
}

}  // namespace

class BenchWaiterTables : public QObject {
    Q_OBJECT

    static constexpr int rounds = 15;

    static Figures measure(int count) {
        AppFixture f(QStringLiteral("tr"));
        f.signIn(QStringLiteral("waiter"));
        seedFloor(f.server.store(), count);

        Figures figures;
        QElapsedTimer clock;
        clock.start();
        auto* screen = qobject_cast<WaiterHomeScreen*>(f.go(QStringLiteral("/waiter")));
        if (!screen) qFatal("no waiter screen at /waiter");
        while (screen->isLoading() || screen->tables().size() != count)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        screen->grab();
        figures.firstLoadMs = clock.nsecsElapsed() / 1e6;

        const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
        static const std::array<QString, 5> paths = {
            QStringLiteral("/tables"), QStringLiteral("/orders?active=true"),
            QStringLiteral("/categories"), QStringLiteral("/products"),
            QStringLiteral("/table-categories")};
        QList<double> fetch, rebuild;
        for (int round = 0; round < rounds; ++round) {
            clock.restart();
            for (const QString& path : paths) testing::await(api->get(path));
            fetch << clock.nsecsElapsed() / 1e6;
        }
        for (int round = 0; round < rounds; ++round) {
            QCoreApplication::processEvents();
            auto* all = screen->findChild<QPushButton*>(QStringLiteral("allTablesChip"));
            if (!all) qFatal("no all-tables chip");
            clock.restart();
            all->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            screen->grab();
            rebuild << clock.nsecsElapsed() / 1e6;
        }
        figures.fetchMs = median(fetch);
        figures.rebuildMs = median(rebuild);
        figures.rebuilds = rebuild;
        return figures;
    }

private Q_SLOTS:
    void buildCostAgainstTheTables() {
        measure(20);  // fonts, styles and the icon font loaded once, outside the figures
        const Figures small = measure(100);
        const Figures large = measure(1000);
        qInfo("waiter grid, median of %d rounds (spread: the middle half of the rounds)", rounds);
        qInfo("100 tables: %.1f ms grid built, first load %.1f ms, fetch of the five lists %.1f ms",
              small.rebuildMs, small.firstLoadMs, small.fetchMs);
        qInfo(
            "1000 tables: %.1f ms grid built, first load %.1f ms, fetch of the five lists %.1f ms",
            large.rebuildMs, large.firstLoadMs, large.fetchMs);
        // Round by round: the n-th grid of 1,000 tables against the n-th of 100.
        qInfo("build ratio 1000/100: %s (goal: at most 1.2)",
              qPrintable(bench::text(bench::ratios(large.rebuilds, small.rebuilds))));
        qInfo("first load / fetch at 1000: %.2f", large.firstLoadMs / large.fetchMs);
    }
};

QTEST_MAIN(BenchWaiterTables)
#include "bench_waiter_tables.moc"

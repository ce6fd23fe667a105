/*
 * Fills the test server's store with generated orders, opens the kitchen screen on them and times
 * the first load, the bare request and three kinds of refresh. Each kind runs in its own loop:
 * change the store if needed, refresh, let pending events run, note the time. The loops share one
 * screen and one store, so each starts from what the previous one left. The number of cards built
 * is asserted in every refresh round; the times are only printed, as medians.
 */
#include <QtTest>

#include <QElapsedTimer>

#include <algorithm>

#include "app_fixture.h"
#include "await.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "features/kitchen/presentation/screens/kitchen_home_screen.h"

// The cost of the kitchen board's refresh with 500 open orders: one whose answer changed
// nothing, one that changed one order in place, and one that moved an order forward (so
// its card changes place). The fetch alone is measured too, so the board's own share shows.
class BenchKitchenBoard : public QObject {
    Q_OBJECT
    static constexpr int orders = 500;
    // Bounds the order indexes used below: the last round changes order 108 in place and moves
    // order 56, both well inside the 500.
    static constexpr int rounds = 15;

    // Takes the list by value, so sorting leaves the caller's samples in order. With 15 samples it
    // returns the eighth smallest, which a few slow rounds hardly affect. The list must not be
    // empty.
    static double median(QList<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private Q_SLOTS:
    void refreshOf500Orders() {
        AppFixture f(QStringLiteral("tr"));
        f.signIn(QStringLiteral("kitchen"));
        KitchenTiming timing = KitchenTiming::standard();
        // An hour between automatic refreshes keeps them out of the measurements, so the refreshes
        // timed are those the loops ask for. It is set before the screen is opened.
        timing.refreshPeriod = std::chrono::hours(1);
        KitchenHomeScreen::setDefaultTiming(timing);

        static const char* statuses[] = {"pending", "confirmed", "preparing", "ready"};
        Json& list = f.server.store().collection("orders");
        // Replaces the orders the store already had, so the count is exactly 500 and the indexes
        // below are known.
        list = Json::array();
        // Ids in order of creation: ids[i] belongs to order i, whose status is statuses[i % 4].
        // The later loops rely on this to pick their orders.
        QList<qint64> ids;
        for (int i = 0; i < orders; ++i) {
            Json order = Json::object();
            order["restaurant_id"] = 1;
            order["table_id"] = 1 + i % 9;
            order["status"] = statuses[i % 4];
            // Creation times are one second apart, so no two orders tie: order 0 is at 10:00:00
            // and order 499 at 10:08:19.
            order["created_at"] = QStringLiteral("2024-05-01T10:%1:%2.000Z")
                                      .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                      .arg(i % 60, 2, 10, QLatin1Char('0'))
                                      .toStdString();
            order["updated_at"] = order["created_at"];
            // Three lines per order, with ids unique across all orders: order 0 has 1 to 3, order
            // 1 has 4 to 6.
            Json items = Json::array();
            for (int l = 0; l < 3; ++l)
                items.push_back(Json{{"id", i * 3 + l + 1},
                                     {"product_id", 1 + (i + l) % 16},
                                     {"quantity", 1 + l},
                                     {"unit_price", "25.00"},
                                     {"status", l == 0 ? "ready" : "pending"},
                                     {"notes", l == 1 ? "Acısız" : ""}});
            order["items"] = items;
            ids << f.server.store().insert("orders", order);
        }

        QElapsedTimer clock;
        // Started before navigation, so the first load includes creating the screen, the request
        // and building the first cards.
        clock.start();
        auto* screen = qobject_cast<KitchenHomeScreen*>(f.go(QStringLiteral("/kitchen")));
        QVERIFY(screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->orders().size(), orders, 20000);
        // Lets work already posted to the event loop finish inside the measured time; the refresh
        // loops do the same.
        QCoreApplication::processEvents();
        const double firstLoad = clock.nsecsElapsed() / 1e6;
        // The cards in view and a screen beyond; the rest come as the board scrolls.
        const int firstCards = screen->cardsBuilt();
        QVERIFY(firstCards > 0 && firstCards < orders);

        const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
        QList<double> fetch, unchanged, changed, moved;
        for (int r = 0; r < rounds; ++r) {
            clock.restart();
            // The request without the board, through the same client; its median is the base for
            // the ratio printed at the end.
            testing::await(api->get(QStringLiteral("/orders?active=true")));
            fetch << clock.nsecsElapsed() / 1e6;
        }
        for (int r = 0; r < rounds; ++r) {
            const int built = screen->cardsBuilt();
            clock.restart();
            testing::await(screen->refresh());
            QCoreApplication::processEvents();
            unchanged << clock.nsecsElapsed() / 1e6;
            // An answer equal to the last one must not build a single card.
            QCOMPARE(screen->cardsBuilt(), built);
        }
        for (int r = 0; r < rounds; ++r) {
            // Steps of 7 from order 10 pick a different order each round. The quantity goes from 2
            // to 10 or more, so there is always a real difference, while updated_at stays the
            // same: the change shows only in the order's lines.
            Json* order = f.server.store().find("orders", ids[10 + r * 7]);
            (*order)["items"][1]["quantity"] = 10 + r;
            const int built = screen->cardsBuilt();
            clock.restart();
            testing::await(screen->refresh());
            QCoreApplication::processEvents();
            changed << clock.nsecsElapsed() / 1e6;
            QVERIFY(screen->cardsBuilt() <= built + 1);  // none when the order is out of view
        }
        for (int r = 0; r < rounds; ++r) {
            // A pending order starts preparing: its card moves among the preparing ones.
            Json* order = f.server.store().find("orders", ids[r * 4]);
            (*order)["status"] = "preparing";
            // Index r * 4 always hits an order created as pending, and the previous loop changed
            // quantities only, so each round is a true change of status.
            const int built = screen->cardsBuilt();
            clock.restart();
            testing::await(screen->refresh());
            QCoreApplication::processEvents();
            moved << clock.nsecsElapsed() / 1e6;
            // Moving a card may build one at most; the others have to be reused.
            QVERIFY(screen->cardsBuilt() <= built + 1);
        }
        // Preparing orders are still open, so the moves must not have removed any from the board.
        QCOMPARE(screen->orders().size(), orders);

        qInfo().noquote() << QStringLiteral("kitchen board, %1 open orders, median of %2 rounds:")
                                 .arg(orders)
                                 .arg(rounds);
        // The arguments fill the markers by number, not by position in the text: the time goes to
        // %1 at the end and the card count to %2.
        qInfo().noquote() << QStringLiteral("  first load (fetch, %2 cards built):      %1 ms")
                                 .arg(firstLoad, 0, 'f', 1)
                                 .arg(firstCards);
        qInfo().noquote() << QStringLiteral("  fetch alone (GET and JSON):             %1 ms")
                                 .arg(median(fetch), 0, 'f', 2);
        qInfo().noquote() << QStringLiteral(
                                 "  refresh, nothing changed:               %1 ms (0 cards built)")
                                 .arg(median(unchanged), 0, 'f', 2);
        qInfo().noquote() << QStringLiteral(
                                 "  refresh, one order changed in place:    %1 ms (1 card built)")
                                 .arg(median(changed), 0, 'f', 2);
        qInfo().noquote() << QStringLiteral(
                                 "  refresh, one order moved forward:       %1 ms (1 card built)")
                                 .arg(median(moved), 0, 'f', 2);
        // The goal: the first load within three times its own fetch.
        qInfo().noquote() << QStringLiteral("  first load / fetch:                     %1 (goal: at most 3)")
                                 .arg(firstLoad / median(fetch), 0, 'f', 2);
        // The default is shared by all screens of the process, so it is put back for whatever
        // opens one later.
        KitchenHomeScreen::resetDefaultTiming();
    }
};

QTEST_MAIN(BenchKitchenBoard)
#include "bench_kitchen_board.moc"

#include <QtTest>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "app_fixture.h"
#include "await.h"
#include "bench_spread.h"
#include "bench_wait.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "features/floor/presentation/widgets/pill_label.h"
#include "features/kitchen/presentation/screens/kitchen_home_screen.h"
#include "features/kitchen/presentation/widgets/kitchen_order_card.h"
#include "ui/lazy_column.h"

using bench::median;
using bench::waitFor;

// The cost of the kitchen board with 500 open orders: its first load, its refresh (one
// whose answer changed nothing, one that changed one order in place, one that moved an
// order forward so its card changes place) and one card, as the cook scrolls to the last
// order. The fetch alone is measured too, so the board's own share shows.
class BenchKitchenBoard : public QObject {
    Q_OBJECT
    static constexpr int orders = 500;
    static constexpr int rounds = 15;

    // What one card costs: `count` of them built by the board's own lazy column on a list
    // like the board's, shown, polished, laid out and drawn, divided by `count`. The list
    // stands on the board itself, so the cards are styled as the board's are.
    static double cardCost(KitchenHomeScreen* screen, const QList<Json>& orders, int count) {
        auto* area = new QScrollArea(screen);
        area->setWidgetResizable(true);
        area->setGeometry(screen->rect());
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        column->addStretch(1);
        area->setWidget(content);
        area->show();
        area->raise();
        QCoreApplication::processEvents();

        double elapsed = 0;
        bool laidOut = false;
        {
            // The column goes before the scroll area it watches.
            QElapsedTimer clock;
            clock.start();
            LazyColumn cards(area, column, 0, count, [&](int index) -> QWidget* {
                return new KitchenOrderCard(orders[index % orders.size()], content);
            });
            cards.ensureBuilt(count - 1);
            QCoreApplication::processEvents();
            elapsed = clock.nsecsElapsed() / 1e6;
            QLayoutItem* last = column->itemAt(count - 1);
            laidOut = cards.builtCount() == count && last->widget()->isVisible() &&
                      last->geometry().height() > 100;
        }
        delete area;
        return laidOut ? elapsed / count : -1;
    }

private Q_SLOTS:
    void refreshOf500Orders() {
        AppFixture f(QStringLiteral("tr"));
        f.signIn(QStringLiteral("kitchen"));
        KitchenTiming timing = KitchenTiming::standard();
        timing.refreshPeriod = std::chrono::hours(1);
        KitchenHomeScreen::setDefaultTiming(timing);

        static const char* statuses[] = {"pending", "confirmed", "preparing", "ready"};
        Json& list = f.server.store().collection("orders");
        list = Json::array();
        QList<qint64> ids;
        for (int i = 0; i < orders; ++i) {
            Json order = Json::object();
            order["restaurant_id"] = 1;
            order["table_id"] = 1 + i % 9;
            order["status"] = statuses[i % 4];
            order["created_at"] = QStringLiteral("2024-05-01T10:%1:%2.000Z")
                                      .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                      .arg(i % 60, 2, 10, QLatin1Char('0'))
                                      .toStdString();
            order["updated_at"] = order["created_at"];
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

        // The cook arrives from the sign-in screen: the window stands, and the load runs
        // from the navigation to the board until its cards are drawn.
        QElapsedTimer clock;
        clock.start();
        f.root();
        QCoreApplication::processEvents();
        const double window = clock.nsecsElapsed() / 1e6;
        // The backend has answered this list before the cook arrives: the waiters' and the
        // administrator's screens ask for it all day. The devserver runs in this process, and
        // its first answer of a list this long takes about three times its later ones (memory
        // it touches for the first time), which is no cost of the board's.
        const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
        testing::await(api->get(QStringLiteral("/orders?active=true")));
        clock.restart();
        auto* screen = qobject_cast<KitchenHomeScreen*>(f.go(QStringLiteral("/kitchen")));
        QVERIFY(screen);
        QVERIFY(waitFor([&] { return screen->orders().size() == orders; }));
        QCoreApplication::processEvents();
        const double firstLoad = clock.nsecsElapsed() / 1e6;
        // The cards in view and a screen beyond; the rest come as the board scrolls.
        const int firstCards = screen->cardsBuilt();
        QVERIFY(firstCards > 0 && firstCards < orders);

        QList<double> fetch, unchanged, changed, moved;
        for (int r = 0; r < rounds; ++r) {
            clock.restart();
            testing::await(api->get(QStringLiteral("/orders?active=true")));
            fetch << clock.nsecsElapsed() / 1e6;
        }
        for (int r = 0; r < rounds; ++r) {
            const int built = screen->cardsBuilt();
            clock.restart();
            testing::await(screen->refresh());
            QCoreApplication::processEvents();
            unchanged << clock.nsecsElapsed() / 1e6;
            QCOMPARE(screen->cardsBuilt(), built);
        }
        for (int r = 0; r < rounds; ++r) {
            Json* order = f.server.store().find("orders", ids[10 + r * 7]);
            QVERIFY(order);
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
            QVERIFY(order);
            (*order)["status"] = "preparing";
            const int built = screen->cardsBuilt();
            clock.restart();
            testing::await(screen->refresh());
            QCoreApplication::processEvents();
            moved << clock.nsecsElapsed() / 1e6;
            QVERIFY(screen->cardsBuilt() <= built + 1);
        }
        QCOMPARE(screen->orders().size(), orders);

        // The cook drags the board to its last order: the cards are built as they come into
        // view, and every step of the way is laid out and drawn.
        auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("ordersList"));
        QVERIFY(scroll);
        const int builtBefore = screen->cardsBuilt();
        const int shownBefore =
            int(screen->findChildren<TintedCard*>(QStringLiteral("orderCard")).size());
        const int toBuild = orders - shownBefore;
        QDeadlineTimer deadline(20000);
        clock.restart();
        // Nothing here waits for the network, so the loop never sleeps.
        int frames = 0;
        while (screen->cardsBuilt() - builtBefore < toBuild && !deadline.hasExpired()) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
            ++frames;
        }
        QCoreApplication::processEvents();
        const double scrolled = clock.nsecsElapsed() / 1e6;
        const int scrolledCards = screen->cardsBuilt() - builtBefore;
        QCOMPARE(scrolledCards, toBuild);
        QCOMPARE(screen->findChildren<TintedCard*>(QStringLiteral("orderCard")).size(), orders);
        const double perCard = scrolled / scrolledCards;

        QList<double> perCardBuilt;
        for (int r = 0; r < 9; ++r) perCardBuilt << cardCost(screen, screen->orders(), 100);
        const double oneCard = median(perCardBuilt);
        QVERIFY(oneCard > 0);

        const double fetchMedian = median(fetch);
        auto line = [](const QString& text) { qInfo().noquote() << text; };
        line(
            QStringLiteral("kitchen board, %1 open orders, median of %2 rounds (spread: the middle "
                           "half of the rounds):")
                .arg(orders)
                .arg(rounds));
        line(QStringLiteral("  window at the sign-in screen (not counted): %1 ms")
                 .arg(window, 0, 'f', 1));
        line(QStringLiteral("  first load (fetch, %2 cards built, drawn; backend warm):  %1 ms")
                 .arg(firstLoad, 0, 'f', 1)
                 .arg(firstCards));
        line(QStringLiteral("  fetch alone (GET and JSON):                 %1 ms")
                 .arg(bench::text(fetch)));
        line(QStringLiteral("  refresh, nothing changed:                   %1 ms (0 cards built)")
                 .arg(median(unchanged), 0, 'f', 2));
        line(QStringLiteral("  refresh, one order changed in place:        %1 ms (1 card built)")
                 .arg(median(changed), 0, 'f', 2));
        line(QStringLiteral("  refresh, one order moved forward:           %1 ms (1 card built)")
                 .arg(median(moved), 0, 'f', 2));
        line(
            QStringLiteral(
                "  scroll to the last order (%2 cards built, %4 steps drawn): %1 ms (%3 ms a card)")
                .arg(scrolled, 0, 'f', 1)
                .arg(scrolledCards)
                .arg(perCard, 0, 'f', 3)
                .arg(frames));
        // The goals: the first load within three times its own fetch, a card at most a tenth
        // of the 4 ms it cost when every card was built at once.
        line(QStringLiteral("  first load / fetch:                         %1 (goal: at most 3)")
                 .arg(firstLoad / fetchMedian, 0, 'f', 2));
        line(
            QStringLiteral(
                "  one card (100 built, laid out and drawn):   %1 ms (was 4 ms; goal: at most 0.4)")
                .arg(bench::text(perCardBuilt, 3)));
        QList<double> perFourMs;
        for (double card : perCardBuilt) perFourMs << card / 4.0;
        line(QStringLiteral("  one card / 4 ms:                            %1 (goal: at most 0.1)")
                 .arg(bench::text(perFourMs, 3)));
        KitchenHomeScreen::resetDefaultTiming();
    }
};

QTEST_MAIN(BenchKitchenBoard)
#include "bench_kitchen_board.moc"

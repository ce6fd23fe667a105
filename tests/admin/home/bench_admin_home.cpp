// The cost of the administrator's home refresh for 50, 200 and 1,000 active orders (with 100
// closed ones): a refresh whose answers changed nothing, and one in which one order changed,
// each against its four fetches alone, sent at once as the home sends them. The cards made
// by each refresh are counted: none when nothing changed, one when one order did.

#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "app_fixture.h"
#include "await.h"
#include "bench_spread.h"
#include "bench_wait.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/network/settled_request.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/admin/orders/presentation/order_card.h"

namespace {

// Gives every order three items, with item ids (firstId + i) * 3 + l so that no two in a list
// collide: from firstId 1, the first order holds 3, 4, 5 and the next 6, 7, 8. A null status deals
// the four active ones out in turn, so i = 5 is "confirmed". The orders themselves carry no id
// here, which is why measure reads ids back from the home.
Json orders(int count, const char* status, int firstId) {
    static const char* active[] = {"pending", "confirmed", "preparing", "ready"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json items = Json::array();
        for (int l = 0; l < 3; ++l)
            items.push_back(Json{{"id", (firstId + i) * 3 + l},
                                 {"product_id", 1 + (i + l) % 16},
                                 {"quantity", 1 + l},
                                 {"unit_price", "25.00"},
                                 {"status", "pending"}});
        list.push_back(Json{{"restaurant_id", 1},
                            {"table_id", 1 + i % 9},
                            {"status", status ? status : active[i % 4]},
                            {"total_amount", "75.00"},
                            {"created_at", "2024-05-01T10:00:00.000Z"},
                            {"items", items}});
    }
    return list;
}

// The four requests of one load, sent at once and awaited together, their answers read.
QCoro::Task<void> fetchAll(std::shared_ptr<ApiClient> api) {
    // A QCoro task starts running when it is created, so all four requests are under way before
    // the first co_await. Awaiting each get in turn would add up their waits and make the baseline
    // too slow.
    QCoro::Task<Settled> tables = settle(api->get(QStringLiteral("/tables")));
    QCoro::Task<Settled> categories = settle(api->get(QStringLiteral("/table-categories")));
    QCoro::Task<Settled> active = settle(api->get(QStringLiteral("/orders?active=true")));
    QCoro::Task<Settled> closed = settle(api->get(QStringLiteral("/orders?status=closed")));
    const Settled tablesAnswer = co_await tables;
    const Settled categoriesAnswer = co_await categories;
    const Settled activeAnswer = co_await active;
    const Settled closedAnswer = co_await closed;
    // Failures are looked at once all four have settled. A failed fetch ends the run, since its
    // time would spoil the ratios.
    for (const Settled* answer : {&tablesAnswer, &categoriesAnswer, &activeAnswer, &closedAnswer})
        if (answer->failure) qFatal("a fetch failed");
}

// Times in milliseconds and card counts, one entry per round. Entry r of a refresh list and entry
// r of its fetch list come from the same round, so they can be compared pairwise.
struct Figures {
    QList<double> fetchUnchanged, unchanged, fetchChanged, changed;
    QList<int> builtUnchanged, builtChanged;
};

using bench::median;

}  // namespace

class BenchAdminHome : public QObject {
    Q_OBJECT

    static constexpr int rounds = 15;

    // Sets up an app of its own for each size, brings the home to the orders tab, then times the
    // unchanged rounds before the changed ones. The count must be at least 10, because the first
    // ten active orders are read by index.
    static Figures measure(int count) {
        AppFixture f(QStringLiteral("tr"));
        f.signIn(QStringLiteral("admin"));
        Json& stored = f.server.store().collection("orders");
        stored = Json::array();
        for (const Json& order : orders(count, nullptr, 1))
            f.server.store().insert("orders", order);
        // Starting at 100000 puts the closed orders' item ids at 300000 and up, clear of the
        // active ones, which end at 3002 for 1,000 orders.
        for (const Json& order : orders(100, "closed", 100000))
            f.server.store().insert("orders", order);

        const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
        // The backend has answered these lists before: its first answer of a long list
        // touches memory for the first time, no cost of the home's.
        testing::await(fetchAll(api));
        f.root();
        auto* home = qobject_cast<AdminHomeScreen*>(f.go(QStringLiteral("/admin")));
        if (!home || !bench::waitFor([&] { return !home->isLoading(); }))
            qFatal("the home did not load");
        // The orders tab is where the person watches the list: an order past the dashboard's
        // ten, whose card stands in the tab, is the one that changes.
        home->selectTab(AdminHomeScreen::ordersTab);
        QCoreApplication::processEvents();
        auto* list = home->findChild<QScrollArea*>(QStringLiteral("activeOrdersList"));
        if (!list) qFatal("the orders tab has no list");
        // Scrolls past the top of the list, and the events processed next let the tab react before
        // its cards are collected. The scroll bar limits 900 to its own maximum when the list is
        // shorter.
        list->verticalScrollBar()->setValue(900);
        QCoreApplication::processEvents();
        QList<qint64> onDashboard, shown;
        for (int i = 0; i < 10; ++i)
            onDashboard << home->activeOrders()[size_t(i)]["id"].get<qint64>();
        for (OrderCard* card : list->findChildren<OrderCard*>()) {
            const qint64 id = card->order()["id"].get<qint64>();
            if (!onDashboard.contains(id)) shown << id;
        }
        if (shown.isEmpty()) qFatal("no card past the dashboard's stands in the orders tab");

        Figures figures;
        QElapsedTimer clock;
        for (int r = 0; r < rounds; ++r) {
            clock.start();
            testing::await(fetchAll(api));
            figures.fetchUnchanged << clock.nsecsElapsed() / 1e6;
            // cardsBuilt is a running total, so a round's figure is the difference across the
            // refresh. It is read while no time is being taken.
            const int built = home->cardsBuilt();
            clock.restart();
            testing::await(home->_loadData());
            // Kept inside the timed stretch so that work the refresh leaves to the event loop
            // counts towards its cost.
            QCoreApplication::processEvents();
            figures.unchanged << clock.nsecsElapsed() / 1e6;
            figures.builtUnchanged << home->cardsBuilt() - built;
        }
        for (int r = 0; r < rounds; ++r) {
            // Goes round the shown orders: with four of them, round 5 takes shown[1]. The edit is
            // made straight in the store, and 10 + r differs from the starting quantity of 2 and
            // from every earlier round's, so an order that comes up again has still changed.
            Json* order = f.server.store().find("orders", shown[r % shown.size()]);
            if (!order) qFatal("an order shown is not stored");
            (*order)["items"][1]["quantity"] = 10 + r;
            clock.restart();
            // Fetches after the edit, so both timings cover the same data. The answers never reach
            // the home, which meets the change only in _loadData.
            testing::await(fetchAll(api));
            figures.fetchChanged << clock.nsecsElapsed() / 1e6;
            const int built = home->cardsBuilt();
            clock.restart();
            testing::await(home->_loadData());
            QCoreApplication::processEvents();
            figures.changed << clock.nsecsElapsed() / 1e6;
            figures.builtChanged << home->cardsBuilt() - built;
        }
        if (int(home->activeOrders().size()) != count) qFatal("the home lost orders");
        return figures;
    }

    // Shows one number when all rounds agree, otherwise the range: 0, 0, 1 gives "0 to 1". The
    // list must not be empty, as both ends are dereferenced.
    static QString cards(const QList<int>& built) {
        const int low = *std::min_element(built.begin(), built.end());
        const int high = *std::max_element(built.begin(), built.end());
        return low == high ? QString::number(low) : QStringLiteral("%1 to %2").arg(low).arg(high);
    }

private Q_SLOTS:
    void refreshAgainstItsFetches() {
        measure(20);  // fonts, styles and the icon font loaded once, outside the figures
        auto line = [](const QString& text) { qInfo().noquote() << text; };
        line(QStringLiteral("administrator's home refresh, 100 closed orders, median of %1 rounds "
                            "(spread: the middle half of the rounds)")
                 .arg(rounds));
        // The goals are only printed beside the figures; missing one does not fail the test.
        for (int count : {50, 200, 1000}) {
            const Figures figures = measure(count);
            line(QStringLiteral("  %1 active: fetch %2 ms; refresh, nothing changed %3 ms; "
                                "refresh, one order changed %4 ms")
                     .arg(count)
                     .arg(median(figures.fetchUnchanged), 0, 'f', 2)
                     .arg(median(figures.unchanged), 0, 'f', 2)
                     .arg(median(figures.changed), 0, 'f', 2));
            // The ratio is taken from the rounds' lists, not from the two medians printed above.
            line(QStringLiteral("  refresh, nothing changed / fetch alone, %1 active: %2 (goal: "
                                "at most 1.5)")
                     .arg(count, 4)
                     .arg(bench::text(bench::ratios(figures.unchanged, figures.fetchUnchanged))));
            line(QStringLiteral("  refresh, one order changed / fetch alone, %1 active: %2 (goal: "
                                "at most 1.5)")
                     .arg(count, 4)
                     .arg(bench::text(bench::ratios(figures.changed, figures.fetchChanged))));
            // The last arg call fills %2 and %3 together, after %1 has taken the count padded to
            // four characters.
            line(QStringLiteral("  cards built per refresh, %1 active: %2 when nothing changed "
                                "(goal: 0), %3 when one order changed (goal: 1)")
                     .arg(count, 4)
                     .arg(cards(figures.builtUnchanged), cards(figures.builtChanged)));
        }
    }
};

QTEST_MAIN(BenchAdminHome)
#include "bench_admin_home.moc"

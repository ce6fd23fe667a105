// The cost of the editor's home for a restaurant with a long menu: 100 categories with
// 1,000 products against the same categories with 100. Its first load (the screen made, both
// lists fetched, both tabs built and the shown one drawn) and a reload (what follows every
// save, switch and delete) against the fetch of the two lists itself, and, with the fetch
// taken out, against the same with 100 products.

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

#include "await.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "features/editor/presentation/screens/editor_home_screen.h"
#include "menu_bench_support.h"
#include "router.h"

using menubench::median;
using menubench::waitFor;

namespace {

struct Figures {
    double fetchMs = 0;
    double firstLoadMs = 0;
    double reloadMs = 0;
};

// Says which step of a measure did not come out, and gives the figures of none.
Figures failed(int step, int products) {
    qWarning("step %d of the measure with %d products did not come out", step, products);
    return {};
}

}  // namespace

class BenchEditorHome : public QObject {
    Q_OBJECT
    static constexpr int rounds = 9;

    static Figures measure(int products) {
        AppFixture f(QStringLiteral("tr"));
        f.signIn(QStringLiteral("editor"));
        menubench::seedMenu(f, 100, products);
        f.root()->resize(1280, 720);
        QCoreApplication::processEvents();
        const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();

        QList<double> fetch, firstLoad, reload;
        QElapsedTimer clock;
        for (int round = 0; round < rounds; ++round) {
            clock.start();
            auto categories = api->get(QStringLiteral("/categories"));
            auto productList = api->get(QStringLiteral("/products"));
            testing::await(std::move(categories));
            testing::await(std::move(productList));
            fetch << clock.nsecsElapsed() / 1e6;
        }
        for (int round = 0; round < rounds; ++round) {
            clock.restart();
            // Made on the page stack, as the route's builder makes it.
            auto* screen = new EditorHomeScreen(AppRouter::router()->navigator());
            AppRouter::router()->push(screen);
            if (!waitFor([&] { return !screen->isLoading(); })) return failed(1, products);
            QCoreApplication::processEvents();
            screen->grab();
            firstLoad << clock.nsecsElapsed() / 1e6;
            if (int(screen->products().size()) != products) return failed(2, products);

            // A save, a switch or a delete: the lists come again and the tabs show them.
            clock.restart();
            testing::await(screen->reload());
            QCoreApplication::processEvents();
            screen->grab();
            reload << clock.nsecsElapsed() / 1e6;

            QPointer<EditorHomeScreen> gone(screen);
            AppRouter::router()->pop();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (gone) return failed(3, products);
        }
        return {median(fetch), median(firstLoad), median(reload)};
    }

private Q_SLOTS:
    void loadsAgainstTheMenu() {
        measure(20);  // fonts, styles and the icon font loaded once, outside the figures
        const Figures small = measure(100);
        const Figures large = measure(1000);
        QVERIFY(small.reloadMs > 0 && large.reloadMs > 0);
        auto line = [](const QString& text) { qInfo().noquote() << text; };
        auto ms = [](double value) { return QString::number(value, 'f', 2); };
        line(QStringLiteral("editor home, 100 categories, median of %1 rounds:").arg(rounds));
        for (const auto& [count, figures] : {std::pair{100, small}, std::pair{1000, large}})
            line(QStringLiteral("  %1 products: fetch %2 ms, first load %3 ms, reload %4 ms")
                     .arg(count)
                     .arg(ms(figures.fetchMs), ms(figures.firstLoadMs), ms(figures.reloadMs)));
        auto without = [](double total, double fetch) { return qMax(0.01, total - fetch); };
        line(QStringLiteral("  first load / fetch at 1000: %1 (goal: at most 3)")
                 .arg(large.firstLoadMs / large.fetchMs, 0, 'f', 2));
        line(QStringLiteral("  reload / fetch at 1000: %1 (goal: at most 3)")
                 .arg(large.reloadMs / large.fetchMs, 0, 'f', 2));
        line(QStringLiteral("  first load, fetch taken out, 1000/100: %1 (goal: at most 1.2)")
                 .arg(without(large.firstLoadMs, large.fetchMs) /
                          without(small.firstLoadMs, small.fetchMs),
                      0, 'f', 2));
        line(QStringLiteral("  reload, fetch taken out, 1000/100: %1 (goal: at most 1.2)")
                 .arg(without(large.reloadMs, large.fetchMs) /
                          without(small.reloadMs, small.fetchMs),
                      0, 'f', 2));
    }
};

QTEST_MAIN(BenchEditorHome)
#include "bench_editor_home.moc"

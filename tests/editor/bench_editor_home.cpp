// The cost of the editor's home for a restaurant with a long menu: 100 categories with
// 1,000 products against the same categories with 100. Its first load (the screen made, both
// lists fetched, both tabs built and the shown one drawn) and a reload (what follows every
// save, switch and delete) against the fetch of the two lists itself, and, with the fetch
// taken out, against the same with 100 products.

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

#include "await.h"
#include "bench_spread.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "features/editor/presentation/screens/editor_home_screen.h"
#include "menu_bench_support.h"
#include "router/app_router.h"

using bench::median;
using bench::waitFor;

namespace {

struct Figures {
    double fetchMs = 0;
    double firstLoadMs = 0;
    double reloadMs = 0;
};

struct Samples {
    QList<double> fetch, firstLoad, reload;
    Figures medians() const { return {median(fetch), median(firstLoad), median(reload)}; }
};

}  // namespace

class BenchEditorHome : public QObject {
    Q_OBJECT
    static constexpr int rounds = 41;

    // One round with `products` products: the fetch of both lists, then the screen's first
    // load and a reload. False, with the step named, when one did not come out.
    static bool measure(AppFixture& f, int products, Samples& into) {
        menubench::seedMenu(f, 100, products);
        const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
        QElapsedTimer clock;
        // Twice, the second counted: the first after the menu changed costs the backend more.
        for (int time = 0; time < 2; ++time) {
            clock.start();
            auto categories = api->get(QStringLiteral("/categories"));
            auto productList = api->get(QStringLiteral("/products"));
            testing::await(std::move(categories));
            testing::await(std::move(productList));
        }
        into.fetch << clock.nsecsElapsed() / 1e6;

        auto failed = [products](int step) {
            qWarning("step %d of the measure with %d products did not come out", step, products);
            return false;
        };
        clock.restart();
        // Made on the page stack, as the route's builder makes it.
        auto* screen = new EditorHomeScreen(AppRouter::router()->navigator());
        AppRouter::router()->push(screen);
        if (!waitFor([&] { return !screen->isLoading(); })) return failed(1);
        QCoreApplication::processEvents();
        screen->grab();
        into.firstLoad << clock.nsecsElapsed() / 1e6;
        if (int(screen->products().size()) != products) return failed(2);

        // A save, a switch or a delete: the lists come again and the tabs show them.
        clock.restart();
        testing::await(screen->reload());
        QCoreApplication::processEvents();
        screen->grab();
        into.reload << clock.nsecsElapsed() / 1e6;

        QPointer<EditorHomeScreen> gone(screen);
        AppRouter::router()->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (gone) return failed(3);
        return true;
    }

private Q_SLOTS:
    void loadsAgainstTheMenu() {
        AppFixture f(QStringLiteral("tr"));
        f.signIn(QStringLiteral("editor"));
        f.root()->resize(1280, 720);
        QCoreApplication::processEvents();
        Samples smallSamples, largeSamples;
        QVERIFY(menubench::takeTurns(
            rounds, [&f](int products, Samples& into) { return measure(f, products, into); },
            smallSamples, largeSamples));
        const Figures small = smallSamples.medians();
        const Figures large = largeSamples.medians();
        QVERIFY(small.reloadMs > 0 && large.reloadMs > 0);
        auto line = [](const QString& text) { qInfo().noquote() << text; };
        auto ms = [](double value) { return QString::number(value, 'f', 2); };
        line(QStringLiteral("editor home, 100 categories, median of %1 rounds (spread: the "
                            "middle half of the rounds):")
                 .arg(rounds));
        for (const auto& [count, figures] : {std::pair{100, small}, std::pair{1000, large}})
            line(QStringLiteral("  %1 products: fetch %2 ms, first load %3 ms, reload %4 ms")
                     .arg(count)
                     .arg(ms(figures.fetchMs), ms(figures.firstLoadMs), ms(figures.reloadMs)));
        // Each ratio is taken round by round: the two sizes of a round ran one after the
        // other, so a machine that changes speed during the run weighs on both.
        const Samples& s = smallSamples;
        const Samples& l = largeSamples;
        using bench::ratios;
        using bench::text;
        using bench::without;
        line(QStringLiteral("  first load / fetch at 1000: %1 (goal: at most 3)")
                 .arg(text(ratios(l.firstLoad, l.fetch))));
        line(QStringLiteral("  reload / fetch at 1000: %1 (goal: at most 3)")
                 .arg(text(ratios(l.reload, l.fetch))));
        line(QStringLiteral("  first load, fetch taken out, 1000/100: %1 (goal: at most 1.2)")
                 .arg(text(ratios(without(l.firstLoad, l.fetch), without(s.firstLoad, s.fetch)))));
        line(QStringLiteral("  reload, fetch taken out, 1000/100: %1 (goal: at most 1.2)")
                 .arg(text(ratios(without(l.reload, l.fetch), without(s.reload, s.fetch)))));
    }
};

QTEST_MAIN(BenchEditorHome)
#include "bench_editor_home.moc"

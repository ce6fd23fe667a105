// How the cost of building the guest menu page grows with the menu: one run each for a menu
// of 200 and of 2,000 products, reported per product. Building should grow linearly, so the
// two figures per product stay close.

#include <QElapsedTimer>
#include <QtTest>

#include "app_fixture.h"
#include "await.h"
#include "bench_spread.h"
#include "core/di/injection.h"
#include "core/repositories/repositories.h"
#include "features/customer/presentation/screens/menu_screen.h"

using devserver::Fault;

namespace {

Json generatedMenu(int products, const QString& storage) {
    const int categories = 20;
    Json body = Json::object();
    body["restaurant"] = Json{{"name", "Büyük Menü"}, {"allow_customer_orders", true}};
    body["table"] = Json{{"name", "Masa 1"}};
    Json list = Json::array();
    for (int c = 0; c < categories; ++c) {
        Json category = Json{{"icon", "🍽️"},
                             {"name", "Kategori " + std::to_string(c + 1)},
                             {"products", Json::array()}};
        list.push_back(std::move(category));
    }
    for (int p = 0; p < products; ++p) {
        Json product = Json::object();
        product["id"] = p + 1;
        product["name"] = "Ürün " + std::to_string(p + 1);
        product["description"] = "Açıklama satırı " + std::to_string(p + 1);
        product["price"] = p % 2 ? Json(10 + p % 90) : Json(12.5 + p % 40);
        product["image"] =
            p % 3 ? Json(storage.toStdString() + "products/p" + std::to_string(p) + ".png")
                  : Json();
        product["is_available"] = p % 7 != 0;
        list[p % categories]["products"].push_back(std::move(product));
    }
    body["categories"] = std::move(list);
    return body;
}

struct Figures {
    double fetchMs = 0;
    double totalMs = 0;
    int cardsBuilt = 0;
    double buildMs() const { return totalMs - fetchMs; }
};

}  // namespace

class BenchGuestMenu : public QObject {
    Q_OBJECT

    Figures measure(int products) {
        AppFixture f(QStringLiteral("tr"));
        f.root();
        f.server.injectFault(
            "GET", QStringLiteral("/menu/<code>"),
            Fault::withStatus(200, generatedMenu(products, f.server.storageBaseUrl())));
        Figures figures;
        // The request and the reading of the answer alone.
        QElapsedTimer fetch;
        fetch.start();
        testing::await(getIt.get<MenuRepository>()->getMenu(QStringLiteral("bench")));
        figures.fetchMs = fetch.nsecsElapsed() / 1e6;

        // The same request, then the page built, laid out and painted once.
        QElapsedTimer total;
        total.start();
        auto* screen = qobject_cast<MenuScreen*>(f.go(QStringLiteral("/menu/bench")));
        if (!screen) qFatal("the menu did not open");
        while (screen->isLoading()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        screen->window()->grab();
        figures.totalMs = total.nsecsElapsed() / 1e6;
        // What is in view and a screen beyond is built; the rest comes as it scrolls in.
        figures.cardsBuilt = cards(screen);
        if (figures.cardsBuilt == 0 || figures.cardsBuilt > products)
            qFatal("the page shows %d of %d products", figures.cardsBuilt, products);
        return figures;
    }

    static int cards(QWidget* screen) {
        return int(screen->findChildren<QWidget*>(QStringLiteral("productCard")).size());
    }

private Q_SLOTS:
    void buildCostGrowsLinearly() {
        measure(20);  // fonts, styles and the icon font loaded once, outside the figures
        // The two sizes take turns, so that a machine that changes speed during the run
        // weighs on both; every ratio is taken round by round.
        constexpr int rounds = 9;
        QList<double> smallBuild, largeBuild, smallFetch, largeFetch;
        Figures small, large;
        for (int round = 0; round < rounds; ++round) {
            small = measure(200);
            large = measure(2000);
            smallBuild << small.buildMs();
            largeBuild << large.buildMs();
            smallFetch << small.fetchMs;
            largeFetch << large.fetchMs;
        }
        const bench::Spread buildRatio = bench::spreadOf(bench::ratios(largeBuild, smallBuild));
        const double perSmall = bench::spreadOf(smallBuild).median / 200 * 1000;
        const double perLarge = bench::spreadOf(largeBuild).median / 2000 * 1000;
        qInfo("menu page, median of %d rounds (spread: the middle half of the rounds)", rounds);
        qInfo(
            "menu page, 200 products: %.1f ms build (+%.1f ms fetch), %.1f us per product, "
            "%d cards built",
            bench::spreadOf(smallBuild).median, bench::spreadOf(smallFetch).median, perSmall,
            small.cardsBuilt);
        qInfo(
            "menu page, 2000 products: %.1f ms build (+%.1f ms fetch), %.1f us per product, "
            "%d cards built",
            bench::spreadOf(largeBuild).median, bench::spreadOf(largeFetch).median, perLarge,
            large.cardsBuilt);
        qInfo("per-product ratio 2000/200: %.2f", buildRatio.median / 10);
        // The goal: a page that builds only what is in view costs about the same for both.
        qInfo("build ratio 2000/200 (whole page): %s (goal: at most 1.2)",
              qPrintable(bench::text(buildRatio)));
        // Linear growth leaves the cost per product about the same; a quadratic step would
        // make it ten times dearer.
        QVERIFY2(buildRatio.median / 10 < 2.5, qPrintable(QString::number(buildRatio.median / 10)));
    }
};

QTEST_MAIN(BenchGuestMenu)
#include "bench_guest_menu.moc"

// The cost of the administrator's menu management for a restaurant with a long menu: 100
// categories with 1,000 products against the same categories with 100. A keystroke in the
// product search (one whose results fill the list at both sizes, and the one that clears it)
// and opening the products tab (the tab shown, its reload fetched and the list drawn; the
// fetch itself is measured apart and taken out) should cost about the same for both sizes. So
// should opening the per-currency prices of the same menus, and the menu translations with 1,000
// languages against 100.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QtTest>

#include <memory>

#include "await.h"
#include "bench_spread.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "features/admin/currency/presentation/currency_price_management_screen.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "features/admin/menu/presentation/menu_products_tab.h"
#include "features/admin/translations/presentation/language_settings_screen.h"
#include "menu_bench_support.h"

using bench::median;
using bench::waitFor;

namespace {

struct Figures {
    double fetchMs = 0;
    double openMs = 0;
    double keystrokeMs = 0;
    double clearMs = 0;
    double narrowingMs = 0;
};

struct Samples {
    QList<double> fetch, open, keystroke, clear, narrowing;
    Figures medians() const {
        return {median(fetch), median(open), median(keystroke), median(clear), median(narrowing)};
    }
};

// Says which step of a measure did not come out.
bool failed(int step, int products) {
    qWarning("step %d of the measure with %d products did not come out", step, products);
    return false;
}

struct OpenFigures {
    double fetchMs = 0;
    double openMs = 0;
};

struct OpenSamples {
    QList<double> fetch, open;
    OpenFigures medians() const { return {median(fetch), median(open)}; }
};

// Each size is measured in a few turns, the sizes taking turns, so that a machine that slows
// down or speeds up during the run weighs on both alike.
constexpr int turns = 5;

// `catalogue` languages offered for the menu's translation, every tenth one translated.
void seedLanguages(AppFixture& f, int catalogue) {
    devserver::DataStore& store = f.server.store();
    Json& languages = store.collection("translation_languages");
    Json& translated = store.collection("menu_translations");
    languages = Json::array();
    translated = Json::array();
    for (int i = 0; i < catalogue; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "l%04d", i);
        char name[32];
        std::snprintf(name, sizeof name, "Dil %04d", i);
        languages.push_back(
            Json{{"code", code}, {"name", name}, {"native_name", name}, {"flag_emoji", "🏳️"}});
        if (i % 10 == 0)
            translated.push_back(
                Json{{"id", i + 1}, {"restaurant_id", 1}, {"language_code", code}});
    }
}

// The page opened over the home and its list drawn, `rounds` times, against the fetch of
// what it loads (`paths`, one after the other, as the page asks for them).
template <typename Page, typename Make>
bool measureOpen(AppFixture& f, int rounds, const QStringList& paths, Make make,
                 OpenSamples& into) {
    f.root()->resize(1280, 720);
    QCoreApplication::processEvents();
    const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
    QList<double>& fetch = into.fetch;
    QList<double>& open = into.open;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        clock.start();
        for (const QString& path : paths) testing::await(api->get(path));
        fetch << clock.nsecsElapsed() / 1e6;
    }
    for (int round = 0; round < rounds; ++round) {
        clock.restart();
        Page* page = make();
        AppRouter::router()->push(page);
        if (!waitFor([&] { return !page->isLoading(); })) return false;
        QCoreApplication::processEvents();
        page->grab();
        open << clock.nsecsElapsed() / 1e6;
        AppRouter::router()->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

}  // namespace

class BenchMenuManagement : public QObject {
    Q_OBJECT
    static constexpr int rounds = 5;

    // One turn with `products` products: the page opened on the menu, measured, and closed.
    static bool measure(AppFixture& f, int products, Samples& into) {
        menubench::seedMenu(f, 100, products);
        auto* screen = testing::pushPage<MenuManagementScreen>(f);
        if (!waitFor([&] { return !screen->isLoading(); })) return failed(1, products);
        screen->window()->resize(1280, 720);
        QCoreApplication::processEvents();
        const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
        auto reloaded = [&](int before) {
            return waitFor([&] { return screen->finishedLoads() > before; });
        };
        // Drawn as the window would draw it.
        auto drawn = [&] {
            QCoreApplication::processEvents();
            screen->grab();
        };

        QList<double>& fetch = into.fetch;
        QList<double>& open = into.open;
        QList<double>& keystroke = into.keystroke;
        QList<double>& clear = into.clear;
        QList<double>& narrowing = into.narrowing;
        QElapsedTimer clock;
        for (int round = 0; round < rounds; ++round) {
            clock.start();
            auto categories = api->get(QStringLiteral("/categories"));
            auto productList = api->get(QStringLiteral("/products"));
            auto currency = api->get(QStringLiteral("/currency/settings"));
            testing::await(std::move(categories));
            testing::await(std::move(productList));
            testing::await(std::move(currency));
            fetch << clock.nsecsElapsed() / 1e6;
        }
        for (int round = 0; round < rounds; ++round) {
            int before = screen->finishedLoads();
            if (screen->selectedTab() != MenuManagementScreen::categoriesTab) {
                screen->selectTab(MenuManagementScreen::categoriesTab);
                if (!reloaded(before)) return failed(2, products);
                drawn();
            }
            before = screen->finishedLoads();
            clock.restart();
            screen->selectTab(MenuManagementScreen::productsTab);
            if (!reloaded(before)) return failed(3, products);
            drawn();
            open << clock.nsecsElapsed() / 1e6;
        }
        QLineEdit* search = screen->productsView()->searchField();
        for (int round = 0; round < rounds; ++round) {
            // "n", then "n ": every product still matches, so at both sizes the results fill
            // the list and the same cards are built; what differs is the menu's length. Then
            // the query is taken back, and the last Backspace brings the whole, draggable list
            // back.
            const auto type = [&](const QString& keys, QList<double>* into) {
                clock.restart();
                QTest::keyClicks(search, keys);
                drawn();
                if (into) *into << clock.nsecsElapsed() / 1e6;
            };
            type(QStringLiteral("n"), &keystroke);
            type(QStringLiteral(" "), &keystroke);
            if (int(screen->filteredProducts().size()) != products) return failed(6, products);
            QTest::keyClick(search, Qt::Key_Backspace);
            drawn();
            clock.restart();
            QTest::keyClick(search, Qt::Key_Backspace);
            drawn();
            clear << clock.nsecsElapsed() / 1e6;
            // "1", then "12": narrowing to a few results, which are more with more products
            // ("12" finds 1 product among 100 and 20 among 1,000).
            type(QStringLiteral("1"), &narrowing);
            type(QStringLiteral("2"), &narrowing);
            QTest::keyClick(search, Qt::Key_Backspace);
            QTest::keyClick(search, Qt::Key_Backspace);
            drawn();
            if (!search->text().isEmpty() || int(screen->filteredProducts().size()) != products)
                return failed(4, products);
        }
        QPointer<MenuManagementScreen> gone(screen);
        AppRouter::router()->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (gone) return failed(5, products);
        return true;
    }

private Q_SLOTS:
    void searchAndOpenAgainstTheMenu() {
        AppFixture f(QStringLiteral("tr"));
        f.signIn(QStringLiteral("admin"));
        Samples smallSamples, largeSamples;
        QVERIFY(menubench::takeTurns(
            turns, [&f](int products, Samples& into) { return measure(f, products, into); },
            smallSamples, largeSamples));
        const Figures small = smallSamples.medians();
        const Figures large = largeSamples.medians();
        QVERIFY(small.openMs > 0 && large.openMs > 0);
        auto line = [](const QString& text) { qInfo().noquote() << text; };
        auto ms = [](double value) { return QString::number(value, 'f', 2); };
        line(QStringLiteral("menu management, 100 categories, median of %1 rounds (spread: the "
                            "middle half of the rounds):")
                 .arg(rounds * turns));
        for (const auto& [count, figures] : {std::pair{100, small}, std::pair{1000, large}})
            line(QStringLiteral("  %1 products: fetch %2 ms, products tab opened %3 ms, "
                                "search keystroke %4 ms, clearing the search %5 ms, "
                                "narrowing to a few %6 ms")
                     .arg(count)
                     .arg(ms(figures.fetchMs), ms(figures.openMs), ms(figures.keystrokeMs),
                          ms(figures.clearMs), ms(figures.narrowingMs)));
        // Each ratio is taken round by round (the sizes took turns); its median is printed
        // with the middle half of the rounds.
        const Samples& s = smallSamples;
        const Samples& l = largeSamples;
        using bench::ratios;
        using bench::text;
        using bench::without;
        line(QStringLiteral("  search keystroke 1000/100: %1 (goal: at most 1.5)")
                 .arg(text(ratios(l.keystroke, s.keystroke))));
        line(QStringLiteral("  clearing the search 1000/100: %1 (goal: at most 1.5)")
                 .arg(text(ratios(l.clear, s.clear))));
        line(QStringLiteral("  narrowing to a few results 1000/100: %1 (more results to show)")
                 .arg(text(ratios(l.narrowing, s.narrowing))));
        line(QStringLiteral(
                 "  products tab opened, fetch taken out, 1000/100: %1 (goal: at most 1.2)")
                 .arg(text(ratios(without(l.open, l.fetch), without(s.open, s.fetch)))));
        line(QStringLiteral("  products tab opened / its fetch at 1000: %1")
                 .arg(text(ratios(l.open, l.fetch))));
    }

    void pricesAndTranslationsAgainstTheirLength() {
        AppFixture f(QStringLiteral("tr"));
        f.signIn(QStringLiteral("admin"));
        f.go(QStringLiteral("/admin"));
        auto prices = [&f](int products, OpenSamples& into) {
            menubench::seedMenu(f, 100, products);
            return measureOpen<CurrencyPriceManagementScreen>(
                f, rounds, {QStringLiteral("/currency/prices/USD")},
                [] {
                    return new CurrencyPriceManagementScreen(
                        QStringLiteral("USD"), Currency{"USD", "$", "Amerikan Doları", "🇺🇸"});
                },
                into);
        };
        auto translations = [&f](int languages, OpenSamples& into) {
            seedLanguages(f, languages);
            return measureOpen<LanguageSettingsScreen>(
                f, rounds,
                {QStringLiteral("/translations/languages"), QStringLiteral("/translations/status")},
                [] { return new LanguageSettingsScreen; }, into);
        };
        OpenSamples warmUp, small, large, fewLanguages, manyLanguages;
        QVERIFY(prices(20, warmUp));  // loaded once, outside the figures
        for (int turn = 0; turn < turns; ++turn) {
            QVERIFY(prices(100, small));
            QVERIFY(prices(1000, large));
            QVERIFY(translations(100, fewLanguages));
            QVERIFY(translations(1000, manyLanguages));
        }
        const OpenFigures pricesSmall = small.medians();
        const OpenFigures pricesLarge = large.medians();
        const OpenFigures languagesSmall = fewLanguages.medians();
        const OpenFigures languagesLarge = manyLanguages.medians();
        QVERIFY(pricesSmall.openMs > 0 && pricesLarge.openMs > 0);
        QVERIFY(languagesSmall.openMs > 0 && languagesLarge.openMs > 0);
        auto line = [](const QString& text) { qInfo().noquote() << text; };
        auto ms = [](double value) { return QString::number(value, 'f', 2); };
        using bench::ratios;
        using bench::text;
        using bench::without;
        line(QStringLiteral("per-currency prices and menu translations, median of %1 rounds "
                            "(spread: the middle half of the rounds):")
                 .arg(rounds * turns));
        line(QStringLiteral("  prices opened: 100 products %1 ms (fetch %2 ms), 1000 products %3 "
                            "ms (fetch %4 ms)")
                 .arg(ms(pricesSmall.openMs), ms(pricesSmall.fetchMs), ms(pricesLarge.openMs),
                      ms(pricesLarge.fetchMs)));
        line(QStringLiteral("  translations opened: 100 languages %1 ms (fetch %2 ms), 1000 "
                            "languages %3 ms (fetch %4 ms)")
                 .arg(ms(languagesSmall.openMs), ms(languagesSmall.fetchMs),
                      ms(languagesLarge.openMs), ms(languagesLarge.fetchMs)));
        line(QStringLiteral("  prices opened, fetch taken out, 1000/100: %1 (goal: at most 1.2)")
                 .arg(text(
                     ratios(without(large.open, large.fetch), without(small.open, small.fetch)))));
        line(QStringLiteral(
                 "  translations opened, fetch taken out, 1000/100: %1 (goal: at most 1.2)")
                 .arg(text(ratios(without(manyLanguages.open, manyLanguages.fetch),
                                  without(fewLanguages.open, fewLanguages.fetch)))));
    }
};

QTEST_MAIN(BenchMenuManagement)
#include "bench_menu_management.moc"

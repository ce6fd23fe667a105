#pragma once

// What the benchmarks of the menu editing screens share: a restaurant's menu of a given
// size in the backend, and the sizes measured in turns.

#include <cstdio>
#include <string>

#include "app_fixture.h"
#include "bench_spread.h"
#include "bench_wait.h"
#include "core/json/json.h"
#include "main.h"
#include "pages.h"

namespace menubench {

// `categories` categories of restaurant 1 and `products` products spread over them, with
// names that a search narrows: "Ürün 0001" in "Kategori 01".
inline void seedMenu(AppFixture& f, int categories, int products) {
    devserver::DataStore& store = f.server.store();
    Json& categoryList = store.collection("categories");
    categoryList = Json::array();
    for (int c = 0; c < categories; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "Kategori %02d", c + 1);
        categoryList.push_back(Json{{"id", c + 1},
                                    {"restaurant_id", 1},
                                    {"name", name},
                                    {"icon", "🥣"},
                                    {"is_active", c % 7 != 0},
                                    {"sort_order", c}});
    }
    Json& productList = store.collection("products");
    productList = Json::array();
    for (int p = 0; p < products; ++p) {
        char name[32];
        std::snprintf(name, sizeof name, "Ürün %04d", p + 1);
        productList.push_back(Json{{"id", p + 1},
                                   {"restaurant_id", 1},
                                   {"category_id", 1 + p % categories},
                                   {"name", name},
                                   {"description", "Günün yemeği"},
                                   {"details", "Ev yapımı"},
                                   {"price", std::to_string(20 + p % 50) + ".50"},
                                   {"is_available", p % 5 != 0},
                                   {"sort_order", p}});
    }
}

using bench::median;
using bench::waitFor;
using testing::pushPage;

// Measures with 20 products once, outside the figures (fonts, styles and the icon font are
// loaded then), and then with 100 and 1,000 in turn, `turns` times, so that a machine that
// slows down or speeds up during the run weighs on both sizes alike. `measure(products,
// samples)` adds one turn's samples and says whether it came out.
template <typename Samples, typename Measure>
bool takeTurns(int turns, Measure measure, Samples& small, Samples& large) {
    Samples warmUp;
    if (!measure(20, warmUp)) return false;
    for (int turn = 0; turn < turns; ++turn) {
        if (!measure(100, small) || !measure(1000, large)) return false;
    }
    return true;
}

}  // namespace menubench

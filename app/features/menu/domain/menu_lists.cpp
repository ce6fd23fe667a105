/*
 * Fetches categories and products side by side and turns both answers into lists, either throwing
 * or describing a failure.
 */
#include "features/menu/domain/menu_lists.h"

#include <exception>

#include "core/json/answer_list.h"
#include "core/network/api_client.h"
#include "core/network/settled_request.h"

namespace menuanswers {

QCoro::Task<MenuLists> loadMenuLists(std::shared_ptr<ApiClient> api) {
    // QCoro tasks start when created, so both requests are out before the first wait.
    QCoro::Task<Settled> categoriesRequest = settle(api->get(QStringLiteral("/categories")));
    QCoro::Task<Settled> productsRequest = settle(api->get(QStringLiteral("/products")));
    Settled categories = co_await categoriesRequest;
    Settled products = co_await productsRequest;
    // Checked only after both waits, so neither request is still running when this throws. If both
    // failed, the categories' failure wins.
    if (categories.failure) std::rethrow_exception(categories.failure);
    if (products.failure) std::rethrow_exception(products.failure);
    MenuLists lists;
    lists.categories = json::listFrom(std::move(categories.response->data), "categories");
    lists.products = json::listFrom(std::move(products.response->data), "products");
    co_return lists;
}

QCoro::Task<MenuListsLoad> loadMenuListsOrFailure(std::shared_ptr<ApiClient> api) {
    MenuListsLoad load;
    try {
        QCoro::Task<MenuLists> lists = loadMenuLists(std::move(api));
        load.lists = co_await std::move(lists);
    } catch (...) {
        // The lists stay empty arrays here, as the assignment was not reached.
        load.failure = describeFailure(std::current_exception());
    }
    co_return load;
}

}  // namespace menuanswers

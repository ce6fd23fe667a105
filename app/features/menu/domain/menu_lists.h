#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

#include "core/json/json.h"

class ApiClient;

namespace menuanswers {

// The restaurant's menu as the staff screens load it: every category and every product, in
// the order the backend sends them.
struct MenuLists {
    Json categories = Json::array();
    Json products = Json::array();
};

// GET "/categories" and GET "/products", sent at once and waited for together. Throws the
// first failure of the two (ApiException), or json::ShapeError when an answer cannot be
// read ("categories" and "products" missing read as empty lists).
QCoro::Task<MenuLists> loadMenuLists(std::shared_ptr<ApiClient> api);

// The lists, or why they could not be loaded, for a screen that shows the failure itself.
struct MenuListsLoad {
    MenuLists lists;
    QString failure;  // empty once both answers were read
};

// loadMenuLists(), with a failure described rather than thrown.
QCoro::Task<MenuListsLoad> loadMenuListsOrFailure(std::shared_ptr<ApiClient> api);

}  // namespace menuanswers

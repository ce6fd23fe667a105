#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "core/json/json.h"
#include "ui/lazy_column.h"
#include "ui/pull_to_refresh.h"

// The home's orders destination: a header with the counts per status, then the active and
// the closed orders under a tab bar. A change made in an order's sheet calls
// `onOrderChanged`; pulling either list runs `reload`.
class AdminOrdersTab : public QWidget {
    Q_OBJECT
public:
    AdminOrdersTab(const Json& activeOrders, const Json& closedOrders,
                   std::function<void()> onOrderChanged, PullToRefreshArea::Reload reload,
                   QWidget* parent = nullptr);

private:
    QWidget* _buildOrdersList(const Json& orders, bool active);
    QWidget* _buildOrderCard(const Json& order);

    std::function<void()> _onOrderChanged;
    PullToRefreshArea::Reload _reload;
    // The two lists' builders; members, so they go before the lists they build into.
    std::vector<std::unique_ptr<LazyColumn>> m_lazyColumns;
};

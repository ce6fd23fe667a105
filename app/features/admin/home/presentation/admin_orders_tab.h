#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "core/json/json.h"
#include "features/admin/home/domain/admin_home_rules.h"
#include "ui/lazy_column.h"
#include "ui/pull_to_refresh.h"

class QStackedWidget;

// The home's orders destination: a header with the counts per status, then the active and
// the closed orders under a tab bar. A change made in an order's sheet calls
// `onOrderChanged`; pulling either list runs `reload`. The lists are the home's own, read
// in place: the cards are built from them as they scroll in.
class AdminOrdersTab : public QWidget {
    Q_OBJECT
public:
    AdminOrdersTab(adminhome::SharedList activeOrders, adminhome::SharedList closedOrders,
                   std::function<void()> onOrderChanged, PullToRefreshArea::Reload reload,
                   QWidget* parent = nullptr);

private:
    void _buildOrdersList(const adminhome::SharedList& orders, bool active, QStackedWidget* pages);
    // Made under `parent`, the column it goes into.
    QWidget* _buildOrderCard(const adminhome::SharedList& orders, size_t index, QWidget* parent);

    std::function<void()> _onOrderChanged;
    PullToRefreshArea::Reload _reload;
    // The two lists' builders; members, so they go before the lists they build into.
    std::vector<std::unique_ptr<LazyColumn>> m_lazyColumns;
};

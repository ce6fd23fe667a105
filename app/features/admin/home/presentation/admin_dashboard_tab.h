#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "core/json/json.h"
#include "features/admin/home/domain/admin_home_rules.h"
#include "ui/pull_to_refresh.h"

class LazyColumn;

// The home's first destination: a welcome, four counters and the newest active orders. A
// tap on an order opens its sheet; a change made there calls `onOrderChanged`. Pulling the
// column runs `reload`.
class AdminDashboardTab : public QWidget {
    Q_OBJECT
public:
    AdminDashboardTab(const Json& tables, const Json& categories,
                      adminhome::SharedList activeOrders, std::function<void()> onOrderChanged,
                      PullToRefreshArea::Reload reload, QWidget* parent = nullptr);
    ~AdminDashboardTab() override;

private:
    // Made under `parent`, the column it goes into.
    QWidget* _buildOrderCard(const adminhome::SharedList& orders, size_t index, QWidget* parent);

    std::function<void()> _onOrderChanged;
    // Builds the order cards as they come into view; a member, so it goes before the column.
    std::unique_ptr<LazyColumn> m_lazyColumn;
};

#pragma once

#include <QWidget>

#include <functional>

#include "core/json/json.h"
#include "ui/pull_to_refresh.h"

// The home's first destination: a welcome, four counters and the newest active orders. A
// tap on an order opens its sheet; a change made there calls `onOrderChanged`. Pulling the
// column runs `reload`.
class AdminDashboardTab : public QWidget {
    Q_OBJECT
public:
    AdminDashboardTab(const Json& tables, const Json& categories, const Json& activeOrders,
                      std::function<void()> onOrderChanged, PullToRefreshArea::Reload reload,
                      QWidget* parent = nullptr);

private:
    QWidget* _buildOrderCard(const Json& order);

    std::function<void()> _onOrderChanged;
};

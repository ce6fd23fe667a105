#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "core/json/json.h"
#include "features/admin/home/domain/admin_home_rules.h"
#include "ui/pull_to_refresh.h"

class QLabel;
class RecordCards;

// The home's first destination: a welcome, four counters and the newest active orders. A
// tap on an order opens its sheet; a change made there calls `onOrderChanged`. Pulling the
// column runs `reload`. A refresh hands in the new lists: the counters change their figures
// and only the cards of changed orders are made again.
class AdminDashboardTab : public QWidget {
    Q_OBJECT
public:
    AdminDashboardTab(const Json& tables, const Json& categories,
                      adminhome::SharedList activeOrders, std::function<void()> onOrderChanged,
                      PullToRefreshArea::Reload reload, QWidget* parent = nullptr);
    ~AdminDashboardTab() override;

    void showLists(const Json& tables, const Json& categories, adminhome::SharedList activeOrders);
    // Order cards made since the tab was built.
    int cardsMade() const;

private:
    // Made under `parent`, the column it goes into.
    QWidget* _buildOrderCard(const Json& order, QWidget* parent);

    std::function<void()> _onOrderChanged;
    QLabel* m_totalTables = nullptr;
    QLabel* m_occupiedTables = nullptr;
    QLabel* m_activeOrders = nullptr;
    QLabel* m_categories = nullptr;
    QLabel* m_noOrders = nullptr;
    // Builds the order cards as they come into view; a member, so it goes before the column.
    std::unique_ptr<RecordCards> m_cards;
};

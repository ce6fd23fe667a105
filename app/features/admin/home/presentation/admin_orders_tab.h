#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/json/json.h"
#include "features/admin/home/domain/admin_home_rules.h"
#include "ui/pull_to_refresh.h"

class QLabel;
class QStackedWidget;
class QTabBar;
class RecordCards;

// The home's orders destination: a header with the counts per status, then the active and
// the closed orders under a tab bar. A change made in an order's sheet calls
// `onOrderChanged`; pulling either list runs `reload`. The lists are the home's own, read
// in place: the cards are built from them as they scroll in. A refresh hands in the new
// lists: the counts change their figures and only the cards of changed orders are made again,
// with the inner tab and each list's scroll position left where they were.
class AdminOrdersTab : public QWidget {
    Q_OBJECT
public:
    AdminOrdersTab(adminhome::SharedList activeOrders, adminhome::SharedList closedOrders,
                   std::function<void()> onOrderChanged, PullToRefreshArea::Reload reload,
                   QWidget* parent = nullptr);
    ~AdminOrdersTab() override;

    void showLists(adminhome::SharedList activeOrders, adminhome::SharedList closedOrders);
    // Order cards made since the tab was built.
    int cardsMade() const;

private:
    struct OrdersList {
        QWidget* empty = nullptr;
        std::unique_ptr<RecordCards> cards;
    };
    OrdersList _buildOrdersList(bool active, QStackedWidget* pages);
    // Made under `parent`, the column it goes into.
    QWidget* _buildOrderCard(const Json& order, QWidget* parent);

    std::function<void()> _onOrderChanged;
    PullToRefreshArea::Reload _reload;
    QLabel* m_activeCount = nullptr;
    QList<QPair<QString, QLabel*>> m_counters;  // status word, its figure
    QTabBar* m_tabs = nullptr;
    // The two lists; members, so their cards' builders go before the lists they build into.
    OrdersList m_active;
    OrdersList m_closed;
};

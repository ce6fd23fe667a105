#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/json/json.h"
#include "ui/state_pages.h"

class ApiClient;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class PullToRefreshArea;
class LazyColumn;
class KitchenOrderCard;

// What the kitchen's board runs on: the clock behind the served-order rule and the period
// of its refresh. Tests hand in a clock they move and a short period.
struct KitchenTiming {
    std::function<QDateTime()> now;
    std::chrono::milliseconds refreshPeriod{30000};
    static KitchenTiming standard();
};

// The kitchen's board at "/kitchen": one card per order still to work on, refreshed every
// 30 seconds, each moved one step forward (to preparing, to ready, to served) by its button.
class KitchenHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit KitchenHomeScreen(QWidget* parent = nullptr);
    explicit KitchenHomeScreen(KitchenTiming timing, QWidget* parent = nullptr);
    ~KitchenHomeScreen() override;

    // The timing of boards built without one (the route table's); tests set and reset it.
    static void setDefaultTiming(KitchenTiming timing);
    static void resetDefaultTiming();

    // One load of the board, awaited (the refresh icon's work).
    QCoro::Task<void> refresh();
    bool isRefreshTimerActive() const;
    // The orders the board shows, filtered and sorted.
    const QList<Json>& orders() const { return _orders; }
    // Cards built since the board was created; a refresh that changed nothing builds none.
    int cardsBuilt() const { return m_cardsBuilt; }

    // Named by the design; nothing calls them yet (the order cards use the rules of
    // kitchen/domain directly).
    static QString _getStatusText(const QString& status);
    static QColor _getStatusColor(const QString& status);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QCoro::Task<void> _loadOrders();
    QCoro::Task<void> _updateOrderStatus(qint64 orderId, QString status);
    void _showCardBusy(qint64 orderId, bool busy);
    QCoro::Task<void> _signOut();
    void _buildBody();
    void _showOrders(QList<Json> orders);
    KitchenOrderCard* _buildOrderCard(const Json& order);
    void startRefreshTimer();

    std::shared_ptr<ApiClient> _apiClient;
    QList<Json> _orders;
    bool _isLoading = true;
    std::optional<QString> _error;
    QTimer* _refreshTimer = nullptr;
    KitchenTiming m_timing;

    // The card of each order in _orders, null until it is built; a card is reused while its
    // order is unchanged.
    std::vector<QPointer<KitchenOrderCard>> m_cards;
    int m_cardsBuilt = 0;
    // The orders whose status change is out: their cards are busy until its outcome.
    QSet<qint64> m_changing;

    RefreshLogoutBar m_bar;
    QStackedWidget* m_body;
    LoadStatePages m_states;
    QWidget* m_emptyPage;
    QLabel* m_emptyText;
    PullToRefreshArea* m_listPage;
    QVBoxLayout* m_listLayout;
    // Builds the cards below the top as they scroll in; a member, so it goes before the list.
    std::unique_ptr<LazyColumn> m_lazyColumn;
};

#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

#include "core/json/json.h"
#include "features/admin/home/domain/admin_home_rules.h"
#include "ui/state_pages.h"

class AdminDashboardTab;
class AdminOrdersTab;
class AdminTablesTab;
class ApiClient;
class AppBar;
class QStackedWidget;
class QToolButton;

// The administrator's landing screen: a bottom navigation bar over the dashboard, the tables
// with their categories, the orders and the settings menu, each a widget of its own. One load
// fetches the four lists; every change made in a tab or in the order sheet ends in a reload.
// The first load shows the loading page and builds the tabs; a later one leaves them on screen
// while it fetches and then hands them the new lists, which change only what differs: the
// selected tab, the inner tabs and the scroll positions stay where the person left them.
class AdminHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminHomeScreen(QWidget* parent = nullptr);
    ~AdminHomeScreen() override;

    // The destinations of the bottom bar, in their order.
    enum Tab { dashboardTab = 0, tablesTab = 1, ordersTab = 2, settingsTab = 3 };

    int selectedTab() const { return _selectedIndex; }
    void selectTab(int index);
    bool isLoading() const { return _isLoading; }
    const Json& tables() const { return _tables; }
    const Json& tableCategories() const { return _categories; }
    const Json& activeOrders() const { return *_activeOrders; }
    const Json& closedOrders() const { return *_closedOrders; }

    // Reloads the four lists; never fails to its caller. True when they were read.
    QCoro::Task<bool> _loadData();

    // Order cards made since the home opened, on the dashboard and the orders tab.
    int cardsBuilt() const;

protected:
    void changeEvent(QEvent* event) override;
    // The content comes before the bottom bar in the Tab order, as it does on the screen.
    bool focusNextPrevChild(bool next) override;

private:
    void retranslate();
    // Builds the tabs of the lists afresh (the first load, a load after a failed first one),
    // and the settings too when `withSettings` (a change of language).
    void _rebuildTabs(bool withSettings);
    // Hands the lists to the tabs already built, or builds them.
    void _showLists();
    // Puts `views` in the place of the dashboard, tables and orders tabs.
    void _replaceDataTabs(const QList<QWidget*>& views);

    QCoro::Task<void> _signOut();

    int _selectedIndex = dashboardTab;
    bool _isLoading = true;
    bool _loaded = false;  // a load has read all four lists
    QString _loadFailure;  // what the last failed load said, for the tabs it left empty
    std::shared_ptr<ApiClient> _apiClient;
    Json _tables = Json::array();
    Json _categories = Json::array();
    // Shared with the dashboard and the orders tab, which build their cards from them.
    adminhome::SharedList _activeOrders = adminhome::sharedList(Json::array());
    adminhome::SharedList _closedOrders = adminhome::sharedList(Json::array());

    AppBar* m_appBar = nullptr;
    QToolButton* m_refreshButton = nullptr;
    QToolButton* m_logoutButton = nullptr;
    QStackedWidget* m_body = nullptr;
    LoadStatePages m_states;
    QStackedWidget* m_tabViews = nullptr;
    QList<QToolButton*> m_navButtons;
    // The tabs that show the lists; null while their place holds the load's failure.
    QPointer<AdminDashboardTab> m_dashboard;
    QPointer<AdminTablesTab> m_tablesView;
    QPointer<AdminOrdersTab> m_ordersView;
    QPointer<QWidget> m_settingsView;
    int m_cardsOfGoneTabs = 0;
};

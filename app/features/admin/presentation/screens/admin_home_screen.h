#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/json/json.h"

class ApiClient;
struct ApiResponse;
class AppBar;
class QStackedWidget;
class QToolButton;

// The administrator's landing screen: the dashboard, the tables with their categories and
// the orders, chosen from a bottom navigation bar. One load fetches the four lists; every
// change made here or in the order sheet ends in a reload.
class AdminHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit AdminHomeScreen(QWidget* parent = nullptr);
    ~AdminHomeScreen() override;

    // The destinations of the bottom bar, in their order.
    enum Tab { dashboardTab = 0, tablesTab = 1, ordersTab = 2 };

    int selectedTab() const { return _selectedIndex; }
    void selectTab(int index);
    bool isLoading() const { return _isLoading; }
    const Json& tables() const { return _tables; }
    const Json& tableCategories() const { return _categories; }
    const Json& activeOrders() const { return _activeOrders; }
    const Json& closedOrders() const { return _closedOrders; }

    // Reloads the four lists; never fails to its caller.
    QCoro::Task<void> _loadData();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void _showLoading();
    void _rebuildTabs();

    QWidget* _buildDashboard();
    QWidget* _buildOrders();
    QWidget* _buildOrdersList(const Json& orders, bool active);
    QWidget* _buildTablesAndCategories();
    QWidget* _buildTablesTab();
    QWidget* _buildCategoriesTab();
    QWidget* _buildOrderCard(const Json& order);
    void _openOrder(const Json& order);

    QCoro::Task<void> _signOut();

    QCoro::Task<void> _showAddTableDialog();
    QCoro::Task<void> _createTable(QString name, std::optional<qint64> categoryId);
    QCoro::Task<void> _showEditTableDialog(Json table);
    QCoro::Task<void> _updateTable(qint64 id, QString name, std::optional<qint64> categoryId);
    QCoro::Task<void> _deleteTable(qint64 id);
    QCoro::Task<void> _showBulkAddTableDialog();
    QCoro::Task<void> _createBulkTables(int start, int end, std::optional<qint64> categoryId);

    QCoro::Task<void> _showAddCategoryDialog();
    QCoro::Task<void> _createCategory(QString name);
    QCoro::Task<void> _showEditCategoryDialog(Json category);
    QCoro::Task<void> _updateCategory(qint64 id, QString name);
    QCoro::Task<void> _deleteCategory(qint64 id);

    // Sends one change and, once it has gone through, reloads the lists; a failure is shown
    // instead. True when the change went through and the home is still there.
    using Request = std::function<QCoro::Task<ApiResponse>()>;
    QCoro::Task<bool> _sendAndReload(Request send);
    // Asks before deleting the table or category at `path`, then deletes it and reloads.
    QCoro::Task<void> _confirmAndDelete(QString title, QString message, QString path);

    void _showError(const QString& failure);
    void _showMessage(const QString& text);

    int _selectedIndex = dashboardTab;
    bool _isLoading = true;
    std::shared_ptr<ApiClient> _apiClient;
    Json _tables = Json::array();
    Json _categories = Json::array();
    Json _activeOrders = Json::array();
    Json _closedOrders = Json::array();

    AppBar* m_appBar = nullptr;
    QToolButton* m_refreshButton = nullptr;
    QToolButton* m_logoutButton = nullptr;
    QStackedWidget* m_body = nullptr;
    QStackedWidget* m_tabViews = nullptr;
    QList<QToolButton*> m_navButtons;
};

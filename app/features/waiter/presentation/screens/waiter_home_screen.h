#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "core/json/json.h"
#include "ui/state_pages.h"

class ApiClient;
class LazyColumn;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class PullToRefreshArea;

// The waiter's home at "/waiter": the restaurant's tables as a grid of cards, each marked
// with the table's open order, filtered by table category. A card opens the table sheet,
// from which the waiter opens an order, adds and removes products and shows the bill.
// The waiter never changes an order's status, cancels it or closes its bill.
class WaiterHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit WaiterHomeScreen(QWidget* parent = nullptr);
    ~WaiterHomeScreen() override;

    // One reload of the five lists, awaited (the refresh icon's work).
    QCoro::Task<void> refresh();

    // What the screen holds, for the sheets it opens and for tests.
    const QList<Json>& tables() const { return _tables; }
    const QList<Json>& activeOrders() const { return _orders; }
    const QList<Json>& menuCategories() const { return _categories; }
    const QList<Json>& products() const { return _products; }
    const QList<Json>& tableCategories() const { return _tableCategories; }
    bool isLoading() const { return _isLoading; }

    QList<Json> _filteredTables() const;
    // The open order of a table, or null.
    const Json* _getOrderForTable(const Json& tableId) const;

    // Named by the design; nothing calls them yet (the table sheet uses the rules of
    // waiter/domain directly).
    static double _calculateOrderTotal(const Json& order);
    static double _parsePrice(const Json* value);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QCoro::Task<void> _loadData();
    void _buildBody();
    void _buildFilterRow();
    void _buildTableGrid();
    QWidget* _buildTableRow(const QList<Json>& tables, const QList<qsizetype>& shown, int row,
                            QWidget* grid);
    QWidget* _buildTableCard(const Json& table, QWidget* parent);
    void _chooseCategory(std::optional<Json> categoryId);
    bool _isSheetOpen() const;
    void _showTableBusy(QWidget* card, bool busy);
    QWidget* _tableCard(qint64 tableId) const;

    void _showTableBottomSheet(Json table, std::optional<Json> order);
    QCoro::Task<void> _createOrder(qint64 tableId);
    void _showProductSelectionModal(Json order);
    QCoro::Task<void> _addItemToOrder(qint64 orderId, qint64 productId);
    QCoro::Task<void> _updateItemQuantity(qint64 orderId, qint64 itemId, qint64 quantity);
    QCoro::Task<void> _removeItemFromOrder(qint64 orderId, qint64 itemId);
    // Says that a change whose answer was lost may have been made, and whether the lists
    // behind were read again.
    void _showUncertainChange();
    // One change of an open order's lines: one unit of a product added (target: the
    // product), a line's quantity set or the line removed (target: the line). It waits for
    // its outcome, then for the reload that shows it, and tells it.
    struct _OrderChange {
        enum class Kind { add, quantity, remove } kind;
        qint64 orderId = 0;
        qint64 target = 0;
        qint64 quantity = 0;
    };
    QCoro::Task<void> _changeOrder(_OrderChange change);
    void _showBillDialog(Json table, Json order);
    QCoro::Task<void> _signOut();

    std::shared_ptr<ApiClient> _apiClient;
    QList<Json> _tables;
    QList<Json> _orders;
    QList<Json> _categories;
    QList<Json> _products;
    QList<Json> _tableCategories;
    std::optional<Json> _selectedCategoryId;
    bool _isLoading = true;
    // The table whose order is being made: its card shows it and takes no tap meanwhile.
    std::optional<qint64> _creatingOrderFor;
    // The sheet the screen shows (the table sheet or the picker): one at a time.
    QPointer<QWidget> m_sheet;
    std::optional<QString> _error;

    RefreshLogoutBar m_bar;
    QStackedWidget* m_body;
    LoadStatePages m_states;
    QWidget* m_noTablesPage;
    QLabel* m_noTablesText;
    QWidget* m_tablesPage;
    QScrollArea* m_filterRow;
    QHBoxLayout* m_chips;
    QStackedWidget* m_tableArea;
    QWidget* m_noCategoryTablesPage;
    QLabel* m_noCategoryTablesText;
    PullToRefreshArea* m_gridPage;
    // Builds the grid's rows of tiles as they come into view; it watches the grid, so it
    // goes before the grid is replaced and before the screen's widgets.
    std::unique_ptr<LazyColumn> m_lazyGrid;
};

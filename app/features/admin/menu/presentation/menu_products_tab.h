#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/json/json.h"

class LazyColumn;
class QLabel;
class QLineEdit;
class QStackedWidget;
class PullToRefreshArea;
class ReorderableList;

// Menu management's products: the search field and, below it, the products that match.
// Without a query the rows can be dragged into another order; with one they cannot. The
// list (not its empty text) reloads by pulling. The screen holds the records and the query.
class MenuProductsTab : public QWidget {
    Q_OBJECT
public:
    explicit MenuProductsTab(QWidget* parent = nullptr);
    ~MenuProductsTab() override;

    // Shows `products` (already filtered by `query`) with prices in `currencySymbol`: the
    // rows in view and a screen ahead, the rest as the list scrolls.
    void setProducts(const Json& products, const QString& query, const QString& currencySymbol);
    // In place of the empty list's text while no load has read the products.
    void showLoadFailure(const QString& text);
    // Moves one row of the draggable list as it is (positions after the move).
    void moveRow(int from, int to);
    QLineEdit* searchField() const { return m_search; }
    // The draggable list while the query is empty; null otherwise.
    ReorderableList* list() const { return m_reorderable; }

    std::function<void(const QString& query)> onQueryChanged;
    std::function<void(int oldIndex, int newIndex)> onMove;
    std::function<void(const Json& product)> onEdit;
    std::function<void(const Json& product)> onDelete;
    std::function<QCoro::Task<void>()> onReload;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QWidget* buildRow(const Json& product, QWidget* parent);

    QLineEdit* m_search;
    QStackedWidget* m_pages;
    QLabel* m_empty;
    PullToRefreshArea* m_refresh;
    QWidget* m_holder;
    ReorderableList* m_reorderable = nullptr;
    std::unique_ptr<LazyColumn> m_searchColumn;
    Json m_products = Json::array();
    QString m_query;
    QString m_symbol;
};

#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

#include "core/json/json.h"
#include "ui/state_pages.h"

class ApiClient;
class ChangeOutcome;
class LazyColumn;
class QScrollArea;
class BottomSheet;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class PullToRefreshArea;

// The template browser: the backend's ready-made template categories, the sheet of one
// category's products, and the copies of a whole category or of one product into the
// restaurant's own menu. TemplateMenuScreen and TemplateMenuBody show it; only the body
// reloads by pulling.
class TemplateMenuView : public QWidget {
    Q_OBJECT
public:
    ~TemplateMenuView() override;

    bool isLoading() const { return _isLoading; }
    const QString& errorText() const { return _error; }
    QString currencyCode() const { return _currencyCode; }
    QString currencySymbol() const { return _currencySymbol; }

    // Loads the template categories and the restaurant's currency together; never fails to
    // its caller.
    QCoro::Task<void> _loadCategories();
    void _showCategoryProducts(const Json& category);
    QCoro::Task<void> _copyCategory(Json category);
    QCoro::Task<void> _copyProduct(Json product);

protected:
    TemplateMenuView(bool refreshable, QWidget* parent);
    void changeEvent(QEvent* event) override;

private:
    // The restaurant's own categories for a product copy, or the failure that kept them away.
    struct UserCategories {
        Json list = Json::array();
        QString failure;
    };
    QCoro::Task<UserCategories> _getUserCategories();

    void retranslate();
    void _rebuild();
    QWidget* _buildCategoryCard(const Json& category);
    QWidget* _buildProductTile(const Json& product);
    void _showError(const QString& failure);
    // Tells how a copy ended; true when it was made.
    QCoro::Task<bool> _copyMade(ChangeOutcome outcome);

    std::shared_ptr<ApiClient> _apiClient;
    bool _refreshable;
    bool _isLoading = true;
    QString _error;
    Json _categories = Json::array();
    QString _currencyCode = QStringLiteral("TRY");
    QString _currencySymbol = QStringLiteral("₺");
    QPointer<BottomSheet> m_sheet;

    QStackedWidget* m_pages = nullptr;
    LoadStatePages m_states;
    QLabel* m_emptyText = nullptr;
    QWidget* m_listPage = nullptr;
    PullToRefreshArea* m_refreshArea = nullptr;
    QVBoxLayout* m_list = nullptr;
    QScrollArea* m_listArea = nullptr;
    // Builds the category cards as they come into view; goes before the cards it made.
    std::unique_ptr<LazyColumn> m_lazy;
};

// The template browser as the third tab of menu management, which pulls to reload.
class TemplateMenuBody : public TemplateMenuView {
    Q_OBJECT
public:
    explicit TemplateMenuBody(QWidget* parent = nullptr);
};

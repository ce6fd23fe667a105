#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/json/json.h"
#include "core/network/change_outcome.h"
#include "ui/settings_page.h"

class ApiClient;
class BottomSheet;
class BusyButton;
class MenuCategoriesTab;
class MenuCategoryForm;
class MenuProductForm;
class MenuProductsTab;
class QStackedWidget;
class QTabBar;
class QToolButton;
class TemplateMenuBody;

namespace menuwidgets {
class FloatingAddButton;
}

// The administrator's menu editor, pushed as a page by the settings menu: the categories,
// the products and the template menus in three tabs. The categories and the products are
// reloaded whenever one of their tabs is chosen, after every change and on request; the
// app bar's actions and the add button follow the chosen tab.
class MenuManagementScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit MenuManagementScreen(QWidget* parent = nullptr);
    ~MenuManagementScreen() override;

    enum Tab { categoriesTab = 0, productsTab = 1, templatesTab = 2 };

    int selectedTab() const;
    void selectTab(int index);
    bool isLoading() const { return _isLoading; }
    // How many loads have ended (tests wait for the next one).
    int finishedLoads() const { return m_finishedLoads; }
    const Json& categories() const { return _categories; }
    const Json& products() const { return _products; }
    const Json& filteredProducts() const { return _filteredProducts; }
    QString searchQuery() const { return _searchQuery; }
    QString currencyCode() const { return _currencyCode; }
    QString currencySymbol() const { return _currencySymbol; }

    MenuCategoriesTab* categoriesView() const { return m_categoriesTab; }
    MenuProductsTab* productsView() const { return m_productsTab; }
    TemplateMenuBody* templatesView() const { return m_templatesTab; }

    // Loads the categories, the products and the currency together; never fails to its
    // caller. True when they were read.
    QCoro::Task<bool> _load();

    void _showCategoryForm(std::optional<Json> category = std::nullopt);
    void _showProductForm(std::optional<Json> product = std::nullopt);
    QCoro::Task<void> _deleteCategory(qint64 id);
    QCoro::Task<void> _deleteProduct(qint64 id);
    QCoro::Task<void> _deleteAfterAsking(QString title, QString question, QString path);
    QCoro::Task<void> _showDeleteAllConfirmation();
    QCoro::Task<void> _showBulkPriceUpdateDialog();

protected:
    void retranslate() override;
    QCoro::Task<void> load() override;

private:
    void _onTabChanged(int index);
    void _updateActions();
    void _filterProducts();
    static QString _getCurrencySymbol(const QString& code);
    void _showLists();
    void _showBody();

    QCoro::Task<void> _moveCategory(int oldIndex, int target);
    QCoro::Task<void> _moveProduct(int oldIndex, int target);
    QCoro::Task<void> _sendReorder(QString path, Json body);
    QCoro::Task<void> _saveProduct(QPointer<MenuProductForm> form);
    QCoro::Task<void> _saveCategory(QPointer<MenuCategoryForm> form);
    // Ends a category or product save in its form: done closes it and reloads; refused keeps
    // it with what was typed; uncertain reloads and keeps it, unless the save `created` a
    // record that `heldAfterReload` finds in the lists read again.
    QCoro::Task<void> _endSave(ChangeOutcome outcome, QPointer<QWidget> form,
                               QPointer<BusyButton> button, bool created,
                               std::function<bool()> heldAfterReload);
    QCoro::Task<void> _pickPhoto(QPointer<MenuProductForm> form);
    QCoro::Task<void> _delete(QString path);

    void _showFailure(const QString& failure);

    std::shared_ptr<ApiClient> _apiClient;
    bool _isLoading = true;
    bool _loaded = false;  // a load has read the lists
    QString _loadFailure;  // what the last failed load said
    QString _searchQuery;
    Json _categories = Json::array();
    Json _products = Json::array();
    Json _filteredProducts = Json::array();
    QString _currencyCode = QStringLiteral("TRY");
    QString _currencySymbol = QStringLiteral("₺");

    QToolButton* m_bulkPriceButton = nullptr;
    QToolButton* m_deleteAllButton = nullptr;
    QTabBar* _tabCtrl = nullptr;
    QStackedWidget* m_tabs = nullptr;
    MenuCategoriesTab* m_categoriesTab = nullptr;
    MenuProductsTab* m_productsTab = nullptr;
    TemplateMenuBody* m_templatesTab = nullptr;
    menuwidgets::FloatingAddButton* m_addButton = nullptr;
    int m_finishedLoads = 0;
};

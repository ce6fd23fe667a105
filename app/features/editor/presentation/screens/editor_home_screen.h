#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/json/json.h"
#include "core/network/change_outcome.h"
#include "ui/state_pages.h"

class ApiClient;
class AppBar;
class AppDialog;
class AppLocalizations;
class EditorCategoriesTab;
class EditorCategoryDialog;
class EditorProductDialog;
class EditorProductsTab;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SettingsPage;

// The editor's home at "/editor": the menu's categories and products in two tabs kept side
// by side, a floating add button for the shown tab, a refresh icon and a menu that opens the
// template menus and the bulk price page (the lists reload when either closes) or signs out.
class EditorHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit EditorHomeScreen(QWidget* parent = nullptr);
    ~EditorHomeScreen() override;

    // The pages behind the menu's "templates" and "bulk_price" entries; an entry without a
    // page is disabled. Set once at start-up by whoever builds those pages.
    using PageFactory = std::function<SettingsPage*()>;
    static void setMenuPages(PageFactory templates, PageFactory bulkPrice);

    // Reloads both lists, awaited (the refresh icon's work).
    QCoro::Task<void> reload();

    int selectedIndex() const { return _selectedIndex; }
    void selectTab(int index);
    bool isLoading() const { return _isLoading; }
    const Json& categories() const { return _categories; }
    const Json& products() const { return *_products; }
    // The loading and failure pages in place of the tabs.
    const LoadStatePages& states() const { return m_states; }

protected:
    void changeEvent(QEvent* event) override;
    // The lists, then the add button over them, then the bottom bar, as on the screen.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void _buildBody();
    void _buildCategories();
    void _buildProducts();
    void placeAddButton();
    // A message in the plain bar.
    void showMessage(const QString& text);

    // True when the lists were read.
    QCoro::Task<bool> _loadData();
    QCoro::Task<void> _reorderCategories(int oldIndex, int newIndex);
    QCoro::Task<void> _toggleCategoryActive(Json id, bool value);
    void _showCategoryDialog(const Json* category = nullptr);
    QCoro::Task<void> _saveCategory(QPointer<EditorCategoryDialog> dialog, Json id);
    // Ends a category's or a product's save in its dialog: done closes it and reloads;
    // refused keeps it with what was typed (and reloads when an `edited` record moved on);
    // uncertain reloads and keeps it, unless `madeAfterReload` finds the new record in the
    // lists read again.
    QCoro::Task<void> _endSave(ChangeOutcome outcome, QPointer<AppDialog> dialog, bool edited,
                               std::function<void(bool)> setSaving,
                               std::function<bool()> madeAfterReload);
    QCoro::Task<void> _deleteCategory(Json id);
    // The product actions (editor_home_products.cpp).
    QCoro::Task<void> _toggleProductAvailability(Json id, bool value);
    void _showProductDialog(const Json* product = nullptr);
    QCoro::Task<void> _saveProduct(QPointer<EditorProductDialog> dialog, Json id);
    QCoro::Task<void> _deleteProduct(Json id);
    QCoro::Task<void> _deleteRecord(QString dialogName, QString title, QString message,
                                    QString path, QString (AppLocalizations::*deleted)() const);
    void _openPage(const PageFactory& factory);
    QCoro::Task<void> _signOut();

    std::shared_ptr<ApiClient> _apiClient;
    int _selectedIndex = 0;
    bool _isLoading = true;
    std::optional<QString> _error;
    Json _categories = Json::array();
    // Shared with the products tab, which builds its cards from it as the list scrolls.
    std::shared_ptr<Json> _products = std::make_shared<Json>(Json::array());
    // Products whose availability request is still running: their switch takes no taps.
    QSet<QString> m_togglingProducts;

    AppBar* m_appBar;
    QToolButton* m_refreshButton;
    QToolButton* m_menuButton;
    QMenu* m_menu;
    QAction* m_templatesAction;
    QAction* m_bulkPriceAction;
    QAction* m_logoutAction;
    QStackedWidget* m_body;
    LoadStatePages m_states;
    QStackedWidget* m_tabs;
    EditorCategoriesTab* m_categoriesTab;
    EditorProductsTab* m_productsTab;
    QList<QToolButton*> m_navButtons;
    QToolButton* m_addButton;
};

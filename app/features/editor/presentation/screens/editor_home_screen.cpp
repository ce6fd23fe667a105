/*
 * Holds the categories and products in memory, loads both together from the backend and hands them
 * to two tabs that lay them out. What the tabs, the app bar and the dialogs ask for arrives here
 * as coroutines: each sends a request, then either corrects the held record and its card or loads
 * both lists again through _loadData(). _buildBody() chooses between the loading page, the failure
 * page and the tabs from _isLoading and _error. The screen can be destroyed during a wait, so code
 * that touches it after one first checks a QPointer taken before the wait.
 */
#include "features/editor/presentation/screens/editor_home_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants/constants.h"
#include "core/di/injection.h"
#include "core/json/answer_list.h"
#include "core/network/api_client.h"
#include "core/services/stored_sign_in.h"
#include "core/theme/app_theme.h"
#include "features/editor/domain/editor_rules.h"
#include "features/editor/presentation/widgets/editor_categories_tab.h"
#include "features/editor/presentation/widgets/editor_dialogs.h"
#include "features/editor/presentation/widgets/editor_products_tab.h"
#include "features/floor/domain/service_floor.h"
#include "features/menu/domain/menu_changes.h"
#include "features/menu/domain/menu_lists.h"
#include "features/menu/domain/menu_rules.h"
#include "features/menu/presentation/bulk_price_screen.h"
#include "features/menu/presentation/template_menu_screen.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "router/app_router.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/reorderable_list.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"
#include "ui/state_pages.h"
#include "ui/styling.h"
#include "ui/tab_order.h"
#include "ui/widgets.h"

namespace {

// The pages the editor's menu opens: the template menus and the bulk price change of the
// administration, built in the page stack they go on. Tests may put other pages in their place
// (setMenuPages).
EditorHomeScreen::PageFactory& templatesPage() {
    // One factory for the whole process, made on the first call and returned by reference so that
    // setMenuPages() can overwrite it. The navigator is asked for only when the lambda runs, which
    // is when the page is opened.
    static EditorHomeScreen::PageFactory factory = [] {
        return new TemplateMenuScreen(AppRouter::router()->navigator());
    };
    return factory;
}

// Held apart from the templates factory, so that either menu entry can be replaced or emptied on
// its own.
EditorHomeScreen::PageFactory& bulkPricePage() {
    static EditorHomeScreen::PageFactory factory = [] {
        return new BulkPriceScreen(AppRouter::router()->navigator());
    };
    return factory;
}

}  // namespace

// Applies to the process, not to one screen. An empty factory is allowed: its menu entry is
// disabled and _openPage() does nothing. A screen that is already built takes over the enabled
// state at its next retranslate().
void EditorHomeScreen::setMenuPages(PageFactory templates, PageFactory bulkPrice) {
    templatesPage() = std::move(templates);
    bulkPricePage() = std::move(bulkPrice);
}

// Builds the widgets with empty texts and connects them before the first load. The order matters
// at the end: retranslate() and _buildBody() use nearly every member made above them.
EditorHomeScreen::EditorHomeScreen(QWidget* parent)
    : QWidget(parent), _apiClient(getIt.get<ApiClient>()) {
    setObjectName(QStringLiteral("editorHomeScreen"));
    // A plain QWidget subclass does not paint a style sheet's background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_appBar = new AppBar(QString(), this);
    m_refreshButton =
        m_appBar->addAction(QStringLiteral("refresh"), QString(), QStringLiteral("refreshButton"));
    ui::setActionText(m_refreshButton, &AppLocalizations::refresh);
    m_menuButton =
        m_appBar->addAction(QStringLiteral("more_vert"), QString(), QStringLiteral("menuButton"));
    ui::setActionText(m_menuButton, &AppLocalizations::moreOptions);
    // A press opens the menu at once; the button has no action of its own.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    // Qt draws a small arrow on a button that has a menu; the icon already says so, and the arrow
    // would take room beside it.
    m_menuButton->setStyleSheet(
        QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(QStringLiteral("editorMenu"));
    m_templatesAction = m_menu->addAction(
        icons::icon(QStringLiteral("library_add"), &ColourRoles::accentPurple, 20), QString());
    m_templatesAction->setObjectName(QStringLiteral("templatesAction"));
    m_templatesAction->setData(QStringLiteral("templates"));
    m_bulkPriceAction = m_menu->addAction(
        icons::icon(QStringLiteral("price_change"), &ColourRoles::success, 20), QString());
    m_bulkPriceAction->setObjectName(QStringLiteral("bulkPriceAction"));
    m_bulkPriceAction->setData(QStringLiteral("bulk_price"));
    m_menu->addSeparator();
    m_logoutAction = m_menu->addAction(
        icons::icon(QStringLiteral("logout"), &ColourRoles::danger, 20), QString());
    m_logoutAction->setObjectName(QStringLiteral("logoutAction"));
    m_logoutAction->setData(QStringLiteral("logout"));
    m_menuButton->setMenu(m_menu);
    column->addWidget(m_appBar);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("editorBody"));
    // The failure in place of the tabs, over a retry: the lists that did not load are not
    // shown as empty ones.
    m_states = LoadStatePages::addTo(m_body);
    m_states.errorText->setFont(AppTheme::font(15));
    // The editor's failure reads larger and is padded 24 round but at its foot, where the
    // shared page's gap before the retry makes up the rest.
    styling::setStyleSheet(m_states.errorText, [=] {
        return QStringLiteral("color: %1; padding: 24px 24px 8px 24px;")
            .arg(AppTheme::colours().danger.name().toUpper());
    });
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited, so the slot can return while the load waits.
    connect(m_states.retryButton, &QPushButton::clicked, this, [this] { _loadData(); });
    m_states.retryButton->setCursor(Qt::PointingHandCursor);

    m_tabs = new QStackedWidget(m_body);
    m_tabs->setObjectName(QStringLiteral("editorTabs"));
    m_categoriesTab = new EditorCategoriesTab(m_tabs);
    m_productsTab = new EditorProductsTab(m_tabs);
    // The order fixes the indexes used elsewhere: 0 is categories and 1 is products, in the
    // navigation buttons, in their labels and icons, and in what the add button opens.
    m_tabs->addWidget(m_categoriesTab);
    m_tabs->addWidget(m_productsTab);
    m_body->addWidget(m_tabs);
    column->addWidget(m_body, 1);

    auto* nav = new QFrame(this);
    nav->setObjectName(QStringLiteral("bottomNavigationBar"));
    nav->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(nav, [=, this] {
        return QStringLiteral(
                   "QFrame#bottomNavigationBar { background: %1; border-top: 1px solid %2; }")
            .arg(AppTheme::colours().surfaceSheet.name(), AppTheme::colours().outlineSlate.name());
    });
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(8, 6, 8, 6);
    navRow->setSpacing(4);
    const QStringList navNames = {QStringLiteral("categoriesNavButton"),
                                  QStringLiteral("productsNavButton")};
    for (int i = 0; i < navNames.size(); ++i) {
        QToolButton* button = ui::navButton(navNames[i], nav);
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        connect(button, &QToolButton::clicked, this, [this, i] { selectTab(i); });
        navRow->addWidget(button);
        m_navButtons.append(button);
    }
    column->addWidget(nav);

    // A child of the screen that is in no layout, so that it can float over the lists;
    // placeAddButton() gives it its position.
    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setIcon(icons::icon(QStringLiteral("add"), &ColourRoles::onColour, 28));
    m_addButton->setIconSize(QSize(28, 28));
    m_addButton->setFixedSize(56, 56);
    m_addButton->setCursor(Qt::PointingHandCursor);
    ui::setActionText(m_addButton, &AppLocalizations::add);
    styling::setStyleSheet(m_addButton, [=] {
        return QStringLiteral(
                   "QToolButton { background: %1; border: none; border-radius: 16px; }"
                   "QToolButton:hover, QToolButton:focus { background: %2; }")
            .arg(AppTheme::colours().accent.name(), AppTheme::colours().accent.darker(115).name());
    });

    connect(m_refreshButton, &QToolButton::clicked, this, [this] { _loadData(); });
    connect(m_templatesAction, &QAction::triggered, this, [this] { _openPage(templatesPage()); });
    connect(m_bulkPriceAction, &QAction::triggered, this, [this] { _openPage(bulkPricePage()); });
    connect(m_logoutAction, &QAction::triggered, this, [this] { _signOut(); });
    // The tab is read at the click, not when connecting, so one button serves both lists. Called
    // without an argument, the dialogs open for a new record.
    connect(m_addButton, &QToolButton::clicked, this, [this] {
        if (_selectedIndex == 0)
            _showCategoryDialog();
        else
            _showProductDialog();
    });

    connect(m_categoriesTab, &EditorCategoriesTab::moveRequested, this,
            [this](int oldIndex, int newIndex) { _reorderCategories(oldIndex, newIndex); });
    // The handlers take the id by value. A coroutine keeps its parameters as they were declared,
    // so a reference to the signal's argument would dangle after the first wait.
    connect(m_categoriesTab, &EditorCategoriesTab::activeToggled, this,
            [this](const Json& id, bool value) { _toggleCategoryActive(id, value); });
    // The pointer is to the signal's argument; _showCategoryDialog() copies the id out of it
    // before returning, and the later save uses that copy.
    connect(m_categoriesTab, &EditorCategoriesTab::editRequested, this,
            [this](const Json& category) { _showCategoryDialog(&category); });
    connect(m_categoriesTab, &EditorCategoriesTab::deleteRequested, this,
            [this](const Json& id) { _deleteCategory(id); });
    connect(m_productsTab, &EditorProductsTab::availabilityToggled, this,
            [this](const Json& id, bool value) { _toggleProductAvailability(id, value); });
    connect(m_productsTab, &EditorProductsTab::editRequested, this,
            [this](const Json& product) { _showProductDialog(&product); });
    connect(m_productsTab, &EditorProductsTab::deleteRequested, this,
            [this](const Json& id) { _deleteProduct(id); });

    // _loadData() runs up to its first wait inside this call, so the loading page is already
    // chosen when the constructor returns.
    retranslate();
    _buildBody();
    _loadData();
}

EditorHomeScreen::~EditorHomeScreen() = default;

// The add button and the bottom bar are offered to the tab order first, in that sequence; Qt's own
// order decides when that step does not take the key. The bar has no member of its own and is
// reached through its first button.
bool EditorHomeScreen::focusNextPrevChild(bool next) {
    QWidget* bar = m_navButtons.isEmpty() ? nullptr : m_navButtons.first()->parentWidget();
    return taborder::step(this, {m_addButton, bar}, next) || QWidget::focusNextPrevChild(next);
}

// While a load runs or after one has failed the cards are left alone, because the next successful
// load builds them again in the new language.
void EditorHomeScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The product counts of the category cards are in the language's words.
        if (!_isLoading && !_error)
            m_categoriesTab->showCategories(_categories, editor::ProductCounts(*_products), false);
    }
    QWidget::changeEvent(event);
}

// No layout moves the add button, so each change of size has to place it again.
void EditorHomeScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

void EditorHomeScreen::placeAddButton() {
    // Above the bottom bar, at the trailing edge.
    const QRect body = m_body->geometry();
    // QRect::right() is left plus width minus 1. For a body at x 0 and 400 wide it is 399, so the
    // 56 wide button goes to 399 - 16 - 56 = 327. Read from right to left, it goes to 0 + 16 = 16.
    const int x = layoutDirection() == Qt::RightToLeft ? body.left() + 16
                                                       : body.right() - 16 - m_addButton->width();
    m_addButton->move(x, body.bottom() - 16 - m_addButton->height());
    // Keeps the button above its sibling m_body, which covers the same area and would otherwise be
    // able to hide it.
    m_addButton->raise();
}

// Writes what depends on the language, and also the enabled menu entries and the selected
// navigation button. That is why selectTab() calls it too, and not only the constructor and a
// language change.
void EditorHomeScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    m_appBar->setTitle(l10n->menuEditor());
    m_templatesAction->setText(l10n->templateMenus());
    m_bulkPriceAction->setText(l10n->bulkPrice());
    m_logoutAction->setText(l10n->logout());
    m_states.retryButton->setText(l10n->retry());
    // An entry whose factory is empty is greyed out instead of opening nothing.
    m_templatesAction->setEnabled(static_cast<bool>(templatesPage()));
    m_bulkPriceAction->setEnabled(static_cast<bool>(bulkPricePage()));
    // Both lists follow the order of m_navButtons; a new tab needs an entry at the same place in
    // each.
    const QStringList labels = {l10n->categories(), l10n->products()};
    const QStringList iconNames = {QStringLiteral("category"), QStringLiteral("restaurant_menu")};
    ui::showNavButtons(m_navButtons, _selectedIndex, labels, iconNames);
}

// An index without a navigation button is ignored: with two buttons only 0 and 1 are taken.
// _selectedIndex has to be set before retranslate(), which marks the selected button from it.
void EditorHomeScreen::selectTab(int index) {
    if (index < 0 || index >= m_navButtons.size()) return;
    _selectedIndex = index;
    m_tabs->setCurrentIndex(index);
    retranslate();
}

// Ends when the load has ended, whether it worked or not. The result is not passed on; a failure
// is seen on the page itself.
QCoro::Task<void> EditorHomeScreen::reload() {
    co_await _loadData();
}

// Has to be called after each change of _isLoading or _error, as nothing else switches the page.
// Loading is tested first and so wins over an error.
void EditorHomeScreen::_buildBody() {
    if (_isLoading) {
        m_states.showLoading();
    } else if (_error) {
        m_states.showError(*_error);
    } else {
        m_body->setCurrentWidget(m_tabs);
    }
    // Nothing is added to lists that are not shown: a category added then could be one that
    // is there already.
    m_addButton->setVisible(m_body->currentWidget() != m_states.errorPage);
    placeAddButton();
}

// The counts on the category cards come from the products, so _products must already hold the new
// list. One ProductCounts is built for the whole list, instead of a pass over the products for
// each card.
void EditorHomeScreen::_buildCategories() {
    m_categoriesTab->showCategories(_categories, editor::ProductCounts(*_products));
}

// Showing the products anew would lose the busy mark of a switch whose request still runs, so the
// marks are put back here. If product 7 is being switched while a deletion reloads the lists, its
// key is still in m_togglingProducts; the new record with that id is found and its switch is shown
// busy, with the state that record holds.
void EditorHomeScreen::_buildProducts() {
    m_productsTab->showProducts(_products, _categories);
    for (const QString& key : std::as_const(m_togglingProducts)) {
        for (const Json& product : std::as_const(*_products)) {
            const Json* id = json::member(product, "id");
            if (id && json::asReceived(*id) == key)
                m_productsTab->setAvailabilityShown(
                    *id, editor::switchValue(product, "is_available"), true);
        }
    }
}

void EditorHomeScreen::showMessage(const QString& text) {
    SnackBar bar;
    bar.text = text;
    showSnackBar(this, bar);
}

// ---- loading

QCoro::Task<bool> EditorHomeScreen::_loadData() {
    // The result is true only when both lists arrived and the screen still exists. A caller that
    // goes on using the screen after this wait needs its own guard, since false stands for a
    // failed load as well as for a destroyed screen.
    QPointer<EditorHomeScreen> self(this);
    // The state is set and shown before the wait, and an earlier error is dropped, so a retry
    // replaces the failure page with the loading page at once.
    _isLoading = true;
    _error.reset();
    _buildBody();
    // A share of the client held by the coroutine keeps it alive until the answer comes, even if
    // the screen and its own share are gone by then.
    const std::shared_ptr<ApiClient> api = _apiClient;
    // A value under "categories" or "products" that is not a list fails the whole load.
    QCoro::Task<menuanswers::MenuListsLoad> load = menuanswers::loadMenuListsOrFailure(api);
    menuanswers::MenuListsLoad loaded = co_await std::move(load);
    QString failure = loaded.failure;
    // From here on members are written, so nothing may come before this check that touches the
    // screen.
    if (!self) co_return false;

    // Cleared on success and on failure alike; left set, it would keep _buildBody() on the loading
    // page.
    _isLoading = false;
    if (failure.isEmpty()) {
        _categories = std::move(loaded.lists.categories);
        // A new list, not the old one changed: the products tab compares the two.
        _products = std::make_shared<Json>(std::move(loaded.lists.products));
        // Built only now that both lists are replaced: the category cards need the product counts,
        // and the products tab is given the categories.
        _buildCategories();
        _buildProducts();
    } else {
        // The lists stay in memory but are not shown; the refresh icon tries again.
        _error = FIXED_TURKISH("Veri yüklenemedi: ") + failure;
    }
    // The tabs are filled before they come back into view, so the old cards do not show in
    // between.
    _buildBody();
    co_return failure.isEmpty();
}

// ---- categories

QCoro::Task<void> EditorHomeScreen::_reorderCategories(int oldIndex, int newIndex) {
    // The move is made in the list and on screen before the backend is asked, so the card stays
    // where it was dropped. Only an order that was not confirmed costs a reload.
    QPointer<EditorHomeScreen> self(this);
    if (oldIndex < 0 || oldIndex >= int(_categories.size())) co_return;
    // The insertion below happens after the card was taken out, so it needs the index the card
    // ends at. With A B C D, oldIndex 0 and target 2, erasing leaves B C D and inserting at 2
    // gives B C A D.
    const int target = ReorderableList::finalIndex(oldIndex, newIndex);
    if (target < 0 || target >= int(_categories.size())) co_return;
    // Copied out first, because erase() destroys the element.
    Json moved = _categories[oldIndex];
    _categories.erase(_categories.begin() + oldIndex);
    _categories.insert(_categories.begin() + target, std::move(moved));
    m_categoriesTab->moveCard(oldIndex, target);
    // The whole list goes, also when a card was dropped where it was.
    const Json body = editor::reorderBody(_categories);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString path = QStringLiteral("/categories/reorder");
    const ChangeOutcome outcome = co_await api->post(path, body);
    if (!self) co_return;
    // No message: the backend's order simply comes back (an order sent twice is the same
    // order).
    const bool done =
        outcome.match([](const ApiResponse&) { return true; }, [](const auto&) { return false; },
                      [](const auto&) { return false; });
    // A refusal and an uncertain answer are treated alike: both lists are read again, which undoes
    // the move if the backend did not make it. Nothing of the screen is used after this wait, so
    // no further check follows.
    if (!done) co_await _loadData();
}

QCoro::Task<void> EditorHomeScreen::_toggleCategoryActive(Json id, bool value) {
    // The new value goes into the held record before the request. Success then leaves everything
    // as it is, a refusal puts the old value back, and a record that moved on or an uncertain
    // answer loads the lists again.
    QPointer<EditorHomeScreen> self(this);
    const int index = editor::indexOfId(_categories, id);
    // What the switch showed, kept whole: a category without "is_active" gets the key back
    // out of its record, and so shows on again.
    std::optional<Json> previous;
    if (index >= 0) {
        const Json& category = _categories[index];
        // Null stands for a missing key. A key that was really null is erased later as well, which
        // shows the same, since switchValue() counts both as on. With no such category, previous
        // stays empty and nothing is put back.
        previous = category.contains("is_active") ? category["is_active"] : Json();
        _categories[index]["is_active"] = value;
    }
    const std::shared_ptr<ApiClient> api = _apiClient;
    Json body = Json::object();
    // Only this one field is sent; the name and the icon are not part of the request.
    body["is_active"] = value;
    const QString path =
        QStringLiteral("/categories/") + ApiConstants::segment(json::asReceived(id));
    const ChangeOutcome outcome = co_await api->put(path, body);
    if (!self) co_return;
    enum class Next { done, putBack, reload, uncertain };
    QString refusal;
    const Next next =
        outcome.match([](const ApiResponse&) { return Next::done; },
                      [&refusal](const auto& refused) {
                          // Kept for the message, which is shown after the match, in the two
                          // branches that follow a refusal.
                          refusal = refused.description();
                          // Gone or changed meanwhile: the lists show what the backend holds.
                          return refused.recordMovedOn() ? Next::reload : Next::putBack;
                      },
                      [](const auto&) { return Next::uncertain; });
    switch (next) {
        case Next::done:
            co_return;
        case Next::putBack:
            // Leaves the switch for the code below it, which restores the record; the other three
            // cases return.
            break;
        case Next::reload:
            showPlainFailure(this, FIXED_TURKISH("Güncellenemedi: ") + refusal);
            co_await _loadData();
            co_return;
        case Next::uncertain: {
            // The backend may have switched the category: the lists show what it holds.
            const bool read = co_await _loadData();
            // The reload was a second wait, so the screen is checked again. The notice depends on
            // whether the lists could be read.
            if (self) save_outcome::showUncertain(this, save_outcome::reloaded(read));
            co_return;
        }
    }
    // Looked up again because the list may have been reordered or replaced during the wait, and
    // the old index could now be another category.
    const int now = editor::indexOfId(_categories, id);
    if (now >= 0 && previous) {
        if (previous->is_null())
            _categories[now].erase("is_active");
        else
            _categories[now]["is_active"] = *previous;
    }
    // Taken from the restored record when there is one, otherwise the opposite of what was asked
    // for. A category without "is_active" that was switched off held false during the request;
    // after a refusal the key is erased, switchValue() gives true and the card shows on.
    const bool shown = now >= 0 ? editor::switchValue(_categories[now], "is_active") : !value;
    m_categoriesTab->setActiveShown(id, shown);
    showPlainFailure(this, FIXED_TURKISH("Güncellenemedi: ") + refusal);
}

// A null category opens the dialog for a new one. The id stays null then, and _saveCategory() does
// not use it because the dialog says it is new.
void EditorHomeScreen::_showCategoryDialog(const Json* category) {
    auto* dialog = new EditorCategoryDialog(this, category);
    const Json id =
        category && category->is_object() && category->contains("id") ? (*category)["id"] : Json();
    // The dialog can be closed and deleted while a save waits, so the save gets a pointer that
    // turns null. The connection stays for further tries, as a refused save leaves the dialog
    // open.
    QPointer<EditorCategoryDialog> guard(dialog);
    connect(dialog, &EditorCategoryDialog::saveRequested, this,
            [this, guard, id] { _saveCategory(guard, id); });
}

QCoro::Task<void> EditorHomeScreen::_saveCategory(QPointer<EditorCategoryDialog> dialog, Json id) {
    QPointer<EditorHomeScreen> self(this);
    if (!dialog) co_return;
    // What was typed is read before the first wait, while the dialog certainly exists. The name is
    // needed again afterwards, to find the new category in a reloaded list.
    const QString name = dialog->name();
    Json body = Json::object();
    body["name"] = json::toStd(name);
    body["icon"] = json::toStd(dialog->icon());
    const bool isNew = dialog->isNew();
    dialog->setSaving(true);
    const std::shared_ptr<ApiClient> api = _apiClient;
    // No id means a new record; an edited one is named by its id as it was received.
    const std::optional<QString> recordId =
        isNew ? std::nullopt : std::optional<QString>(json::asReceived(id));
    QCoro::Task<ChangeOutcome> saving =
        menuchanges::saveRecord(api, QStringLiteral("/categories"), recordId, std::move(body));
    const ChangeOutcome outcome = co_await std::move(saving);
    if (!self) co_return;
    // The list as it stands before _endSave() loads again. It is the copy the reloaded list is
    // compared with when the answer was uncertain.
    const Json before = _categories;
    // The closures are made before the wait (docs/architecture.md, "A temporary in a
    // co_await expression").
    const QPointer<AppDialog> shown(dialog);
    const std::function<void(bool)> setSaving = [dialog](bool saving) {
        if (dialog) dialog->setSaving(saving);
    };
    // Called only after that reload, so self->_categories is the new list by then. For an edited
    // category it is false, and an uncertain edit therefore leaves its dialog open.
    const std::function<bool()> made = [self, isNew, before, name] {
        return isNew && self &&
               save_outcome::newRecord(before, self->_categories,
                                       save_outcome::textIs("name", name));
    };
    co_await _endSave(outcome, shown, !isNew, setSaving, made);
}

// The common end of the category and the product save. The parameters are taken by value because
// they are used after the reload, when the caller's arguments need not exist any more.
QCoro::Task<void> EditorHomeScreen::_endSave(ChangeOutcome outcome, QPointer<AppDialog> dialog,
                                             bool edited, std::function<void(bool)> setSaving,
                                             std::function<bool()> madeAfterReload) {
    QPointer<EditorHomeScreen> self(this);
    enum class Next { close, stay, reload, uncertain };
    // The handlers run at once inside match(): the dialog is released and the message shown before
    // the switch below starts waiting. A success does not release the dialog, since it closes.
    const Next next =
        outcome.match([](const ApiResponse&) { return Next::close; },
                      [&](const auto& refusal) {
                          // The dialog stays with what was typed, so the next try sends it again.
                          // An edited record that is gone or changed meanwhile is read again; a new
                          // one refused was only not valid.
                          setSaving(false);
                          showPlainFailure(this, FIXED_TURKISH("Hata: ") + refusal.description());
                          // A new record that is refused gives stay even when recordMovedOn() is
                          // true, because edited is false; only an edited one can lead to a
                          // reload.
                          return edited && refusal.recordMovedOn() ? Next::reload : Next::stay;
                      },
                      [&](const auto&) {
                          setSaving(false);
                          return Next::uncertain;
                      });
    switch (next) {
        case Next::close:
            break;
        case Next::stay:
            co_return;
        case Next::reload:
            co_await _loadData();
            co_return;
        case Next::uncertain: {
            // An answer that could not be read may hide a saved record: the lists show what
            // the backend holds. A new record found there was saved, and its dialog closes;
            // otherwise the dialog keeps what was typed.
            const bool read = co_await _loadData();
            if (!self) co_return;
            // The order of the two tests matters: after a failed reload the list is still the old
            // one, and comparing it with its own copy would tell nothing.
            if (read && madeAfterReload()) {
                // The user may have closed the dialog during the reload, so its pointer is tested
                // again.
                if (dialog) dialog->close(true);
                save_outcome::showSavedAfterReread(this);
            } else {
                save_outcome::showUncertain(this, save_outcome::reloaded(read));
            }
            co_return;
        }
    }
    // Closed before the reload, so the dialog does not wait for the lists. If that load fails, the
    // record is saved all the same and the failure page takes the place of the tabs.
    if (dialog) dialog->close(true);
    if (!self) co_return;
    co_await _loadData();
}

QCoro::Task<void> EditorHomeScreen::_deleteCategory(Json id) {
    // The closing message is passed as a pointer to a member function, not as text, so it is
    // fetched after the deletion, in the language that is set then.
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QString path =
        QStringLiteral("/categories/") + ApiConstants::segment(json::asReceived(id));
    co_await _deleteRecord(QStringLiteral("deleteCategoryDialog"), l10n->deleteCategory(),
                           l10n->deleteCategoryConfirm(), path, &AppLocalizations::categoryDeleted);
}

// Asks before deleting one record, deletes it, reloads the lists and says it is gone.
QCoro::Task<void> EditorHomeScreen::_deleteRecord(QString dialogName, QString title,
                                                  QString message, QString path,
                                                  QString (AppLocalizations::*deleted)() const) {
    QPointer<EditorHomeScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* dialog = new AppDialog(this, title);
    dialog->setObjectName(dialogName);
    dialog->setMessage(message);
    dialog->addButton(l10n->cancel(), false, QStringLiteral("cancelButton"));
    dialog->addDestructiveButton(l10n->deleteBtn(), true, QStringLiteral("confirmButton"), false);
    const QVariant answer = co_await dialog->exec();
    // An answer that does not convert to true, such as an empty QVariant, deletes nothing.
    if (!self || !answer.toBool()) co_return;
    const std::shared_ptr<ApiClient> api = _apiClient;
    const ChangeOutcome outcome = co_await api->delete_(path);
    if (!self) co_return;
    enum class Next { deleted, stay, reload, uncertain };
    const Next next =
        outcome.match([](const ApiResponse&) { return Next::deleted; },
                      [&](const auto& refusal) {
                          showPlainFailure(this, AppLocalizations::of(this)->couldNotDelete() +
                                                     QStringLiteral(": ") + refusal.description());
                          // Gone already, or changed: the lists show what the backend
                          // holds.
                          return refusal.recordMovedOn() ? Next::reload : Next::stay;
                      },
                      [](const auto&) { return Next::uncertain; });
    // A plain refusal changed nothing, so the lists are still right and only the message is shown.
    // The other three results need a new load.
    if (next == Next::stay) co_return;
    const bool read = co_await _loadData();
    if (!self) co_return;
    // A deletion is reported even when the reload failed, because the record is gone either way.
    // For a record that moved on, the refusal was already shown above and nothing is added.
    if (next == Next::deleted)
        showMessage((AppLocalizations::of(this)->*deleted)());
    else if (next == Next::uncertain)
        save_outcome::showUncertain(this, save_outcome::reloaded(read));
}

// ---- menu

void EditorHomeScreen::_openPage(const PageFactory& factory) {
    // An empty factory cannot be called, and one that returns null opens nothing.
    if (!factory) return;
    SettingsPage* page = factory();
    if (!page) return;
    // Whatever was done there, the lists are loaded again once the page is closed.
    connect(page, &QObject::destroyed, this, [this] { _loadData(); });
    // Pushed after the connection above is made, so the page's end cannot be missed. Since the
    // screen is the connection's context, a page that outlives it starts no load.
    pushSettingsPage(page);
}

// Nothing of the screen is used after this wait, so signing out may destroy it without a check
// here.
QCoro::Task<void> EditorHomeScreen::_signOut() {
    // Leaving forgets the sign-in on this device, as every staff screen does.
    co_await signOut(_apiClient);
}

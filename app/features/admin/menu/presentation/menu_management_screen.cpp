#include "features/admin/menu/presentation/menu_management_screen.h"

#include <QFileInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/di/injection.h"
#include "core/json/answer_list.h"
#include "core/models/menu_models.h"
#include "core/network/api_client.h"
#include "core/network/settled_request.h"
#include "core/theme/app_theme.h"
#include "features/admin/menu/presentation/menu_bulk_price_dialog.h"
#include "features/admin/menu/presentation/menu_categories_tab.h"
#include "features/admin/menu/presentation/menu_forms.h"
#include "features/admin/menu/presentation/menu_products_tab.h"
#include "features/menu/domain/menu_answers.h"
#include "features/menu/domain/menu_changes.h"
#include "features/menu/domain/menu_lists.h"
#include "features/menu/domain/menu_rules.h"
#include "features/menu/presentation/menu_widgets.h"
#include "features/menu/presentation/template_menu_body.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/accessible_names.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_button.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/photo_picker.h"
#include "ui/reorderable_list.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

// The noun of delete-all on the categories tab is the same Turkish word in every language.
const QString kCategoryNoun = QStringLiteral("kategori");

QString idText(const Json& record) {
    const Json* id = json::member(record, "id");
    return id ? json::asReceived(*id) : QString();
}

// A form in a sheet. `scrolls`: the sheet scrolls the whole form when the window is short;
// a form that scrolls its own fields above a button that stays in view does without.
BottomSheet* showFormSheet(QWidget* context, QWidget* form, double size, bool scrolls = true) {
    QWidget* content = form;
    if (scrolls) {
        auto* scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("formScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(form);
        content = scroll;
    }
    BottomSheetOptions options;
    options.initialSize = size;
    options.draggable = true;
    options.snapSizes = {size};
    return BottomSheet::show(context, content, options);
}

}  // namespace

MenuManagementScreen::MenuManagementScreen(QWidget* parent) : SettingsPage(parent) {
    setObjectName(QStringLiteral("menuManagementScreen"));
    _apiClient = getIt.get<ApiClient>();

    m_bulkPriceButton = appBar()->addAction(QStringLiteral("price_change"), QString(),
                                            QStringLiteral("bulkPriceButton"));
    m_deleteAllButton = appBar()->addAction(QStringLiteral("delete_sweep"), QString(),
                                            QStringLiteral("deleteAllButton"));
    m_deleteAllButton->setIcon(icons::icon(QStringLiteral("delete_sweep"), &ColourRoles::danger));
    connect(m_bulkPriceButton, &QToolButton::clicked, this,
            [this] { _showBulkPriceUpdateDialog(); });
    connect(m_deleteAllButton, &QToolButton::clicked, this,
            [this] { _showDeleteAllConfirmation(); });

    // The tabs stay between the bar and the body, so the templates remain at hand while the
    // lists load or failed to.
    _tabCtrl = ui::innerTabBar(QStringLiteral("menuTabBar"), this);
    ui::setSpokenName(_tabCtrl, &AppLocalizations::menuManagement);
    for (int i = 0; i < 3; ++i) _tabCtrl->addTab(QString());
    qobject_cast<QVBoxLayout*>(layout())->insertWidget(1, _tabCtrl);

    states().body->setObjectName(QStringLiteral("menuBody"));
    states().loadingPage->setObjectName(QStringLiteral("menuLoading"));
    m_tabs = new QStackedWidget;
    m_tabs->setObjectName(QStringLiteral("menuTabs"));
    m_categoriesTab = new MenuCategoriesTab(m_tabs);
    m_productsTab = new MenuProductsTab(m_tabs);
    m_templatesTab = new TemplateMenuBody(m_tabs);
    m_tabs->addWidget(m_categoriesTab);
    m_tabs->addWidget(m_productsTab);
    m_tabs->addWidget(m_templatesTab);
    addContent(m_tabs);

    QPointer<MenuManagementScreen> self(this);
    m_categoriesTab->onMove = [this](int from, int to) { _moveCategory(from, to); };
    m_categoriesTab->onEdit = [this](const Json& category) { _showCategoryForm(category); };
    m_categoriesTab->onDelete = [this](const Json& category) {
        if (auto id = json::integer(category, "id")) _deleteCategory(*id);
    };
    m_productsTab->onQueryChanged = [this](const QString& query) {
        _searchQuery = query;
        _filterProducts();
        m_productsTab->setProducts(_filteredProducts, _searchQuery, _currencySymbol);
    };
    m_productsTab->onMove = [this](int from, int to) { _moveProduct(from, to); };
    m_productsTab->onEdit = [this](const Json& product) { _showProductForm(product); };
    m_productsTab->onDelete = [this](const Json& product) {
        if (auto id = json::integer(product, "id")) _deleteProduct(*id);
    };
    m_productsTab->onReload = [self]() -> QCoro::Task<void> {
        if (self) co_await self->_load();
    };

    m_addButton = new menuwidgets::FloatingAddButton(this);
    connect(m_addButton, &QToolButton::clicked, this, [this] {
        if (selectedTab() == categoriesTab)
            _showCategoryForm();
        else
            _showProductForm();
    });

    connect(_tabCtrl, &QTabBar::currentChanged, this, &MenuManagementScreen::_onTabChanged);
    _updateActions();
    start();
}

MenuManagementScreen::~MenuManagementScreen() {
    // Nothing may come back to a screen that is going away.
    disconnect(_tabCtrl, nullptr, this, nullptr);
}

void MenuManagementScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    setTitle(l10n->menuEditor());
    ui::setActionText(m_bulkPriceButton, l10n->bulkPriceUpdate());
    ui::setActionText(m_deleteAllButton, l10n->deleteAll());
    _tabCtrl->setTabText(categoriesTab, l10n->categories());
    _tabCtrl->setTabText(productsTab, l10n->products());
    _tabCtrl->setTabText(templatesTab, l10n->templateMenus());
}

QCoro::Task<void> MenuManagementScreen::load() {
    states().showLoading();
    co_await _load();
}

int MenuManagementScreen::selectedTab() const {
    return _tabCtrl->currentIndex();
}

void MenuManagementScreen::selectTab(int index) {
    _tabCtrl->setCurrentIndex(index);
}

void MenuManagementScreen::_onTabChanged(int index) {
    m_tabs->setCurrentIndex(index);
    if (!_isLoading) _showBody();
    _updateActions();
    // The lists may have changed elsewhere (the templates copy into them): a tab that
    // shows them loads them again.
    if (index == categoriesTab || index == productsTab) _load();
}

void MenuManagementScreen::_updateActions() {
    const int tab = selectedTab();
    // Lists that were never read offer nothing to act on.
    const bool lists = (tab == categoriesTab || tab == productsTab) && _loaded;
    m_bulkPriceButton->setVisible(lists && tab == productsTab);
    m_deleteAllButton->setVisible(lists);
    m_addButton->setVisible(lists || tab == templatesTab);
}

QString MenuManagementScreen::_getCurrencySymbol(const QString& code) {
    return ::currencySymbol(code);
}

void MenuManagementScreen::_filterProducts() {
    _filteredProducts = menurules::filterProducts(_products, _searchQuery);
}

void MenuManagementScreen::_showLists() {
    m_categoriesTab->setCategories(_categories);
    m_productsTab->setProducts(_filteredProducts, _searchQuery, _currencySymbol);
    _showBody();
    m_addButton->raise();
}

void MenuManagementScreen::_showBody() {
    // Before the lists were read, empty ones would tell of a menu without categories or
    // products: their tabs show the failure with a retry. The templates load their own.
    if (!_loaded && selectedTab() != templatesTab)
        states().showError(_loadFailure);
    else
        showContent(m_tabs);
    _updateActions();
}

// ---- loading

QCoro::Task<bool> MenuManagementScreen::_load() {
    QPointer<MenuManagementScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    QCoro::Task<Settled> currencyRequest = settle(api->get(QStringLiteral("/currency/settings")));
    QCoro::Task<menuanswers::MenuListsLoad> load = menuanswers::loadMenuListsOrFailure(api);
    menuanswers::MenuListsLoad loaded = co_await std::move(load);
    QString failure = loaded.failure;
    const Settled currency = co_await currencyRequest;
    if (!self) co_return false;

    if (failure.isEmpty() && currency.failure) failure = describeFailure(currency.failure);
    if (failure.isEmpty()) {
        try {
            self->_currencyCode = menuanswers::defaultCurrencyCode(currency.response->data);
            self->_currencySymbol = _getCurrencySymbol(self->_currencyCode);
            self->_categories = std::move(loaded.lists.categories);
            self->_products = std::move(loaded.lists.products);
            self->_filterProducts();
        } catch (const std::exception& e) {
            failure = describeFailure(e);
        }
    }
    if (!failure.isEmpty()) self->_showFailure(failure);
    if (failure.isEmpty())
        self->_loaded = true;
    else
        self->_loadFailure = AppLocalizations::of(self)->errorWithMessage(failure);
    self->_isLoading = false;
    self->_showLists();
    // Before any list was read, "no products yet" would be a guess: the failure stays.
    if (!self->_loaded)
        self->m_productsTab->showLoadFailure(AppLocalizations::of(self)->errorWithMessage(failure));
    ++self->m_finishedLoads;
    co_return failure.isEmpty();
}

void MenuManagementScreen::_showFailure(const QString& failure) {
    SnackBar bar;
    bar.text = AppLocalizations::of(this)->errorWithMessage(failure);
    bar.alert = true;
    showSnackBar(this, bar);
}

// ---- moves

QCoro::Task<void> MenuManagementScreen::_moveCategory(int oldIndex, int target) {
    const int count = int(_categories.size());
    if (oldIndex < 0 || oldIndex >= count || target < 0 || target > count) co_return;
    menurules::moveRecord(_categories, oldIndex, target);
    // The row moves with its badge: the numbers stay what they were until the next load.
    m_categoriesTab->moveRow(oldIndex, ReorderableList::finalIndex(oldIndex, target));
    Json body = ReorderRequest::fromRecords(ReorderRequest::categoriesKey, _categories).toJson();
    co_await _sendReorder(QStringLiteral("/categories/reorder"), std::move(body));
}

QCoro::Task<void> MenuManagementScreen::_moveProduct(int oldIndex, int target) {
    // Only the whole list can be put in order; a search result has no handles.
    if (!_searchQuery.isEmpty()) co_return;
    const int count = int(_products.size());
    if (oldIndex < 0 || oldIndex >= count || target < 0 || target > count) co_return;
    menurules::moveRecord(_products, oldIndex, target);
    _filterProducts();
    // Without a query the list shows every product: only the moved row changes place.
    m_productsTab->moveRow(oldIndex, ReorderableList::finalIndex(oldIndex, target));
    Json body = ReorderRequest::fromRecords(ReorderRequest::productsKey, _products).toJson();
    co_await _sendReorder(QStringLiteral("/products/reorder"), std::move(body));
}

QCoro::Task<void> MenuManagementScreen::_sendReorder(QString path, Json body) {
    QPointer<MenuManagementScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const ChangeOutcome outcome = co_await api->post(path, std::move(body));
    if (!self) co_return;
    enum class Next { stay, reload, reloadAndTell };
    const Next next = outcome.match([](const ApiResponse&) { return Next::stay; },
                                    [&](const auto& refusal) {
                                        SnackBar bar;
                                        bar.text = AppLocalizations::of(self)->sortingError() +
                                                   QStringLiteral(": ") + refusal.description();
                                        bar.alert = true;
                                        showSnackBar(self, bar);
                                        return Next::reload;
                                    },
                                    [](const auto&) { return Next::reloadAndTell; });
    if (next == Next::stay) co_return;
    // The backend's order comes back. Sending the order again would do no harm, but which
    // one stands is read back.
    const bool read = co_await self->_load();
    if (self && next == Next::reloadAndTell)
        save_outcome::showUncertain(self, save_outcome::reloaded(read));
}

// ---- forms

void MenuManagementScreen::_showProductForm(std::optional<Json> product) {
    auto* form = new MenuProductForm(product, _categories, _currencySymbol, this);
    QPointer<MenuManagementScreen> self(this);
    QPointer<MenuProductForm> guard(form);
    form->onSave = [self, guard] {
        if (self) self->_saveProduct(guard);
    };
    form->onPickPhoto = [self, guard] {
        if (self) self->_pickPhoto(guard);
    };
    showFormSheet(this, form, 0.88, false);
}

void MenuManagementScreen::_showCategoryForm(std::optional<Json> category) {
    auto* form = new MenuCategoryForm(category, this);
    QPointer<MenuManagementScreen> self(this);
    QPointer<MenuCategoryForm> guard(form);
    form->onSave = [self, guard] {
        if (self) self->_saveCategory(guard);
    };
    showFormSheet(this, form, 0.4);
}

QCoro::Task<void> MenuManagementScreen::_pickPhoto(QPointer<MenuProductForm> form) {
    if (!form) co_return;
    // A cancelled or failed pick or crop leaves the form as it was.
    const bool picked = co_await form->photoPicker()->pick();
    if (picked && form) form->setPickedPhoto(form->photoPicker()->path());
}

QCoro::Task<void> MenuManagementScreen::_saveProduct(QPointer<MenuProductForm> form) {
    if (!form || form->saveButton()->isBusy()) co_return;
    QPointer<MenuManagementScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // A price that is no number is not sent as 0 (that would make the product free): the
    // form stays open with what was typed and says which field is wrong.
    const QString priceText = form->priceText();
    const std::optional<double> price = menurules::parsePrice(priceText);
    if (!price) {
        QString reason = l10n->priceWithSymbol(_currencySymbol);
        if (!priceText.isEmpty()) reason += QStringLiteral(": ") + priceText;
        _showFailure(reason);
        co_return;
    }

    const std::optional<Json> product = form->product();
    const std::optional<QString> productId =
        product ? std::optional<QString>(idText(*product)) : std::nullopt;
    const std::optional<qint64> categoryId = form->categoryId();
    const QString photo = form->pickedPhoto();
    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString name = form->name();
    // Busy while the request runs, so a second click cannot add the product twice.
    form->saveButton()->setBusy(true);
    std::optional<ChangeOutcome> outcome;
    if (photo.isEmpty()) {
        Json body = Json::object();
        body["name"] = json::toStd(name);
        body["price"] = *price;
        body["category_id"] = categoryId ? Json(*categoryId) : Json();
        body["description"] = json::toStd(form->description());
        body["details"] = json::toStd(form->details());
        body["ingredients"] = json::toStd(form->ingredients());
        QCoro::Task<ChangeOutcome> saving =
            menuchanges::saveRecord(api, QStringLiteral("/products"), productId, std::move(body));
        outcome.emplace(co_await std::move(saving));
    } else {
        FormData data;
        data.addField(QStringLiteral("name"), name);
        data.addField(QStringLiteral("price"), json::asReceived(Json(*price)));
        data.addField(QStringLiteral("category_id"),
                      categoryId ? QString::number(*categoryId) : QString());
        data.addField(QStringLiteral("description"), form->description());
        data.addField(QStringLiteral("details"), form->details());
        data.addField(QStringLiteral("ingredients"), form->ingredients());
        data.addFile(QStringLiteral("image"), photo, QFileInfo(photo).fileName());
        QCoro::Task<ChangeOutcome> saving =
            menuchanges::uploadRecord(api, QStringLiteral("/products"), productId, std::move(data));
        outcome.emplace(co_await std::move(saving));
    }
    if (!self) co_return;
    const Json before = self->_products;
    // The closures are made before the wait (docs/architecture.md, "A temporary in a
    // co_await expression").
    const QPointer<QWidget> sheetForm(form);
    const QPointer<BusyButton> button(form ? form->saveButton() : nullptr);
    const std::function<bool()> made = [self, before, name] {
        return self &&
               save_outcome::newRecord(before, self->_products, save_outcome::textIs("name", name));
    };
    co_await self->_endSave(*outcome, sheetForm, button, !productId.has_value(), made);
}

QCoro::Task<void> MenuManagementScreen::_endSave(ChangeOutcome outcome, QPointer<QWidget> form,
                                                 QPointer<BusyButton> button, bool created,
                                                 std::function<bool()> heldAfterReload) {
    QPointer<MenuManagementScreen> self(this);
    if (button) button->setBusy(false);
    enum class Next { close, stay, reload, uncertain };
    const Next next =
        outcome.match([](const ApiResponse&) { return Next::close; },
                      [&](const auto& refusal) {
                          // The form stays open with what was typed. An edited record that is gone
                          // or changed meanwhile is read again; a new one refused was only not
                          // valid.
                          _showFailure(refusal.description());
                          return !created && refusal.recordMovedOn() ? Next::reload : Next::stay;
                      },
                      [](const auto&) { return Next::uncertain; });
    switch (next) {
        case Next::close:
            break;
        case Next::stay:
            co_return;
        case Next::reload:
            co_await _load();
            co_return;
        case Next::uncertain: {
            // The lists show what the backend holds; the form keeps what was typed, unless
            // the new record is among them: then it was saved, and saving again would make
            // a second one.
            const bool read = co_await _load();
            if (!self) co_return;
            if (read && created && heldAfterReload()) break;
            save_outcome::showUncertain(self, save_outcome::reloaded(read));
            co_return;
        }
    }
    if (form) {
        if (BottomSheet* sheet = BottomSheet::of(form)) sheet->close();
    }
    if (next == Next::uncertain) {
        save_outcome::showSavedAfterReread(self);
        co_return;
    }
    co_await _load();
}

QCoro::Task<void> MenuManagementScreen::_saveCategory(QPointer<MenuCategoryForm> form) {
    if (!form || form->saveButton()->isBusy()) co_return;
    QPointer<MenuManagementScreen> self(this);
    const std::optional<Json> category = form->category();
    const std::optional<QString> categoryId =
        category ? std::optional<QString>(idText(*category)) : std::nullopt;
    const QString name = form->name();
    Json body = Json::object();
    body["name"] = json::toStd(name);
    const std::shared_ptr<ApiClient> api = _apiClient;
    form->saveButton()->setBusy(true);
    QCoro::Task<ChangeOutcome> saving =
        menuchanges::saveRecord(api, QStringLiteral("/categories"), categoryId, std::move(body));
    const ChangeOutcome outcome = co_await std::move(saving);
    if (!self) co_return;
    const Json before = self->_categories;
    // The closures are made before the wait (docs/architecture.md, "A temporary in a
    // co_await expression").
    const QPointer<QWidget> sheetForm(form);
    const QPointer<BusyButton> button(form ? form->saveButton() : nullptr);
    const std::function<bool()> made = [self, before, name] {
        return self && save_outcome::newRecord(before, self->_categories,
                                               save_outcome::textIs("name", name));
    };
    co_await self->_endSave(outcome, sheetForm, button, !categoryId.has_value(), made);
}

// ---- deletes

// A category goes with its products, so each deletion asks first, as the editor's does; Enter
// answers the safe button.
QCoro::Task<void> MenuManagementScreen::_deleteCategory(qint64 id) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    co_await _deleteAfterAsking(l10n->deleteCategory(), l10n->deleteCategoryConfirm(),
                                QStringLiteral("/categories/%1").arg(id));
}

QCoro::Task<void> MenuManagementScreen::_deleteProduct(qint64 id) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    co_await _deleteAfterAsking(l10n->deleteProduct(), l10n->deleteProductConfirm(),
                                QStringLiteral("/products/%1").arg(id));
}

QCoro::Task<void> MenuManagementScreen::_deleteAfterAsking(QString title, QString question,
                                                           QString path) {
    QPointer<MenuManagementScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const bool yes =
        co_await showConfirmDialog(this, title, question, l10n->deleteBtn(), l10n->cancel(), true);
    if (!self || !yes) co_return;
    co_await self->_delete(path);
}

QCoro::Task<void> MenuManagementScreen::_delete(QString path) {
    QPointer<MenuManagementScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const ChangeOutcome outcome = co_await api->delete_(path);
    if (!self) co_return;
    // Gone already: the lists show that.
    const save_outcome::AfterChange next = save_outcome::afterChange(
        outcome, [&self](const QString& words) { self->_showFailure(words); });
    if (next == save_outcome::AfterChange::stay) co_return;
    const bool read = co_await self->_load();
    if (self && next == save_outcome::AfterChange::reloadAndTell)
        save_outcome::showUncertain(self, save_outcome::reloaded(read));
}

QCoro::Task<void> MenuManagementScreen::_showDeleteAllConfirmation() {
    QPointer<MenuManagementScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const bool categories = selectedTab() == categoriesTab;
    // The whole list, not what a search shows; taken now, so a load meanwhile changes
    // nothing of this run.
    // Only what has an id can be deleted; without one the path would name the whole list.
    Json records = Json::array();
    for (const Json& record : categories ? _categories : _products)
        if (json::integer(record, "id")) records.push_back(record);
    const QString noun = categories ? kCategoryNoun : l10n->productNoun();
    const QString base = categories ? QStringLiteral("/categories/") : QStringLiteral("/products/");
    const qint64 count = qint64(records.size());
    if (count == 0) {
        SnackBar bar;
        bar.text = l10n->noItemsToDelete(noun);
        showSnackBar(this, bar);
        co_return;
    }
    const QString title = l10n->deleteAll();
    const QString question = l10n->deleteAllConfirmMsg(count, noun);
    const QString cancel = l10n->cancel();
    const bool yes = co_await showConfirmDialog(this, title, question, title, cancel, true);
    if (!self || !yes) co_return;

    const std::shared_ptr<ApiClient> api = _apiClient;
    // The first end that is not done stops the run.
    enum class Stop { none, refused, uncertain };
    Stop stopped = Stop::none;
    for (const Json& record : records) {
        const QString path = base + idText(record);
        const ChangeOutcome outcome = co_await api->delete_(path);
        stopped = outcome.match([](const ApiResponse&) { return Stop::none; },
                                [&self](const auto& refusal) {
                                    if (self)
                                        showErrorSnackBar(
                                            self, AppLocalizations::of(self)->error() +
                                                      QStringLiteral(": ") + refusal.description());
                                    return Stop::refused;
                                },
                                [](const auto&) { return Stop::uncertain; });
        if (stopped != Stop::none) break;
    }
    if (!self) co_return;
    if (stopped != Stop::none) {
        // What was deleted before the failure is gone on the backend: the lists show that,
        // so a second run does not trip over rows that are no longer there.
        const bool read = co_await self->_load();
        if (self && stopped == Stop::uncertain)
            save_outcome::showUncertain(self, save_outcome::reloaded(read));
        co_return;
    }
    showSuccessSnackBar(
        self, QString::number(count) + QStringLiteral(" ") + noun + FIXED_TURKISH(" silindi"));
    co_await self->_load();
}

QCoro::Task<void> MenuManagementScreen::_showBulkPriceUpdateDialog() {
    QPointer<MenuManagementScreen> self(this);
    const std::optional<BulkPriceChoice> choice = co_await showBulkPriceDialog(this, _categories);
    if (!self || !choice) co_return;
    const std::shared_ptr<ApiClient> api = _apiClient;
    QCoro::Task<ChangeOutcome> sending =
        menuchanges::changePrices(api, choice->percentage, choice->categoryId);
    const ChangeOutcome outcome = co_await std::move(sending);
    if (!self) co_return;
    const AppLocalizations* l10n = AppLocalizations::of(self);
    enum class Next { reload, stay, reloadAndTell };
    const Next next = outcome.match(
        [&](const ApiResponse& done) {
            const menuchanges::PriceChangeAnswer answer =
                menuchanges::priceChangeAnswer(done.data, l10n->pricesUpdated());
            SnackBar bar;
            bar.text = l10n->affectedProducts(answer.message, answer.affectedProducts);
            showSnackBar(self, bar);
            return Next::reload;
        },
        [&](const auto& refusal) {
            self->_showFailure(refusal.description());
            return refusal.recordMovedOn() ? Next::reload : Next::stay;
        },
        // The prices may have changed: they are read again, and nothing is sent twice.
        [](const auto&) { return Next::reloadAndTell; });
    if (next == Next::stay) co_return;
    const bool read = co_await self->_load();
    if (self && next == Next::reloadAndTell)
        save_outcome::showUncertain(self, save_outcome::reloaded(read));
}

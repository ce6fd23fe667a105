#include "features/waiter/presentation/screens/waiter_home_screen.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

#include "core/constants/constants.h"
#include "core/di/injection.h"
#include "core/models/order_model.h"
#include "core/network/api_client.h"
#include "core/network/change_outcome.h"
#include "core/services/stored_sign_in.h"
#include "core/theme/app_theme.h"
#include "features/admin/orders/domain/order_changes.h"
#include "features/floor/domain/service_floor.h"
#include "features/floor/presentation/widgets/pill_label.h"
#include "features/waiter/domain/waiter_floor.h"
#include "features/waiter/presentation/widgets/waiter_bill_dialog.h"
#include "features/waiter/presentation/widgets/waiter_product_picker.h"
#include "features/waiter/presentation/widgets/waiter_table_card.h"
#include "features/waiter/presentation/widgets/waiter_table_sheet.h"
#include "l10n/app_localizations.h"
#include "ui/bottom_sheet.h"
#include "ui/focus_return.h"
#include "ui/icons.h"
#include "ui/lazy_column.h"
#include "ui/plain_label.h"
#include "ui/pull_to_refresh.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"
#include "ui/state_pages.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

QString screenStyleSheet() {
    const ColourRoles& colours = AppTheme::colours();
    return QStringLiteral(
               "QLabel#errorText { color: %1; }"
               "QPushButton[chip=\"true\"] { background: palette(base); color: palette(text);"
               " border: 1px solid %2; border-radius: 14px; padding: 6px 14px; }"
               "QPushButton[chip=\"true\"]:checked { background: %6; color: %7;"
               " border: 1px solid %3; font-weight: 600; }"
               "QLabel#tableStateLabel[open=\"false\"] { color: %4; }"
               "QLabel#tableTotalLabel { color: %5; }")
        .arg(colours.danger.name(), colours.surfacePicture.name(), colours.accent.name(),
             colours.mutedText.name(), colours.success.name(), colours.accentTint.name(),
             colours.accentDark.name());
}

QCoro::Task<void> nothingToDo() {
    co_return;
}

void showPlainSnackBar(QWidget* context, const QString& text, int durationMs = 4000) {
    SnackBar bar;
    bar.text = text;
    bar.durationMs = durationMs;
    showSnackBar(context, bar);
}

}  // namespace

WaiterHomeScreen::WaiterHomeScreen(QWidget* parent)
    : QWidget(parent), _apiClient(getIt.get<ApiClient>()) {
    setObjectName(QStringLiteral("waiterHomeScreen"));
    setAttribute(Qt::WA_StyledBackground);
    styling::apply(this, screenStyleSheet);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = RefreshLogoutBar::create(this);
    column->addWidget(m_bar.bar);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("waiterBody"));
    column->addWidget(m_body, 1);
    m_states = LoadStatePages::addTo(m_body);

    m_noTablesPage = makePage();
    auto* noTables = new QVBoxLayout(m_noTablesPage);
    m_noTablesText = new QLabel(m_noTablesPage);
    m_noTablesText->setObjectName(QStringLiteral("noTablesYetText"));
    m_noTablesText->setAlignment(Qt::AlignCenter);
    m_noTablesText->setFont(AppTheme::font(16));
    noTables->addWidget(m_noTablesText, 0, Qt::AlignCenter);
    m_body->addWidget(m_noTablesPage);

    m_tablesPage = makePage();
    auto* tables = new QVBoxLayout(m_tablesPage);
    tables->setContentsMargins(0, 0, 0, 0);
    tables->setSpacing(0);
    m_filterRow = new QScrollArea(m_tablesPage);
    m_filterRow->setObjectName(QStringLiteral("filterRow"));
    m_filterRow->setFrameShape(QFrame::NoFrame);
    m_filterRow->setWidgetResizable(true);
    m_filterRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_filterRow->setFixedHeight(60);
    // Tab goes to the chips and the table cards themselves, not to the areas they scroll in.
    m_filterRow->setFocusPolicy(Qt::NoFocus);
    QWidget* chips = makePage();
    m_chips = new QHBoxLayout(chips);
    m_chips->setContentsMargins(16, 12, 16, 8);
    m_chips->setSpacing(8);
    m_filterRow->setWidget(chips);
    tables->addWidget(m_filterRow);

    m_tableArea = new QStackedWidget(m_tablesPage);
    m_noCategoryTablesPage = makePage();
    auto* noCategory = new QVBoxLayout(m_noCategoryTablesPage);
    noCategory->addStretch(1);
    noCategory->addWidget(icons::label(QStringLiteral("table_restaurant"), 64,
                                       &ColourRoles::mutedText, m_noCategoryTablesPage),
                          0, Qt::AlignHCenter);
    noCategory->addSpacing(12);
    m_noCategoryTablesText = new QLabel(m_noCategoryTablesPage);
    m_noCategoryTablesText->setObjectName(QStringLiteral("noCategoryTablesText"));
    m_noCategoryTablesText->setAlignment(Qt::AlignCenter);
    m_noCategoryTablesText->setFont(AppTheme::font(16));
    styling::setStyleSheet(m_noCategoryTablesText, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextSubtle.name());
    });
    noCategory->addWidget(m_noCategoryTablesText);
    noCategory->addStretch(1);
    m_tableArea->addWidget(m_noCategoryTablesPage);

    m_gridPage = new PullToRefreshArea([this] { return _loadData(); }, m_tablesPage);
    m_gridPage->setObjectName(QStringLiteral("tableGrid"));
    // Every table is a card Tab reaches: the grid itself is no stop.
    ui::keepPaneOffTab(m_gridPage);
    m_tableArea->addWidget(m_gridPage);
    tables->addWidget(m_tableArea, 1);
    m_body->addWidget(m_tablesPage);

    connect(m_bar.refreshButton, &QToolButton::clicked, this, [this] { _loadData(); });
    connect(m_states.retryButton, &QPushButton::clicked, this, [this] { _loadData(); });
    connect(m_bar.logoutButton, &QToolButton::clicked, this, [this] { _signOut(); });

    retranslate();
    _loadData();
}

WaiterHomeScreen::~WaiterHomeScreen() = default;

QCoro::Task<void> WaiterHomeScreen::refresh() {
    co_await _loadData();
}

void WaiterHomeScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void WaiterHomeScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    m_bar.bar->setTitle(l10n->waiterPanel());
    m_bar.logoutButton->setToolTip(l10n->logout());
    m_states.retryButton->setText(l10n->retry());
    m_noTablesText->setText(l10n->noTablesYet());
    m_noCategoryTablesText->setText(l10n->noCategoryTables());
    _buildBody();
}

QList<Json> WaiterHomeScreen::_filteredTables() const {
    return waiter::tablesOfCategory(_tables, _selectedCategoryId);
}

const Json* WaiterHomeScreen::_getOrderForTable(const Json& tableId) const {
    return waiter::openOrderForTable(_orders, tableId);
}

double WaiterHomeScreen::_calculateOrderTotal(const Json& order) {
    return waiter::orderTotal(order);
}

double WaiterHomeScreen::_parsePrice(const Json* value) {
    return waiter::parsePrice(value);
}

QCoro::Task<void> WaiterHomeScreen::_loadData() {
    // The keyboard on a table card comes back to that table's card (or its neighbour) in
    // the grid built after the reload.
    const focusreturn::Mark onCard = focusreturn::current(m_tablesPage);
    // Every reload shows the progress indicator.
    _isLoading = true;
    _error.reset();
    _buildBody();

    QPointer<WaiterHomeScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    static const std::array<QString, 5> paths = {
        QStringLiteral("/tables"), QStringLiteral("/orders?active=true"),
        QStringLiteral("/categories"), QStringLiteral("/products"),
        QStringLiteral("/table-categories")};
    // All five go out at once; the load waits for every one and fails with the first
    // failure in this order.
    std::vector<QCoro::Task<ApiResponse>> requests;
    requests.reserve(paths.size());
    for (const QString& path : paths) requests.push_back(api->get(path));
    std::array<ApiResponse, 5> answers;
    std::optional<QString> failure;
    for (size_t i = 0; i < requests.size(); ++i) {
        try {
            answers[i] = co_await requests[i];
        } catch (const std::exception& e) {
            if (!failure) failure = failureText(e);
        }
    }
    if (!self) co_return;

    QList<Json> tables, orders, categories, products, tableCategories;
    if (!failure) {
        try {
            tables = recordList(answers[0].data, "tables");
            orders = orderList(answers[1].data);
            categories = recordList(answers[2].data, "categories");
            products = recordList(answers[3].data, "products");
            tableCategories = recordList(answers[4].data, "categories");
        } catch (const std::exception& e) {
            failure = failureText(e);
        }
    }
    _isLoading = false;
    if (failure) {
        // The lists keep what the last good load gave them.
        _error = *failure;
    } else {
        // The chosen category stays chosen, even when it is no longer in the answer.
        _tables = std::move(tables);
        _orders = std::move(orders);
        _categories = std::move(categories);
        _products = std::move(products);
        _tableCategories = std::move(tableCategories);
    }
    _buildBody();
    focusreturn::keepAfterRebuild(onCard);
}

void WaiterHomeScreen::_buildBody() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    if (_isLoading) {
        m_states.showLoading();
    } else if (_error) {
        m_states.showError(l10n->error() + QStringLiteral(": ") + *_error);
    } else if (_tables.isEmpty()) {
        m_body->setCurrentWidget(m_noTablesPage);
    } else {
        _buildFilterRow();
        _buildTableGrid();
        m_body->setCurrentWidget(m_tablesPage);
    }
}

void WaiterHomeScreen::_buildFilterRow() {
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_filterRow->setVisible(!_tableCategories.isEmpty());
    if (_tableCategories.isEmpty()) return;
    const AppLocalizations* l10n = AppLocalizations::of(this);

    auto addChip = [this](const QString& text, bool selected, const QString& objectName) {
        auto* chip = new QPushButton(text);
        chip->setObjectName(objectName);
        chip->setProperty("chip", true);
        chip->setCheckable(true);
        chip->setChecked(selected);
        chip->setCursor(Qt::PointingHandCursor);
        m_chips->addWidget(chip);
        return chip;
    };
    QPushButton* all = addChip(l10n->allTables() + QStringLiteral(" (") +
                                   QString::number(_tables.size()) + QLatin1Char(')'),
                               !_selectedCategoryId, QStringLiteral("allTablesChip"));
    connect(all, &QPushButton::clicked, this, [this] { _chooseCategory(std::nullopt); });
    for (const Json& category : _tableCategories) {
        const Json* id = json::member(category, "id");
        const Json idValue = id ? *id : Json();
        const Json* name = json::member(category, "name");
        const QString text = (name ? json::display(*name) : QString()) + QStringLiteral(" (") +
                             QString::number(waiter::countInCategory(_tables, idValue)) +
                             QLatin1Char(')');
        QPushButton* chip = addChip(text, _selectedCategoryId && *_selectedCategoryId == idValue,
                                    QStringLiteral("tableCategoryChip"));
        if (idValue.is_number_integer()) chip->setProperty("categoryId", idValue.get<qint64>());
        connect(chip, &QPushButton::clicked, this, [this, idValue] { _chooseCategory(idValue); });
    }
    m_chips->addStretch(1);
}

void WaiterHomeScreen::_chooseCategory(std::optional<Json> categoryId) {
    // A choice redraws the grid at once; nothing is asked of the backend.
    _selectedCategoryId = std::move(categoryId);
    _buildBody();
}

void WaiterHomeScreen::_buildTableGrid() {
    // A fresh grid each time, so no row of an earlier, longer grid is left behind; the old
    // grid's builder goes first, as it watches that grid.
    m_lazyGrid.reset();
    QWidget* grid = makePage();
    auto* rows = new QVBoxLayout(grid);
    rows->setContentsMargins(16, 8, 16, 16);
    rows->setSpacing(12);
    if (QWidget* old = m_gridPage->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_gridPage->setWidget(grid);
    const QList<qsizetype> shown = waiter::indicesOfCategory(_tables, _selectedCategoryId);
    if (shown.isEmpty()) {
        m_tableArea->setCurrentWidget(m_noCategoryTablesPage);
        return;
    }
    rows->addStretch(1);
    // Two tiles a row. A busy floor opens with the rows in view and a screen more; the rest
    // are built as they scroll in. The rows read the tables as they are now.
    const QList<Json> tables = _tables;
    m_lazyGrid = std::make_unique<LazyColumn>(
        m_gridPage, rows, 0, int((shown.size() + 1) / 2),
        [this, tables, shown, grid](int row) { return _buildTableRow(tables, shown, row, grid); });
    m_tableArea->setCurrentWidget(m_gridPage);
}

QWidget* WaiterHomeScreen::_buildTableRow(const QList<Json>& tables, const QList<qsizetype>& shown,
                                          int row, QWidget* grid) {
    // Made in its place, tiles and all: a widget moved under another parent has its whole
    // tree styled again.
    auto* line = new QWidget(grid);
    line->setObjectName(QStringLiteral("tableRow"));
    auto* tiles = new QGridLayout(line);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setHorizontalSpacing(12);
    // Both columns as wide in every row, also in a last row of one tile.
    tiles->setColumnStretch(0, 1);
    tiles->setColumnStretch(1, 1);
    for (int column = 0; column < 2; ++column) {
        const qsizetype i = qsizetype(row) * 2 + column;
        if (i < shown.size()) {
            tiles->addWidget(_buildTableCard(tables[shown[i]], line), 0, column);
        } else {
            // A last row of one tile keeps the gap to an empty second place (a layout leaves
            // out the spacing of an empty column), so its tile is as wide as those above.
            tiles->addWidget(new QWidget(line), 0, column);
        }
    }
    return line;
}

QWidget* WaiterHomeScreen::_buildTableCard(const Json& table, QWidget* parent) {
    const Json* id = json::member(table, "id");
    const Json* found = id ? _getOrderForTable(*id) : nullptr;
    const std::optional<Json> order = found ? std::optional<Json>(*found) : std::nullopt;
    TintedCard* card = buildWaiterTableCard(table, order, parent);
    if (id && id->is_number_integer() && _creatingOrderFor == id->get<qint64>())
        _showTableBusy(card, true);

    // The sheet opens with the table and its order as they are at the tap.
    const Json tableCopy = table;
    connect(card, &TintedCard::clicked, this, [this, tableCopy, order] {
        // A table whose order is being made has no sheet yet: a second tap would offer to
        // make another.
        const std::optional<qint64> tableId = json::integer(tableCopy, "id");
        if (_creatingOrderFor && tableId == _creatingOrderFor) return;
        _showTableBottomSheet(tableCopy, order);
    });
    return card;
}

void WaiterHomeScreen::_showTableBusy(QWidget* card, bool busy) {
    showWaiterTableBusy(card, busy);
}

QWidget* WaiterHomeScreen::_tableCard(qint64 tableId) const {
    for (QWidget* card : findChildren<QWidget*>(QStringLiteral("tableCard")))
        if (card->property("tableId").toLongLong() == tableId) return card;
    return nullptr;
}

bool WaiterHomeScreen::_isSheetOpen() const {
    if (!m_sheet) return false;
    auto* sheet = qobject_cast<BottomSheet*>(m_sheet.data());
    return sheet && !sheet->isClosed();
}

void WaiterHomeScreen::_showTableBottomSheet(Json table, std::optional<Json> order) {
    if (_isSheetOpen()) return;
    // The sheet has closed before any of these runs; the screen may be gone by then.
    const QPointer<WaiterHomeScreen> self(this);
    WaiterTableSheetActions actions;
    actions.createOrder = [self](qint64 tableId) {
        if (self) self->_createOrder(tableId);
    };
    actions.showProducts = [self](const Json& openOrder) {
        if (self) self->_showProductSelectionModal(openOrder);
    };
    actions.showBill = [self](const Json& billTable, const Json& openOrder) {
        if (self) self->_showBillDialog(billTable, openOrder);
    };
    auto* content = new WaiterTableSheet(std::move(table), std::move(order), std::move(actions));
    BottomSheetOptions options;
    options.initialSize = 0.55;
    options.draggable = true;
    options.snapSizes = {0.35, 0.55, 0.9};
    m_sheet = BottomSheet::show(this, content, options);
}

QCoro::Task<void> WaiterHomeScreen::_createOrder(qint64 tableId) {
    // One order at a time: the table's card is busy until this one is made.
    if (_creatingOrderFor) co_return;
    QPointer<WaiterHomeScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    Json body = Json::object();
    body["table_id"] = tableId;
    _creatingOrderFor = tableId;
    _showTableBusy(_tableCard(tableId), true);
    QCoro::Task<ChangeOutcome> creating = api->post(QStringLiteral("/orders"), body);
    const ChangeOutcome outcome = co_await std::move(creating);
    if (!self) co_return;
    // The reload that follows shows the table as the backend now has it.
    _creatingOrderFor.reset();
    const AppLocalizations* l10n = AppLocalizations::of(this);
    enum class Next { created, stay, reload, uncertain };
    std::optional<ApiResponse> answered;
    const Next next = outcome.match(
        [&answered](const ApiResponse& answer) {
            answered = answer;
            return Next::created;
        },
        [&](const auto& refusal) {
            _showTableBusy(_tableCard(tableId), false);
            showPlainFailure(this, l10n->couldNotCreateOrder(refusal.description()));
            // A table that is gone is shown gone.
            return refusal.recordMovedOn() ? Next::reload : Next::stay;
        },
        [](const auto&) { return Next::uncertain; });
    switch (next) {
        case Next::created:
            break;
        case Next::stay:
            co_return;
        case Next::reload:
            co_await _loadData();
            co_return;
        case Next::uncertain:
            // The order may have been made all the same: the lists show what the backend
            // holds, and its table's card leads to it, so that a second one is not made.
            co_await _loadData();
            if (self) _showUncertainChange();
            co_return;
    }
    // Only a created order leads on; another success (an accepted request) ends here.
    const ApiResponse& response = *answered;
    if (response.statusCode != 200 && response.statusCode != 201) {
        _showTableBusy(_tableCard(tableId), false);
        co_return;
    }
    const Json created = response.data;
    co_await _loadData();
    if (!self) co_return;
    const Json* order = json::member(created, "order");
    if (!order || !order->is_object() || !json::integer(*order, "id")) {
        showPlainFailure(this, AppLocalizations::of(this)->couldNotCreateOrder(QStringLiteral(
                                   "the answer carries no \"order\" with an \"id\"")));
        co_return;
    }
    _showProductSelectionModal(*order);
}

void WaiterHomeScreen::_showProductSelectionModal(Json order) {
    const std::optional<qint64> id = json::integer(order, "id");
    if (!id) return;
    // Never a second sheet over the first: one opened meanwhile (another table's) stays,
    // and the new order waits on its card.
    if (_isSheetOpen()) return;
    // The picker reads the lists as they are after each reload, and its changes are the
    // screen's; the screen may go while the picker is still open.
    const QPointer<WaiterHomeScreen> self(this);
    WaiterPickerSource source;
    source.menuCategories = [self] { return self ? self->_categories : QList<Json>(); };
    source.products = [self] { return self ? self->_products : QList<Json>(); };
    source.activeOrders = [self] { return self ? self->_orders : QList<Json>(); };
    WaiterPickerActions actions;
    // Plain lambdas that hand back the screen's task: a lambda coroutine would keep using
    // captures that go with the picker.
    actions.addItem = [self](qint64 orderId, qint64 productId) {
        return self ? self->_addItemToOrder(orderId, productId) : nothingToDo();
    };
    actions.updateQuantity = [self](qint64 orderId, qint64 itemId, qint64 quantity) {
        return self ? self->_updateItemQuantity(orderId, itemId, quantity) : nothingToDo();
    };
    actions.removeItem = [self](qint64 orderId, qint64 itemId) {
        return self ? self->_removeItemFromOrder(orderId, itemId) : nothingToDo();
    };
    auto* content =
        new WaiterProductPicker(std::move(source), std::move(actions), *id, std::move(order));
    BottomSheetOptions options;
    options.initialSize = 0.85;
    options.draggable = true;
    options.snapSizes = {0.5, 0.85, 0.95};
    m_sheet = BottomSheet::show(this, content, options);
}

QCoro::Task<void> WaiterHomeScreen::_addItemToOrder(qint64 orderId, qint64 productId) {
    return _changeOrder({_OrderChange::Kind::add, orderId, productId, 1});
}

QCoro::Task<void> WaiterHomeScreen::_updateItemQuantity(qint64 orderId, qint64 itemId,
                                                        qint64 quantity) {
    return _changeOrder({_OrderChange::Kind::quantity, orderId, itemId, quantity});
}

QCoro::Task<void> WaiterHomeScreen::_removeItemFromOrder(qint64 orderId, qint64 itemId) {
    return _changeOrder({_OrderChange::Kind::remove, orderId, itemId, 0});
}

QCoro::Task<void> WaiterHomeScreen::_changeOrder(_OrderChange change) {
    QPointer<WaiterHomeScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const bool adds = change.kind == _OrderChange::Kind::add;
    QCoro::Task<ChangeOutcome> sending =
        adds ? orderchanges::addProduct(api, change.orderId, change.target)
             : orderchanges::setLineQuantity(api, change.orderId, change.target, change.quantity);
    const ChangeOutcome outcome = co_await std::move(sending);
    if (!self) co_return;
    const AppLocalizations* l10n = AppLocalizations::of(this);
    enum class Next { changed, stay, reload, uncertain };
    const Next next =
        outcome.match([](const ApiResponse&) { return Next::changed; },
                      [&](const auto& refusal) {
                          const QString& why = refusal.description();
                          showPlainFailure(this, adds ? l10n->couldNotAddProduct(why)
                                                 : change.kind == _OrderChange::Kind::quantity
                                                     ? l10n->quantityUpdateError(why)
                                                     : l10n->couldNotRemoveProduct(why));
                          // The order was closed, cancelled or its line removed meanwhile: the
                          // lists show it as it now is, after the message.
                          return refusal.recordMovedOn() ? Next::reload : Next::stay;
                      },
                      [](const auto&) { return Next::uncertain; });
    if (next == Next::stay) co_return;
    co_await _loadData();
    if (!self) co_return;
    if (next == Next::changed) {
        if (change.kind == _OrderChange::Kind::add)
            showPlainSnackBar(this, AppLocalizations::of(this)->productAddedToOrder(), 1000);
        else if (change.kind == _OrderChange::Kind::remove)
            showPlainSnackBar(this, AppLocalizations::of(this)->productRemoved(), 1000);
    } else if (next == Next::uncertain) {
        // The order may have changed all the same: the lists show what the backend holds,
        // and nothing is sent again by itself.
        _showUncertainChange();
    }
}

void WaiterHomeScreen::_showUncertainChange() {
    // The lists were read again after the change, unless that read failed or another one
    // is still on its way.
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const bool read = !_error && !_isLoading;
    showErrorSnackBar(this, read ? l10n->orderChangeUncertain() : l10n->orderChangeNotReadAgain(),
                      8000);
}

void WaiterHomeScreen::_showBillDialog(Json table, Json order) {
    showWaiterBillDialog(this, table, order);
}

QCoro::Task<void> WaiterHomeScreen::_signOut() {
    QPointer<WaiterHomeScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    co_await forgetStoredSignIn(api);
    if (!self) co_return;
    showSignInScreen();
}

#include "features/admin/orders/presentation/order_detail_modal.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include "core/di/injection.h"
#include "core/models/order_model.h"
#include "core/network/api_client.h"
#include "core/network/change_outcome.h"
#include "core/services/debug_log.h"
#include "core/services/fiscal_service.h"
#include "core/theme/app_theme.h"
#include "features/admin/orders/domain/bill_closing.h"
#include "features/admin/orders/domain/order_changes.h"
#include "features/admin/orders/presentation/bill_closing_message.h"
#include "features/admin/orders/presentation/order_line_card.h"
#include "features/admin/orders/presentation/order_product_picker.h"
#include "features/admin/orders/presentation/order_sheet_kit.h"
#include "features/admin/orders/presentation/order_sheet_parts.h"
#include "features/admin/orders/presentation/order_sheet_read.h"
#include "features/admin/orders/presentation/payment_method_dialog.h"
#include "features/menu/domain/menu_lists.h"
#include "l10n/app_localizations.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

using namespace ui;

// The sheet is as wide as a Material 3 bottom sheet may be; wider windows show the scrim
// beside it.
constexpr int kMaxSheetWidth = 640;

}  // namespace

// ---- construction and showing

OrderDetailModal::OrderDetailModal(Json order, std::function<void()> onUpdated, QWidget* parent)
    : QWidget(parent), m_order(std::move(order)), m_onUpdated(std::move(onUpdated)) {
    setObjectName(QStringLiteral("orderDetailModal"));
    _apiClient = getIt.get<ApiClient>();
    _items = orderItems(m_order);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Busy until the order is read: the copy handed over shows meanwhile, without actions.
    _isLoading = true;
    _rebuild();
    styling::rebuildOnNewLook(this, [this] { _rebuild(); });
    // The menu for the picker is fetched once, as the sheet opens, without holding it up.
    _loadProducts();
    _readOrder();
}

OrderDetailModal::~OrderDetailModal() = default;

OrderDetailModal* OrderDetailModal::open(QWidget* context, Json order,
                                         std::function<void()> onUpdated) {
    auto* modal = new OrderDetailModal(std::move(order), std::move(onUpdated));
    BottomSheetOptions options;
    options.initialSize = 0.9;
    options.dismissible = true;
    options.maxWidth = kMaxSheetWidth;
    options.dismissHandle = true;
    BottomSheet* sheet = BottomSheet::show(context, modal, options);
    modal->m_sheet = sheet;
    modal->m_window = context->window();
    connect(sheet, &BottomSheet::closed, modal, [modal] { modal->m_dismissed = true; });
    return modal;
}

QCoro::Task<void> OrderDetailModal::show(QWidget* context, Json order,
                                         std::function<void()> onUpdated) {
    OrderDetailModal* modal = open(context, std::move(order), std::move(onUpdated));
    QPointer<BottomSheet> sheet = modal->sheet();
    if (!sheet) co_return;
    co_await sheet->result();
}

void OrderDetailModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _rebuild();
    QWidget::changeEvent(event);
}

// ---- state helpers

QString OrderDetailModal::_status() const {
    return orderStatus(m_order);
}

bool OrderDetailModal::_isEditable() const {
    // An order that could not be read is not changed from an old copy: a quantity sent is
    // the line's new total, a status the next step of what the copy says.
    return isOpenStatus(_status()) && !_readFailure;
}

qint64 OrderDetailModal::_orderId() const {
    return json::integer(m_order, "id").value_or(0);
}

bool OrderDetailModal::_isShown() const {
    if (m_dismissed) return false;
    return !m_sheet || !m_sheet->isClosed();
}

void OrderDetailModal::_setBusy(bool busy) {
    if (_isLoading == busy) return;
    _isLoading = busy;
    // In the picker only the tapped card shows the flag (the others ignore taps meanwhile),
    // until the picker is drawn again when the flag goes down.
    if (!_showProductPicker || !busy) _rebuild();
}

void OrderDetailModal::_closeSheet() {
    m_dismissed = true;
    if (m_sheet && !m_sheet->isClosed()) m_sheet->close();
}

void OrderDetailModal::_runOnUpdated() {
    if (m_onUpdated) m_onUpdated();
}

void OrderDetailModal::_showError(const QString& failure) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    showErrorSnackBar(this, l10n->error() + QStringLiteral(": ") + failure);
}

OrderDetailModal::_StatusInfo OrderDetailModal::_getStatusInfo(const QString& status) const {
    const ordersheet::StatusLook look = ordersheet::statusLook(status, AppLocalizations::of(this));
    return {look.label, look.color, look.icon};
}

// ---- building

void OrderDetailModal::_rebuild() {
    if (m_linesArea) m_linesScroll = m_linesArea->verticalScrollBar()->value();
    if (m_body) {
        // Deleted later: the button whose click led here may still be on the stack.
        m_layout->removeWidget(m_body);
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    auto* body = new QWidget(m_layout->parentWidget());
    body->setObjectName(QStringLiteral("orderDetailBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHeader());
    if (_showProductPicker) {
        OrderPickerSource source;
        source.categories = &_categories;
        source.products = &_products;
        source.lines = &_items;
        source.menuReady = _hasTabController;
        source.failure = _productsFailure;
        source.selectedTab = _selectedTab;
        OrderPickerActions actions;
        actions.add = [this](const Json& product) { _addProduct(product); };
        actions.done = [this] {
            _showProductPicker = false;
            _rebuild();
        };
        actions.tabChanged = [this](int tab) { _selectedTab = tab; };
        actions.quantityOf = [this](qint64 productId) { return _getItemQtyForProduct(productId); };
        actions.busy = [this] { return _isLoading; };
        actions.retry = [this] {
            _productsFailure.reset();
            _rebuild();
            _loadProducts();
        };
        column->addWidget(new OrderProductPicker(source, std::move(actions), body), 1);
    } else {
        column->addWidget(_buildOrderContent(), 1);
        column->addWidget(_buildFooter());
    }
    m_layout->addWidget(body, 1);
    body->show();
    m_body = body;

    if (m_linesArea && m_linesScroll > 0) {
        const int value = m_linesScroll;
        QPointer<QScrollArea> area = m_linesArea;
        QTimer::singleShot(0, area, [area, value] {
            if (area) area->verticalScrollBar()->setValue(value);
        });
    }
}

QWidget* OrderDetailModal::_buildHeader() {
    if (_showProductPicker) {
        return ordersheet::pickerHeader(
            [this] {
                _showProductPicker = false;
                _rebuild();
            },
            this);
    }
    const _StatusInfo info = _getStatusInfo(_status());
    return ordersheet::orderHeader(m_order, {info.label, info.color, info.icon}, this);
}

QWidget* OrderDetailModal::_buildOrderContent() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("orderContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(12);

    if (_isEditable()) {
        column->addWidget(ordersheet::addProductsBar(
            [this] {
                _showProductPicker = true;
                _rebuild();
            },
            content));
    }
    m_linesArea = nullptr;
    if (_items.empty()) {
        column->addWidget(ordersheet::emptyBasket(content), 1);
        return content;
    }

    auto* area = new QScrollArea(content);
    area->setObjectName(QStringLiteral("orderLinesArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    area->viewport()->setAutoFillBackground(false);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("orderLines"));
    list->setStyleSheet(QStringLiteral("QWidget#orderLines { background: transparent; }"));
    auto* lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 0, 8);
    lines->setSpacing(8);
    for (const Json& line : _items) {
        const qint64 quantity = OrderItemModel(line).quantity();
        OrderLineCard::Actions actions;
        actions.increment = [this, line, quantity] {
            if (!_isLoading) _incrementItem(line, quantity);
        };
        actions.decrement = [this, line, quantity] {
            if (!_isLoading) _decrementItem(line, quantity);
        };
        lines->addWidget(new OrderLineCard(line, _isEditable(), _isLoading, actions, list));
    }
    lines->addStretch(1);
    area->setWidget(list);
    column->addWidget(area, 1);
    m_linesArea = area;
    return content;
}

QWidget* OrderDetailModal::_buildFooter() {
    ordersheet::FooterActions actions;
    actions.changeTo = [this](const QString& status) { _updateStatus(status); };
    actions.closeBill = [this] { _showPaymentMethodDialog(); };
    if (_readFailure) {
        actions.readFailure = AppLocalizations::of(this)->dataLoadFailed(*_readFailure);
        actions.retry = [this] {
            _readFailure.reset();
            _isLoading = true;
            _rebuild();
            _readOrder();
        };
    }
    return ordersheet::footer(_status(), ordersheet::linesTotal(_items), _isLoading,
                              std::move(actions), this);
}

qint64 OrderDetailModal::_getItemQtyForProduct(qint64 productId) const {
    for (const Json& line : _items) {
        if (json::integer(line, "product_id") != productId) continue;
        // A line without a quantity gives its product the plain look.
        if (!json::member(line, "quantity")) return 0;
        return readableQuantity(line).value_or(0);
    }
    return 0;
}

void OrderDetailModal::_buildTabController() {
    _hasTabController = !_categories.empty();
    _selectedTab = 0;
}

// ---- requests

QCoro::Task<void> OrderDetailModal::_updateStatus(QString status) {
    QPointer<OrderDetailModal> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const qint64 orderId = _orderId();
    const Request send = [api, orderId, status] {
        return orderchanges::updateStatus(api, orderId, status);
    };
    QCoro::Task<bool> sending = _sendChange(send);
    const bool done = co_await std::move(sending);
    if (!self || !done) co_return;
    const QString message = AppLocalizations::of(self)->orderUpdated();
    self->_closeSheet();
    self->_runOnUpdated();
    if (self) {
        SnackBar bar;
        bar.text = message;
        showSnackBar(self, bar);
    }
}

QCoro::Task<void> OrderDetailModal::_showOrderAfter(QString message, bool failure) {
    // The sheet shows the order as the backend now holds it, with what became of the change:
    // an answer that was lost says nothing about it, so that it is not made twice; a refusal
    // because the order moved on shows where it moved.
    QPointer<OrderDetailModal> self(this);
    QCoro::Task<ordersheet::OrderRead> reading = ordersheet::readOrder(_apiClient, _orderId());
    ordersheet::OrderRead read = co_await std::move(reading);
    if (!self || !self->_isShown()) co_return;
    if (read.record)
        ordersheet::takeOrder(self->m_order, self->_items, *read.record, std::move(read.lines));
    self->_isLoading = false;
    self->_rebuild();
    if (failure)
        self->_showError(message);
    else
        showErrorSnackBar(self, message, 8000);
    self->_runOnUpdated();
}

QCoro::Task<void> OrderDetailModal::_incrementItem(Json line, qint64 quantity) {
    return _changeLine(json::integer(line, "id").value_or(0), quantity + 1);
}

QCoro::Task<void> OrderDetailModal::_decrementItem(Json line, qint64 quantity) {
    // The last unit goes with its line, without asking.
    return _changeLine(json::integer(line, "id").value_or(0), quantity > 1 ? quantity - 1 : 0);
}

QCoro::Task<void> OrderDetailModal::_changeLine(qint64 lineId, qint64 quantity) {
    QPointer<OrderDetailModal> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const qint64 orderId = _orderId();
    const Request send = [api, orderId, lineId, quantity] {
        return orderchanges::setLineQuantity(api, orderId, lineId, quantity);
    };
    QCoro::Task<bool> sending = _sendChange(send);
    const bool done = co_await std::move(sending);
    if (!self || !done) co_return;
    co_await self->_refreshOrder();
}

QCoro::Task<void> OrderDetailModal::_refreshOrder() {
    QPointer<OrderDetailModal> self(this);
    const std::function<void()> onUpdated = m_onUpdated;
    QCoro::Task<ordersheet::OrderRead> reading = ordersheet::readOrder(_apiClient, _orderId());
    ordersheet::OrderRead read = co_await std::move(reading);
    if (!self || !self->_isShown()) {
        // Dismissed after the change went through: the opener still shows it.
        if (onUpdated) onUpdated();
        co_return;
    }
    if (!read.record) {
        // A failed refresh after a successful change says nothing; the lines stay.
        self->_setBusy(false);
        co_return;
    }
    self->_items = std::move(read.lines);
    self->_isLoading = false;
    self->_rebuild();
    self->_runOnUpdated();
}

QCoro::Task<void> OrderDetailModal::_readOrder() {
    QPointer<OrderDetailModal> self(this);
    QCoro::Task<ordersheet::OrderRead> reading = ordersheet::readOrder(_apiClient, _orderId());
    ordersheet::OrderRead read = co_await std::move(reading);
    if (!self || !self->_isShown()) co_return;
    self->_isLoading = false;
    if (!read.record) {
        self->_readFailure = read.failure;
        self->_rebuild();
        co_return;
    }
    self->_readFailure.reset();
    const bool changed =
        ordersheet::takeOrder(self->m_order, self->_items, *read.record, std::move(read.lines));
    self->_rebuild();
    // The card behind the sheet is brought to agree with it.
    if (changed) self->_runOnUpdated();
}

QCoro::Task<void> OrderDetailModal::_loadProducts() {
    QPointer<OrderDetailModal> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    menuanswers::MenuLists menu;
    try {
        QCoro::Task<menuanswers::MenuLists> load = menuanswers::loadMenuLists(api);
        menu = co_await std::move(load);
    } catch (...) {
        // The sheet may have closed during the wait: nothing more is done for a gone sheet.
        if (self && self->_isShown()) {
            const QString failure = describeFailure(std::current_exception());
            debugPrint(QStringLiteral("Failed to load products: ") + failure);
            self->_productsFailure = failure;
            if (self->_showProductPicker) self->_rebuild();
        }
        co_return;
    }
    if (!self || !self->_isShown()) co_return;
    self->_productsFailure.reset();
    self->_categories = std::move(menu.categories);
    self->_products = std::move(menu.products);
    self->_buildTabController();
    if (self->_showProductPicker) self->_rebuild();
}

QCoro::Task<void> OrderDetailModal::_addProduct(Json product) {
    QPointer<OrderDetailModal> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const qint64 orderId = _orderId();
    const qint64 productId = json::integer(product, "id").value_or(0);
    const Request send = [api, orderId, productId] {
        return orderchanges::addProduct(api, orderId, productId);
    };
    QCoro::Task<bool> sending = _sendChange(send);
    const bool done = co_await std::move(sending);
    if (!self || !done) co_return;
    co_await self->_refreshOrder();
}

QCoro::Task<bool> OrderDetailModal::_sendChange(Request send) {
    QPointer<OrderDetailModal> self(this);
    // Copied now: the sheet may be dismissed (and gone) before the answer comes, and its
    // outcome is still told and its opener still reloads.
    const QPointer<QWidget> host = m_window ? m_window.data() : window();
    const std::function<void()> onUpdated = m_onUpdated;
    _setBusy(true);
    QCoro::Task<ChangeOutcome> sending = send();
    const ChangeOutcome outcome = co_await std::move(sending);
    if (!self || !self->_isShown()) {
        if (host) ordersheet::tellOutcome(host, outcome);
        if (onUpdated) onUpdated();
        co_return false;
    }
    enum class Next { done, movedOn, refused, uncertain };
    QString words;
    const Next next =
        outcome.match([](const ApiResponse&) { return Next::done; },
                      [&words](const auto& refusal) {
                          words = refusal.description();
                          return refusal.recordMovedOn() ? Next::movedOn : Next::refused;
                      },
                      [](const auto&) { return Next::uncertain; });
    switch (next) {
        case Next::done:
            co_return true;
        case Next::movedOn: {
            // The order was closed, cancelled or removed meanwhile: the sheet shows it as it
            // now is, after the refusal.
            QCoro::Task<void> showing = self->_showOrderAfter(words, true);
            co_await std::move(showing);
            co_return false;
        }
        case Next::refused:
            self->_setBusy(false);
            self->_showError(words);
            co_return false;
        case Next::uncertain: {
            // Taken, perhaps, but its answer was lost or cut: never sent again by itself.
            const QString message = AppLocalizations::of(self)->orderChangeUncertain();
            QCoro::Task<void> showing = self->_showOrderAfter(message, false);
            co_await std::move(showing);
            co_return false;
        }
    }
    co_return false;
}

// ---- bill closing

QCoro::Task<void> OrderDetailModal::_showPaymentMethodDialog() {
    QPointer<OrderDetailModal> self(this);
    const std::optional<QString> method = co_await paymentdialog::askPaymentMethod(this);
    if (!self || !self->_isShown()) co_return;
    // Dismissed: no method, nothing happens.
    if (!method) co_return;
    QCoro::Task<void> closing = self->_closeBillWithPayment(*method);
    co_await std::move(closing);
}

QCoro::Task<void> OrderDetailModal::_closeBillWithPayment(QString method) {
    QPointer<OrderDetailModal> self(this);
    _setBusy(true);
    // Everything the closing needs is copied now: the sheet may be dismissed (and gone)
    // before the bill is closed, printed and its number reported, and its outcome is still
    // told and its opener still reloads.
    const std::shared_ptr<ApiClient> api = _apiClient;
    const std::shared_ptr<FiscalService> fiscal =
        getIt.isRegistered<FiscalService>() ? getIt.get<FiscalService>() : nullptr;
    const QPointer<QWidget> host = m_window ? m_window.data() : window();
    const std::function<void()> onUpdated = m_onUpdated;
    // The bill closed is the one the cashier sees and takes the money for: these lines and
    // this total, or none.
    SeenBill seen;
    seen.orderId = _orderId();
    seen.lines = _items;
    seen.total = ordersheet::linesTotal(_items);

    QCoro::Task<BillClosing> closingTask = closeBill(api, fiscal, seen, method);
    const BillClosing closing = co_await std::move(closingTask);
    const bool shown = self && self->_isShown();

    if (closing.billChanged && shown && closing.currentBill) {
        // Nothing was closed: the sheet shows the bill as it stands, to be closed again.
        const Json& bill = *closing.currentBill;
        ordersheet::takeOrder(self->m_order, self->_items, bill,
                              bill.value("items", Json::array()));
        self->_isLoading = false;
        self->_rebuild();
        showWarningSnackBar(self, AppLocalizations::of(self)->billChanged(), 8000);
        self->_runOnUpdated();
        co_return;
    }
    if (closing.closeUncertain && shown) {
        // The bill may have been closed: the sheet reads the order again rather than guess.
        const QString message = AppLocalizations::of(self)->orderChangeUncertain();
        QCoro::Task<void> showing = self->_showOrderAfter(message, false);
        co_await std::move(showing);
        co_return;
    }
    if (!closing.closed && shown) {
        // The sheet stays open with its actions, so that the closing may be tried again.
        self->_setBusy(false);
        self->_showError(closing.closeFailure);
        co_return;
    }
    if (shown) self->_closeSheet();
    // Told before the opener reloads, so that a failing reload cannot hide it.
    if (host) tellBillClosing(host, closing);
    if (onUpdated) onUpdated();
}

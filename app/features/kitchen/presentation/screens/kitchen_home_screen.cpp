#include "features/kitchen/presentation/screens/kitchen_home_screen.h"

#include <QEvent>
#include <QLabel>
#include <QMultiHash>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants/constants.h"
#include "core/di/injection.h"
#include "core/models/order_model.h"
#include "core/network/api_client.h"
#include "core/network/change_outcome.h"
#include "core/services/stored_sign_in.h"
#include "core/theme/app_theme.h"
#include "features/floor/domain/service_floor.h"
#include "features/kitchen/domain/kitchen_board.h"
#include "features/kitchen/presentation/widgets/kitchen_order_card.h"
#include "l10n/app_localizations.h"
#include "ui/focus_return.h"
#include "ui/icons.h"
#include "ui/lazy_column.h"
#include "ui/pull_to_refresh.h"
#include "ui/snack_bar.h"
#include "ui/state_pages.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

std::optional<KitchenTiming>& defaultTimingSlot() {
    static std::optional<KitchenTiming> slot;
    return slot;
}

}  // namespace

KitchenTiming KitchenTiming::standard() {
    KitchenTiming timing;
    timing.now = [] { return QDateTime::currentDateTime(); };
    return timing;
}

void KitchenHomeScreen::setDefaultTiming(KitchenTiming timing) {
    defaultTimingSlot() = std::move(timing);
}

void KitchenHomeScreen::resetDefaultTiming() {
    defaultTimingSlot().reset();
}

KitchenHomeScreen::KitchenHomeScreen(QWidget* parent)
    : KitchenHomeScreen(defaultTimingSlot().value_or(KitchenTiming::standard()), parent) {}

KitchenHomeScreen::KitchenHomeScreen(KitchenTiming timing, QWidget* parent)
    : QWidget(parent), _apiClient(getIt.get<ApiClient>()), m_timing(std::move(timing)) {
    if (!m_timing.now) m_timing.now = KitchenTiming::standard().now;
    setObjectName(QStringLiteral("kitchenHomeScreen"));
    // The board goes without the look's style sheet, which would cost every card most of what
    // it takes to show: the cards set their colours in palettes and paint their buttons. The
    // bar and the pages around the list carry the sheet themselves.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = RefreshLogoutBar::create(this);
    styling::apply(m_bar.bar);
    column->addWidget(m_bar.bar);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("kitchenBody"));
    column->addWidget(m_body, 1);
    m_states = LoadStatePages::addTo(m_body);
    styling::apply(m_states.loadingPage);
    styling::apply(m_states.errorPage, [] {
        return QStringLiteral("QLabel#errorText { color: %1; }")
            .arg(AppTheme::colours().danger.name());
    });

    m_emptyPage = makePage();
    styling::apply(m_emptyPage);
    auto* empty = new QVBoxLayout(m_emptyPage);
    empty->addStretch(1);
    empty->addWidget(
        icons::label(QStringLiteral("check_circle"), 80, &ColourRoles::success, m_emptyPage), 0,
        Qt::AlignHCenter);
    empty->addSpacing(16);
    m_emptyText = new QLabel(m_emptyPage);
    m_emptyText->setObjectName(QStringLiteral("noPendingOrdersText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setFont(AppTheme::font(18, 500));
    empty->addWidget(m_emptyText);
    empty->addStretch(1);
    m_body->addWidget(m_emptyPage);

    // A refresh keeps the cards on screen, so the list's own spinner shows it running.
    m_listPage = new PullToRefreshArea([this] { return _loadOrders(); }, this);
    m_listPage->setObjectName(QStringLiteral("ordersList"));
    QWidget* list = makePage();
    // Drawn by the plain style: the page colour comes from the palette.
    list->setAutoFillBackground(true);
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(16, 16, 16, 16);
    m_listLayout->setSpacing(12);
    m_listLayout->addStretch(1);
    m_listPage->setWidget(list);
    m_body->addWidget(m_listPage);

    connect(m_bar.refreshButton, &QToolButton::clicked, this, [this] { _loadOrders(); });
    connect(m_states.retryButton, &QPushButton::clicked, this, [this] { _loadOrders(); });
    connect(m_bar.logoutButton, &QToolButton::clicked, this, [this] { _signOut(); });

    retranslate();
    _buildBody();

    // Start: the first load, then the periodic refresh; a tick does not wait for a load
    // that is still running.
    _loadOrders();
    startRefreshTimer();
}

KitchenHomeScreen::~KitchenHomeScreen() {
    if (_refreshTimer) _refreshTimer->stop();
}

void KitchenHomeScreen::startRefreshTimer() {
    _refreshTimer = new QTimer(this);
    _refreshTimer->setObjectName(QStringLiteral("refreshTimer"));
    _refreshTimer->setInterval(m_timing.refreshPeriod);
    connect(_refreshTimer, &QTimer::timeout, this, [this] { _loadOrders(); });
    _refreshTimer->start();
}

bool KitchenHomeScreen::isRefreshTimerActive() const {
    return _refreshTimer && _refreshTimer->isActive();
}

QCoro::Task<void> KitchenHomeScreen::refresh() {
    co_await _loadOrders();
}

void KitchenHomeScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void KitchenHomeScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    m_bar.bar->setTitle(l10n->kitchenPanel());
    m_bar.logoutButton->setToolTip(l10n->logout());
    m_states.retryButton->setText(l10n->retry());
    m_emptyText->setText(l10n->noPendingOrders());
    if (_error) {
        _error = l10n->ordersCouldNotLoad();
        m_states.errorText->setText(*_error);
    }
    for (const QPointer<KitchenOrderCard>& card : m_cards)
        if (card) card->retranslate();
}

QString KitchenHomeScreen::_getStatusText(const QString& status) {
    return kitchen::statusText(status);
}

QColor KitchenHomeScreen::_getStatusColor(const QString& status) {
    return kitchen::statusColor(status);
}

QCoro::Task<void> KitchenHomeScreen::_loadOrders() {
    QPointer<KitchenHomeScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    std::optional<QList<Json>> board;
    try {
        ApiResponse response = co_await api->get(QStringLiteral("/orders?active=true"));
        if (!self) co_return;
        // The answer's records move into the board; none is copied.
        board = kitchen::boardOrders(orderList(std::move(response.data)), m_timing.now());
    } catch (const std::exception&) {
        if (!self) co_return;
    }
    // The loading flag only covers the first load: a refresh keeps the cards on screen
    // until its answer is here.
    _isLoading = false;
    if (board) {
        _error.reset();
        _showOrders(std::move(*board));
    } else {
        const AppLocalizations* l10n = AppLocalizations::of(this);
        _error = l10n ? l10n->ordersCouldNotLoad() : QString();
    }
    _buildBody();
}

QCoro::Task<void> KitchenHomeScreen::_updateOrderStatus(qint64 orderId, QString status) {
    // One change an order at a time: its card is busy until the outcome.
    if (m_changing.contains(orderId)) co_return;
    QPointer<KitchenHomeScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString path = ApiConstants::orderStatus(orderId);
    const Json body = OrderStatusRequest{status}.toJson();
    m_changing.insert(orderId);
    _showCardBusy(orderId, true);
    QCoro::Task<ChangeOutcome> sending = api->put(path, body);
    const ChangeOutcome outcome = (co_await std::move(sending)).requireSaved();
    if (!self) co_return;
    m_changing.remove(orderId);
    _showCardBusy(orderId, false);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    enum class Next { updated, stay, reload, uncertain };
    const Next next = outcome.match([](const ApiResponse&) { return Next::updated; },
                                    [&](const auto& refusal) {
                                        SnackBar bar;
                                        bar.text = l10n->statusCouldNotUpdate() +
                                                   QStringLiteral(": ") + refusal.description();
                                        bar.alert = true;
                                        showSnackBar(this, bar);
                                        // An order closed, cancelled or gone meanwhile leaves the
                                        // board now, not at the next tick.
                                        return refusal.recordMovedOn() ? Next::reload : Next::stay;
                                    },
                                    [](const auto&) { return Next::uncertain; });
    if (next == Next::stay) co_return;
    co_await _loadOrders();
    if (!self) co_return;
    if (next == Next::updated) {
        SnackBar bar;
        bar.text = AppLocalizations::of(this)->orderStatusUpdated();
        bar.durationMs = 1000;
        showSnackBar(this, bar);
    } else if (next == Next::uncertain) {
        // The board shows the status the backend holds, when it could be read; nothing says
        // it was updated, and nothing is sent again by itself.
        const AppLocalizations* texts = AppLocalizations::of(this);
        showErrorSnackBar(
            this, _error ? texts->orderChangeNotReadAgain() : texts->orderChangeUncertain(), 8000);
    }
}

void KitchenHomeScreen::_showCardBusy(qint64 orderId, bool busy) {
    for (const QPointer<KitchenOrderCard>& card : m_cards)
        if (card && card->property("orderId").toLongLong() == orderId) card->setBusy(busy);
}

QCoro::Task<void> KitchenHomeScreen::_signOut() {
    // Leaving stops the refresh at once, before the sign-in is forgotten.
    if (_refreshTimer) _refreshTimer->stop();
    QPointer<KitchenHomeScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    co_await forgetStoredSignIn(api);
    if (!self) co_return;
    showSignInScreen();
}

void KitchenHomeScreen::_buildBody() {
    if (_isLoading)
        m_states.showLoading();
    else if (_error)
        m_states.showError(*_error);
    else if (_orders.isEmpty())
        m_body->setCurrentWidget(m_emptyPage);
    else
        m_body->setCurrentWidget(m_listPage);
}

void KitchenHomeScreen::_showOrders(QList<Json> orders) {
    // m_cards[i] shows previous[i]; the orders themselves are kept once, in _orders.
    const QList<Json> previous = std::exchange(_orders, std::move(orders));

    // The common refresh changes nothing: the same orders in the same places.
    if (previous == _orders) return;
    // The keyboard on a card's button stays on the board as it re-sorts: on the same order's
    // card, or the one now nearest where it was.
    const focusreturn::Mark onBoard = focusreturn::current(m_listPage);

    // Cards exist for the top of the board, as far as the cook has scrolled (and a screen
    // beyond); the rest are built as they scroll in. Of that top, every card whose order is
    // unchanged is kept, wherever it moved, and cards are built only for new or changed
    // orders.
    const size_t shown =
        size_t(qMin<qsizetype>(m_lazyColumn ? m_lazyColumn->builtCount() : 0, _orders.size()));
    m_lazyColumn.reset();
    QMultiHash<qint64, size_t> byId;
    for (size_t i = 0; i < m_cards.size(); ++i)
        if (m_cards[i]) byId.insert(json::integer(previous[qsizetype(i)], "id").value_or(-1), i);
    std::vector<bool> reused(m_cards.size(), false);
    std::vector<QPointer<KitchenOrderCard>> next(size_t(_orders.size()));
    for (size_t n = 0; n < shown; ++n) {
        const Json& order = _orders[qsizetype(n)];
        const qint64 id = json::integer(order, "id").value_or(-1);
        std::optional<size_t> match;
        for (auto it = byId.find(id); it != byId.end() && it.key() == id; ++it) {
            if (!reused[it.value()] && previous[qsizetype(it.value())] == order) {
                match = it.value();
                break;
            }
        }
        if (match) {
            reused[*match] = true;
            next[n] = m_cards[*match];
        } else {
            next[n] = _buildOrderCard(order);
        }
    }
    for (size_t i = 0; i < m_cards.size(); ++i)
        if (!reused[i] && m_cards[i]) {
            m_listLayout->removeWidget(m_cards[i]);
            delete m_cards[i];
        }
    m_cards = std::move(next);

    // Put the cards in their places, moving only those that are out of place; the stretch
    // stays last.
    for (size_t i = 0; i < shown; ++i) {
        QWidget* card = m_cards[i];
        QLayoutItem* item = m_listLayout->itemAt(int(i));
        if (item && item->widget() == card) continue;
        m_listLayout->removeWidget(card);
        m_listLayout->insertWidget(int(i), card);
        card->show();
    }
    m_lazyColumn = std::make_unique<LazyColumn>(
        m_listPage, m_listLayout, 0, int(m_cards.size()),
        [this](int index) -> QWidget* {
            QPointer<KitchenOrderCard>& card = m_cards[size_t(index)];
            card = _buildOrderCard(_orders[index]);
            return card;
        },
        int(shown));
    focusreturn::keepAfterRebuild(onBoard);
}

KitchenOrderCard* KitchenHomeScreen::_buildOrderCard(const Json& order) {
    ++m_cardsBuilt;
    // Made in its place on the list, so it is styled once.
    auto* card = new KitchenOrderCard(order, m_listLayout->parentWidget());
    const std::optional<qint64> id = json::integer(order, "id");
    if (id) focusreturn::setKey(card, *id);
    // A card built again while its order's change is out shows it still busy.
    if (id && m_changing.contains(*id)) card->setBusy(true);
    connect(card, &KitchenOrderCard::forwardRequested, this, [this, id](const QString& status) {
        if (id) {
            _updateOrderStatus(*id, status);
            return;
        }
        // An order the backend sent without its id cannot be addressed.
        SnackBar bar;
        bar.text = AppLocalizations::of(this)->statusCouldNotUpdate() + QStringLiteral(": \"id\"");
        bar.alert = true;
        showSnackBar(this, bar);
    });
    return card;
}

/*
 * Shows the active and closed orders as two scrolling card lists under a header that counts the
 * active ones by status. The constructor lays out the header, tab bar and pages once with blank
 * figures and ends in showLists, which fills in what depends on the data. Later lists come in
 * through showLists too, so the widgets, the selected tab and the scroll areas stay in place. Each
 * list has its own RecordCards, which calls back into _buildOrderCard for an order's widget.
 */
#include "features/admin/home/presentation/admin_orders_tab.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "features/admin/home/domain/admin_home_rules.h"
#include "features/admin/home/presentation/record_cards.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/labels.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"
#include "ui/widgets.h"

using namespace ui;

AdminOrdersTab::AdminOrdersTab(adminhome::SharedList activeOrders,
                               adminhome::SharedList closedOrders,
                               std::function<void()> onOrderChanged,
                               PullToRefreshArea::Reload reload, QWidget* parent)
    : QWidget(parent), _onOrderChanged(std::move(onOrderChanged)), _reload(std::move(reload)) {
    setObjectName(QStringLiteral("ordersView"));
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 0);
    auto* holder = new QWidget(this);
    holder->setMaximumWidth(kMaxContentWidth);
    outer->addWidget(holder, 1);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new Card(holder, 1);
    header->setObjectName(QStringLiteral("ordersHeaderCard"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 16, 16, 16);
    headerColumn->setSpacing(4);
    headerColumn->addWidget(ui::label(l10n->orderManagement(), header, 20, 700, {},
                                      QStringLiteral("orderManagementTitle")));
    m_activeCount = ui::label(QString(), header, 13, 400, &ColourRoles::mutedTextSecondary,
                              QStringLiteral("activeOrdersCountLabel"));
    headerColumn->addWidget(m_activeCount);
    headerColumn->addSpacing(8);
    auto* counters = new QHBoxLayout;
    counters->setSpacing(8);
    // color is a pointer to a member of the palette, not a colour, so the style functions below
    // look it up in AppTheme::colours() at the moment they run.
    struct Counter {
        QString objectName;
        QString status;
        QString label;
        ColourRole color;
    };
    const Counter list[] = {
        {QStringLiteral("pendingCounter"), OrderStatus::pending, l10n->statusWaiting(),
         &ColourRoles::warning},
        {QStringLiteral("preparingCounter"), OrderStatus::preparing, l10n->statusPreparing(),
         &ColourRoles::warningAmber},
        {QStringLiteral("readyCounter"), OrderStatus::ready, l10n->statusReady(),
         &ColourRoles::success},
        {QStringLiteral("servedCounter"), OrderStatus::served, l10n->statusServed(),
         &ColourRoles::info},
    };
    for (const Counter& counter : list) {
        auto* box = new QFrame(header);
        box->setObjectName(counter.objectName);
        box->setAttribute(Qt::WA_StyledBackground);
        // [=] copies the Counter itself although counter is a reference, so the function stays
        // valid once list is out of scope. The #name selector keeps the tint and rounding to the
        // box: a bare QFrame rule would also match the labels inside, since QLabel derives from
        // QFrame.
        styling::setStyleSheet(box, [=] {
            return QStringLiteral("QFrame#%1 { background: %2; border-radius: 10px; }")
                .arg(counter.objectName, rgba(AppTheme::colours().*counter.color, 0.10));
        });
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(8, 10, 8, 10);
        boxColumn->setSpacing(2);
        auto* value = ui::label(QString(), box, 22, 700, {}, QStringLiteral("counterValue"));
        m_counters.append({counter.status, value});
        value->setAlignment(Qt::AlignCenter);
        styling::setStyleSheet(value, [=] {
            return QStringLiteral("color: %1;")
                .arg(AppTheme::onTintOf(AppTheme::colours().*counter.color, 115).name());
        });
        boxColumn->addWidget(value);
        auto* label = ui::label(counter.label, box, 12, 500, {}, QStringLiteral("counterLabel"));
        label->setAlignment(Qt::AlignCenter);
        styling::setStyleSheet(label, [=] {
            return QStringLiteral("color: %1;")
                .arg(styling::theme().colours.mutedTextSecondary.name());
        });
        boxColumn->addWidget(label);
        counters->addWidget(box, 1);
    }
    headerColumn->addLayout(counters);
    column->addWidget(header);

    m_tabs = innerTabBar(QStringLiteral("ordersTabBar"), holder);
    ui::setSpokenName(m_tabs, &AppLocalizations::orders);
    // The titles carry the counts, so showLists sets them. Both tabs are added before
    // currentChanged is connected; the bar and the stack each start at index 0.
    m_tabs->addTab(QString());
    m_tabs->addTab(QString());
    column->addWidget(m_tabs);
    auto* pages = new QStackedWidget(holder);
    pages->setObjectName(QStringLiteral("ordersPages"));
    // The active list has to be built first: _buildOrdersList appends its page to the stack, and
    // tab 0 selects page 0.
    m_active = _buildOrdersList(true, pages);
    m_closed = _buildOrdersList(false, pages);
    connect(m_tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    column->addWidget(pages, 1);
    // Comes last, because showLists writes to the counters, the tabs and both lists made above.
    showLists(std::move(activeOrders), std::move(closedOrders));
}

AdminOrdersTab::~AdminOrdersTab() = default;

void AdminOrdersTab::showLists(adminhome::SharedList activeOrders,
                               adminhome::SharedList closedOrders) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    m_activeCount->setText(l10n->activeOrdersCount(qint64(activeOrders->size())));
    // "confirmed" and unknown words count in the header's total only.
    const QHash<QString, int> counts = adminhome::countOrdersByStatus(*activeOrders);
    // A status missing from the hash gives 0. For pending, pending, ready and confirmed the
    // header's total is 4 and the counters read 2, 0, 1, 0.
    for (const auto& [status, value] : m_counters)
        value->setText(QString::number(counts.value(status)));
    m_tabs->setTabText(0, l10n->activeTab(qint64(activeOrders->size())));
    m_tabs->setTabText(1, l10n->closedTab(qint64(closedOrders->size())));
    // Sizes and emptiness are read before the moves below, which give the two lists away.
    m_active.empty->setVisible(activeOrders->empty());
    m_closed.empty->setVisible(closedOrders->empty());
    m_active.cards->show(std::move(activeOrders));
    m_closed.cards->show(std::move(closedOrders));
}

int AdminOrdersTab::cardsMade() const {
    return m_active.cards->cardsMade() + m_closed.cards->cardsMade();
}

AdminOrdersTab::OrdersList AdminOrdersTab::_buildOrdersList(bool active, QStackedWidget* pages) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    ui::ScrollColumn scroll = ui::scrollColumn(
        active ? QStringLiteral("activeOrdersList") : QStringLiteral("closedOrdersList"), _reload);
    // Climbs two widgets up from the column to reach the layout whose margins are set, so this
    // line depends on how scrollColumn nests its widgets.
    scroll.column->parentWidget()->parentWidget()->layout()->setContentsMargins(0, 4, 0, 16);
    // In its place before the cards come: a widget moved under another parent has its whole
    // tree styled again.
    pages->addWidget(scroll.area);
    QWidget* holder = scroll.column->parentWidget();
    OrdersList list;
    list.empty = emptyState(
        QStringLiteral("receipt_long"),
        {active ? l10n->noActiveOrdersMessage() : l10n->noClosedOrdersMessage(),
         l10n->newOrdersWillAppear()},
        {QStringLiteral("emptyOrdersLabel"), QStringLiteral("newOrdersWillAppearLabel")}, holder);
    // Stays hidden until showLists knows whether the list is empty.
    list.empty->setVisible(false);
    scroll.column->addWidget(list.empty);
    // A busy day's list opens with the cards in view; the rest come as it scrolls.
    const int first = scroll.column->count();
    // Added after first was taken, so cards inserted from that position land above the stretch,
    // which keeps a short list at the top. If the column holds just the empty state, first is 1.
    scroll.column->addStretch(1);
    // The callback captures this and holder, not the local list, which is gone from here once the
    // method returns.
    list.cards = std::make_unique<RecordCards>(
        scroll.area, scroll.column, first,
        [this, holder](const Json& order) { return _buildOrderCard(order, holder); });
    return list;
}

// The card gets _onOrderChanged to report a change; the tab does not alter its lists itself but
// takes new ones through showLists.
QWidget* AdminOrdersTab::_buildOrderCard(const Json& order, QWidget* parent) {
    return orderCard(this, order, _onOrderChanged, parent);
}

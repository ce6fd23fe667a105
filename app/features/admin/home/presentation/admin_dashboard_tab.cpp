#include "features/admin/home/presentation/admin_dashboard_tab.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/admin/home/domain/admin_home_rules.h"
#include "features/admin/orders/presentation/order_card.h"
#include "features/admin/orders/presentation/order_detail_modal.h"
#include "l10n/app_localizations.h"
#include "ui/buttons.h"
#include "ui/labels.h"
#include "ui/lazy_column.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"
#include "ui/widgets.h"

using namespace ui;

AdminDashboardTab::AdminDashboardTab(const Json& tables, const Json& categories,
                                     adminhome::SharedList activeOrders,
                                     std::function<void()> onOrderChanged,
                                     PullToRefreshArea::Reload reload, QWidget* parent)
    : QWidget(parent), _onOrderChanged(std::move(onOrderChanged)) {
    setObjectName(QStringLiteral("dashboardView"));
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    ui::ScrollColumn scroll =
        ui::scrollColumn(QStringLiteral("dashboardScroll"), std::move(reload));
    // In its place before the content comes: a widget moved under another parent has its
    // whole tree styled again.
    page->addWidget(scroll.area);
    QWidget* holder = scroll.column->parentWidget();

    scroll.column->addWidget(ui::label(l10n->welcome() + QStringLiteral(" 👋"), holder, 24, 700, {},
                                       QStringLiteral("welcomeLabel")));

    struct Stat {
        QString objectName;
        QString label;
        int value;
        QString icon;
        QColor color;
    };
    const Stat stats[] = {
        {QStringLiteral("totalTablesCard"), l10n->totalTables(), int(tables.size()),
         QStringLiteral("table_restaurant"), styling::theme().colours.accent},
        {QStringLiteral("occupiedTablesCard"), l10n->occupiedTables(),
         adminhome::occupiedTableCount(tables), QStringLiteral("event_seat"),
         styling::theme().colours.warning},
        {QStringLiteral("activeOrdersCard"), l10n->activeOrders(), int(activeOrders->size()),
         QStringLiteral("receipt_long"), styling::theme().colours.success},
        {QStringLiteral("categoriesCard"), l10n->categories(), int(categories.size()),
         QStringLiteral("category"), styling::theme().colours.amber},
    };
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    int index = 0;
    for (const Stat& stat : stats) {
        auto* card = new Card(holder, 1);
        card->setObjectName(stat.objectName);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(6);
        column->addWidget(iconCircle(stat.icon, 40, stat.color, card));
        auto* value =
            ui::label(QString::number(stat.value), card, 28, 700, {}, QStringLiteral("statValue"));
        column->addWidget(value);
        auto* label = ui::label(stat.label, card, 13, 400, AppTheme::colours().secondaryText,
                                QStringLiteral("statLabel"));
        label->setWordWrap(true);
        column->addWidget(label);
        grid->addWidget(card, index / 2, index % 2);
        ++index;
    }
    scroll.column->addLayout(grid);

    scroll.column->addSpacing(8);
    scroll.column->addWidget(ui::label(l10n->activeOrders(), holder, 18, 700, {},
                                       QStringLiteral("activeOrdersHeading")));
    if (activeOrders->empty()) {
        auto* none =
            ui::label(l10n->noActiveOrders(), holder, 14, 400, AppTheme::colours().secondaryText,
                      QStringLiteral("noActiveOrdersLabel"));
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 24, 0, 24);
        scroll.column->addWidget(none);
        scroll.column->addStretch(1);
    } else {
        // The first orders of the answer, in its order; those below the view come as it
        // scrolls in.
        scroll.column->addStretch(1);
        const int first = scroll.column->count() - 1;
        const int shown = qMin(int(activeOrders->size()), adminhome::dashboardOrderLimit);
        m_lazyColumn = std::make_unique<LazyColumn>(
            scroll.area, scroll.column, first, shown, [this, activeOrders, holder](int index) {
                return _buildOrderCard(activeOrders, size_t(index), holder);
            });
    }
}

AdminDashboardTab::~AdminDashboardTab() = default;

QWidget* AdminDashboardTab::_buildOrderCard(const adminhome::SharedList& orders, size_t index,
                                            QWidget* parent) {
    const std::function<void()> changed = _onOrderChanged;
    return new OrderCard(
        (*orders)[index],
        [this, orders, index, changed] { OrderDetailModal::open(this, (*orders)[index], changed); },
        parent);
}

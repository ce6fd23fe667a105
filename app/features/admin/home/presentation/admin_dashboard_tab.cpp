/*
 * Lays out the dashboard once and then only refills it. The constructor builds the scrolling
 * column, the counter cards and the empty-list label, sets up RecordCards with a callback that
 * makes one order card, and ends by calling showLists. A refresh calls showLists again with new
 * lists, which rewrites the figures and passes the orders on to RecordCards. The layout code
 * therefore has to create every label and m_cards before the first showLists.
 */
#include "features/admin/home/presentation/admin_dashboard_tab.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/admin/home/domain/admin_home_rules.h"
#include "features/admin/home/presentation/record_cards.h"
#include "l10n/app_localizations.h"
#include "ui/buttons.h"
#include "ui/labels.h"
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
        QLabel** value;
        QString icon;
        ColourRole color;
    };
    // Each row holds the address of a label member, since the labels do not exist yet. The loop
    // below creates each one and stores it through that address, which is how showLists later
    // reaches the figures.
    const Stat stats[] = {
        {QStringLiteral("totalTablesCard"), l10n->totalTables(), &m_totalTables,
         QStringLiteral("table_restaurant"), &ColourRoles::accent},
        {QStringLiteral("occupiedTablesCard"), l10n->occupiedTables(), &m_occupiedTables,
         QStringLiteral("event_seat"), &ColourRoles::warning},
        {QStringLiteral("activeOrdersCard"), l10n->activeOrders(), &m_activeOrders,
         QStringLiteral("receipt_long"), &ColourRoles::success},
        {QStringLiteral("categoriesCard"), l10n->categories(), &m_categories,
         QStringLiteral("category"), &ColourRoles::warningAmber},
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
        *stat.value = ui::label(QString(), card, 28, 700, {}, QStringLiteral("statValue"));
        column->addWidget(*stat.value);
        auto* label = ui::label(stat.label, card, 13, 400, &ColourRoles::mutedTextSecondary,
                                QStringLiteral("statLabel"));
        label->setWordWrap(true);
        column->addWidget(label);
        // Two cards to a row: index 0 and 1 fill row 0, and index 3 lands in row 1, column 1.
        grid->addWidget(card, index / 2, index % 2);
        ++index;
    }
    scroll.column->addLayout(grid);

    scroll.column->addSpacing(8);
    scroll.column->addWidget(ui::label(l10n->activeOrders(), holder, 18, 700, {},
                                       QStringLiteral("activeOrdersHeading")));
    m_noOrders = ui::label(l10n->noActiveOrders(), holder, 14, 400,
                           &ColourRoles::mutedTextSecondary, QStringLiteral("noActiveOrdersLabel"));
    m_noOrders->setAlignment(Qt::AlignCenter);
    m_noOrders->setContentsMargins(0, 24, 0, 24);
    // Hidden until showLists knows whether there are orders.
    m_noOrders->setVisible(false);
    scroll.column->addWidget(m_noOrders);
    // The first orders of the answer, in its order, above the stretch; those below the view
    // come as it scrolls in.
    const int first = scroll.column->count();
    // The insert position was counted before this stretch was added, so it is the stretch's own
    // index and cards put there stay above it.
    scroll.column->addStretch(1);
    m_cards = std::make_unique<RecordCards>(
        scroll.area, scroll.column, first,
        [this, holder](const Json& order) { return _buildOrderCard(order, holder); });
    // Must come last: it writes to the labels and to m_cards without checking them for null.
    showLists(tables, categories, std::move(activeOrders));
}

void AdminDashboardTab::showLists(const Json& tables, const Json& categories,
                                  adminhome::SharedList activeOrders) {
    m_totalTables->setText(QString::number(tables.size()));
    m_occupiedTables->setText(QString::number(adminhome::occupiedTableCount(tables)));
    // Counts the whole list, not the cards: with 25 active orders the figure is 25, while the
    // limit passed below is 10.
    m_activeOrders->setText(QString::number(activeOrders->size()));
    m_categories->setText(QString::number(categories.size()));
    m_noOrders->setVisible(activeOrders->empty());
    // The pointer is moved away here, so every read of activeOrders has to stay above this line.
    m_cards->show(std::move(activeOrders), adminhome::dashboardOrderLimit);
}

int AdminDashboardTab::cardsMade() const {
    return m_cards->cardsMade();
}

// Defined here because the header only forward-declares RecordCards, and the unique_ptr needs the
// complete type to delete it.
AdminDashboardTab::~AdminDashboardTab() = default;

QWidget* AdminDashboardTab::_buildOrderCard(const Json& order, QWidget* parent) {
    return orderCard(this, order, _onOrderChanged, parent);
}

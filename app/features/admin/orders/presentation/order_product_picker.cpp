/*
 * Builds the picker once, in the constructor, from a snapshot of the menu and the order; nothing
 * here updates it later. Without a usable menu it shows a loading or error page, otherwise an
 * optional summary bar above a tab bar with one scrolling page per category. Each page is a grid
 * of cards, and a tap on a card hands the product's JSON to the add callback. The source pointers
 * are read only while building, so what a tap needs later is copied into its handler.
 */
#include "features/admin/orders/presentation/order_product_picker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <optional>

#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "features/admin/orders/domain/bill_closing.h"
#include "features/admin/orders/presentation/order_sheet_kit.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/scroll_column.h"
#include "ui/state_pages.h"
#include "ui/styling.h"
#include "ui/tap_card.h"
#include "ui/widgets.h"

using namespace ui;

namespace {

// A page of the picker: two columns whose cards are 0.9 as wide as they are high, whatever
// the sheet's width.
class ProductGrid : public QWidget {
public:
    static constexpr int spacing = 12;
    // Width divided by height, so a card is a little higher than it is wide.
    static constexpr double aspect = 0.9;

    explicit ProductGrid(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("pickerGrid"));
        setStyleSheet(QStringLiteral("QWidget#pickerGrid { background: transparent; }"));
    }

protected:
    // Derives the card height from the grid's width, which a grid layout cannot do by itself. At a
    // width of 332 each cell is (332 - 12) / 2 = 160 wide, and int(160 / 0.9) makes it 177 high.
    // The sum assumes two columns, side margins of 0 and the same spacing that _buildPages gives
    // the layout; change them together.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The lower bound of 1 keeps the height from going negative while the grid is narrower
        // than its spacing.
        const int cellWidth = qMax(1, (contentsRect().width() - spacing) / 2);
        const int cellHeight = int(cellWidth / aspect);
        // Heights that already fit are left alone. Setting one makes the layout run again and may
        // resize the grid, so the check lets a second pass at the same width end without further
        // changes.
        for (QWidget* card : std::as_const(cards)) {
            if (card->height() != cellHeight || card->minimumHeight() != cellHeight)
                card->setFixedHeight(cellHeight);
        }
    }

public:
    // The product cards, each a child of the grid: they keep the grid's cell shape.
    QList<QWidget*> cards;
};

}  // namespace

// Stores the actions before anything is built, because the build methods read m_actions and copy
// callbacks out of it.
OrderProductPicker::OrderProductPicker(const OrderPickerSource& source, OrderPickerActions actions,
                                       QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("productPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 12);
    column->setSpacing(12);

    // A null or empty category list counts as no menu even when menuReady is set. A usable menu
    // wins over a failure: with both present, the failure text is not shown.
    const bool hasMenu = source.menuReady && source.categories && !source.categories->empty();
    if (!hasMenu) {
        auto* body = new QStackedWidget(this);
        // On the sheet's own background.
        LoadStatePages states = LoadStatePages::addTo(body, 40, LoadStatePages::SeeThrough);
        states.progress->setObjectName(QStringLiteral("pickerProgress"));
        states.setErrorLook({.spacing = 12, .gapAboveRetry = 12});
        states.errorText->setObjectName(QStringLiteral("pickerErrorText"));
        states.retryButton->setText(AppLocalizations::of(this)->retry());
        // Reads m_actions at the click, through `this`, which is also the context object: the
        // connection ends with the picker.
        connect(states.retryButton, &QPushButton::clicked, this, [this] {
            if (m_actions.retry) m_actions.retry();
        });
        // A spinner that never ends would hide that the lists did not come.
        if (source.failure)
            states.showError(AppLocalizations::of(this)->dataLoadFailed(*source.failure));
        else
            states.showLoading();
        column->addWidget(body, 1);
        return;
    }
    // An order without lines gets no summary bar, and so no done button from it either.
    if (source.lines && !source.lines->empty()) column->addWidget(_buildSummary(*source.lines));
    column->addWidget(_buildPages(source, this), 1);
}

// Expects a list with at least one line, which the constructor checks before calling.
QWidget* OrderProductPicker::_buildSummary(const Json& lines) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QColor green = styling::theme().colours.success;
    auto* summary = new QFrame(this);
    summary->setObjectName(QStringLiteral("pickerSummaryBar"));
    summary->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(summary, [=] {
        return QStringLiteral(
                   "QFrame#pickerSummaryBar { background: %1; border: 1px solid %2;"
                   " border-radius: 12px; }")
            .arg(rgba((styling::theme().colours.success), 0.10),
                 rgba((styling::theme().colours.success), 0.35));
    });
    auto* row = new QHBoxLayout(summary);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    // Counts lines, not units: two lines of three units each show 2.
    auto* count = ui::label(QString::number(lines.size()), summary, 15, 700, {},
                            QStringLiteral("pickerSummaryCount"));
    // A square of 36 with the radius of 18 set below makes a circle.
    count->setFixedSize(36, 36);
    count->setAlignment(Qt::AlignCenter);
    styling::setStyleSheet(count, [=] {
        return QStringLiteral("background: %1; color: %2; border-radius: 18px;")
            .arg((styling::theme().colours.success).name())
            .arg(AppTheme::colours().onColour.name());
    });
    row->addWidget(count);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* cart = ui::label(l10n->yourCart(), summary, 12, 500, {});
    cart->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    setTextColor(cart, green);
    texts->addWidget(cart);
    // The total is worked out from the same lines as the count, so the two agree with each other.
    auto* total = ui::label(formatMoney(billTotal(lines)), summary, 17, 700, {},
                            QStringLiteral("pickerSummaryTotal"));
    total->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    texts->addWidget(total);
    row->addLayout(texts, 1);
    auto* done =
        ordersheet::filledButton(l10n->done(), green, QStringLiteral("pickerDoneButton"), summary);
    done->setMinimumWidth(96);
    connect(done, &QPushButton::clicked, this, [done = m_actions.done] {
        if (done) done();
    });
    row->addWidget(done);
    return summary;
}

// Builds the tab bar and the stacked pages in one loop over the categories. Each category adds
// exactly one tab and one page, even when it has no name or no products, so a tab's index is also
// its page's index. Skipping a category in only one of them would break the switching below.
QWidget* OrderProductPicker::_buildPages(const OrderPickerSource& source, QWidget* tabsOwner) {
    auto* holder = new QWidget(tabsOwner);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* tabs = new QTabBar(holder);
    tabs->setObjectName(QStringLiteral("pickerTabBar"));
    ui::setSpokenName(tabs, &AppLocalizations::categories);
    tabs->setExpanding(false);
    tabs->setUsesScrollButtons(true);
    tabs->setDrawBase(false);
    tabs->setFont(AppTheme::font(14, 600));
    styling::setStyleSheet(tabs, [=] {
        return QStringLiteral(
                   "QTabBar::tab { padding: 10px 16px; color: %2; border: none;"
                   " border-bottom: 2px solid transparent; }"
                   "QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; }")
            .arg(styling::theme().colours.accent.name(), ordersheet::colours().secondary.name());
    });
    auto* pages = new QStackedWidget(holder);
    pages->setObjectName(QStringLiteral("pickerPages"));
    // Dereferenced without a check: the constructor comes here only after it has found the
    // categories present and not empty.
    const Json& categories = *source.categories;
    for (const Json& category : categories) {
        tabs->addTab(json::string(category, "name").value_or(QString()));
        // A category without an id gets an empty page. A product without a category_id never
        // equals a present id, so it appears under no tab.
        const std::optional<qint64> categoryId = json::integer(category, "id");
        auto* area = new QScrollArea(pages);
        area->setFrameShape(QFrame::NoFrame);
        area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        area->viewport()->setAutoFillBackground(false);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Created without a parent; setWidget below hands it to the scroll area, which then owns
        // it.
        auto* grid = new ProductGrid;
        auto* layout = new QGridLayout(grid);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setHorizontalSpacing(ProductGrid::spacing);
        layout->setVerticalSpacing(ProductGrid::spacing);
        // Counts the cards placed, not the products looked at, so skipped products leave no gaps.
        // The fifth card has index 4 and lands in row 4 / 2 = 2, column 4 % 2 = 0.
        int index = 0;
        if (source.products) {
            for (const Json& product : *source.products) {
                // Availability is not looked at here: the administrator may add anything.
                if (!categoryId || json::integer(product, "category_id") != categoryId) continue;
                QWidget* card = _buildProductCard(product, grid);
                // The grid sizes only the cards in this list; one that is merely added to the
                // layout would not get the cell's height.
                grid->cards.append(card);
                layout->addWidget(card, index / 2, index % 2);
                ++index;
            }
        }
        // Equal stretch on both columns keeps a lone card at half the width instead of letting it
        // fill the row.
        layout->setColumnStretch(0, 1);
        layout->setColumnStretch(1, 1);
        // Gives spare height to a row below the last card, so a short page stays at the top. Three
        // cards fill rows 0 and 1, and 3 / 2 + 1 = 2 is the first free row; with four cards it is
        // row 3, also free.
        layout->setRowStretch(index / 2 + 1, 1);
        area->setWidget(grid);
        pages->addWidget(area);
    }
    // The stored tab may no longer exist when the menu has changed: with three categories a stored
    // 5 becomes 2, and a negative value becomes 0. The upper bound cannot fall below 0, as there
    // is at least one category.
    const int selected = qBound(0, source.selectedTab, int(categories.size()) - 1);
    // Tab and page are both set here, before the connection exists. Restoring the selection
    // therefore does not report a tab change to the sheet.
    tabs->setCurrentIndex(selected);
    pages->setCurrentIndex(selected);
    connect(tabs, &QTabBar::currentChanged, this,
            [pages, changed = m_actions.tabChanged](int index) {
                pages->setCurrentIndex(index);
                if (changed) changed(index);
            });
    column->addWidget(tabs);
    column->addWidget(pages, 1);
    return holder;
}

// Builds a card in one of two looks, fixed at build time by the quantity the order holds. It adds
// the card to no layout; the caller does that and registers it with the grid.
QWidget* OrderProductPicker::_buildProductCard(const Json& product, QWidget* parent) {
    const ordersheet::Colours colours = ordersheet::colours();
    const ColourRoles& roles = styling::theme().colours;
    const std::optional<qint64> productId = json::integer(product, "id");
    // A product without an id, or a picker without the quantityOf callback, counts as not in the
    // order.
    const qint64 quantity =
        productId && m_actions.quantityOf ? m_actions.quantityOf(*productId) : 0;
    const bool inOrder = quantity >= 1;
    QWidget* mark = nullptr;  // the badge or the plus sign, where the card shows it is busy

    // Flat: the card's border is its edge.
    auto* card = new TapCard(parent, 0);
    card->setObjectName(QStringLiteral("productCard"));
    // An invalid QVariant sets no dynamic property, so a card whose product has no id carries no
    // productId at all.
    card->setProperty("productId", productId ? QVariant(*productId) : QVariant());
    card->setAttribute(Qt::WA_StyledBackground);
    card->setCursor(Qt::PointingHandCursor);
    // The vertical policy is fixed because the grid's resizeEvent decides the height; the layout
    // must not stretch the card.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    styling::setStyleSheet(card, [=] {
        return inOrder
                   ? QStringLiteral(
                         "QFrame#productCard { background: %1; border: 2px solid %2;"
                         " border-radius: 14px; }")
                         .arg(rgba(AppTheme::colours().success, 0.08),
                              AppTheme::colours().success.name())
                   : QStringLiteral(
                         "QFrame#productCard { background: %1; border: 1px solid %2;"
                         " border-radius: 14px; }")
                         .arg(colours.card.name(), rgba(colours.border, colours.border.alphaF()));
    });
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 12, 10, 12);
    column->setSpacing(8);
    // Together with the stretch at the end this centres the content in a height that does not
    // depend on it.
    column->addStretch(1);
    if (inOrder) {
        auto* badge = ui::label(QString::number(quantity), card, 16, 700, {},
                                QStringLiteral("productQuantityBadge"));
        // As large as the plus icon and the progress circle, so exchanging them does not move the
        // name and price.
        badge->setFixedSize(40, 40);
        badge->setAlignment(Qt::AlignCenter);
        styling::setStyleSheet(badge, [=] {
            return QStringLiteral("background: %1; color: %2; border-radius: 20px; border: none;")
                .arg(AppTheme::colours().success.name())
                .arg(AppTheme::colours().onColour.name());
        });
        column->addWidget(badge, 0, Qt::AlignHCenter);
        mark = badge;
    } else {
        auto* plus = iconCircle(QStringLiteral("add"), 40, &ColourRoles::accent, card, 0.12);
        plus->setObjectName(QStringLiteral("productAddIcon"));
        column->addWidget(plus, 0, Qt::AlignHCenter);
        mark = plus;
    }
    auto* name = ui::label(json::string(product, "name").value_or(QString()), card, 14, 600, {},
                           QStringLiteral("productNameLabel"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    // Room for two lines and 2 spare pixels: a line spacing of 17 gives 36. Anything beyond that
    // is cut off, which keeps long names from pushing the price out of the card.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    name->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    column->addWidget(name);
    column->addWidget(ordersheet::pill(formatMoney(readUnitPrice(product, "price")), roles.success,
                                       card, QStringLiteral("productPriceLabel")),
                      0, Qt::AlignHCenter);
    column->addStretch(1);

    // Has to follow the creation of the badge, name and price, since it reaches only children that
    // exist at the call.
    ordersheet::passClicksThrough(card);
    // The product is captured by value, because the menu's JSON is only borrowed while building.
    // The busy check comes first, so a tap during a running change leaves the card as it is.
    QObject::connect(card, &TapCard::tapped, card,
                     [card, column, mark, product, add = m_actions.add, busy = m_actions.busy] {
                         if (busy && busy()) return;
                         // The tapped card shows its addition under way until the sheet
                         // draws the picker again with its outcome.
                         card->setProperty("busy", true);
                         card->setCursor(Qt::BusyCursor);
                         auto* progress = new ProgressCircle(card, 40);
                         progress->setObjectName(QStringLiteral("productBusyProgress"));
                         // Finds the mark's place while it is still in the layout and puts the
                         // circle there; hiding the mark afterwards closes its space.
                         column->insertWidget(column->indexOf(mark), progress, 0, Qt::AlignHCenter);
                         mark->hide();
                         // Runs last because the sheet may replace the picker in response, so
                         // nothing after this call should touch the card.
                         if (add) add(product);
                     });
    return card;
}

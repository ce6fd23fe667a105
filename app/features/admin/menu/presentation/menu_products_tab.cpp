#include "features/admin/menu/presentation/menu_products_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/menu/domain/menu_rules.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/desktop_input.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/lazy_column.h"
#include "ui/pull_to_refresh.h"
#include "ui/reorderable_list.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"
#include "ui/widgets.h"

MenuProductsTab::MenuProductsTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("menuProductsTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    // No label stands before it: it is named by what its hint says.
    ui::setSpokenName(m_search, &AppLocalizations::searchProducts);
    desktopinput::markSearchField(m_search);
    m_search->setFont(AppTheme::font(14));
    m_search->setMinimumHeight(44);
    m_search->addAction(icons::icon(QStringLiteral("search"), &ColourRoles::mutedIcon, 20),
                        QLineEdit::LeadingPosition);
    // The clear button shows only while there is something to clear.
    m_search->setClearButtonEnabled(true);
    styling::setStyleSheet(m_search, [=] {
        return QStringLiteral(
                   "QLineEdit { border: 1px solid %1; border-radius: 12px; padding: 4px 8px; }")
            .arg(AppTheme::colours().outlineSlate.name());
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (onQueryChanged) onQueryChanged(text);
    });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 12, 16, 4);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    m_pages = new QStackedWidget(this);
    m_empty = ui::label(QString(), m_pages, 15, 400, &ColourRoles::mutedText,
                        QStringLiteral("productsEmptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_pages->addWidget(m_empty);
    m_refresh = new PullToRefreshArea(m_pages);
    m_refresh->setObjectName(QStringLiteral("productsRefreshArea"));
    m_refresh->setFrameShape(QFrame::NoFrame);
    m_refresh->setWidgetResizable(true);
    m_refresh->setReload([this]() -> QCoro::Task<void> {
        if (onReload) co_await onReload();
    });
    // One holder for the life of the tab; the rows inside it are built again.
    m_holder = new QWidget;
    m_holder->setObjectName(QStringLiteral("productsHolder"));
    auto* holderColumn = new QVBoxLayout(m_holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    m_refresh->setWidget(m_holder);
    m_pages->addWidget(m_refresh);
    column->addWidget(m_pages, 1);
    retranslate();
}

MenuProductsTab::~MenuProductsTab() {
    // The search results' column watches the pulling area: it goes first.
    m_searchColumn.reset();
}

void MenuProductsTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        setProducts(m_products, m_query, m_symbol);
    }
    QWidget::changeEvent(event);
}

void MenuProductsTab::retranslate() {
    if (const AppLocalizations* l10n = AppLocalizations::of(this))
        m_search->setPlaceholderText(l10n->searchProducts());
}

void MenuProductsTab::showLoadFailure(const QString& text) {
    // The failure may carry the backend's own words.
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setText(text);
    m_pages->setCurrentWidget(m_empty);
}

void MenuProductsTab::setProducts(const Json& products, const QString& query,
                                  const QString& currencySymbol) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    m_products = products.is_array() ? products : Json::array();
    m_query = query;
    m_symbol = currencySymbol;
    m_reorderable = nullptr;
    // The old list's builder goes before the list it fills.
    m_searchColumn.reset();
    // The old rows go later: a move reported by the old list rebuilds from inside its signal.
    while (QLayoutItem* item = m_holder->layout()->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    if (m_products.empty()) {
        m_empty->setText(query.isEmpty() ? l10n->noProductsYet() : l10n->noResults());
        m_pages->setCurrentWidget(m_empty);
        return;
    }
    // Either way the rows in view and a screen ahead are built, the rest as the list
    // scrolls, so a keystroke costs the same for a long menu as for a short one.
    m_pages->setCurrentWidget(m_refresh);
    const int count = int(m_products.size());
    if (query.isEmpty()) {
        // The draggable list does not scroll by itself: the pulling area around it does.
        auto* list = new ReorderableList(m_holder);
        list->setObjectName(QStringLiteral("productsList"));
        list->setListMargins(QMargins(16, 8, 16, 88));
        connect(list, &ReorderableList::moveRequested, this, [this](int from, int to) {
            if (onMove) onMove(from, to);
        });
        m_reorderable = list;
        m_holder->layout()->addWidget(list);
        list->show();  // now, not on the layout's deferred show
        list->setRows(
            count,
            [this](int index, QWidget* parent) {
                const Json& product = m_products[size_t(index)];
                QWidget* row = buildRow(product, parent);
                // A product the backend cannot place (no id) is not moved; the others are.
                const bool movable = menurules::hasId(product);
                QWidget* handle = movable ? ReorderableList::createHandle(row)
                                          : ReorderableList::createHandleSpace(row);
                static_cast<QHBoxLayout*>(row->layout())->insertWidget(0, handle);
                return ReorderableList::BuiltRow{row, handle, movable};
            },
            m_refresh);
    } else {
        auto* content = new QWidget(m_holder);
        content->setObjectName(QStringLiteral("searchResults"));
        auto* rows = new QVBoxLayout(content);
        rows->setContentsMargins(16, 8, 16, 88);
        rows->setSpacing(8);
        rows->addStretch(1);
        m_holder->layout()->addWidget(content);
        content->show();
        m_searchColumn = std::make_unique<LazyColumn>(
            m_refresh, rows, 0, count,
            [this, content](int index) { return buildRow(m_products[size_t(index)], content); });
    }
}

void MenuProductsTab::moveRow(int from, int to) {
    const int count = int(m_products.size());
    if (!m_reorderable || from < 0 || to < 0 || from >= count || to >= count) return;
    Json moved = m_products[size_t(from)];
    m_products.erase(m_products.begin() + from);
    m_products.insert(m_products.begin() + to, std::move(moved));
    m_reorderable->moveRow(from, to);
}

QWidget* MenuProductsTab::buildRow(const Json& product, QWidget* parent) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* card = new Card(parent, 1);
    card->setObjectName(QStringLiteral("productRow"));
    ui::setRowName(card, json::string(product, "name").value_or(QString()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = ui::label(json::string(product, "name").value_or(QString()), card, 15, 600, {},
                           QStringLiteral("productName"));
    texts->addWidget(name);
    const Json* category = json::objectMember(product, "category");
    const std::optional<QString> categoryName =
        category ? json::string(*category, "name") : std::nullopt;
    auto* categoryLabel =
        ui::label(categoryName.value_or(l10n->uncategorized()), card, 13, 400,
                  &ColourRoles::mutedTextSecondary, QStringLiteral("productCategory"));
    texts->addWidget(categoryLabel);
    row->addLayout(texts, 1);

    auto* price = ui::label(menurules::priceText(m_symbol, product), card, 15, 700,
                            &ColourRoles::accent, QStringLiteral("productPrice"));
    row->addWidget(price);

    auto* edit = ui::iconButton(QStringLiteral("edit"), &ColourRoles::accent,
                                QStringLiteral("editProductButton"), card, l10n->editTitle());
    connect(edit, &QToolButton::clicked, this, [this, product] {
        if (onEdit) onEdit(product);
    });
    row->addWidget(edit);
    auto* remove = ui::iconButton(QStringLiteral("delete"), &ColourRoles::danger,
                                  QStringLiteral("deleteProductButton"), card, l10n->deleteBtn());
    connect(remove, &QToolButton::clicked, this, [this, product] {
        if (onDelete) onDelete(product);
    });
    row->addWidget(remove);
    // A product without an id has no address on the backend: it is shown, not changed.
    const bool addressable = json::integer(product, "id").has_value();
    edit->setEnabled(addressable);
    remove->setEnabled(addressable);
    return card;
}

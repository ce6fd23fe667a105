#include "features/admin/menu/presentation/menu_categories_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/menu/domain/menu_rules.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/labels.h"
#include "ui/reorderable_list.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"
#include "ui/widgets.h"

MenuCategoriesTab::MenuCategoriesTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("menuCategoriesTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_list = new ReorderableList(this);
    m_list->setObjectName(QStringLiteral("categoriesList"));
    // Room below the last row for the floating add button.
    m_list->setListMargins(QMargins(16, 12, 16, 88));
    connect(m_list, &ReorderableList::moveRequested, this, [this](int from, int to) {
        if (onMove) onMove(from, to);
    });
    column->addWidget(m_list);
}

void MenuCategoriesTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) setCategories(m_categories);
    QWidget::changeEvent(event);
}

void MenuCategoriesTab::setCategories(const Json& categories) {
    m_categories = categories.is_array() ? categories : Json::array();
    // The rows in view and a screen ahead; the rest as the list scrolls. A row is built from
    // the record at its place when it comes: moves only reorder rows already built.
    m_list->setRows(int(m_categories.size()), [this](int index, QWidget* parent) {
        const Json& category = m_categories[size_t(index)];
        QWidget* row = buildRow(category, index, parent);
        // A category the backend cannot place (no id) is not moved; the others are.
        const bool movable = menurules::hasId(category);
        QWidget* handle =
            movable ? ReorderableList::createHandle(row) : ReorderableList::createHandleSpace(row);
        // The handle leads the row, before the badge.
        static_cast<QHBoxLayout*>(row->layout())->insertWidget(0, handle);
        return ReorderableList::BuiltRow{row, handle, movable};
    });
}

void MenuCategoriesTab::moveRow(int from, int to) {
    if (from < 0 || to < 0 || from >= int(m_categories.size()) || to >= int(m_categories.size()))
        return;
    Json moved = m_categories[size_t(from)];
    m_categories.erase(m_categories.begin() + from);
    m_categories.insert(m_categories.begin() + to, std::move(moved));
    m_list->moveRow(from, to);
}

QWidget* MenuCategoriesTab::buildRow(const Json& category, int position, QWidget* parent) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* card = new Card(parent, 1);
    card->setObjectName(QStringLiteral("categoryRow"));
    ui::setRowName(card, json::string(category, "name").value_or(QString()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);

    // The badge shows the stored position; a category without one shows where it stands.
    const qint64 badge = json::integer(category, "sort_order").value_or(position + 1);
    auto* circle = new QLabel(QString::number(badge), card);
    circle->setObjectName(QStringLiteral("sortBadge"));
    circle->setFixedSize(32, 32);
    circle->setAlignment(Qt::AlignCenter);
    circle->setFont(AppTheme::font(13, 700));
    styling::setStyleSheet(circle, [=] {
        return QStringLiteral("background: %1; color: %2; border-radius: 16px;")
            .arg(rgba(AppTheme::colours().accent, 0.12), AppTheme::colours().accent.name());
    });
    row->addWidget(circle);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = ui::label(json::string(category, "name").value_or(QString()), card, 15, 600, {},
                           QStringLiteral("categoryName"));
    texts->addWidget(name);
    auto* count =
        new QLabel(l10n->productCount(json::integer(category, "products_count").value_or(0)), card);
    count->setObjectName(QStringLiteral("productCountLabel"));
    count->setFont(AppTheme::font(13));
    styling::setStyleSheet(count, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextSecondary.name());
    });
    texts->addWidget(count);
    row->addLayout(texts, 1);

    auto* edit = ui::iconButton(QStringLiteral("edit"), &ColourRoles::accent,
                                QStringLiteral("editCategoryButton"), card, l10n->editTitle());
    connect(edit, &QToolButton::clicked, this, [this, category] {
        if (onEdit) onEdit(category);
    });
    row->addWidget(edit);
    auto* remove = ui::iconButton(QStringLiteral("delete"), &ColourRoles::danger,
                                  QStringLiteral("deleteCategoryButton"), card, l10n->deleteBtn());
    connect(remove, &QToolButton::clicked, this, [this, category] {
        if (onDelete) onDelete(category);
    });
    row->addWidget(remove);
    // A category without an id has no address on the backend: it is shown, not changed.
    const bool addressable = json::integer(category, "id").has_value();
    edit->setEnabled(addressable);
    remove->setEnabled(addressable);
    return card;
}

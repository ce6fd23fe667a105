#include "features/editor/presentation/widgets/editor_categories_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/editor/domain/editor_rules.h"
#include "features/editor/presentation/widgets/editor_card_parts.h"
#include "l10n/app_localizations.h"
#include "ui/plain_label.h"
#include "ui/reorderable_list.h"
#include "ui/switch.h"
#include "ui/widgets.h"

EditorCategoriesTab::EditorCategoriesTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("categoriesTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    m_emptyText = new QLabel(QStringLiteral("Henüz kategori eklenmemiş"), this);
    m_emptyText->setObjectName(QStringLiteral("emptyCategoriesText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setFont(AppTheme::font(15));
    m_pages->addWidget(m_emptyText);

    m_list = new ReorderableList(this);
    m_list->setObjectName(QStringLiteral("categoryList"));
    // Room under the last card for the floating add button.
    m_list->setListMargins(QMargins(16, 12, 16, 88));
    m_pages->addWidget(m_list);
    connect(m_list, &ReorderableList::moveRequested, this, &EditorCategoriesTab::moveRequested);
}

void EditorCategoriesTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void EditorCategoriesTab::retranslate() {
    // The product counts are the only localized text of the cards.
    if (!m_categories.empty()) showCategories(m_categories, m_products);
}

void EditorCategoriesTab::showCategories(const Json& categories, const Json& products) {
    m_categories = categories.is_array() ? categories : Json::array();
    m_products = products.is_array() ? products : Json::array();
    m_list->clear();
    for (const Json& category : m_categories) {
        QWidget* card = buildCard(category, m_products);
        m_list->addRow(card, card->findChild<QWidget*>(QStringLiteral("dragHandle")));
    }
    m_pages->setCurrentWidget(m_categories.empty() ? static_cast<QWidget*>(m_emptyText) : m_list);
}

void EditorCategoriesTab::moveCard(int from, int to) {
    if (from < 0 || to < 0 || from >= int(m_categories.size()) || to >= int(m_categories.size()))
        return;
    Json moved = m_categories[from];
    m_categories.erase(m_categories.begin() + from);
    m_categories.insert(m_categories.begin() + to, moved);
    m_list->moveRow(from, to);
}

void EditorCategoriesTab::setActiveShown(const Json& id, bool on) {
    for (int i = 0; i < m_list->count(); ++i) {
        QWidget* card = m_list->row(i);
        if (card->property("categoryId").toString() != json::asReceived(id)) continue;
        if (auto* toggle = card->findChild<ToggleSwitch*>(QStringLiteral("activeSwitch")))
            toggle->setChecked(on);
    }
}

QWidget* EditorCategoriesTab::buildCard(const Json& category, const Json& products) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const Json id = category.is_object() && category.contains("id") ? category["id"] : Json();
    auto* card = new TappableCard;
    card->setObjectName(QStringLiteral("categoryCard"));
    card->setProperty("categoryId", json::asReceived(id));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);

    auto* icon = new PlainLabel(editor::categoryIcon(category), card);
    icon->setObjectName(QStringLiteral("categoryIconText"));
    QFont iconFont = font();
    iconFont.setPixelSize(24);
    icon->setFont(iconFont);
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new PlainLabel(json::string(category, "name").value_or(QString()), card);
    name->setObjectName(QStringLiteral("categoryNameText"));
    alignLeading(name);
    name->setFont(AppTheme::font(16, 500));
    texts->addWidget(name);
    auto* count = new QLabel(
        l10n ? l10n->productCount(editor::productCount(products, category)) : QString(), card);
    count->setObjectName(QStringLiteral("productCountText"));
    alignLeading(count);
    count->setFont(AppTheme::font(13));
    count->setStyleSheet(QStringLiteral("color: #64748B;"));
    texts->addWidget(count);
    row->addLayout(texts, 1);

    auto* active = new ToggleSwitch(card);
    active->setObjectName(QStringLiteral("activeSwitch"));
    active->setChecked(editor::switchValue(category, "is_active"));
    connect(active, &ToggleSwitch::switched, this,
            [this, id](bool on) { Q_EMIT activeToggled(id, on); });
    row->addWidget(active);

    row->addWidget(editDeleteMenu(
        card, QStringLiteral("categoryMenuButton"), l10n ? l10n->edit() : QString(),
        l10n ? l10n->deleteBtn() : QString(), [this, category] { Q_EMIT editRequested(category); },
        [this, id] { Q_EMIT deleteRequested(id); }));
    row->addWidget(ReorderableList::createHandle(card));

    connect(card, &TappableCard::tapped, this,
            [this, category] { Q_EMIT editRequested(category); });
    return card;
}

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
#include "features/menu/domain/menu_rules.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/accessible_names.h"
#include "ui/emoji_label.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/reorderable_list.h"
#include "ui/styling.h"
#include "ui/switch.h"
#include "ui/tap_card.h"
#include "ui/widgets.h"

namespace {

// A category's card, which keeps its switch and the control it is moved by.
class CategoryCard : public TapCard {
public:
    using TapCard::TapCard;
    ToggleSwitch* activeSwitch = nullptr;
    QWidget* handle = nullptr;
};

}  // namespace

EditorCategoriesTab::EditorCategoriesTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("categoriesTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    m_emptyText = new QLabel(FIXED_TURKISH("Henüz kategori eklenmemiş"), this);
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

void EditorCategoriesTab::showCategories(const Json& categories,
                                         const editor::ProductCounts& counts, bool keepUnchanged) {
    Json fresh = categories.is_array() ? categories : Json::array();
    // A reload that changed nothing near the top keeps the cards built there: only those
    // from the first changed one on are built again.
    int keep = 0;
    if (keepUnchanged) {
        const int built = qMin(m_list->builtCount(), int(fresh.size()));
        while (keep < built && m_categories[size_t(keep)] == fresh[size_t(keep)] &&
               m_counts.of(fresh[size_t(keep)]) == counts.of(fresh[size_t(keep)]))
            ++keep;
    }
    m_categories = std::move(fresh);
    m_counts = counts;
    // The cards in view and a screen ahead; the rest as the list scrolls. A card is built
    // from the record at its place when it comes: moves only reorder cards already built.
    m_list->setRows(
        int(m_categories.size()),
        [this](int index, QWidget* parent) {
            const Json& category = m_categories[size_t(index)];
            auto* card = static_cast<CategoryCard*>(buildCard(category, parent));
            // A category the backend cannot place (no id) has no handle and is not moved.
            return ReorderableList::BuiltRow{card, card->handle, menurules::hasId(category)};
        },
        nullptr, keep);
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

void EditorCategoriesTab::remember(const Json& id, bool on) {
    // What the cards show, so a card built later (or kept over a reload) agrees.
    for (Json& category : m_categories) {
        const Json* own = json::member(category, "id");
        if (own && *own == id) category["is_active"] = on;
    }
}

void EditorCategoriesTab::setActiveShown(const Json& id, bool on) {
    remember(id, on);
    for (int i = 0; i < m_list->builtCount(); ++i) {
        auto* card = dynamic_cast<CategoryCard*>(m_list->row(i));
        if (!card || card->property("categoryId").toString() != json::asReceived(id)) continue;
        card->activeSwitch->setChecked(on);
    }
}

QWidget* EditorCategoriesTab::buildCard(const Json& category, QWidget* parent) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const Json id = category.is_object() && category.contains("id") ? category["id"] : Json();
    auto* card = new CategoryCard(parent);
    card->setObjectName(QStringLiteral("categoryCard"));
    card->setProperty("categoryId", json::asReceived(id));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);

    auto* icon = new EmojiLabel(editor::categoryIcon(category), card);
    icon->setObjectName(QStringLiteral("categoryIconText"));
    QFont iconFont = font();
    iconFont.setPixelSize(24);
    icon->setFont(iconFont);
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new PlainLabel(json::string(category, "name").value_or(QString()), card);
    name->setObjectName(QStringLiteral("categoryNameText"));
    ui::alignToLeadingEdge(name);
    name->setFont(AppTheme::font(16, 500));
    texts->addWidget(name);
    ui::setRowName(card, name->text());
    auto* count = new QLabel(l10n ? l10n->productCount(m_counts.of(category)) : QString(), card);
    count->setObjectName(QStringLiteral("productCountText"));
    ui::alignToLeadingEdge(count);
    count->setFont(AppTheme::font(13));
    setTextColor(count, &ColourRoles::mutedTextSecondary);
    texts->addWidget(count);
    row->addLayout(texts, 1);

    auto* active = new ToggleSwitch(card);
    active->setObjectName(QStringLiteral("activeSwitch"));
    card->activeSwitch = active;
    // What it switches, and the row adds the category: "Aktif — Tatlılar".
    ui::setSpokenName(active, &AppLocalizations::active);
    active->setChecked(editor::switchValue(category, "is_active"));
    // A category without an id has no address on the backend: it is shown, not changed.
    const bool addressable = json::integer(category, "id").has_value();
    active->setEnabled(addressable);
    connect(active, &ToggleSwitch::switched, this, [this, id](bool on) {
        remember(id, on);
        Q_EMIT activeToggled(id, on);
    });
    row->addWidget(active);

    QToolButton* menu = editDeleteMenu(
        card, QStringLiteral("categoryMenuButton"), l10n ? l10n->edit() : QString(),
        l10n ? l10n->deleteBtn() : QString(), [this, category] { Q_EMIT editRequested(category); },
        [this, id] { Q_EMIT deleteRequested(id); });
    menu->setEnabled(addressable);
    row->addWidget(menu);
    card->handle = menurules::hasId(category) ? ReorderableList::createHandle(card)
                                              : ReorderableList::createHandleSpace(card);
    row->addWidget(card->handle);

    if (addressable)
        connect(card, &TapCard::tapped, this, [this, category] { Q_EMIT editRequested(category); });
    return card;
}

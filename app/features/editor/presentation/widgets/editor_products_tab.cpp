/*
 * Shows the products as a scrolling list of cards, or a text when there are none. showProducts
 * takes over a list, keeps the leading cards that still match it and leaves the rest to a
 * LazyColumn, which gets each further card from buildCard by its index. setAvailabilityShown
 * writes a switch's state to the list, to m_busy and to the cards already built, so that cards
 * built before and after it agree. What the user does on a card leaves as a signal carrying the
 * product or its id.
 */
#include "features/editor/presentation/widgets/editor_products_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants/constants.h"
#include "core/theme/app_theme.h"
#include "features/editor/domain/editor_rules.h"
#include "features/editor/presentation/widgets/editor_card_parts.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/accessible_names.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/lazy_column.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/styling.h"
#include "ui/switch.h"
#include "ui/tap_card.h"
#include "ui/widgets.h"

namespace {

// A product's card, which keeps its switch so that a request's outcome reaches it.
class ProductCard : public TapCard {
public:
    using TapCard::TapCard;
    // Null until buildCard sets it. The switch is a child of the card, so the pointer is good for
    // as long as the card lives.
    ToggleSwitch* availability = nullptr;
};

// Gives null for a null widget too, so a layout item without a widget can be passed on unchecked.
ToggleSwitch* availabilitySwitchOf(QWidget* card) {
    auto* productCard = dynamic_cast<ProductCard*>(card);
    return productCard ? productCard->availability : nullptr;
}

}  // namespace

QWidget* productThumbnail(const Json& product, QWidget* parent) {
    const std::optional<QString> image = json::string(product, "image");
    QLabel* picture = nullptr;
    // An empty "image" counts as no picture, the same as a missing one.
    if (image && !image->isEmpty()) {
        picture =
            new NetworkImage(ApiConstants::imageUrl(*image), 50, QStringLiteral("image"), parent);
    } else {
        // The 28 pixel icon is centred in a 50 pixel square, so that names line up between rows
        // with and without a photo.
        picture = icons::label(QStringLiteral("image"), 28, &ColourRoles::mutedText, parent);
        picture->setFixedSize(50, 50);
        picture->setAlignment(Qt::AlignCenter);
    }
    picture->setObjectName(QStringLiteral("productImage"));
    // The colour is looked up inside the function, not captured, so each run of it uses the theme
    // current at that time.
    styling::setStyleSheet(picture, [=] {
        return QStringLiteral("background: %1; border-radius: 8px;")
            .arg(AppTheme::colours().outlineDivider.name());
    });
    return picture;
}

EditorProductsTab::EditorProductsTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("productsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    // The first page added is the one shown, so the tab starts here. The label has no text until
    // showProducts or a language change sets it.
    m_emptyText = new QLabel(this);
    m_emptyText->setObjectName(QStringLiteral("emptyProductsText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setFont(AppTheme::font(15));
    m_pages->addWidget(m_emptyText);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("productList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 12, 16, 88);
    m_column->setSpacing(8);
    // This stretch stays the last item of the column: it pushes a short list to the top, and
    // showProducts counts on it when it removes cards.
    m_column->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns the content's background filling on.
    content->setAutoFillBackground(false);
    m_pages->addWidget(m_scroll);
}

EditorProductsTab::~EditorProductsTab() {
    // The column watches the scroll area: it goes first.
    m_lazy.reset();
}

void EditorProductsTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        if (const AppLocalizations* l10n = AppLocalizations::of(this))
            m_emptyText->setText(l10n->noProductsYet());
    }
    QWidget::changeEvent(event);
}

void EditorProductsTab::showProducts(std::shared_ptr<Json> products, const Json& categories) {
    // A null pointer or anything but an array becomes an empty list of the tab's own, so the code
    // below can count and index without further checks.
    std::shared_ptr<Json> fresh = products && products->is_array()
                                      ? std::move(products)
                                      : std::make_shared<Json>(Json::array());
    Json freshCategories = categories.is_array() ? categories : Json::array();
    // A reload that changed nothing near the top keeps the cards built there: only those
    // from the first changed one on are built again.
    const int built = m_lazy ? qMin(m_lazy->builtCount(), int(fresh->size())) : 0;
    // Counts the unchanged cards from the top and stops at the first difference. With A, B, C, D
    // built and A, B, X, D received, keep is 2: D is built again although it is equal. The
    // category's name is compared as well, because a renamed category changes the card while the
    // product's record stays the same.
    int keep = 0;
    while (keep < built && (*m_products)[size_t(keep)] == (*fresh)[size_t(keep)] &&
           editor::categoryNameOf(m_categories, (*fresh)[size_t(keep)]) ==
               editor::categoryNameOf(freshCategories, (*fresh)[size_t(keep)]))
        ++keep;
    // Replaced only now, as the comparison above needs the old lists, and before the new column is
    // made, as its builder reads these members.
    m_products = std::move(fresh);
    m_categories = std::move(freshCategories);
    // buildCard reads this set, so a mark left from the old list would make a new card's switch
    // busy.
    m_busy.clear();
    // The old column's builder goes before its cards.
    m_lazy.reset();
    // The one item beyond keep is the stretch. With 10 cards built and keep at 3 there are 11
    // items; taking index 3 over and over ends at 4, the three kept cards and the stretch.
    while (m_column->count() > keep + 1) {
        QLayoutItem* item = m_column->takeAt(keep);
        if (QWidget* w = item->widget()) {
            // Deleted later: a card's own menu entry may be what asked for this rebuild.
            w->hide();
            // Leaves the content at once, since deleteLater acts only when control is back in the
            // event loop.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it does not delete its widget.
        delete item;
    }
    // A kept card takes taps again; a request still running marks it once more.
    for (int i = 0; i < keep; ++i) {
        if (ToggleSwitch* toggle = availabilitySwitchOf(m_column->itemAt(i)->widget()))
            toggle->setBusy(false);
    }
    // The cards in view and a screen ahead; the rest as the list scrolls.
    QWidget* content = m_scroll->widget();
    // The builder looks the lists up through `this` on each call, so a card built late shows what
    // setAvailabilityShown wrote meanwhile. The count given here must stay that of m_products, or
    // an index could run past its end. The last argument says how many cards already stand in the
    // column.
    m_lazy = std::make_unique<LazyColumn>(
        m_scroll, m_column, 0, int(m_products->size()),
        [this, content](int index) {
            return buildCard((*m_products)[size_t(index)], m_categories, content);
        },
        keep);
    if (const AppLocalizations* l10n = AppLocalizations::of(this))
        m_emptyText->setText(l10n->noProductsYet());
    m_pages->setCurrentWidget(m_products->empty() ? static_cast<QWidget*>(m_emptyText) : m_scroll);
}

// The state goes to three places: the record, for cards not built yet and for the next comparison
// in showProducts; m_busy, for the same late cards; and the cards that exist. Records are matched
// by the id's value, cards by its text, which is what their property holds.
void EditorProductsTab::setAvailabilityShown(const Json& id, bool on, bool busy) {
    const QString key = json::asReceived(id);
    // A card built later shows it too.
    for (Json& product : *m_products) {
        const Json* own = json::member(product, "id");
        // The list is shared with its owner, who sees this change too. There is no break, so
        // records that repeat an id are all updated.
        if (own && *own == id) product["is_available"] = on;
    }
    if (busy)
        m_busy.insert(key);
    else
        m_busy.remove(key);
    for (int i = 0; i < m_column->count(); ++i) {
        QWidget* card = m_column->itemAt(i)->widget();
        // The stretch has no widget and is passed over here.
        if (!card || card->property("productId").toString() != key) continue;
        if (ToggleSwitch* toggle = availabilitySwitchOf(card)) {
            toggle->setChecked(on);
            toggle->setBusy(busy);
        }
    }
}

QWidget* EditorProductsTab::buildCard(const Json& product, const Json& categories,
                                      QWidget* parent) {
    // A product that is not a record, or has no "id", goes on with a null id. Its card is still
    // built, with its switch and menu disabled below.
    const Json id = product.is_object() && product.contains("id") ? product["id"] : Json();
    auto* card = new ProductCard(parent);
    card->setObjectName(QStringLiteral("productCard"));
    card->setProperty("productId", json::asReceived(id));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(productThumbnail(product, card));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new PlainLabel(json::string(product, "name").value_or(QString()), card);
    name->setObjectName(QStringLiteral("productNameText"));
    ui::alignToLeadingEdge(name);
    name->setFont(AppTheme::font(16, 500));
    texts->addWidget(name);
    ui::setRowName(card, name->text());
    auto* category = new PlainLabel(editor::categoryNameOf(categories, product), card);
    category->setObjectName(QStringLiteral("productCategoryText"));
    ui::alignToLeadingEdge(category);
    category->setFont(AppTheme::font(13));
    setTextColor(category, &ColourRoles::mutedTextSecondary);
    texts->addWidget(category);
    // The texts take all the spare width, which keeps the price, the switch and the menu at the
    // trailing edge.
    row->addLayout(texts, 1);

    auto* price = new PlainLabel(editor::priceText(product), card);
    price->setObjectName(QStringLiteral("productPriceText"));
    price->setFont(AppTheme::font(15, 700));
    setTextColor(price, &ColourRoles::accent);
    row->addWidget(price);

    auto* available = new ToggleSwitch(card);
    available->setObjectName(QStringLiteral("availabilitySwitch"));
    available->setOnColor(&ColourRoles::success);
    card->availability = available;
    // The switch is named by the card's title, not by the price laid before it.
    available->setAccessibleName(name->text());
    available->setChecked(editor::switchValue(product, "is_available"));
    // Covers a card that is first scrolled into view while its request is still running.
    if (m_busy.contains(json::asReceived(id))) available->setBusy(true);
    // A product without an id has no address on the backend: it is shown, not changed.
    const bool addressable = json::integer(product, "id").has_value();
    available->setEnabled(addressable);
    // Connected after the starting position is set, so that setting it cannot be reported as the
    // user's change.
    connect(available, &ToggleSwitch::switched, this,
            [this, id](bool on) { Q_EMIT availabilityToggled(id, on); });
    row->addWidget(available);

    // The editor's product menu carries fixed texts.
    QToolButton* menu = editDeleteMenu(
        card, QStringLiteral("productMenuButton"), FIXED_TURKISH("Düzenle"), FIXED_TURKISH("Sil"),
        [this, product] { Q_EMIT editRequested(product); },
        [this, id] { Q_EMIT deleteRequested(id); });
    menu->setEnabled(addressable);
    row->addWidget(menu);

    // A tap asks for the same as the menu's edit entry, so it is held back under the same
    // condition.
    if (addressable)
        connect(card, &TapCard::tapped, this, [this, product] { Q_EMIT editRequested(product); });
    return card;
}

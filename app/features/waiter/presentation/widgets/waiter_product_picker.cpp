/*
 * Lets a waiter change one open order from a product list: a box on top shows the first lines of
 * the order, and tabs below hold a page of product cards for each menu category. Everything that
 * depends on data is drawn by redraw(), which reads the lists afresh through the source callbacks
 * and rebuilds the box, the tabs and the pages. A tap goes through addItem, updateQuantity or
 * removeItem to runChange, which marks the change as pending, redraws to show it, awaits the
 * action and redraws again. The pending keys are the state that links the two halves: the drawing
 * code reads them to show progress, and runChange reads them to ignore repeated taps.
 */
#include "features/waiter/presentation/widgets/waiter_product_picker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/models/menu_models.h"
#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "features/waiter/domain/waiter_floor.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/bottom_sheet.h"
#include "ui/focus_return.h"
#include "ui/icons.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

// Makes the flat icon button shared by the header, the steppers and the cards. It sets no text, so
// each caller names the button with ui::setActionText.
QToolButton* iconButton(const QString& icon, ColourRole color, int size, const QString& objectName,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(icons::icon(icon, color, size));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A name cut with an ellipsis to the room its row leaves it.
class ElidedLabel : public PlainLabel {
public:
    using PlainLabel::PlainLabel;
    // The full name is also set as the label's own text, although painting uses m_full, so that
    // text() gives the uncut name; buildOrderBox reads it to name the row. The tooltip shows what
    // the ellipsis hides.
    void setFullText(const QString& text) {
        m_full = text;
        setText(text);
        setToolTip(plainToolTip(text));
    }
    // A small fixed minimum width lets the layout shrink the label below the length of its text;
    // the height still comes from the font.
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

protected:
    // The cut is worked out from the present width at each paint, so a resized row needs no other
    // update.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        // Logical alignment: the painter mirrors it on a right-to-left page.
        p.drawText(contentsRect(), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width()));
    }

private:
    QString m_full;
};

// Old rows go at the next turn of the event loop: the button that started a redraw may
// still be on the stack.
void clearLayout(QLayout* layout) {
    // takeAt hands the item over to this loop, which must therefore delete it; a null item means
    // the layout is empty.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the widget is hidden now; otherwise it would
            // stay visible among the new rows until then.
            w->hide();
            w->deleteLater();
        }
        // A nested layout, such as the heading row of the order box, is itself the layout item.
        // Deleting the layout frees the item too, and the continue keeps it from being deleted a
        // second time below.
        if (QLayout* l = item->layout()) {
            clearLayout(l);
            delete l;
            continue;
        }
        delete item;
    }
}

}  // namespace

// Builds the fixed frame once: header, order box, tab bar, page stack and the label for an empty
// menu. The closing redraw() fills it, so every member it uses must be created before that call.
// The order passed in is kept as the fallback for currentOrder().
WaiterProductPicker::WaiterProductPicker(WaiterPickerSource source, WaiterPickerActions actions,
                                         qint64 orderId, Json order, QWidget* parent)
    : QWidget(parent),
      m_source(std::move(source)),
      m_actions(std::move(actions)),
      m_orderId(orderId),
      m_openedWith(std::move(order)) {
    setObjectName(QStringLiteral("productPicker"));
    // The arguments fill the places by number and not by their position in the text: %5, which
    // appears first, takes accentPale, the last argument.
    styling::setStyleSheet(this, [=, this] {
        return QStringLiteral(
                   "QWidget#currentOrderBox { background: %5; border-radius: 12px; }"
                   "QWidget#productCard { background: palette(base); border: 1px solid "
                   "%1; border-radius: 12px; }"
                   "QLabel#productPriceLabel { color: %2; }"
                   "QScrollArea#categoryPage, QWidget#categoryList { background: transparent; }"
                   "QTabBar::tab { background: transparent; border: none; padding: 10px 16px; "
                   "color: %3; }"
                   "QTabBar::tab:selected { color: %4; border-bottom: 2px solid %4; "
                   "font-weight: 600; }")
            .arg(AppTheme::colours().outlineBorder.name(), AppTheme::colours().success.name(),
                 AppTheme::colours().mutedTextHint.name(), AppTheme::colours().accent.name(),
                 AppTheme::colours().accentPale.name());
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("pickerTitleLabel"));
    m_title->setFont(AppTheme::font(20, 700));
    // Texts are placed by the layouts, which follow the page's direction (a label on its own
    // aligns Latin text to the left even on a right-to-left page).
    header->addWidget(m_title, 1, Qt::AlignLeft);
    QToolButton* close = iconButton(QStringLiteral("close"), &ColourRoles::text, 24,
                                    QStringLiteral("closePickerButton"), this);
    ui::setActionText(close, &AppLocalizations::close);
    connect(close, &QToolButton::clicked, this, [this] {
        // Outside a bottom sheet there is nothing to close, and the tap does nothing.
        if (BottomSheet* sheet = BottomSheet::of(this)) sheet->close();
    });
    header->addWidget(close);
    column->addLayout(header);

    m_orderBox = new QWidget(this);
    m_orderBox->setObjectName(QStringLiteral("currentOrderBox"));
    m_orderBox->setAttribute(Qt::WA_StyledBackground);
    m_orderBoxLayout = new QVBoxLayout(m_orderBox);
    m_orderBoxLayout->setContentsMargins(12, 12, 12, 12);
    m_orderBoxLayout->setSpacing(6);
    column->addWidget(m_orderBox);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("categoryTabBar"));
    ui::setSpokenName(m_tabs, &AppLocalizations::categories);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(true);
    column->addWidget(m_tabs);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("categoryPages"));
    column->addWidget(m_pages, 1);
    m_noCategories = new QLabel(this);
    m_noCategories->setObjectName(QStringLiteral("categoryNotFoundLabel"));
    m_noCategories->setAlignment(Qt::AlignCenter);
    m_noCategories->setFont(AppTheme::font(15));
    column->addWidget(m_noCategories, 1);
    // Tab and page are matched by index alone. This holds because redraw() makes the pages from
    // m_tabCategories, the same list and order that buildTabs() used for the tabs.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    retranslate();
    redraw();
}

// Looks the order up by id in the latest list, so that a redraw after a reload shows the new
// lines. If there is no list callback, or the list no longer holds the order, the order the picker
// was opened with is used. The result is returned by value because the list searched is local to
// this method.
Json WaiterProductPicker::currentOrder() const {
    if (m_source.activeOrders) {
        const QList<Json> orders = m_source.activeOrders();
        if (const Json* order = waiter::orderWithId(orders, m_orderId)) return *order;
    }
    return m_openedWith;
}

// Reads the order once and hands the same copy to the box and to the cards, so that both show the
// same quantities. buildTabs() must run before the pages are made, because it refreshes
// m_tabCategories, from which they are built.
void WaiterProductPicker::redraw() {
    const Json order = currentOrder();
    buildOrderBox(order);
    buildTabs();
    const int current = m_tabs->currentIndex();
    while (m_pages->count() > 0) {
        QWidget* page = m_pages->widget(0);
        // removeWidget only takes the page out of the stack and does not delete it. The deletion
        // is deferred because the tapped button that led to this redraw may sit on that very page.
        m_pages->removeWidget(page);
        page->deleteLater();
    }
    for (const Json& category : m_tabCategories)
        m_pages->addWidget(buildCategoryPage(category, order));
    // Emptying the stack lost its current page, so it is set again from the tab bar: with the
    // third tab selected, current is 2 and the third new page is shown. Without tabs current is -1
    // and nothing is set.
    if (current >= 0 && current < m_pages->count()) m_pages->setCurrentIndex(current);
    // Either the tabs with their pages are visible or the label saying that no category was found,
    // never both.
    const bool any = !m_tabCategories.empty();
    m_tabs->setVisible(any);
    m_pages->setVisible(any);
    m_noCategories->setVisible(!any);
}

// Brings the tab bar in line with the menu categories; without a callback the list is empty and so
// is the bar.
void WaiterProductPicker::buildTabs() {
    Json categories = Json::array();
    if (m_source.menuCategories)
        for (const Json& category : m_source.menuCategories()) categories.push_back(category);
    // Unchanged categories leave the tabs untouched, which is the usual case when only a quantity
    // changed; the bar keeps its selection and scroll position.
    if (categories == m_tabCategories && m_tabs->count() == int(categories.size())) return;
    m_tabCategories = categories;
    // Removing and adding tabs would emit currentChanged and switch the stack while it still holds
    // the old pages. redraw() sets the page itself afterwards.
    const QSignalBlocker block(m_tabs);
    const int current = m_tabs->currentIndex();
    while (m_tabs->count() > 0) m_tabs->removeTab(0);
    for (const Json& category : m_tabCategories) {
        const Json* name = json::member(category, "name");
        // A category without a name still gets a tab, with empty text, since skipping it would
        // shift the later tabs against their pages.
        m_tabs->addTab(name ? json::display(*name) : QString());
    }
    // The selection is kept by position. If index 4 was selected and only three tabs remain, the
    // condition fails and the first tab stays current.
    if (current >= 0 && current < m_tabs->count()) m_tabs->setCurrentIndex(current);
}

// Redraws the box from nothing each time. The old rows are cleared before the check for an empty
// order, so a box that is hidden holds no outdated lines.
void WaiterProductPicker::buildOrderBox(const Json& order) {
    clearLayout(m_orderBoxLayout);
    const Json& lines = orderItems(order);
    m_orderBox->setVisible(!lines.empty());
    if (lines.empty()) return;
    const AppLocalizations* l10n = AppLocalizations::of(this);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(
        icons::label(QStringLiteral("shopping_cart"), 20, &ColourRoles::accent, m_orderBox));
    // The heading counts lines and not units: one line of 3 and one line of 1 give 2.
    auto* title = new QLabel(l10n->currentOrder(qint64(lines.size())), m_orderBox);
    title->setObjectName(QStringLiteral("currentOrderLabel"));
    title->setFont(AppTheme::font(14, 700));
    heading->addWidget(title, 1, Qt::AlignLeft);
    m_orderBoxLayout->addLayout(heading);

    const qint64 orderId = m_orderId;
    int shown = 0;
    for (const Json& line : lines) {
        // The comparison uses the count from before this line. Were listedLines 2, the passes with
        // 0 and 1 would draw a row and the pass with 2 would end the loop.
        if (shown++ == listedLines) break;
        auto* row = new QWidget(m_orderBox);
        row->setObjectName(QStringLiteral("currentOrderLine"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* name = new ElidedLabel(row);
        name->setObjectName(QStringLiteral("lineNameLabel"));
        name->setFont(AppTheme::font(14));
        name->setFullText(waiter::lineProductName(line).value_or(l10n->productText()));
        // With the width policy Ignored, the name's length has no say in the layout: the label
        // takes what the stepper leaves and cuts its text to fit.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(name, 1);
        const qint64 quantity = readQuantity(line);
        const std::optional<qint64> itemId = json::integer(line, "id");
        // A line is busy while its own change is out, and also while one more unit of its product
        // is being added from a card.
        const bool busy = isPending(json::integer(line, "product_id"), itemId);
        h->addWidget(buildStepper(
            quantity,
            [this, orderId, itemId, quantity] {
                // A line without an integer id cannot be addressed, so both buttons of its stepper
                // do nothing.
                if (!itemId) return;
                // The new quantity is counted from the one drawn: 3 becomes 2, while 1 or less
                // removes the line, so a quantity of 0 is not sent.
                if (quantity <= 1)
                    removeItem(orderId, *itemId);
                else
                    updateQuantity(orderId, *itemId, quantity - 1);
            },
            [this, orderId, itemId, quantity] {
                if (itemId) updateQuantity(orderId, *itemId, quantity + 1);
            },
            QStringLiteral("line"), busy));
        // Once its stepper is in: the stepper's buttons say their product.
        ui::setRowName(row, name->text());
        m_orderBoxLayout->addWidget(row);
    }
    // Says how many lines were left out: were listedLines 3, an order of five lines would give 2.
    if (lines.size() > size_t(listedLines)) {
        auto* more =
            new QLabel(l10n->andMoreProducts(qint64(lines.size()) - listedLines), m_orderBox);
        more->setObjectName(QStringLiteral("andMoreProductsLabel"));
        more->setFont(AppTheme::font(13));
        styling::setStyleSheet(more, [=] {
            return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextSubtle.name());
        });
        m_orderBoxLayout->addWidget(more, 0, Qt::AlignLeft);
    }
}

// Used for the order lines and for the product cards; the prefix tells their object names apart,
// as in "lineStepper" and "productStepper". The stepper has no parent here and gets one when the
// caller adds it to a layout. What minus and plus do is decided by the callbacks, and the count
// changes only when the stepper is built again.
QWidget* WaiterProductPicker::buildStepper(qint64 quantity, std::function<void()> minus,
                                           std::function<void()> plus, const QString& prefix,
                                           bool busy) {
    auto* stepper = new QWidget;
    stepper->setObjectName(prefix + QStringLiteral("Stepper"));
    stepper->setProperty("busy", busy);
    auto* h = new QHBoxLayout(stepper);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    QToolButton* down =
        iconButton(QStringLiteral("remove_circle_outline"), &ColourRoles::dangerStrong, 26,
                   prefix + QStringLiteral("DecreaseButton"), stepper);
    ui::setActionText(down, &AppLocalizations::decreaseQuantity);
    auto* count = new QLabel(QString::number(quantity), stepper);
    count->setObjectName(prefix + QStringLiteral("QuantityLabel"));
    count->setMinimumWidth(28);
    count->setAlignment(Qt::AlignCenter);
    count->setFont(AppTheme::font(15, 700));
    QToolButton* up = iconButton(QStringLiteral("add_circle_outline"), &ColourRoles::success, 26,
                                 prefix + QStringLiteral("IncreaseButton"), stepper);
    ui::setActionText(up, &AppLocalizations::increaseQuantity);
    h->addWidget(down);
    h->addWidget(count);
    h->addWidget(up);
    if (busy) {
        // Its change is out: the stepper shows it, and its taps are ignored until the outcome
        // (runChange); the buttons keep the keyboard, and the other lines stay usable.
        auto* progress = new ProgressCircle(stepper, 20);
        progress->setObjectName(QStringLiteral("changeBusyProgress"));
        h->insertWidget(0, progress);
    }
    connect(down, &QToolButton::clicked, this, std::move(minus));
    connect(up, &QToolButton::clicked, this, std::move(plus));
    return stepper;
}

// A category without an id, a source without a products callback and a category with no available
// products all end in the same message. A page is returned in each case, because leaving one out
// would shift the pages against the tabs.
QWidget* WaiterProductPicker::buildCategoryPage(const Json& category, const Json& order) {
    const Json* id = json::member(category, "id");
    const QList<Json> offered = m_source.products && id
                                    ? waiter::availableProducts(m_source.products(), *id)
                                    : QList<Json>();
    if (offered.isEmpty()) {
        auto* none = new QLabel(AppLocalizations::of(this)->noProductsInCategory());
        none->setObjectName(QStringLiteral("noProductsInCategoryLabel"));
        none->setAlignment(Qt::AlignCenter);
        none->setFont(AppTheme::font(15));
        return none;
    }
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("categoryPage"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("categoryList"));
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 8, 0, 8);
    rows->setSpacing(8);
    for (const Json& product : offered) rows->addWidget(buildProductCard(product, order));
    // The stretch takes the spare height, so that a few cards stay together at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

// Draws one product with the control that suits the order: an add button while the order has none
// of it, a stepper once it has. Both forms share the same add callback, so "+" adds one unit of
// the product, whereas "-" works on an order line.
QWidget* WaiterProductPicker::buildProductCard(const Json& product, const Json& order) {
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("productCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    const Json* idValue = json::member(product, "id");
    const Json productId = idValue ? *idValue : Json();
    // The focus key lets focusreturn find the same product's card after a rebuild, when the old
    // card is gone. A product without an integer id gets no key, and its taps on "+" do nothing.
    if (productId.is_number_integer()) {
        card->setProperty("productId", productId.get<qint64>());
        focusreturn::setKey(card, productId.get<qint64>());
    }
    auto* h = new QHBoxLayout(card);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(12);

    const ProductModel model(product);
    // The picture and the fallback icon are both given the size 50, so the names line up from card
    // to card.
    if (const QString image = model.imageUrl(); !image.isEmpty()) {
        auto* picture = new NetworkImage(image, 50, QStringLiteral("fastfood"), card);
        picture->setObjectName(QStringLiteral("productImage"));
        h->addWidget(picture);
    } else {
        QLabel* icon = icons::label(QStringLiteral("fastfood"), 50, &ColourRoles::mutedText, card);
        icon->setObjectName(QStringLiteral("productFallbackIcon"));
        h->addWidget(icon);
    }

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new PlainLabel(model.name().value_or(QString()), card);
    name->setObjectName(QStringLiteral("productNameLabel"));
    name->setFont(AppTheme::font(15, 600));
    texts->addWidget(name, 0, Qt::AlignLeft);
    // The price is shown exactly as the menu holds it.
    const Json* priceValue = model.priceValue();
    auto* price = new PlainLabel(formatMoneyAsReceived(priceValue ? *priceValue : Json()), card);
    price->setObjectName(QStringLiteral("productPriceLabel"));
    price->setFont(AppTheme::font(14, 600));
    texts->addWidget(price, 0, Qt::AlignLeft);
    h->addLayout(texts, 1);

    const qint64 orderId = m_orderId;
    const std::optional<qint64> pid = productId.is_number_integer()
                                          ? std::optional<qint64>(productId.get<qint64>())
                                          : std::nullopt;
    const qint64 quantity = waiter::quantityInOrder(order, productId);
    auto add = [this, orderId, pid] {
        if (pid) addItem(orderId, *pid);
    };
    // The line is looked up only when the product is in the order. Its id is what "-" needs, and
    // it also makes the card busy while that line is being changed from the order box.
    const Json* line = quantity == 0 ? nullptr : waiter::firstLineOf(order, productId);
    const std::optional<qint64> itemId = line ? json::integer(*line, "id") : std::nullopt;
    const bool busy = isPending(pid, itemId);
    card->setProperty("busy", busy);
    if (quantity == 0) {
        QToolButton* plus = iconButton(QStringLiteral("add_circle"), &ColourRoles::success, 36,
                                       QStringLiteral("addProductButton"), card);
        ui::setActionText(plus, &AppLocalizations::add);
        h->addWidget(plus);
        connect(plus, &QToolButton::clicked, this, add);
        if (busy) {
            // Its addition is out: shown beside the button, whose taps wait for the outcome.
            auto* progress = new ProgressCircle(card, 24);
            progress->setObjectName(QStringLiteral("changeBusyProgress"));
            // Inserting at the button's own index places the progress circle directly before it.
            h->insertWidget(h->indexOf(plus), progress);
        }
    } else {
        h->addWidget(buildStepper(
            quantity,
            [this, orderId, itemId, quantity] {
                if (!itemId) return;
                // As in the order box, a quantity of 2 is set to 1, and at 1 the line is removed.
                if (quantity > 1)
                    updateQuantity(orderId, *itemId, quantity - 1);
                else
                    removeItem(orderId, *itemId);
            },
            add, QStringLiteral("product"), busy));
    }
    // Once its buttons are in: they say their product.
    ui::setRowName(card, name->text());
    return card;
}

// Its key names the product, since a newly added product has no line id yet. The prefixes keep the
// two kinds apart: "product:7" does not block "line:7". Without an action nothing is marked as
// pending.
void WaiterProductPicker::addItem(qint64 orderId, qint64 productId) {
    if (!m_actions.addItem) return;
    runChange(QStringLiteral("product:%1").arg(productId),
              [add = m_actions.addItem, orderId, productId] { return add(orderId, productId); });
}

// The quantity is the new value for the line and not a difference: going from 2 to 3 passes 3.
void WaiterProductPicker::updateQuantity(qint64 orderId, qint64 itemId, qint64 quantity) {
    if (!m_actions.updateQuantity) return;
    runChange(QStringLiteral("line:%1").arg(itemId),
              [update = m_actions.updateQuantity, orderId, itemId, quantity] {
                  return update(orderId, itemId, quantity);
              });
}

// Uses the same key as updateQuantity, so a line cannot be removed while its quantity is being
// changed, nor the other way round.
void WaiterProductPicker::removeItem(qint64 orderId, qint64 itemId) {
    if (!m_actions.removeItem) return;
    runChange(QStringLiteral("line:%1").arg(itemId),
              [remove = m_actions.removeItem, orderId, itemId] { return remove(orderId, itemId); });
}

// Tests both kinds of key, because the same change can show on a card and on a line. An id that is
// absent counts as not pending.
bool WaiterProductPicker::isPending(std::optional<qint64> productId,
                                    std::optional<qint64> itemId) const {
    return (productId && m_pending.contains(QStringLiteral("product:%1").arg(*productId))) ||
           (itemId && m_pending.contains(QStringLiteral("line:%1").arg(*itemId)));
}

void WaiterProductPicker::runChange(const QString& key, std::function<QCoro::Task<void>()> change) {
    // A second tap while the first is out would send the change twice.
    if (m_pending.contains(key)) return;
    // The key goes in before the redraw, which reads it to show the progress circle, and before
    // the change starts, so that a further tap on the same target is turned away.
    m_pending.insert(key);
    // The keyboard on a product's "+" stays with that product in the list drawn again, now
    // and once the change is over.
    const focusreturn::Mark mark = focusreturn::current(this);
    // The focus mark has to be taken before this call, since the redraw replaces the button that
    // holds the focus.
    redraw();
    focusreturn::keepAfterRebuild(mark);
    // The change is started only now, when the pending state is already drawn. The returned task
    // is not kept; the coroutine goes on without it.
    runThenRedraw(key, mark, change());
}

// Key and mark are taken by value because runChange has usually returned by the time the change
// ends, and references to its locals would then be dangling.
QCoro::Task<void> WaiterProductPicker::runThenRedraw(QString key, focusreturn::Mark mark,
                                                     QCoro::Task<void> change) {
    // The picker can be destroyed while the change is awaited. The pointer is made before the wait
    // and tested after it, before any member is touched.
    QPointer<WaiterProductPicker> self(this);
    co_await change;
    if (!self) co_return;
    // The key must go before the redraw, or the control would be drawn busy again and keep
    // ignoring taps.
    m_pending.remove(key);
    // A closed sheet needs no new drawing, even if the picker still exists. A picker that is in no
    // sheet is redrawn.
    if (BottomSheet* sheet = BottomSheet::of(this); sheet && sheet->isClosed()) co_return;
    redraw();
    focusreturn::keepAfterRebuild(mark);
}

// A change of language needs both calls: retranslate() sets the two texts that outlive a redraw,
// and redraw() rebuilds the rows and pages, whose texts are fixed when they are made.
void WaiterProductPicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        redraw();
    }
    QWidget::changeEvent(event);
}

void WaiterProductPicker::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // Without localizations the labels keep the texts they have.
    if (!l10n) return;
    m_title->setText(l10n->selectProduct());
    m_noCategories->setText(l10n->categoryNotFound());
}

/*
 * Lists the backend's template categories, opens a bottom sheet with one category's products, and
 * copies a whole category or a single product into the user's own menu. A load fills the
 * categories, the currency symbol and the error text, and _rebuild then picks the page that fits
 * them. Cards, sheet and tiles are built from the loaded records, and their buttons start the copy
 * coroutines, which both hand their outcome to _copyMade. The view can be destroyed during a wait,
 * so the coroutines test a QPointer before they touch it again.
 */
#include "features/menu/presentation/template_menu_body.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/constants/constants.h"
#include "core/di/injection.h"
#include "core/json/answer_list.h"
#include "core/models/menu_models.h"
#include "core/network/api_client.h"
#include "core/network/settled_request.h"
#include "core/theme/app_theme.h"
#include "features/menu/domain/menu_answers.h"
#include "l10n/app_localizations.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_button.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/lazy_column.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/pull_to_refresh.h"
#include "ui/save_outcome.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/tap_card.h"
#include "ui/widgets.h"

namespace {

// The display name wins whenever the record has one. This is for what is shown in the lists; the
// messages after a copy use the plain "name" instead.
QString shownName(const Json& record) {
    if (auto name = json::string(record, "display_name")) return *name;
    return json::string(record, "name").value_or(QString());
}

QString shownDescription(const Json& record) {
    if (auto text = json::string(record, "display_description")) return *text;
    return json::string(record, "description").value_or(QString());
}

QString iconOf(const Json& category) {
    return json::string(category, "icon").value_or(QStringLiteral("📋"));
}

// Missing or non-array products become an empty array, so callers can count and loop without a
// check. The result is a copy, which a range-for over the call keeps alive until the loop ends.
Json templateProductsOf(const Json& category) {
    const Json* products = json::member(category, "template_products");
    return products && products->is_array() ? *products : Json::array();
}

// "display_price" first, then "default_price", as received; nothing when neither came.
QString templatePrice(const QString& symbol, const Json& product) {
    // A null counts as not received: with a null "display_price" and a "default_price" present,
    // the second is shown behind the symbol.
    for (const char* key : {"display_price", "default_price"}) {
        const Json* value = json::member(product, key);
        if (value && !value->is_null()) return symbol + json::asReceived(*value);
    }
    return QString();
}

}  // namespace

TemplateMenuView::~TemplateMenuView() = default;

// The pages, the list layout and the scroll area have to exist before _loadCategories is called at
// the end, because that load finishes in _rebuild, which uses them. The returned task is dropped
// on purpose: a QCoro task runs on without its handle.
TemplateMenuView::TemplateMenuView(bool refreshable, QWidget* parent)
    : QWidget(parent), _refreshable(refreshable) {
    setObjectName(QStringLiteral("templateMenuView"));
    _apiClient = getIt.get<ApiClient>();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("templatePages"));
    column->addWidget(m_pages);

    m_states = LoadStatePages::addTo(m_pages);
    m_states.loadingPage->setObjectName(QStringLiteral("templateLoading"));
    m_states.errorPage->setObjectName(QStringLiteral("templateErrorPage"));
    m_states.errorText->setObjectName(QStringLiteral("templateErrorText"));
    // Setting _isLoading keeps a language change during the new load from rebuilding the page out
    // of the old error. _loadCategories does not set the flag itself, so a load started by pulling
    // leaves the current list on screen until the answers are in.
    connect(m_states.retryButton, &QPushButton::clicked, this, [this] {
        _isLoading = true;
        m_states.showLoading();
        _loadCategories();
    });

    m_emptyText = ui::label(QString(), m_pages, 15, 400, &ColourRoles::mutedText,
                            QStringLiteral("noTemplateMenusText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_pages->addWidget(m_emptyText);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("templateListContent"));
    // Of the 88 pixels kept free below, the floating add button takes 72, its 56 of height and 16
    // of margin, which leaves 16 between it and the last card.
    m_list = new QVBoxLayout(content);
    // The body sits in menu management's tab under its floating add button: room under the
    // last card keeps that card's button clear of it.
    m_list->setContentsMargins(16, 16, 16, _refreshable ? 88 : 16);
    m_list->setSpacing(10);
    QScrollArea* area = nullptr;
    if (_refreshable) {
        // The callback returns the load's task instead of dropping it, so the refresh area has
        // something to wait on.
        m_refreshArea = new PullToRefreshArea([this] { return _loadCategories(); }, m_pages);
        area = m_refreshArea;
    } else {
        area = new QScrollArea(m_pages);
    }
    area->setObjectName(QStringLiteral("templateList"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    m_listPage = area;
    m_listArea = area;
    m_pages->addWidget(area);

    retranslate();
    _loadCategories();
}

// Cards and the error line hold text translated when they were built, so a new language means
// building them again. While a load is running this is skipped, since the load ends in _rebuild
// anyway.
void TemplateMenuView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        if (!_isLoading) _rebuild();
    }
    QWidget::changeEvent(event);
}

void TemplateMenuView::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    m_states.retryButton->setText(l10n->retry());
    m_emptyText->setText(l10n->noTemplateMenus());
}

// Fetches the templates and the currency settings together and stores the result only when both
// are usable. The prices in the sheet need the currency symbol, so a failure of either request
// fails the whole load.
QCoro::Task<void> TemplateMenuView::_loadCategories() {
    QPointer<TemplateMenuView> self(this);
    // The coroutine holds its own share of the client, which therefore outlives the view if the
    // view is closed during the requests.
    const std::shared_ptr<ApiClient> api = _apiClient;
    // Both requests are started before the first co_await, so they run side by side; waiting on
    // each as it is made would add up their times.
    QCoro::Task<Settled> templatesRequest =
        settle(api->get(QStringLiteral("/templates/categories")));
    QCoro::Task<Settled> currencyRequest = settle(api->get(QStringLiteral("/currency/settings")));
    const Settled templates = co_await templatesRequest;
    const Settled currency = co_await currencyRequest;
    // The QPointer is null once the view has been destroyed, and no member may be touched then.
    if (!self) co_return;

    QString failure;
    Json categories;
    QString currencyCode;
    // When both requests failed, only the failure of the templates is told.
    if (templates.failure) {
        failure = describeFailure(templates.failure);
    } else if (currency.failure) {
        failure = describeFailure(currency.failure);
    } else {
        // The answers are read into locals first. If the second one throws, the members still hold
        // the categories and currency of the last good load, not a mix of two loads.
        try {
            categories = json::listFrom(templates.response->data, "categories");
            currencyCode = menuanswers::defaultCurrencyCode(currency.response->data);
        } catch (const std::exception& e) {
            failure = describeFailure(e);
        }
    }
    _isLoading = false;
    if (failure.isEmpty()) {
        _currencyCode = currencyCode;
        _currencySymbol = ::currencySymbol(_currencyCode);
        _categories = std::move(categories);
        // A load that goes through ends the error state the retry button was offered in.
        _error.clear();
    } else {
        _error = failure;
    }
    _rebuild();
}

// Chooses the page for the current state. The order of the tests matters: after a failed reload
// _categories may still hold the earlier records, so the error has to be looked at before the
// list.
void TemplateMenuView::_rebuild() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (_isLoading) {
        m_states.showLoading();
        return;
    }
    if (!_error.isEmpty()) {
        m_states.showError(l10n->error() + QStringLiteral(": ") + _error);
        return;
    }
    if (_categories.empty()) {
        m_pages->setCurrentWidget(m_emptyText);
        return;
    }
    // The old LazyColumn works on this same layout, so it goes before the layout is emptied and a
    // new one is made.
    m_lazy.reset();
    // takeAt hands over the layout item but not its widget, so both are released here. The card is
    // hidden at once because deleteLater only removes it when control is back in the event loop. A
    // stretch has no widget, so only its item is deleted.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The cards in view and a screen ahead; the rest as the list scrolls.
    m_list->addStretch(1);
    QWidget* content = m_list->parentWidget();
    // Card n is made from _categories[n] when it is asked for. _buildCategoryCard creates it
    // without a parent, so the callback gives it the list's content widget, which then owns it.
    m_lazy = std::make_unique<LazyColumn>(
        m_listArea, m_list, 0, int(_categories.size()), [this, content](int index) {
            QWidget* card = _buildCategoryCard(_categories[size_t(index)]);
            card->setParent(content);
            return card;
        });
    m_pages->setCurrentWidget(m_listPage);
}

// Builds one card whose tap opens the product sheet. The tap handler holds its own copy of the
// category, so it does not depend on _categories, which a later load replaces.
QWidget* TemplateMenuView::_buildCategoryCard(const Json& category) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    QPointer<TemplateMenuView> self(this);
    auto* card = new TapCard(
        [self, category] {
            if (self) self->_showCategoryProducts(category);
        },
        nullptr, 1);
    card->setObjectName(QStringLiteral("templateCategoryCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);

    auto* icon = new PlainLabel(iconOf(category), card);
    icon->setObjectName(QStringLiteral("templateCategoryIcon"));
    icon->setFixedSize(50, 50);
    icon->setAlignment(Qt::AlignCenter);
    QFont iconFont = icon->font();
    iconFont.setPixelSize(24);
    icon->setFont(iconFont);
    // The accent colour is used as a faint tint: 30 of 255 is written with three decimals as
    // 0.118.
    styling::setStyleSheet(icon, [=] {
        return QStringLiteral("background: rgba(%1, %2, %3, %4); border-radius: 10px;")
            .arg(AppTheme::colours().accent.red())
            .arg(AppTheme::colours().accent.green())
            .arg(AppTheme::colours().accent.blue())
            .arg(30.0 / 255.0, 0, 'f', 3);
    });
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title =
        ui::label(shownName(category), card, 15, 600, {}, QStringLiteral("templateCategoryName"));
    texts->addWidget(title);
    // The count comes from the products in the record itself, so it equals the number of tiles the
    // sheet will show, and is 0 when there are none.
    auto* subtitle =
        new QLabel(l10n->productCount(qint64(templateProductsOf(category).size())), card);
    subtitle->setObjectName(QStringLiteral("templateProductCount"));
    subtitle->setFont(AppTheme::font(13));
    styling::setStyleSheet(subtitle, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextSubtle.name());
    });
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    // The arrow points to the trailing edge. The direction is read once, when the card is built.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    row->addWidget(
        icons::label(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 24,
                     &ColourRoles::mutedTextSubtle, card));
    return card;
}

// Shows the products that came with the category, without another request. The sheet is kept in
// m_sheet so that _copyCategory can close it after a successful copy.
void TemplateMenuView::_showCategoryProducts(const Json& category) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("templateSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* icon = new PlainLabel(iconOf(category), content);
    ui::alignToLeadingEdge(icon);
    QFont iconFont = icon->font();
    iconFont.setPixelSize(28);
    icon->setFont(iconFont);
    header->addWidget(icon);
    auto* name =
        ui::label(shownName(category), content, 20, 700, {}, QStringLiteral("templateSheetTitle"));
    name->setWordWrap(true);
    header->addWidget(name, 1);
    auto* addAll =
        new QPushButton(icons::icon(QStringLiteral("add_circle"), &ColourRoles::accent, 20),
                        l10n->addAllBtn(), content);
    addAll->setObjectName(QStringLiteral("addAllButton"));
    addAll->setFlat(true);
    addAll->setCursor(Qt::PointingHandCursor);
    addAll->setFont(AppTheme::font(14, 600));
    styling::setStyleSheet(addAll, [=] {
        return QStringLiteral("QPushButton { color: %1; border: none; padding: 8px; }")
            .arg(AppTheme::colours().accent.name());
    });
    QPointer<TemplateMenuView> self(this);
    // The category is captured by value because the reference passed to this method may be gone by
    // the time the button is pressed.
    connect(addAll, &QPushButton::clicked, this, [self, category] {
        if (self) self->_copyCategory(category);
    });
    // A template without an id has no address to be copied from.
    addAll->setEnabled(json::integer(category, "id").has_value());
    header->addWidget(addAll);
    column->addLayout(header);

    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    styling::setStyleSheet(divider, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().outlineSlate.name());
    });
    column->addWidget(divider);

    auto* scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("templateProductList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* listContent = new QWidget;
    auto* list = new QVBoxLayout(listContent);
    list->setContentsMargins(0, 4, 0, 4);
    list->setSpacing(8);
    // All tiles are built at once here, unlike the category cards, which are made as the list
    // scrolls.
    for (const Json& product : templateProductsOf(category))
        list->addWidget(_buildProductTile(product));
    list->addStretch(1);
    scroll->setWidget(listContent);
    column->addWidget(scroll, 1);

    BottomSheetOptions options;
    // Opens at 0.7 of the window and rests anywhere from half to nine tenths.
    options.initialSize = 0.7;
    options.draggable = true;
    options.snapSizes = {0.5, 0.6, 0.7, 0.8, 0.9};
    m_sheet = BottomSheet::show(this, content, options);
}

// Builds one product row with picture, texts, price and add button. The price takes the currency
// symbol of the last good load, so a sheet already open keeps the symbol it was built with.
QWidget* TemplateMenuView::_buildProductTile(const Json& product) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* card = new Card(nullptr, 1);
    card->setObjectName(QStringLiteral("templateProductTile"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(12);

    const std::optional<QString> image = json::string(product, "image");
    QLabel* picture = nullptr;
    if (image && !image->isEmpty()) {
        picture = new NetworkImage(ApiConstants::imageUrl(*image), 50, QStringLiteral("restaurant"),
                                   card);
    } else {
        picture = icons::label(QStringLiteral("restaurant"), 28, &ColourRoles::mutedText, card);
        picture->setFixedSize(50, 50);
        picture->setAlignment(Qt::AlignCenter);
    }
    picture->setObjectName(QStringLiteral("templateProductImage"));
    styling::setStyleSheet(picture, [=] {
        return QStringLiteral("background: %1; border-radius: 8px;")
            .arg(AppTheme::colours().outlineDivider.name());
    });
    row->addWidget(picture);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title =
        ui::label(shownName(product), card, 15, 500, {}, QStringLiteral("templateProductName"));
    texts->addWidget(title);
    auto* description = ui::label(shownDescription(product), card, 12, 400, {},
                                  QStringLiteral("templateProductDescription"));
    styling::setStyleSheet(description, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextSubtle.name());
    });
    description->setWordWrap(true);
    // At most two lines; a longer description is cut.
    description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(description);
    row->addLayout(texts, 1);

    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(4);
    auto* price = new QLabel(templatePrice(_currencySymbol, product), card);
    price->setObjectName(QStringLiteral("templatePriceLabel"));
    // The price contains text from the backend; plain format keeps QLabel from reading it as
    // markup.
    price->setTextFormat(Qt::PlainText);
    price->setFont(AppTheme::font(15, 700));
    styling::setStyleSheet(
        price, [=] { return QStringLiteral("color: %1;").arg(AppTheme::colours().accent.name()); });
    price->setAlignment(Qt::AlignCenter);
    trailing->addWidget(price);
    auto* add = new QPushButton(l10n->addBtn(), card);
    add->setObjectName(QStringLiteral("addProductButton"));
    add->setCursor(Qt::PointingHandCursor);
    add->setFont(AppTheme::font(12, 600));
    styling::setStyleSheet(add, [=] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: none;"
                   " border-radius: 8px; padding: 4px 12px; }")
            .arg(AppTheme::colours().accent.name())
            .arg(AppTheme::colours().onColour.name());
    });
    QPointer<TemplateMenuView> self(this);
    connect(add, &QPushButton::clicked, this, [self, product] {
        if (self) self->_copyProduct(product);
    });
    // The id is part of the address that _copyProduct posts to, so a product without one cannot be
    // added.
    add->setEnabled(json::integer(product, "id").has_value());
    trailing->addWidget(add, 0, Qt::AlignHCenter);
    row->addLayout(trailing);
    return card;
}

// Copies a template category together with its products. The record is taken by value because the
// coroutine needs it after its waits, when the sheet's button and the copy held in its click
// handler may already be deleted.
QCoro::Task<void> TemplateMenuView::_copyCategory(Json category) {
    QPointer<TemplateMenuView> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString path = QStringLiteral("/templates/categories/%1/copy")
                             .arg(json::asReceived(category.value("id", Json())));
    Json body = Json::object();
    body["copy_products"] = true;
    ChangeOutcome sent = co_await api->post(path, std::move(body));
    const ChangeOutcome outcome = std::move(sent).requireSaved();
    if (!self) co_return;
    QCoro::Task<bool> telling = self->_copyMade(outcome);
    // The view is tested again after the wait, not before it: _copyMade can itself wait for a
    // reload, during which the view may go away.
    if (!co_await std::move(telling) || !self) co_return;
    // The whole category has been taken, so the sheet has nothing more to offer. It may have been
    // closed by the user while the request was running, hence the test.
    if (self->m_sheet) self->m_sheet->close();
    showSuccessSnackBar(self, AppLocalizations::of(self)->categoryAdded(
                                  json::string(category, "name").value_or(QString())));
}

// Fetches the user's own categories and reports a failure as text in the result instead of
// throwing, so that the caller can tell a failed fetch from an empty list. They are asked for each
// time and not kept, since a category copied a moment ago may have added to them. Nothing of the
// view is used after the wait.
QCoro::Task<TemplateMenuView::UserCategories> TemplateMenuView::_getUserCategories() {
    const std::shared_ptr<ApiClient> api = _apiClient;
    UserCategories result;
    try {
        const ApiResponse answer = co_await api->get(QStringLiteral("/categories"));
        result.list = json::listFrom(answer.data, "categories");
    } catch (...) {
        result.list = Json::array();
        result.failure = describeFailure(std::current_exception());
    }
    co_return result;
}

// Copies one template product into a category the user picks: fetch the categories, ask in a
// dialog, post the copy, then tell the outcome. The fetch comes first because a product needs a
// category to go into, so with none there is only a hint to create one. The product is taken by
// value to last through all the waits.
QCoro::Task<void> TemplateMenuView::_copyProduct(Json product) {
    QPointer<TemplateMenuView> self(this);
    const UserCategories categories = co_await _getUserCategories();
    if (!self) co_return;
    const AppLocalizations* l10n = AppLocalizations::of(self);
    // A failed fetch is told as what it is: the restaurant may well have categories.
    if (!categories.failure.isEmpty()) {
        self->_showError(categories.failure);
        co_return;
    }
    if (categories.list.empty()) {
        SnackBar bar;
        bar.text = l10n->createCategoryFirst();
        showSnackBar(self, bar);
        co_return;
    }

    auto* dialog = new AppDialog(self, l10n->selectCategory());
    dialog->setObjectName(QStringLiteral("selectCategoryDialog"));
    auto* rows = new QWidget;
    auto* rowColumn = new QVBoxLayout(rows);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(0);
    for (size_t i = 0; i < categories.list.size(); ++i) {
        const QString name = json::string(categories.list[i], "name").value_or(QString());
        auto* row = new QPushButton(rows);
        row->setObjectName(QStringLiteral("categoryChoiceButton"));
        row->setCursor(Qt::PointingHandCursor);
        row->setFlat(true);
        row->setMinimumHeight(44);
        // The name is outside text: a label that shows it as typed, inside the button.
        QLabel* label = ui::label(name, row, 15, 400, {}, QStringLiteral("categoryChoiceName"));
        // The label lies over the button and would take the mouse from it; letting events through
        // keeps the click and the hover colour working on the name as well.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* inner = new QHBoxLayout(row);
        inner->setContentsMargins(8, 0, 8, 0);
        inner->addWidget(label);
        styling::setStyleSheet(row, [=] {
            return QStringLiteral(
                       "QPushButton { border: none; text-align: left; }"
                       "QPushButton:hover { background: %1; }")
                .arg(styling::theme().colours.surfaceFillSlate.name());
        });
        // The dialog answers with the position in the list, not the name, so two categories of the
        // same name stay apart. With three categories the answers are 0, 1 and 2.
        const int index = int(i);
        connect(row, &QPushButton::clicked, dialog, [dialog, index] { dialog->close(index); });
        rowColumn->addWidget(row);
    }
    dialog->setContent(rows);
    const QVariant chosen = co_await dialog->exec();
    // An invalid answer means that no row was chosen, and then nothing is sent.
    if (!self || !chosen.isValid()) co_return;
    // The position refers to the list fetched for this dialog, which lives in the coroutine until
    // its end. Fetching again between the dialog and this line could make it point to another
    // category.
    const Json& category = categories.list[size_t(chosen.toInt())];

    const std::shared_ptr<ApiClient> api = self->_apiClient;
    const QString path = QStringLiteral("/templates/products/%1/copy")
                             .arg(json::asReceived(product.value("id", Json())));
    Json body = Json::object();
    // The id is passed on as the JSON value that was received, so a number stays a number.
    body["category_id"] = category.value("id", Json());
    ChangeOutcome sent = co_await api->post(path, std::move(body));
    const ChangeOutcome outcome = std::move(sent).requireSaved();
    if (!self) co_return;
    QCoro::Task<bool> telling = self->_copyMade(outcome);
    if (!co_await std::move(telling) || !self) co_return;
    // The sheet stays open, so several products can be taken one after the other.
    showSuccessSnackBar(self, AppLocalizations::of(self)->productAdded(
                                  json::string(product, "name").value_or(QString())));
}

// Tells the user about a copy that did not clearly succeed and returns true only for one that did;
// the success message is left to the callers, since its text differs. A refusal shows its reason,
// and an uncertain outcome shows its own notice.
QCoro::Task<bool> TemplateMenuView::_copyMade(ChangeOutcome outcome) {
    QPointer<TemplateMenuView> self(this);
    enum class Next { made, stay, reload };
    // The handlers return a plain value and cannot wait themselves, so they only name the next
    // step, and the reload is awaited after the match.
    const Next next =
        outcome.match([](const ApiResponse&) { return Next::made; },
                      [&](const auto& refusal) {
                          _showError(refusal.description());
                          // When the record has moved on, the templates on screen are out of date
                          // and are loaded again; after other refusals the list stays as it is.
                          return refusal.recordMovedOn() ? Next::reload : Next::stay;
                      },
                      [&](const auto&) {
                          // The copy may be in the menu already: a second one would make the
                          // category or the product twice, so nothing is sent again; the sheet
                          // stays for the user to check first.
                          save_outcome::showUncertain(this, save_outcome::Shown::form);
                          return Next::stay;
                      });
    // The caller goes on only after the reload has finished. From here on just the local value is
    // used, so it does not matter if the view is gone by then.
    if (next == Next::reload) co_await _loadCategories();
    co_return next == Next::made;
}

// The message has the same form as the one on the error page, the translated word for error before
// the reason, but it appears over the current page and leaves the list in place.
void TemplateMenuView::_showError(const QString& failure) {
    showErrorSnackBar(this, AppLocalizations::of(this)->error() + QStringLiteral(": ") + failure);
}

// Passing true turns on pulling to refresh and the wider space under the last card. The base
// constructor has already started the first load and set its own object name, which is replaced
// here.
TemplateMenuBody::TemplateMenuBody(QWidget* parent) : TemplateMenuView(true, parent) {
    setObjectName(QStringLiteral("templateMenuBody"));
}

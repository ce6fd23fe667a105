/*
 * Edits the prices of all products in one currency. The texts live in _controllers, one record for
 * each product at the same index as in _products, while input fields exist just for rows that have
 * been built. _loadData fills the records, then the category choice, then the rows, and that order
 * matters because rows read the records. Typing and the bulk actions both end in the records, and
 * _savePrices reads them alone, so products hidden by the filter or not yet scrolled to are saved
 * too. Shared flags decide in _showBody what is visible.
 */
#include "features/admin/currency/presentation/currency_price_management_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "features/admin/currency/domain/currency_price_rules.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/auth_text_field.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/lazy_column.h"
#include "ui/plain_label.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/settings_page.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

using namespace ui;

// The three columns of the header and of every product row.
constexpr int kNameStretch = 3;
// Names and prices share the width 3 to 2 to 2: of 700 free pixels the name gets 300 and each
// price column 200, minimum widths permitting. Header and rows also need equal side margins and
// spacing, or the columns no longer line up.
constexpr int kPriceStretch = 2;

QPushButton* toolButton(const QString& icon, const QString& objectName, bool filled,
                        QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppTheme::font(14, 600));
    // One height for all four, so the rounding (half of it) holds for each.
    button->setFixedHeight(36);
    // The two percent buttons pass no icon name and show text alone.
    if (!icon.isEmpty())
        button->setIcon(
            icons::icon(icon, filled ? &ColourRoles::onColour : &ColourRoles::accent, 18));
    styling::setStyleSheet(button, [=] {
        return filled
                   ? QStringLiteral(
                         "QPushButton { background: %1; color: %2; border: none;"
                         " border-radius: 16px; padding: 0 16px; }")
                         .arg((AppTheme::colours().accent).name(),
                              (filled ? AppTheme::colours().onColour : (AppTheme::colours().accent))
                                  .name())
                   : QStringLiteral(
                         "QPushButton { background: transparent; color: %1;"
                         " border: 1px solid %1; border-radius: 16px; padding: 0 14px; }")
                         .arg((AppTheme::colours().accent).name());
    });
    return button;
}

}  // namespace

CurrencyPriceManagementScreen::CurrencyPriceManagementScreen(QString currencyCode,
                                                             Currency currency, QWidget* parent)
    : SettingsPage(parent),
      m_currencyCode(std::move(currencyCode)),
      m_currency(std::move(currency)),
      _currencyService(CurrencyService::_instance()) {
    setObjectName(QStringLiteral("currencyPriceManagementScreen"));
    m_saveButton =
        appBar()->addAction(QStringLiteral("save"), QString(), QStringLiteral("saveButton"));
    connect(m_saveButton, &QToolButton::clicked, this, [this] { _savePrices(); });
    m_savingIndicator = new ProgressCircle(appBar(), 20, QColor());
    m_savingIndicator->setObjectName(QStringLiteral("savingIndicator"));
    appBar()->actionsLayout()->addWidget(m_savingIndicator);

    m_contentPage = makePage();
    auto* content = new QVBoxLayout(m_contentPage);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(_buildToolArea());
    content->addWidget(_buildHeaderRow());
    auto* scroll = new QScrollArea(m_contentPage);
    m_priceList = scroll;
    scroll->setObjectName(QStringLiteral("productPriceList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("productPriceRows"));
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // This stretch keeps a short list at the top. It must stay the last item, because _rebuildList
    // removes rows until one item is left.
    m_rows->addStretch(1);
    scroll->setWidget(rows);
    content->addWidget(scroll, 1);
    addContent(m_contentPage);

    // The first state is set before the load starts, so the page has a defined view from the
    // beginning.
    _showBody();
    start();
}

QCoro::Task<void> CurrencyPriceManagementScreen::load() {
    return _loadData();
}

CurrencyPriceManagementScreen::~CurrencyPriceManagementScreen() = default;

// Null for an unknown product and also for a known one whose row has not been built; priceText
// gives the text in that second case too.
QLineEdit* CurrencyPriceManagementScreen::priceField(qint64 productId) const {
    const auto record = m_recordOf.constFind(productId);
    return record == m_recordOf.constEnd() ? nullptr : m_fields.value(*record).data();
}

QString CurrencyPriceManagementScreen::priceText(qint64 productId) const {
    const auto record = m_recordOf.constFind(productId);
    // Reads the record and not the field, so the answer does not depend on scrolling or on the
    // filter.
    return record == m_recordOf.constEnd() ? QString() : _controllers[*record].text;
}

void CurrencyPriceManagementScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    setTitle(m_currency.flag + QStringLiteral(" ") + l10n->currencyPrices(m_currencyCode));
    ui::setActionText(m_saveButton, l10n->save());
    m_categoryLabel->setText(l10n->categoryLabel());
    m_convertButton->setText(l10n->convertCurrency());
    m_roundButton->setText(l10n->roundPrices());
    m_headerProduct->setText(l10n->productLabel());
    // The entry for all categories is a translated text, so a change of language has to fill the
    // choice again.
    _fillCategoryChoice();
}

// ---- derived lists

QList<ProductCurrencyPrice> CurrencyPriceManagementScreen::_filteredProducts() const {
    if (!_selectedCategoryId) return _products;
    QList<ProductCurrencyPrice> filtered;
    for (const ProductCurrencyPrice& p : _products) {
        // Both sides are optional: a product without a category equals no chosen id and appears
        // only when nothing is filtered.
        if (p.categoryId == _selectedCategoryId) filtered.append(p);
    }
    return filtered;
}

QList<CurrencyPriceManagementScreen::CategoryEntry> CurrencyPriceManagementScreen::_categories()
    const {
    // The first entry has no id and stands for no filter. It can never be matched in the loop,
    // which looks only for ids that are set.
    QList<CategoryEntry> entries{{std::nullopt, AppLocalizations::of(this)->allCategories()}};
    for (const ProductCurrencyPrice& p : _products) {
        // An entry needs an id to filter by and a name to show. Products in categories 5
        // \"Soups\", 7 \"Drinks\" and 5 \"Hot soups\" give 5 \"Hot soups\" before 7 \"Drinks\".
        if (!p.categoryId || !p.productCategoryName) continue;
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&p](const CategoryEntry& e) { return e.id == p.categoryId; });
        // Placed where the category first appears, named as it last appears.
        if (it == entries.end())
            entries.append({p.categoryId, *p.productCategoryName});
        else
            it->label = *p.productCategoryName;
    }
    return entries;
}

// Changes only which records are shown. Typed texts survive the rebuild because they are kept in
// the records and not in the rows that go.
void CurrencyPriceManagementScreen::selectCategory(std::optional<qint64> id) {
    _selectedCategoryId = id;
    _fillCategoryChoice();
    _rebuildList();
}

// ---- building

QWidget* CurrencyPriceManagementScreen::_buildToolArea() {
    auto* area = new QFrame;
    area->setObjectName(QStringLiteral("priceToolArea"));
    area->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(area, [=] {
        return QStringLiteral("QFrame#priceToolArea { background: %1; }")
            .arg(AppTheme::colours().surfaceFill.name());
    });
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    m_categoryLabel =
        ui::label(QString(), area, 13, 500, {}, QStringLiteral("categoryChoiceLabel"));
    column->addWidget(m_categoryLabel);
    m_categoryChoice = new FormDropDown(area);
    m_categoryChoice->setObjectName(QStringLiteral("categoryChoice"));
    m_categoryChoice->setFont(AppTheme::font(14));
    m_categoryLabel->setBuddy(m_categoryChoice);
    // QComboBox sends activated only for a choice by the user, so setting the index in
    // _fillCategoryChoice does not come back here.
    connect(m_categoryChoice, &QComboBox::activated, this, [this](int index) {
        // An entry without an id carries an invalid QVariant, which turns into no filter.
        const QVariant id = m_categoryChoice->itemData(index);
        selectCategory(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    column->addWidget(m_categoryChoice);

    // The four actions, scrolling sideways when the window is narrow.
    auto* buttons = new QScrollArea(area);
    buttons->setObjectName(QStringLiteral("priceActions"));
    buttons->setFrameShape(QFrame::NoFrame);
    buttons->setWidgetResizable(true);
    buttons->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    buttons->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    buttons->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("priceActionStrip"));
    strip->setStyleSheet(QStringLiteral("QWidget#priceActionStrip { background: transparent; }"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(8);
    m_convertButton = toolButton(QStringLiteral("currency_exchange"),
                                 QStringLiteral("convertButton"), true, strip);
    connect(m_convertButton, &QPushButton::clicked, this, [this] { _convertAllPrices(); });
    row->addWidget(m_convertButton);
    m_roundButton =
        toolButton(QStringLiteral("rounded_corner"), QStringLiteral("roundButton"), false, strip);
    connect(m_roundButton, &QPushButton::clicked, this, [this] { _roundAllPrices(); });
    row->addWidget(m_roundButton);
    QPushButton* raise = toolButton(QString(), QStringLiteral("raiseButton"), false, strip);
    // Between left-to-right marks the sign stays in front in every writing direction (a
    // styled button draws its text in the screen's direction, not in its own).
    raise->setText(QStringLiteral("\u200E+10%\u200E"));
    connect(raise, &QPushButton::clicked, this, [this] { _adjustAllPrices(10); });
    row->addWidget(raise);
    QPushButton* lower = toolButton(QString(), QStringLiteral("lowerButton"), false, strip);
    lower->setText(QStringLiteral("\u200E-10%\u200E"));
    connect(lower, &QPushButton::clicked, this, [this] { _adjustAllPrices(-10); });
    row->addWidget(lower);
    row->addStretch(1);
    buttons->setWidget(strip);
    // Computed once, so the buttons must already be in the strip: 36 for a button and 4 for the
    // lower margin make 40, and with 12 more the area is 52 high.
    buttons->setFixedHeight(strip->sizeHint().height() + 12);
    column->addWidget(buttons);
    return area;
}

QWidget* CurrencyPriceManagementScreen::_buildHeaderRow() {
    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("priceHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(header, [=] {
        return QStringLiteral("QFrame#priceHeader { background: %1; }")
            .arg(AppTheme::colours().outlineDivider.name());
    });
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    m_headerProduct = ui::label(QString(), header, 14, 700, {}, QStringLiteral("headerProduct"));
    row->addWidget(m_headerProduct, kNameStretch);
    // Stays empty until _loadData has learned the default currency from the answer.
    m_headerDefault =
        ui::label(QString(), header, 14, 700, {}, QStringLiteral("headerDefaultCurrency"));
    m_headerDefault->setAlignment(Qt::AlignCenter);
    row->addWidget(m_headerDefault, kPriceStretch);
    m_headerCurrency = ui::label(QString(), header, 14, 700, {}, QStringLiteral("headerCurrency"));
    m_headerCurrency->setAlignment(Qt::AlignCenter);
    // A symbol needs no translation and belongs to the currency given at construction, so it is
    // set once here and not in retranslate.
    m_headerCurrency->setText(m_currency.symbol);
    row->addWidget(m_headerCurrency, kPriceStretch);
    return header;
}

// Works with two positions: shownAt counts the filtered rows, index the records. If the filter
// shows records 2 and 5, shownAt 1 is record 5. The connections and m_fields use index, which
// keeps its meaning when the filter changes.
QWidget* CurrencyPriceManagementScreen::_buildProductRow(int shownAt) {
    const int index = m_shown[shownAt];
    const ProductCurrencyPrice& product = _products[index];
    const PriceText& price = _controllers[index];
    auto* row = new QFrame(m_priceList->widget());
    row->setObjectName(QStringLiteral("productRow"));
    row->setProperty("productId", product.id);
    row->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(row, [=] {
        return QStringLiteral("QFrame#productRow { border: none; border-bottom: 1px solid %1; }")
            .arg(AppTheme::colours().outlineRow.name());
    });
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 8, 16, 8);
    line->setSpacing(12);

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* name = ui::label(QString(), row, 14, 500, {}, QStringLiteral("productName"));
    name->setText(product.name);
    name->setWordWrap(true);
    names->addWidget(name);
    if (product.productCategoryName) {
        QLabel* category =
            ui::label(QString(), row, 12, 400, {}, QStringLiteral("productCategory"));
        category->setText(*product.productCategoryName);
        setTextColor(category, &ColourRoles::mutedText);
        names->addWidget(category);
    }
    line->addLayout(names, kNameStretch);

    QLabel* amount = ui::label(QString(), row, 14, 400, {}, QStringLiteral("defaultPriceLabel"));
    amount->setText(product.defaultSymbol + currencyrules::writeAmount(product.defaultPrice));
    amount->setAlignment(Qt::AlignCenter);
    setTextColor(amount, &ColourRoles::textStrong);
    line->addWidget(amount, kPriceStretch);

    auto* field = new DecoratedLineEdit(row);
    field->setObjectName(QStringLiteral("priceField"));
    field->setProperty("productId", product.id);
    field->setPrefixText(m_currency.symbol);
    field->setAlignment(Qt::AlignCenter);
    field->setFont(AppTheme::font(14));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setLayoutDirection(Qt::LeftToRight);
    field->setMinimumWidth(90);
    // The price field reads the product it prices.
    ui::labelFor(name, field);
    // Decided when the row is built, from the loaded product; typing in the field does not change
    // this background.
    if (product.hasSavedPrice)
        styling::setStyleSheet(field, [=] {
            return QStringLiteral("QLineEdit#priceField { background: %1; }")
                .arg(AppTheme::colours().successFill.name());
        });
    // The record's text, before the field reports changes: building a row is no edit.
    field->setText(price.text);
    _markReadability(field, price.unsavable);
    // textChanged also comes for a setText from code, and _setPriceText relies on that to bring
    // the record up to date. The captured index stays right because _loadData rebuilds the rows
    // directly after it replaces the records.
    connect(field, &QLineEdit::textChanged, this,
            [this, index, field](const QString& text) { _fieldEdited(index, field, text); });
    // Every change counts, also one that only moves the cursor or the selection.
    connect(field, &QLineEdit::cursorPositionChanged, this, [this] { _fieldChanged(); });
    connect(field, &QLineEdit::selectionChanged, this, [this] { _fieldChanged(); });
    line->addWidget(field, kPriceStretch);

    // Tab goes from the row above to this one, though this field was made after everything
    // else on the screen.
    if (shownAt > 0)
        if (QLineEdit* above = m_fields.value(m_shown[shownAt - 1]))
            QWidget::setTabOrder(above, field);
    // From here on the field is found by its record, by the row below for the tab order and by
    // _setPriceText and _revealField.
    m_fields.insert(index, field);
    return row;
}

// Rebuilds the records from _products, one for one and in the same order; every index used
// elsewhere depends on this. Texts typed before are replaced.
void CurrencyPriceManagementScreen::_takePrices() {
    _controllers.clear();
    m_recordOf.clear();
    for (int i = 0; i < _products.size(); ++i) {
        const ProductCurrencyPrice& product = _products[i];
        PriceText price;
        price.productId = product.id;
        // A product without a price in this currency gets an empty text, not \"0.00\". Empty texts
        // are skipped by the bulk actions and not sent by a save.
        price.text =
            product.currencyPrice ? currencyrules::writeAmount(*product.currencyPrice) : QString();
        price.unsavable = currencyrules::cannotBeSaved(price.text);
        _controllers.append(price);
        // When a product id occurs twice, the first record keeps the entry. With ids 4, 9, 4 a
        // lookup of 4 gives record 0.
        if (!m_recordOf.contains(product.id)) m_recordOf.insert(product.id, i);
    }
}

void CurrencyPriceManagementScreen::_fillCategoryChoice() {
    // Clearing and filling move the current index; with signals blocked, none of these steps
    // reaches a listener.
    const QSignalBlocker block(m_categoryChoice);
    m_categoryChoice->clear();
    // Index 0 is the entry for all categories and remains the choice when no filter is set.
    int selected = 0;
    for (const CategoryEntry& entry : _categories()) {
        if (entry.id && entry.id == _selectedCategoryId) selected = m_categoryChoice->count();
        m_categoryChoice->addItem(entry.label, entry.id ? QVariant(*entry.id) : QVariant());
    }
    m_categoryChoice->setCurrentIndex(selected);
}

void CurrencyPriceManagementScreen::_rebuildList() {
    // The filter picks records; the rows of the records it shows are built as they come
    // into view, from what each record holds.
    m_lazy.reset();
    // Focus leaves a field before its row goes, rather than running through the rows that
    // go with it.
    if (QWidget* focused = QApplication::focusWidget();
        focused && m_priceList->isAncestorOf(focused))
        focused->clearFocus();
    // Emptied together with the rows, so no lookup finds a field that is about to be deleted;
    // setting a text then goes straight to the record.
    m_fields.clear();
    while (m_rows->count() > 1) {  // the stretch at the end stays
        QLayoutItem* item = m_rows->takeAt(0);
        if (QWidget* row = item->widget()) {
            // takeAt hands over the layout item but does not delete its widget. The row is deleted
            // later, when the event loop runs again, and is hidden now so that it does not stay on
            // screen until then.
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    m_shown.clear();
    for (int i = 0; i < _products.size(); ++i)
        if (!_selectedCategoryId || _products[i].categoryId == _selectedCategoryId) m_shown << i;
    m_priceList->verticalScrollBar()->setValue(0);
    // Comes last because its callback turns positions into records through m_shown and adds rows
    // to m_rows; both must be ready before the first row is built.
    m_lazy = std::make_unique<LazyColumn>(m_priceList, m_rows, 0, int(m_shown.size()),
                                          [this](int at) { return _buildProductRow(at); });
}

void CurrencyPriceManagementScreen::_showBody() {
    // Saving is offered only when something has changed and no save is running; during a save the
    // progress circle takes the button's place.
    m_saveButton->setVisible(_hasChanges && !_isSaving);
    m_savingIndicator->setVisible(_isSaving);
    // Loading goes before an error and an error before the content, so exactly one of the three is
    // asked for.
    if (_isLoading) {
        states().showLoading();
        return;
    }
    if (_error) {
        states().showError(*_error);
        return;
    }
    showContent(m_contentPage);
}

void CurrencyPriceManagementScreen::_markReadability(QLineEdit* field, bool unreadable) {
    // Called for each edit, but the style work below is needed only when the state really changes.
    if (field->property("error").toBool() == unreadable) return;
    // The theme draws a field with "error" set in its error colour.
    field->setProperty("error", unreadable);
    // A style sheet rule that depends on a property is not evaluated again when the property
    // changes; taking the style off and putting it on makes Qt do so.
    field->style()->unpolish(field);
    field->style()->polish(field);
    field->update();
}

// Copies the field's text into its record and judges it there: \"12,5\" and \"-3\" cannot be saved
// and mark the field, while an empty text can stand.
void CurrencyPriceManagementScreen::_fieldEdited(int index, QLineEdit* field, const QString& text) {
    PriceText& price = _controllers[index];
    price.text = text;
    price.unsavable = currencyrules::cannotBeSaved(text);
    _markReadability(field, price.unsavable);
    _fieldChanged();
}

void CurrencyPriceManagementScreen::_fieldChanged() {
    // The counter only goes up. _savePrices compares it before and after its wait, which the flag
    // alone could not tell, as it is already true when a save starts.
    ++m_changeCount;
    _hasChanges = true;
    _showBody();
}

void CurrencyPriceManagementScreen::_setPriceText(int index, const QString& text) {
    // A built field reports its new text itself, as a typed one does.
    if (QLineEdit* field = m_fields.value(index)) {
        // The signal of the field leads to _fieldEdited, which updates the record, the mark and
        // the counter. An equal text sends no textChanged, in line with the early return below.
        field->setText(text);
        return;
    }
    PriceText& price = _controllers[index];
    if (price.text == text) return;
    price.text = text;
    price.unsavable = currencyrules::cannotBeSaved(text);
    // Without a field nothing sets _hasChanges here; the bulk actions set it themselves when they
    // are done.
    ++m_changeCount;
}

// Brings a record's field into view and selects its text, whatever the filter or the scroll
// position. May drop the category filter, which rebuilds the rows, so field pointers taken earlier
// must not be used afterwards.
void CurrencyPriceManagementScreen::_revealField(int index) {
    // A record the filter hides is shown with every product; its row is built if it is not.
    if (!m_shown.contains(index)) selectCategory(std::nullopt);
    // Looked up only now, since dropping the filter has filled m_shown anew.
    const int shownAt = int(m_shown.indexOf(index));
    if (!m_lazy || shownAt < 0) return;
    m_lazy->ensureBuilt(shownAt);
    // Guarded, because the delayed call below may run after another rebuild has deleted the row.
    const QPointer<DecoratedLineEdit> field = m_fields.value(index);
    if (!field) return;
    // Laid out now, so the scroll can reach a row built a moment ago.
    m_rows->activate();
    m_priceList->ensureWidgetVisible(field->parentWidget());
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    // Once the row's own layout has placed the field, the field itself is brought into view.
    QTimer::singleShot(0, this, [this, field] {
        // The screen is the timer's context, so Qt drops the call when the screen is gone; the
        // field can go earlier and needs this check.
        if (!field) return;
        m_rows->activate();
        m_priceList->ensureWidgetVisible(field);
    });
}

// ---- backend

QCoro::Task<void> CurrencyPriceManagementScreen::_loadData() {
    // Turns null if the screen is deleted while the request runs. It is checked before any member
    // is used again.
    QPointer<CurrencyPriceManagementScreen> self(this);
    _isLoading = true;
    _error.reset();
    _showBody();
    std::optional<CurrencyPricesResponse> answer;
    std::optional<QString> failure;
    try {
        answer = co_await _currencyService.getCurrencyPrices(m_currencyCode);
    } catch (const std::exception& e) {
        failure = describeFailure(e);
    }
    if (!self) co_return;
    if (failure) {
        _error = *failure;
    } else {
        // The list is copied out before the answer is moved into _response on the next line; the
        // other way round it would read from a moved value.
        _products = answer->productPrices;
        _response = std::move(answer);
        m_headerDefault->setText(_response->defaultCurrencyCode);
        // The rows take their text from the records, so the records come first and the rebuild
        // last.
        _takePrices();
        _fillCategoryChoice();
        _rebuildList();
    }
    _isLoading = false;
    _showBody();
}

// Asks the backend for converted prices, for the chosen category or for all, and puts them into
// the records without saving them. The loading state covers the list until the answer is there.
QCoro::Task<void> CurrencyPriceManagementScreen::_convertAllPrices() {
    QPointer<CurrencyPriceManagementScreen> self(this);
    _isLoading = true;
    _showBody();
    QCoro::Task<CurrencyChange<QList<ConvertedPrice>>> converting =
        _currencyService.convertPrices(m_currencyCode, _selectedCategoryId);
    const CurrencyChange<QList<ConvertedPrice>> changed = co_await std::move(converting);
    if (!self) co_return;
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // A conversion stores nothing: whatever became of it, the fields keep what they held
    // unless its prices were read, and asking again is safe.
    SnackBar bar;
    // One generic handler serves both endings without prices, a refusal and an unknown end, since
    // neither has changed a field.
    const auto failed = [&](const auto& end) {
        bar.text = l10n->errorDetails(end.description());
        bar.background = AppTheme::colours().danger;
    };
    changed.match(
        [&](const QList<ConvertedPrice>& converted) {
            for (const ConvertedPrice& price : converted) {
                const auto record = m_recordOf.constFind(price.productId);
                // A price for a product that has no record is passed over.
                if (record != m_recordOf.constEnd())
                    _setPriceText(*record, currencyrules::writeAmount(price.convertedPrice));
            }
            // Set even if each text stayed the same, so the save button appears after a successful
            // conversion.
            _hasChanges = true;
            bar.text = l10n->productPricesConverted(converted.size());
            bar.background = AppTheme::colours().successMaterial;
        },
        failed, failed);
    _isLoading = false;
    _showBody();
    showSnackBar(this, bar);
}

// Rounds the text of every record, also of those the filter hides. \"12.30\" doubles to 24.6,
// rounds to 25 and gives \"12.50\". An empty text stays empty, an unreadable one counts as 0 and
// becomes \"0.00\", and a result that is not finite leaves the text alone.
void CurrencyPriceManagementScreen::_roundAllPrices() {
    for (int i = 0; i < _controllers.size(); ++i) {
        const currencyrules::FieldValue value = currencyrules::readField(_controllers[i].text);
        if (value.isEmpty()) continue;
        if (const std::optional<double> rounded = currencyrules::roundToHalf(value.orZero()))
            _setPriceText(i, currencyrules::writeAmount(*rounded));
    }
    _hasChanges = true;
    _showBody();
}

// Works on the texts as they stand, for all records whatever the filter, and rounds each result to
// two decimals. Raising and lowering do not cancel out: \"20.00\" plus 10 per cent is \"22.00\",
// and minus 10 per cent from there is \"19.80\".
void CurrencyPriceManagementScreen::_adjustAllPrices(double percent) {
    for (int i = 0; i < _controllers.size(); ++i) {
        const currencyrules::FieldValue value = currencyrules::readField(_controllers[i].text);
        if (value.isEmpty()) continue;
        if (const std::optional<double> adjusted =
                currencyrules::adjustByPercent(value.orZero(), percent))
            _setPriceText(i, currencyrules::writeAmount(*adjusted));
    }
    _hasChanges = true;
    _showBody();
}

QCoro::Task<void> CurrencyPriceManagementScreen::_savePrices() {
    // A save that is already running is not joined by a second one.
    if (_isSaving) co_return;
    // A price that cannot be read or stored (below 0) is not dropped from the save in
    // silence: the save waits until it is corrected, and the first such field is shown.
    for (int i = 0; i < _controllers.size(); ++i) {
        // The flag is kept up to date with each text, so records without a built field are checked
        // as well. The first hit ends the method before anything is sent.
        if (!_controllers[i].unsavable) continue;
        const AppLocalizations* l10n = AppLocalizations::of(this);
        const QString text = _controllers[i].text;
        // Shows the field first, so that the message below appears with the text it speaks of in
        // view.
        _revealField(i);
        SnackBar bar;
        bar.text = l10n->errorDetails(l10n->priceWithSymbol(m_currency.symbol) +
                                      QStringLiteral(": ") + text);
        bar.background = AppTheme::colours().danger;
        showSnackBar(this, bar);
        co_return;
    }
    QPointer<CurrencyPriceManagementScreen> self(this);
    _isSaving = true;
    _showBody();
    // The values as they stand now; what is typed while the save runs is not part of it.
    QList<ProductPrice> prices;
    for (const PriceText& price : std::as_const(_controllers)) {
        const currencyrules::FieldValue value = currencyrules::readField(price.text);
        // Empty texts and 0 are left out: \"12.50\", \"\" and \"0\" give a list with the one price
        // 12.5. Unreadable and negative texts have already stopped the save above.
        if (value.isNumber() && value.value > 0)
            prices.append(ProductPrice(price.productId, value.value));
    }
    // Taken just before the request. If it is 7 here and 8 when the answer comes, something was
    // changed in between and the save button comes back.
    const quint64 changesAtStart = m_changeCount;
    QCoro::Task<ChangeOutcome> saving = _currencyService.saveCurrencyPrices(m_currencyCode, prices);
    const ChangeOutcome outcome = co_await std::move(saving);
    // First thing after the wait, as everything below uses members of the screen.
    if (!self) co_return;
    _isSaving = false;
    const AppLocalizations* l10n = AppLocalizations::of(this);
    SnackBar bar;
    const bool uncertain = outcome.match(
        [&](const ApiResponse&) {
            // Edits made while the save ran were not sent, so they still count as changes.
            if (m_changeCount == changesAtStart) _hasChanges = false;
            // Counts the prices that were sent, not the rows of the list.
            bar.text = l10n->pricesSavedCount(prices.size());
            bar.background = AppTheme::colours().successMaterial;
            return false;
        },
        [&](const auto& refusal) {
            bar.text = l10n->errorDetails(refusal.description());
            bar.background = AppTheme::colours().danger;
            return false;
        },
        [](const auto&) { return true; });
    // _isSaving and perhaps _hasChanges are new, so the button and the progress circle are set
    // before any message is shown.
    _showBody();
    if (uncertain) {
        // The prices may have been stored. The fields keep what was typed: saving them
        // again puts the same prices, and makes nothing twice.
        save_outcome::showUncertain(this, save_outcome::Shown::form);
        co_return;
    }
    showSnackBar(this, bar);
}

/*
 * Lets an admin choose the default currency, the enabled currencies with their order, and whether
 * two prices are shown, and opens the price page of an enabled currency other than the default.
 * The choices live in members that edits change at once, while the backend hears of them only on
 * saving. Loading copies the backend's answer into those members and then fills the widgets from
 * them; edits to the currencies rebuild the chips and rows the same way. Loading and saving share
 * one busy flag, and `_showBody` turns that flag, the error and the change flag into what is
 * visible, so it has to run after they are set.
 */
#include "features/admin/currency/presentation/currency_settings_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>
#include <memory>

#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "features/admin/currency/domain/currency_price_rules.h"
#include "l10n/app_localizations.h"
#include "router/app_router.h"
#include "ui/accessible_names.h"
#include "ui/auth_text_field.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/pull_to_refresh.h"
#include "ui/reorderable_list.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/settings_page.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/switch.h"
#include "ui/tap_card.h"
#include "ui/widgets.h"

namespace {

using namespace ui;

// The outcome of one of the load's three calls, and when it ended among them.
template <typename T>
struct Outcome {
    // Once `settleCall` returns, either this holds the result or `failure` is set, so a null
    // `failure` means the value can be read.
    std::optional<T> value;
    std::exception_ptr failure;
    // 1 for the call that ended first, 3 for the last; 0 until the call has ended.
    int endedAs = 0;
};

// Turns a call's exception into data, so the outcomes can be awaited one after another and an
// early failure does not skip waiting for the rest. The task and the counter are taken by value
// because the coroutine outlives the expression that starts it; the shared pointer keeps the
// counter alive until the last call has ended.
template <typename T>
QCoro::Task<Outcome<T>> settleCall(QCoro::Task<T> call, std::shared_ptr<int> ended) {
    Outcome<T> outcome;
    try {
        outcome.value.emplace(co_await call);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    // Counted for failures as well as results. The counter is a plain int without a lock, so the
    // calls have to resume on one thread.
    outcome.endedAs = ++*ended;
    co_return outcome;
}

}  // namespace

// The save button and the content are built before `_showBody`, which uses both. The labels start
// out empty and get their texts in `retranslate`.
CurrencySettingsScreen::CurrencySettingsScreen(QWidget* parent)
    : SettingsPage(parent), _currencyService(CurrencyService::_instance()) {
    setObjectName(QStringLiteral("currencySettingsScreen"));

    m_saveButton = new QToolButton(appBar());
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_saveButton->setIcon(icons::icon(QStringLiteral("save"), &ColourRoles::text));
    m_saveButton->setAutoRaise(true);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setFont(AppTheme::font(14, 600));
    appBar()->actionsLayout()->addWidget(m_saveButton);
    // The returned task is dropped on purpose: a QCoro coroutine starts when called and keeps
    // running without its task object.
    connect(m_saveButton, &QToolButton::clicked, this, [this] { _saveSettings(); });

    setErrorLook({.icon = QStringLiteral("error_outline"),
                  .iconSize = 72,
                  .iconColour = &ColourRoles::dangerSoft,
                  .refreshIcon = true,
                  .margins = QMargins(32, 32, 32, 32),
                  .spacing = 16});
    m_content = new PullToRefreshArea;
    m_content->setObjectName(QStringLiteral("currencySettingsList"));
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setWidgetResizable(true);
    m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Pulling runs the same load as `load()`, so what was chosen on the page is replaced by the
    // backend's settings when it succeeds.
    m_content->setReload([this] { return _loadData(); });
    m_content->setWidget(_buildContent());
    addContent(m_content);

    _showBody();
    start();
}

CurrencySettingsScreen::~CurrencySettingsScreen() = default;

QCoro::Task<void> CurrencySettingsScreen::load() {
    return _loadData();
}

void CurrencySettingsScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    setTitle(l10n->currencySettings());
    m_saveButton->setText(l10n->save());
    m_defaultTitle->setText(l10n->defaultCurrency());
    m_defaultHint->setText(l10n->enterPricesInCurrency());
    m_activeTitle->setText(l10n->activeCurrencies());
    m_activeHint->setText(l10n->selectCurrenciesToShow());
    m_displayTitle->setText(l10n->displaySettings());
    m_dualTitle->setText(l10n->showDualPrice());
    m_dualSubtitle->setText(l10n->examplePrice());
    m_priceTitle->setText(l10n->priceManagementDragDrop());
    m_selectMore->setText(l10n->selectAdditionalCurrency());
    // Rows take their translated texts when they are built, so a new language needs them built
    // again. The chips show just flag and code and can stay.
    if (!_isLoading && !_error) _fillReorderList();
}

// ---- building

QWidget* CurrencySettingsScreen::_buildSectionHeader(QLabel*& title, const QString& icon) {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("sectionHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 8, 4, 0);
    row->setSpacing(8);
    row->addWidget(icons::label(icon, 22, &ColourRoles::accent, header));
    // `title` is a reference to one of the page's label pointers. It is set here so that
    // `retranslate` can reach the label later; until then the header has no text.
    title = ui::label(QString(), header, 16, 700, {}, QStringLiteral("sectionTitle"));
    row->addWidget(title, 1);
    return header;
}

QWidget* CurrencySettingsScreen::_buildContent() {
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("currencySettingsContent"));
    QWidget* holder = ui::widthHolder(inner, kSettingsPageWidth, QMargins(16, 12, 16, 0));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    column->addWidget(_buildSectionHeader(m_defaultTitle, QStringLiteral("star")));
    auto* defaultBox = new QWidget;
    auto* defaultColumn = new QVBoxLayout(defaultBox);
    defaultColumn->setContentsMargins(0, 0, 0, 0);
    defaultColumn->setSpacing(10);
    m_defaultHint = ui::label(QString(), defaultBox, 13, 400, &ColourRoles::mutedTextSubtle,
                              QStringLiteral("defaultCurrencyHint"));
    m_defaultHint->setWordWrap(true);
    defaultColumn->addWidget(m_defaultHint);
    m_defaultChoice = new FormDropDown(defaultBox);
    m_defaultChoice->setObjectName(QStringLiteral("defaultCurrencyChoice"));
    ui::labelFor(m_defaultHint, m_defaultChoice);
    m_defaultChoice->setFont(AppTheme::font(15));
    // `activated` fires for a choice by the user and not for an index set in code, so filling the
    // drop-down does not count as an edit. The item's data carries the currency code, while its
    // text is for display.
    connect(m_defaultChoice, &QComboBox::activated, this,
            [this](int index) { _chooseDefault(m_defaultChoice->itemData(index).toString()); });
    defaultColumn->addWidget(m_defaultChoice);
    column->addWidget(card(defaultBox, QStringLiteral("defaultCurrencyCard")));

    column->addWidget(_buildSectionHeader(m_activeTitle, QStringLiteral("currency_exchange")));
    auto* activeBox = new QWidget;
    auto* activeColumn = new QVBoxLayout(activeBox);
    activeColumn->setContentsMargins(0, 0, 0, 0);
    activeColumn->setSpacing(10);
    m_activeHint = ui::label(QString(), activeBox, 13, 400, &ColourRoles::mutedTextSubtle,
                             QStringLiteral("activeCurrenciesHint"));
    m_activeHint->setWordWrap(true);
    activeColumn->addWidget(m_activeHint);
    m_chips = new QWidget(activeBox);
    m_chips->setObjectName(QStringLiteral("currencyChips"));
    // The layout belongs to `m_chips`, and `_fillChips` gets it back through `layout()`, so no
    // pointer to it is kept.
    new FlowLayout(m_chips, 8);
    activeColumn->addWidget(m_chips);
    column->addWidget(card(activeBox, QStringLiteral("activeCurrenciesCard")));

    column->addWidget(_buildSectionHeader(m_displayTitle, QStringLiteral("visibility")));
    auto* dualBox = new QWidget;
    auto* dualRow = new QHBoxLayout(dualBox);
    dualRow->setContentsMargins(0, 0, 0, 0);
    auto* dualTexts = new QVBoxLayout;
    dualTexts->setSpacing(2);
    m_dualTitle = ui::label(QString(), dualBox, 15, 500, {}, QStringLiteral("showDualPriceTitle"));
    dualTexts->addWidget(m_dualTitle);
    m_dualSubtitle = ui::label(QString(), dualBox, 13, 400, &ColourRoles::mutedTextSubtle,
                               QStringLiteral("examplePriceText"));
    m_dualSubtitle->setWordWrap(true);
    dualTexts->addWidget(m_dualSubtitle);
    dualRow->addLayout(dualTexts, 1);
    m_dualSwitch = new ToggleSwitch(dualBox);
    m_dualSwitch->setObjectName(QStringLiteral("showDualPriceSwitch"));
    ui::labelFor(m_dualTitle, m_dualSwitch);
    connect(m_dualSwitch, &ToggleSwitch::switched, this,
            [this](bool on) { _setShowBothPrices(on); });
    dualRow->addWidget(m_dualSwitch, 0, Qt::AlignVCenter);
    column->addWidget(card(dualBox, QStringLiteral("displaySettingsCard")));

    column->addWidget(_buildSectionHeader(m_priceTitle, QStringLiteral("payments")));
    m_list = new ReorderableList;
    m_list->setObjectName(QStringLiteral("enabledCurrencyList"));
    m_list->setListMargins(QMargins(0, 0, 0, 0));
    m_list->setSpacing(0);
    // As tall as its rows: the page scrolls, not the list.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list reports the wished move, and `_reorderCurrencies` applies it to the codes and
    // rebuilds the rows from them. The order of the codes stays the one source of the order shown.
    connect(m_list, &ReorderableList::moveRequested, this,
            [this](int oldIndex, int newIndex) { _reorderCurrencies(oldIndex, newIndex); });
    auto* listCard = new Card;
    listCard->setObjectName(QStringLiteral("enabledCurrencyCard"));
    auto* listColumn = new QVBoxLayout(listCard);
    listColumn->setContentsMargins(0, 6, 0, 6);
    m_list->setParent(listCard);
    listColumn->addWidget(m_list);
    // Kept so that `_fillReorderList` can hide the whole card, and not just the list in it, when
    // there is nothing to reorder.
    m_listCard = listCard;
    column->addWidget(listCard);
    m_selectMore = ui::label(QString(), holder, 14, 400, &ColourRoles::mutedTextSubtle,
                             QStringLiteral("selectAdditionalCurrencyText"));
    m_selectMore->setWordWrap(true);
    QFont italic = m_selectMore->font();
    italic.setItalic(true);
    m_selectMore->setFont(italic);
    m_selectMore->setAlignment(Qt::AlignCenter);
    column->addWidget(m_selectMore);
    column->addSpacing(100);
    // Takes up leftover height, so the sections stay together at the top of a tall window.
    column->addStretch(1);
    return inner;
}

// Busy comes before error and error before content, so an old error or old content does not show
// through while a call runs. The save button appears once something was changed and stays disabled
// during a load or a save.
void CurrencySettingsScreen::_showBody() {
    m_saveButton->setVisible(_hasChanges);
    m_saveButton->setEnabled(!_isLoading);
    if (_isLoading) {
        states().showLoading();
        return;
    }
    if (_error) {
        states().showError(*_error);
        return;
    }
    showContent(m_content);
}

// Reads the members, not the backend's answer, so they must be assigned before this is called.
void CurrencySettingsScreen::_fillContent() {
    _fillDefaultChoice();
    _fillChips();
    m_dualSwitch->setChecked(_showBothPrices);
    _fillReorderList();
}

void CurrencySettingsScreen::_fillDefaultChoice() {
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // from reaching listeners as signals.
    const QSignalBlocker block(m_defaultChoice);
    m_defaultChoice->clear();
    for (const Currency& c : std::as_const(_currencies))
        m_defaultChoice->addItem(
            c.flag + QStringLiteral(" ") + c.code + QStringLiteral(" - ") + c.name, c.code);
    // A default the backend does not list cannot be chosen; it is shown as the drop-down's
    // empty text instead.
    m_defaultChoice->setPlaceholderText(_defaultCurrency);
    // `findData` gives -1 for a code that is not among the items, and index -1 selects nothing,
    // which is what lets the placeholder appear.
    m_defaultChoice->setCurrentIndex(m_defaultChoice->findData(_defaultCurrency));
}

void CurrencySettingsScreen::_fillChips() {
    QLayout* layout = m_chips->layout();
    // `takeAt` hands over the layout item, which has to be deleted here, but not its widget. A
    // chip's own click can lead here through `_toggleCurrency` and `_changed`, so the chip is
    // deleted later, after its signal has returned, and hidden now so that it does not linger
    // beside the new ones.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    for (const Currency& c : std::as_const(_currencies)) {
        auto* chip = new QPushButton(c.flag + QStringLiteral(" ") + c.code, m_chips);
        chip->setObjectName(QStringLiteral("currencyChip"));
        chip->setProperty("code", c.code);
        chip->setCheckable(true);
        chip->setChecked(_enabledCurrencies.contains(c.code));
        chip->setFont(AppTheme::font(14, 500));
        chip->setCursor(Qt::PointingHandCursor);
        const bool isDefault = c.code == _defaultCurrency;
        if (isDefault) {
            // In its own colour although the chip cannot be tapped.
            chip->setIcon(icons::icon(QStringLiteral("star"), &ColourRoles::warningAmber, 18,
                                      /*sameWhenDisabled=*/true));
            // The default currency must stay enabled, so its chip takes no clicks;
            // `_toggleCurrency` refuses its removal as well.
            chip->setEnabled(false);
        }
        // For the default chip %1 and %2 are the same tint, so it looks alike checked or not. The
        // others go from transparent to the accent tint when checked. %4 is used twice, which
        // keeps the text colour of a disabled chip the same as that of an enabled one.
        styling::setStyleSheet(chip, [=] {
            const QString background =
                isDefault ? AppTheme::colours().warningTint.name() : QStringLiteral("transparent");
            return QStringLiteral(
                       "QPushButton { background: %1; color: %4; border: 1px solid %5;"
                       " border-radius: 8px; padding: 6px 12px; }"
                       "QPushButton:checked { background: %2; border-color: %3; }"
                       "QPushButton:disabled { color: %4; }")
                .arg(background,
                     isDefault ? AppTheme::colours().warningTint.name()
                               : AppTheme::colours().accentCurrencyTint.name(),
                     AppTheme::colours().accentCurrency.name(), AppTheme::colours().textChip.name(),
                     AppTheme::colours().outlineChip.name());
        });
        // Copied because the handler outlives the loop and `_currencies` may be replaced by a
        // later load.
        const QString code = c.code;
        // `clicked` passes the state after the click, so `checked` is what the user wants the
        // currency to be. It is not sent by the `setChecked` above.
        connect(chip, &QPushButton::clicked, this,
                [this, code](bool checked) { _toggleCurrency(code, checked); });
        layout->addWidget(chip);
        // Shown now rather than at the layout's deferred show, so the chips are there as soon
        // as the edit that rebuilt them returns.
        chip->show();
    }
}

Currency CurrencySettingsScreen::_currencyFor(const QString& code) const {
    for (const Currency& c : _currencies) {
        if (c.code == code) return c;
    }
    // An enabled code that the backend does not list still gets a row: with its code as symbol and
    // name, and no flag. Dropping it instead would make the row numbers differ from the positions
    // in `_enabledCurrencies`.
    Currency placeholder;
    placeholder.code = code;
    placeholder.symbol = code;
    placeholder.name = code;
    return placeholder;
}

QWidget* CurrencySettingsScreen::_buildCurrencyRow(const QString& code, const Currency& currency) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const bool isDefault = code == _defaultCurrency;
    // The default currency's row is a plain frame that opens nothing. The others open the price
    // page when tapped; code and currency are captured by value since the arguments are gone by
    // then.
    QFrame* row =
        isDefault ? new QFrame
                  : new TapCard([this, code, currency] { _openPriceManagement(code, currency); },
                                nullptr, 0);
    row->setObjectName(isDefault ? QStringLiteral("defaultCurrencyRow")
                                 : QStringLiteral("currencyRow"));
    row->setProperty("code", code);
    row->setAttribute(Qt::WA_StyledBackground);
    // The rule names the row's object name, which therefore has to be set first. Labels are frames
    // too, and a bare `QFrame` rule would draw the bottom line under each label in the row.
    styling::setStyleSheet(row, [=] {
        return QStringLiteral(
                   "QFrame#%1 { background: %2; border: none; border-bottom: 1px solid %3;"
                   " border-radius: 0; }")
            .arg(row->objectName(),
                 isDefault ? AppTheme::colours().warningTint.name() : QStringLiteral("transparent"),
                 AppTheme::colours().outlineDivider.name());
    });
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(isDefault ? 16 : 4, 10, 12, 10);
    line->setSpacing(12);
    QLabel* flag =
        ui::label(QString(), row, isDefault ? 30 : 24, 400, {}, QStringLiteral("currencyFlag"));
    flag->setText(currency.flag);
    line->addWidget(flag);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    QLabel* title = ui::label(QString(), row, 15, 600, {}, QStringLiteral("currencyRowTitle"));
    title->setText(l10n->currencyPrices(code));
    titleRow->addWidget(title);
    if (isDefault) {
        QLabel* badge = ui::label(QString(), row, 11, 600, {}, QStringLiteral("defaultBadge"));
        badge->setText(l10n->defaultLabel());
        styling::setStyleSheet(badge, [=] {
            return QStringLiteral(
                       "background: %1; color: black; border-radius: 6px; padding: 2px 8px;")
                .arg(AppTheme::colours().warningBadge.name());
        });
        titleRow->addWidget(badge);
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    QLabel* subtitle = ui::label(QString(), row, 13, 400, &ColourRoles::mutedTextSubtle,
                                 QStringLiteral("currencyRowSubtitle"));
    subtitle->setWordWrap(true);
    if (isDefault) {
        subtitle->setText(l10n->mainCurrency());
    } else {
        // With € as the default and $ in this row it reads "1 € = $" followed by the rate: how
        // much of this currency one unit of the default gives.
        subtitle->setText(QStringLiteral("1 ") + _getCurrencySymbol(_defaultCurrency) +
                          QStringLiteral(" = ") + currency.symbol +
                          currencyrules::writeAmount(_getRelativeRate(code), 4));
        // A rate reads left to right in every language.
        subtitle->setLayoutDirection(Qt::LeftToRight);
        // With its direction fixed the label no longer follows the page, so the side is picked
        // from the page's direction. `AlignAbsolute` stops Qt from mirroring that side again.
        subtitle->setAlignment(
            Qt::AlignAbsolute | Qt::AlignVCenter |
            (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    }
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    if (!isDefault) {
        // The arrow points to the end of the row, which is the left one in a right-to-left
        // language.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        line->addWidget(
            icons::label(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 24,
                         &ColourRoles::mutedText, row));
    }
    return row;
}

void CurrencySettingsScreen::_fillReorderList() {
    m_list->clear();
    // One currency alone has nothing to reorder, so the card gives way to the text asking for
    // another. The rows are cleared first in either case.
    const bool showList = _enabledCurrencies.size() > 1;
    m_listCard->setVisible(showList);
    m_selectMore->setVisible(!showList);
    if (!showList) return;
    // Rows are added in the order of the codes, so a row's number is its index in
    // `_enabledCurrencies`; `_reorderCurrencies` depends on that.
    for (const QString& code : std::as_const(_enabledCurrencies)) {
        QWidget* row = _buildCurrencyRow(code, _currencyFor(code));
        // The default row has no handle of its own: the whole row drags.
        m_list->addRow(row, code == _defaultCurrency ? row : nullptr);
    }
    // The inner widget is sized to its new rows before its height is read. The list has no scroll
    // bar, so a height left from fewer rows would cut off the last ones.
    m_list->widget()->adjustSize();
    m_list->setFixedHeight(m_list->widget()->sizeHint().height());
}

// ---- edits

void CurrencySettingsScreen::_changed() {
    // Chips and rows both depend on the default and the enabled codes, so both are rebuilt after
    // an edit to either. `_showBody` comes last and reveals the save button.
    _hasChanges = true;
    _fillChips();
    _fillReorderList();
    _showBody();
}

void CurrencySettingsScreen::_chooseDefault(const QString& code) {
    // An item without data yields an empty string, which is no currency to choose.
    if (code.isEmpty()) return;
    _defaultCurrency = code;
    // Keeps the default among the enabled codes. Choosing EUR with USD, GBP enabled gives EUR,
    // USD, GBP; choosing GBP instead leaves the order as it is. The former default stays enabled
    // and can now be switched off.
    if (!_enabledCurrencies.contains(code)) _enabledCurrencies.prepend(code);
    _changed();
}

void CurrencySettingsScreen::_toggleCurrency(const QString& code, bool selected) {
    // A newly enabled code goes to the end and is not added twice. Even when nothing is changed
    // here, `_changed` rebuilds the chips, so they show what the list holds.
    if (selected) {
        if (!_enabledCurrencies.contains(code)) _enabledCurrencies.append(code);
    } else if (code != _defaultCurrency) {
        _enabledCurrencies.removeAll(code);
    }
    _changed();
}

void CurrencySettingsScreen::_reorderCurrencies(int oldIndex, int newIndex) {
    // Also turns away any move on an empty list, so the upper bound below is at least 0.
    if (oldIndex < 0 || oldIndex >= _enabledCurrencies.size()) return;
    // The target is counted with the moved row still in place, so it drops by one when the row
    // moves down. With A, B, C, moving 0 to 3 becomes 0 to 2 and gives B, C, A; moving 2 to 0
    // needs no correction and gives C, A, B.
    if (oldIndex < newIndex) newIndex -= 1;
    newIndex = qBound(0, newIndex, int(_enabledCurrencies.size()) - 1);
    _enabledCurrencies.move(oldIndex, newIndex);
    _changed();
}

void CurrencySettingsScreen::_setShowBothPrices(bool on) {
    _showBothPrices = on;
    // Neither chips nor rows depend on this switch, so `_changed` and its rebuilding are not
    // needed.
    _hasChanges = true;
    _showBody();
}

QString CurrencySettingsScreen::_getCurrencySymbol(const QString& code) const {
    for (const Currency& c : _currencies) {
        if (c.code == code) return c.symbol;
    }
    // An unlisted code stands in for its own symbol, as in `_currencyFor`.
    return code;
}

double CurrencySettingsScreen::_getRelativeRate(const QString& code) const {
    // Uses the default chosen on the page, saved or not, so the rates in the rows follow a new
    // choice at once.
    return currencyrules::relativeRate(_rates, _defaultCurrency, code);
}

void CurrencySettingsScreen::_openPriceManagement(const QString& code, const Currency& currency) {
    // The new page gets this page's parent, which makes the two siblings, not one nested in the
    // other.
    pushSettingsPage(new CurrencyPriceManagementScreen(code, currency, parentWidget()));
}

// ---- backend

QCoro::Task<void> CurrencySettingsScreen::_loadData() {
    // The page can be destroyed while a call is awaited. The pointer then becomes null, and no
    // member may be touched after an await before it has been checked.
    QPointer<CurrencySettingsScreen> self(this);
    _isLoading = true;
    _error.reset();
    _showBody();
    CurrencyService& service = _currencyService;
    auto ended = std::make_shared<int>(0);
    // QCoro tasks start when created, so all three calls are under way before the first await and
    // the wait is about as long as the slowest of them. The order of the awaits does not matter,
    // since each outcome notes when it ended.
    auto currenciesCall = settleCall(service.getCurrencies(), ended);
    auto settingsCall = settleCall(service.getSettings(), ended);
    auto ratesCall = settleCall(service.getExchangeRates(), ended);
    const Outcome<QList<Currency>> currencies = co_await currenciesCall;
    const Outcome<CurrencySettings> settings = co_await settingsCall;
    const Outcome<QHash<QString, double>> rates = co_await ratesCall;
    if (!self) co_return;

    // The failure that came first, once all three have ended.
    std::exception_ptr failure;
    int firstEnded = 0;
    // If the currencies fail as third and the settings as first, the currencies' failure is taken
    // at 3 and then replaced, as 1 is less than 3. A call that succeeded has a null failure and is
    // passed over.
    const auto consider = [&](const std::exception_ptr& f, int endedAs) {
        if (f && (!failure || endedAs < firstEnded)) {
            failure = f;
            firstEnded = endedAs;
        }
    };
    consider(currencies.failure, currencies.endedAs);
    consider(settings.failure, settings.endedAs);
    consider(rates.failure, rates.endedAs);
    if (failure) {
        _error = describeFailure(failure);
    } else {
        // With no failure each outcome holds its value. Assigning waits until all three have
        // succeeded, so currencies, settings and rates come from the same load and a failed one
        // leaves the former values in place.
        _currencies = *currencies.value;
        _settings = *settings.value;
        _rates = *rates.value;
        _defaultCurrency = _settings->defaultCurrencyCode;
        _enabledCurrencies = _settings->enabledCurrencies;
        _showBothPrices = _settings->showBothPrices;
        _fillContent();
    }
    // Cleared on success and failure alike, before `_showBody`, which would otherwise go on
    // showing the loading state.
    _isLoading = false;
    _showBody();
}

QCoro::Task<void> CurrencySettingsScreen::_saveSettings() {
    // The flag is set by loads and saves, so a save does not start during either.
    if (_isLoading) co_return;
    QPointer<CurrencySettingsScreen> self(this);
    _isLoading = true;
    _showBody();
    // A copy of what is sent, kept to compare with the settings read back if the outcome stays
    // unknown.
    const CurrencySettings sent{_defaultCurrency, _enabledCurrencies, _showBothPrices};
    QCoro::Task<CurrencyChange<CurrencySettings>> saving =
        _currencyService.updateSettings(_defaultCurrency, _enabledCurrencies, _showBothPrices);
    const CurrencyChange<CurrencySettings> changed = co_await std::move(saving);
    if (!self) co_return;
    const AppLocalizations* l10n = AppLocalizations::of(this);
    SnackBar bar;
    bar.text = l10n->settingsSaved();
    bar.background = AppTheme::colours().successMaterial;
    // The bar is prepared for success and rewritten on a refusal, which leaves `_hasChanges` set
    // so the save button stays for another try. The last case, where the outcome is not known, is
    // the one that returns true.
    const bool uncertain = changed.match(
        [&](const CurrencySettings&) {
            _hasChanges = false;
            return false;
        },
        [&](const auto& refusal) {
            bar.text = l10n->errorDetails(refusal.description());
            bar.background = AppTheme::colours().danger;
            return false;
        },
        [](const auto&) { return true; });
    if (uncertain) {
        // The settings are read again, apart from the page, which keeps what was chosen:
        // when the backend holds them as sent they were saved.
        std::optional<CurrencySettings> held;
        try {
            QCoro::Task<CurrencySettings> reading = _currencyService.getSettings();
            held = co_await std::move(reading);
        } catch (const std::exception&) {
            // Unknown still: told below.
        }
        if (!self) co_return;
        // A failed reading leaves `held` empty and counts like settings that differ: the changes
        // stay marked as unsaved and the user is told the outcome is uncertain.
        if (!(held && *held == sent)) {
            // This path returns early, so it has to end the busy state itself.
            _isLoading = false;
            _showBody();
            save_outcome::showUncertain(this, save_outcome::Shown::form);
            co_return;
        }
        _hasChanges = false;
        // The texts are looked up again because the language may have changed during the second
        // wait.
        bar.text = AppLocalizations::of(this)->savedAfterReread();
    }
    _isLoading = false;
    _showBody();
    showSnackBar(this, bar);
}

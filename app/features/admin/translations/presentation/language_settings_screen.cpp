/*
 * Loads the language catalogue and the translation status from the server, shows them as a
 * searchable two-tab list of cards, and sends translate and delete requests. The state lives in
 * the screen's fields, and changes to it lead to _rebuild(), which picks the spinner, the failure
 * page or the list and makes the cards anew. The long operations are coroutines: after a wait they
 * check that the screen still exists, and a load also checks that no newer one has begun. After an
 * accepted change the lists are read again instead of being edited here.
 */
#include "features/admin/translations/presentation/language_settings_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "core/constants/constants.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/text/search_match.h"
#include "core/theme/app_theme.h"
#include "features/admin/translations/domain/language_answers.h"
#include "features/admin/translations/presentation/language_card.h"
#include "features/admin/widgets/collapsing_header.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/desktop_input.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/lazy_column.h"
#include "ui/plain_label.h"
#include "ui/pull_to_refresh.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/settings_page.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

using namespace ui;

constexpr int kExpanded = 200;
constexpr int kCollapsed = 56;

QString failureOf(const std::exception& e) {
    return describeFailure(e);
}

SnackBar floatingBar(const QString& text, const QColor& background) {
    SnackBar bar;
    bar.text = text;
    bar.background = background;
    bar.floating = true;
    bar.radius = 12;
    return bar;
}

// The widget is made without a parent, so it must be handed to a dialog, as both callers do
// through setContent(). The stretch gives the text the width that the icon leaves.
QWidget* dialogTitle(const QString& icon, ColourRole color, const QString& text) {
    auto* title = new QWidget;
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(icons::label(icon, 26, color, title));
    row->addWidget(ui::label(text, title, 20, 600, {}, QStringLiteral("dialogTitle")), 1);
    return title;
}

// A tab of the segment bar: its label on one line, cut with an ellipsis when it is too long.
class SegmentButton : public QPushButton {
public:
    explicit SegmentButton(QWidget* parent) : QPushButton(parent) {}
    void setFullText(const QString& text) {
        m_full = text;
        setToolTip(text);
        // Read whole, however much of it is shown.
        setAccessibleName(text);
        fit();
    }
    QString fullText() const { return m_full; }

protected:
    // The new width may hold more or less of the label, so it is cut again.
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        fit();
    }

private:
    // Cuts from m_full each time, not from the text on show, so a button that grows gets its words
    // back. The 20 pixels cover the style's 8 pixels of padding on each side and a little more: a
    // width of 120 gives the text 100. qMax keeps a button narrower than 20 from asking for a
    // negative width.
    void fit() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(0, width() - 20))); }
    QString m_full;
};

}  // namespace

// ---- the pinned bar

void SearchBarDelegate::build(const Widgets& bar) const {
    // Writes the delegate's values into widgets that already exist, so the search field keeps its
    // focus and cursor. Without texts nothing is touched.
    if (!texts) return;
    // The screen makes its tabs as segment buttons.
    auto* first = static_cast<SegmentButton*>(bar.tabs[0]);
    auto* second = static_cast<SegmentButton*>(bar.tabs[1]);
    first->setFullText(texts->allLanguages() + QStringLiteral(" (") + QString::number(totalCount) +
                       QLatin1Char(')'));
    second->setFullText(QStringLiteral("✅ ") + texts->translatedLanguages() + QStringLiteral(" (") +
                        QString::number(translatedCount) + QLatin1Char(')'));
    // Gives a rule instead of a finished string, so the colours are read from the theme when the
    // rule runs. The flag is copied into it, because the rule may run after build() has returned.
    const auto segmentStyle = [](bool selected) -> styling::Rules {
        return [selected] {
            const ColourRoles& colours = AppTheme::colours();
            return selected ? QStringLiteral(
                                  "QPushButton { background: %2; color: %1; "
                                  "font-weight: 600; border: none; "
                                  "border-radius: 8px; padding: 0 8px; }")
                                  .arg(colours.textInk.name(), colours.card.name())
                            : QStringLiteral(
                                  "QPushButton { background: transparent; color: %1; "
                                  "font-weight: 400; border: none; "
                                  "border-radius: 8px; padding: 0 8px; }")
                                  .arg(colours.mutedTextHint.name());
        };
    };
    styling::setStyleSheet(first, segmentStyle(selectedTab == 0));
    styling::setStyleSheet(second, segmentStyle(selectedTab == 1));
    first->setProperty("selected", selectedTab == 0);
    second->setProperty("selected", selectedTab == 1);
    ui::setChosen(first, selectedTab == 0);
    ui::setChosen(second, selectedTab == 1);
    // The field and its clear button are each optional here.
    if (searchController) {
        searchController->setPlaceholderText(texts->searchLanguage());
        if (bar.clearButton) bar.clearButton->setVisible(!searchController->text().isEmpty());
    }
}

// Compares only the tab and the translated count. A new total or new texts still reach the bar,
// because a load and retranslate() both reset _shownDelegate, after which _rebuild() draws the bar
// without asking here.
bool SearchBarDelegate::shouldRebuild(const SearchBarDelegate& old) const {
    return selectedTab != old.selectedTab || translatedCount != old.translatedCount;
}

// ---- the screen

QList<Json> LanguageSettingsScreen::filterLanguages(const QList<Json>& languages,
                                                    const QList<Json>& translated, int tab,
                                                    const QString& query) {
    // Tab 1 takes the translated list as it was read; the other tab takes the catalogue without
    // the entry whose code is "tr".
    QList<Json> base;
    if (tab == 1) {
        base = translated;
    } else {
        for (const Json& language : languages)
            if (json::string(language, "code").value_or(QString()) != QLatin1String("tr"))
                base << language;
    }
    if (query.isEmpty()) return base;
    QList<Json> kept;
    for (const Json& language : base) {
        for (const char* key : {"name", "native_name", "code"}) {
            if (search::contains(json::string(language, key).value_or(QString()), query)) {
                kept << language;
                // One hit is enough. Without the break an entry whose name and native name both
                // contain the query would be listed twice.
                break;
            }
        }
    }
    return kept;
}

// The same formula as the duration in LanguageCard's constructor, which does not call this
// function, so a change to one needs the same change in the other. Index 5 gives 300 + 200 = 500
// ms.
int LanguageSettingsScreen::entryAnimationMs(int index) {
    return 300 + qMin(40 * index, 400);
}

// Builds the fixed widgets once: the header, the pinned bar, the empty state and the layout for
// the cards. The cards themselves are made later, by _rebuildList().
LanguageSettingsScreen::LanguageSettingsScreen(QWidget* parent)
    : SettingsPage(parent), _apiClient(getIt.get<ApiClient>()) {
    setObjectName(QStringLiteral("languageSettingsScreen"));
    // While loading, the page's bar with its back control stands over the spinner, and over
    // the failure of a first load that read nothing.
    appBar()->setObjectName(QStringLiteral("loadingBar"));

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("translationsPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(page, [=] {
        return QStringLiteral("QWidget#translationsPage { background: %1; }")
            .arg((styling::theme().colours.surfacePage).name());
    });
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new PullToRefreshArea(page);
    m_scroll->setObjectName(QStringLiteral("translationsList"));
    pageLayout->addWidget(m_scroll);
    // Kept because _rebuild() needs it to bring the page back after the spinner or the failure.
    m_page = addContent(page);
    // The spinner and the failure stand where they always stood: a layout's spacing under
    // the bar, centred in the rest.
    for (QWidget* state : {states().loadingPage, states().errorPage}) {
        // Adds to the top margin already there and leaves the other three sides alone.
        QMargins margins = state->layout()->contentsMargins();
        margins.setTop(margins.top() + pageLayout->spacing());
        state->layout()->setContentsMargins(margins);
    }

    m_header = new CollapsingHeader(m_scroll, kExpanded, kCollapsed, page);
    connect(m_header, &CollapsingHeader::backClicked, this, &SettingsPage::closeRequested);
    auto* badgeArea = new QWidget;
    auto* badgeColumn = new QVBoxLayout(badgeArea);
    badgeColumn->setContentsMargins(0, 0, 0, 16);
    badgeColumn->setSpacing(10);
    auto* globe = new QLabel(badgeArea);
    globe->setFixedSize(64, 64);
    globe->setAlignment(Qt::AlignCenter);
    globe->setPixmap(icons::pixmap(QStringLiteral("translate"), 34, &ColourRoles::onColour,
                                   devicePixelRatioF()));
    styling::setStyleSheet(globe, [=] {
        return QStringLiteral("background: rgba(255, 255, 255, 0.22); border-radius: 32px;");
    });
    badgeColumn->addWidget(globe, 0, Qt::AlignHCenter);
    m_countBadge = new QLabel(badgeArea);
    m_countBadge->setObjectName(QStringLiteral("countBadge"));
    m_countBadge->setFont(AppTheme::font(13, 600));
    m_countBadge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Keeps the translated count ahead of the total under a right-to-left language too.
    m_countBadge->setLayoutDirection(Qt::LeftToRight);
    styling::setStyleSheet(m_countBadge, [=] {
        return QStringLiteral(
                   "color: %1; background: rgba(255, 255, 255, 0.22); border-radius: 12px; "
                   "padding: 4px 12px;")
            .arg(AppTheme::colours().onColour.name());
    });
    badgeColumn->addWidget(m_countBadge, 0, Qt::AlignHCenter);
    m_header->setExpandedContent(badgeArea);

    // The pinned bar: the search field and the two tabs.
    m_searchBar = new QWidget(page);
    m_searchBar->setObjectName(QStringLiteral("searchBar"));
    m_searchBar->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(m_searchBar, [=] {
        return QStringLiteral("QWidget#searchBar { background: %1; }")
            .arg((styling::theme().colours.surfacePage).name());
    });
    auto* barColumn = new QVBoxLayout(m_searchBar);
    barColumn->setContentsMargins(16, 12, 16, 10);
    barColumn->setSpacing(10);
    auto* fieldBox = new QFrame(m_searchBar);
    fieldBox->setObjectName(QStringLiteral("searchBox"));
    fieldBox->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(fieldBox, [=] {
        return QStringLiteral("QFrame#searchBox { background: %1; border-radius: 12px; }")
            .arg(AppTheme::colours().card.name());
    });
    auto* fieldRow = new QHBoxLayout(fieldBox);
    fieldRow->setContentsMargins(12, 0, 4, 0);
    fieldRow->setSpacing(6);
    fieldRow->addWidget(
        icons::label(QStringLiteral("search"), 20, &ColourRoles::mutedText, fieldBox));
    _searchController = new QLineEdit(fieldBox);
    _searchController->setObjectName(QStringLiteral("searchField"));
    desktopinput::markSearchField(_searchController);
    ui::setSpokenName(_searchController, &AppLocalizations::searchLanguage);
    _searchController->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; background: transparent; }"));
    _searchController->setMinimumHeight(44);
    fieldRow->addWidget(_searchController, 1);
    auto* clear = new QToolButton(fieldBox);
    clear->setObjectName(QStringLiteral("clearButton"));
    clear->setAutoRaise(true);
    ui::setActionText(clear, &AppLocalizations::clearSearch);
    clear->setIcon(icons::icon(QStringLiteral("clear"), &ColourRoles::mutedText, 20));
    clear->hide();
    fieldRow->addWidget(clear);
    m_searchBarWidgets.clearButton = clear;
    barColumn->addWidget(fieldBox);
    // Typing and clearing both arrive here, so this one signal keeps the button and the query in
    // step with the field.
    connect(_searchController, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        _setSearchQuery(text);
    });
    connect(clear, &QToolButton::clicked, this, [this] {
        _searchController->clear();
        // clear() has already sent the empty query through textChanged; this call then finds it
        // unchanged and returns.
        _setSearchQuery(QString());
    });

    auto* segments = new QFrame(m_searchBar);
    segments->setObjectName(QStringLiteral("segmentBar"));
    segments->setAttribute(Qt::WA_StyledBackground);
    segments->setFixedHeight(38);
    styling::setStyleSheet(segments, [=] {
        return QStringLiteral("QFrame#segmentBar { background: %1; border-radius: 10px; }")
            .arg(styling::theme().colours.outlineBorder.name());
    });
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(3, 3, 3, 3);
    segmentRow->setSpacing(3);
    // The index is both the place in tabs and the number given to _setSelectedTab(): 0 for the
    // catalogue, 1 for the translated languages.
    for (int i = 0; i < 2; ++i) {
        auto* segment = new SegmentButton(segments);
        segment->setObjectName(QStringLiteral("segment%1Button").arg(i));
        segment->setCursor(Qt::PointingHandCursor);
        // The segments choose the list shown: page tabs, the shown one selected.
        ui::markAsPageTab(segment);
        // Ignored takes the label's length out of the layout: the two tabs share the width
        // equally, and cutting the text in fit() cannot change the width it was cut for.
        segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        connect(segment, &QPushButton::clicked, this, [this, i] { _setSelectedTab(i); });
        segmentRow->addWidget(segment, 1);
        m_searchBarWidgets.tabs[i] = segment;
    }
    barColumn->addWidget(segments);
    m_header->setPinnedBelow(m_searchBar, SearchBarDelegate::maxExtent);

    auto* content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("translationsContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(content, [=] {
        return QStringLiteral("QWidget#translationsContent { background: %1; }")
            .arg((styling::theme().colours.surfacePage).name());
    });
    // The top margin is the space the header asks for, so the list begins below it.
    QWidget* holder = ui::widthHolder(content, kSettingsPageWidth,
                                      QMargins(0, m_header->contentTopSpace(), 0, 0));
    m_cardHolder = holder;
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(16, 4, 16, 24);
    holderColumn->setSpacing(10);
    m_listLayout = holderColumn;
    m_emptyState = new QWidget(holder);
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    auto* emptyColumn = new QVBoxLayout(m_emptyState);
    emptyColumn->setContentsMargins(0, 48, 0, 0);
    m_emptyIcon = new QLabel(m_emptyState);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyIcon);
    m_emptyText = ui::label(QString(), m_emptyState, 15, 500, {}, QStringLiteral("emptyText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    styling::setStyleSheet(m_emptyText, [=] {
        return QStringLiteral("color: %1;").arg(styling::theme().colours.mutedTextHint.name());
    });
    emptyColumn->addWidget(m_emptyText);
    m_retryButton = new QPushButton(m_emptyState);
    m_retryButton->setObjectName(QStringLiteral("retryButton"));
    m_retryButton->setIcon(icons::icon(QStringLiteral("refresh"), &ColourRoles::onColour, 18));
    m_retryButton->setProperty("raised", true);
    m_retryButton->setCursor(Qt::PointingHandCursor);
    m_retryButton->hide();
    connect(m_retryButton, &QPushButton::clicked, this, [this] { _loadData(); });
    emptyColumn->addSpacing(12);
    emptyColumn->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    holderColumn->addWidget(m_emptyState);
    holderColumn->addStretch(1);
    m_scroll->setWidget(content);

    // Called last, because load() and retranslate() use the header, the bar and the list widgets
    // built above.
    start();
}

LanguageSettingsScreen::~LanguageSettingsScreen() = default;

// Passes on the task of _loadData(), so whoever awaits load() waits for that whole load.
QCoro::Task<void> LanguageSettingsScreen::load() {
    return _loadData();
}

// Does nothing while no localizations can be found. On a loaded screen the rebuild also makes new
// cards, since a card takes its texts only once, in its constructor.
void LanguageSettingsScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    m_header->setTitle(l10n->languageSettings());
    setTitle(l10n->languageSettings());
    m_retryButton->setText(l10n->retry());
    // New texts are a new description of the bar.
    _shownDelegate.reset();
    _rebuild();
}

// Answers from the last load that succeeded, so a translation made since then counts only after
// the next one.
bool LanguageSettingsScreen::_isTranslated(const QString& code) const {
    for (const Json& entry : _translated)
        if (json::string(entry, "code").value_or(QString()) == code) return true;
    return false;
}

QList<Json> LanguageSettingsScreen::_filteredLanguages() const {
    return filterLanguages(_languages, _translated, _selectedTab, _searchQuery);
}

SearchBarDelegate LanguageSettingsScreen::_makeDelegate() {
    SearchBarDelegate delegate;
    delegate.searchController = _searchController;
    delegate.onSearchChanged = [this](const QString& text) { _setSearchQuery(text); };
    delegate.selectedTab = _selectedTab;
    delegate.onTabChanged = [this](int tab) { _setSelectedTab(tab); };
    // Counts the same entries that filterLanguages() lists on tab 0 with no query, so the number
    // on the tab agrees with its cards.
    int total = 0;
    for (const Json& language : _languages)
        if (json::string(language, "code").value_or(QString()) != QLatin1String("tr")) ++total;
    delegate.translatedCount = int(_translated.size());
    delegate.totalCount = total;
    delegate.texts = AppLocalizations::of(this);
    return delegate;
}

void LanguageSettingsScreen::_setSearchQuery(const QString& text) {
    // Stops the repeated call from the clear button, and spares the list a rebuild for a text that
    // has not changed.
    if (text == _searchQuery) return;
    _searchQuery = text;
    _rebuild();
}

void LanguageSettingsScreen::_setSelectedTab(int tab) {
    _selectedTab = tab;
    _rebuild();
}

// Picks one of three views in a fixed order: a running load wins, then a screen that has never
// loaded, then the list. A refresh of a loaded screen therefore shows the spinner, and a failed
// refresh returns to the old lists.
void LanguageSettingsScreen::_rebuild() {
    if (_isLoading) {
        // The whole page is the spinner; the bar is drawn afresh when the page returns.
        appBar()->show();
        states().showLoading();
        _shownDelegate.reset();
        return;
    }
    if (!_loaded) {
        // Nothing was read yet: "0 / 0" and an empty list would tell of no languages.
        appBar()->show();
        states().showError(_loadFailure);
        _shownDelegate.reset();
        return;
    }
    appBar()->hide();
    showContent(m_page);
    const SearchBarDelegate delegate = _makeDelegate();
    // After a spinner or a failure _shownDelegate is empty, so the bar is drawn without a
    // comparison. That test must stay first, as shouldRebuild() needs a delegate to compare with.
    if (!_shownDelegate || delegate.shouldRebuild(*_shownDelegate))
        delegate.build(m_searchBarWidgets);
    // Stored on each pass that shows the list, also when the bar was left alone, so the next
    // comparison is with the newest state.
    _shownDelegate = delegate;
    // With 3 of 12 languages translated the badge reads "3 / 12".
    m_countBadge->setText(QString::number(delegate.translatedCount) + QStringLiteral(" / ") +
                          QString::number(delegate.totalCount));
    _rebuildList();
}

void LanguageSettingsScreen::_rebuildList() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    // The flag is taken and cleared before the early return for an empty list. A load animates one
    // list only: if that one is empty, the next tab or query comes in without animation.
    const bool animate = m_animateCards;
    m_animateCards = false;
    // The column goes before the cards it placed. The card pointers are guarded: one already
    // destroyed reads as null, and deleting null does nothing.
    m_lazy.reset();
    for (const QPointer<LanguageCard>& card : m_cards) delete card.data();
    m_cards.clear();

    // The builder below also runs later, as the list scrolls, so it shares ownership of this
    // result. Index i then means the same entry even after _languages has been replaced.
    auto shown = std::make_shared<const QList<Json>>(_filteredLanguages());
    m_emptyState->setVisible(shown->isEmpty());
    // The button sits inside m_emptyState, so after a failed refresh it is seen only if the list
    // is empty too.
    m_retryButton->setVisible(_loadFailed);
    if (shown->isEmpty()) {
        const bool searching = !_searchQuery.isEmpty();
        m_emptyIcon->setPixmap(
            icons::pixmap(searching ? QStringLiteral("search_off") : QStringLiteral("public"), 64,
                          &ColourRoles::mutedText, devicePixelRatioF()));
        m_emptyIcon->setObjectName(searching ? QStringLiteral("searchOffIcon")
                                             : QStringLiteral("globeIcon"));
        m_emptyText->setText(!searching && _selectedTab == 1 ? l10n->noTranslationsYet()
                                                             : l10n->searchLanguage());
        // An empty list has no pull-to-refresh.
        m_scroll->setReload(nullptr);
        return;
    }
    // The guarded pointer covers a pull that arrives after the screen is gone. The coroutine reads
    // it only before its wait, because the rebuild at the end of _loadData() calls setReload()
    // again and may destroy this very function with its captures.
    QPointer<LanguageSettingsScreen> self(this);
    m_scroll->setReload([self]() -> QCoro::Task<void> {
        if (self) co_await self->_loadData();
    });
    const LanguageCard::Texts texts{l10n->translateBtn(), l10n->retranslate(),
                                    l10n->deleteTranslationTooltip()};
    // The cards in view and a screen ahead; the rest as the list scrolls. A list that a load
    // brought comes in with its animation, also the cards that scroll in later.
    auto build = [this, shown, texts, animate](int i) -> QWidget* {
        const Json& language = (*shown)[i];
        const QString code = json::string(language, "code").value_or(QString());
        const QString name = LanguageCard::displayName(language);
        const bool translated = _isTranslated(code);
        // _translatingCode is empty while nothing runs, and an empty optional equals no code.
        const bool running = _isTranslating && _translatingCode == code;
        LanguageCard::Actions actions;
        // While "de" is being translated, an untranslated "fr" gets no onTap and a translated "it"
        // gets no onRetranslate, so neither card can start a second translation; deleting "it"
        // stays possible. A translated language has no onTap at any time, and translating it again
        // goes through its button.
        if (!translated && !_isTranslating)
            actions.onTap = [this, code, name] { _translateLanguage(code, name); };
        if (!_isTranslating)
            actions.onRetranslate = [this, code, name] { _translateLanguage(code, name); };
        actions.onDelete = [this, code, name] { _deleteTranslation(code, name); };
        auto* card = new LanguageCard(language, i, translated, running, actions, texts, animate,
                                      m_cardHolder);
        // Noted so that the next _rebuildList() can delete it.
        m_cards << card;
        return card;
    };
    // The builder may capture this directly, because m_lazy belongs to the screen and is dropped
    // with it.
    m_lazy = std::make_unique<LazyColumn>(m_scroll, m_listLayout, 0, int(shown->size()), build);
}

// Each load takes a number, and only the holder of the newest may change the screen. If load 1
// waits while load 2 starts, load 1 wakes to 1 != 2 and returns, leaving _isLoading set for load 2
// to clear.
QCoro::Task<void> LanguageSettingsScreen::_loadData() {
    QPointer<LanguageSettingsScreen> self(this);
    const int generation = ++_loadGeneration;
    _isLoading = true;
    _rebuild();
    // A reference of its own keeps the client alive during the waits, even if the screen is
    // deleted.
    const std::shared_ptr<ApiClient> api = _apiClient;
    std::optional<QString> failure;
    try {
        const ApiResponse catalogue = co_await api->get(QStringLiteral("/translations/languages"));
        // A newer load has started: this one's answer could bring back what was deleted.
        if (!self || generation != _loadGeneration) co_return;
        // Asked for only once the catalogue has arrived, so a catalogue request that throws skips
        // this one.
        const ApiResponse status = co_await api->get(QStringLiteral("/translations/status"));
        if (!self || generation != _loadGeneration) co_return;
        // Both read before either is replaced: a status that cannot be read keeps the lists.
        QList<Json> languages = languageanswers::languageList(catalogue.data, "languages");
        QList<Json> translated = languageanswers::languageList(status.data, "translated_languages");
        // Reached only when both answers could be read, so a failed load neither changes the lists
        // nor asks for their animation.
        _languages = std::move(languages);
        _translated = std::move(translated);
        m_animateCards = true;
    } catch (const std::exception& e) {
        failure = failureOf(e);
    }
    // Asked again after the catch, because a request that throws skips the checks inside the try
    // block.
    if (!self || generation != _loadGeneration) co_return;
    _loadFailed = failure.has_value();
    // Set by the first success and not taken back by a later failure, which is why that failure
    // leaves the old lists on show.
    if (!failure) _loaded = true;
    if (failure) {
        // Stored as well as shown: until a first load succeeds, _rebuild() puts this text on the
        // failure page.
        _loadFailure = AppLocalizations::of(this)->errorDetails(*failure);
        showErrorSnackBar(this, _loadFailure);
    }
    // Cleared before the rebuild, which would otherwise show the spinner again.
    _isLoading = false;
    _rebuild();
}

// Asks for confirmation, sends the request, then settles what its outcome means. Code and name are
// taken by value because the coroutine outlives the card that started it: the rebuild after the
// confirmation deletes that card, and with it the callback that held them.
QCoro::Task<void> LanguageSettingsScreen::_translateLanguage(QString code, QString displayName) {
    QPointer<LanguageSettingsScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* dialog = new AppDialog(this);
    dialog->setObjectName(QStringLiteral("translateDialog"));
    dialog->setContent(
        dialogTitle(QStringLiteral("translate"), &ColourRoles::info, l10n->aiTranslation()));
    dialog->setMessage(l10n->aiTranslateConfirmMessage(displayName));
    dialog->addButton(l10n->cancel(), false, QStringLiteral("cancelButton"));
    QPushButton* confirm =
        dialog->addButton(l10n->translateBtn(), true, QStringLiteral("confirmButton"), true);
    confirm->setIcon(icons::icon(QStringLiteral("auto_awesome"), &ColourRoles::onColour, 18));
    // The message contains the language's name from the server, and plain text keeps Qt from
    // reading it as markup.
    dialog->messageLabel()->setTextFormat(Qt::PlainText);
    const QVariant answer = co_await dialog->exec();
    // The screen may have gone while the dialog was open. An answer that is not true sends
    // nothing, and an invalid QVariant also reads as false.
    if (!self || !answer.toBool()) co_return;

    // Both marks are set before the rebuild, so the new cards show the spinner on this language
    // and offer no other translation during the request.
    _isTranslating = true;
    _translatingCode = code;
    _rebuild();
    const std::shared_ptr<ApiClient> api = _apiClient;
    Json body = Json::object();
    body["language_code"] = json::toStd(code);
    // Noted before the request is sent, because the check at the end needs the state from before
    // it.
    const bool wasTranslated = _isTranslated(code);
    const QString path = QStringLiteral("/translations/translate");
    ChangeOutcome sent = co_await api->post(path, body);
    // An answer whose words cannot be read leaves the translation in doubt.
    std::optional<QString> message;
    // The data goes through translateMessage() here. A body without a message leaves the variable
    // empty, and the success text below falls back to translationComplete().
    const ChangeOutcome outcome = std::move(sent).read(
        [&message](const Json& data) { message = languageanswers::translateMessage(data); });
    if (!self) co_return;
    // Cleared before the outcome is looked at, so a refused request also gives the cards their
    // actions back.
    _isTranslating = false;
    _translatingCode.reset();
    _rebuild();
    enum class Next { reload, stay, uncertain };
    // Shows the message that fits and picks the next step. An answer leads to a reload, a refusal
    // does so only if the record has moved on, and the remaining case is left uncertain without a
    // message yet.
    const Next next = outcome.match(
        [&](const ApiResponse&) {
            const QString text =
                message.value_or(AppLocalizations::of(this)->translationComplete());
            showSnackBar(
                this, floatingBar(QStringLiteral("✅ ") + text, styling::theme().colours.success));
            return Next::reload;
        },
        [&](const auto& refusal) {
            showSnackBar(
                this,
                floatingBar(AppLocalizations::of(this)->translationError(refusal.description()),
                            styling::theme().colours.danger));
            return refusal.recordMovedOn() ? Next::reload : Next::stay;
        },
        [](const auto&) { return Next::uncertain; });
    // Started without waiting: a QCoro task runs on after its handle is dropped, and nothing below
    // needs its result on this path.
    if (next == Next::reload) _loadData();
    if (next != Next::uncertain) co_return;
    // The languages are read again: a language that is translated now and was not before
    // was translated by this request, and is not sent again.
    co_await _loadData();
    if (!self) co_return;
    // A newer load still running has not read them yet.
    const bool read = !_loadFailed && !_isLoading;
    // Reports a save only if the language was untranslated before, the lists were read, and it is
    // among the translated ones now. For a language that was translated already the lists look the
    // same either way, so the outcome stays uncertain even after a good reload.
    if (!wasTranslated && read && _isTranslated(code))
        save_outcome::showSavedAfterReread(this);
    else
        save_outcome::showUncertain(this, save_outcome::reloaded(read));
}

// Follows the steps of _translateLanguage() but sets no running mark, so the cards keep their
// looks and actions while the request is on its way.
QCoro::Task<void> LanguageSettingsScreen::_deleteTranslation(QString code, QString displayName) {
    QPointer<LanguageSettingsScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* dialog = new AppDialog(this);
    dialog->setObjectName(QStringLiteral("deleteDialog"));
    dialog->setContent(dialogTitle(QStringLiteral("delete_outline"), &ColourRoles::danger,
                                   l10n->deleteTranslation()));
    dialog->setMessage(l10n->deleteTranslationConfirmMessage(displayName));
    dialog->addButton(l10n->cancel(), false, QStringLiteral("cancelButton"));
    dialog->addDestructiveButton(l10n->delete_(), true, QStringLiteral("confirmButton"));
    dialog->messageLabel()->setTextFormat(Qt::PlainText);
    const QVariant answer = co_await dialog->exec();
    if (!self || !answer.toBool()) co_return;

    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString path = ApiConstants::deleteTranslation(code);
    const ChangeOutcome outcome = co_await api->delete_(path);
    if (!self) co_return;
    // True only for the third case. The other two have shown their message by then and have
    // started a reload where one is needed.
    const bool uncertain = outcome.match(
        [&](const ApiResponse&) {
            showSnackBar(this,
                         floatingBar(AppLocalizations::of(this)->translationsDeleted(displayName),
                                     styling::theme().colours.warning));
            _loadData();
            return false;
        },
        [&](const auto& refusal) {
            showErrorSnackBar(this, AppLocalizations::of(this)->deleteError(refusal.description()));
            // Without this sign from the refusal the lists on show are kept and no request is
            // spent on them.
            if (refusal.recordMovedOn()) _loadData();
            return false;
        },
        [](const auto&) { return true; });
    if (!uncertain) co_return;
    // Waited for, unlike the reloads above, because the message after it has to tell whether the
    // lists could be read again. The new lists are not searched for the language here, so the
    // message stays at uncertain.
    co_await _loadData();
    if (self)
        save_outcome::showUncertain(this, save_outcome::reloaded(!_loadFailed && !_isLoading));
}

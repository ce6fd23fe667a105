#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/json/json.h"
#include "ui/settings_page.h"

class ApiClient;
class AppLocalizations;
class CollapsingHeader;
class LanguageCard;
class LazyColumn;
class PullToRefreshArea;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The pinned bar under the header of the menu translations: the search field and the two
// tabs. It is described anew at every build of the screen; the bar is only drawn again when
// shouldRebuild() says so.
struct SearchBarDelegate {
    QLineEdit* searchController = nullptr;
    std::function<void(const QString&)> onSearchChanged;
    int selectedTab = 0;
    std::function<void(int)> onTabChanged;
    int translatedCount = 0;
    int totalCount = 0;
    const AppLocalizations* texts = nullptr;

    static constexpr int minExtent = 120;
    static constexpr int maxExtent = 120;

    // The widgets of the bar, made once by the screen.
    struct Widgets {
        QPushButton* tabs[2] = {nullptr, nullptr};
        QToolButton* clearButton = nullptr;
    };
    // Draws the bar's tabs into its widgets.
    void build(const Widgets& bar) const;
    bool shouldRebuild(const SearchBarDelegate& old) const;
};

// The machine translation of the menu (products and categories) into further languages: the
// languages the backend offers, the ones already translated, translating one and deleting
// one's translations, each after a confirmation.
class LanguageSettingsScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit LanguageSettingsScreen(QWidget* parent = nullptr);
    ~LanguageSettingsScreen() override;

    bool isLoading() const { return _isLoading; }
    bool isTranslating() const { return _isTranslating; }
    const std::optional<QString>& translatingCode() const { return _translatingCode; }
    int selectedTab() const { return _selectedTab; }
    const QList<Json>& languages() const { return _languages; }
    const QList<Json>& translated() const { return _translated; }

    QCoro::Task<void> _loadData();
    QList<Json> _filteredLanguages() const;
    bool _isTranslated(const QString& code) const;
    QCoro::Task<void> _translateLanguage(QString code, QString displayName);
    QCoro::Task<void> _deleteTranslation(QString code, QString displayName);

    // The list a tab shows for a search text: tab 1 the translated entries, else the offered
    // languages without Turkish (the menu's own language); kept when the lower-cased name,
    // native name or code holds the lower-cased text.
    static QList<Json> filterLanguages(const QList<Json>& languages, const QList<Json>& translated,
                                       int tab, const QString& query);
    // How long the card at a position takes to come in, in milliseconds.
    static int entryAnimationMs(int index);

protected:
    void retranslate() override;
    QCoro::Task<void> load() override;

private:
    void _rebuild();
    void _rebuildList();
    SearchBarDelegate _makeDelegate();
    void _setSearchQuery(const QString& text);
    void _setSelectedTab(int tab);

    std::shared_ptr<ApiClient> _apiClient;
    QLineEdit* _searchController;
    bool _isLoading = true;
    // The last load failed: the page offers to load again, also when nothing can be pulled.
    bool _loadFailed = false;
    bool _loaded = false;  // a load has read both lists
    QString _loadFailure;  // what the last failed load said
    bool _isTranslating = false;
    std::optional<QString> _translatingCode;
    QString _searchQuery;
    int _selectedTab = 0;
    QList<Json> _languages;
    QList<Json> _translated;
    // Each load carries the number it started with; only the newest one's answer is taken.
    int _loadGeneration = 0;
    std::optional<SearchBarDelegate> _shownDelegate;
    // Cards come in with their animation on the first showing after a load.
    bool m_animateCards = false;

    // The list under its own collapsing header, which takes the place of the page's bar.
    QWidget* m_page;
    PullToRefreshArea* m_scroll;
    CollapsingHeader* m_header;
    QLabel* m_countBadge;
    QWidget* m_searchBar;
    SearchBarDelegate::Widgets m_searchBarWidgets;
    // The cards stand at its start, before the empty state.
    QVBoxLayout* m_listLayout;
    QWidget* m_cardHolder;
    QWidget* m_emptyState;
    QLabel* m_emptyIcon;
    QLabel* m_emptyText;
    QPushButton* m_retryButton;
    QList<QPointer<LanguageCard>> m_cards;
    // Goes before the cards it builds; made anew with every list.
    std::unique_ptr<LazyColumn> m_lazy;
};

/*
 * Declares a settings page that keeps a currency list, optional settings and rates beside the
 * choices it displays: the default code, the enabled codes and the two-price switch. Loading runs
 * as a coroutine and saving as another, while the choosing, toggling and reordering in between are
 * plain calls. _isLoading, _error and _hasChanges carry the page's state between them.
 */
#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/services/currency_service.h"
#include "features/admin/currency/presentation/currency_price_management_screen.h"
#include "ui/settings_page.h"

class PullToRefreshArea;
class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;
class ReorderableList;
class ToggleSwitch;

// The restaurant's currencies: the default currency, the further currencies guests may see
// and their order, and whether guests see two prices. Each further currency opens its price
// list (CurrencyPriceManagementScreen).
class CurrencySettingsScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit CurrencySettingsScreen(QWidget* parent = nullptr);
    ~CurrencySettingsScreen() override;

    bool isLoading() const { return _isLoading; }
    bool hasChanges() const { return _hasChanges; }
    const QString& defaultCurrency() const { return _defaultCurrency; }
    // The reference points at the member itself, so it follows later edits; copy the list to keep
    // a snapshot.
    const QStringList& enabledCurrencies() const { return _enabledCurrencies; }
    bool showBothPrices() const { return _showBothPrices; }

    // Reloads the currencies, settings and rates; never fails to its caller.
    QCoro::Task<void> _loadData();

protected:
    void retranslate() override;
    QCoro::Task<void> load() override;

private:
    void _showBody();
    void _fillContent();
    QWidget* _buildContent();
    // Hands the title label back through the reference, which lets the caller keep it and set its
    // text later.
    QWidget* _buildSectionHeader(QLabel*& title, const QString& icon);
    void _fillDefaultChoice();
    void _fillChips();
    void _fillReorderList();
    QWidget* _buildCurrencyRow(const QString& code, const Currency& currency);

    void _chooseDefault(const QString& code);
    void _toggleCurrency(const QString& code, bool selected);
    void _reorderCurrencies(int oldIndex, int newIndex);
    void _setShowBothPrices(bool on);
    void _changed();
    QString _getCurrencySymbol(const QString& code) const;
    double _getRelativeRate(const QString& code) const;
    Currency _currencyFor(const QString& code) const;
    void _openPriceManagement(const QString& code, const Currency& currency);
    QCoro::Task<void> _saveSettings();

    // Bound once in the constructor and not owned, so the service has to outlive the page.
    CurrencyService& _currencyService;
    // True from the start, so the page counts as loading before any load has run.
    bool _isLoading = true;
    std::optional<QString> _error;
    QList<Currency> _currencies;
    // Empty is distinct from a CurrencySettings that merely holds default values.
    std::optional<CurrencySettings> _settings;
    QHash<QString, double> _rates;
    // The same code is the only entry of the enabled list below, so the two agree before anything
    // is loaded.
    QString _defaultCurrency = QStringLiteral("TRY");
    QStringList _enabledCurrencies{QStringLiteral("TRY")};
    bool _showBothPrices = true;
    bool _hasChanges = false;

    // The widget pointers start as null and are plain pointers, so they do not delete what they
    // point to.
    QToolButton* m_saveButton = nullptr;
    PullToRefreshArea* m_content = nullptr;
    QLabel* m_defaultTitle = nullptr;
    QLabel* m_defaultHint = nullptr;
    QComboBox* m_defaultChoice = nullptr;
    QLabel* m_activeTitle = nullptr;
    QLabel* m_activeHint = nullptr;
    QWidget* m_chips = nullptr;
    QLabel* m_displayTitle = nullptr;
    QLabel* m_dualTitle = nullptr;
    QLabel* m_dualSubtitle = nullptr;
    ToggleSwitch* m_dualSwitch = nullptr;
    QLabel* m_priceTitle = nullptr;
    QWidget* m_listCard = nullptr;
    ReorderableList* m_list = nullptr;
    QLabel* m_selectMore = nullptr;
};

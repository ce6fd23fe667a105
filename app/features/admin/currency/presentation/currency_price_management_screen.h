#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "core/services/currency_service.h"
#include "ui/settings_page.h"

class DecoratedLineEdit;
class LazyColumn;
class ProgressCircle;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The restaurant's product prices in one further currency: each product with its price in
// the default currency and a field for the price in this one, filled by the backend's
// conversion, rounded or changed by ten per cent, and saved. What each field holds is kept
// for every product; only the rows in view and a screen ahead are built, each field bound to
// its product's text.
class CurrencyPriceManagementScreen : public SettingsPage {
    Q_OBJECT
public:
    CurrencyPriceManagementScreen(QString currencyCode, Currency currency,
                                  QWidget* parent = nullptr);
    ~CurrencyPriceManagementScreen() override;

    const QString& currencyCode() const { return m_currencyCode; }
    const Currency& currency() const { return m_currency; }
    bool isLoading() const { return _isLoading; }
    bool isSaving() const { return _isSaving; }
    bool hasChanges() const { return _hasChanges; }
    std::optional<qint64> selectedCategoryId() const { return _selectedCategoryId; }
    // The price field of a product whose row is built, or null.
    QLineEdit* priceField(qint64 productId) const;
    // What a product's price field holds, built or not; a null text for an unknown product.
    QString priceText(qint64 productId) const;

    // One entry of the category filter: none stands for every product.
    struct CategoryEntry {
        std::optional<qint64> id;
        QString label;
    };
    QList<CategoryEntry> _categories() const;
    QList<ProductCurrencyPrice> _filteredProducts() const;

    void selectCategory(std::optional<qint64> id);

protected:
    void retranslate() override;
    QCoro::Task<void> load() override;

private:
    void _showBody();
    void _takePrices();
    void _fillCategoryChoice();
    void _rebuildList();
    QWidget* _buildToolArea();
    QWidget* _buildHeaderRow();
    // The row of the record shown at `shownAt`.
    QWidget* _buildProductRow(int shownAt);
    void _fieldEdited(int index, QLineEdit* field, const QString& text);
    void _fieldChanged();
    // Gives a product's price a new text: its field when built, else its record alone.
    void _setPriceText(int index, const QString& text);
    // Marks a field whose text is no number, so the save can point at it.
    static void _markReadability(QLineEdit* field, bool unreadable);
    void _revealField(int index);

    QCoro::Task<void> _loadData();
    QCoro::Task<void> _convertAllPrices();
    void _roundAllPrices();
    void _adjustAllPrices(double percent);
    QCoro::Task<void> _savePrices();

    QString m_currencyCode;
    Currency m_currency;

    CurrencyService& _currencyService;
    bool _isLoading = true;
    bool _isSaving = false;
    std::optional<QString> _error;
    std::optional<CurrencyPricesResponse> _response;
    QList<ProductCurrencyPrice> _products;
    // What one product's price field holds, kept whether its row is built or not.
    struct PriceText {
        qint64 productId = 0;
        QString text;
        // Not empty and no number, or a number below 0: the save refuses while one is.
        bool unsavable = false;
    };
    // Product id -> the text of its price field, one per product in the order of the products.
    QList<PriceText> _controllers;
    // The first record of each product id.
    QHash<qint64, int> m_recordOf;
    std::optional<qint64> _selectedCategoryId;
    bool _hasChanges = false;
    // Counts every change of any field, so a save can tell whether fields changed after it
    // took their values.
    quint64 m_changeCount = 0;

    QToolButton* m_saveButton = nullptr;
    ProgressCircle* m_savingIndicator = nullptr;
    QScrollArea* m_priceList = nullptr;
    QWidget* m_contentPage = nullptr;
    QLabel* m_categoryLabel = nullptr;
    QComboBox* m_categoryChoice = nullptr;
    QPushButton* m_convertButton = nullptr;
    QPushButton* m_roundButton = nullptr;
    QLabel* m_headerProduct = nullptr;
    QLabel* m_headerDefault = nullptr;
    QLabel* m_headerCurrency = nullptr;
    QVBoxLayout* m_rows = nullptr;
    // The records the filter shows, as indexes into _products and _controllers.
    QList<int> m_shown;
    // The fields of the built rows, by record.
    QHash<int, QPointer<DecoratedLineEdit>> m_fields;
    // Goes before the rows it builds; reset whenever the shown records change.
    std::unique_ptr<LazyColumn> m_lazy;
};

#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/services/currency_service.h"

class AppBar;
class DecoratedLineEdit;
class ProgressCircle;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The restaurant's product prices in one further currency: each product with its price in
// the default currency and a field for the price in this one, filled by the backend's
// conversion, rounded or changed by ten per cent, and saved.
class CurrencyPriceManagementScreen : public QWidget {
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
    // The price field of a product, or null.
    QLineEdit* priceField(qint64 productId) const;

    // One entry of the category filter: none stands for every product.
    struct CategoryEntry {
        std::optional<qint64> id;
        QString label;
    };
    QList<CategoryEntry> _categories() const;
    QList<ProductCurrencyPrice> _filteredProducts() const;

    void selectCategory(std::optional<qint64> id);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void _showBody();
    void _updateSaveAction();
    void _buildProducts();
    void _fillCategoryChoice();
    void _applyFilter();
    QWidget* _buildToolArea();
    QWidget* _buildHeaderRow();
    QWidget* _buildProductRow(const ProductCurrencyPrice& product, QLineEdit* field);
    void _fieldChanged();
    // Marks a field whose text is no number, so the save can point at it.
    static void _markReadability(QLineEdit* field);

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
    // Product id -> its field, in the order of the products; the fields belong to the rows.
    QList<QPair<qint64, DecoratedLineEdit*>> _controllers;
    std::optional<qint64> _selectedCategoryId;
    bool _hasChanges = false;
    // Counts every change of any field, so a save can tell whether fields changed after it
    // took their values.
    quint64 m_changeCount = 0;

    AppBar* m_bar = nullptr;
    QToolButton* m_saveButton = nullptr;
    ProgressCircle* m_savingIndicator = nullptr;
    QStackedWidget* m_body = nullptr;
    QScrollArea* m_priceList = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_errorPage = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_contentPage = nullptr;
    QLabel* m_categoryLabel = nullptr;
    QComboBox* m_categoryChoice = nullptr;
    QPushButton* m_convertButton = nullptr;
    QPushButton* m_roundButton = nullptr;
    QLabel* m_headerProduct = nullptr;
    QLabel* m_headerDefault = nullptr;
    QLabel* m_headerCurrency = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QList<QPair<QWidget*, std::optional<qint64>>> m_productRows;
};

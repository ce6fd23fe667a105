#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "core/json/json.h"
#include "core/network/change_outcome.h"

class ApiClient;

// The currency records. Each reads its keys strictly: a key that is missing or null takes
// the default below, a key of any other JSON type than its own fails the read (JsonTypeError),
// and with it the whole operation that read it. Numbers may come as JSON integers or reals
// and are held as reals.

// One currency the backend knows.
struct Currency {
    QString code;
    QString symbol;
    QString name;
    QString flag = QStringLiteral("\U0001F3F3\uFE0F");  // the white flag

    static Currency fromJson(const Json& object);
    bool operator==(const Currency&) const = default;
};

// The restaurant's currency choices.
struct CurrencySettings {
    QString defaultCurrencyCode = QStringLiteral("TRY");
    QStringList enabledCurrencies{QStringLiteral("TRY")};
    bool showBothPrices = true;

    static CurrencySettings fromJson(const Json& object);
    bool operator==(const CurrencySettings&) const = default;
};

// One product with its price in the default currency and, when saved, in another.
struct ProductCurrencyPrice {
    qint64 id = 0;
    QString name;
    std::optional<qint64> categoryId;
    std::optional<QString> productCategoryName;
    double defaultPrice = 0;
    QString defaultSymbol = QStringLiteral("₺");
    std::optional<double> currencyPrice;
    bool hasSavedPrice = false;

    static ProductCurrencyPrice fromJson(const Json& object);
    bool operator==(const ProductCurrencyPrice&) const = default;
};

// The restaurant's products priced in one further currency.
struct CurrencyPricesResponse {
    QString defaultCurrencyCode = QStringLiteral("TRY");
    QList<ProductCurrencyPrice> productPrices;

    static CurrencyPricesResponse fromJson(const Json& object);
};

// A product's price converted by the backend into the requested currency.
struct ConvertedPrice {
    qint64 productId = 0;
    double convertedPrice = 0;

    static ConvertedPrice fromJson(const Json& object);
    bool operator==(const ConvertedPrice&) const = default;
};

// One price to be saved.
struct ProductPrice {
    qint64 productId = 0;
    double price = 0;

    ProductPrice(qint64 productId, double price) : productId(productId), price(price) {}
    // {"product_id": integer, "price": real}
    Json toJson() const;
};

// How a change of the currencies ended (core/network/change_outcome.h), and what its answer
// says once it is done, given to the done handler. An answer that cannot be read as such
// makes the change uncertain.
template <class T>
using CurrencyChange = ChangeRead<T>;

// The backend's currency API. It has a client of its own (same address, token and rules
// as the shared one); it keeps nothing between calls.
class CurrencyService {
public:
    // The one instance, built with its client on first use and kept for the process.
    static CurrencyService& _instance();

    QCoro::Task<QList<Currency>> getCurrencies();
    QCoro::Task<CurrencySettings> getSettings();
    // The settings as the backend stored them.
    QCoro::Task<CurrencyChange<CurrencySettings>> updateSettings(QString defaultCurrencyCode,
                                                                 QStringList enabledCurrencies,
                                                                 bool showBothPrices);
    // Code -> what one unit is worth; only the ratios between them mean anything.
    QCoro::Task<QHash<QString, double>> getExchangeRates();
    QCoro::Task<CurrencyPricesResponse> getCurrencyPrices(QString code);
    // Only the products of that category when one is given. Stores nothing: sent again, it
    // gives the same prices.
    QCoro::Task<CurrencyChange<QList<ConvertedPrice>>> convertPrices(
        QString code, std::optional<qint64> categoryId);
    QCoro::Task<ChangeOutcome> saveCurrencyPrices(QString code, QList<ProductPrice> prices);

private:
    CurrencyService();
    std::shared_ptr<ApiClient> _apiClient;
};

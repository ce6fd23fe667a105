#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/json/json.h"

// Menu categories and products, read from the backend's maps where the screens use them.

class CategoryModel {
public:
    static constexpr const char* keyId = "id";
    static constexpr const char* keyName = "name";
    static constexpr const char* keyIcon = "icon";
    static constexpr const char* keyIsActive = "is_active";
    static constexpr const char* keySortOrder = "sort_order";
    static constexpr const char* keyProductsCount = "products_count";

    explicit CategoryModel(Json map);

    const Json& json() const { return m_map; }

    std::optional<qint64> id() const;
    std::optional<QString> name() const;
    std::optional<QString> icon() const;
    std::optional<bool> isActive() const;
    std::optional<qint64> sortOrder() const;
    std::optional<qint64> productsCount() const;

    // "/categories/4".
    static QString path(qint64 id);

private:
    Json m_map;
};

class ProductModel {
public:
    static constexpr const char* keyId = "id";
    static constexpr const char* keyName = "name";
    static constexpr const char* keyPrice = "price";
    static constexpr const char* keyDisplayPrice = "display_price";
    static constexpr const char* keyDescription = "description";
    static constexpr const char* keyDetails = "details";
    static constexpr const char* keyIngredients = "ingredients";
    static constexpr const char* keyImage = "image";
    static constexpr const char* keyCategoryId = "category_id";
    static constexpr const char* keyCategory = "category";
    static constexpr const char* keyIsAvailable = "is_available";
    static constexpr const char* keySortOrder = "sort_order";

    explicit ProductModel(Json map);

    const Json& json() const { return m_map; }

    std::optional<qint64> id() const;
    std::optional<QString> name() const;
    // The base price read like an order line's unit price: a number, a numeric text, else 0.
    double price() const;
    // The raw value, for screens that show the price exactly as it was sent; null when missing.
    const Json* priceValue() const;
    // The backend's display price when it sent one, else the base price, as sent.
    const Json* displayPriceValue() const;
    std::optional<QString> description() const;
    std::optional<QString> details() const;
    std::optional<QString> ingredients() const;
    // The photo's path relative to the backend's storage.
    std::optional<QString> image() const;
    // The photo's full address by the image address rule; empty when there is no photo.
    QString imageUrl() const;
    std::optional<qint64> categoryId() const;
    std::optional<QString> categoryName() const;
    std::optional<bool> isAvailable() const;
    std::optional<qint64> sortOrder() const;

    // "/products/12".
    static QString path(qint64 id);

private:
    Json m_map;
};

// One record's new position in a reorder request, counted from 0.
struct SortOrderEntry {
    Json id;  // the record's "id" as received
    qint64 sortOrder = 0;
    Json toJson() const;
};

// The body of POST "/categories/reorder" ({"categories": [...]}) and POST
// "/products/reorder" ({"products": [...]}): every record of the list in its new order.
struct ReorderRequest {
    static inline const QString categoriesKey = QStringLiteral("categories");
    static inline const QString productsKey = QStringLiteral("products");

    QString key;
    QList<SortOrderEntry> entries;

    // The entries of the records that have an id, in the order given, positions from 0.
    static ReorderRequest fromRecords(const QString& key, const Json& records);
    Json toJson() const;
};

// The symbol of a currency code for the menu screens' prices; a code the table does not
// know is shown as itself.
QString currencySymbol(const QString& code);

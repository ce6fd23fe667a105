#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

#include "core/json/json.h"

// The public menu of a QR code, as the guest menu reads it. Categories and products stay the
// backend's maps: the cart keeps every key of a product.
struct MenuResponse {
    QString restaurantName;            // "" when missing
    QString tableName;                 // "" when missing
    bool allowCustomerOrders = false;  // only an explicit true lets guests order
    Json categories = Json::array();   // in display order

    // Fails with MenuFormatError when "restaurant" or "table" is not an object.
    static MenuResponse fromJson(const Json& body);
};

class MenuFormatError : public UnreadableAnswer {
public:
    using UnreadableAnswer::UnreadableAnswer;
};

namespace menu {

inline const QString kDefaultCategoryIcon = QStringLiteral("🍽️");

QString categoryIcon(const Json& category);  // "🍽️" when missing
QString categoryName(const Json& category);  // "" when missing
// The category's products in display order; an empty list when missing.
const Json& categoryProducts(const Json& category);

QString productName(const Json& product);  // "" when missing
// Present only when the product has a non-empty description.
std::optional<QString> productDescription(const Json& product);
// Integer or real; a numeric text is read as its number; anything else 0.
double productPrice(const Json& product);
std::optional<QString> productImage(const Json& product);
// True unless "is_available" says otherwise (false, or 0 from a backend that writes flags
// as numbers).
bool productIsAvailable(const Json& product);

}  // namespace menu

#pragma once

#include <QString>

#include <optional>

#include "core/json/answer_list.h"

// How the QR menus screen reads its three answers. Each reader throws json::ShapeError
// for an answer it cannot read, so the screen shows its failure and keeps its lists.
namespace qranswers {

// "qr_codes" of the QR menu list; missing or null: no QR menus.
Json qrCodeList(const Json& answer);
// "categories" of the restaurant's category list; missing or null: none.
Json categoryList(const Json& answer);

// The restaurant's name and logo, drawn on the cards and in the codes.
struct RestaurantLook {
    std::optional<QString> logo;
    QString name;  // "" when missing
};
// Nullopt when the answer holds no "restaurant" map (the screen keeps what it had).
std::optional<RestaurantLook> restaurantLook(const Json& answer);

}  // namespace qranswers

/*
 * Picks the wanted member out of each answer through the shared json helpers, giving the screen
 * plain lists or a small struct.
 */
#include "features/admin/qr/domain/qr_answers.h"

namespace qranswers {

Json qrCodeList(const Json& answer) {
    return json::listFrom(answer, "qr_codes");
}

Json categoryList(const Json& answer) {
    return json::listFrom(answer, "categories");
}

std::optional<RestaurantLook> restaurantLook(const Json& answer) {
    // Comes first, so an answer that is no object at all is not mistaken for one without a
    // restaurant.
    json::requireObject(answer);
    const Json* place = json::objectMember(answer, "restaurant");
    if (!place) return std::nullopt;
    return RestaurantLook{json::string(*place, "logo"),
                          json::string(*place, "name").value_or(QString())};
}

}  // namespace qranswers

/*
 * Turns the answers of the restaurant endpoints into plain structures for the profile, staff and
 * reports pages, refusing a value of the wrong kind by throwing. The readers that fill a caller's
 * structure assign field by field, so a throw leaves a mix of new and earlier values there.
 * Figures go through figureText(), which staffFigures() also uses for the numbers of one staff
 * entry.
 */
#include "features/admin/restaurant/domain/restaurant_answers.h"

#include <string>

namespace restaurantanswers {

namespace {

// A text of the restaurant record: missing or null reads "", anything but a text fails.
QString textOf(const Json& record, const char* key) {
    const Json* value = json::member(record, key);
    if (!value) return {};
    if (!value->is_string()) throw json::ShapeError(std::string("\"") + key + "\" is not a text");
    return json::toQString(value->get<std::string>());
}

}  // namespace

Json staffList(const Json& answer) {
    return json::listFrom(answer, "users");
}

void readProfile(const Json& answer, RestaurantProfile& into) {
    const Json* restaurant = json::objectMember(answer, "restaurant");
    if (!restaurant) throw json::ShapeError("the answer holds no \"restaurant\" map");
    into.name = textOf(*restaurant, "name");
    into.address = textOf(*restaurant, "address");
    into.phone = textOf(*restaurant, "phone");
    into.email = textOf(*restaurant, "email");
    // Set before the switch and the logo are read: a throw from either still tells the caller that
    // the four texts are usable.
    into.textsRead = true;
    const Json* allow = json::member(*restaurant, "allow_customer_orders");
    if (allow && !allow->is_boolean())
        throw json::ShapeError("\"allow_customer_orders\" is not true or false");
    into.allowCustomerOrders = allow ? allow->get<bool>() : true;
    const Json* logo = json::member(*restaurant, "logo");
    if (logo && !logo->is_string()) throw json::ShapeError("\"logo\" is not a text");
    into.logo =
        logo ? std::optional<QString>(json::toQString(logo->get<std::string>())) : std::nullopt;
}

void readDashboard(const Json& answer, Dashboard& into) {
    // Comes before the first assignment, so an answer refused here leaves `into` as it was.
    json::requireObject(answer);
    const Json* stats = json::member(answer, "stats");
    if (stats && !stats->is_object()) throw json::ShapeError("\"stats\" is not a map");
    into.stats = stats ? *stats : Json::object();
    into.staffStats = json::listFrom(answer, "staff_stats");
    into.occupiedTables = json::listFrom(answer, "occupied_tables_list");
}

QString figureText(const Json& stats, const char* key) {
    const Json* value = json::member(stats, key);
    return value ? json::asReceived(*value) : QStringLiteral("0");
}

StaffFigures staffFigures(const Json& entry) {
    StaffFigures figures;
    if (const Json* name = json::member(entry, "name")) figures.name = json::asReceived(*name);
    // A missing role compares unequal to "admin" and so counts as not admin.
    figures.admin = json::string(entry, "role") == QStringLiteral("admin");
    figures.todayOrders = figureText(entry, "today_orders");
    figures.totalOrders = figureText(entry, "total_orders");
    bool ok = false;
    figures.revenue = figureText(entry, "total_revenue").toDouble(&ok);
    if (!ok) figures.revenue = 0;
    return figures;
}

}  // namespace restaurantanswers

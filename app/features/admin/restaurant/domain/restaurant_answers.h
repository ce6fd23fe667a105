#pragma once

#include <QString>

#include <optional>

#include "core/json/answer_list.h"

// How the restaurant's pages (profile, staff, reports) read their answers. Each reader
// throws json::ShapeError for an answer it cannot read: a cut body or a maintenance page is
// a failed load, never an empty list or zeros.
namespace restaurantanswers {

// "users" of the staff list; missing or null: no staff.
Json staffList(const Json& answer);

// The restaurant's profile as the settings page edits it.
struct RestaurantProfile {
    QString name;
    QString address;
    QString phone;
    QString email;
    bool allowCustomerOrders = true;
    std::optional<QString> logo;
    bool textsRead = false;  // the four texts were read (what follows them may have failed)
};
// Reads the "restaurant" map in order into `into`: a text missing or null reads "", an
// "allow_customer_orders" missing reads true. A value of the wrong kind throws, and what was
// read before it stays in `into`.
void readProfile(const Json& answer, RestaurantProfile& into);

// The dashboard's answer: the figures, the staff statistics and the occupied tables.
struct Dashboard {
    Json stats = Json::object();
    Json staffStats = Json::array();
    Json occupiedTables = Json::array();
};
// Reads "stats", "staff_stats" and "occupied_tables_list" in this order into `into`
// (missing: an empty map or list). A value of the wrong kind throws, and what was read
// before it stays.
void readDashboard(const Json& answer, Dashboard& into);

// A figure as received; a missing or null one reads "0".
QString figureText(const Json& stats, const char* key);

// One staff member's statistics as the reports show them.
struct StaffFigures {
    std::optional<QString> name;  // as received; nullopt when missing
    bool admin = false;
    QString todayOrders;
    QString totalOrders;
    double revenue = 0;  // the text form of "total_revenue" read as a number, 0 when not one
};
StaffFigures staffFigures(const Json& entry);

}  // namespace restaurantanswers

/*
 * Declares the typed user and restaurant records, their roles, and the exception thrown when a
 * record cannot be read. A user may hold its restaurant by value, so copying the user copies that
 * too.
 */
#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

#include "core/json/json.h"

// A record could not be read: a required key is missing or a value has the wrong type.
class JsonTypeError : public UnreadableAnswer {
public:
    using UnreadableAnswer::UnreadableAnswer;
};

enum class UserRole { admin, editor, waiter, kitchen };

QString userRoleWire(UserRole role);    // "admin", ...
QString userRoleString(UserRole role);  // "UserRole.admin", ...
// Never throws for a bad role: a null pointer, a value that is no text and an unknown word all
// give waiter.
UserRole parseUserRole(const Json* value);

struct RestaurantModel {
    qint64 id = 0;
    QString name;
    QString slug;
    std::optional<QString> logo;
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> email;
    bool allowCustomerOrders = false;
    bool isActive = true;
    std::optional<Json> settings;

    static RestaurantModel fromJson(const Json& map);
    Json toJson() const;
    // Compares every field, the settings JSON included.
    bool operator==(const RestaurantModel&) const = default;
};

struct UserModel {
    qint64 id = 0;
    std::optional<qint64> restaurantId;
    QString name;
    QString email;
    UserRole role = UserRole::waiter;
    bool isActive = true;
    std::optional<RestaurantModel> restaurant;

    static UserModel fromJson(const Json& map);
    Json toJson() const;
    bool operator==(const UserModel&) const = default;
};

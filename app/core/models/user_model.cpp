/*
 * Turns the backend's user and restaurant records into typed values and back into JSON. Reading is
 * strict: the helpers throw JsonTypeError at the first required key that is missing or value of
 * the wrong type, so a caller gets a whole record or none. Optional fields treat null like a
 * missing key, and toJson() writes absent ones as null, so a written record reads back equal.
 */
#include "core/models/user_model.h"

namespace {

// The result points into map and is valid only while map lives unchanged. The other helpers go
// through here, which makes null and missing the same for them.
const Json* present(const Json& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end() || it->is_null()) return nullptr;
    return &*it;
}

// The message names the key, as in: type error: "id" is missing. describeFailure() and
// isUncertainOutcome() recognise the exception by its base class, UnreadableAnswer.
[[noreturn]] void fail(const char* key, const char* what) {
    throw JsonTypeError(std::string("type error: \"") + key + "\" " + what);
}

qint64 requiredInt(const Json& map, const char* key) {
    const Json* v = present(map, key);
    if (!v) fail(key, "is missing");
    // A number written with a fraction, such as 7.0, is refused too, as the JSON library keeps it
    // as floating point.
    if (!v->is_number_integer()) fail(key, "is not an integer");
    return v->get<qint64>();
}

std::optional<qint64> optionalInt(const Json& map, const char* key) {
    const Json* v = present(map, key);
    if (!v) return std::nullopt;
    if (!v->is_number_integer()) fail(key, "is not an integer");
    return v->get<qint64>();
}

QString requiredText(const Json& map, const char* key) {
    const Json* v = present(map, key);
    if (!v) fail(key, "is missing");
    if (!v->is_string()) fail(key, "is not a text");
    return json::toQString(v->get_ref<const std::string&>());
}

std::optional<QString> optionalText(const Json& map, const char* key) {
    const Json* v = present(map, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(key, "is not a text");
    return json::toQString(v->get_ref<const std::string&>());
}

bool boolOr(const Json& map, const char* key, bool fallback) {
    const Json* v = present(map, key);
    if (!v) return fallback;
    // Only true and false pass; 0, 1 and "true" throw. The fallback stands in for a missing value,
    // not for a wrong one.
    if (!v->is_boolean()) fail(key, "is not a boolean");
    return v->get<bool>();
}

Json textOrNull(const std::optional<QString>& s) {
    return s ? Json(s->toStdString()) : Json(nullptr);
}

}  // namespace

QString userRoleWire(UserRole role) {
    switch (role) {
        case UserRole::admin:
            return QStringLiteral("admin");
        case UserRole::editor:
            return QStringLiteral("editor");
        case UserRole::waiter:
            return QStringLiteral("waiter");
        case UserRole::kitchen:
            return QStringLiteral("kitchen");
    }
    // Reached only by a value outside the four enumerators; it matches the role parseUserRole()
    // falls back to.
    return QStringLiteral("waiter");
}

QString userRoleString(UserRole role) {
    return QStringLiteral("UserRole.") + userRoleWire(role);
}

UserRole parseUserRole(const Json* value) {
    if (!value || !value->is_string()) return UserRole::waiter;
    const std::string& s = value->get_ref<const std::string&>();
    // The match is exact and case-sensitive: "Admin" gives waiter. A new role needs a line here
    // and in userRoleWire(), or it will not survive being written and read back.
    if (s == "admin") return UserRole::admin;
    if (s == "editor") return UserRole::editor;
    if (s == "waiter") return UserRole::waiter;
    if (s == "kitchen") return UserRole::kitchen;
    return UserRole::waiter;
}

RestaurantModel RestaurantModel::fromJson(const Json& map) {
    if (!map.is_object()) throw JsonTypeError("type error: the restaurant is not an object");
    RestaurantModel r;
    r.id = requiredInt(map, "id");
    r.name = requiredText(map, "name");
    r.slug = requiredText(map, "slug");
    r.logo = optionalText(map, "logo");
    r.address = optionalText(map, "address");
    r.phone = optionalText(map, "phone");
    r.email = optionalText(map, "email");
    r.allowCustomerOrders = boolOr(map, "allow_customer_orders", false);
    r.isActive = boolOr(map, "is_active", true);
    // A missing or null "settings" leaves the field empty, while an empty object is kept as a
    // value of its own.
    if (const Json* s = present(map, "settings")) {
        if (!s->is_object()) fail("settings", "is not an object");
        r.settings = *s;
    }
    return r;
}

Json RestaurantModel::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["name"] = name.toStdString();
    j["slug"] = slug.toStdString();
    j["logo"] = textOrNull(logo);
    j["address"] = textOrNull(address);
    j["phone"] = textOrNull(phone);
    j["email"] = textOrNull(email);
    j["allow_customer_orders"] = allowCustomerOrders;
    j["is_active"] = isActive;
    j["settings"] = settings ? *settings : Json(nullptr);
    return j;
}

UserModel UserModel::fromJson(const Json& map) {
    if (!map.is_object()) throw JsonTypeError("type error: the user is not an object");
    UserModel u;
    u.id = requiredInt(map, "id");
    u.restaurantId = optionalInt(map, "restaurant_id");
    u.name = requiredText(map, "name");
    u.email = requiredText(map, "email");
    const Json* role = present(map, "role");
    // parseUserRole() would turn a number into waiter, so the type is checked first. A missing
    // role or an unknown word still becomes waiter.
    if (role && !role->is_string()) fail("role", "is not a text");
    u.role = parseUserRole(role);
    u.isActive = boolOr(map, "is_active", true);
    // The restaurant may be absent, but one that is present and unreadable makes the whole user
    // fail.
    if (const Json* r = present(map, "restaurant")) u.restaurant = RestaurantModel::fromJson(*r);
    return u;
}

Json UserModel::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["restaurant_id"] = restaurantId ? Json(*restaurantId) : Json(nullptr);
    j["name"] = name.toStdString();
    j["email"] = email.toStdString();
    j["role"] = userRoleWire(role).toStdString();
    j["is_active"] = isActive;
    j["restaurant"] = restaurant ? restaurant->toJson() : Json(nullptr);
    return j;
}

// Sign-in, one-time codes, sign-up, the current account, sign-out, the push token and the
// notification preferences.

#include "devserver/server.h"

#include <QRegularExpression>

namespace devserver {

namespace {

constexpr int kMinPasswordLength = 6;

// Makes the words for a message: "restaurant_name" becomes "restaurant name".
QString fieldLabel(const char* field) {
    return QString::fromLatin1(field).replace('_', ' ');
}

// A text field that must be present and not blank; records the failure otherwise.
std::optional<QString> requiredText(const Request& request, const char* field,
                                    ValidationErrors& errors) {
    const std::optional<QString> value = request.string(field);
    if (!value || value->trimmed().isEmpty()) {
        // A value that is present but not text gets its own message; a missing, null or blank one
        // is reported as required.
        if (request.has(field) && !request.input(field)->is_null() && !value)
            errors.add(field, QStringLiteral("The %1 must be a string.").arg(fieldLabel(field)));
        else
            errors.add(field, QStringLiteral("The %1 field is required.").arg(fieldLabel(field)));
        return std::nullopt;
    }
    // Returned as sent, without trimming: blanks in a password count, and callers trim names
    // themselves.
    return value;
}

std::optional<bool> requiredBoolean(const Request& request, const char* field,
                                    ValidationErrors& errors) {
    const Json* value = request.input(field);
    if (!value || value->is_null()) {
        errors.add(field, QStringLiteral("The %1 field is required.").arg(fieldLabel(field)));
        return std::nullopt;
    }
    // Only a real JSON boolean passes; "true" as text or the number 1 is refused.
    if (!value->is_boolean()) {
        errors.add(field,
                   QStringLiteral("The %1 field must be true or false.").arg(fieldLabel(field)));
        return std::nullopt;
    }
    return value->get<bool>();
}

// The answer of every way of signing in: a fresh token and the account.
Response signedIn(DevServer& server, qint64 userId, const char* message, int status = 200) {
    // Callers must have checked the credentials and the active flag already, since a token is
    // issued here without further questions.
    Json body;
    body["message"] = message;
    body["token"] = toStd(server.store().issueToken(userId));
    body["token_type"] = "Bearer";
    body["user"] = server.store().userJson(userId);
    return Response::json(body, status);
}

bool isActive(const Json& account) {
    const auto it = account.find("is_active");
    // Only an explicit false blocks an account; a missing or non-boolean flag counts as active.
    return it == account.end() || !it->is_boolean() || it->get<bool>();
}

Response inactiveAccount() {
    return Response::message(403, QStringLiteral("This account is inactive."));
}

QString slugFor(DevServer& server, const QString& name) {
    // Replaced before toLower(), because these letters would otherwise fall to the pattern below
    // and become dashes. "Çağrı'nın Yeri" turns into "cagri-nin-yeri".
    static const QList<QPair<QChar, QChar>> turkish = {
        {u'ç', 'c'}, {u'ğ', 'g'}, {u'ı', 'i'}, {u'İ', 'i'}, {u'ö', 'o'}, {u'ş', 's'},
        {u'ü', 'u'}, {u'Ç', 'c'}, {u'Ğ', 'g'}, {u'Ö', 'o'}, {u'Ş', 's'}, {u'Ü', 'u'}};
    QString slug = name;
    for (const auto& [from, to] : turkish) slug.replace(from, to);
    slug = slug.toLower();
    slug.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    slug.remove(QRegularExpression(QStringLiteral("^-+|-+$")));
    // A name without a Latin letter or digit, such as "***", leaves nothing, so a fixed word
    // stands in.
    if (slug.isEmpty()) slug = QStringLiteral("restaurant");

    QString unique = slug;
    // Counts up until no restaurant has the slug: with "cafe" and "cafe-2" taken, the result is
    // "cafe-3".
    for (int n = 2; server.store().findBy("restaurants", "slug", Json(toStd(unique))); ++n)
        unique = slug + '-' + QString::number(n);
    return unique;
}

Response loginPhone(DevServer& server, const Request& request) {
    ValidationErrors errors;
    const auto phone = requiredText(request, "phone", errors);
    const auto password = requiredText(request, "password", errors);
    if (!errors.empty()) return errors.response();

    // An id of 0 means failure, and the answer does not say whether the phone or the password was
    // wrong. That the account is inactive is told only after the password matched.
    const qint64 userId = server.store().authenticate(*phone, *password);
    if (userId == 0)
        return Response::message(401, QStringLiteral("Invalid phone number or password."));
    if (!isActive(*server.store().user(userId))) return inactiveAccount();
    return signedIn(server, userId, "Login successful");
}

Response requestOtp(DevServer& server, const Request& request) {
    ValidationErrors errors;
    const auto phone = requiredText(request, "phone", errors);
    if (!errors.empty()) return errors.response();

    // The same answer whether or not the phone has an account, so the endpoint does not
    // tell which numbers are registered; only accounts get a code.
    const Json* account = server.store().userByPhone(*phone);
    if (account && isActive(*account)) server.recordIssuedCode(server.store().issueOtp(*phone));
    Json body;
    body["message"] = "Verification code sent.";
    // Sent even when no code was issued, so that the answer stays the same in both cases.
    body["expires_in"] = qint64(server.store().otpLifetime().count());
    return Response::json(body);
}

Response verifyOtp(DevServer& server, const Request& request) {
    ValidationErrors errors;
    const auto phone = requiredText(request, "phone", errors);
    const auto code = requiredText(request, "code", errors);
    if (!errors.empty()) return errors.response();

    const Json* account = server.store().userByPhone(*phone);
    const bool accepted = server.store().verifyOtp(*phone, *code) == DataStore::OtpCheck::Accepted;
    // A wrong code and a phone without an account end in the same message, so the answer does not
    // tell them apart.
    if (!accepted || !account) {
        ValidationErrors rejected;
        rejected.add("code", QStringLiteral("The code is invalid or has expired."));
        return rejected.response();
    }
    if (!isActive(*account)) return inactiveAccount();
    return signedIn(server, account->at("id").get<qint64>(), "Verification successful");
}

// Creates a restaurant and its first account, then signs that account in. Both records are written
// only after every field has passed, so a refused sign-up leaves nothing behind.
Response register_(DevServer& server, const Request& request) {
    ValidationErrors errors;
    const auto name = requiredText(request, "name", errors);
    const auto phone = requiredText(request, "phone", errors);
    if (phone) {
        // Nothing is stripped from the phone here, so a plus sign or a space makes it invalid.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{10,15}$"));
        if (!digits.match(*phone).hasMatch())
            errors.add("phone", QStringLiteral("The phone format is invalid."));
        else if (server.store().userByPhone(*phone))
            errors.add("phone", QStringLiteral("The phone has already been taken."));
    }
    const auto password = requiredText(request, "password", errors);
    if (password) {
        if (password->size() < kMinPasswordLength)
            errors.add("password", QStringLiteral("The password must be at least %1 characters.")
                                       .arg(kMinPasswordLength));
        // Compares two optionals, so a confirmation that was not sent differs from the password
        // and is refused too.
        if (request.string("password_confirmation") != password)
            errors.add("password", QStringLiteral("The password confirmation does not match."));
    }
    const auto restaurantName = requiredText(request, "restaurant_name", errors);
    if (!errors.empty()) return errors.response();

    DataStore& store = server.store();
    // Taken once, so the restaurant and its account carry the same creation time.
    const std::string createdAt = toStd(DataStore::timestamp(store.now()));
    Json restaurant;
    restaurant["name"] = toStd(restaurantName->trimmed());
    restaurant["slug"] = toStd(slugFor(server, restaurantName->trimmed()));
    restaurant["logo"] = nullptr;
    restaurant["address"] = nullptr;
    restaurant["phone"] = toStd(*phone);
    restaurant["email"] = nullptr;
    restaurant["allow_customer_orders"] = true;
    restaurant["is_active"] = true;
    restaurant["settings"] = Json::object();
    restaurant["created_at"] = createdAt;
    // Inserted before the account, which needs the new id for its "restaurant_id".
    const qint64 restaurantId = store.insert("restaurants", restaurant);

    // Sign-up asks for no e-mail address, but every account answers one as a text; a
    // reserved test domain makes clear it reaches nobody.
    Json user;
    user["restaurant_id"] = restaurantId;
    user["name"] = toStd(name->trimmed());
    user["email"] = toStd(*phone + QStringLiteral("@users.devserver.test"));
    user["phone"] = toStd(*phone);
    // This role is what lets the new account through adminOnly() to manage its restaurant and add
    // staff.
    user["role"] = "admin";
    user["is_active"] = true;
    user["created_at"] = createdAt;
    const qint64 userId = store.createUser(user, *password);
    return signedIn(server, userId, "Registration successful", 201);
}

Response me(DevServer& server, const Request& request) {
    Json body;
    body["user"] = server.store().userJson(request.userId);
    return Response::json(body);
}

Response logout(DevServer& server, const Request& request) {
    // Passes on only the token this request came with, not the account.
    server.store().revokeToken(request.token);
    return Response::message(200, QStringLiteral("Logged out."));
}

// The account holds a single push token, so saving one from a second device replaces the first.
Response fcmToken(DevServer& server, const Request& request) {
    ValidationErrors errors;
    const auto token = requiredText(request, "fcm_token", errors);
    if (!errors.empty()) return errors.response();
    (*server.store().user(request.userId))["fcm_token"] = toStd(*token);
    return Response::message(200, QStringLiteral("FCM token saved."));
}

Response notificationSettings(DevServer& server, const Request& request) {
    ValidationErrors errors;
    Json settings = Json::object();
    // All three switches must be sent: the stored object is replaced as a whole, not merged. Each
    // one is checked before the error test, so one answer names all that are wrong.
    for (const char* field : {"order_notifications", "sound_enabled", "badge_enabled"}) {
        if (const auto value = requiredBoolean(request, field, errors)) settings[field] = *value;
    }
    if (!errors.empty()) return errors.response();
    (*server.store().user(request.userId))["notification_settings"] = settings;
    Json body;
    body["message"] = "Notification settings updated.";
    body["settings"] = settings;
    return Response::json(body);
}

}  // namespace

// The first four routes are public because their callers have no token yet. The others keep the
// default access and use request.userId without checking that the account exists, so they must not
// be made public.
void registerAuthRoutes(DevServer& server) {
    server.post(QStringLiteral("/login-phone"), loginPhone, Access::Public);
    server.post(QStringLiteral("/request-otp"), requestOtp, Access::Public);
    server.post(QStringLiteral("/verify-otp"), verifyOtp, Access::Public);
    server.post(QStringLiteral("/register"), register_, Access::Public);
    server.get(QStringLiteral("/me"), me);
    server.post(QStringLiteral("/logout"), logout);
    server.post(QStringLiteral("/fcm-token"), fcmToken);
    server.put(QStringLiteral("/notification-settings"), notificationSettings);
}

}  // namespace devserver

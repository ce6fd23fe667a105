// The administrator's account and settings areas: the menu's machine translations, the
// menu theme in the restaurant's settings, and the deletion of the whole account.

#include "devserver/server.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace devserver {

namespace {

// The themes the public menu knows.
const char* const kThemes[] = {"default",      "retro-cafe",   "minimalist-dark",
                               "modern-glass", "elegant-gold", "fresh-nature"};

// Five minutes. The same value sets the stored expiry and the "expires_in" told to the client, so
// the two agree.
constexpr qint64 kDeletionCodeSeconds = 300;
// The fifth wrong entry discards the code, and a new one must then be requested.
constexpr int kDeletionCodeTries = 5;

// Missing keys and values that are not strings both read as an empty string, so callers need no
// type checks of their own.
QString text(const Json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
}

// An unknown account gives an empty role, which fails every comparison with "admin" in this area.
QString roleOf(DevServer& server, const Request& request) {
    const Json* account = server.store().user(request.userId);
    return account ? text(*account, "role") : QString();
}

Response adminsOnly() {
    return Response::message(403, QStringLiteral("Only administrators may do this."));
}

// The restaurant of the signed-in account; null when it has none.
Json* ownRestaurant(DevServer& server, const Request& request) {
    return server.store().restaurant(server.store().restaurantIdOf(request.userId));
}

// ---- menu theme

Response getSettings(DevServer& server, const Request& request) {
    // The role is not checked here, unlike in putSettings: reading is open to the restaurant's
    // other accounts.
    const Json* restaurant = ownRestaurant(server, request);
    if (!restaurant) return Response::notFound();
    const auto it = restaurant->find("settings");
    Json body;
    // Missing or malformed settings are answered as an empty object, so the client does not meet
    // null.
    body["settings"] = it != restaurant->end() && it->is_object() ? *it : Json::object();
    return Response::json(body);
}

Response putSettings(DevServer& server, const Request& request) {
    if (roleOf(server, request) != QLatin1String("admin")) return adminsOnly();
    Json* restaurant = ownRestaurant(server, request);
    if (!restaurant) return Response::notFound();
    const std::optional<QString> theme = request.string("theme");
    // Stays false when no theme was sent or it was not a listed one. Passing the check below
    // therefore also proves that theme holds a value, which the later dereference relies on.
    bool known = false;
    for (const char* id : kThemes) known = known || (theme && *theme == QLatin1String(id));
    if (!known) {
        ValidationErrors errors;
        errors.add("theme", QStringLiteral("The selected theme is invalid."));
        return errors.response();
    }
    // Merged into what the restaurant already holds (its working hours stay).
    Json& settings = (*restaurant)["settings"];
    // The lookup above creates a null entry when the restaurant has no settings yet; it must
    // become an object before a key is set. An existing object is kept, and only its "theme"
    // changes.
    if (!settings.is_object()) settings = Json::object();
    settings["theme"] = toStd(*theme);
    Json body;
    body["message"] = "Settings updated.";
    body["settings"] = settings;
    return Response::json(body);
}

// ---- menu translations

// The catalogue's entry of a language; null when the backend does not offer it.
const Json* catalogueEntry(DevServer& server, const QString& code) {
    return server.store().findBy("translation_languages", "code", Json(toStd(code)));
}

// A key the catalogue lacks is sent as null, so each language carries the same four keys.
Json languageJson(const Json& entry) {
    Json language = Json::object();
    for (const char* key : {"code", "name", "native_name", "flag_emoji"})
        language[key] = entry.contains(key) ? entry.at(key) : Json();
    return language;
}

// The translation record of a language for a restaurant; null when there is none.
Json* translationOf(DevServer& server, qint64 restaurantId, const QString& code) {
    // The pointer returned leads into the store's own collection, so translate can update the
    // record through it. Both restaurant and language must match, since several restaurants may
    // hold the same language.
    for (Json& record : server.store().collection("menu_translations")) {
        if (record.value("restaurant_id", qint64(0)) == restaurantId &&
            text(record, "language_code") == code)
            return &record;
    }
    return nullptr;
}

Response languages(DevServer& server, const Request&) {
    Json list = Json::array();
    for (const Json& entry : server.store().collection("translation_languages"))
        list.push_back(languageJson(entry));
    Json body;
    body["languages"] = list;
    return Response::json(body);
}

// Starts from the restaurant's translation records and takes the display fields from the
// catalogue. A record whose language is no longer in the catalogue is left out.
Response status(DevServer& server, const Request& request) {
    const qint64 restaurantId = server.store().restaurantIdOf(request.userId);
    Json list = Json::array();
    for (const Json& record : server.store().collection("menu_translations")) {
        if (record.value("restaurant_id", qint64(0)) != restaurantId) continue;
        if (const Json* entry = catalogueEntry(server, text(record, "language_code")))
            list.push_back(languageJson(*entry));
    }
    Json body;
    body["translated_languages"] = list;
    return Response::json(body);
}

// Keeps a record that the language was translated and when; no translated text is produced or
// stored here.
Response translate(DevServer& server, const Request& request) {
    if (roleOf(server, request) != QLatin1String("admin")) return adminsOnly();
    const std::optional<QString> code = request.string("language_code");
    ValidationErrors errors;
    // The tests form a chain, so at most one message is given and the later ones may dereference
    // code. Turkish is tested before the catalogue to get its own message whether or not it is
    // listed there.
    if (!code || code->isEmpty())
        errors.add("language_code", QStringLiteral("The language code field is required."));
    else if (*code == QLatin1String("tr"))
        errors.add("language_code", QStringLiteral("The menu is already written in Turkish."));
    else if (!catalogueEntry(server, *code))
        errors.add("language_code", QStringLiteral("The selected language code is invalid."));
    if (!errors.empty()) return errors.response();

    const qint64 restaurantId = server.store().restaurantIdOf(request.userId);
    const QString when = DataStore::timestamp(server.store().now());
    // Translating again only renews the time. This keeps one record for each restaurant and
    // language, which translationOf relies on by returning the first match.
    if (Json* existing = translationOf(server, restaurantId, *code)) {
        (*existing)["translated_at"] = toStd(when);
    } else {
        Json record;
        record["restaurant_id"] = restaurantId;
        record["language_code"] = toStd(*code);
        record["translated_at"] = toStd(when);
        server.store().insert("menu_translations", record);
    }
    // Validation has already found this catalogue entry, so the lookup is not null here.
    const QString name = text(*catalogueEntry(server, *code), "name");
    return Response::message(200, QStringLiteral("The menu was translated into %1.").arg(name));
}

Response deleteTranslation(DevServer& server, const Request& request) {
    if (roleOf(server, request) != QLatin1String("admin")) return adminsOnly();
    const qint64 restaurantId = server.store().restaurantIdOf(request.userId);
    const QString code = request.param(QStringLiteral("code"));
    // Searching by restaurant as well as language means that a translation held only by another
    // restaurant is answered with 404.
    Json* record = translationOf(server, restaurantId, code);
    if (!record) return Response::message(404, QStringLiteral("This language has no translation."));
    server.store().remove("menu_translations", recordId(*record));
    return Response::message(200, QStringLiteral("The translation was deleted."));
}

// ---- account deletion

// Deletion codes are kept apart from the sign-in codes, so neither kind opens the other's
// door; only their hash is kept, as with every other secret of the store.
Json& deletionCodes(DevServer& server) {
    // An object keyed by user id, not an array of records. The sweep in removeRestaurant handles
    // arrays only and passes it by, so confirmDeletion erases the entry itself.
    Json& codes = server.store().data()["account_deletion_codes"];
    if (!codes.is_object()) codes = Json::object();
    return codes;
}

// Gives 64 lower-case hex digits. Issuing and checking both go through here, so the two hashes can
// be compared as plain strings.
std::string codeHash(const QString& code) {
    return QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Shows the start and the last two characters. For 12 characters, 5 are shown, 5 are starred and 2
// follow.
QString maskedPhone(const QString& phone) {
    if (phone.size() <= 4) return QString(phone.size(), QLatin1Char('*'));
    // Leaving out four keeps at least two stars between the visible parts: a number of 5
    // characters shows 1, stars 2 and shows 2.
    const int shown = qMin(5, phone.size() - 4);
    return QStringLiteral("+") + phone.left(shown) +
           QString(phone.size() - shown - 2, QLatin1Char('*')) + phone.right(2);
}

// First step of the deletion: it issues a code that confirmDeletion must receive before anything
// is removed.
Response requestDeletion(DevServer& server, const Request& request) {
    if (roleOf(server, request) != QLatin1String("admin")) return adminsOnly();
    // The role check above has already found this account, so the pointer is not null.
    const QString phone = text(*server.store().user(request.userId), "phone");
    // Drawn from 0 to 999999 by the system generator and padded to six digits, so 42 becomes
    // "000042". The code must stay text, or its leading zeros would be lost before hashing.
    const QString code =
        QString::number(QRandomGenerator::system()->bounded(1000000)).rightJustified(6, '0');
    const QDateTime expiresAt = server.store().now().addSecs(kDeletionCodeSeconds);
    Json entry;
    entry["code_sha256"] = codeHash(code);
    entry["expires_at"] = toStd(DataStore::timestamp(expiresAt));
    entry["failed_attempts"] = 0;
    // Replaces any earlier entry of the same user, so only the latest code counts and its failed
    // tries start at 0.
    deletionCodes(server)[std::to_string(request.userId)] = entry;
    // The plain code is handed on here, since it cannot be read back from the stored hash.
    server.recordIssuedCode(OtpCode{phone, code, expiresAt, 0});

    Json body;
    body["message"] = "Verification code sent via WhatsApp.";
    body["phone_masked"] = toStd(maskedPhone(phone));
    body["expires_in"] = kDeletionCodeSeconds;
    return Response::json(body);
}

// One answer for a missing, expired or wrong code, so the reply does not reveal which it was.
Response rejectedCode() {
    ValidationErrors errors;
    errors.add("code", QStringLiteral("The code is invalid or has expired."));
    return errors.response();
}

// Everything of one restaurant: its own record, every record that names it, and its
// accounts. The accounts' tokens stop working with them; the caller's own is revoked too.
void removeRestaurant(DevServer& server, qint64 restaurantId) {
    Json& data = server.store().data();
    // Walks every top-level array of the store, so a new collection is covered without a change
    // here as long as its records carry "restaurant_id".
    for (auto& [name, collection] : data.items()) {
        if (!collection.is_array()) continue;
        Json kept = Json::array();
        for (Json& record : collection) {
            // A record without the key compares as null, which never equals a number, so shared
            // data such as the language catalogue is kept unless it names this restaurant.
            const bool owned =
                record.is_object() && record.value("restaurant_id", Json()) == Json(restaurantId);
            // Records are moved, not copied; the old array is left with emptied values until it is
            // replaced below.
            if (!owned) kept.push_back(std::move(record));
        }
        collection = std::move(kept);
    }
    // The restaurant's record is found by its own id, so the sweep over "restaurant_id" is not
    // what removes it.
    server.store().remove("restaurants", restaurantId);
}

// Second step of the deletion. The code is checked for presence, expiry and match, in that order,
// and nothing but the code entry changes until all three pass.
Response confirmDeletion(DevServer& server, const Request& request) {
    if (roleOf(server, request) != QLatin1String("admin")) return adminsOnly();
    Json& codes = deletionCodes(server);
    const std::string key = std::to_string(request.userId);
    // Must come before the subscript below, which would create an empty entry for a user who never
    // asked for a code.
    if (!codes.contains(key)) return rejectedCode();
    Json& entry = codes[key];
    const QDateTime expiresAt = QDateTime::fromString(text(entry, "expires_at"), Qt::ISODateWithMs);
    // An unreadable expiry counts as expired. The comparison includes the limit itself, so the
    // code is already refused exactly 300 seconds after it was issued.
    if (!expiresAt.isValid() || server.store().now() >= expiresAt) {
        codes.erase(key);
        return rejectedCode();
    }
    const std::optional<QString> code = request.string("code");
    if (!code || codeHash(*code) != entry.value("code_sha256", std::string())) {
        // Leaving the code out counts as a failed try too. The first four misses are stored as 1
        // to 4; the fifth erases the entry, and even the right code is refused after that.
        const int failed = entry.value("failed_attempts", 0) + 1;
        if (failed >= kDeletionCodeTries)
            codes.erase(key);
        else
            entry["failed_attempts"] = failed;
        return rejectedCode();
    }
    // The code works once. The entry reference is invalid from here on and must not be used below.
    codes.erase(key);

    // Read before anything is removed, because the link from user to restaurant goes away with the
    // account.
    const qint64 restaurantId = server.store().restaurantIdOf(request.userId);
    server.store().revokeToken(request.token);
    // An administrator with a restaurant takes the whole restaurant along, including its other
    // accounts. Without one the id is 0, and only the caller's account is removed.
    if (restaurantId)
        removeRestaurant(server, restaurantId);
    else
        server.store().remove("users", request.userId);
    return Response::message(200, QStringLiteral("Your account has been deleted."));
}

}  // namespace

// No wrapper guards these routes: the handlers that change something check for the administrator
// role on their own first line, while the three GET routes do not check it.
void registerSettingsAccountRoutes(DevServer& server) {
    server.get(QStringLiteral("/restaurant/settings"), getSettings);
    server.put(QStringLiteral("/restaurant/settings"), putSettings);
    server.get(QStringLiteral("/translations/languages"), languages);
    server.get(QStringLiteral("/translations/status"), status);
    server.post(QStringLiteral("/translations/translate"), translate);
    server.del(QStringLiteral("/translations/<code>"), deleteTranslation);
    server.post(QStringLiteral("/account/request-deletion"), requestDeletion);
    server.post(QStringLiteral("/account/confirm-deletion"), confirmDeletion);
}

}  // namespace devserver

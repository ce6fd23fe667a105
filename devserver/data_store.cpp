/*
 * Keeps the backend's whole state in memory: JSON records and documents in m_data, with password
 * hashes, tokens, one-time codes and files in maps beside it. A seed passes through load and
 * loadRecords, which split each part off to its own map; later changes go through insert, remove
 * and the setters. Record access runs through collection, which creates a missing list, so even a
 * lookup can change m_data. Ids come from per-sequence counters that loading raises to the highest
 * id seen. Expiry and relative seed times read now(), so a replaced clock moves both.
 */
#include "devserver/data_store.h"

#include "devserver/passwords.h"
#include "devserver/tiles.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <stdexcept>

namespace devserver {

namespace {

// The try that brings the count to this number also removes the code.
constexpr int kMaxOtpFailures = 5;

// Tokens are looked up by digest, so m_tokens never has to hold a usable one.
QByteArray tokenKey(const QString& token) {
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// True for a non-empty path that does not begin with http: or https:. Full addresses point
// elsewhere, so no placeholder is made for them.
bool isStoredPath(const Json& value) {
    if (!value.is_string()) return false;
    const std::string path = value.get<std::string>();
    return !path.empty() && path.rfind("http:", 0) != 0 && path.rfind("https:", 0) != 0;
}

}  // namespace

// Hashed once here so that authenticate has something to verify against when the phone is unknown.
DataStore::DataStore() : m_dummyHash(hashPassword(QStringLiteral("no account has this"))) {}

// The clock, the code lifetime and the dummy hash survive, so loading a new seed does not undo
// setClock or setOtpLifetime.
void DataStore::clear() {
    m_data = Json::object();
    m_lastIds.clear();
    m_passwordHashes.clear();
    m_tokens.clear();
    m_otps.clear();
    m_files.clear();
    m_placeholders.clear();
}

bool DataStore::load(const Json& seed, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Checked before clear(), so a seed that is not an object leaves the current data in place. A
    // failure further on leaves an empty store instead, never a half-loaded one.
    if (!seed.is_object()) return fail(QStringLiteral("the seed is not a JSON object"));
    clear();

    try {
        loadRecords(seed);
    } catch (const std::exception& e) {
        clear();
        return fail(QString::fromUtf8(e.what()));
    }
    return true;
}

void DataStore::loadRecords(const Json& seed) {
    // Throws rather than returns, so one handler in load covers these messages and the JSON
    // library's own type errors.
    auto fail = [](const QString& why) { throw std::runtime_error(toStd(why)); };
    for (const auto& [name, value] : seed.items()) {
        // Codes belong in m_otps; left to this loop they would become a readable collection.
        if (name == "otp_codes") continue;
        if (!value.is_array()) {
            m_data[name] = value;
            continue;
        }
        Json& list = collection(name);
        // Each record is a copy, because the seed is const and the steps below rewrite fields
        // before storing.
        for (Json record : value) {
            if (!record.is_object())
                return fail(
                    QStringLiteral("%1 holds something other than records").arg(toQString(name)));
            // recordId gives 0 for a missing or non-integer id, so an explicit id of 0 is refused
            // too.
            if (recordId(record) == 0)
                return fail(
                    QStringLiteral("a record of %1 has no integer id").arg(toQString(name)));
            if (record.contains("minutes_ago")) {
                const qint64 minutes = record["minutes_ago"].get<qint64>();
                // A value of 90 gives a time 5400 seconds before now(), so a seed always looks
                // recent.
                const std::string at = toStd(timestamp(now().addSecs(-60 * minutes)));
                record["created_at"] = at;
                record["updated_at"] = at;
                record.erase("minutes_ago");
            }
            if (name == "users") {
                const auto password = record.find("password");
                if (password == record.end() || !password->is_string())
                    return fail(QStringLiteral("user %1 has no password").arg(recordId(record)));
                // Hash first, then erase: the iterator dies with the field, and the plain password
                // must be gone before the record enters the list.
                m_passwordHashes.insert(recordId(record),
                                        hashPassword(toQString(password->get<std::string>())));
                record.erase("password");
            }
            // Keeps the counter at the highest id whatever the order of the seed: ids 7 and 3
            // leave 7, so the next insert gets 8.
            m_lastIds[name] = std::max(m_lastIds[name], recordId(record));
            for (const auto& [key, nested] : record.items()) {
                if (!nested.is_array()) continue;
                for (const Json& inner : nested) {
                    const std::string sequence = name + "." + key;
                    // Lists inside a record get their own counter, such as "orders.items", shared
                    // by all records of the collection. Elements without an integer id count as 0
                    // and change nothing.
                    m_lastIds[sequence] = std::max(m_lastIds[sequence], recordId(inner));
                }
            }
            // Must come before the move below, which empties the record.
            registerPlaceholders(record);
            list.push_back(std::move(record));
        }
    }

    if (const auto codes = seed.find("otp_codes"); codes != seed.end()) {
        if (!codes->is_array()) return fail(QStringLiteral("otp_codes is not a list"));
        for (const Json& entry : *codes) {
            // The object test comes first because value() throws on anything else. A missing key
            // yields null, which fails the string test.
            if (!entry.is_object() || !entry.value("phone", Json()).is_string() ||
                !entry.value("code", Json()).is_string())
                return fail(QStringLiteral("an entry of otp_codes lacks a phone or a code"));
            // No expiry is passed, so the code gets an invalid date, which verifyOtp reads as
            // never expiring.
            setOtp(toQString(entry["phone"].get<std::string>()),
                   toQString(entry["code"].get<std::string>()));
        }
    }
}

void DataStore::registerPlaceholders(const Json& record) {
    const QString label = toQString(record.value("name", std::string()));
    if (const auto image = record.find("image"); image != record.end() && isStoredPath(*image))
        putPlaceholder(toQString(image->get<std::string>()), label, QSize(480, 360));
    if (const auto logo = record.find("logo"); logo != record.end() && isStoredPath(*logo))
        putPlaceholder(toQString(logo->get<std::string>()), label, QSize(256, 256));
}

// Indexing a missing name creates null, which becomes an empty list. A document stored under that
// name is replaced as well, so call this only with names meant for record lists.
Json& DataStore::collection(const std::string& name) {
    Json& list = m_data[name];
    if (!list.is_array()) list = Json::array();
    return list;
}

Json* DataStore::find(const std::string& name, qint64 id) {
    for (Json& record : collection(name)) {
        if (recordId(record) == id) return &record;
    }
    return nullptr;
}

// Compares as JSON, so the text "5" does not match the number 5. Records without the key are
// skipped, even when the value sought is null.
Json* DataStore::findBy(const std::string& name, const char* key, const Json& value) {
    for (Json& record : collection(name)) {
        const auto it = record.find(key);
        if (it != record.end() && *it == value) return &record;
    }
    return nullptr;
}

// An id in the given record is ignored in favour of the new one. Nested lists get no ids here;
// callers take those from newId.
qint64 DataStore::insert(const std::string& name, Json record) {
    const qint64 id = newId(name);
    // The id leads, as the records of the seed have it.
    Json stored = Json::object();
    stored["id"] = id;
    for (auto& [key, value] : record.items()) {
        if (key != "id") stored[key] = std::move(value);
    }
    // Needs the finished record, so it runs before the move into the list.
    registerPlaceholders(stored);
    collection(name).push_back(std::move(stored));
    return id;
}

bool DataStore::remove(const std::string& name, qint64 id) {
    Json& list = collection(name);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (recordId(*it) == id) {
            // Erasing invalidates the iterator, so the loop has to end here.
            list.erase(it);
            if (name == "users") m_passwordHashes.remove(id);
            return true;
        }
    }
    return false;
}

// An unseen sequence starts from 0, so its first id is 1 and 0 stays free to mean none. Removing a
// record leaves the counter alone.
qint64 DataStore::newId(const std::string& sequence) {
    return ++m_lastIds[sequence];
}

Json* DataStore::userByPhone(const QString& phone) {
    return findBy("users", "phone", Json(toStd(phone)));
}

qint64 DataStore::restaurantIdOf(qint64 userId) {
    const Json* record = user(userId);
    if (!record) return 0;
    const auto it = record->find("restaurant_id");
    return it != record->end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

Json DataStore::restaurantJson(qint64 id) {
    const Json* record = restaurant(id);
    return record ? *record : Json();
}

// Copies a fixed set of keys, so other fields of a user record stay out of the answer. Absent keys
// are left out, except is_active, which defaults to true.
Json DataStore::userJson(qint64 id) {
    const Json* record = user(id);
    if (!record) return Json();
    Json out = Json::object();
    for (const char* key : {"id", "restaurant_id", "name", "email", "phone", "role", "is_active"}) {
        if (const auto it = record->find(key); it != record->end()) out[key] = *it;
    }
    if (!out.contains("is_active")) out["is_active"] = true;
    // The restaurant key is present in either case: null without an integer id, and also null when
    // the id matches no restaurant.
    const auto restaurantId = record->find("restaurant_id");
    if (restaurantId != record->end() && restaurantId->is_number_integer())
        out["restaurant"] = restaurantJson(restaurantId->get<qint64>());
    else
        out["restaurant"] = nullptr;
    return out;
}

// insert strips no password field, so the record must not carry one; the password travels only as
// the second argument.
qint64 DataStore::createUser(Json record, const QString& password) {
    const qint64 id = insert("users", std::move(record));
    setPassword(id, password);
    return id;
}

void DataStore::setPassword(qint64 userId, const QString& password) {
    m_passwordHashes.insert(userId, hashPassword(password));
}

bool DataStore::checkPassword(qint64 userId, const QString& password) const {
    const auto it = m_passwordHashes.constFind(userId);
    // An account inserted without a password has no hash and cannot sign in.
    if (it == m_passwordHashes.constEnd()) return false;
    return verifyPassword(password, *it);
}

qint64 DataStore::authenticate(const QString& phone, const QString& password) {
    const Json* account = userByPhone(phone);
    if (!account) {
        // The result is dropped on purpose: the call only spends the time, so a quick refusal does
        // not reveal which phones have accounts.
        verifyPassword(password, m_dummyHash);
        return 0;
    }
    const qint64 id = recordId(*account);
    return checkPassword(id, password) ? id : 0;
}

// The returned string is the only plain copy; the store keeps its digest and cannot show the token
// again. A user may hold several at once.
QString DataStore::issueToken(qint64 userId) {
    const QString token = QString::fromLatin1(randomHex(32));
    m_tokens.insert(tokenKey(token), userId);
    return token;
}

qint64 DataStore::userForToken(const QString& token) const {
    if (token.isEmpty()) return 0;
    return m_tokens.value(tokenKey(token), 0);
}

void DataStore::revokeToken(const QString& token) {
    m_tokens.remove(tokenKey(token));
}

int DataStore::tokenCount(qint64 userId) const {
    int count = 0;
    for (const qint64 owner : m_tokens) count += owner == userId ? 1 : 0;
    return count;
}

OtpCode DataStore::issueOtp(const QString& phone) {
    // Draws 0 to 999999 and pads with zeros, so 4217 becomes "004217" and the code has six digits.
    const QString code =
        QString::number(QRandomGenerator::system()->bounded(1000000)).rightJustified(6, '0');
    setOtp(phone, code, now().addSecs(m_otpLifetime.count()));
    return m_otps.value(phone);
}

void DataStore::setOtp(const QString& phone, const QString& code, const QDateTime& expiresAt) {
    // Overwrites any earlier code for the phone, and the count of failed tries starts again at 0.
    m_otps.insert(phone, OtpCode{phone, code, expiresAt, 0});
}

DataStore::OtpCheck DataStore::verifyOtp(const QString& phone, const QString& code) {
    const auto it = m_otps.find(phone);
    if (it == m_otps.end()) return OtpCheck::Missing;
    // Expiry is tested before the code, so a correct but late code reports Expired. The exact
    // moment of expiry already counts as late, and a further try reports Missing.
    if (it->expiresAt.isValid() && now() >= it->expiresAt) {
        m_otps.erase(it);
        return OtpCheck::Expired;
    }
    if (!constantTimeEquals(it->code.toUtf8(), code.toUtf8())) {
        // The fifth miss still answers Wrong but erases the entry, so a sixth try gets Missing
        // even with the right code.
        if (++it->failedAttempts >= kMaxOtpFailures) m_otps.erase(it);
        return OtpCheck::Wrong;
    }
    m_otps.erase(it);
    return OtpCheck::Accepted;
}

std::optional<OtpCode> DataStore::otp(const QString& phone) const {
    const auto it = m_otps.constFind(phone);
    if (it == m_otps.constEnd()) return std::nullopt;
    return *it;
}

void DataStore::putFile(const QString& path, const QByteArray& data,
                        const QByteArray& contentType) {
    // A path is in m_files or m_placeholders, never both; a real file displaces its placeholder
    // here, and putPlaceholder gives way to an existing file.
    m_placeholders.remove(path);
    m_files.insert(path, StoredFile{data, contentType});
}

void DataStore::putPlaceholder(const QString& path, const QString& label, const QSize& size) {
    if (m_files.contains(path)) return;
    m_placeholders.insert(path, Placeholder{label, size});
}

std::optional<StoredFile> DataStore::file(const QString& path) {
    if (const auto it = m_files.constFind(path); it != m_files.constEnd()) return *it;
    const auto placeholder = m_placeholders.constFind(path);
    if (placeholder == m_placeholders.constEnd()) return std::nullopt;
    // Drawn before the erase, since label and size are read through the iterator. The picture then
    // moves to m_files, so later requests return the same bytes without drawing again.
    StoredFile drawn{renderTile(placeholder->label, placeholder->size), "image/png"};
    m_placeholders.erase(placeholder);
    m_files.insert(path, drawn);
    return drawn;
}

bool DataStore::hasFile(const QString& path) const {
    return m_files.contains(path) || m_placeholders.contains(path);
}

void DataStore::removeFile(const QString& path) {
    m_files.remove(path);
    m_placeholders.remove(path);
}

QDateTime DataStore::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

// Converting to UTC first is what makes Qt end the text with Z, whatever zone the given time is
// in.
QString DataStore::timestamp(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

qint64 recordId(const Json& record) {
    if (!record.is_object()) return 0;
    const auto it = record.find("id");
    return it != record.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

}  // namespace devserver

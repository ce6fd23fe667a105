#pragma once

#include "devserver/http.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace devserver {

// A record's integer "id"; 0 when it has none.
qint64 recordId(const Json& record);

struct OtpCode {
    QString phone;
    QString code;
    QDateTime expiresAt;  // invalid: the code does not expire (codes from the seed)
    int failedAttempts = 0;
};

struct StoredFile {
    QByteArray data;
    QByteArray contentType;
};

// Everything the stand-in backend knows, in memory for the life of the server.
//
// Record lists are JSON arrays under their collection name ("restaurants", "users",
// "tables", "table_categories", "categories", "products", "orders", "qr_codes", and whatever
// else a seed carries); other top-level values of the seed stay as documents under their
// name. Pointers handed out by find() and friends stay valid until that collection changes.
//
// Secrets never sit in the records: passwords are kept as salted hashes and tokens as their
// SHA-256, both beside the records, so a route that answers a record cannot leak them.
class DataStore {
public:
    enum class OtpCheck { Accepted, Wrong, Expired, Missing };

    DataStore();

    // Replaces everything with a seed document. Users carry "password" in the seed (hashed
    // here and dropped from the record); "otp_codes" lists {"phone", "code"} pairs that stay
    // valid until used; a record's "minutes_ago" becomes its "created_at" and "updated_at".
    // Every "image" or "logo" path in a record gets a placeholder picture under /storage/.
    bool load(const Json& seed, QString* error = nullptr);
    void clear();

    // The whole data set: one object holding collections and documents by name.
    Json& data() { return m_data; }
    const Json& data() const { return m_data; }

    // A record list by name, created empty on first use.
    Json& collection(const std::string& name);
    Json* find(const std::string& name, qint64 id);
    // The first record whose `key` equals `value`; nullptr when none does.
    Json* findBy(const std::string& name, const char* key, const Json& value);
    // Gives the record the next id of its collection, appends it and returns the id.
    qint64 insert(const std::string& name, Json record);
    bool remove(const std::string& name, qint64 id);
    // The next id of a sequence: a collection name, or "<collection>.<list key>" for records
    // nested inside another (order lines: "orders.items"). Ids are never reused.
    qint64 newId(const std::string& sequence);

    // Accounts.
    Json* user(qint64 id) { return find("users", id); }
    Json* userByPhone(const QString& phone);
    Json* restaurant(qint64 id) { return find("restaurants", id); }
    // The restaurant of an account; 0 when it has none. Routes use it to keep each
    // restaurant's records to its own staff.
    qint64 restaurantIdOf(qint64 userId);
    // The user as the sign-in answers carry it, with its restaurant nested.
    Json userJson(qint64 id);
    Json restaurantJson(qint64 id);
    // Stores a new account with the password hashed; returns its id.
    qint64 createUser(Json record, const QString& password);
    void setPassword(qint64 userId, const QString& password);
    bool checkPassword(qint64 userId, const QString& password) const;
    // The account of that phone and password; 0 when there is none. An unknown phone costs
    // the same hashing as a known one.
    qint64 authenticate(const QString& phone, const QString& password);

    // Bearer tokens: 32 random bytes as hex.
    QString issueToken(qint64 userId);
    qint64 userForToken(const QString& token) const;  // 0 when unknown
    void revokeToken(const QString& token);
    int tokenCount(qint64 userId) const;

    // One-time codes, one live code per phone; a new one replaces the old. A code dies when
    // used, when it expires, or after five wrong tries.
    OtpCode issueOtp(const QString& phone);
    void setOtp(const QString& phone, const QString& code, const QDateTime& expiresAt = {});
    OtpCheck verifyOtp(const QString& phone, const QString& code);
    std::optional<OtpCode> otp(const QString& phone) const;
    void setOtpLifetime(std::chrono::seconds lifetime) { m_otpLifetime = lifetime; }
    std::chrono::seconds otpLifetime() const { return m_otpLifetime; }

    // Files under /storage/, by their relative path.
    void putFile(const QString& path, const QByteArray& data, const QByteArray& contentType);
    // A generated picture for that path, drawn when it is first asked for.
    void putPlaceholder(const QString& path, const QString& label, const QSize& size);
    std::optional<StoredFile> file(const QString& path);
    bool hasFile(const QString& path) const;
    void removeFile(const QString& path);

    // The clock behind expiry and timestamps; tests move it.
    QDateTime now() const;
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // A time as the records carry it ("2024-05-01T12:00:00.000Z", UTC).
    static QString timestamp(const QDateTime& time);

private:
    struct Placeholder {
        QString label;
        QSize size;
    };

    void loadRecords(const Json& seed);  // throws on a malformed seed
    void registerPlaceholders(const Json& record);

    Json m_data = Json::object();
    std::map<std::string, qint64> m_lastIds;
    QHash<qint64, QByteArray> m_passwordHashes;
    QHash<QByteArray, qint64> m_tokens;  // SHA-256 hex of the token -> user id
    QHash<QString, OtpCode> m_otps;
    QHash<QString, StoredFile> m_files;
    QHash<QString, Placeholder> m_placeholders;
    QByteArray m_dummyHash;
    std::chrono::seconds m_otpLifetime{300};
    std::function<QDateTime()> m_clock;
};

}  // namespace devserver

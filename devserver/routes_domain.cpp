// The restaurant's custom web domain: filing a request and changing the requested domain.
// Both wait for the service's approval. The records live in "domain_records", one per
// restaurant: {"restaurant_id", "id", "domain", "status", "approved_at", "is_active",
// "admin_notes"}.

#include "devserver/orders_logic.h"
#include "devserver/server.h"

namespace devserver {

namespace {

// DNS limits for a written host name and for a single label, both counted without the separating
// dots for labels and with them for the whole name.
constexpr int kMaxHostLength = 253;
constexpr int kMaxLabelLength = 63;

// Plain range comparisons do not depend on the locale. The bytes of a non-ASCII letter in UTF-8
// fall in none of the ranges, so names with such letters are refused.
bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A host name in plain ASCII: labels of letters, digits and inner hyphens, 1 to 63
// characters each, joined by single dots, 253 characters at most.
bool isHostName(const std::string& host) {
    if (host.empty() || host.size() > std::size_t(kMaxHostLength)) return false;
    std::size_t start = 0;
    while (true) {
        // Takes one label per round, up to the next dot or to the end. "a..b" yields an empty
        // second label and "a." an empty last one, so both fail below. A single label without a
        // dot passes.
        const std::size_t dot = host.find('.', start);
        const std::string label =
            host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (label.empty() || label.size() > std::size_t(kMaxLabelLength)) return false;
        // Must follow the empty check, since front() and back() are undefined on an empty string.
        // This is what refuses "-a" and "a-", while "a-b" passes.
        if (!isLetterOrDigit(label.front()) || !isLetterOrDigit(label.back())) return false;
        for (char c : label) {
            if (!isLetterOrDigit(c) && c != '-') return false;
        }
        if (dot == std::string::npos) return true;
        start = dot + 1;
    }
}

Response failure(int status, const QString& message) {
    Json body = Json::object();
    body["success"] = false;
    body["message"] = toStd(message);
    return Response::json(body, status);
}

// Extends the shape of failure() by an "errors" object that repeats the message under the field
// name, as a list.
Response invalid(const QString& message) {
    Json body = Json::object();
    body["success"] = false;
    body["message"] = toStd(message);
    body["errors"] = Json::object();
    body["errors"]["domain"] = Json::array({toStd(message)});
    return Response::json(body, 422);
}

bool isAdmin(DevServer& server, const Request& request) {
    const Json* user = server.store().user(request.userId);
    return user && user->value("role", std::string()) == "admin";
}

// The "domain" of the body when it is a host name; otherwise the 422 answer in `rejection`.
std::optional<std::string> requestedHost(const Request& request, Response& rejection) {
    const Json* value = request.input("domain");
    // An empty string is reported as a missing field, not as a bad host name. Nothing is trimmed,
    // so a name with a leading space fails the host check.
    if (!value || value->is_null() || (value->is_string() && value->get<std::string>().empty())) {
        rejection = invalid(QStringLiteral("The domain field is required."));
        return std::nullopt;
    }
    if (!value->is_string() || !isHostName(value->get<std::string>())) {
        rejection = invalid(QStringLiteral("The domain must be a valid host name."));
        return std::nullopt;
    }
    // The host keeps the letter case it was sent in, so comparisons have to go through sameHost.
    return value->get<std::string>();
}

// Host names do not distinguish upper and lower case, so "Menu.Shop" and "menu.shop" count as the
// same one.
bool sameHost(const std::string& a, const std::string& b) {
    return toQString(a).compare(toQString(b), Qt::CaseInsensitive) == 0;
}

std::string statusOf(const Json& record) {
    return record.value("status", std::string());
}

// A record without a status is not closed: it still blocks a new request and still holds its host.
bool isClosed(const Json& record) {
    const std::string status = statusOf(record);
    return status == "rejected" || status == "expired";
}

// Another restaurant holds that host (a closed request holds nothing).
bool takenByOther(DataStore& store, const std::string& host, qint64 restaurantId) {
    for (const Json& record : store.collection("domain_records")) {
        // Skipping the restaurant's own record lets updateDomain send the same host again without
        // being told that it is taken.
        if (record.value("restaurant_id", Json()) == Json(restaurantId) || isClosed(record))
            continue;
        if (sameHost(record.value("domain", std::string()), host)) return true;
    }
    return false;
}

// Keys that the record lacks are sent as null, so the answer has the same six fields each time.
// The restaurant id is not among them.
Json recordJson(const Json& record) {
    Json out = Json::object();
    for (const char* key : {"id", "domain", "status", "approved_at", "is_active", "admin_notes"})
        out[key] = record.contains(key) ? record.at(key) : Json();
    return out;
}

Response answer(const char* message, const Json& record, int status) {
    Json body = Json::object();
    body["success"] = true;
    body["message"] = message;
    body["data"] = recordJson(record);
    return Response::json(body, status);
}

Json* recordOf(DataStore& store, qint64 restaurantId) {
    return store.findBy("domain_records", "restaurant_id", Json(restaurantId));
}

// Puts a record into the waiting state, whether it is a new local one or one already stored.
// Earlier approval, activity and notes are cleared, because they belonged to the previous request.
// This happens even if the host is unchanged.
void awaitApproval(const DataStore& store, Json& record, const std::string& host) {
    record["domain"] = host;
    record["status"] = "pending_approval";
    record["approved_at"] = nullptr;
    record["is_active"] = false;
    record["admin_notes"] = nullptr;
    touch(store, record);
}

// Creates the restaurant's request. An open one blocks it, a closed one is replaced. All checks
// run before the old record is removed, so a refused request leaves it in place.
Response requestDomain(DevServer& server, const Request& request) {
    if (!isAdmin(server, request))
        return failure(403, QStringLiteral("This action is unauthorized."));
    Response rejection;
    const std::optional<std::string> host = requestedHost(request, rejection);
    if (!host) return rejection;
    DataStore& store = server.store();
    const qint64 restaurantId = restaurantOf(server, request);
    if (const Json* existing = recordOf(store, restaurantId); existing && !isClosed(*existing))
        return invalid(QStringLiteral("The restaurant already has a domain request."));
    if (takenByOther(store, *host, restaurantId))
        return invalid(QStringLiteral("The domain has already been taken."));

    // A rejected or expired request gives way to the new one.
    if (const Json* existing = recordOf(store, restaurantId))
        store.remove("domain_records", recordId(*existing));
    Json record = Json::object();
    record["restaurant_id"] = restaurantId;
    awaitApproval(store, record, *host);
    const qint64 id = store.insert("domain_records", record);
    // Answers from the stored record, because the local one was never given an id here.
    return answer("Domain request received.", *store.find("domain_records", id), 201);
}

// Changes the existing record in place, so its id stays the same. A closed request is accepted as
// well and goes back to waiting. The record is looked up before the host is checked, so a
// restaurant without one gets 404 even when the body is invalid.
Response updateDomain(DevServer& server, const Request& request) {
    if (!isAdmin(server, request))
        return failure(403, QStringLiteral("This action is unauthorized."));
    DataStore& store = server.store();
    const qint64 restaurantId = restaurantOf(server, request);
    Json* record = recordOf(store, restaurantId);
    if (!record) return failure(404, QStringLiteral("The restaurant has no domain request."));
    Response rejection;
    const std::optional<std::string> host = requestedHost(request, rejection);
    if (!host) return rejection;
    if (takenByOther(store, *host, restaurantId))
        return invalid(QStringLiteral("The domain has already been taken."));
    awaitApproval(store, *record, *host);
    return answer("Domain updated.", *record, 200);
}

}  // namespace

// POST files a request and PUT needs one that exists; both handlers check for the admin role
// first.
void registerDomainRoutes(DevServer& server) {
    server.post("/domain/request", requestDomain);
    server.put("/domain/update", updateDomain);
}

}  // namespace devserver

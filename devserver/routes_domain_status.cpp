// The state of the restaurant's custom web domain, read from "domain_records" (at most one
// record per restaurant). Administrators only.

#include "devserver/orders_logic.h"
#include "devserver/server.h"

namespace devserver {

namespace {

bool isAdmin(DevServer& server, const Request& request) {
    const Json* user = server.store().user(request.userId);
    if (!user) return false;
    const auto role = user->find("role");
    return role != user->end() && role->is_string() && role->get<std::string>() == "admin";
}

// The record as the domain answers carry it, with only the keys they name.
Json domainJson(const Json& record) {
    Json out = Json::object();
    for (const char* key : {"id", "domain", "status", "approved_at", "is_active", "admin_notes"})
        out[key] = record.contains(key) ? record[key] : Json();
    return out;
}

Response domainStatus(DevServer& server, const Request& request) {
    if (!isAdmin(server, request))
        return Response::message(403, QStringLiteral("Only an administrator may see the domain."));
    const Json* record = server.store().findBy("domain_records", "restaurant_id",
                                               Json(restaurantOf(server, request)));
    Json body = Json::object();
    body["success"] = true;
    body["data"] = record ? domainJson(*record) : Json();
    return Response::json(body);
}

}  // namespace

void registerDomainStatusRoutes(DevServer& server) {
    server.get("/domain/status", domainStatus);
}

}  // namespace devserver

// The state of the restaurant's custom web domain, from its record in "domain_records" (one
// per restaurant). A restaurant without a record gets "data": null.

#include "devserver/orders_logic.h"
#include "devserver/server.h"

namespace devserver {

namespace {

Response domainStatus(DevServer& server, const Request& request) {
    DataStore& store = server.store();
    const Json* user = store.user(request.userId);
    if (!user || user->value("role", std::string()) != "admin") {
        Json body = Json::object();
        body["success"] = false;
        body["message"] = "This action is unauthorized.";
        return Response::json(body, 403);
    }
    const Json* record =
        store.findBy("domain_records", "restaurant_id", Json(restaurantOf(server, request)));
    Json data;
    if (record) {
        data = Json::object();
        for (const char* key :
             {"id", "domain", "status", "approved_at", "is_active", "admin_notes"})
            data[key] = record->contains(key) ? record->at(key) : Json();
    }
    Json body = Json::object();
    body["success"] = true;
    body["data"] = std::move(data);
    return Response::json(body);
}

}  // namespace

void registerDomainStatusRoutes(DevServer& server) {
    server.get("/domain/status", domainStatus);
}

}  // namespace devserver

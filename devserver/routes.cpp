/*
 * Expands one list of route areas twice, first into declarations and then into the calls that
 * register them.
 */
#include "devserver/server.h"

namespace devserver {

#define DEVSERVER_ROUTE_AREA(area) void register##area##Routes(DevServer& server);
#include "devserver/route_areas.inc"
#undef DEVSERVER_ROUTE_AREA

void registerAllRoutes(DevServer& server) {
#define DEVSERVER_ROUTE_AREA(area) register##area##Routes(server);
#include "devserver/route_areas.inc"
#undef DEVSERVER_ROUTE_AREA
}

}  // namespace devserver

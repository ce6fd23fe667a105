/*
 * Picks an answer's lines, preferring a list inside "order" to one at the top, and returns them as
 * a copy independent of the answer.
 */
#include "core/models/order_answer.h"

Json orderLinesFrom(const Json& answer) {
    json::requireObject(answer);
    const Json* order = json::objectMember(answer, "order");
    const Json* nested = order ? json::member(*order, "items") : nullptr;
    if (nested && nested->is_array()) return *nested;
    Json top = json::listFrom(answer, "items");
    // Without this throw, a malformed nested "items" would pass for an order without lines.
    if (nested && !json::member(answer, "items"))
        throw json::ShapeError("the order's \"items\" is not a list");
    return top;
}

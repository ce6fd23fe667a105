// Builds: each end handled, and what an end carries read in its own handler. The snippets
// beside it differ from this one in the one way their names say, and must not build.
#include "core/network/change_outcome.h"
#include "features/customer/domain/guest_order.h"

QString told(const ChangeOutcome& outcome) {
    return outcome.match(
        [](const ApiResponse& answer) { return QString::number(answer.statusCode); },
        [](const auto& refusal) { return refusal.description(); },
        [](const auto& uncertain) { return uncertain.description(); });
}

QString toldOfTheGuest(const GuestOrderOutcome& outcome) {
    return outcome.match([] { return QString(); }, [](const QString& failure) { return failure; },
                         [](const QString& failure) { return failure; });
}

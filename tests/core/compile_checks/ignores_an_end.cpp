// Must not build: the uncertain end is left out.
#include "core/network/change_outcome.h"

QString told(const ChangeOutcome& outcome) {
    return outcome.match([](const ApiResponse&) { return QString(); },
                         [](const auto& refusal) { return refusal.description(); });
}

// Must not build: a refusal kept past its handler, to be read where the end is not known.
#include "core/network/change_outcome.h"

#include <optional>

QString told(const ChangeOutcome& outcome) {
    std::optional<ChangeOutcome::Refusal> kept;
    outcome.match([](const ApiResponse&) {},
                  [&kept](const auto& refusal) { kept.emplace(refusal); }, [](const auto&) {});
    return kept ? kept->description() : QString();
}

// Must not build (with -Werror=unused-result): what the handlers decided is dropped.
#include "core/network/change_outcome.h"

void told(const ChangeOutcome& outcome) {
    outcome.match([](const ApiResponse&) { return true; }, [](const auto&) { return false; },
                  [](const auto&) { return false; });
}

#include "ui/save_outcome.h"

#include "core/network/api_client.h"
#include "l10n/app_localizations.h"
#include "ui/snack_bar.h"

namespace save_outcome {

bool isUncertain(const std::exception_ptr& failure) {
    return isUncertainOutcome(failure);
}

void showUncertain(QWidget* context) {
    if (!context) return;
    // A longer text than most, to be read before acting on it.
    constexpr int readingTimeMs = 8000;
    showErrorSnackBar(context, AppLocalizations::of(context)->saveOutcomeUnknown(), readingTimeMs);
}

}  // namespace save_outcome

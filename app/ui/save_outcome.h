#pragma once

#include <exception>

class QWidget;

// The outcome of a save that did not go through plainly. A failed save keeps its form and
// what was typed and says why. An uncertain one (the backend took the change, but its answer
// could not be read) may have saved all the same: the form stays too, the screen reloads what
// it shows from the backend at once, and the user is told to check before saving again, as a
// second save could make a duplicate.
namespace save_outcome {

// isUncertainOutcome of the failure (core/network/api_client.h), for the screens.
bool isUncertain(const std::exception_ptr& failure);

// Says, above any open sheet or dialog, that the answer could not be read and the list was
// reloaded. The caller reloads.
void showUncertain(QWidget* context);

}  // namespace save_outcome

// Must not build: a refusal's words read without knowing that the change was refused.
#include "core/network/change_outcome.h"

QString told(const ChangeOutcome& outcome) {
    if (outcome.description().isEmpty()) return QString();
    return outcome.description();
}

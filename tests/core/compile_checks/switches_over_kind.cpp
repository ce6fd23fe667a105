// Must not build: the ends told apart by a kind, and the answer read beside the switch.
#include "core/network/change_outcome.h"

int told(const ChangeOutcome& outcome) {
    switch (outcome.kind()) {
        case ChangeOutcome::Kind::done:
            return outcome.response().statusCode;
        case ChangeOutcome::Kind::refused:
        case ChangeOutcome::Kind::uncertain:
            break;
    }
    return 0;
}

// Must not build: a guest's order outcome made without saying how it ended (it would read
// as refused, and a lost answer as "not in the kitchen").
#include "features/customer/domain/guest_order.h"

GuestOrderOutcome nothingYet() {
    GuestOrderOutcome outcome;
    return outcome;
}

// Must not build: the guest's order told as sent or not, its uncertain end left out.
#include "features/customer/domain/guest_order.h"

bool sent(const GuestOrderOutcome& outcome) {
    return outcome.match([] { return true; }, [](const QString&) { return false; });
}

#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

#include "core/json/json.h"

class MenuRepository;

// What became of one sending of the guest's cart.
struct GuestOrderOutcome {
    enum class Kind {
        // The backend answered with the stored order.
        Sent,
        // The order is not in the kitchen: the backend refused it, or it never reached the
        // backend (no connection). Sending it again makes no second order.
        Refused,
        // The order went out but its answer was lost or could not be read: it may be in the
        // kitchen. Sending it again may make a second order.
        Uncertain
    };
    Kind kind = Kind::Refused;
    // Why it did not go through plainly, in the UI language (with the backend's own words
    // for a refusal); empty when sent.
    QString failure;
};

// Sends `items` (the cart's order items) as the order of the table behind `qrCode`, once.
// Never throws: every failure is in the outcome.
QCoro::Task<GuestOrderOutcome> sendGuestOrder(std::shared_ptr<MenuRepository> repository,
                                              QString qrCode, Json items);

#pragma once

#include <QString>

#include <optional>

#include "core/models/user_model.h"

// Rules the three sign-in screens share: how a typed phone number goes to the backend and
// where a signed-in user lands.
namespace signin {

// Keeps the decimal digits; ten digits starting with 5 (a Turkish mobile number without its
// country code) get "90" in front, anything else is sent as it is.
QString formatPhoneNumber(const QString& typed);

// The home of a role word as the backend sends it, compared exactly; an unknown or missing
// role opens the guest scanner.
QString landingPath(const std::optional<QString>& role);

// The home of a role of a read account; every role has a staff home.
QString landingPath(UserRole role);

}  // namespace signin

#pragma once

#include <QString>

#include <stdexcept>

#include "core/json/json.h"

// Reading the backend's answer to a sign-in (by password or by one-time code).
namespace signin {

// A failure after the backend said yes: the answer lacked what a sign-in needs.
class MalformedAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What every accepted sign-in carries: the session token and the signed-in user.
struct SignInAnswer {
    QString token;
    const Json* user;  // an object inside the answer it was read from
};

// Throws MalformedAnswer when the answer has no text "token" or no "user" object.
SignInAnswer readSignInAnswer(const Json& data);

// The words a failure is noted with: a request failure's description, else its own text.
QString failureText(const std::exception& e);
// The words a failure is written to the debug console with: a request failure's debug text,
// which holds nothing of the answer's body, else its own text.
QString logText(const std::exception& e);

}  // namespace signin

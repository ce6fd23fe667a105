/*
 * Picks the token and the user out of a sign-in answer, and turns a caught exception into text,
 * treating ApiException apart from other kinds.
 */
#include "features/auth/domain/sign_in_answer.h"

#include "core/network/api_client.h"

namespace signin {

SignInAnswer readSignInAnswer(const Json& data) {
    const std::optional<QString> token = json::string(data, "token");
    if (!token) throw MalformedAnswer("the answer carries no text \"token\"");
    const Json* user = json::member(data, "user");
    if (!user || !user->is_object()) throw MalformedAnswer("the answer carries no \"user\" object");
    // The token is a copy, but the user points into `data`, which must outlive the result.
    return {*token, user};
}

QString failureText(const std::exception& e) {
    if (auto* api = dynamic_cast<const ApiException*>(&e)) return api->description();
    return QString::fromUtf8(e.what());
}

QString logText(const std::exception& e) {
    if (auto* api = dynamic_cast<const ApiException*>(&e)) return api->debugText();
    return QString::fromUtf8(e.what());
}

}  // namespace signin

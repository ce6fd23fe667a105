#pragma once

#include <QString>

#include "core/json/answer_list.h"

// How the app's own settings pages read their answers.
namespace appsettings {

// The theme the restaurant's settings name: "settings" then "theme"; "default" for a map
// that does not hold a text there (the page then marks the default look). An answer that is
// no map throws json::ShapeError.
QString themeOf(const Json& answer);

// The answer to a request for an account deletion code.
struct DeletionCodeResponse {
    static constexpr int defaultSeconds = 300;

    QString phoneMasked = QStringLiteral("****");  // when missing
    int expiresIn = defaultSeconds;                // seconds; when missing

    // Throws json::ShapeError when the answer is not an object, "phone_masked" is not a
    // text or "expires_in" is not a whole number.
    static DeletionCodeResponse fromJson(const Json& answer);
};

// The message of a confirmed deletion: its "message", or "Hesap silindi" when missing.
// Throws json::ShapeError when the answer is not an object or "message" is not a text.
QString deletionConfirmedMessage(const Json& answer);

}  // namespace appsettings

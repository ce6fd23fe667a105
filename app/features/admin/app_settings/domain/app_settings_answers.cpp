/*
 * Turns the server's JSON answers about app settings and account deletion into plain values. Each
 * function first requires an object, then reads its fields. In the deletion answers a missing
 * field is tolerated, but one of the wrong type throws ShapeError.
 */
#include "features/admin/app_settings/domain/app_settings_answers.h"

#include "l10n/fixed_turkish.h"

#include <QtGlobal>

#include <climits>

namespace appsettings {

QString themeOf(const Json& answer) {
    // A maintenance page or another text is no answer: only a map without the theme is the
    // default look.
    json::requireObject(answer);
    const Json* settings = json::objectMember(answer, "settings");
    if (!settings) return QStringLiteral("default");
    return json::string(*settings, "theme").value_or(QStringLiteral("default"));
}

// A field that is absent leaves the member at its initial value; a throw on either field means the
// caller gets no half-filled response.
DeletionCodeResponse DeletionCodeResponse::fromJson(const Json& answer) {
    json::requireObject(answer);
    DeletionCodeResponse response;
    if (const Json* phone = json::member(answer, "phone_masked")) {
        if (!phone->is_string())
            throw json::ShapeError("the answer's \"phone_masked\" is not a text");
        response.phoneMasked = json::toQString(phone->get<std::string>());
    }
    if (const Json* expires = json::member(answer, "expires_in")) {
        if (!expires->is_number_integer())
            throw json::ShapeError("the answer's \"expires_in\" is not a whole number");
        // Reads 64 bits and clamps before narrowing, so 3000000000 becomes INT_MAX (2147483647
        // with a 32-bit int) instead of wrapping to a negative number.
        response.expiresIn = int(qBound(qint64(INT_MIN), expires->get<qint64>(), qint64(INT_MAX)));
    }
    return response;
}

QString deletionConfirmedMessage(const Json& answer) {
    json::requireObject(answer);
    const Json* text = json::member(answer, "message");
    // The fixed text stands in only when the field is missing; an empty string from the server is
    // returned as it is.
    if (!text) return FIXED_TURKISH("Hesap silindi");
    if (!text->is_string()) throw json::ShapeError("the answer's \"message\" is not a text");
    return json::toQString(text->get<std::string>());
}

}  // namespace appsettings

#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/json/answer_list.h"

// How the menu translations screen reads its two answers.
namespace languageanswers {

// The languages under `key` ("languages" of the catalogue, "translated_languages" of the
// status): missing or null is none; a body that is not an object, a key that is not a list
// or an entry that is not a record throws json::ShapeError. Only texts are kept: a "name",
// "native_name" or "flag_emoji" of another kind reads as absent, and an entry without a
// text "code" is left out.
QList<Json> languageList(const Json& answer, const char* key);

// The "message" of a translate answer, shown as it came; none gives std::nullopt. A body
// that is not an object throws json::ShapeError.
std::optional<QString> translateMessage(const Json& answer);

}  // namespace languageanswers

/*
 * Turns the server's translation answers into checked values for the settings screen: a catalogue
 * or status body becomes clean language entries, and a translate body becomes an optional message.
 */
#include "features/admin/translations/domain/language_answers.h"

#include <string>

namespace languageanswers {

QList<Json> languageList(const Json& answer, const char* key) {
    const Json* list = json::checkedList(answer, key);
    if (!list) return {};
    QList<Json> entries;
    for (const Json& entry : *list) {
        if (!entry.is_object())
            throw json::ShapeError(std::string("\"") + key +
                                   "\" holds a value that is not a record");
        const std::optional<QString> code = json::string(entry, "code");
        if (!code) continue;
        // A fresh record is filled instead of copying the entry, so keys other than these four are
        // dropped: {"code": "de", "name": 5} ends as {"code": "de"}.
        Json clean = Json::object();
        clean["code"] = json::toStd(*code);
        for (const char* field : {"name", "native_name", "flag_emoji"}) {
            if (const std::optional<QString> value = json::string(entry, field))
                clean[field] = json::toStd(*value);
        }
        entries << clean;
    }
    return entries;
}

std::optional<QString> translateMessage(const Json& answer) {
    if (!answer.is_object()) throw json::ShapeError("the translate answer is not a JSON object");
    const Json* message = json::member(answer, "message");
    if (!message) return std::nullopt;
    return json::display(*message);
}

}  // namespace languageanswers

/*
 * Checks the shape of backend answers and takes lists out of them. The readers go through
 * findList, which separates an absent list from a malformed one: the first gives null or an empty
 * list, the second throws ShapeError. Copying a list adds a depth check, and recordListFrom also
 * checks each entry.
 */
#include "core/json/answer_list.h"

#include <string>

namespace json {

namespace {

// One body for both checkedList overloads: J is deduced as const Json or Json, and the returned
// pointer points into the answer, so it is valid only as long as that is.
template <typename J>
J* findList(J& answer, const char* key) {
    requireObject(answer);
    const auto it = answer.find(key);
    if (it == answer.end() || it->is_null()) return nullptr;
    if (!it->is_array())
        throw ShapeError(std::string("\"") + key + "\" is " + it->type_name() + ", not a list");
    return &*it;
}

}  // namespace

void requireObject(const Json& answer) {
    if (!answer.is_object())
        throw ShapeError(std::string("the answer is ") + answer.type_name() + ", not an object");
}

void requireSaved(const Json& answer) {
    // What remains to be refused is a bare text, number or boolean.
    if (!answer.is_null() && !answer.is_object() && !answer.is_array())
        throw ShapeError(std::string("the answer to a save is ") + answer.type_name());
}

const Json* checkedList(const Json& answer, const char* key) {
    return findList(answer, key);
}

Json* checkedList(Json& answer, const char* key) {
    return findList(answer, key);
}

const Json& copyableList(const Json& list, const char* key) {
    // A copy recurses once per level, so a list is copied only when it nests within bounds.
    if (json::nestedDeeperThan(list))
        throw ShapeError(std::string("\"") + key + "\" nests too deep");
    return list;
}

Json listFrom(const Json& answer, const char* key) {
    const Json* list = checkedList(answer, key);
    return list ? copyableList(*list, key) : Json::array();
}

Json listFrom(Json&& answer, const char* key) {
    Json* list = checkedList(answer, key);
    // Moving does not recurse through the levels as a copy does, so no depth check is made here.
    return list ? std::move(*list) : Json::array();
}

Json recordListFrom(const Json& answer, const char* key) {
    // The answer is const, so this picks the copying overload with its depth check. An empty list
    // passes the loop.
    Json list = listFrom(answer, key);
    for (const Json& entry : list) {
        if (!entry.is_object())
            throw ShapeError(std::string("\"") + key + "\" holds a value that is not a record");
    }
    return list;
}

}  // namespace json

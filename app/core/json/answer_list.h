#pragma once

#include <stdexcept>

#include "core/json/json.h"

// Reading the lists of whole answers. A 2xx answer whose body cannot be read (a cut body, a
// maintenance page, a list of another shape) is a failure of the load, never an empty list:
// the screens show their failure and keep what they showed.
namespace json {

// An answer that is not of the shape its reader expects.
class ShapeError : public UnreadableAnswer {
public:
    using UnreadableAnswer::UnreadableAnswer;
};

// Throws ShapeError unless `answer` is an object.
void requireObject(const Json& answer);

// For a save, whose answer the screen does not read: throws ShapeError when the 2xx answer
// was no JSON document (a maintenance page, a cut body, both handed over as text), since
// nothing then says the change was made. An empty answer, an object or a list passes.
void requireSaved(const Json& answer);

// The list under `key` of an answer object, or null when the key is missing or null. Throws
// ShapeError when the answer is not an object or the key holds anything else.
const Json* checkedList(const Json& answer, const char* key);
Json* checkedList(Json& answer, const char* key);

// The list under `key` of an answer: the list itself, or an empty one when the key is
// missing or null. Anything else throws ShapeError. An answer handed over as an rvalue gives
// its list up instead of copying it (a busy day's orders are thousands); a list copied is
// first checked to nest within json::maxDepth.
Json listFrom(const Json& answer, const char* key);
Json listFrom(Json&& answer, const char* key);

// `list` itself, to be copied; throws ShapeError when it nests deeper than a copy may
// recurse (json::maxDepth). `key` names the list in the message.
const Json& copyableList(const Json& list, const char* key);

// The same list as records: every entry must be an object, or ShapeError is thrown.
Json recordListFrom(const Json& answer, const char* key);

}  // namespace json

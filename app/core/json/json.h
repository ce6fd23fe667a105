#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

// Request and answer bodies keep their key order and tell integers from reals, so every
// body in the application is an ordered_json.
using Json = nlohmann::ordered_json;

// An answer that is not shaped the way its reader reads it (a text where a list belongs, a
// list holding something other than records). Readers throw a kind of it carrying the
// details for the debug log; users are told the answer could not be read.
class UnreadableAnswer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

QString toQString(const std::string& s);
std::string toStd(const QString& s);

// The deepest nesting of lists and maps a received value may have. Real answers stay within
// a dozen levels; copying, comparing and writing a value recurse once per level, so a
// value nested without bound would run them off the end of the stack.
constexpr int maxDepth = 256;

// Parses UTF-8 JSON; nullopt when the bytes are not JSON or nest deeper than maxDepth (they
// are refused before anything is built from them).
std::optional<Json> parse(const QByteArray& bytes);
// Whether `value` nests lists and maps more than `limit` levels deep (a scalar is level 0, a
// flat list level 1). Walks the value without recursion.
bool nestedDeeperThan(const Json& value, int limit = maxDepth);
QByteArray dump(const Json& value);

// A received value written as the backend sent it: an integer without a point, a real in
// its shortest form with ".0" when whole, a text unchanged, true/false, null as "null"; a list
// or map as compact JSON, or "" when it nests deeper than maxDepth.
QString asReceived(const Json& value);

// A received number as a double (integer or real); nullopt for anything else.
std::optional<double> number(const Json& value);

// Lookups on an object that answer nullopt for a missing key, a null, or another type.
// Integers do not read as texts and texts do not read as numbers.
std::optional<QString> string(const Json& object, const char* key);
std::optional<qint64> integer(const Json& object, const char* key);
std::optional<bool> boolean(const Json& object, const char* key);
const Json* member(const Json& object, const char* key);
// The member when it is an object; null otherwise.
const Json* objectMember(const Json& object, const char* key);

// A text value in its plain form ("" for null), as string interpolation of the value would
// give it: texts unchanged, numbers as received, null as "null".
QString display(const Json& value);

}  // namespace json

#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Request and answer bodies keep their key order and tell integers from reals, so every
// body in the application is an ordered_json.
using Json = nlohmann::ordered_json;

namespace json {

QString toQString(const std::string& s);
std::string toStd(const QString& s);

// Parses UTF-8 JSON; nullopt when the bytes are not JSON.
std::optional<Json> parse(const QByteArray& bytes);
QByteArray dump(const Json& value);

// A received value written as the backend sent it: an integer without a point, a real in
// its shortest form with ".0" when whole, a text unchanged, true/false, null as "null".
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

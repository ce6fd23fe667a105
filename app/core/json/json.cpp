/*
 * Turns received bytes into JSON values and reads typed values back out, answering a wrong shape
 * with an empty result. Bytes enter through parse, which measures nesting before anything is
 * built. The keyed lookups all go through member, so a missing key, a null and a non-object look
 * the same to their callers. asReceived goes the other way, from value to text, and repeats the
 * nesting check before it writes a list or map. No state is kept between calls.
 */
#include "core/json/json.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace json {

QString toQString(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string toStd(const QString& s) {
    return s.toStdString();
}

namespace {

// Counts brackets outside texts. Bytes that are not JSON may give any count here; the
// parser refuses them anyway.
bool bytesNestDeeperThan(const QByteArray& bytes, int limit) {
    int depth = 0;
    bool inText = false;
    const char* const end = bytes.constEnd();
    for (const char* p = bytes.constBegin(); p != end; ++p) {
        const char c = *p;
        if (inText) {
            // An escape takes the next byte with it, so in "a\"[" the inner quote does not end the
            // text and the bracket is not counted. A backslash as the last byte stops the scan
            // here; otherwise the loop's own step would carry p past end.
            if (c == '\\') {
                if (++p == end) break;
            } else if (c == '"') {
                inText = false;
            }
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<Json> parse(const QByteArray& bytes) {
    if (bytesNestDeeperThan(bytes, maxDepth)) return std::nullopt;
    // The final false turns exceptions off: malformed input comes back as a discarded value, which
    // the next line tests.
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

bool nestedDeeperThan(const Json& value, int limit) {
    if (!value.is_structured()) return limit < 0;
    struct Level {
        const Json* value;
        int depth;
    };
    std::vector<Level> pending{{&value, 1}};
    while (!pending.empty()) {
        // Copied, not referenced: pop_back and the later push_back calls would invalidate a
        // reference into the vector.
        const Level level = pending.back();
        pending.pop_back();
        if (level.depth > limit) return true;
        for (const Json& child : *level.value)
            if (child.is_structured()) pending.push_back({&child, level.depth + 1});
    }
    return false;
}

QByteArray dump(const Json& value) {
    // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw.
    // The writer recurses once per level, so callers must pass a value within maxDepth.
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

static QString shortestReal(double d) {
    if (!std::isfinite(d)) return QString::number(d);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, res.ptr);
    // to_chars may pick exponent notation for very large or small values; keep it, but a
    // whole value written plainly gets its ".0" like the backend's own writer.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return QString::fromStdString(s);
}

QString asReceived(const Json& value) {
    switch (value.type()) {
        case Json::value_t::number_integer:
            return QString::number(value.get<qint64>());
        // Read as unsigned because a value above the qint64 range would otherwise turn negative.
        case Json::value_t::number_unsigned:
            return QString::number(value.get<quint64>());
        case Json::value_t::number_float:
            return shortestReal(value.get<double>());
        case Json::value_t::string:
            return toQString(value.get_ref<const std::string&>());
        case Json::value_t::boolean:
            return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
        case Json::value_t::null:
            return QStringLiteral("null");
        default:
            if (nestedDeeperThan(value)) return QString();
            return toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

QString display(const Json& value) {
    return asReceived(value);
}

std::optional<double> number(const Json& value) {
    if (value.is_number()) return value.get<double>();
    return std::nullopt;
}

const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    // The pointer returned below refers into object, so it holds only while object lives
    // unchanged.
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

const Json* objectMember(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v && v->is_object() ? v : nullptr;
}

std::optional<QString> string(const Json& object, const char* key) {
    const Json* v = member(object, key);
    if (!v || !v->is_string()) return std::nullopt;
    return toQString(v->get_ref<const std::string&>());
}

std::optional<qint64> integer(const Json& object, const char* key) {
    const Json* v = member(object, key);
    // True for signed and unsigned integers but not for reals, so 2.0 gives nullopt here.
    if (!v || !v->is_number_integer()) return std::nullopt;
    return v->get<qint64>();
}

std::optional<bool> boolean(const Json& object, const char* key) {
    const Json* v = member(object, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

}  // namespace json

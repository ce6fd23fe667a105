/*
 * Converts between raw HTTP data and what routes work with: text conversion, header lookup,
 * multipart splitting, reading request input and building answers. parseMultipart yields the parts
 * that Request::file searches, while the JSON readers go through Request::input. Missing or
 * unusable input comes back as an empty value, nullptr or nullopt, so the route decides how to
 * answer. The ready-made error answers all end in Response::json.
 */
#include "devserver/http.h"

namespace devserver {

// The size is passed along, so a zero byte inside the text does not cut it short; toStd does the
// same.
QString toQString(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string toStd(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

// The first matching header wins. An absent header and an empty one both give an empty result.
QByteArray headerValue(const HeaderList& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

namespace {

// The value of one parameter of a header such as
// `form-data; name="image"; filename="a.png"`.
QByteArray headerParameter(const QByteArray& header, const QByteArray& parameter) {
    for (QByteArray piece : header.split(';')) {
        piece = piece.trimmed();
        const qsizetype eq = piece.indexOf('=');
        // Skips pieces without a name before the equals sign, such as the leading "form-data".
        if (eq <= 0) continue;
        if (piece.left(eq).trimmed().compare(parameter, Qt::CaseInsensitive) != 0) continue;
        QByteArray value = piece.mid(eq + 1).trimmed();
        // The size check keeps a lone quote from being treated as both the opening and the closing
        // one.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

}  // namespace

// All or nothing: a missing boundary or a broken part gives an empty list, even when earlier parts
// were read. A body with only the closing delimiter gives an empty list too.
QList<FormPart> parseMultipart(const QByteArray& contentType, const QByteArray& body) {
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty()) return {};
    const QByteArray delimiter = "--" + boundary;

    QList<FormPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0) return {};
    while (true) {
        // Each round starts with pos on a delimiter; what follows it tells the end of the body
        // from another part.
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--") break;  // closing delimiter
        if (body.mid(pos, 2) != "\r\n") return {};
        pos += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0) return {};
        // The line break before a delimiter is part of the search, so it is not counted as data.
        // Starting right after the blank line lets an empty part match at once.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0) return {};

        FormPart part;
        // Splitting at the newline leaves a carriage return on the lines, which trimmed() removes
        // from the value.
        for (const QByteArray& line : body.mid(pos, headEnd - pos).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray key = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (key.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
                part.name = headerParameter(value, "name");
                part.fileName = headerParameter(value, "filename");
            } else if (key.compare("Content-Type", Qt::CaseInsensitive) == 0) {
                part.contentType = value;
            }
        }
        // With headEnd at 100 and next at 150, the data starts at 104 and is 46 bytes long.
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Steps over the line break so that pos is on the delimiter again, as the top of the loop
        // expects.
        pos = next + 2;
    }
    return parts;
}

// A missing parameter reads as empty text, which fails to convert just like letters or an
// overflowing number.
std::optional<qint64> Request::intParam(const QString& name) const {
    bool ok = false;
    const qint64 value = params.value(name).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// A key sent as null gives a pointer to a null value, while an absent key gives nullptr. The
// pointer leads into this request's json and must not outlive it.
const Json* Request::input(const char* key) const {
    if (!json.is_object()) return nullptr;
    const auto it = json.find(key);
    if (it == json.end()) return nullptr;
    return &*it;
}

// Numbers are not converted: 5 gives nullopt, "5" gives the text.
std::optional<QString> Request::string(const char* key) const {
    const Json* value = input(key);
    if (!value || !value->is_string()) return std::nullopt;
    return toQString(value->get<std::string>());
}

const FormPart* Request::file(const QByteArray& name) const {
    for (const FormPart& part : parts) {
        // A plain text field of the same name is passed over.
        if (part.isFile() && part.name == name) return &part;
    }
    return nullptr;
}

Response Response::json(const Json& body, int status) {
    Response r;
    r.status = status;
    const std::string text = body.dump();
    r.body = QByteArray(text.data(), qsizetype(text.size()));
    return r;
}

Response Response::bytes(const QByteArray& body, const QByteArray& contentType, int status) {
    Response r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

Response Response::message(int status, const QString& text) {
    return json(Json{{"message", toStd(text)}}, status);
}

Response Response::unauthenticated() {
    return message(401, QStringLiteral("Unauthenticated."));
}

Response Response::notFound() {
    return message(404, QStringLiteral("Not found."));
}

void ValidationErrors::add(const char* field, const QString& text) {
    // The first text for a field turns its null entry into a list; later ones are appended in
    // order.
    m_errors[field].push_back(toStd(text));
}

Response ValidationErrors::response() const {
    std::string first = "The given data was invalid.";
    // The top-level message repeats the first text of the first field in m_errors; the general
    // sentence stays only when nothing was added.
    if (!m_errors.empty()) first = m_errors.begin()->front().get<std::string>();
    Json body;
    body["message"] = first;
    body["errors"] = m_errors;
    return Response::json(body, 422);
}

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 409:
            return "Conflict";
        case 422:
            return "Unprocessable Content";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            // Codes not listed still get a phrase: 302 gives "OK" and 418 gives "Error".
            return status < 400 ? "OK" : "Error";
    }
}

}  // namespace devserver

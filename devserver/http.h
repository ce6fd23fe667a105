#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <optional>

namespace devserver {

// Bodies keep their key order and tell integers from reals, as the application's own do.
using Json = nlohmann::ordered_json;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

QString toQString(const std::string& s);
std::string toStd(const QString& s);

// Case-insensitive lookup; an empty value when the header is absent.
QByteArray headerValue(const HeaderList& headers, const QByteArray& name);

// One part of a multipart/form-data body.
struct FormPart {
    QByteArray name;
    QByteArray fileName;  // empty for a text field
    QByteArray contentType;
    QByteArray data;
    bool isFile() const { return !fileName.isEmpty(); }
};

// Splits a multipart/form-data body; an empty list when the boundary is missing or the body
// does not follow it.
QList<FormPart> parseMultipart(const QByteArray& contentType, const QByteArray& body);

// A request as the routes see it: the path below "/api", its parameters, and the signed-in
// account when the request carried a valid token.
struct Request {
    QByteArray method;  // after the "_method" override of form posts
    QByteArray sentMethod;
    QString path;  // below "/api", without the query
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;
    // The decoded JSON body, or the text fields of a form; an empty object otherwise.
    Json json = Json::object();
    QList<FormPart> parts;
    QHash<QString, QString> params;  // from "<name>" segments of the route's pattern
    qint64 userId = 0;               // 0: nobody signed in
    QString token;                   // the bearer token as sent, when it was valid

    QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
    QString param(const QString& name) const { return params.value(name); }
    std::optional<qint64> intParam(const QString& name) const;

    // A field of the body, whether it came as JSON or as a text part of a form (which reads
    // as a text); nullptr when absent.
    const Json* input(const char* key) const;
    bool has(const char* key) const { return input(key) != nullptr; }
    // The field when it is a text (or a form field); nullopt otherwise.
    std::optional<QString> string(const char* key) const;
    const FormPart* file(const QByteArray& name) const;
};

struct Response {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    HeaderList headers;

    static Response json(const Json& body, int status = 200);
    static Response bytes(const QByteArray& body, const QByteArray& contentType, int status = 200);
    static Response message(int status, const QString& text);
    static Response unauthenticated();
    static Response notFound();
};

// The 422 answer: {"message": the first text, "errors": {field: [texts]}} with the fields
// in the order they were rejected.
class ValidationErrors {
public:
    void add(const char* field, const QString& text);
    bool empty() const { return m_errors.empty(); }
    bool has(const char* field) const { return m_errors.contains(field); }
    Response response() const;

private:
    Json m_errors = Json::object();
};

QByteArray reasonPhrase(int status);

}  // namespace devserver

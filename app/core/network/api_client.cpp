#include "core/network/api_client.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QPointer>

#include <utility>

#include "core/constants/constants.h"
#include "core/network/network_module.h"

Q_LOGGING_CATEGORY(lcApi, "davavi.api")

namespace {

std::chrono::milliseconds g_connectTimeout{30000};
std::chrono::milliseconds g_receiveTimeout{30000};

const char* typeName(ApiException::Type type) {
    switch (type) {
    case ApiException::Type::BadResponse: return "bad response";
    case ApiException::Type::ConnectionError: return "connection error";
    case ApiException::Type::ConnectionTimeout: return "connection timeout";
    case ApiException::Type::ReceiveTimeout: return "receive timeout";
    case ApiException::Type::Cancel: return "request cancelled";
    case ApiException::Type::Unknown: break;
    }
    return "unknown";
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

Json decodeBody(const QByteArray& contentType, const QByteArray& bytes) {
    if (bytes.isEmpty()) return nullptr;
    if (QString::fromUtf8(contentType).contains(QLatin1String("json"), Qt::CaseInsensitive)) {
        if (auto parsed = json::parse(bytes)) return std::move(*parsed);
    }
    return Json(bytes.toStdString());
}

}  // namespace

ApiException::ApiException(Type type, QString message, std::optional<ApiResponse> response)
    : m_type(type), m_message(std::move(message)), m_response(std::move(response)) {
    m_what = description().toUtf8();
}

QString ApiException::description() const {
    return QStringLiteral("ApiException [%1]: %2").arg(QLatin1String(typeName(m_type)), m_message);
}

QString describeFailure(const std::exception& failure) {
    if (const auto* api = dynamic_cast<const ApiException*>(&failure)) return api->description();
    return QString::fromUtf8(failure.what());
}

QString describeFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return describeFailure(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void FormData::addFile(const QString& name, const QString& path, const QString& fileName) {
    const QString sentName = fileName.isEmpty() ? QFileInfo(path).fileName() : fileName;
    m_files.append({name, path, sentName, contentTypeFor(sentName)});
}

QString FormData::contentTypeFor(const QString& fileName) {
    static const QMimeDatabase mimeTypes;
    const QMimeType type = mimeTypes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream");
}

struct ApiClient::Body {
    enum class Kind { None, Json, Form } kind = Kind::None;
    Json json;
    FormData form;
};

ApiClient::ApiClient() = default;

ApiClient::~ApiClient() = default;

network_module::HttpSession* ApiClient::session() {
    if (!m_session) {
        if (const network_module::Functions* network = network_module::functions())
            m_session = network->createHttpSession(this);
    }
    return m_session;
}

void ApiClient::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive) {
    g_connectTimeout = connect;
    g_receiveTimeout = receive;
}

QUrl ApiClient::resolve(const QString& path) {
    QString full = (path.startsWith(QLatin1String("http:")) || path.startsWith(QLatin1String("https:")))
                       ? path
                       : ApiConstants::apiBaseUrl() + path;
    const int schemeEnd = full.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        QString rest = full.mid(schemeEnd + 3);
        while (rest.contains(QLatin1String("//"))) rest.replace(QLatin1String("//"), QLatin1String("/"));
        full = full.left(schemeEnd + 3) + rest;
    }
    return QUrl(full);
}

QCoro::Task<ApiResponse> ApiClient::get(QString path) {
    const QByteArray method("GET");
    const std::shared_ptr<Body> body = std::make_shared<Body>();
    co_return co_await send(method, std::move(path), body);
}

QCoro::Task<ApiResponse> ApiClient::post(QString path) {
    const QByteArray method("POST");
    const std::shared_ptr<Body> body = std::make_shared<Body>();
    co_return co_await send(method, std::move(path), body);
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, Json data) {
    auto body = std::make_shared<Body>();
    body->kind = Body::Kind::Json;
    body->json = std::move(data);
    const QByteArray method("POST");
    co_return co_await send(method, std::move(path), body);
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, FormData data) {
    auto body = std::make_shared<Body>();
    body->kind = Body::Kind::Form;
    body->form = std::move(data);
    const QByteArray method("POST");
    co_return co_await send(method, std::move(path), body);
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, Json data) {
    auto body = std::make_shared<Body>();
    body->kind = Body::Kind::Json;
    body->json = std::move(data);
    const QByteArray method("PUT");
    co_return co_await send(method, std::move(path), body);
}

QCoro::Task<ApiResponse> ApiClient::delete_(QString path) {
    const QByteArray method("DELETE");
    const std::shared_ptr<Body> body = std::make_shared<Body>();
    co_return co_await send(method, std::move(path), body);
}

QCoro::Task<void> ApiClient::setToken(QString token) {
    co_await m_storage.write(QStringLiteral("auth_token"), token);
}

QCoro::Task<void> ApiClient::clearToken() { co_await m_storage.delete_(QStringLiteral("auth_token")); }

static QCoro::Task<void> forgetSignIn(SecureStorage storage) {
    // Not awaited by the failing call: the deletions run on while the caller reports the 401.
    try {
        co_await storage.delete_(QStringLiteral("auth_token"));
        co_await storage.delete_(QStringLiteral("user_data"));
    } catch (const std::exception& e) {
        qCWarning(lcApi).noquote() << "⚠️ Could not forget the sign-in after a 401:" << e.what();
    }
}

QCoro::Task<ApiResponse> ApiClient::send(QByteArray method, QString path, std::shared_ptr<Body> body) {
    const QUrl base(ApiConstants::apiBaseUrl());
    if (!ApiConstants::isAllowedBaseUrl(base))
        throw ApiException(ApiException::Type::Unknown,
                           QStringLiteral("the backend address %1 is not https").arg(base.toString()));

    QUrl url = resolve(path);
    QPointer<network_module::HttpSession> http = session();
    if (!http)
        throw ApiException(ApiException::Type::ConnectionError,
                           QStringLiteral("the network library cannot be loaded"));
    using network_module::HttpAnswer;
    using network_module::HttpRequest;
    for (int hop = 0;; ++hop) {
        std::optional<QString> token;
        try {
            token = co_await m_storage.read(QStringLiteral("auth_token"));
        } catch (const std::exception& e) {
            throw ApiException(ApiException::Type::Unknown,
                               QStringLiteral("secure storage failed: %1").arg(QString::fromUtf8(e.what())));
        }
        if (!http) throw ApiException(ApiException::Type::Cancel, QStringLiteral("the client is gone"));

        HttpRequest request;
        request.method = method;
        request.url = url;
        request.headers.emplaceBack("Accept", "application/json");
        if (body->kind != Body::Kind::Form) request.headers.emplaceBack("Content-Type", "application/json");
        // The token is a credential of the backend's own origin only.
        if (token && sameOrigin(url, base)) request.headers.emplaceBack("Authorization", "Bearer " + token->toUtf8());
        if (body->kind == Body::Kind::Json) {
            request.body = HttpRequest::Body::Bytes;
            request.bytes = json::dump(body->json);
        } else if (body->kind == Body::Kind::Form) {
            request.body = HttpRequest::Body::Form;
            request.form = body->form;
        }
        request.connectTimeout = g_connectTimeout;
        request.receiveTimeout = g_receiveTimeout;

        auto sending = http->send(std::move(request));
        const HttpAnswer answer = co_await std::move(sending);
        switch (answer.outcome) {
        case HttpAnswer::Outcome::Answered:
            break;
        case HttpAnswer::Outcome::UnreadableFile:
            throw ApiException(ApiException::Type::Unknown, QStringLiteral("cannot read %1").arg(answer.error));
        case HttpAnswer::Outcome::ConnectTimeout:
            throw ApiException(ApiException::Type::ConnectionTimeout,
                               QStringLiteral("connecting to %1 took longer than %2 ms")
                                   .arg(url.toString()).arg(g_connectTimeout.count()));
        case HttpAnswer::Outcome::ReceiveTimeout:
            throw ApiException(ApiException::Type::ReceiveTimeout,
                               QStringLiteral("no answer from %1 within %2 ms")
                                   .arg(url.toString()).arg(g_receiveTimeout.count()));
        case HttpAnswer::Outcome::Cancelled:
            throw ApiException(ApiException::Type::Cancel, answer.error);
        case HttpAnswer::Outcome::ConnectionError:
            throw ApiException(ApiException::Type::ConnectionError, answer.error);
        }
        const int status = answer.status;

        if (status >= 300 && status < 400 && answer.location) {
            if (hop >= maxRedirects)
                throw ApiException(ApiException::Type::Unknown,
                                   QStringLiteral("more than %1 redirects").arg(maxRedirects));
            url = url.resolved(QUrl::fromEncoded(*answer.location));
            if (status == 301 || status == 302 || status == 303) {
                if (method != "GET") method = "GET";
                body = std::make_shared<Body>();
            }
            continue;
        }

        ApiResponse response{status, decodeBody(answer.contentType, answer.body)};
        if (status >= 200 && status < 300) co_return response;
        if (status == 401) forgetSignIn(m_storage);
        throw ApiException(ApiException::Type::BadResponse,
                           QStringLiteral("the request to %1 failed with status code %2")
                               .arg(url.path()).arg(status),
                           std::move(response));
    }
}

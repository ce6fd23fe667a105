#include "core/network/api_client.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <QCoroSignal>

#include <utility>

#include <engine/messenger.h>

#include "core/constants/constants.h"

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

Json decodeBody(QNetworkReply* reply, const QByteArray& bytes) {
    if (bytes.isEmpty()) return nullptr;
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    if (type.contains(QLatin1String("json"), Qt::CaseInsensitive)) {
        if (auto parsed = json::parse(bytes)) return std::move(*parsed);
    }
    return Json(bytes.toStdString());
}

// The failures of the connection itself (it could not be made, it broke, a proxy failed,
// the answer could not be read), as opposed to an answer whose status says no.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return (code > 0 && code < 200) || error == QNetworkReply::ProtocolFailure;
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

ApiClient::ApiClient() : m_http(new QNetworkAccessManager(this)) {
    // Keep-alive is the manager's default; redirects are followed by send() itself so the
    // bearer token never travels to another origin.
    m_http->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ApiClient::~ApiClient() = default;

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
    QPointer<QNetworkAccessManager> http = m_http;
    for (int hop = 0;; ++hop) {
        std::optional<QString> token;
        try {
            token = co_await m_storage.read(QStringLiteral("auth_token"));
        } catch (const std::exception& e) {
            throw ApiException(ApiException::Type::Unknown,
                               QStringLiteral("secure storage failed: %1").arg(QString::fromUtf8(e.what())));
        }
        if (!http) throw ApiException(ApiException::Type::Cancel, QStringLiteral("the client is gone"));

        QNetworkRequest request(url);
        request.setRawHeader("Accept", "application/json");
        if (body->kind != Body::Kind::Form) request.setRawHeader("Content-Type", "application/json");
        // The token is a credential of the backend's own origin only.
        if (token && sameOrigin(url, base)) request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        request.setTransferTimeout(0);

        QNetworkReply* reply = nullptr;
        QHttpMultiPart* multipart = nullptr;
        if (body->kind == Body::Kind::Json) {
            reply = http->sendCustomRequest(request, method, json::dump(body->json));
        } else if (body->kind == Body::Kind::Form) {
            multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            for (const auto& field : body->form.fields()) {
                QHttpPart part;
                part.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QStringLiteral("form-data; name=\"%1\"").arg(field.name));
                part.setBody(field.value.toUtf8());
                multipart->append(part);
            }
            for (const auto& file : body->form.files()) {
                auto* device = new QFile(file.path, multipart);
                if (!device->open(QIODevice::ReadOnly)) {
                    delete multipart;
                    throw ApiException(ApiException::Type::Unknown,
                                       QStringLiteral("cannot read %1").arg(file.path));
                }
                QHttpPart part;
                part.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(file.name, file.fileName));
                part.setHeader(QNetworkRequest::ContentTypeHeader, file.contentType);
                part.setBodyDevice(device);
                multipart->append(part);
            }
            reply = http->sendCustomRequest(request, method, multipart);
            multipart->setParent(reply);
        } else {
            reply = http->sendCustomRequest(request, method, QByteArray());
        }

        // Connecting and waiting for the answer are timed apart. The network layer does not
        // report when its connection is up, so a plain TCP probe to the same host tells when
        // the host took a connection. Sending a body is never timed (a photo to a slow link
        // takes what it takes): the receive timer runs from the moment the request is out,
        // restarted by every piece of the answer. A host that answered recently is on a
        // kept-alive connection.
        enum class Expired { None, Connect, Receive } expired = Expired::None;
        QTimer connectTimer, receiveTimer;
        connectTimer.setSingleShot(true);
        receiveTimer.setSingleShot(true);
        QObject::connect(&connectTimer, &QTimer::timeout, reply, [&] {
            expired = Expired::Connect;
            reply->abort();
        });
        QObject::connect(&receiveTimer, &QTimer::timeout, reply, [&] {
            expired = Expired::Receive;
            reply->abort();
        });
        bool requestSent = body->kind == Body::Kind::None;
        auto connected = [&] {
            connectTimer.stop();
            if (requestSent && !receiveTimer.isActive()) receiveTimer.start(g_receiveTimeout);
        };
        auto received = [&] {
            connectTimer.stop();
            receiveTimer.start(g_receiveTimeout);
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, received);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, received);
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                         [&](qint64 sent, qint64 total) {
                             if (sent > 0) connectTimer.stop();
                             if (requestSent || total <= 0 || sent < total) return;
                             requestSent = true;
                             connected();
                         });
        const QString origin = url.scheme() + QStringLiteral("://") + url.authority();
        QTcpSocket probe;
        if (m_recentOrigins.contains(origin)) {
            connected();
        } else {
            QObject::connect(&probe, &QTcpSocket::connected, reply, [&] {
                probe.abort();
                if (connectTimer.isActive()) connected();
            });
            probe.connectToHost(url.host(), quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80)));
            connectTimer.start(g_connectTimeout);
        }

        if (!reply->isFinished()) co_await qCoro(reply, &QNetworkReply::finished);
        connectTimer.stop();
        receiveTimer.stop();
        probe.abort();
        reply->deleteLater();

        if (expired == Expired::Connect)
            throw ApiException(ApiException::Type::ConnectionTimeout,
                               QStringLiteral("connecting to %1 took longer than %2 ms")
                                   .arg(url.toString()).arg(g_connectTimeout.count()));
        if (expired == Expired::Receive)
            throw ApiException(ApiException::Type::ReceiveTimeout,
                               QStringLiteral("no answer from %1 within %2 ms")
                                   .arg(url.toString()).arg(g_receiveTimeout.count()));

        const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusAttr.isValid()) {
            const auto error = reply->error();
            const auto type = error == QNetworkReply::OperationCanceledError ? ApiException::Type::Cancel
                                                                             : ApiException::Type::ConnectionError;
            throw ApiException(type, reply->errorString());
        }
        // A connection that broke in the middle of the answer (a body shorter than its
        // Content-Length, then a close) has a status, but what came is not the answer.
        if (isTransportFailure(reply->error())) {
            const auto type = reply->error() == QNetworkReply::OperationCanceledError
                                  ? ApiException::Type::Cancel
                                  : ApiException::Type::ConnectionError;
            throw ApiException(type, reply->errorString());
        }
        const int status = statusAttr.toInt();
        const QByteArray bytes = reply->readAll();
        m_recentOrigins.insert(origin);

        if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
            if (hop >= maxRedirects)
                throw ApiException(ApiException::Type::Unknown,
                                   QStringLiteral("more than %1 redirects").arg(maxRedirects));
            url = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            if (status == 301 || status == 302 || status == 303) {
                if (method != "GET") method = "GET";
                body = std::make_shared<Body>();
            }
            continue;
        }

        ApiResponse response{status, decodeBody(reply, bytes)};
        if (status >= 200 && status < 300) co_return response;
        if (status == 401) forgetSignIn(m_storage);
        throw ApiException(ApiException::Type::BadResponse,
                           QStringLiteral("the request to %1 failed with status code %2")
                               .arg(url.path()).arg(status),
                           std::move(response));
    }
}

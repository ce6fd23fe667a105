#include "core/network/api_client.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QPointer>

#include <utility>

#include "core/constants/constants.h"
#include "core/network/network_module.h"
#include "core/services/stored_sign_in.h"
#include "core/services/ui_texts.h"
#include "l10n/app_localizations.h"

Q_LOGGING_CATEGORY(lcApi, "davavi.api")

namespace {

std::chrono::milliseconds g_connectTimeout{30000};
std::chrono::milliseconds g_receiveTimeout{30000};
std::chrono::milliseconds g_deadline{120000};

const char* typeName(ApiException::Type type) {
    switch (type) {
        case ApiException::Type::BadResponse:
            return "bad response";
        case ApiException::Type::ConnectionError:
            return "connection error";
        case ApiException::Type::ConnectionTimeout:
            return "connection timeout";
        case ApiException::Type::ReceiveTimeout:
            return "receive timeout";
        case ApiException::Type::Cancel:
            return "request cancelled";
        case ApiException::Type::UncertainOutcome:
            return "uncertain outcome";
        case ApiException::Type::Unknown:
            break;
    }
    return "unknown";
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
               b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// The request a failure belongs to, for the debug log: the method and the path (no query,
// which may carry what a user typed).
QString where(const QByteArray& method, const QUrl& url) {
    return QStringLiteral("%1 %2: ").arg(QString::fromLatin1(method), url.path());
}

ApiException logged(ApiException failure) {
    qCWarning(lcApi).noquote() << failure.debugText();
    return failure;
}

// The body as JSON, or as text when it is no JSON; `readable` tells which (an empty body
// is read as nothing at all).
Json decodeBody(const QByteArray& contentType, const QByteArray& bytes, bool* readable = nullptr) {
    if (readable) *readable = true;
    if (bytes.isEmpty()) return nullptr;
    if (QString::fromUtf8(contentType).contains(QLatin1String("json"), Qt::CaseInsensitive)) {
        if (auto parsed = json::parse(bytes)) return std::move(*parsed);
    }
    if (readable) *readable = false;
    return Json(bytes.toStdString());
}

const AppLocalizations& uiTexts() {
    return ui_texts::current();
}

bool isChange(const QByteArray& method) {
    return method != "GET" && method != "HEAD";
}

// A read follows every redirect that keeps it a read. A change follows a 303, which says
// the change was made and where its outcome is read, and a 307 or 308, which ask for the
// same request at another address and say it was not processed at this one. A 301 or 302
// of a change says neither: sending the change on, or turning it into a read, could report
// as done what was never stored.
bool followsRedirect(const QByteArray& method, int status) {
    if (!isChange(method))
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    return status == 303 || status == 307 || status == 308;
}

// "." and ".." in a path are steps to other paths of the backend, also percent-encoded, as
// the network layer and web servers decode them.
bool hasDotSegment(const QUrl& url) {
    const QStringList segments = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded == QLatin1String(".") || decoded == QLatin1String("..")) return true;
    }
    return false;
}

}  // namespace

namespace {

// A text of the backend's, made fit for one line of a message: blanks collapsed, cut short.
QString oneLine(const std::string& text) {
    QString line = json::toQString(text).simplified();
    constexpr qsizetype longest = 300;
    if (line.size() > longest) line = line.left(longest - 1) + QChar(0x2026);
    return line;
}

// The first text of an "errors" value: a map of field to texts (or to one text), or a list.
QString firstErrorText(const Json& errors) {
    const auto firstText = [](const Json& value) -> QString {
        if (value.is_string()) return oneLine(value.get_ref<const std::string&>());
        if (value.is_array())
            for (const Json& item : value)
                if (item.is_string()) return oneLine(item.get_ref<const std::string&>());
        return {};
    };
    if (!errors.is_object() && !errors.is_array()) return firstText(errors);
    for (const Json& value : errors) {
        const QString text = firstText(value);
        if (!text.isEmpty()) return text;
    }
    return {};
}

QString badAnswerText(const ApiResponse& response) {
    const Json& body = response.data;
    QString message;
    QString firstError;
    if (body.is_object()) {
        if (const std::optional<QString> text = json::string(body, "message"))
            message = oneLine(json::toStd(*text));
        if (const Json* errors = json::member(body, "errors")) firstError = firstErrorText(*errors);
    }
    // The backend's message often repeats the first error already.
    if (!firstError.isEmpty() && !message.contains(firstError)) {
        if (message.isEmpty())
            message = firstError;
        else
            message += (QStringLiteral(".!?:").contains(message.back()) ? QStringLiteral(" ")
                                                                        : QStringLiteral(": ")) +
                       firstError;
    }
    const AppLocalizations& texts = uiTexts();
    if (message.isEmpty()) return texts.serverAnsweredStatus(response.statusCode);
    return texts.withStatusCode(message, response.statusCode);
}

}  // namespace

ApiException::ApiException(Type type, QString detail, std::optional<ApiResponse> response,
                           bool sentSignIn)
    : m_type(type),
      m_detail(std::move(detail)),
      m_response(std::move(response)),
      m_sentSignIn(sentSignIn) {
    const AppLocalizations& texts = uiTexts();
    switch (m_type) {
        case Type::BadResponse:
            if (!m_response)
                m_description = texts.requestFailed();
            else if (m_response->statusCode == 401 && sentSignIn)
                // The backend's own words ("Unauthenticated.") do not say what to do.
                m_description = texts.withStatusCode(texts.signInEnded(), 401);
            else
                m_description = badAnswerText(*m_response);
            break;
        case Type::ConnectionError:
            m_description = texts.connectionFailed();
            break;
        case Type::ConnectionTimeout:
            m_description = texts.connectTimedOut();
            break;
        case Type::ReceiveTimeout:
            m_description = texts.noAnswerInTime();
            break;
        case Type::Cancel:
            m_description = texts.requestCancelled();
            break;
        case Type::Unknown:
            m_description = m_detail.isEmpty() ? texts.requestFailed() : m_detail;
            break;
        case Type::UncertainOutcome:
            m_description = texts.answerUnreadable();
            break;
    }
    m_what = m_description.toUtf8();
}

ApiException ApiException::saying(Type type, QString words, QString detail) {
    ApiException failure(type, std::move(detail));
    failure.m_description = std::move(words);
    failure.m_what = failure.m_description.toUtf8();
    return failure;
}

QString ApiException::description() const {
    return m_description;
}

QString ApiException::debugText() const {
    QString text =
        QStringLiteral("ApiException [%1]: %2").arg(QLatin1String(typeName(m_type)), m_detail);
    if (m_response && m_type != Type::BadResponse)
        text += QStringLiteral(" (status %1)").arg(m_response->statusCode);
    return text;
}

QString describeFailure(const std::exception& failure) {
    if (const auto* api = dynamic_cast<const ApiException*>(&failure)) return api->description();
    if (dynamic_cast<const UnreadableAnswer*>(&failure) ||
        dynamic_cast<const Json::exception*>(&failure)) {
        qCWarning(lcApi).noquote() << "An answer could not be read:" << failure.what();
        return uiTexts().answerUnreadable();
    }
    const QString text = QString::fromUtf8(failure.what());
    // Screens write the text behind their error word; it is never left empty.
    return text.trimmed().isEmpty() ? uiTexts().unknownError() : text;
}

QString describeFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return describeFailure(e);
    } catch (...) {
        return uiTexts().unknownError();
    }
}

bool isUncertainOutcome(const std::exception& failure) {
    if (const auto* api = dynamic_cast<const ApiException*>(&failure)) return api->isUncertain();
    return dynamic_cast<const UnreadableAnswer*>(&failure) ||
           dynamic_cast<const Json::exception*>(&failure);
}

bool isUncertainOutcome(const std::exception_ptr& failure) {
    if (!failure) return false;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return isUncertainOutcome(e);
    } catch (...) {
        return false;
    }
}

void FormData::addFile(const QString& name, const QString& path, const QString& fileName) {
    const QString sentName = fileName.isEmpty() ? QFileInfo(path).fileName() : fileName;
    m_files.append({name, path, sentName, contentTypeFor(sentName)});
}

QString FormData::contentTypeFor(const QString& fileName) {
    static const QMimeDatabase mimeTypes;
    const QMimeType type = mimeTypes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name()
                                               : QStringLiteral("application/octet-stream");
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

void ApiClient::setDeadline(std::chrono::milliseconds deadline) {
    g_deadline = deadline;
}

QUrl ApiClient::resolve(const QString& path) {
    QString full =
        (path.startsWith(QLatin1String("http:")) || path.startsWith(QLatin1String("https:")))
            ? path
            : ApiConstants::apiBaseUrl() + path;
    const int schemeEnd = full.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        QString rest = full.mid(schemeEnd + 3);
        while (rest.contains(QLatin1String("//")))
            rest.replace(QLatin1String("//"), QLatin1String("/"));
        full = full.left(schemeEnd + 3) + rest;
    }
    return QUrl(full);
}

QString ApiClient::uiLanguage() {
    return ui_texts::languageCode();
}

QCoro::Task<ApiResponse> ApiClient::get(QString path) {
    const QByteArray method("GET");
    const std::shared_ptr<Body> body = std::make_shared<Body>();
    co_return co_await send(method, std::move(path), body);
}

QCoro::Task<ApiResponse> ApiClient::rawPost(QString path) {
    const QByteArray method("POST");
    const std::shared_ptr<Body> body = std::make_shared<Body>();
    co_return co_await send(method, std::move(path), body);
}

QCoro::Task<ApiResponse> ApiClient::rawPost(QString path, Json data) {
    auto body = std::make_shared<Body>();
    body->kind = Body::Kind::Json;
    body->json = std::move(data);
    const QByteArray method("POST");
    co_return co_await send(method, std::move(path), body);
}

QCoro::Task<ApiResponse> ApiClient::rawPost(QString path, FormData data) {
    auto body = std::make_shared<Body>();
    body->kind = Body::Kind::Form;
    body->form = std::move(data);
    const QByteArray method("POST");
    co_return co_await send(method, std::move(path), body);
}

QCoro::Task<ApiResponse> ApiClient::rawPut(QString path, Json data) {
    auto body = std::make_shared<Body>();
    body->kind = Body::Kind::Json;
    body->json = std::move(data);
    const QByteArray method("PUT");
    co_return co_await send(method, std::move(path), body);
}

QCoro::Task<ApiResponse> ApiClient::rawDelete(QString path) {
    const QByteArray method("DELETE");
    const std::shared_ptr<Body> body = std::make_shared<Body>();
    co_return co_await send(method, std::move(path), body);
}

QCoro::Task<ChangeOutcome> ApiClient::post(QString path) {
    co_return co_await outcomeOf(rawPost(std::move(path)));
}

QCoro::Task<ChangeOutcome> ApiClient::post(QString path, Json data) {
    co_return co_await outcomeOf(rawPost(std::move(path), std::move(data)));
}

QCoro::Task<ChangeOutcome> ApiClient::post(QString path, FormData data) {
    co_return co_await outcomeOf(rawPost(std::move(path), std::move(data)));
}

QCoro::Task<ChangeOutcome> ApiClient::put(QString path, Json data) {
    co_return co_await outcomeOf(rawPut(std::move(path), std::move(data)));
}

QCoro::Task<ChangeOutcome> ApiClient::delete_(QString path) {
    co_return co_await outcomeOf(rawDelete(std::move(path)));
}

QCoro::Task<void> ApiClient::setToken(QString token) {
    co_await m_storage.write(QStringLiteral("auth_token"), token);
}

QCoro::Task<void> ApiClient::clearToken() {
    co_await m_storage.delete_(QStringLiteral("auth_token"));
}

QCoro::Task<ApiResponse> ApiClient::send(QByteArray method, QString path,
                                         std::shared_ptr<Body> body) {
    const QUrl base(ApiConstants::apiBaseUrl());
    if (!ApiConstants::isAllowedBaseUrl(base))
        throw logged(ApiException(ApiException::Type::Unknown,
                                  uiTexts().insecureBackend(base.toString(QUrl::RemoveUserInfo))));

    QUrl url = resolve(path);
    if (hasDotSegment(url))
        throw logged(ApiException::saying(
            ApiException::Type::Unknown, uiTexts().invalidRequestPath(),
            where(method, url) + QStringLiteral("a segment of the path is \".\" or \"..\"")));
    QPointer<network_module::HttpSession> http = session();
    if (!http)
        throw logged(ApiException(ApiException::Type::ConnectionError,
                                  QStringLiteral("%1 %2: the network library cannot be loaded")
                                      .arg(QString::fromLatin1(method), url.path())));
    using network_module::HttpAnswer;
    using network_module::HttpRequest;
    // Whether the call asks for a change, whatever a redirect turned it into.
    const bool change = isChange(method);
    // A 303 said the change was taken: whatever becomes of reading its outcome, it may not
    // be sent again as if it had not been.
    bool taken = false;
    for (int hop = 0;; ++hop) {
        try {
            std::optional<QString> token;
            try {
                token = co_await m_storage.read(QStringLiteral("auth_token"));
            } catch (const std::exception& e) {
                qCWarning(lcApi).noquote() << "The stored sign-in could not be read:" << e.what();
                throw ApiException(ApiException::Type::Unknown, uiTexts().storedSignInUnreadable());
            }
            if (!http)
                throw ApiException(ApiException::Type::Cancel,
                                   where(method, url) + QStringLiteral("the client is gone"));

            HttpRequest request;
            request.method = method;
            request.url = url;
            request.headers.emplaceBack("Accept", "application/json");
            if (body->kind != Body::Kind::Form)
                request.headers.emplaceBack("Content-Type", "application/json");
            // Not the operating system's locale, which the network layer would add by itself.
            request.headers.emplaceBack("Accept-Language", uiLanguage().toLatin1());
            // The token is a credential of the backend's own origin only.
            const bool sendsSignIn = token && sameOrigin(url, base);
            if (sendsSignIn)
                request.headers.emplaceBack("Authorization", "Bearer " + token->toUtf8());
            if (body->kind == Body::Kind::Json) {
                request.body = HttpRequest::Body::Bytes;
                request.bytes = json::dump(body->json);
            } else if (body->kind == Body::Kind::Form) {
                request.body = HttpRequest::Body::Form;
                request.form = body->form;
            }
            request.connectTimeout = g_connectTimeout;
            request.receiveTimeout = g_receiveTimeout;
            request.deadline = g_deadline;
            request.maxAnswerBytes = maxAnswerBytes;

            auto sending = http->send(std::move(request));
            const HttpAnswer answer = co_await std::move(sending);
            // A change that reached the backend and got no answer may have been made; one
            // whose connection (TCP or TLS) never came up, or that the backend said it never
            // processed, was not.
            const bool mayBeMade = change && answer.requestWentOut;
            switch (answer.outcome) {
                case HttpAnswer::Outcome::Answered:
                    break;
                case HttpAnswer::Outcome::UnreadableFile:
                    throw ApiException(ApiException::Type::Unknown,
                                       uiTexts().fileUnreadable(answer.error));
                case HttpAnswer::Outcome::ConnectTimeout:
                    throw ApiException(
                        mayBeMade ? ApiException::Type::UncertainOutcome
                                  : ApiException::Type::ConnectionTimeout,
                        where(method, url) + QStringLiteral("connecting took longer than %1 ms")
                                                 .arg(g_connectTimeout.count()));
                case HttpAnswer::Outcome::ReceiveTimeout: {
                    QString detail =
                        QStringLiteral("no answer within %1 ms").arg(g_receiveTimeout.count());
                    if (!answer.error.isEmpty()) detail += QStringLiteral(": ") + answer.error;
                    throw ApiException(mayBeMade ? ApiException::Type::UncertainOutcome
                                                 : ApiException::Type::ReceiveTimeout,
                                       where(method, url) + detail);
                }
                case HttpAnswer::Outcome::DeadlinePassed:
                    throw ApiException(
                        mayBeMade ? ApiException::Type::UncertainOutcome
                                  : ApiException::Type::ReceiveTimeout,
                        where(method, url) + QStringLiteral("not done within the deadline of %1 ms")
                                                 .arg(g_deadline.count()));
                case HttpAnswer::Outcome::TooLarge:
                    if (mayBeMade)
                        throw ApiException(ApiException::Type::UncertainOutcome,
                                           where(method, url) + answer.error);
                    throw ApiException::saying(ApiException::Type::Unknown,
                                               uiTexts().answerTooLarge(),
                                               where(method, url) + answer.error);
                case HttpAnswer::Outcome::Cancelled:
                    throw ApiException(ApiException::Type::Cancel,
                                       where(method, url) + answer.error);
                case HttpAnswer::Outcome::ConnectionError:
                    // The backend took the change and its answer broke off on the way.
                    if (change && answer.status >= 200 && answer.status < 300)
                        throw ApiException(ApiException::Type::UncertainOutcome,
                                           where(method, url) + answer.error,
                                           ApiResponse{answer.status, nullptr});
                    // The change reached the backend and the connection closed before any of
                    // the answer came: the backend may have made it.
                    if (mayBeMade && answer.status == 0)
                        throw ApiException(
                            ApiException::Type::UncertainOutcome,
                            where(method, url) + QStringLiteral("no answer came: ") + answer.error);
                    switch (answer.certificate) {
                        case HttpAnswer::Certificate::Accepted:
                            break;
                        case HttpAnswer::Certificate::Untrusted:
                            throw ApiException::saying(ApiException::Type::ConnectionError,
                                                       uiTexts().certificateUntrusted(),
                                                       where(method, url) + answer.error);
                        case HttpAnswer::Certificate::OtherHost:
                            throw ApiException::saying(ApiException::Type::ConnectionError,
                                                       uiTexts().certificateForOtherHost(),
                                                       where(method, url) + answer.error);
                    }
                    throw ApiException(ApiException::Type::ConnectionError,
                                       where(method, url) + answer.error);
            }
            const int status = answer.status;
            // A 303 of a change says it was taken, whatever becomes of the read it sends on to.
            if (status == 303 && isChange(method)) taken = true;

            // Sent on (post, redirect, get) or moved: the change may have been stored.
            if (isChange(method) && (status == 301 || status == 302))
                throw ApiException(
                    ApiException::Type::UncertainOutcome,
                    where(method, url) +
                        QStringLiteral("status %1, a redirect of a change").arg(status));
            if (status >= 300 && status < 400 && answer.location &&
                followsRedirect(method, status)) {
                if (hop >= maxRedirects)
                    throw ApiException(ApiException::Type::Unknown,
                                       uiTexts().tooManyRedirects(maxRedirects));
                const QUrl target = url.resolved(QUrl::fromEncoded(*answer.location));
                // The same request elsewhere: only within the origin it was sent to, so that
                // its body never leaves it. The backend has seen the request (or its body);
                // whether it kept it is not known.
                if (isChange(method) && status != 303 && !sameOrigin(target, url)) {
                    const QString detail =
                        where(method, url) +
                        QStringLiteral("status %1 to another origin, not followed").arg(status);
                    const bool bodiless = body->kind == Body::Kind::None;
                    if (answer.bodyWentOut || bodiless)
                        throw ApiException(ApiException::Type::UncertainOutcome, detail);
                    throw ApiException(ApiException::Type::BadResponse, detail,
                                       ApiResponse{status, nullptr});
                }
                // Held to the rule of the base address, for what a read brings back as well.
                if (!ApiConstants::isAllowedBaseUrl(target))
                    throw ApiException(
                        ApiException::Type::Unknown,
                        uiTexts().insecureBackend(target.toString(
                            QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)));
                url = target;
                // A 303 says the change was made and where its outcome is read: it is read, not
                // repeated. A 307 or 308 says it was not processed here: the same request, body
                // and all, goes to the new address (the token only to the backend's origin).
                if (status == 303 && method != "GET") {
                    method = "GET";
                    body = std::make_shared<Body>();
                }
                continue;
            }

            bool readable = true;
            ApiResponse response{status, decodeBody(answer.contentType, answer.body, &readable)};
            if (status >= 200 && status < 300) {
                if (change && !readable)
                    throw ApiException(
                        ApiException::Type::UncertainOutcome,
                        where(method, url) +
                            QStringLiteral("status %1, the answer is no JSON").arg(status),
                        std::move(response));
                co_return response;
            }
            // A 401 ends the session only when the sign-in it refused is still the stored one;
            // a late refusal of an earlier sign-in's request is that request's failure alone.
            bool signInEnded = false;
            if (status == 401 && sendsSignIn) signInEnded = co_await endSignInRefused(*token);
            throw ApiException(ApiException::Type::BadResponse,
                               where(method, url) + QStringLiteral("status %1").arg(status),
                               std::move(response), signInEnded);
        } catch (const ApiException& failure) {
            if (!taken || failure.isUncertain()) throw logged(failure);
            // The change was taken, and reading what it made failed.
            throw logged(ApiException(
                ApiException::Type::UncertainOutcome,
                QStringLiteral("the change was taken (303), reading its outcome failed: ") +
                    failure.debugText(),
                failure.response()));
        }
    }
}

/*
 * Answers HTTP requests from an in-memory store and can bend those answers on demand.
 * handleRequest copies a request, logs it, looks for a matching fault rule and then answers at
 * once, later or not at all. The answer itself comes from dispatch, which sends "/api" paths
 * through the router to a handler and "/storage/" paths to stored files. Whatever the outcome,
 * finish writes the result back to the log entry, found by its sequence number. Routes must be
 * registered and a seed loaded before requests can be answered usefully; the constructor does
 * both.
 */
#include "devserver/server.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace devserver {

namespace {

// Empty parts are skipped, so "/orders/", "//orders" and "/orders" all give one segment, and "/"
// gives none. Patterns and request paths both go through here, which makes a trailing slash
// irrelevant to matching.
QStringList splitPath(const QString& path) {
    return path.split('/', Qt::SkipEmptyParts);
}

// The names are upper case because Router::match compares them exactly with the methods that
// Router::add has upper-cased.
QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        case QHttpServerRequest::Method::Connect:
            return "CONNECT";
        case QHttpServerRequest::Method::Trace:
            return "TRACE";
        default:
            return "UNKNOWN";
    }
}

// Shared by the log filter and the fault rules. An empty name or "*" accepts any method, and
// otherwise case is ignored, so "post" finds "POST".
bool methodMatches(const QByteArray& wanted, const QByteArray& method) {
    return wanted.isEmpty() || wanted == "*" || wanted.compare(method, Qt::CaseInsensitive) == 0;
}

// The part of a path below "/api"; nullopt for paths outside it.
std::optional<QString> apiPath(const QString& path) {
    if (path == QLatin1String("/api")) return QStringLiteral("/");
    // The prefix includes the closing slash, so "/apiary" stays outside. Cutting four characters
    // keeps the second slash: "/api/orders" becomes "/orders".
    if (path.startsWith(QLatin1String("/api/"))) return path.mid(4);
    return std::nullopt;
}

QString withQuery(const QString& path, const QUrlQuery& query) {
    // The query stays percent-encoded, since the result also ends up in a Location header, where a
    // raw space or line break would spoil the response.
    const QString q = query.toString(QUrl::FullyEncoded);
    return q.isEmpty() ? path : path + '?' + q;
}

QByteArray serialise(const Response& response, bool close) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reasonPhrase(response.status) + "\r\n";
    // 204 and 304 responses carry no content by the HTTP rules, so both the body and the headers
    // describing it are left out. For other statuses Content-Length tells a keep-alive client
    // where this answer ends and the next begins.
    const bool noBody = response.status == 204 || response.status == 304;
    if (!noBody) {
        out += "Content-Type: " + response.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    for (const auto& [key, value] : response.headers) out += key + ": " + value + "\r\n";
    out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    out += "\r\n";
    if (!noBody) out += response.body;
    return out;
}

}  // namespace

// ---- PathPattern and Router

PathPattern::PathPattern(const QString& pattern) : m_text(pattern), m_segments(splitPath(pattern)) {
    // Counts the fixed segments, which Router::match uses to rank patterns: "/tables/<id>" has 1,
    // "/products/reorder" has 2.
    for (const QString& segment : m_segments) {
        if (!(segment.startsWith('<') && segment.endsWith('>'))) ++m_literals;
    }
}

// Compares segment by segment, with case. "/tables/<id>" against "/tables/7" yields id = "7";
// "/tables/7/close" fails on the segment count alone.
bool PathPattern::match(const QString& path, QHash<QString, QString>* params) const {
    const QStringList segments = splitPath(path);
    if (segments.size() != m_segments.size()) return false;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& want = m_segments[i];
        if (want.startsWith('<') && want.endsWith('>'))
            found.insert(want.mid(1, want.size() - 2), segments[i]);
        else if (want != segments[i])
            return false;
    }
    // Written only after a full match, so a failed attempt leaves the caller's map as it was.
    if (params) *params = found;
    return true;
}

void Router::add(const QByteArray& method, const QString& pattern, Handler handler, Access access) {
    m_routes.append(Route{method.toUpper(), PathPattern(pattern), std::move(handler), access});
}

// The returned route points into m_routes, so it must not be kept across a later add, which may
// move the list's elements.
Router::Match Router::match(const QByteArray& method, const QString& path) const {
    Match best;
    for (const Route& route : m_routes) {
        QHash<QString, QString> params;
        if (!route.pattern.match(path, &params)) continue;
        // Set before the method is compared, so that dispatchApi can tell a wrong method (405)
        // from an unknown path (404).
        best.pathKnown = true;
        if (route.method != method) continue;
        // The strict comparison keeps the earlier route when two patterns have equally many
        // literals; with ">=" the last one registered would win.
        if (!best.route || route.pattern.literalCount() > best.route->pattern.literalCount()) {
            best.route = &route;
            best.params = params;
        }
    }
    return best;
}

// ---- Fault and LoggedRequest

Fault Fault::withStatus(int status, const Json& body) {
    Fault f;
    f.status = status;
    // A null body leaves the fault's body empty, which makes handleRequest fill in its default
    // message.
    if (!body.is_null()) {
        const std::string text = body.dump();
        f.body = QByteArray(text.data(), qsizetype(text.size()));
    }
    return f;
}

Fault Fault::delayed(int ms) {
    Fault f;
    f.delayMs = ms;
    return f;
}

Fault Fault::heldAnswer() {
    Fault f;
    f.held = true;
    return f;
}

Fault Fault::lostAnswer() {
    Fault f;
    f.lose = true;
    return f;
}

// Takes effect for values above 0; with 0 the request is answered as if no fault applied.
Fault Fault::lateAnswer(int ms) {
    Fault f;
    f.lateMs = ms;
    return f;
}

Fault Fault::malformedBody() {
    Fault f;
    f.malformed = true;
    return f;
}

Fault Fault::redirected(int status) {
    Fault f;
    f.status = status;
    f.redirect = true;
    // Not empty, so that the default fault message does not replace it. The Location header is
    // added while answering, because it depends on the request.
    f.body = "{}";
    return f;
}

Fault Fault::droppedConnection() {
    Fault f;
    f.drop = true;
    return f;
}

QString LoggedRequest::pathWithoutQuery() const {
    const qsizetype q = path.indexOf('?');
    return q < 0 ? path : path.left(q);
}

Json LoggedRequest::json() const {
    // Parsing runs with exceptions turned off; a failure comes back as a discarded value, which is
    // turned into null for the caller.
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

// ---- DevServer

DevServer::DevServer(QObject* parent) : QAbstractHttpServer(parent) {
    // The handlers get the server passed in at call time and read the store then, so routes can be
    // registered before the seed is loaded. A seed that fails to load gives a warning and the
    // object is still constructed.
    registerAllRoutes(*this);
    QString error;
    if (!loadSeed(defaultSeed(), &error))
        qWarning("devserver: shipped seed: %s", qPrintable(error));
}

DevServer::~DevServer() = default;

QString DevServer::defaultSeedPath() {
    return QStringLiteral(":/devserver/seed/demo.json");
}

// Yields null when the resource cannot be opened and a discarded value when it does not parse;
// neither case is reported here, so it is left to the store's load to judge the result.
Json DevServer::defaultSeed() {
    QFile file(defaultSeedPath());
    if (!file.open(QIODevice::ReadOnly)) return Json();
    const QByteArray bytes = file.readAll();
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

bool DevServer::loadSeed(const Json& seed, QString* error) {
    return m_store.load(seed, error);
}

// The error pointer may be null. When the file cannot be opened or parsed, the store's load is not
// reached, so the current data stays in place.
bool DevServer::loadSeedFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    const Json seed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (seed.is_discarded()) {
        if (error) *error = QStringLiteral("%1 is not JSON").arg(path);
        return false;
    }
    return loadSeed(seed, error);
}

quint16 DevServer::start(quint16 port) {
    // Loopback only: the data set holds demo passwords and nothing here is hardened.
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port;
}

// Meaningful after start has succeeded; before that, or after a failed listen, the port in the
// address is 0.
QString DevServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port);
}

QString DevServer::storageBaseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/storage/").arg(m_port);
}

void DevServer::addRoute(const QByteArray& method, const QString& pattern, Handler handler,
                         Access access) {
    m_router.add(method, pattern, std::move(handler), access);
}

void DevServer::get(const QString& pattern, Handler handler, Access access) {
    addRoute("GET", pattern, std::move(handler), access);
}

void DevServer::post(const QString& pattern, Handler handler, Access access) {
    addRoute("POST", pattern, std::move(handler), access);
}

void DevServer::put(const QString& pattern, Handler handler, Access access) {
    addRoute("PUT", pattern, std::move(handler), access);
}

void DevServer::del(const QString& pattern, Handler handler, Access access) {
    addRoute("DELETE", pattern, std::move(handler), access);
}

QList<LoggedRequest> DevServer::requests(const QByteArray& method, const QString& path) const {
    const bool withQuery = path.contains('?');
    QList<LoggedRequest> found;
    for (const LoggedRequest& entry : m_log) {
        if (!methodMatches(method, entry.method)) continue;
        // The "?" in the filter decides what is compared: "/orders" finds a logged
        // "/orders?active=true", while "/orders?active=false" does not.
        if ((withQuery ? entry.path : entry.pathWithoutQuery()) != path) continue;
        found.append(entry);
    }
    return found;
}

std::optional<LoggedRequest> DevServer::lastRequest(const QByteArray& method,
                                                    const QString& path) const {
    const QList<LoggedRequest> found = requests(method, path);
    if (found.isEmpty()) return std::nullopt;
    // Entries are appended as requests arrive, so the last match is the newest.
    return found.last();
}

// The sequence counter is not reset. A request still waiting for its answer then finds no entry in
// finish, instead of writing its status into a newer request that got the same number.
void DevServer::clearLog() {
    m_log.clear();
    m_codes.clear();
}

QString DevServer::lastCode(const QString& phone) const {
    // Searches from the newest code back, so a phone that was sent several codes gets its latest.
    for (auto it = m_codes.crbegin(); it != m_codes.crend(); ++it) {
        if (it->phone == phone) return it->code;
    }
    return {};
}

void DevServer::recordIssuedCode(const OtpCode& code) {
    m_codes.append(IssuedCode{code.phone, code.code, code.expiresAt});
    emit otpIssued(code.phone, code.code, code.expiresAt);
}

// Rules are tried in the order they were added, so an earlier rule that matches hides a later one
// until it is used up or cleared.
void DevServer::injectFault(const QByteArray& method, const QString& pathPattern,
                            const Fault& fault) {
    m_faults.append(FaultRule{method, PathPattern(pathPattern), fault});
}

void DevServer::clearFaults() {
    m_faults.clear();
}

void DevServer::releaseHeldAnswers() {
    // The list is emptied before the answers run. Answering runs handlers and emits signals, and a
    // slot that leads to another held answer would otherwise change the list during the loop; such
    // an answer waits for the next release.
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const std::function<void()>& answer : held) answer();
}

std::optional<Fault> DevServer::takeFault(const QByteArray& method, const QString& path) {
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (!methodMatches(it->method, method) || !it->pattern.match(path)) continue;
        // Copied first, because the rule may be erased on the next line. With times = 2 the first
        // request lowers it to 1 and the second to 0, which removes the rule; a value of -1 is not
        // counted down.
        const Fault fault = it->fault;
        if (it->fault.times > 0 && --it->fault.times == 0) m_faults.erase(it);
        return fault;
    }
    return std::nullopt;
}

bool DevServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Everything the answer needs is copied now: the server reuses the request object for
    // the next request on the connection, and a delayed answer outlives this call.
    Incoming in;
    in.method = methodName(request.method());
    in.path = request.url().path();
    in.query = QUrlQuery(request.url());
    in.headers = request.headers();
    in.body = request.body();

    // Paths outside "/api" are logged and matched against faults in full, so a fault for a picture
    // needs a pattern that starts with "/storage".
    const QString relative = apiPath(in.path).value_or(in.path);
    LoggedRequest entry;
    entry.sequence = ++m_sequence;
    entry.method = in.method;
    entry.path = withQuery(relative, in.query);
    entry.target = withQuery(in.path, in.query);
    entry.headers = in.headers;
    entry.body = in.body;
    entry.receivedAt = QDateTime::currentDateTimeUtc();
    // Logged before any fault is considered, so held, lost and dropped requests appear too, with
    // status 0 until finish runs.
    m_log.append(entry);

    // The request a redirect fault sent back is answered by its route.
    const std::optional<Fault> fault = in.query.hasQueryItem(QStringLiteral("_redirected"))
                                           ? std::nullopt
                                           : takeFault(in.method, relative);
    const bool close =
        headerValue(in.headers, "Connection").compare("close", Qt::CaseInsensitive) == 0;
    const int sequence = entry.sequence;
    // Becomes null when the socket is deleted, which can happen before a delayed, late or held
    // answer is sent.
    QPointer<QTcpSocket> guard(socket);

    // What the backend answers; a status fault answers without running the route.
    auto respond = [this, in, fault] {
        Response response;
        if (fault && fault->status != 0) {
            response.status = fault->status;
            response.body = fault->body.isEmpty() ? QByteArray(R"({"message":"Injected fault."})")
                                                  : fault->body;
            if (!fault->contentType.isEmpty()) response.contentType = fault->contentType;
            if (fault->redirect) {
                // The marker makes the repeated request skip the fault lookup, without which it
                // would be redirected again. The whole path is used because the client resolves it
                // against the host: "/api/orders?active=true" is sent on to
                // "/api/orders?active=true&_redirected=1".
                QUrlQuery query = in.query;
                query.addQueryItem(QStringLiteral("_redirected"), QStringLiteral("1"));
                const QString target = withQuery(in.path, query);
                response.headers.append({QByteArray("Location"), target.toUtf8()});
            }
        } else {
            response = dispatch(in);
        }
        // Comes after the route, so its changes, status and extra headers stand. Content-Length is
        // computed from the cut text, so the client receives a complete HTTP message whose JSON
        // does not parse.
        if (fault && fault->malformed) {
            response.body = R"({"message": "cut off", "data": [{"id": 1, "na)";
            response.contentType = "application/json";
        }
        return response;
    };
    // Sends an answer made earlier, when the client is still there to read it.
    auto deliver = [this, guard, close, sequence](const Response& response) {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
            finish(sequence, 0, true);  // the client gave up meanwhile
            return;
        }
        guard->write(serialise(response, close));
        // disconnectFromHost waits until the pending bytes are written, so the answer still goes
        // out before the connection closes.
        if (close) guard->disconnectFromHost();
        finish(sequence, response.status, false);
    };

    if (fault && fault->lose) {
        // Called for its effect on the store; the response is discarded on purpose. As this case
        // is checked first, it takes precedence over late, held, delayed and dropped.
        respond();
        if (guard) guard->disconnectFromHost();
        finish(sequence, 0, true);
        return true;
    }
    if (fault && fault->lateMs > 0) {
        const Response response = respond();
        // The response is already made, so only the sending waits. Passing the server as context
        // cancels the timer if the server is destroyed first.
        QTimer::singleShot(fault->lateMs, this, [deliver, response] { deliver(response); });
        return true;
    }

    // A delayed or held answer runs the route only when it is sent, and not at all once the
    // client has gone.
    auto answer = [this, guard, fault, sequence, respond, deliver] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
            finish(sequence, 0, true);
            return;
        }
        if (fault && fault->drop) {
            // abort closes at once and discards unsent data, unlike disconnectFromHost. Since this
            // check sits inside answer, a fault that also delays or holds drops the connection
            // after the wait.
            guard->abort();
            finish(sequence, 0, true);
            return;
        }
        deliver(respond());
    };

    // Holding takes precedence over a delay when a fault sets both. The stored function owns
    // copies of everything it needs except the server itself.
    if (fault && fault->held)
        m_held.append(answer);
    else if (fault && fault->delayMs > 0)
        QTimer::singleShot(fault->delayMs, this, answer);
    else
        answer();
    // Tells QAbstractHttpServer that the request was taken, even when its answer is still to come;
    // false would pass it on to missingHandler.
    return true;
}

void DevServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Not reached: handleRequest answers everything, unknown paths with 404.
    socket->write(serialise(Response::notFound(), false));
}

void DevServer::finish(int sequence, int status, bool dropped) {
    // Searches from the newest entry, as the request being finished is usually near the end. If
    // clearLog has removed the entry, nothing is updated and requestFinished is not emitted.
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it) {
        if (it->sequence != sequence) continue;
        it->status = status;
        it->dropped = dropped;
        emit requestFinished(*it);
        return;
    }
}

Response DevServer::dispatch(const Incoming& in) {
    if (const auto path = apiPath(in.path)) return dispatchApi(in, *path);
    if (in.path.startsWith(QLatin1String("/storage/")))
        return serveStorage(in, in.path.mid(int(qstrlen("/storage/"))));
    return Response::notFound();
}

Response DevServer::serveStorage(const Incoming& in, const QString& path) {
    if (in.method != "GET" && in.method != "HEAD")
        return Response::message(405, QStringLiteral("Method not allowed."));
    // Files are looked up by the path below "/storage/", so "/storage/products/ayran.png" asks the
    // store for "products/ayran.png".
    const std::optional<StoredFile> file = m_store.file(path);
    if (!file) return Response::notFound();
    Response response = Response::bytes(file->data, file->contentType);
    if (in.method == "HEAD") response.body.clear();
    return response;
}

// Works in a fixed order: read the body, settle the method, find the route, identify the account,
// check access, run the handler. A body that is not valid JSON therefore gives 400 even for an
// unknown path or a request without a token.
Response DevServer::dispatchApi(const Incoming& in, const QString& path) {
    Request request;
    request.sentMethod = in.method;
    request.method = in.method;
    request.path = path;
    request.query = in.query;
    request.headers = in.headers;
    request.body = in.body;

    const QByteArray contentType = headerValue(in.headers, "Content-Type");
    if (contentType.contains("multipart/form-data")) {
        request.parts = parseMultipart(contentType, in.body);
        for (const FormPart& part : request.parts) {
            // Text fields join request.json, so handlers can read a form like a JSON body, but the
            // values are strings: a field 5 arrives as "5". File parts stay in request.parts
            // alone.
            if (!part.isFile()) request.json[part.name.toStdString()] = part.data.toStdString();
        }
    } else if (contentType.contains("application/x-www-form-urlencoded")) {
        const QUrlQuery form(QString::fromUtf8(in.body));
        for (const auto& [key, value] : form.queryItems(QUrl::FullyDecoded))
            request.json[toStd(key)] = toStd(value);
    } else if (!in.body.trimmed().isEmpty()) {
        // Any other content type, or none, is read as JSON. A blank body skips this and leaves
        // request.json as it was constructed.
        const Json parsed = Json::parse(in.body.constBegin(), in.body.constEnd(), nullptr, false);
        if (parsed.is_discarded())
            return Response::message(400, QStringLiteral("The request body is not valid JSON."));
        request.json = parsed;
    }

    // Uploads cannot be sent as PUT from a form, so a POST names the method it stands for.
    if (in.method == "POST") {
        // The query is asked before the body. "POST /api/products/5?_method=put" is routed as PUT,
        // while sentMethod and the log keep POST, so faults must be set for POST as well.
        QString override = in.query.queryItemValue(QStringLiteral("_method"));
        if (override.isEmpty()) override = request.string("_method").value_or(QString());
        if (!override.isEmpty()) request.method = override.toUpper().toLatin1();
    }

    const Router::Match match = m_router.match(request.method, path);
    if (!match.route) {
        if (match.pathKnown) return Response::message(405, QStringLiteral("Method not allowed."));
        return Response::notFound();
    }
    // Copied before the handler runs, which reads its "<id>" values from here.
    request.params = match.params;

    const QByteArray authorization = headerValue(in.headers, "Authorization");
    if (authorization.startsWith("Bearer ")) {
        const QString token = QString::fromLatin1(authorization.mid(7).trimmed());
        const qint64 userId = m_store.userForToken(token);
        // User id 0 stands for nobody signed in. A record without "is_active" counts as active; an
        // unknown token or inactive account leaves the id at 0, so a public route still runs and a
        // staff route is refused below.
        const Json* account = userId ? m_store.user(userId) : nullptr;
        if (account && account->value("is_active", true)) {
            request.userId = userId;
            request.token = token;
        }
    }
    if (match.route->access == Access::Staff && request.userId == 0)
        return Response::unauthenticated();

    try {
        return match.route->handler(*this, request);
    } catch (const std::exception& e) {
        // A route that trips over an unexpected record shape answers like a crashed backend.
        qWarning("devserver: %s %s: %s", in.method.constData(), qPrintable(path), e.what());
        // Returned like any other response, so a malformed or late fault still applies and the log
        // shows status 500.
        return Response::message(500, QStringLiteral("Server Error"));
    }
}

}  // namespace devserver

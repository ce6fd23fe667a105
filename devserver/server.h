#pragma once

#include "devserver/data_store.h"
#include "devserver/http.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QTcpSocket;

namespace devserver {

class DevServer;

// Who may call a route: anyone, or only a request with a valid bearer token. Public routes
// still see the signed-in account when a valid token comes along.
enum class Access { Public, Staff };

// A path pattern such as "/tables/<id>": literal segments match themselves, "<name>"
// matches any one segment and hands it over as a parameter.
class PathPattern {
public:
    explicit PathPattern(const QString& pattern = {});
    bool match(const QString& path, QHash<QString, QString>* params = nullptr) const;
    int literalCount() const { return m_literals; }
    const QString& text() const { return m_text; }

private:
    QString m_text;
    QStringList m_segments;
    int m_literals = 0;
};

class Router {
public:
    using Handler = std::function<Response(DevServer&, const Request&)>;

    struct Route {
        QByteArray method;
        PathPattern pattern;
        Handler handler;
        Access access;
    };

    struct Match {
        const Route* route = nullptr;
        QHash<QString, QString> params;
        bool pathKnown = false;  // some route has this path, perhaps for another method
    };

    void add(const QByteArray& method, const QString& pattern, Handler handler, Access access);
    // The route with the most literal segments wins, so "/products/reorder" beats
    // "/products/<id>"; among equals the first registered.
    Match match(const QByteArray& method, const QString& path) const;

private:
    QList<Route> m_routes;
};

// What a test wants to go wrong with the next answers of one route.
struct Fault {
    int status = 0;          // answer this status without running the route; 0: run the route
    QByteArray body;         // the body of that answer; empty: {"message": "Injected fault."}
    QByteArray contentType;  // of that answer; empty: application/json
    int delayMs = 0;         // wait before answering (the route runs when the wait is over)
    bool malformed = false;  // cut the body off (still sent as JSON); the route still runs
    bool drop = false;       // abort the connection without running the route
    bool held = false;       // keep the answer until releaseHeldAnswers() (the route runs then)
    // Run the route, then close the connection without a byte of its answer: the backend made
    // the change and the client never learns it.
    bool lose = false;
    // Run the route at once and send its answer this long after; the change stands even when
    // the client gives up waiting meanwhile.
    int lateMs = 0;
    int times = -1;  // matching requests it applies to; -1: until the faults are cleared
    // With a 3xx status: the answer sends the client back to the same target, marked so that
    // the repeated request is answered by the route (a backend moved behind a proxy).
    bool redirect = false;

    static Fault withStatus(int status, const Json& body = Json());
    static Fault delayed(int ms);
    static Fault malformedBody();
    static Fault droppedConnection();
    static Fault heldAnswer();
    static Fault lostAnswer();
    static Fault lateAnswer(int ms);
    static Fault redirected(int status);
};

struct LoggedRequest {
    int sequence = 0;
    QByteArray method;  // as sent (a form post with "_method=PUT" logs as POST)
    // Below "/api" and with the query ("/orders?active=true"); any other request keeps its
    // whole path ("/storage/products/ayran.png").
    QString path;
    QString target;  // the request target as sent ("/api/orders?active=true")
    HeaderList headers;
    QByteArray body;
    QDateTime receivedAt;
    int status = 0;        // 0 while unanswered, and when the connection was dropped
    bool dropped = false;  // no answer reached the client, whether or not the route ran

    QByteArray header(const QByteArray& name) const { return headerValue(headers, name); }
    QString pathWithoutQuery() const;
    Json json() const;  // the body as JSON; null when it is not JSON
};

struct IssuedCode {
    QString phone;
    QString code;
    QDateTime expiresAt;
};

// The stand-in REST backend: serves "/api/..." and "/storage/..." on 127.0.0.1 from an
// in-memory data set, and lets tests read what was sent and decide what goes wrong.
// Everything runs on the thread that owns it.
class DevServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    using Handler = Router::Handler;

    // Starts with the shipped demo seed and every route area registered.
    explicit DevServer(QObject* parent = nullptr);
    ~DevServer() override;

    static Json defaultSeed();
    static QString defaultSeedPath();  // a resource path
    bool loadSeed(const Json& seed, QString* error = nullptr);
    bool loadSeedFile(const QString& path, QString* error = nullptr);

    // Listens on 127.0.0.1; port 0 takes a free one. Answers the port, 0 on failure.
    quint16 start(quint16 port = 0);
    quint16 port() const { return m_port; }
    QString baseUrl() const;         // "http://127.0.0.1:<port>/api"
    QString storageBaseUrl() const;  // "http://127.0.0.1:<port>/storage/"

    DataStore& store() { return m_store; }

    void addRoute(const QByteArray& method, const QString& pattern, Handler handler,
                  Access access = Access::Staff);
    void get(const QString& pattern, Handler handler, Access access = Access::Staff);
    void post(const QString& pattern, Handler handler, Access access = Access::Staff);
    void put(const QString& pattern, Handler handler, Access access = Access::Staff);
    void del(const QString& pattern, Handler handler, Access access = Access::Staff);

    // The request log, oldest first. A filter path with a "?" compares the query too;
    // without one it compares the path alone. An empty method matches any.
    QList<LoggedRequest> requests() const { return m_log; }
    QList<LoggedRequest> requests(const QByteArray& method, const QString& path) const;
    std::optional<LoggedRequest> lastRequest(const QByteArray& method, const QString& path) const;
    void clearLog();

    // One-time codes handed out since the log was last cleared; the backend has no SMS link,
    // so this is where they go.
    QList<IssuedCode> issuedCodes() const { return m_codes; }
    QString lastCode(const QString& phone) const;  // empty when none was issued
    void recordIssuedCode(const OtpCode& code);

    // A fault for the requests whose method and path (below "/api", without the query)
    // match; the pattern may use "<name>" segments. An empty method or "*" matches any.
    // The first matching fault applies.
    void injectFault(const QByteArray& method, const QString& pathPattern, const Fault& fault);
    void clearFaults();
    // Sends the answers that a held fault keeps back, in the order they came.
    void releaseHeldAnswers();
    int heldAnswerCount() const { return int(m_held.size()); }

signals:
    void requestFinished(const devserver::LoggedRequest& request);
    void otpIssued(const QString& phone, const QString& code, const QDateTime& expiresAt);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Incoming {
        QByteArray method;
        QString path;  // the whole path, without the query
        QUrlQuery query;
        HeaderList headers;
        QByteArray body;
    };
    struct FaultRule {
        QByteArray method;
        PathPattern pattern;
        Fault fault;
    };

    std::optional<Fault> takeFault(const QByteArray& method, const QString& path);
    Response dispatch(const Incoming& in);
    Response dispatchApi(const Incoming& in, const QString& path);
    Response serveStorage(const Incoming& in, const QString& path);
    void finish(int sequence, int status, bool dropped);

    DataStore m_store;
    Router m_router;
    QList<LoggedRequest> m_log;
    QList<IssuedCode> m_codes;
    QList<FaultRule> m_faults;
    QList<std::function<void()>> m_held;
    int m_sequence = 0;
    quint16 m_port = 0;
};

// Every route area, registered in one place (routes.cpp).
void registerAllRoutes(DevServer& server);

}  // namespace devserver

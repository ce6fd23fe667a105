// What tests can make go wrong on the devserver, and what its request log keeps.

#include "devserver/fault_commands.h"
#include "devserver/server.h"
#include "devserver/test_client.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using devserver::DevServer;
using devserver::Fault;
using devserver::FaultCommand;
using devserver::Json;
using devserver::TestClient;

namespace {

// A correct sign-in, so when a test below gets something other than 200 and a token, the cause is
// the injected fault and not the credentials.
const Json kAdminLogin{{"phone", "905550000001"}, {"password", "admin123"}};

// Builds a complete HTTP/1.1 request by hand for the tests that use a bare socket. The length is
// counted in bytes of the UTF-8 text, as HTTP requires, and the target has to include /api because
// no client adds it here.
QByteArray rawPost(const QByteArray& target, const Json& body) {
    const QByteArray json = QByteArray::fromStdString(body.dump());
    return "POST " + target +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
           "Content-Length: " +
           QByteArray::number(json.size()) + "\r\n\r\n" + json;
}

}  // namespace

// Most tests inject a fault for a method and a path pattern, send a request that would otherwise
// succeed, and then check three places: the answer, the store and the request log. The store's
// token count for the administrator tells whether the sign-in route really ran. Other tests parse
// console lines into faults without a request, or check how the log is kept and filtered. Each
// test and each row has its own server, so faults and log entries start empty.
class TestDevServerFaults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statusFaultAnswersWithoutRunningTheRoute();
    void faultWithoutBodyAnswersAMessage();
    void faultAppliesTheGivenNumberOfTimes();
    void faultMatchesMethodAndPattern();
    void delayHoldsTheAnswer();
    void malformedBodyIsNotJson();
    void droppedConnectionGivesNoAnswer();
    void lostAnswerRunsTheRouteAndSendsNothing();
    void lateAnswerRunsTheRouteAtOnce_data();
    void lateAnswerRunsTheRouteAtOnce();
    void clearFaultsRestoresNormalAnswers();
    void consoleCommandsReadAsFaults_data();
    void consoleCommandsReadAsFaults();
    void consoleCommandsRefuseBadLines_data();
    void consoleCommandsRefuseBadLines();
    void maintenancePageIsServedAsHtml();

    void logKeepsPathQueryAndHeaders();
    void logFilterComparesTheQueryOnlyWhenAsked();
    void clearLogEmptiesRequestsAndCodes();

private:
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

void TestDevServerFaults::init() {
    m_server = std::make_unique<DevServer>();
    // A failure here ends init() before the client is made, and Qt Test then skips the test
    // instead of running it without one.
    QVERIFY(m_server->start() != 0);
    m_client = std::make_unique<TestClient>(*m_server);
}

void TestDevServerFaults::cleanup() {
    m_client.reset();
    m_server.reset();
}

void TestDevServerFaults::statusFaultAnswersWithoutRunningTheRoute() {
    m_server->injectFault("POST", "/login-phone",
                          Fault::withStatus(500, Json{{"message", "boom"}}));
    const auto reply = m_client->post("/login-phone", kAdminLogin);
    QCOMPARE(reply.status, 500);
    QCOMPARE(reply.json(), Json({{"message", "boom"}}));
    // The credentials were right, so a route that had run would have left a token. The count of 0
    // shows that the fault replaced the route and did not merely change its answer.
    QCOMPARE(m_server->store().tokenCount(1), 0);
    // The log records the status that was sent, even when a fault chose it.
    QCOMPARE(m_server->lastRequest("POST", "/login-phone")->status, 500);
}

// A success status is used on purpose: a client must cope with a 201 that lacks the data it
// expects. The server fills in a message of its own, so the body is still readable JSON.
void TestDevServerFaults::faultWithoutBodyAnswersAMessage() {
    m_server->injectFault("POST", "/login-phone", Fault::withStatus(201));
    const auto reply = m_client->post("/login-phone", kAdminLogin);
    QCOMPARE(reply.status, 201);
    QVERIFY(reply.json()["message"].is_string());
    QVERIFY(!reply.json().contains("token"));
}

void TestDevServerFaults::faultAppliesTheGivenNumberOfTimes() {
    Fault fault = Fault::withStatus(503);
    // The fault serves two requests and is then spent, so the third one reaches the route and
    // signs in.
    fault.times = 2;
    m_server->injectFault("POST", "/login-phone", fault);
    QCOMPARE(m_client->post("/login-phone", kAdminLogin).status, 503);
    QCOMPARE(m_client->post("/login-phone", kAdminLogin).status, 503);
    QCOMPARE(m_client->post("/login-phone", kAdminLogin).status, 200);
}

void TestDevServerFaults::faultMatchesMethodAndPattern() {
    m_server->injectFault("GET", "/storage/products/<file>", Fault::withStatus(404));
    // The star stands for any method, so GET and POST to this path both get 418. No number of
    // times is set, and the fault goes on working for each of the requests below.
    m_server->injectFault("*", "/me", Fault::withStatus(418));

    QCOMPARE(m_client->get("/storage/products/ayran.png").status, 404);
    // The pattern's literal segments must match as well, so a picture in another folder is served
    // normally.
    QCOMPARE(m_client->get("/storage/logos/demo-restoran.png").status, 200);
    QCOMPARE(m_client->get("/me").status, 418);
    QCOMPARE(m_client->post("/me").status, 418);
    // The query plays no part in matching.
    QCOMPARE(m_client->get("/me?x=1").status, 418);
    QCOMPARE(m_client->post("/login-phone", kAdminLogin).status, 200);
}

void TestDevServerFaults::delayHoldsTheAnswer() {
    m_server->injectFault("POST", "/login-phone", Fault::delayed(300));
    const auto reply = m_client->post("/login-phone", kAdminLogin);
    QCOMPARE(reply.status, 200);
    // Ten milliseconds of slack allow for timers that fire a little early; the answer must still
    // take about the 300 that were asked for.
    QVERIFY2(reply.elapsedMs >= 290, qPrintable(QString::number(reply.elapsedMs)));
    // A delay only postpones the answer. The route has run as usual and its token arrives.
    QVERIFY(reply.json()["token"].is_string());
}

void TestDevServerFaults::malformedBodyIsNotJson() {
    m_server->injectFault("POST", "/login-phone", Fault::malformedBody());
    const auto reply = m_client->post("/login-phone", kAdminLogin);
    QCOMPARE(reply.status, 200);
    // The status and the content type both promise JSON, which makes this the case that a client
    // can discover only by parsing.
    QVERIFY(reply.contentType.startsWith("application/json"));
    QVERIFY(!reply.body.isEmpty());
    // The test client gives a null value for a body it cannot parse, so null after a non-empty
    // body means broken JSON.
    QVERIFY(reply.json().is_null());
}

void TestDevServerFaults::droppedConnectionGivesNoAnswer() {
    m_server->injectFault("GET", "/me", Fault::droppedConnection());
    const auto reply = m_client->get("/me");
    QCOMPARE(reply.status, 0);
    QVERIFY(reply.error != QNetworkReply::NoError);
    // The connection has to be closed by the server, not left open until the client loses
    // patience, so a timeout counts as a failure here.
    QVERIFY(reply.error != QNetworkReply::TimeoutError);

    // The client may try a dropped request again on a new connection; each try is logged.
    const auto logged = m_server->requests("GET", "/me");
    QVERIFY(!logged.isEmpty());
    for (const auto& entry : logged) {
        QVERIFY(entry.dropped);
        // Status 0 in the log means that no answer was sent.
        QCOMPARE(entry.status, 0);
    }
}

void TestDevServerFaults::lostAnswerRunsTheRouteAndSendsNothing() {
    m_server->injectFault("POST", "/login-phone", Fault::lostAnswer());
    // A bare socket, so that nothing sends the request a second time and every byte the
    // server writes is seen.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(socket.waitForConnected(2000));
    // The target carries /api while the fault was given without it; the server matches on the path
    // after the prefix.
    socket.write(rawPost("/api/login-phone", kAdminLogin));
    // The macro keeps the event loop running while it waits for the server to close the
    // connection. Only then is it certain that no more bytes can follow, and the empty read below
    // means something.
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 3000);
    QCOMPARE(socket.readAll(), QByteArray());

    QCOMPARE(m_server->store().tokenCount(1), 1);  // the sign-in happened
    const auto logged = m_server->requests("POST", "/login-phone");
    // Exactly one entry, unlike with a dropped connection and the HTTP client, because the bare
    // socket never repeats a request.
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().dropped);
    QCOMPARE(logged.first().status, 0);
}

void TestDevServerFaults::lateAnswerRunsTheRouteAtOnce_data() {
    QTest::addColumn<bool>("clientWaits");
    QTest::newRow("client waits") << true;
    QTest::newRow("client gives up") << false;
}

// The route runs as soon as the request arrives, and only its answer is held back for 400 ms. One
// row waits for the answer; the other closes the connection first, and the change made on the
// server must stand all the same.
void TestDevServerFaults::lateAnswerRunsTheRouteAtOnce() {
    QFETCH(bool, clientWaits);
    m_server->injectFault("POST", "/login-phone", Fault::lateAnswer(400));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(socket.waitForConnected(2000));
    // Started before the request is written, so the measured time covers the whole wait.
    QElapsedTimer clock;
    clock.start();
    socket.write(rawPost("/api/login-phone", kAdminLogin));

    // The change is made before a byte of the answer leaves.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->store().tokenCount(1), 1, 300);
    QCOMPARE(socket.bytesAvailable(), 0);

    if (clientWaits) {
        QTRY_VERIFY_WITH_TIMEOUT(socket.bytesAvailable() > 0, 3000);
        // Again ten milliseconds below the nominal wait, to allow for the timer's precision.
        QVERIFY2(clock.elapsed() >= 390, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(socket.readAll().startsWith("HTTP/1.1 200"));
        // The bytes can reach this socket before the log entry has its final status, so the test
        // waits for the entry instead of reading it once.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->lastRequest("POST", "/login-phone")->status, 200, 1000);
        QVERIFY(!m_server->lastRequest("POST", "/login-phone")->dropped);
    } else {
        // Closes the connection at once, while the server is still holding the answer back.
        socket.abort();
        // The entry changes only after the server has noticed that the client is gone, hence
        // another wait.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->lastRequest("POST", "/login-phone")->dropped, 3000);
        QCOMPARE(m_server->lastRequest("POST", "/login-phone")->status, 0);
        // Giving up does not undo the sign-in: the token made at the start is still there.
        QCOMPARE(m_server->store().tokenCount(1), 1);
    }
    QCOMPARE(m_server->requests("POST", "/login-phone").size(), 1);
}

void TestDevServerFaults::clearFaultsRestoresNormalAnswers() {
    // An empty method matches any method, just as the star does.
    m_server->injectFault("", "/login-phone", Fault::withStatus(500));
    QCOMPARE(m_client->post("/login-phone", kAdminLogin).status, 500);
    m_server->clearFaults();
    QCOMPARE(m_client->post("/login-phone", kAdminLogin).status, 200);
}

void TestDevServerFaults::logKeepsPathQueryAndHeaders() {
    // Not a token the server knows, so the request ends in 401. It must be logged with its header
    // nevertheless.
    m_client->setToken(QStringLiteral("abc"));
    m_client->get("/me?active=true&page=2");

    const auto all = m_server->requests();
    QCOMPARE(all.size(), 1);
    const auto& entry = all.first();
    QCOMPARE(entry.method, QByteArray("GET"));
    // The path keeps the query and drops the /api prefix, while the target below is the request
    // line's text with both.
    QCOMPARE(entry.path, QStringLiteral("/me?active=true&page=2"));
    QCOMPARE(entry.target, QStringLiteral("/api/me?active=true&page=2"));
    QCOMPARE(entry.header("Authorization"), QByteArray("Bearer abc"));
    QCOMPARE(entry.status, 401);
    QVERIFY(entry.body.isEmpty());
}

void TestDevServerFaults::logFilterComparesTheQueryOnlyWhenAsked() {
    m_client->get("/me?active=true");
    m_client->get("/me");
    // A filter without a query finds requests with and without one, so both count. With a query in
    // the filter only the exact one is found, and an empty method stands for any method.
    QCOMPARE(m_server->requests("GET", "/me").size(), 2);
    QCOMPARE(m_server->requests("GET", "/me?active=true").size(), 1);
    QCOMPARE(m_server->requests("", "/me").size(), 2);
    QCOMPARE(m_server->requests("POST", "/me").size(), 0);
}

void TestDevServerFaults::clearLogEmptiesRequestsAndCodes() {
    m_client->post("/request-otp", Json{{"phone", "905550000002"}});
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->issuedCodes().size(), 1);
    // Fetched before the log is cleared, because the list of issued codes is empty afterwards.
    const QString code = m_server->lastCode("905550000002");

    m_server->clearLog();
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(m_server->issuedCodes().isEmpty());
    // Clearing the log does not take back the code itself.
    QCOMPARE(
        m_client->post("/verify-otp", Json{{"phone", "905550000002"}, {"code", code.toStdString()}})
            .status,
        200);
}

void TestDevServerFaults::consoleCommandsReadAsFaults_data() {
    QTest::addColumn<QString>("line");
    // Kept as an int so that the enum need not be registered as a Qt meta type; the test casts the
    // parsed kind in the same way.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("malformed");
    QTest::addColumn<bool>("lose");
    QTest::addColumn<int>("lateMs");

    const int inject = int(FaultCommand::Kind::Inject);
    // The bar separates the message from the field errors, and a colon separates a field from its
    // text. Each text ends up in a list, the same form that the real endpoints use for a 422.
    QTest::newRow("422 with message and errors")
        << "status POST /products 422 The given data was invalid. | name: Bu ad zaten var."
        << inject << QByteArray("POST") << "/products" << 422
        << QByteArray(
               R"({"message":"The given data was invalid.","errors":{"name":["Bu ad zaten var."]}})")
        << QByteArray() << false << false << 0;
    QTest::newRow("500 with a message")
        << "status put /categories/<id> 500 Server Error" << inject << QByteArray("PUT")
        << "/categories/<id>" << 500 << QByteArray(R"({"message":"Server Error"})") << QByteArray()
        << false << false << 0;
    QTest::newRow("no message") << "status * /users 503" << inject << QByteArray("*") << "/users"
                                << 503 << QByteArray(R"({"message":"Injected fault."})")
                                << QByteArray() << false << false << 0;
    // The prefix /api is taken off, so a path can be pasted as it stands in the log and still
    // match the routes.
    QTest::newRow("path copied from the log")
        << "status GET /api/qr-codes 500 x" << inject << QByteArray("GET") << "/qr-codes" << 500
        << QByteArray(R"({"message":"x"})") << QByteArray() << false << false << 0;
    // Blanks around the line and between the leading words are ignored, but the two spaces inside
    // the message have to survive. Splitting the line on blanks and joining it again would lose
    // one of them.
    QTest::newRow("spaces kept inside the message")
        << "  status POST /users  422   Telefon  kayıtlı  " << inject << QByteArray("POST")
        << "/users" << 422 << QByteArray(R"({"message":"Telefon  kayıtlı"})") << QByteArray()
        << false << false << 0;
    QTest::newRow("cut body") << "cut GET /restaurant/dashboard" << inject << QByteArray("GET")
                              << "/restaurant/dashboard" << 0 << QByteArray() << QByteArray()
                              << true << false << 0;
    // Neither the command nor the method depends on upper or lower case. The page comes with
    // status 200, so only its content type and body give it away.
    QTest::newRow("maintenance page")
        << "HTML get /users" << inject << QByteArray("GET") << "/users" << 200
        << QByteArray("<!DOCTYPE html>") << QByteArray("text/html; charset=utf-8") << false << false
        << 0;
    QTest::newRow("redirect") << "redirect PUT /restaurant/settings 301" << inject
                              << QByteArray("PUT") << "/restaurant/settings" << 301
                              << QByteArray("{}") << QByteArray() << false << false << 0;
    // A status of 0 means that the fault sets none of its own, since the route runs and only its
    // answer is lost.
    QTest::newRow("lost answer") << "lose post /orders/<id>/items" << inject << QByteArray("POST")
                                 << "/orders/<id>/items" << 0 << QByteArray() << QByteArray()
                                 << false << true << 0;
    QTest::newRow("late answer") << "late PUT /api/products/<id>/toggle-availability 30000"
                                 << inject << QByteArray("PUT")
                                 << "/products/<id>/toggle-availability" << 0 << QByteArray()
                                 << QByteArray() << false << false << 30000;
    QTest::newRow("clear") << " clear " << int(FaultCommand::Kind::Clear) << QByteArray()
                           << QString() << 0 << QByteArray() << QByteArray() << false << false << 0;
    QTest::newRow("help") << "help" << int(FaultCommand::Kind::Help) << QByteArray() << QString()
                          << 0 << QByteArray() << QByteArray() << false << false << 0;
}

void TestDevServerFaults::consoleCommandsReadAsFaults() {
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QByteArray, method);
    QFETCH(QString, pattern);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, malformed);
    QFETCH(bool, lose);
    QFETCH(int, lateMs);

    const auto parsed = devserver::parseFaultCommand(line);
    // get_if gives null when the line was understood. Otherwise it points to the parser's
    // explanation, which the next line prints as the reason for the failure.
    const QString* problem = std::get_if<QString>(&parsed);
    QVERIFY2(!problem, qPrintable(problem ? *problem : QString()));
    // std::get throws if the variant holds the text instead, so the check above has to come first.
    const auto& command = std::get<FaultCommand>(parsed);
    QCOMPARE(int(command.kind), kind);
    QCOMPARE(command.method, method);
    QCOMPARE(command.pattern, pattern);
    QCOMPARE(command.fault.status, status);
    // The page is compared by its start; a JSON body as a whole.
    if (contentType.startsWith("text/html"))
        QVERIFY(command.fault.body.startsWith(body));
    else
        QCOMPARE(command.fault.body, body);
    QCOMPARE(command.fault.contentType, contentType);
    QCOMPARE(command.fault.malformed, malformed);
    QCOMPARE(command.fault.lose, lose);
    QCOMPARE(command.fault.lateMs, lateMs);
    // Console faults carry no count: -1 is expected where faultAppliesTheGivenNumberOfTimes sets
    // 2.
    QCOMPARE(command.fault.times, -1);
}

// Each line is wrong in one way, from a missing word to a number outside its range. Commands
// without options refuse extra words instead of ignoring them, so a mistyped line does not quietly
// do something else.
void TestDevServerFaults::consoleCommandsRefuseBadLines_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("empty") << "   ";
    QTest::newRow("unknown command") << "break GET /users";
    QTest::newRow("no method") << "status";
    QTest::newRow("no path") << "cut GET";
    QTest::newRow("unknown method") << "status FETCH /users 500";
    QTest::newRow("path without slash") << "status GET users 500";
    QTest::newRow("no status code") << "status GET /users";
    QTest::newRow("status not a number") << "status GET /users abc";
    QTest::newRow("status out of range") << "status GET /users 700";
    QTest::newRow("errors without a field") << "status POST /users 422 m | Telefon kayıtlı";
    QTest::newRow("errors without a text") << "status POST /users 422 m | phone:";
    QTest::newRow("cut with more words") << "cut GET /users now";
    QTest::newRow("clear with more words") << "clear all";
    QTest::newRow("redirect without a code") << "redirect GET /users";
    QTest::newRow("redirect that is no redirect") << "redirect GET /users 200";
    QTest::newRow("lose with more words") << "lose POST /users now";
    QTest::newRow("late without a wait") << "late POST /users";
    QTest::newRow("late wait not a number") << "late POST /users soon";
    // The wait has to be more than 0 and at most 600000 ms. The row after this one is a single
    // millisecond over that limit.
    QTest::newRow("late without waiting") << "late POST /users 0";
    QTest::newRow("late past ten minutes") << "late POST /users 600001";
}

void TestDevServerFaults::consoleCommandsRefuseBadLines() {
    QFETCH(QString, line);
    const auto parsed = devserver::parseFaultCommand(line);
    QVERIFY(std::holds_alternative<QString>(parsed));
    // The text is what the person at the console gets to read, so an empty one would be no help.
    QVERIFY(!std::get<QString>(parsed).isEmpty());
}

void TestDevServerFaults::maintenancePageIsServedAsHtml() {
    const auto parsed = devserver::parseFaultCommand(QStringLiteral("html POST /login-phone"));
    const auto& command = std::get<FaultCommand>(parsed);
    // Parsing only describes the fault. Nothing changes on the server until the method, pattern
    // and fault are passed on here.
    m_server->injectFault(command.method, command.pattern, command.fault);
    const auto reply = m_client->post("/login-phone", kAdminLogin);
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.contentType.startsWith("text/html"));
    QVERIFY(reply.body.contains("<html>"));
    // The page arrives with status 200, and it is the failed parsing that tells a client this is
    // no answer from the API.
    QVERIFY(reply.json().is_null());
}

// Provides main() and the application object whose event loop the sockets, timers and waiting
// macros depend on.
QTEST_MAIN(TestDevServerFaults)
#include "tst_devserver_faults.moc"

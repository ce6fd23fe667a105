/*
 * Runs an ApiClient against scripted HTTP servers on the loopback and checks both ends: what the
 * server received and what the caller got back as an answer, an ApiException or a ChangeOutcome. A
 * test queues its replies first, then makes the call, then reads the server's request log; replies
 * are used up in the order the requests arrive. The sign-in lives in an in-memory secure store
 * that the tests also write to directly, and the UI language in a registered LocaleService. Calls
 * through ApiClientProbe surface a failure as an exception, while the client's own post, put and
 * delete_ fold it into an outcome. Base address, timeouts and registered services are global to
 * the process, so they are set anew before each test.
 */
#include <QtTest>

#include "api_client_probe.h"
#include "api_failure.h"
#include "await.h"
#include "closed_port.h"

#include "core/constants/constants.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/services/locale_service.h"
#include "core/services/stored_sign_in.h"
#include "core/storage/preferences.h"
#include "outcome_end.h"
#include "scripted_http_server.h"
#include "secure_storage/memory_store.h"

using namespace std::chrono_literals;

namespace {
using testing::await;
using testing::failureOf;

// Stands for what a reader raises when the JSON parses but has the wrong shape. Its own text names
// the field and must not reach the user: describeFailure() answers with the general sentence for
// unreadable answers instead.
UnreadableAnswer adminStyleShapeError() {
    return UnreadableAnswer("\"categories\" is string, not a list");
}

// A scripted answer sent at once and whole; without arguments, an empty 200.
ScriptedHttpServer::Reply reply() {
    return {};
}
// Delays and chunks keep their defaults here; a test that needs a slow answer sets them on the
// returned value before queueing it. Headers are a list of pairs, so they keep the order in which
// they are given.
ScriptedHttpServer::Reply reply(int status, QList<QPair<QByteArray, QByteArray>> headers,
                                QByteArray body) {
    ScriptedHttpServer::Reply r;
    r.status = status;
    r.headers = std::move(headers);
    r.body = std::move(body);
    return r;
}

// Makes `code` the UI language, as the program's language service holds it.
void useUiLanguage(const QString& code) {
    // Both the file and the loaded preferences are dropped, so the new service starts without
    // anything an earlier test or language has stored.
    QFile::remove(SharedPreferences::filePath());
    SharedPreferences::resetForTests();
    // The lambda holds its own copy of `code`, because the service stays registered after this
    // function has returned and the referenced string may be gone.
    auto service = std::make_shared<LocaleService>([code] { return code; });
    await(service->initialize());
    // Registered only once initialize() has finished, so no request meets a service without its
    // language. A test that changes the language calls getIt.reset() first, as init() has already
    // registered one for English.
    getIt.registerSingleton<LocaleService>(service);
}

// The request of one method with a JSON body (none for GET and DELETE), or a form upload.
QCoro::Task<ApiResponse> request(ApiClient& api, const QByteArray& method, const QString& path) {
    // A read uses the public get(); changes go through the probe so that their failures arrive as
    // exceptions which failureOf() can catch, not as a ChangeOutcome.
    if (method == "GET") return api.get(path);
    if (method == "DELETE") return ApiClientProbe(api).rawDelete(path);
    if (method == "PUT") return ApiClientProbe(api).rawPut(path, Json{{"name", "Çay"}});
    // "UPLOAD" is a word of these tests and no HTTP method: the server sees a POST, so tests that
    // compare the received method have to map it back.
    if (method == "UPLOAD") {
        FormData form;
        form.addField(QStringLiteral("name"), QStringLiteral("Çay"));
        return ApiClientProbe(api).rawPost(path, form);
    }
    return ApiClientProbe(api).rawPost(path, Json{{"name", "Çay"}});
}
}  // namespace

// Qt Test calls init() before and cleanup() after each test and each of its data rows, so a row
// never sees the requests or the sign-in of another. A slot whose name ends in _data only fills
// the table for the test of the same name.
class TestApiClient : public QObject {
    Q_OBJECT
    std::shared_ptr<secure_storage::MemoryStore> memory;
    std::unique_ptr<ScriptedHttpServer> server;
    std::unique_ptr<ApiClient> api;

private Q_SLOTS:
    void init() {
        // The store returned here is the one the client reads, so inserting "auth_token" or
        // "user_data" into its values signs a user in without going through the client.
        memory = secure_storage::installMemorySecureStorage();
        server = std::make_unique<ScriptedHttpServer>();
        // The port is known only once the server exists. The variable is also read after
        // construction: connectTimeout() and others change it for the client already built.
        // Nothing restores it afterwards; the next init() overwrites it.
        qputenv("DAVAVI_API_BASE_URL", server->url(QStringLiteral("/api")).toUtf8());
        // Connecting first, receiving second. The limits are static, so a test that shortens them
        // affects every client until the next init() puts these values back.
        ApiClient::setTimeouts(2000ms, 2000ms);
        api = std::make_unique<ApiClient>();
        // The descriptions below are the English ones; the other languages have a test.
        useUiLanguage(QStringLiteral("en"));
    }
    void cleanup() {
        // The client goes first, while the server and the registered services it uses still exist.
        api.reset();
        server.reset();
        getIt.reset();
    }

    // One client makes all four calls, so each header must reflect the store at the time of that
    // call and not at construction.
    void bearerTokenFollowsTheStore() {
        server->enqueue(reply());
        await(api->get(QStringLiteral("/me")));
        QVERIFY(!server->requests().last().headers.contains("authorization"));
        QCOMPARE(server->requests().last().headers.value("accept"), QByteArray("application/json"));
        QCOMPARE(server->requests().last().headers.value("content-type"),
                 QByteArray("application/json"));

        await(api->setToken(QStringLiteral("t0k")));
        server->enqueue(reply());
        await(api->get(QStringLiteral("/me")));
        QCOMPARE(server->requests().last().headers.value("authorization"),
                 QByteArray("Bearer t0k"));

        await(api->clearToken());
        server->enqueue(reply());
        await(api->get(QStringLiteral("/me")));
        QVERIFY(!server->requests().last().headers.contains("authorization"));

        // Written past setToken(), directly into the store, and still reflected in the next
        // request: the client keeps no copy of the token that would hide the change.
        memory->values.insert(QStringLiteral("auth_token"), QString());
        server->enqueue(reply());
        await(api->get(QStringLiteral("/me")));
        QCOMPARE(server->requests().last().headers.value("authorization"),
                 QByteArray("Bearer"));  // "Bearer " trimmed by the parser
        QCOMPARE(server->requests().last().target, QByteArray("/api/me"));
    }

    void unauthorizedForgetsTheSignIn() {
        memory->values.insert(QStringLiteral("auth_token"), QStringLiteral("old"));
        memory->values.insert(QStringLiteral("user_data"), QStringLiteral("{}"));
        server->enqueue(reply(401, {{"Content-Type", "application/json"}},
                              R"({"message":"Unauthenticated."})"));
        // failureOf() waits for the call to end and hands back its exception. The result is
        // checked before it is used, because a call that unexpectedly succeeds leaves nothing to
        // dereference.
        auto failure = failureOf(api->get(QStringLiteral("/orders")));
        QVERIFY(failure);
        QCOMPARE(failure->type(), ApiException::Type::BadResponse);
        QCOMPARE(failure->response()->statusCode, 401);
        QVERIFY(failure->description().contains(QLatin1String("401")));
        // The entries may be deleted after the failure has already reached the caller, so their
        // absence is polled for instead of being checked once.
        QTRY_VERIFY(!memory->values.contains(QStringLiteral("auth_token")));
        QTRY_VERIFY(!memory->values.contains(QStringLiteral("user_data")));
    }

    // An administrator's read is held; the administrator signs out and a waiter signs in
    // and works; then the old read is refused with 401. The refusal belongs to the sign-in
    // it carried: the waiter's session goes on, and the waiter's token stays. The same 401
    // to the sign-in still stored ends the session once and forgets it.
    void lateRefusalOfAnEarlierSignIn_data() {
        QTest::addColumn<bool>("signedInAgain");
        QTest::newRow("another sign-in since") << true;
        QTest::newRow("the same sign-in") << false;
    }
    void lateRefusalOfAnEarlierSignIn() {
        QFETCH(bool, signedInAgain);
        int sessionsEnded = 0;
        setRefusedSignInHandler([&sessionsEnded] { ++sessionsEnded; });
        // The handler is global and refers to a local counter. The guard is declared after the
        // counter and therefore runs before it goes away, also when a failed check returns early.
        const auto unset = qScopeGuard([] { setRefusedSignInHandler({}); });
        memory->values.insert(QStringLiteral("auth_token"), QStringLiteral("admin-token"));
        memory->values.insert(QStringLiteral("user_data"), QStringLiteral("{\"role\":\"admin\"}"));
        ScriptedHttpServer::Reply refused =
            reply(401, {{"Content-Type", "application/json"}}, R"({"message":"Unauthenticated."})");
        // Long enough for the sign-out, the new sign-in and the second request to finish while the
        // first answer is still held back.
        refused.delayBeforeHeadMs = 600;
        // The queue order matters: the held 401 belongs to the first request, the quick 200 to the
        // one the waiter makes meanwhile.
        server->enqueue(refused);
        server->enqueue(reply(200, {{"Content-Type", "application/json"}}, R"({"data":[]})"));

        QCoro::Task<ApiResponse> held = api->get(QStringLiteral("/orders?status=closed"));
        // The call is already running although nobody awaits it yet. Waiting until the server has
        // the request makes sure it carries the administrator's token; changing the sign-in
        // earlier could put the new token on it.
        QTRY_COMPARE(server->requests().size(), 1);
        if (signedInAgain) {
            await(api->clearToken());
            await(api->setToken(QStringLiteral("waiter-token")));
            memory->values.insert(QStringLiteral("user_data"),
                                  QStringLiteral("{\"role\":\"waiter\"}"));
            // Answered while the first request is still open, which shows that a held read does
            // not block later calls.
            await(api->get(QStringLiteral("/tables")));
            QCOMPARE(server->requests()[1].headers.value("authorization"),
                     QByteArray("Bearer waiter-token"));
        }
        const auto failure = failureOf(std::move(held));
        QVERIFY(failure);
        QCOMPARE(failure->response()->statusCode, 401);
        QCOMPARE(server->requests()[0].headers.value("authorization"),
                 QByteArray("Bearer admin-token"));
        // A deletion that must not happen cannot be polled for, as a polling check would pass at
        // once, so a fixed wait gives a wrong one the time to show.
        QTest::qWait(50);  // the deletions, had they started
        if (signedInAgain) {
            QCOMPARE(sessionsEnded, 0);
            // The request did carry a token, but no longer the stored one. That is what the flag
            // tells, and why the description keeps the backend's words instead of asking the
            // waiter to sign in again.
            QVERIFY(!failure->sentSignIn());
            QCOMPARE(failure->description(), QStringLiteral("Unauthenticated. (status 401)"));
            QCOMPARE(memory->values.value(QStringLiteral("auth_token")),
                     QStringLiteral("waiter-token"));
            QCOMPARE(memory->values.value(QStringLiteral("user_data")),
                     QStringLiteral("{\"role\":\"waiter\"}"));
        } else {
            // Counted rather than flagged, so that a second call of the handler for the same
            // refusal would fail too.
            QCOMPARE(sessionsEnded, 1);
            QVERIFY(failure->sentSignIn());
            QVERIFY(!memory->values.contains(QStringLiteral("auth_token")));
            QVERIFY(!memory->values.contains(QStringLiteral("user_data")));
        }
    }

    void validationFailureKeepsTheBodyInOrder() {
        server->enqueue(reply(
            422, {{"Content-Type", "application/json; charset=utf-8"}},
            R"({"message":"The given data was invalid.","errors":{"phone":["taken"],"name":["short"]}})"));
        auto failure =
            failureOf(ApiClientProbe(*api).rawPost(QStringLiteral("/register"), Json::object()));
        QVERIFY(failure && failure->response());
        const Json& body = failure->response()->data;
        // The backend sent "phone" before "name"; an object sorted by key would begin with "name".
        // The order counts because a description quotes the first error.
        QCOMPARE(body["errors"].begin().key(), std::string("phone"));
        QVERIFY(failure->description().contains(QLatin1String("422")));
        // An empty JSON object is still a body. Leaving the argument out sends none, as
        // postWithoutDataSendsNoBody() checks.
        QCOMPARE(server->requests().last().body, QByteArray("{}"));
    }

    // What a screen shows behind its error word: the status code with the backend's own
    // words when it sent any; the request itself only goes to the debug log.
    void badAnswerDescriptions_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        const QByteArray json = "application/json";
        // The first error is already contained in the message, so it is not added a second time;
        // the backend's note about further errors stays.
        QTest::newRow("message repeating the first error")
            << 422 << json
            << QByteArray(
                   "{\"message\":\"The name field is required. (and 1 more error)\","
                   R"("errors":{"name":["The name field is required."],"price":["The price must be a number."]}})")
            << "The name field is required. (and 1 more error) (status 422)";
        // The message ends with a full stop, so the first error follows after a space. In the next
        // row there is no stop and a colon joins the two.
        QTest::newRow("message and another first error")
            << 422 << json
            << QByteArray(
                   R"({"message":"The given data was invalid.","errors":{"phone":["taken"]}})")
            << "The given data was invalid. taken (status 422)";
        QTest::newRow("message without a stop")
            << 422 << json
            << QByteArray(R"({"message":"Invalid data","errors":{"phone":["taken"]}})")
            << "Invalid data: taken (status 422)";
        // Only the first text of the first field is quoted: "taken" appears, "short" does not.
        QTest::newRow("errors alone")
            << 422 << json << QByteArray(R"({"errors":{"phone":["taken","short"]}})")
            << "taken (status 422)";
        QTest::newRow("errors of one text each")
            << 422 << json << QByteArray(R"({"errors":{"phone":"taken"}})") << "taken (status 422)";
        QTest::newRow("errors as a list")
            << 400 << json << QByteArray(R"({"errors":["bad date"]})") << "bad date (status 400)";
        // Fields are passed over until one holds a text: "a" is empty and "b" holds a number, so
        // the words come from "c".
        QTest::newRow("first field without a text")
            << 422 << json << QByteArray(R"({"errors":{"a":[],"b":[3],"c":["third"]}})")
            << "third (status 422)";
        QTest::newRow("message alone")
            << 401 << json << QByteArray(R"({"message":"Unauthenticated."})")
            << "Unauthenticated. (status 401)";
        // Each run of white space becomes one space: the line break with two spaces, and the tab
        // with a space on either side. The result fits on one line.
        QTest::newRow("message over lines")
            << 500 << json << QByteArray(R"({"message":"Server\n  error\t here"})")
            << "Server error here (status 500)";
        // The 400 letters are cut to 299 and an ellipsis is added, 300 characters in all. The
        // status is appended after the cut, so it is never lost to a long message.
        QTest::newRow("message cut short")
            << 500 << json << QByteArray(R"({"message":")" + QByteArray(400, 'x') + R"("})")
            << QString(299, u'x') + QChar(0x2026) + " (status 500)";
        // Without usable words from the backend the description falls back to a sentence of the
        // client's own that names the status; the rows down to the end of the table all take this
        // path.
        QTest::newRow("empty message") << 403 << json << QByteArray(R"({"message":""})")
                                       << "the server answered with status 403";
        QTest::newRow("message not a text")
            << 500 << json << QByteArray(R"({"message":42,"errors":7})")
            << "the server answered with status 500";
        // A body that is no JSON is never quoted, so markup does not end up on the screen.
        QTest::newRow("a maintenance page")
            << 503 << QByteArray("text/html")
            << QByteArray("<html><body>Down for maintenance</body></html>")
            << "the server answered with status 503";
        QTest::newRow("a cut body") << 500 << json << QByteArray("{\"message\":\"Server err")
                                    << "the server answered with status 500";
        QTest::newRow("no body") << 404 << json << QByteArray()
                                 << "the server answered with status 404";
    }
    void badAnswerDescriptions() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        server->enqueue(reply(status, {{"Content-Type", contentType}}, body));
        // The query is there for the log check below: "abc" must not turn up in the debug text,
        // while the path must.
        auto failure = failureOf(api->get(QStringLiteral("/categories?search=abc")));
        QVERIFY(failure);
        QCOMPARE(failure->type(), ApiException::Type::BadResponse);
        // Every way to get at the text has to agree, since callers hold the failure as an
        // ApiException, as a general exception or only through what(), which gives UTF-8.
        QCOMPARE(failure->description(), description);
        QCOMPARE(failure->message(), description);
        QCOMPARE(describeFailure(*failure), description);
        QCOMPARE(QString::fromUtf8(failure->what()), description);
        // The log names the class and the request, and keeps the body and the query out.
        const QString debug = failure->debugText();
        QVERIFY2(
            debug.startsWith(QStringLiteral("ApiException [bad response]: GET /api/categories: ")),
            qPrintable(debug));
        QVERIFY(debug.contains(QString::number(status)));
        QVERIFY(!debug.contains(QStringLiteral("abc")));
        // Looks for the first 12 bytes of the body. An empty body is left out because every string
        // contains the empty string, which would fail the check for no reason.
        if (!body.isEmpty()) QVERIFY(!debug.contains(QString::fromUtf8(body.left(12))));
    }

    void otherFailuresInPlainWords() {
        // A shape error and an exception of the JSON library read the same to the user; the
        // technical text of either stays out.
        QCOMPARE(describeFailure(adminStyleShapeError()),
                 QStringLiteral("the answer could not be read"));
        QCOMPARE(describeFailure(Json::type_error::create(302, "type must be number", nullptr)),
                 QStringLiteral("the answer could not be read"));
        // An exception without a text still gives a sentence, so a screen never shows an empty
        // reason. One that has a text is quoted unchanged.
        QCOMPARE(describeFailure(std::runtime_error("")), QStringLiteral("unknown error"));
        QCOMPARE(describeFailure(std::runtime_error("the photo is too large")),
                 QStringLiteral("the photo is too large"));
        // An exception pointer can hold something that is no std::exception, here an int. It must
        // be caught as well and described in general words.
        QCOMPARE(describeFailure(std::make_exception_ptr(42)), QStringLiteral("unknown error"));
    }

    void nonJsonBodyIsHandedOverAsText() {
        server->enqueue(reply(500, {{"Content-Type", "text/html"}}, "<h1>oops</h1>"));
        auto failure = failureOf(api->get(QStringLiteral("/x")));
        QVERIFY(failure && failure->response());
        // With a body that is no JSON, data holds one JSON string with the whole text, not null.
        QCOMPARE(failure->response()->data.get<std::string>(), std::string("<h1>oops</h1>"));

        // The header promises JSON, but the text does not parse. For a read this is still a
        // completed call, so a reader has to check the type of data before indexing into it.
        server->enqueue(reply(200, {{"Content-Type", "application/json"}}, "{not json"));
        const ApiResponse broken = await(api->get(QStringLiteral("/x")));
        QVERIFY(broken.data.is_string());
    }

    // Building such an answer once overflowed the stack and took the program down with it;
    // it is handed over as text like any body that is no JSON, which readers refuse.
    void deeplyNestedAnswerIsNotJson_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("ok") << 200;
        QTest::newRow("refused") << 422;
    }
    void deeplyNestedAnswerIsNotJson() {
        QFETCH(int, status);
        // The text follows the JSON grammar; only its depth of 70000 arrays makes it unusable.
        // Both statuses are run because a success and a failure hand the data over by different
        // ways.
        const QByteArray body =
            "{\"a\":" + QByteArray(70000, '[') + QByteArray(70000, ']') + ",\"b\":0}";
        server->enqueue(reply(status, {{"Content-Type", "application/json"}}, body));
        Json data;
        if (status == 200) {
            data = await(api->get(QStringLiteral("/categories"))).data;
        } else {
            auto failure = failureOf(api->get(QStringLiteral("/categories")));
            QVERIFY(failure && failure->response());
            QCOMPARE(failure->response()->statusCode, status);
            data = failure->response()->data;
        }
        QVERIFY(data.is_string());
        // The whole text must come through: 5 bytes before the brackets, 140000 brackets and 7
        // after them make 140012. The string is read by reference, without a copy.
        QCOMPARE(data.get_ref<const std::string&>().size(), size_t(body.size()));
    }

    void realsAndIntegersSurviveTheRoundTrip() {
        server->enqueue(
            reply(200, {{"Content-Type", "application/json"}}, R"({"price":12.0,"qty":2})"));
        const ApiResponse r = await(api->get(QStringLiteral("/p")));
        // "12.0" has to stay a real number and be written back with its decimal, while "2" stays
        // an integer. A parser that turned 12.0 into 12 would change how the price is shown or
        // sent on.
        QVERIFY(r.data["price"].is_number_float());
        QCOMPARE(json::asReceived(r.data["price"]), QStringLiteral("12.0"));
        QVERIFY(r.data["qty"].is_number_integer());
    }

    void postWithoutDataSendsNoBody() {
        server->enqueue(reply());
        await(ApiClientProbe(*api).rawPost(QStringLiteral("/logout")));
        QCOMPARE(server->requests().last().method, QByteArray("POST"));
        // Without a second argument the request has no body at all, not "null" or "{}".
        QVERIFY(server->requests().last().body.isEmpty());
    }

    void multipartUpload() {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("PNGDATA");
        // The upload is given only the file's name, so the bytes have to leave this object's write
        // buffer before another reader can find them.
        file.flush();
        FormData form;
        form.addField(QStringLiteral("name"), QStringLiteral("Çay"));
        // The third argument is the name the server is told; the temporary file's own name stays
        // on this machine.
        form.addFile(QStringLiteral("image"), file.fileName(), QStringLiteral("tea.png"));
        server->enqueue(reply());
        await(ApiClientProbe(*api).rawPost(QStringLiteral("/products"), form));
        const auto& r = server->requests().last();
        // Only the beginning is compared, because the boundary differs with every form.
        QVERIFY(r.headers.value("content-type").startsWith("multipart/form-data; boundary="));
        QVERIFY(r.body.contains("name=\"name\""));
        QVERIFY(r.body.contains("Çay"));
        QVERIFY(r.body.contains("filename=\"tea.png\""));
        QVERIFY(r.body.contains("PNGDATA"));
    }

    void paths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("target");
        QTest::newRow("relative") << "/orders"
                                  << "/api/orders";
        // Doubled slashes shrink to one at the start and in the middle, but the slash at the end
        // stays, since it can mean another address to a server.
        QTest::newRow("doubled slashes collapse") << "//orders//12/"
                                                  << "/api/orders/12/";
        QTest::newRow("query stays") << "/orders?active=true"
                                     << "/api/orders?active=true";
    }
    void paths() {
        QFETCH(QString, path);
        QFETCH(QString, target);
        server->enqueue(reply());
        await(api->get(path));
        // The expected target includes "/api" from the base address: a path is appended to the
        // base even when it begins with a slash.
        QCOMPARE(QString::fromUtf8(server->requests().last().target), target);
    }

    void absolutePathIsTheWholeAddress() {
        ScriptedHttpServer other;
        other.enqueue(reply());
        // Both servers run on this machine and differ by port, so the check below also shows that
        // the port counts as part of the origin when the client decides about the token.
        memory->values.insert(QStringLiteral("auth_token"), QStringLiteral("secret"));
        await(api->get(other.url(QStringLiteral("/elsewhere"))));
        QCOMPARE(other.requests().last().target, QByteArray("/elsewhere"));
        // Another origin never sees the token.
        QVERIFY(!other.requests().last().headers.contains("authorization"));
    }

    void redirects() {
        memory->values.insert(QStringLiteral("auth_token"), QStringLiteral("secret"));
        ScriptedHttpServer foreign;
        foreign.enqueue(
            reply(200, {{"Content-Type", "application/json"}}, R"({"where":"foreign"})"));
        // The chain is /start, then /api/moved on the same server, then /landing on the foreign
        // one. The first Location has no host and is resolved against the server that sent it; it
        // names "/api" itself, as the base is not added again.
        server->enqueue(reply(302, {{"Location", "/api/moved"}}, {}));
        server->enqueue(
            reply(301, {{"Location", foreign.url(QStringLiteral("/landing")).toUtf8()}}, {}));
        const ApiResponse r = await(api->get(QStringLiteral("/start")));
        QCOMPARE(r.data["where"].get<std::string>(), std::string("foreign"));
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(server->requests()[1].target, QByteArray("/api/moved"));
        // The token goes along on the hop within the origin and is dropped on the hop that leaves
        // it.
        QCOMPARE(server->requests()[1].headers.value("authorization"), QByteArray("Bearer secret"));
        QVERIFY(!foreign.requests().last().headers.contains("authorization"));
    }

    // A read follows every redirect. A change is never turned into a read that reports it
    // done, nor sent on by a 301 or 302, which leave it uncertain (post, redirect, get is how
    // a stored form is answered): a 303 (the change was made) is followed as a GET without
    // the body, a 307 or 308 (not processed here) as the same method with the same body.
    void redirectOfEachMethod_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("followedAs");  // empty: not followed, fails
        const QList<int> statuses{301, 302, 303, 307, 308};
        for (const int status : statuses) {
            const QByteArray code = QByteArray::number(status);
            QTest::newRow(("GET " + code).constData())
                << QByteArray("GET") << status << QByteArray("GET");
            // "UPLOAD" is tried beside the plain methods because a form is built differently from
            // a JSON body and has to be sent again as a form.
            for (const QByteArray method : {"POST", "PUT", "DELETE", "UPLOAD"}) {
                const QByteArray sent = method == "UPLOAD" ? QByteArray("POST") : method;
                // For example, PUT with 303 is followed as GET, UPLOAD with 307 as POST, and
                // DELETE with 302 is not followed, which the empty value stands for.
                const QByteArray followedAs = status == 303                    ? QByteArray("GET")
                                              : status == 307 || status == 308 ? sent
                                                                               : QByteArray();
                QTest::newRow((method + " " + code).constData()) << method << status << followedAs;
            }
        }
    }
    void redirectOfEachMethod() {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, followedAs);
        server->enqueue(reply(status, {{"Location", "/api/moved"}}, {}));
        server->enqueue(reply(200, {{"Content-Type", "application/json"}}, R"({"moved":true})"));
        QCoro::Task<ApiResponse> call = request(*api, method, QStringLiteral("/theme"));
        if (followedAs.isEmpty()) {
            auto failure = failureOf(std::move(call));
            QVERIFY(failure);
            QCOMPARE(failure->type(), ApiException::Type::UncertainOutcome);
            // One request proves that the redirect was not followed. The second reply stays in the
            // queue and goes away with the server.
            QCOMPARE(server->requests().size(), 1);
            return;
        }
        const ApiResponse answer = await(std::move(call));
        QCOMPARE(answer.data["moved"].get<bool>(), true);
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(server->requests()[1].method, followedAs);
        QCOMPARE(server->requests()[1].target, QByteArray("/api/moved"));
        if (followedAs == "GET")
            QVERIFY(server->requests()[1].body.isEmpty());
        else if (method != "UPLOAD")  // a form's boundary is new each time
            QCOMPARE(server->requests()[1].body, server->requests()[0].body);
    }

    // A 307 or 308 of a change: the client sends the same method, body and token to the new
    // address itself, once per redirect, within the origin; sent to another origin, the
    // change ends there, uncertain, and nothing reaches that origin.
    void temporaryAndPermanentRedirectOfAChange_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        for (const QByteArray method : {"POST", "PUT"})
            for (const int status : {307, 308})
                QTest::newRow((method + " " + QByteArray::number(status)).constData())
                    << method << status;
    }
    void temporaryAndPermanentRedirectOfAChange() {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        memory->values.insert(QStringLiteral("auth_token"), QStringLiteral("secret"));
        ScriptedHttpServer moved;
        // A reply is ready here so that a client that did follow would succeed and be noticed; the
        // log of this server has to stay empty.
        moved.enqueue(reply(201, {{"Content-Type", "application/json"}}, R"({"data":{"id":9}})"));
        // Once on its own origin, where it is answered.
        server->enqueue(reply(status, {{"Location", "/api/tables/again"}}, {}));
        server->enqueue(reply(201, {{"Content-Type", "application/json"}}, R"({"data":{"id":9}})"));
        const Json body{{"name", "Masa 4"}, {"seats", 6}};
        const ApiResponse answer =
            await(method == "PUT" ? ApiClientProbe(*api).rawPut(QStringLiteral("/tables/4"), body)
                                  : ApiClientProbe(*api).rawPost(QStringLiteral("/tables"), body));
        QCOMPARE(answer.statusCode, 201);
        QCOMPARE(answer.data["data"]["id"].get<int>(), 9);
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(server->requests()[1].method, method);
        QCOMPARE(server->requests()[1].target, QByteArray("/api/tables/again"));
        // The body must arrive again byte for byte, so it is compared as text with what the JSON
        // writes out to and not as a parsed value.
        QCOMPARE(server->requests()[1].body, json::dump(body));
        QCOMPARE(server->requests()[1].headers.value("authorization"), QByteArray("Bearer secret"));

        // Then to another origin: not followed.
        server->enqueue(
            reply(status, {{"Location", moved.url(QStringLiteral("/api/tables")).toUtf8()}}, {}));
        const auto elsewhere = failureOf(
            method == "PUT" ? ApiClientProbe(*api).rawPut(QStringLiteral("/tables/4"), body)
                            : ApiClientProbe(*api).rawPost(QStringLiteral("/tables"), body));
        QVERIFY(elsewhere && elsewhere->isUncertain());
        // Two requests from the first half and this one; no further try follows the redirect that
        // was turned down.
        QCOMPARE(server->requests().size(), 3);
        QCOMPARE(moved.requests().size(), 0);
        // Clears the request log so that the count at the end covers the redirect loop alone.
        server->clearLog();

        // A change sent on and on stops after five redirects, as refused: no address took it.
        for (int i = 0; i < 6; ++i)
            server->enqueue(reply(status, {{"Location", "/api/tables/again"}}, {}));
        // The public methods are used from here on, since the point is the kind of outcome:
        // refused lets the caller send the change again, which an uncertain one would not.
        const ChangeOutcome outcome =
            await(method == "PUT" ? api->put(QStringLiteral("/tables/4"), body)
                                  : api->post(QStringLiteral("/tables"), body));
        QCOMPARE(testing::endOf(outcome), ChangeOutcome::Kind::refused);
        QCOMPARE(testing::wordsOf(outcome), QStringLiteral("too many redirects (more than 5)"));
        // The first send and five repeats. The sixth redirect is the one over the limit, so it is
        // answered with a failure instead of a seventh request.
        QCOMPARE(server->requests().size(), 6);
        for (qsizetype i = 0; i < server->requests().size(); ++i)
            QCOMPARE(server->requests()[i].body, json::dump(body));
    }

    // A 303 says the change was taken: when reading its outcome then fails (an error answer,
    // no connection, no answer in time), the change is uncertain, never refused, so that it
    // is not sent again.
    void seeOtherThenAFailingRead_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("readFails");
        for (const QByteArray method : {"POST", "PUT", "DELETE"})
            for (const char* fails : {"500", "refused", "late"})
                QTest::newRow((method + " then " + fails).constData())
                    << method << QString::fromLatin1(fails);
    }
    void seeOtherThenAFailingRead() {
        QFETCH(QByteArray, method);
        QFETCH(QString, readFails);
        // Below the 1500 ms that the "late" row holds its answer back, and above what the quick
        // answers need.
        ApiClient::setTimeouts(2000ms, 300ms);
        QByteArray location = "/api/orders/7";
        if (readFails == QLatin1String("refused")) {
            QTcpServer closed;
            // Listening on port 0 lets the system pick a free port. The listener closes at the end
            // of this block, after its number has been read, so the later connection is refused.
            closed.listen(QHostAddress::LocalHost, 0);
            location = QStringLiteral("http://127.0.0.1:%1/api/orders/7")
                           .arg(closed.serverPort())
                           .toUtf8();
        }
        server->enqueue(reply(303, {{"Location", location}}, {}));
        ScriptedHttpServer::Reply read =
            reply(500, {{"Content-Type", "application/json"}}, R"({"message":"Server Error"})");
        if (readFails == QLatin1String("late")) {
            read = reply(200, {{"Content-Type", "application/json"}}, R"({"data":{}})");
            read.delayBeforeHeadMs = 1500;
        }
        // In the "refused" row this reply is never fetched, because the Location leads to the
        // closed port; this is also why the second request is only checked for the other rows.
        server->enqueue(read);
        const ChangeOutcome outcome =
            await(method == "POST"  ? api->post(QStringLiteral("/orders"))
                  : method == "PUT" ? api->put(QStringLiteral("/orders/7"), Json{{"note", "x"}})
                                    : api->delete_(QStringLiteral("/orders/7")));
        // All three ways of failing end alike. Were it refused, the user might repeat an order
        // that already exists.
        QCOMPARE(testing::endOf(outcome), ChangeOutcome::Kind::uncertain);
        QCOMPARE(server->requests().first().method, method);
        if (readFails != QLatin1String("refused")) {
            QCOMPARE(server->requests().size(), 2);
            QCOMPARE(server->requests()[1].method, QByteArray("GET"));
        }
    }

    // The backend answered a change with 2xx, so it took it, but what it said cannot be read:
    // the outcome is uncertain, told apart from a failure. A read hands the text over as ever.
    void unreadableAnswerToAChangeIsUncertain_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("uncertain");
        const QByteArray json = "application/json";
        // Cut in the middle of a key, as when a connection breaks: the beginning looks like good
        // JSON, but it cannot be parsed.
        const QByteArray cut = "{\"data\":{\"id\":7,\"na";
        const QByteArray page = "<html><body>Bakımdayız</body></html>";
        for (const QByteArray method : {"POST", "PUT", "DELETE", "UPLOAD"}) {
            QTest::newRow((method + " 201 cut").constData())
                << method << 201 << json << cut << true;
            QTest::newRow((method + " 200 page").constData())
                << method << 200 << QByteArray("text/html") << page << true;
            QTest::newRow((method + " 200 read").constData())
                << method << 200 << json << QByteArray(R"({"data":{"id":7}})") << false;
            // An empty answer counts as read even though the header says JSON; otherwise each
            // change answered with 204 would be reported as uncertain.
            QTest::newRow((method + " 204 empty").constData())
                << method << 204 << json << QByteArray() << false;
        }
        // The same bodies that make a change uncertain leave a read as a plain answer, because
        // nothing was changed and it can simply be asked again.
        QTest::newRow("GET 200 cut") << QByteArray("GET") << 200 << json << cut << false;
        QTest::newRow("GET 200 page")
            << QByteArray("GET") << 200 << QByteArray("text/html") << page << false;
    }
    void unreadableAnswerToAChangeIsUncertain() {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, uncertain);
        server->enqueue(reply(status, {{"Content-Type", contentType}}, body));
        if (!uncertain) {
            // It is enough that the call returns: a failure would be thrown from await() and end
            // the row.
            const ApiResponse answer = await(request(*api, method, QStringLiteral("/products")));
            QCOMPARE(answer.statusCode, status);
            return;
        }
        auto failure = failureOf(request(*api, method, QStringLiteral("/products")));
        QVERIFY(failure);
        QCOMPARE(failure->type(), ApiException::Type::UncertainOutcome);
        QVERIFY(failure->isUncertain());
        QVERIFY(isUncertainOutcome(*failure));
        // The answer stays attached although its body is unreadable, so a caller can still tell
        // that the backend replied with 2xx.
        QCOMPARE(failure->response()->statusCode, status);
        QCOMPARE(failure->description(), QStringLiteral("the answer could not be read"));
        // A plain failure is not uncertain; an answer its reader could not read is.
        QVERIFY(!isUncertainOutcome(ApiException(ApiException::Type::ConnectionError, {})));
        QVERIFY(isUncertainOutcome(std::make_exception_ptr(adminStyleShapeError())));
    }

    // A change answered 303 was made; a cut answer at the address it names is uncertain too.
    void cutAnswerAfterTheSeeOtherOfAChangeIsUncertain() {
        server->enqueue(reply(303, {{"Location", "/api/products/7"}}, {}));
        // The cut answer arrives to a GET, which alone would hand it over as text. The client has
        // to remember that the GET finishes a POST to report it as uncertain.
        server->enqueue(reply(200, {{"Content-Type", "application/json"}}, "{\"data\":{\"id"));
        auto failure =
            failureOf(ApiClientProbe(*api).rawPost(QStringLiteral("/products"), Json::object()));
        QVERIFY(failure);
        QVERIFY(failure->isUncertain());
    }

    // What the client writes itself reads in the UI language; the backend's own words stay.
    void failureTextsInTheUiLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("unreadable");
        QTest::addColumn<QString>("noStatusText");
        // "Geçersiz" is what the backend sends in this test, so it is the same in each row; only
        // the status note behind it changes with the language.
        QTest::addColumn<QString>("withMessage");
        QTest::addColumn<QString>("refused");
        QTest::newRow("tr") << "tr"
                            << "Yanıt okunamadı"
                            << "Sunucu 500 durum koduyla yanıt verdi"
                            << "Geçersiz (durum 422)"
                            << "Bağlantı kurulamadı";
        QTest::newRow("en") << "en"
                            << "the answer could not be read"
                            << "the server answered with status 500"
                            << "Geçersiz (status 422)"
                            << "connection failed";
        QTest::newRow("ar") << "ar"
                            << "تعذّرت قراءة الرد"
                            << "أجاب الخادم بالحالة 500"
                            << "Geçersiz (الحالة 422)"
                            << "فشل الاتصال";
    }
    void failureTextsInTheUiLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, unreadable);
        QFETCH(QString, noStatusText);
        QFETCH(QString, withMessage);
        QFETCH(QString, refused);
        // Drops the English service from init() before the one for this row is registered.
        getIt.reset();
        useUiLanguage(language);
        QCOMPARE(describeFailure(adminStyleShapeError()), unreadable);

        server->enqueue(reply(500, {{"Content-Type", "text/html"}}, "<h1>down</h1>"));
        auto failure = failureOf(api->get(QStringLiteral("/orders")));
        QVERIFY(failure);
        QCOMPARE(failure->description(), noStatusText);

        server->enqueue(
            reply(422, {{"Content-Type", "application/json"}}, R"({"message":"Geçersiz"})"));
        failure =
            failureOf(ApiClientProbe(*api).rawPost(QStringLiteral("/tables"), Json::object()));
        QVERIFY(failure);
        QCOMPARE(failure->description(), withMessage);

        // A 201 whose body breaks off: for a change this is a failure, described with the same
        // words as the shape error above.
        server->enqueue(reply(201, {{"Content-Type", "application/json"}}, "{\"da"));
        failure =
            failureOf(ApiClientProbe(*api).rawPost(QStringLiteral("/tables"), Json::object()));
        QVERIFY(failure);
        QCOMPARE(failure->description(), unreadable);

        // Nothing listens on the port of a server that has gone.
        server.reset();
        // The address is still the one of the server just destroyed, so the attempt is refused at
        // once, without waiting for a timeout.
        failure = failureOf(api->get(QStringLiteral("/orders")));
        QVERIFY(failure);
        QCOMPARE(failure->type(), ApiException::Type::ConnectionError);
        QCOMPARE(failure->description(), refused);
    }

    // A 401 to a signed-in request means the sign-in has ended: the user is told to sign in
    // again. A 401 to a request without one (a wrong password) keeps the backend's words.
    void unauthorizedSaysToSignInAgain_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("description");
        QTest::newRow("tr signed in")
            << "tr" << true << "Oturumunuz sona erdi; lütfen yeniden giriş yapın (durum 401)";
        QTest::newRow("en signed in")
            << "en" << true << "Your sign-in has ended; please sign in again (status 401)";
        // Nothing is stored in this row, so the 401 is about the credentials just typed and asking
        // the user to sign in again would mislead.
        QTest::newRow("en signing in") << "en" << false << "Invalid credentials. (status 401)";
    }
    void unauthorizedSaysToSignInAgain() {
        QFETCH(QString, language);
        QFETCH(bool, signedIn);
        QFETCH(QString, description);
        getIt.reset();
        useUiLanguage(language);
        // The stored token alone decides between the two texts; the status and the path are the
        // same in both cases.
        if (signedIn) memory->values.insert(QStringLiteral("auth_token"), QStringLiteral("old"));
        server->enqueue(reply(401, {{"Content-Type", "application/json"}},
                              signedIn ? R"({"message":"Unauthenticated."})"
                                       : R"({"message":"Invalid credentials."})"));
        auto failure = failureOf(api->get(QStringLiteral("/orders")));
        QVERIFY(failure);
        QCOMPARE(failure->response()->statusCode, 401);
        QCOMPARE(failure->description(), description);
        // In the row without a sign-in this holds from the start; in the others it waits for the
        // deletion.
        QTRY_VERIFY(!memory->values.contains(QStringLiteral("auth_token")));
    }

    // The answers are asked for in the language the program shows, never the system's.
    void acceptLanguageIsTheUiLanguage_data() {
        QTest::addColumn<QString>("language");  // empty: no language service yet
        QTest::addColumn<QByteArray>("sent");
        // While no service is registered the client still names a language and falls back to
        // Turkish, so the header is never missing.
        QTest::newRow("before the service") << QString() << QByteArray("tr");
        QTest::newRow("ar") << "ar" << QByteArray("ar");
        QTest::newRow("en") << "en" << QByteArray("en");
        // Only the language part is sent: the region after the underscore is dropped.
        QTest::newRow("pt_BR") << "pt_BR" << QByteArray("pt");
    }
    void acceptLanguageIsTheUiLanguage() {
        QFETCH(QString, language);
        QFETCH(QByteArray, sent);
        // Takes away the English service from init(). With an empty language none is put in its
        // place, which is the state the first row tests.
        getIt.reset();
        if (!language.isEmpty()) useUiLanguage(language);
        server->enqueue(reply());
        await(api->get(QStringLiteral("/me")));
        QCOMPARE(server->requests().last().headers.value("accept-language"), sent);
    }

    void atMostFiveRedirects() {
        // Six replies, as the limit is only noticed when the redirect after the fifth followed one
        // arrives. With five, the last request would find the queue empty.
        for (int i = 0; i < 6; ++i) server->enqueue(reply(302, {{"Location", "/api/again"}}, {}));
        auto failure = failureOf(api->get(QStringLiteral("/loop")));
        QVERIFY(failure);
        QCOMPARE(failure->description(), QStringLiteral("too many redirects (more than 5)"));
        QCOMPARE(server->requests().size(), 6);
        // The second round repeats the loop in Turkish, because this text is the client's own and
        // has to follow the UI language, including the number in it.
        getIt.reset();
        useUiLanguage(QStringLiteral("tr"));
        for (int i = 0; i < 6; ++i) server->enqueue(reply(302, {{"Location", "/api/again"}}, {}));
        failure = failureOf(api->get(QStringLiteral("/loop")));
        QVERIFY(failure);
        QCOMPARE(failure->description(), QStringLiteral("Çok fazla yönlendirme (5 taneden fazla)"));
    }

    void receiveTimeoutBeforeTheHead() {
        // The connection itself succeeds at once, so only the shorter receive limit can run out,
        // well before the 1500 ms of the reply.
        ApiClient::setTimeouts(2000ms, 300ms);
        ScriptedHttpServer::Reply slow;
        slow.delayBeforeHeadMs = 1500;
        server->enqueue(slow);
        auto failure = failureOf(api->get(QStringLiteral("/slow")));
        QVERIFY(failure);
        QCOMPARE(failure->type(), ApiException::Type::ReceiveTimeout);
        QCOMPARE(failure->description(), QStringLiteral("the server did not answer in time"));
    }

    void receiveTimeoutRestartsWithEveryPiece() {
        ApiClient::setTimeouts(2000ms, 400ms);
        ScriptedHttpServer::Reply trickle;
        trickle.chunks = {"{\"a\":", "1", "}"};
        trickle.pauseBetweenChunksMs = 150;  // 450 ms in all, never 400 between two pieces
        server->enqueue(trickle);
        const ApiResponse r = await(api->get(QStringLiteral("/trickle")));
        QCOMPARE(r.data["a"].get<int>(), 1);

        ScriptedHttpServer::Reply stall;
        stall.chunks = {"{\"a\":", "1}"};
        // The head and the first piece arrive, then the pause of 900 ms exceeds the limit of 400.
        // The part already received is dropped and the call fails; it is not handed over as broken
        // text.
        stall.pauseBetweenChunksMs = 900;
        server->enqueue(stall);
        auto failure = failureOf(api->get(QStringLiteral("/stall")));
        QVERIFY(failure);
        QCOMPARE(failure->type(), ApiException::Type::ReceiveTimeout);
    }

    void connectTimeout() {
        // A listener whose accept queue is full lets new handshakes hang, as an unreachable
        // host would, without leaving the loopback.
        QTcpServer full;
        full.setListenBacklogSize(0);
        QVERIFY(full.listen(QHostAddress::LocalHost, 0));
        full.pauseAccepting();
        // The sockets are kept until the test ends: once destroyed, they would give up their
        // places in the queue and the client could get in.
        std::vector<std::unique_ptr<QTcpSocket>> fillers;
        for (int i = 0; i < 4; ++i) {
            fillers.push_back(std::make_unique<QTcpSocket>());
            fillers.back()->connectToHost(QHostAddress::LocalHost, full.serverPort());
        }
        // connectToHost() only starts a connection; the event loop has to run for the queue to
        // fill before the client tries.
        QTest::qWait(200);
        qputenv("DAVAVI_API_BASE_URL",
                QStringLiteral("http://127.0.0.1:%1/api").arg(full.serverPort()).toUtf8());
        // The connect limit is much shorter than the receive limit, so the time taken shows which
        // of the two ended the call.
        ApiClient::setTimeouts(500ms, 2000ms);
        QElapsedTimer clock;
        clock.start();
        auto failure = failureOf(api->get(QStringLiteral("/x")));
        QVERIFY(failure);
        QCOMPARE(failure->type(), ApiException::Type::ConnectionTimeout);
        QCOMPARE(failure->description(), QStringLiteral("connecting timed out"));
        // Below the receive limit of 2000 ms, with room above the 500 ms expected: a client that
        // applied the wrong limit would fail here.
        QVERIFY(clock.elapsed() < 1900);
    }

    void refusedConnectionIsAConnectionError() {
        // A closed port answers with a refusal straight away, unlike the hanging handshake in
        // connectTimeout(), so the two get different types and texts.
        const quint16 port = testing::closedLoopbackPort();
        qputenv("DAVAVI_API_BASE_URL",
                QStringLiteral("http://127.0.0.1:%1/api").arg(port).toUtf8());
        auto failure = failureOf(api->get(QStringLiteral("/x")));
        QVERIFY(failure);
        QCOMPARE(failure->type(), ApiException::Type::ConnectionError);
        QCOMPARE(failure->description(), QStringLiteral("connection failed"));
    }

    void secureStoreFailureFailsTheCall() {
        // From here on the store fails when the client looks up the token for the request.
        memory->failing = true;
        auto failure = failureOf(api->get(QStringLiteral("/x")));
        QVERIFY(failure);
        QCOMPARE(failure->type(), ApiException::Type::Unknown);
        QCOMPARE(failure->description(), QStringLiteral("the stored sign-in could not be read"));
        // The token is read before anything is sent, and a failure there stops the call. Going on
        // without a token would look to the backend like a user who is not signed in.
        QVERIFY(server->requests().isEmpty());
    }

    void plainHttpOnlyOnLoopback_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://api.example.com/api" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/api" << true;
        QTest::newRow("http localhost") << "http://localhost/api" << true;
        QTest::newRow("http ipv6 loopback") << "http://[::1]:8080/api" << true;
        QTest::newRow("http remote") << "http://api.example.com/api" << false;
        // An address in a private network is still another machine, so plain HTTP to it is turned
        // down like any remote one.
        QTest::newRow("http private network") << "http://192.168.1.10/api" << false;
        // Being on the loopback is not enough; the scheme is checked as well.
        QTest::newRow("ftp") << "ftp://127.0.0.1/api" << false;
    }
    void plainHttpOnlyOnLoopback() {
        QFETCH(QString, base);
        QFETCH(bool, allowed);
        QCOMPARE(ApiConstants::isAllowedBaseUrl(QUrl(base)), allowed);
    }

    void insecureBaseIsRefusedBeforeSending() {
        // Changed after the client was built, so the rule has to be applied with each call and not
        // only in the constructor.
        qputenv("DAVAVI_API_BASE_URL", "http://api.example.com/api");
        auto failure = failureOf(api->get(QStringLiteral("/x")));
        QVERIFY(failure);
        QCOMPARE(failure->type(), ApiException::Type::Unknown);
    }

    void pathBuilders() {
        QCOMPARE(ApiConstants::orderItem(12, 7), QStringLiteral("/orders/12/items/7"));
        QCOMPARE(ApiConstants::orderStatus(3), QStringLiteral("/orders/3/status"));
        QCOMPARE(ApiConstants::orderItems(3), QStringLiteral("/orders/3/items"));
        QCOMPARE(ApiConstants::cashClose(9), QStringLiteral("/cash/close/9"));
        QCOMPARE(ApiConstants::menuOrder(QStringLiteral("masa-1")),
                 QStringLiteral("/menu/masa-1/order"));
        // A scanned code cannot climb out of its path segment.
        QCOMPARE(ApiConstants::menu(QStringLiteral("../users?x=1")),
                 QStringLiteral("/menu/..%2Fusers%3Fx%3D1"));
        QCOMPARE(ApiConstants::deleteTranslation(QStringLiteral("de")),
                 QStringLiteral("/translations/de"));
        qputenv("DAVAVI_API_BASE_URL", "https://api.example.com/api");
        // The storage address is derived from the base address: its "/api" ending is replaced by
        // "/storage/", so both follow the same variable.
        QCOMPARE(ApiConstants::storageBaseUrl(),
                 QStringLiteral("https://api.example.com/storage/"));
        QCOMPARE(ApiConstants::imageUrl(QStringLiteral("products/1.png")),
                 QStringLiteral("https://api.example.com/storage/products/1.png"));
        // The stored path is appended as it is, without the joining of slashes that paths() shows
        // for requests, so a leading slash gives a doubled one.
        QCOMPARE(ApiConstants::imageUrl(QStringLiteral("/products/1.png")),
                 QStringLiteral("https://api.example.com/storage//products/1.png"));
    }
};

// Starts a QCoreApplication without a GUI, which is enough for the event loop that the sockets,
// the timers and await() depend on. The moc output is included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"

// The custom domain client: what it sends, how it reads the domain record, and which
// failures reach the caller.

#include <QtTest>

#include "app_fixture.h"
#include "await.h"
#include "core/di/injection.h"
#include "core/services/domain_subscription_service.h"
#include "debug_console.h"
#include "finders.h"
#include "requests.h"

using devserver::Fault;
using devserver::Json;
using testing::DebugConsole;

namespace {

// The record the backend keeps; each case changes one member.
Json record(const char* change = "{}") {
    Json data = Json::parse(R"({"id":7,"domain":"menu.example.com","status":"active",
        "approved_at":"2024-05-01T12:00:00.000Z","is_active":true,"admin_notes":null})");
    // The change is a JSON object laid over the full record. The text "<absent>" removes a member
    // and any other value replaces it, so {"is_active":null} and {"is_active":"<absent>"} give two
    // different records.
    const Json patch = Json::parse(change);
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.value().is_string() && it.value() == "<absent>")
            data.erase(it.key());
        else
            data[it.key()] = it.value();
    }
    return data;
}

// success is a Json and not a bool, so a row can also send the text "true" or the number 1.
QByteArray envelope(const Json& data, const Json& success = true) {
    const std::string text = Json{{"success", success}, {"data", data}}.dump();
    // Copies the bytes with their length, because the string ends with the function.
    return QByteArray(text.data(), qsizetype(text.size()));
}

// For bodies that have no envelope around them, such as a bare list.
QByteArray dumped(const Json& value) {
    const std::string text = value.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

}  // namespace

// One table covers all three calls of the service. Each row sets the HTTP answer for one call and
// names what must come of it: the record read, the debug line and whether the caller learns of a
// failure. The devserver is told to give that answer, so the service runs over its real client and
// the request it sent can be examined afterwards. Reading and changing differ on purpose: a failed
// read gives no status and a debug line, a failed change reaches the caller.
class TestDomainService : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

private Q_SLOTS:
    void init() {
        // Runs before each row too, so an answer set for one row is gone in the next.
        f = std::make_unique<AppFixture>();
        f->signIn(QStringLiteral("admin"));
    }
    void cleanup() { f.reset(); }

    // Both lookups must give the same object; comparing the raw pointers shows that the second one
    // made no new service.
    void registeredOnceWithTheSharedClient() {
        const auto first = getIt.get<DomainSubscriptionService>();
        QVERIFY(first);
        QCOMPARE(getIt.get<DomainSubscriptionService>().get(), first.get());
    }

    // operation: "get", "request" or "update"; the answer is `status` with `body`. result: the
    // domain read
    // ("<none>" for no status); log: the start of the debug line ("" for none).
    void operations_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        // This column and the next are compared only when a record was read; rows without one
        // carry fillers.
        QTest::addColumn<QString>("statusWord");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("fails");

        // A word that no row uses as a domain, so "no record" cannot be mistaken for a record with
        // an empty name.
        const QString none = QStringLiteral("<none>");
        const QString statusError = QStringLiteral("Status error: ");
        QTest::newRow("whole record") << "get" << 200 << envelope(record()) << "menu.example.com"
                                      << "active" << true << "" << false;
        // Null or absent data means that there is no domain. That is an ordinary answer, so
        // nothing is written to the console.
        QTest::newRow("data null")
            << "get" << 200 << envelope(nullptr) << none << "" << false << "" << false;
        QTest::newRow("data absent") << "get" << 200 << QByteArray(R"({"success":true})") << none
                                     << "" << false << "" << false;
        // Only the JSON value true counts as success. "true", 1 and false all give no status,
        // quietly, although the record beside them is whole.
        QTest::newRow("success as text")
            << "get" << 200 << envelope(record(), "true") << none << "" << false << "" << false;
        QTest::newRow("success as 1")
            << "get" << 200 << envelope(record(), 1) << none << "" << false << "" << false;
        QTest::newRow("success false")
            << "get" << 200 << envelope(record(), false) << none << "" << false << "" << false;
        // Absent and null both read as not active. A value of another type is an error, as the
        // rows with 1 and "true" show further down.
        QTest::newRow("no is_active")
            << "get" << 200 << envelope(record(R"({"is_active":"<absent>"})")) << "menu.example.com"
            << "active" << false << "" << false;
        QTest::newRow("is_active null")
            << "get" << 200 << envelope(record(R"({"is_active":null})")) << "menu.example.com"
            << "active" << false << "" << false;
        // id, domain and status are enough; the other members may be missing.
        QTest::newRow("only the required")
            << "get" << 200 << envelope(Json::parse(R"({"id":1,"domain":"a.b","status":"x"})"))
            << "a.b"
            << "x" << false << "" << false;
        // The service passes an unknown word on unchanged. is_active is read from its own member
        // and not worked out from the word, so it stays true here.
        QTest::newRow("other status word")
            << "get" << 200 << envelope(record(R"({"status":"suspended"})")) << "menu.example.com"
            << "suspended" << true << "" << false;
        QTest::newRow("approved_at null")
            << "get" << 200 << envelope(record(R"({"approved_at":null})")) << "menu.example.com"
            << "active" << true << "" << false;
        // 15:00 at +03:00 is the same moment as the 12:00Z of the plain record; both spellings
        // must be readable.
        QTest::newRow("approved_at with offset")
            << "get" << 200 << envelope(record(R"({"approved_at":"2024-05-01T15:00:00+03:00"})"))
            << "menu.example.com"
            << "active" << true << "" << false;
        QTest::newRow("admin_notes text")
            << "get" << 200 << envelope(record(R"({"admin_notes":"ok"})")) << "menu.example.com"
            << "active" << true << "" << false;
        // From here on one bad member spoils the whole record: no part of it is returned and one
        // line is logged. Even so a read does not fail towards its caller.
        QTest::newRow("no id") << "get" << 200 << envelope(record(R"({"id":"<absent>"})")) << none
                               << "" << false << statusError << false;
        QTest::newRow("id as text") << "get" << 200 << envelope(record(R"({"id":"7"})")) << none
                                    << "" << false << statusError << false;
        // 7.5 must not be cut down to the id 7.
        QTest::newRow("id as real") << "get" << 200 << envelope(record(R"({"id":7.5})")) << none
                                    << "" << false << statusError << false;
        QTest::newRow("no domain") << "get" << 200 << envelope(record(R"({"domain":"<absent>"})"))
                                   << none << "" << false << statusError << false;
        QTest::newRow("domain null") << "get" << 200 << envelope(record(R"({"domain":null})"))
                                     << none << "" << false << statusError << false;
        QTest::newRow("status as number") << "get" << 200 << envelope(record(R"({"status":1})"))
                                          << none << "" << false << statusError << false;
        QTest::newRow("is_active as 1") << "get" << 200 << envelope(record(R"({"is_active":1})"))
                                        << none << "" << false << statusError << false;
        QTest::newRow("is_active as text")
            << "get" << 200 << envelope(record(R"({"is_active":"true"})")) << none << "" << false
            << statusError << false;
        QTest::newRow("approved_at not a time")
            << "get" << 200 << envelope(record(R"({"approved_at":"yesterday"})")) << none << ""
            << false << statusError << false;
        // Only text is read as a time; a number is refused and not converted.
        QTest::newRow("approved_at as number")
            << "get" << 200 << envelope(record(R"({"approved_at":1714564800})")) << none << ""
            << false << statusError << false;
        QTest::newRow("admin_notes as number")
            << "get" << 200 << envelope(record(R"({"admin_notes":5})")) << none << "" << false
            << statusError << false;
        // The list holds a valid record, but it is not unpacked.
        QTest::newRow("data a list") << "get" << 200 << envelope(Json::array({record()})) << none
                                     << "" << false << statusError << false;
        QTest::newRow("data a text") << "get" << 200 << envelope("menu.example.com") << none << ""
                                     << false << statusError << false;
        QTest::newRow("body a list")
            << "get" << 200 << dumped(Json::array()) << none << "" << false << statusError << false;
        // For the service a 404 is an error like a 500: no status, and a line in the console.
        QTest::newRow("404") << "get" << 404 << QByteArray(R"({"message":"Not found."})") << none
                             << "" << false << statusError << false;
        QTest::newRow("500") << "get" << 500 << QByteArray() << none << "" << false << statusError
                             << false;

        QTest::newRow("request filed")
            << "request" << 201
            << envelope(record(R"({"status":"pending_approval","is_active":false})"))
            << "menu.example.com"
            << "pending_approval" << false << "" << false;
        // The same kinds of trouble that a read only logs make a request fail as well. The start
        // of the line tells which call it was.
        QTest::newRow("request 422")
            << "request" << 422 << QByteArray(R"({"success":false,"message":"bad","errors":{}})")
            << none << "" << false << "Request error: " << true;
        QTest::newRow("request bad record")
            << "request" << 201 << envelope(record(R"({"id":null})")) << none << "" << false
            << "Request error: " << true;
        // An answer that arrives intact but says false is a refusal: the caller is told and the
        // console stays empty. The same answer to a read is simply no status.
        QTest::newRow("request success false")
            << "request" << 200 << envelope(record(), false) << none << "" << false << "" << true;

        QTest::newRow("update 200") << "update" << 200 << envelope(record()) << "menu.example.com"
                                    << "active" << true << "" << false;
        QTest::newRow("update 422")
            << "update" << 422 << QByteArray(R"({"success":false,"message":"bad","errors":{}})")
            << none << "" << false << "Update domain error: " << true;
        QTest::newRow("update success false")
            << "update" << 200 << QByteArray(R"({"success":false,"message":"Domain is taken"})")
            << none << "" << false << "" << true;
        // The HTTP status says done but the record cannot be read, so the change is not reported
        // as done.
        QTest::newRow("update bad record")
            << "update" << 200 << envelope(record(R"({"is_active":1})")) << none << "" << false
            << "Update domain error: " << true;
    }
    void operations() {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QFETCH(QString, statusWord);
        QFETCH(bool, active);
        QFETCH(QString, log);
        QFETCH(bool, fails);

        const QString path = operation == "get"       ? QStringLiteral("/domain/status")
                             : operation == "request" ? QStringLiteral("/domain/request")
                                                      : QStringLiteral("/domain/update");
        Fault fault;
        fault.status = status;
        fault.body = body;
        // Set before the service is called, since the first matching request must already meet it.
        f->server.injectFault("", path, fault);
        // Sent exactly as given: neither trimmed nor lower-cased.
        const QString domain = QStringLiteral(" Menu.Example.COM ");
        auto service = getIt.get<DomainSubscriptionService>();
        // Created just before the call, so that the lines counted below come from the call and not
        // from the set-up.
        DebugConsole console;
        std::optional<DomainStatus> got;
        bool failed = false;
        // A request or a change fails when it is not done (refused or uncertain).
        if (operation == "get") {
            // The result is only an optional: a read has no separate way to report a failure, so
            // failed stays false here.
            got = testing::await(service->getStatus());
        } else {
            const DomainSubscriptionService::Change change =
                testing::await(operation == "request" ? service->requestDomain(domain)
                                                      : service->updateDomain(domain));
            failed = change.match(
                [&got](const std::optional<DomainStatus>& status) {
                    got = status;
                    return false;
                },
                [](const auto&) { return true; }, [](const auto&) { return true; });
        }

        QCOMPARE(failed, fails);
        // Compared even after a failure, so a failed call that still delivers a record would be
        // noticed.
        QCOMPARE(got ? got->domain : QStringLiteral("<none>"), result);
        if (got) {
            QCOMPARE(got->status, statusWord);
            QCOMPARE(got->isActive, active);
        }
        const QStringList lines = console.lines();
        if (log.isEmpty()) {
            // An unexpected line is printed with the failure, which shows what was logged.
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
        } else {
            // Exactly one line: the same trouble must not be reported twice on its way up.
            QCOMPARE(lines.size(), 1);
            // The line must be longer than its opening, so a bare "Status error: " without a
            // reason does not pass.
            QVERIFY2(lines[0].startsWith(log) && lines[0].size() > log.size(),
                     qPrintable(lines[0]));
        }
        const auto sent = f->server.lastRequest("", path);
        QVERIFY(sent);
        if (operation == "get") {
            QCOMPARE(sent->method, QByteArray("GET"));
            // A read carries nothing: the server knows the restaurant from the session.
            QVERIFY(sent->body.isEmpty());
        } else {
            QCOMPARE(sent->method, operation == "request" ? QByteArray("POST") : QByteArray("PUT"));
            // The whole body is compared, so a further member would fail as much as a trimmed or
            // lower-cased name.
            QCOMPARE(sent->json(), Json({{"domain", domain.toStdString()}}));
        }
    }

    // Here no HTTP answer arrives at all. The read must treat this like an error status: no
    // result, one line, nothing thrown at the caller.
    void aDroppedConnectionIsNoStatus() {
        f->server.injectFault("GET", "/domain/status", Fault::droppedConnection());
        DebugConsole console;
        QVERIFY(!testing::await(getIt.get<DomainSubscriptionService>()->getStatus()));
        QCOMPARE(console.lines().size(), 1);
        QVERIFY(console.lines()[0].startsWith("Status error: "));
    }
};

QTEST_MAIN(TestDomainService)
#include "tst_domain_service.moc"

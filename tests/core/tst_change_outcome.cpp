// How a change sent to the backend ends (done, refused, uncertain) against the devserver's
// faults. That every change's outcome is handled in full is held by the compiler: the
// snippets of compile_checks/ that half-handle one must fail to build (CMakeLists.txt).

#include <QtTest>

#include <QTcpServer>

#include "app_fixture.h"
#include "await.h"
#include "closed_port.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"

using namespace std::chrono_literals;
using devserver::Fault;

// Test data columns carry their values as meta-types, so the enum must be declared as one before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(ChangeOutcome::Kind)

namespace {

// What a test reads of an outcome, each part from its own end's handler.
struct Seen {
    // The defaults mean that an end has nothing of the kind to tell. Each handler in seen() sets
    // only what its own end offers, and the tests compare the rest with these defaults.
    ChangeOutcome::Kind kind = ChangeOutcome::Kind::done;
    // Holds a refusal's status only. A done answer's status goes to answered, which is why the
    // done rows expect 0 here.
    int status = 0;
    bool movedOn = false;
    bool signInEnded = false;
    QString words;
    // Done: the answer's status. Refused: the backend's refusal's status, when it answered.
    std::optional<int> answered;
};

// Flattens an outcome into fields that can be compared one by one. The handlers stand in the order
// done, refused, uncertain, and each sets the kind itself, so the kind a test sees tells which
// handler was called.
Seen seen(const ChangeOutcome& outcome) {
    return outcome.match(
        [](const ApiResponse& answer) {
            Seen done;
            done.answered = answer.statusCode;
            return done;
        },
        [](const auto& refusal) {
            Seen refused;
            refused.kind = ChangeOutcome::Kind::refused;
            refused.status = refusal.status();
            refused.movedOn = refusal.recordMovedOn();
            refused.signInEnded = refusal.signInEnded();
            refused.words = refusal.description();
            // The backend's answer is there only if it gave one, so it is tested before its status
            // is read.
            if (refusal.refusal()) refused.answered = refusal.refusal()->statusCode;
            return refused;
        },
        [](const auto& uncertain) {
            Seen unknown;
            unknown.kind = ChangeOutcome::Kind::uncertain;
            unknown.words = uncertain.description();
            return unknown;
        });
}

}  // namespace

// Sends changes through the application's own ApiClient to the fixture's server and reads how they
// ended with seen(). The server's store and request list then tell what really happened there,
// which the client cannot always know.
class TestChangeOutcome : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    // Waits for the change to end and returns its outcome. The body is dropped for DELETE, and a
    // method other than PUT or DELETE is sent as POST.
    static ChangeOutcome send(const QString& method, const QString& path, const Json& body) {
        const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
        if (method == QLatin1String("PUT")) return testing::await(api->put(path, body));
        if (method == QLatin1String("DELETE")) return testing::await(api->delete_(path));
        return testing::await(api->post(path, body));
    }

private Q_SLOTS:
    // Runs before each test and each data row, so an injected fault or an added category does not
    // carry over to the next. The 401 row needs the sign-in, as it is about a stored one being
    // turned down.
    void init() {
        f = std::make_unique<AppFixture>();
        f->signIn(QStringLiteral("admin"));
    }
    // The time-outs are static and would outlive the fixture. They are put back here and not at
    // the end of classification(), because a failed comparison leaves that function early while
    // cleanup() still runs.
    void cleanup() {
        f.reset();
        ApiClient::setTimeouts(30s, 30s);
    }

    // One new category posted under each fault: how the change ended, and whether the
    // backend made it all the same.
    void classification_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("requireSaved");
        QTest::addColumn<ChangeOutcome::Kind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("movedOn");
        QTest::addColumn<bool>("signInEnded");
        QTest::addColumn<QString>("words");  // in description()
        QTest::addColumn<int>("made");       // records added

        using K = ChangeOutcome::Kind;
        // No fault is injected, so the server handles the request itself and one record is added.
        QTest::newRow("2xx") << Fault() << true << K::done << 0 << false << false << "" << 1;
        QTest::newRow("4xx with the backend's words")
            << Fault::withStatus(409, Json{{"message", "Bu ad kullanımda"}}) << false << K::refused
            << 409 << false << false << "Bu ad kullanımda" << 0;
        // 404 and 422 both count as the record having moved on, while the 409 above does not.
        QTest::newRow("404: gone")
            << Fault::withStatus(404) << false << K::refused << 404 << true << false << "" << 0;
        QTest::newRow("422: moved on")
            << Fault::withStatus(422, Json{{"message", "Sipariş kapalı"}}) << false << K::refused
            << 422 << true << false << "Sipariş kapalı" << 0;
        QTest::newRow("401 to the stored sign-in")
            << Fault::withStatus(401) << false << K::refused << 401 << false << true << "" << 0;
        // The record is made although no answer arrives. Calling this refused would invite the
        // user to send it again and get a second one.
        QTest::newRow("lost answer")
            << Fault::lostAnswer() << false << K::uncertain << 0 << false << false << "" << 1;
        QTest::newRow("late answer")
            << Fault::lateAnswer(1500) << false << K::uncertain << 0 << false << false << "" << 1;
        // The status says success but the body cannot be read as JSON, so the client may not claim
        // that the change was done.
        Fault html;
        html.status = 200;
        html.body = "<html>saved</html>";
        html.contentType = "text/html";
        QTest::newRow("2xx that is no JSON")
            << html << false << K::uncertain << 0 << false << false << "" << 0;
        // The body is valid JSON, but a bare text and no object. The two rows that use it differ
        // only in requireSaved, which alone turns done into uncertain.
        Fault text;
        text.status = 201;
        text.body = R"("saved")";
        QTest::newRow("2xx JSON text, read with requireSaved")
            << text << true << K::uncertain << 0 << false << false << "" << 0;
        QTest::newRow("2xx JSON text, read as it is")
            << text << false << K::done << 0 << false << false << "" << 0;
    }
    void classification() {
        QFETCH(Fault, fault);
        QFETCH(bool, requireSaved);
        QFETCH(ChangeOutcome::Kind, kind);
        QFETCH(int, status);
        QFETCH(bool, movedOn);
        QFETCH(bool, signInEnded);
        QFETCH(QString, words);
        QFETCH(int, made);
        // The answer comes after 1500 ms, later than the 400 ms set here but within the 2000 ms.
        // The limits must be set before the request is sent.
        if (fault.lateMs > 0) ApiClient::setTimeouts(2000ms, 400ms);
        f->server.injectFault("POST", QStringLiteral("/categories"), fault);
        // Counted before sending, so that records already in the store do not matter; only the
        // difference is compared below.
        const size_t before = f->server.store().collection("categories").size();

        ChangeOutcome outcome =
            send(QStringLiteral("POST"), QStringLiteral("/categories"), Json{{"name", "Yeni Kat"}});
        // requireSaved() is called on the moved outcome, and its result takes the old one's place,
        // so the checks below see only the stricter reading.
        if (requireSaved) outcome = std::move(outcome).requireSaved();

        const Seen ended = seen(outcome);
        QCOMPARE(ended.kind, kind);
        QCOMPARE(ended.status, status);
        QCOMPARE(ended.movedOn, movedOn);
        QCOMPARE(ended.signInEnded, signInEnded);
        switch (kind) {
            case ChangeOutcome::Kind::done:
                QVERIFY(ended.words.isEmpty());
                // Without a fault the status is 0 and the server's own 201 is expected; otherwise
                // the injected one, such as 201 for the JSON text.
                QCOMPARE(ended.answered.value_or(0), fault.status ? fault.status : 201);
                break;
            case ChangeOutcome::Kind::refused:
                QCOMPARE(ended.answered.value_or(0), status);
                // Every text contains the empty one, so this checks the wording only in the rows
                // that give some, 409 and 422.
                QVERIFY2(ended.words.contains(words), qPrintable(ended.words));
                break;
            case ChangeOutcome::Kind::uncertain:
                QVERIFY(!ended.words.isEmpty());
                // Holds even where a status did come in, as with the HTML row's 200: an uncertain
                // end passes no answer on.
                QVERIFY(!ended.answered);
                break;
        }
        // A late answer's change is made when it comes in; it is given the time to.
        if (fault.lateMs > 0) QTest::qWait(fault.lateMs + 300);
        // One request and no more: a client that tried again after a lost answer could make the
        // category twice.
        QCOMPARE(f->server.requests("POST", QStringLiteral("/categories")).size(), 1);
        QCOMPARE(f->server.store().collection("categories").size(), before + size_t(made));
    }

    // A change that never reaches the backend was not made: refused, without a status.
    void noConnectionIsRefused() {
        const quint16 port = testing::closedLoopbackPort();
        // Set after init() has signed in, so the test relies on the client taking up the address
        // no sooner than here.
        qputenv("DAVAVI_API_BASE_URL",
                QStringLiteral("http://127.0.0.1:%1/api").arg(port).toUtf8());
        for (const char* method : {"POST", "PUT", "DELETE"}) {
            const ChangeOutcome outcome =
                send(QString::fromLatin1(method), QStringLiteral("/categories/1"), Json::object());
            const Seen ended = seen(outcome);
            QCOMPARE(ended.kind, ChangeOutcome::Kind::refused);
            // Status 0 tells a refusal without any answer from one the backend gave.
            QCOMPARE(ended.status, 0);
            QVERIFY(!ended.movedOn);
            QVERIFY(!ended.words.isEmpty());
        }
    }

    // read() turns a done change whose answer its reader cannot read into an uncertain one,
    // and leaves the other ends as they are.
    void aReaderThatCannotReadMakesItUncertain() {
        ChangeOutcome done =
            send(QStringLiteral("POST"), QStringLiteral("/categories"), Json{{"name", "Tatlılar"}});
        // The backend did make the category, so a reader that throws must not lead to a refusal;
        // all that is lost is the knowledge of what was saved.
        const ChangeOutcome read = std::move(done).read(
            [](const Json&) { throw UnreadableAnswer("no \"category\" in the answer"); });
        QCOMPARE(seen(read).kind, ChangeOutcome::Kind::uncertain);

        // Injected only now, so that the first post above could succeed. The flag below then shows
        // that the reader is not called for a refused change.
        f->server.injectFault("POST", QStringLiteral("/categories"), Fault::withStatus(422));
        ChangeOutcome refused =
            send(QStringLiteral("POST"), QStringLiteral("/categories"), Json{{"name", "Tatlılar"}});
        bool called = false;
        const ChangeOutcome stays =
            std::move(refused).read([&called](const Json&) { called = true; });
        QCOMPARE(seen(stays).kind, ChangeOutcome::Kind::refused);
        QVERIFY(!called);
    }
};

QTEST_MAIN(TestChangeOutcome)
#include "tst_change_outcome.moc"

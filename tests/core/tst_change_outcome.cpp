// How a change sent to the backend ends (done, refused, uncertain) against the devserver's
// faults, and a check of the application's sources that every change's outcome is handled.

#include <QtTest>

#include <QDirIterator>
#include <QRegularExpression>
#include <QTcpServer>

#include "app_fixture.h"
#include "await.h"
#include "closed_port.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"

using namespace std::chrono_literals;
using devserver::Fault;

Q_DECLARE_METATYPE(ChangeOutcome::Kind)

namespace {

// Where an outcome is not handled in full, as "file:line: name" (empty when all are).
//
// A change gives its outcome to a variable, or hands it on as it is (`return`, `co_return`).
// Each variable of an outcome type is then looked for in the rest of its file: it must be
// switched over (`switch (name.kind())`, `switch (name->kind())`, `switch
// (name.outcome.kind())`), matched (`name.match(`), or handed on (returned, moved into a
// reader or a variable, passed to a function). -Werror=switch makes every switch over a kind
// handle each end, and match() takes a handler per end, so a variable that meets one of these
// has its three ends handled; one that meets none was looked at, if at all, for one end
// only (a `description()` shown whatever happened). A change awaited as a statement of its
// own drops its outcome unread: that is reported too. Text, not a parse: the rules are kept
// simple enough to hold for the code as it is written here, and the test below shows them
// catching what they must.
QStringList unhandledOutcomes(const QString& file, const QString& source) {
    QStringList found;
    // Comments say "ChangeOutcome" without declaring one.
    QString code = source;
    code.replace(QRegularExpression(QStringLiteral("//[^\n]*")), QString());
    const auto lineOf = [&code](qsizetype at) {
        return code.left(at).count(QLatin1Char('\n')) + 1;
    };

    static const QRegularExpression declared(
        QStringLiteral(R"((?:ChangeOutcome|std::optional<ChangeOutcome>|CurrencyChange<[\w:<>]+>|)"
                       R"(DomainSubscriptionService::Change)\s+(\w+)\s*(?:=|;|\{))"));
    for (auto it = declared.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const QString rest = code.mid(match.capturedEnd());
        const QString n = QRegularExpression::escape(name);
        const QRegularExpression handled(
            QStringLiteral(
                R"(switch\s*\(\s*%1\s*(?:\.|->)\s*(?:outcome\s*\.\s*)?kind\s*\(\s*\)\s*\))"
                R"(|\b%1\s*(?:\.|->)\s*match\s*\()"
                R"(|\bco_return\b[^;]*\b%1\b)"
                R"(|\breturn\b[^;]*\b%1\b)"
                R"(|std::move\s*\(\s*\*?%1\s*\))"
                R"(|[(,]\s*\*?%1\s*[,)])")
                .arg(n));
        if (!handled.match(rest).hasMatch())
            found << QStringLiteral("%1:%2: %3")
                         .arg(file)
                         .arg(lineOf(match.capturedStart()))
                         .arg(name);
    }

    static const QRegularExpression dropped(
        QStringLiteral(R"((?:^|[;{}])\s*co_await\s+[^;=]*->(?:post|put|delete_)\s*\()"));
    for (auto it = dropped.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        found << QStringLiteral("%1:%2: a change awaited and dropped")
                     .arg(file)
                     .arg(lineOf(match.capturedEnd()));
    }
    return found;
}

}  // namespace

class TestChangeOutcome : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    static ChangeOutcome send(const QString& method, const QString& path, const Json& body) {
        const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
        if (method == QLatin1String("PUT")) return testing::await(api->put(path, body));
        if (method == QLatin1String("DELETE")) return testing::await(api->delete_(path));
        return testing::await(api->post(path, body));
    }

private Q_SLOTS:
    void init() {
        f = std::make_unique<AppFixture>();
        f->signIn(QStringLiteral("admin"));
    }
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
        QTest::newRow("2xx") << Fault() << true << K::done << 0 << false << false << "" << 1;
        QTest::newRow("4xx with the backend's words")
            << Fault::withStatus(409, Json{{"message", "Bu ad kullanımda"}}) << false << K::refused
            << 409 << false << false << "Bu ad kullanımda" << 0;
        QTest::newRow("404: gone")
            << Fault::withStatus(404) << false << K::refused << 404 << true << false << "" << 0;
        QTest::newRow("422: moved on")
            << Fault::withStatus(422, Json{{"message", "Sipariş kapalı"}}) << false << K::refused
            << 422 << true << false << "Sipariş kapalı" << 0;
        QTest::newRow("401 to the stored sign-in")
            << Fault::withStatus(401) << false << K::refused << 401 << false << true << "" << 0;
        QTest::newRow("lost answer")
            << Fault::lostAnswer() << false << K::uncertain << 0 << false << false << "" << 1;
        QTest::newRow("late answer")
            << Fault::lateAnswer(1500) << false << K::uncertain << 0 << false << false << "" << 1;
        Fault html;
        html.status = 200;
        html.body = "<html>saved</html>";
        html.contentType = "text/html";
        QTest::newRow("2xx that is no JSON")
            << html << false << K::uncertain << 0 << false << false << "" << 0;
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
        if (fault.lateMs > 0) ApiClient::setTimeouts(2000ms, 400ms);
        f->server.injectFault("POST", QStringLiteral("/categories"), fault);
        const size_t before = f->server.store().collection("categories").size();

        ChangeOutcome outcome =
            send(QStringLiteral("POST"), QStringLiteral("/categories"), Json{{"name", "Yeni Kat"}});
        if (requireSaved) outcome = std::move(outcome).requireSaved();

        QCOMPARE(outcome.kind(), kind);
        QCOMPARE(outcome.status(), status);
        QCOMPARE(outcome.recordMovedOn(), movedOn);
        QCOMPARE(outcome.signInEnded(), signInEnded);
        switch (outcome.kind()) {
            case ChangeOutcome::Kind::done:
                QVERIFY(outcome.description().isEmpty());
                QCOMPARE(outcome.response().statusCode, fault.status ? fault.status : 201);
                break;
            case ChangeOutcome::Kind::refused:
                QVERIFY(outcome.refusal());
                QCOMPARE(outcome.refusal()->statusCode, status);
                QVERIFY2(outcome.description().contains(words), qPrintable(outcome.description()));
                QVERIFY(outcome.data().is_null());
                break;
            case ChangeOutcome::Kind::uncertain:
                QVERIFY(!outcome.description().isEmpty());
                QVERIFY(outcome.refusal() == std::nullopt);
                break;
        }
        // A late answer's change is made when it comes in; it is given the time to.
        if (fault.lateMs > 0) QTest::qWait(fault.lateMs + 300);
        QCOMPARE(f->server.requests("POST", QStringLiteral("/categories")).size(), 1);
        QCOMPARE(f->server.store().collection("categories").size(), before + size_t(made));
    }

    // A change that never reaches the backend was not made: refused, without a status.
    void noConnectionIsRefused() {
        const quint16 port = testing::closedLoopbackPort();
        qputenv("DAVAVI_API_BASE_URL",
                QStringLiteral("http://127.0.0.1:%1/api").arg(port).toUtf8());
        for (const char* method : {"POST", "PUT", "DELETE"}) {
            const ChangeOutcome outcome =
                send(QString::fromLatin1(method), QStringLiteral("/categories/1"), Json::object());
            QCOMPARE(outcome.kind(), ChangeOutcome::Kind::refused);
            QCOMPARE(outcome.status(), 0);
            QVERIFY(!outcome.recordMovedOn());
            QVERIFY(!outcome.description().isEmpty());
        }
    }

    // read() turns a done change whose answer its reader cannot read into an uncertain one,
    // and leaves the other ends as they are.
    void aReaderThatCannotReadMakesItUncertain() {
        ChangeOutcome done =
            send(QStringLiteral("POST"), QStringLiteral("/categories"), Json{{"name", "Tatlılar"}});
        const ChangeOutcome read = std::move(done).read(
            [](const Json&) { throw UnreadableAnswer("no \"category\" in the answer"); });
        QCOMPARE(read.kind(), ChangeOutcome::Kind::uncertain);

        f->server.injectFault("POST", QStringLiteral("/categories"), Fault::withStatus(422));
        ChangeOutcome refused =
            send(QStringLiteral("POST"), QStringLiteral("/categories"), Json{{"name", "Tatlılar"}});
        bool called = false;
        const ChangeOutcome stays =
            std::move(refused).read([&called](const Json&) { called = true; });
        QCOMPARE(stays.kind(), ChangeOutcome::Kind::refused);
        QVERIFY(!called);
    }

    // The source check catches what it must, and lets pass what handles the outcome.
    void checkCatchesUnhandledOutcomes_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("found");
        QTest::newRow("switched") << R"(const ChangeOutcome outcome = co_await api->post(p, b);
            switch (outcome.kind()) {})"
                                  << 0;
        QTest::newRow("switched through a pointer")
            << R"(std::optional<ChangeOutcome> sent; sent.emplace(co_await api->put(p, b));
            switch (sent->kind()) {})"
            << 0;
        QTest::newRow("matched")
            << "ChangeOutcome outcome = co_await api->delete_(p); outcome.match(a, b, c);" << 0;
        QTest::newRow("handed to a reader") << "ChangeOutcome sent = co_await api->post(p); "
                                               "co_return std::move(sent).requireSaved();"
                                            << 0;
        QTest::newRow("returned") << "return api->post(p, b);" << 0;
        QTest::newRow("passed on")
            << "const ChangeOutcome outcome = co_await s; co_await _endSave(outcome, form);" << 0;
        QTest::newRow("one end looked at")
            << R"(const ChangeOutcome outcome = co_await api->post(p, b);
            if (!outcome.description().isEmpty()) show(outcome.description());)"
            << 1;
        QTest::newRow("not looked at")
            << "const ChangeOutcome outcome = co_await api->put(p, b); close();" << 1;
        QTest::newRow("dropped") << "co_await api->post(p, b); close();" << 1;
        QTest::newRow("dropped after a statement") << "close(); co_await m_api->delete_(p);" << 1;
        QTest::newRow("a currency change looked at for one end")
            << "const CurrencyChange<CurrencySettings> changed = co_await s; if (changed.value) "
               "ok();"
            << 1;
        QTest::newRow("a comment names no outcome")
            << "// const ChangeOutcome outcome = co_await api->post(p);" << 0;
    }
    void checkCatchesUnhandledOutcomes() {
        QFETCH(QString, source);
        QFETCH(int, found);
        const QStringList report = unhandledOutcomes(QStringLiteral("x.cpp"), source);
        QVERIFY2(report.size() == found, qPrintable(report.join('\n')));
    }

    // Every change the application sends has its outcome handled in full.
    void everyChangeIsHandled() {
        const QString root = QStringLiteral(APP_SOURCE_DIR);
        QStringList report;
        int files = 0;
        for (QDirIterator it(root, {QStringLiteral("*.cpp")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            report << unhandledOutcomes(QDir(root).relativeFilePath(path),
                                        QString::fromUtf8(file.readAll()));
            ++files;
        }
        QVERIFY(files > 100);
        QVERIFY2(report.isEmpty(), qPrintable(report.join('\n')));
    }
};

QTEST_MAIN(TestChangeOutcome)
#include "tst_change_outcome.moc"

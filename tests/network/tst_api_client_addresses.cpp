// Where a request may go: a redirect is held to the rule of the base address and a change's
// body to its own origin, and a path built from data stays one path of the backend.

#include <QtTest>

#include <QTcpServer>
#include <QTemporaryFile>

#include "api_client_probe.h"
#include "api_failure.h"
#include "await.h"
#include "core/constants/constants.h"
#include "core/network/api_client.h"
#include "core/repositories/repositories.h"
#include "core/services/ui_texts.h"
#include "l10n/app_localizations.h"
#include "scripted_http_server.h"
#include "secure_storage/memory_store.h"

using namespace std::chrono_literals;
using testing::endWord;

namespace {
using testing::await;
using testing::failureOf;

enum class Target { HttpOtherHost, HttpsOtherOrigin };

// A listener that takes connections and never answers: nothing may reach it.
class Untouched {
public:
    explicit Untouched(const QHostAddress& address) { m_server.listen(address, 0); }
    QByteArray url(const char* scheme, const char* path) const {
        return QByteArray(scheme) + "://" + m_server.serverAddress().toString().toLatin1() + ':' +
               QByteArray::number(m_server.serverPort()) + path;
    }
    // A connection waits in the queue even when the test never takes it.
    bool reached() const { return m_server.hasPendingConnections(); }

private:
    QTcpServer m_server;
};

ScriptedHttpServer::Reply redirect(int status, const QByteArray& location) {
    ScriptedHttpServer::Reply r;
    r.status = status;
    r.headers = {{"Location", location}};
    return r;
}

QCoro::Task<ChangeOutcome> change(ApiClient& api, const QByteArray& method, const QString& path,
                                  const QString& photo) {
    const Json body{{"phone", "905550000003"}, {"password", "waiter123"}};
    if (method == "PUT") return api.put(path, body);
    if (method == "DELETE") return api.delete_(path);
    if (method == "UPLOAD") {
        FormData form;
        form.addField(QStringLiteral("name"), QStringLiteral("Çay"));
        form.addFile(QStringLiteral("image"), photo, QStringLiteral("a.png"));
        return api.post(path, form);
    }
    return api.post(path, body);
}

}  // namespace

Q_DECLARE_METATYPE(Target)

class TestApiClientAddresses : public QObject {
    Q_OBJECT
    std::shared_ptr<secure_storage::MemoryStore> memory;
    std::unique_ptr<ScriptedHttpServer> server;
    std::unique_ptr<ApiClient> api;
    QTemporaryFile photo;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(photo.open());
        photo.write(QByteArray(2048, 'p'));
        photo.flush();
    }
    void init() {
        memory = secure_storage::installMemorySecureStorage();
        memory->values.insert(QStringLiteral("auth_token"), QStringLiteral("secret"));
        server = std::make_unique<ScriptedHttpServer>();
        qputenv("DAVAVI_API_BASE_URL", server->url(QStringLiteral("/api")).toUtf8());
        ApiClient::setTimeouts(2000ms, 2000ms);
        api = std::make_unique<ApiClient>();
    }
    void cleanup() {
        api.reset();
        server.reset();
    }

    // A 307 or 308 asks for the same request, body and all, at another address. Elsewhere
    // than the origin it was sent to, nothing is sent: not the body (the sign-in's password),
    // not the token. The backend saw the change and said where it wanted it, so whether it
    // kept it is not known.
    void changeSentToAnotherOrigin_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<Target>("target");
        for (const QByteArray method : {"POST", "PUT", "UPLOAD", "DELETE"})
            for (const int status : {307, 308}) {
                const QByteArray name = method + ' ' + QByteArray::number(status);
                QTest::newRow((name + " to http on another host").constData())
                    << method << status << Target::HttpOtherHost;
                QTest::newRow((name + " to another https origin").constData())
                    << method << status << Target::HttpsOtherOrigin;
            }
    }
    void changeSentToAnotherOrigin() {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(Target, target);
        // Another loopback address is another host; another port is another origin.
        Untouched elsewhere(target == Target::HttpOtherHost ? QHostAddress("127.0.0.2")
                                                            : QHostAddress::LocalHost);
        const QByteArray location = target == Target::HttpOtherHost
                                        ? elsewhere.url("http", "/api/login-phone")
                                        : elsewhere.url("https", "/api/login-phone");
        server->enqueue(redirect(status, location));

        const ChangeOutcome outcome =
            await(change(*api, method, QStringLiteral("/login-phone"), photo.fileName()));
        QCOMPARE(endWord(outcome), QStringLiteral("uncertain"));
        QCOMPARE(server->requests().size(), 1);
        QTest::qWait(50);
        QVERIFY(!elsewhere.reached());
    }

    // A read follows a redirect only to an address a base address could be: https, or
    // plain http on a loopback host. Another host over plain http is not dialled.
    void readFollowsOnlyToAnAllowedAddress_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("followed");
        QTest::newRow("http on another loopback host") << "http://127.0.0.2:%1/api/tables" << true;
        QTest::newRow("http on a named host") << "http://menu.invalid/api/tables" << false;
        QTest::newRow("http on a public address") << "http://192.0.2.1/api/tables" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/api/tables" << false;
    }
    void readFollowsOnlyToAnAllowedAddress() {
        QFETCH(QString, location);
        QFETCH(bool, followed);
        ScriptedHttpServer other{QHostAddress("127.0.0.2")};
        other.enqueue({});
        server->enqueue(redirect(302, location.arg(other.port()).toUtf8()));
        const auto failure = failureOf(api->get(QStringLiteral("/tables")));
        QCOMPARE(!failure, followed);
        if (followed) {
            QCOMPARE(other.requests().size(), 1);
            QVERIFY(!other.requests()[0].headers.contains("authorization"));
            return;
        }
        QCOMPARE(failure->description(),
                 ui_texts::current().insecureBackend(QUrl(location).toString()));
    }

    // The classic answer to a stored form is a redirect to what was made (post, redirect,
    // get): the change may well be stored, so it is neither refused nor sent again.
    void movedAnswerToAChangeIsUncertain_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        for (const QByteArray method : {"POST", "PUT", "UPLOAD", "DELETE"})
            for (const int status : {301, 302})
                QTest::newRow((method + ' ' + QByteArray::number(status)).constData())
                    << method << status;
    }
    void movedAnswerToAChangeIsUncertain() {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        server->enqueue(redirect(status, "/api/tables/5"));
        server->enqueue({});
        const ChangeOutcome outcome =
            await(change(*api, method, QStringLiteral("/tables"), photo.fileName()));
        QCOMPARE(endWord(outcome), QStringLiteral("uncertain"));
        QCOMPARE(server->requests().size(), 1);
    }

    // A 303 says the change was taken; a place to read it that breaks the rule is not read,
    // and the change stays uncertain.
    void seeOtherToAForbiddenAddressIsUncertain() {
        server->enqueue(redirect(303, "http://menu.invalid/api/orders/7"));
        const ChangeOutcome outcome = await(api->post(QStringLiteral("/orders"), Json::object()));
        QCOMPARE(endWord(outcome), QStringLiteral("uncertain"));
        QCOMPARE(server->requests().size(), 1);
    }

    // A 303 says the change was taken even when the read it sends on to is never made: one
    // with no place to read, or past the redirects allowed.
    void seeOtherWithoutAReadIsUncertain_data() {
        QTest::addColumn<int>("redirects");
        QTest::newRow("no Location") << 0;
        QTest::newRow("past the last redirect") << 6;
    }
    void seeOtherWithoutAReadIsUncertain() {
        QFETCH(int, redirects);
        if (redirects == 0) {
            ScriptedHttpServer::Reply seeOther;
            seeOther.status = 303;
            server->enqueue(seeOther);
        } else {
            for (int i = 0; i < redirects; ++i) server->enqueue(redirect(303, "/api/orders/7"));
        }
        const ChangeOutcome outcome = await(api->post(QStringLiteral("/orders"), Json::object()));
        QCOMPARE(endWord(outcome), QStringLiteral("uncertain"));
    }

    // "." and ".." are steps to other paths; a scanned code or a backend value holding one,
    // as it stands or percent-encoded, sends nothing anywhere. Any other text stays in its
    // one segment.
    void dotSegmentsAreNotSent_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("menu code .") << ApiConstants::menu(QStringLiteral("."));
        QTest::newRow("menu code ..") << ApiConstants::menu(QStringLiteral(".."));
        QTest::newRow("menu order ..") << ApiConstants::menuOrder(QStringLiteral(".."));
        QTest::newRow("translation ..") << ApiConstants::deleteTranslation(QStringLiteral(".."));
        QTest::newRow("backend id in the middle") << "/translations/../ok/orders/5";
        QTest::newRow("percent-encoded") << "/categories/%2e%2E/orders/5";
        QTest::newRow("half encoded") << "/categories/.%2E";
        QTest::newRow("single dot encoded") << "/products/%2E/toggle-availability";
    }
    void dotSegmentsAreNotSent() {
        QFETCH(QString, path);
        const QString words = ui_texts::current().invalidRequestPath();
        const auto read = failureOf(api->get(path));
        QVERIFY(read);
        QCOMPARE(read->description(), words);
        for (const QByteArray method : {"POST", "PUT", "DELETE"}) {
            const ChangeOutcome outcome = await(change(*api, method, path, photo.fileName()));
            QCOMPARE(endWord(outcome), QStringLiteral("refused"));
            outcome.match([](const ApiResponse&) {},
                          [&](const auto& refusal) { QCOMPARE(refusal.description(), words); },
                          [](const auto&) {});
        }
        QTest::qWait(20);
        QCOMPARE(server->connections(), 0);
    }

    // The guest's menu and order requests for such a code go nowhere either.
    void guestRequestsOfADotCode_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow(".") << ".";
        QTest::newRow("..") << "..";
    }
    void guestRequestsOfADotCode() {
        QFETCH(QString, code);
        MenuRepository menus(std::shared_ptr<ApiClient>(api.get(), [](ApiClient*) {}));
        bool failed = false;
        try {
            await(menus.getMenu(code));
        } catch (const ApiException&) {
            failed = true;
        }
        QVERIFY(failed);
        const ChangeOutcome order = await(menus.createOrder(code, Json::array()));
        QCOMPARE(endWord(order), QStringLiteral("refused"));
        QCOMPARE(server->connections(), 0);
    }

    void segmentsFromData() {
        QCOMPARE(ApiConstants::segment(QStringLiteral("de/../x?y#z")),
                 QStringLiteral("de%2F..%2Fx%3Fy%23z"));
        QCOMPARE(ApiConstants::deleteTranslation(QStringLiteral("pt/BR")),
                 QStringLiteral("/translations/pt%2FBR"));
        QVERIFY(ApiConstants::isPathSegment(QStringLiteral("masa-1")));
        QVERIFY(ApiConstants::isPathSegment(QStringLiteral("...")));
        for (const char* bad : {"", ".", ".."})
            QVERIFY2(!ApiConstants::isPathSegment(QString::fromLatin1(bad)), bad);
    }
};

QTEST_GUILESS_MAIN(TestApiClientAddresses)
#include "tst_api_client_addresses.moc"

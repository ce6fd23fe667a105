// A request that gets no answer: what the REST client reports, and how often the backend
// receives it.

#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>

#include <sys/socket.h>

#include "api_client_probe.h"
#include "api_failure.h"
#include "core/network/api_client.h"
#include "secure_storage/memory_store.h"

using namespace std::chrono_literals;

namespace {

// A backend on 127.0.0.1 that reads each request whole, counts it and then never answers:
// it keeps the connection open, hangs up, or resets the connection.
class UnansweringServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Hold, HangUp, Reset };

    explicit UnansweringServer(Mode mode) : m_mode(mode) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                auto* pending = new QByteArray;
                connect(s, &QObject::destroyed, this, [pending] { delete pending; });
                connect(s, &QTcpSocket::readyRead, this, [this, s, pending] {
                    *pending += s->readAll();
                    while (takeRequest(pending)) {
                        ++requests;
                        answerWithNothing(s);
                    }
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    int requests = 0;

private:
    // Takes one whole request (head and the body its Content-Length gives) off `pending`.
    static bool takeRequest(QByteArray* pending) {
        const qsizetype end = pending->indexOf("\r\n\r\n");
        if (end < 0) return false;
        const QByteArray head = pending->left(end).toLower();
        qsizetype length = 0;
        if (const qsizetype at = head.indexOf("content-length:"); at >= 0) {
            const qsizetype lineEnd = head.indexOf('\r', at);
            length = head.mid(at + 15, (lineEnd < 0 ? head.size() : lineEnd) - at - 15)
                         .trimmed()
                         .toLongLong();
        }
        if (pending->size() < end + 4 + length) return false;
        pending->remove(0, end + 4 + length);
        return true;
    }

    void answerWithNothing(QTcpSocket* s) {
        switch (m_mode) {
            case Mode::Hold:
                break;
            case Mode::HangUp:
                s->disconnectFromHost();
                break;
            case Mode::Reset: {
                // No lingering: closing sends a reset instead of an orderly end.
                const linger now{1, 0};
                ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
                s->abort();
                break;
            }
        }
    }

    Mode m_mode;
    QTcpServer m_server;
};

enum class Fault { ReceiveTimeout, HangUp, Reset, Refused, UnknownHost };
enum class Call { Get, PostJson, PostEmpty, Upload, Put, Delete };

// A loopback port nothing listens on.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

}  // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Call)

class TestApiClientUnanswered : public QObject {
    Q_OBJECT
    std::shared_ptr<secure_storage::MemoryStore> memory;

private Q_SLOTS:
    void init() { memory = secure_storage::installMemorySecureStorage(); }

    // Each kind of call against each way of not being answered. A change that went out is
    // uncertain (the backend may have made it) and reached the backend exactly once; one that
    // never left is a plain failure. A read is never uncertain, and may be sent again.
    void unansweredCall_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("uncertain");
        QTest::addColumn<int>("received");  // -1: any number, at least one

        const QList<QPair<const char*, Call>> calls{
            {"GET", Call::Get},       {"POST", Call::PostJson}, {"POST no body", Call::PostEmpty},
            {"upload", Call::Upload}, {"PUT", Call::Put},       {"DELETE", Call::Delete}};
        for (const auto& [name, call] : calls) {
            const bool change = call != Call::Get;
            QTest::addRow("%s, receive time-out", name)
                << call << Fault::ReceiveTimeout << change << 1;
            QTest::addRow("%s, hang-up after the request", name)
                << call << Fault::HangUp << change << (change ? 1 : -1);
            QTest::addRow("%s, reset after the request", name)
                << call << Fault::Reset << change << (change ? 1 : -1);
            QTest::addRow("%s, connection refused", name) << call << Fault::Refused << false << 0;
            QTest::addRow("%s, unknown host", name) << call << Fault::UnknownHost << false << 0;
        }
    }

    void unansweredCall() {
        QFETCH(Call, call);
        QFETCH(Fault, fault);
        QFETCH(bool, uncertain);
        QFETCH(int, received);

        std::optional<UnansweringServer> server;
        QString base;
        switch (fault) {
            case Fault::ReceiveTimeout:
            case Fault::HangUp:
            case Fault::Reset:
                server.emplace(fault == Fault::ReceiveTimeout ? UnansweringServer::Mode::Hold
                               : fault == Fault::HangUp       ? UnansweringServer::Mode::HangUp
                                                              : UnansweringServer::Mode::Reset);
                base = QStringLiteral("http://127.0.0.1:%1/api").arg(server->port());
                break;
            case Fault::Refused:
                base = QStringLiteral("http://127.0.0.1:%1/api").arg(closedPort());
                break;
            case Fault::UnknownHost:
                // The reserved top-level name resolves nowhere, with or without a network.
                base = QStringLiteral("https://nohost.invalid/api");
                break;
        }
        qputenv("DAVAVI_API_BASE_URL", base.toUtf8());
        ApiClient::setTimeouts(2000ms, 400ms);
        ApiClient api;

        QTemporaryFile photo;
        QVERIFY(photo.open());
        photo.write(QByteArray(64 * 1024, 'p'));
        photo.flush();

        const QString path = QStringLiteral("/orders/7/items");
        Json body = Json::object();
        body["product_id"] = 12;
        body["quantity"] = 1;
        std::optional<ApiException> failure;
        switch (call) {
            case Call::Get:
                failure = testing::failureOf(api.get(path));
                break;
            case Call::PostJson:
                failure = testing::failureOf(ApiClientProbe(api).rawPost(path, body));
                break;
            case Call::PostEmpty:
                failure = testing::failureOf(
                    ApiClientProbe(api).rawPost(QStringLiteral("/orders/7/close")));
                break;
            case Call::Upload: {
                FormData form;
                form.addField(QStringLiteral("name"), QStringLiteral("Ayran"));
                form.addFile(QStringLiteral("image"), photo.fileName(), QStringLiteral("a.png"));
                failure = testing::failureOf(
                    ApiClientProbe(api).rawPost(QStringLiteral("/products"), form));
                break;
            }
            case Call::Put:
                failure = testing::failureOf(ApiClientProbe(api).rawPut(path, body));
                break;
            case Call::Delete:
                failure = testing::failureOf(ApiClientProbe(api).rawDelete(path));
                break;
        }
        QVERIFY(failure);
        QCOMPARE(failure->isUncertain(), uncertain);
        QCOMPARE(isUncertainOutcome(std::make_exception_ptr(*failure)), uncertain);
        if (!uncertain) {
            const auto type = failure->type();
            if (fault == Fault::ReceiveTimeout)
                QCOMPARE(type, ApiException::Type::ReceiveTimeout);
            else
                QVERIFY2(type == ApiException::Type::ConnectionError ||
                             type == ApiException::Type::ConnectionTimeout,
                         qPrintable(failure->debugText()));
        }

        if (!server) return;
        // A resend would come at once on a new connection; give it the time to show.
        QTest::qWait(300);
        if (received < 0)
            QVERIFY(server->requests >= 1);
        else
            QCOMPARE(server->requests, received);
    }
};

QTEST_MAIN(TestApiClientUnanswered)
#include "tst_api_client_unanswered.moc"

// An HTTP/2 backend that goes away: what its GOAWAY says of the stream decides whether a
// change may have been made.

#include <QtTest>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include "api_client_probe.h"
#include "api_failure.h"
#include "core/network/api_client.h"
#include "secure_storage/memory_store.h"

using namespace std::chrono_literals;

namespace {

// A certificate of 127.0.0.1's own, made for this test, and its key.
constexpr char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUTiwYlTo3BMe3XRDPgiYtCi4PjGowCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxODAzMDAwOFoYDzIxMjYxMTI0
MDMwMDA4WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASVzlqvoGAk/wCz6zxL6O9pqOQvAFkY45tLSs35uvRg6BP8TKAN4BIK
HgRjZ6hVr13RF17tsSzNQTsRorCU2wido2QwYjAdBgNVHQ4EFgQUVd46xE2Q9hCG
gIj917b5l0eUo2UwHwYDVR0jBBgwFoAUVd46xE2Q9hCGgIj917b5l0eUo2UwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQCzDUNNKkIwFgUxE+Vj4DUPuy3/5ztFWmW4I++3zmBohgIhAOxrSVQko8rLMd0S
4LuNHhPBRbki8vIbGlMSD8aTVSGn
-----END CERTIFICATE-----
)";
constexpr char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg8jcz/xgP8WC9Btyb
cd8WS7K+iDudz5tuhNh2z5FYK+WhRANCAASVzlqvoGAk/wCz6zxL6O9pqOQvAFkY
45tLSs35uvRg6BP8TKAN4BIKHgRjZ6hVr13RF17tsSzNQTsRorCU2wid
-----END PRIVATE KEY-----
)";

QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

QByteArray frame(quint8 type, quint8 flags, quint32 stream, const QByteArray& payload = {}) {
    const auto length = quint32(payload.size());
    QByteArray bytes = bigEndian32(length).mid(1);
    bytes += char(type);
    bytes += char(flags);
    return bytes + bigEndian32(stream) + payload;
}

// An HTTP/2 server over TLS that reads each request's head (counted) and answers it with a
// GOAWAY naming the last stream it processed, then closes the connection.
class GoingAwayServer : public QObject {
    Q_OBJECT
public:
    GoingAwayServer(quint32 lastStream, quint32 errorCode)
        : m_lastStream(lastStream), m_errorCode(errorCode) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(kCertificate));
        tls.setPrivateKey(QSslKey(kKey, QSsl::Ec));
        tls.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2});
        m_server.setSslConfiguration(tls);
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (auto* s = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) serve(s);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    int requests = 0;
    QByteArray protocol;

private:
    void serve(QSslSocket* s) {
        struct Connection {
            QByteArray pending;
            bool prefaceRead = false;
        };
        auto* connection = new Connection;
        connect(s, &QObject::destroyed, this, [connection] { delete connection; });
        connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QSslSocket::readyRead, this, [this, s, connection] {
            QByteArray* pending = &connection->pending;
            *pending += s->readAll();
            // The client's preface, then frames.
            constexpr int prefaceSize = 24;
            if (!connection->prefaceRead) {
                if (pending->size() < prefaceSize) return;
                pending->remove(0, prefaceSize);
                connection->prefaceRead = true;
                protocol = s->sslConfiguration().nextNegotiatedProtocol();
                s->write(frame(4, 0, 0));  // our settings: the defaults
            }
            while (pending->size() >= 9) {
                const auto byte = [&](int i) { return quint32(quint8(pending->at(i))); };
                const quint32 length = byte(0) << 16 | byte(1) << 8 | byte(2);
                if (pending->size() < qsizetype(9 + length)) return;
                const quint8 type = quint8(byte(3));
                const quint8 flags = quint8(byte(4));
                pending->remove(0, qsizetype(9 + length));
                if (type == 4 && !(flags & 1)) s->write(frame(4, 1, 0));  // settings acked
                if (type != 1) continue;                                  // not a HEADERS
                ++requests;
                s->write(frame(7, 0, 0, bigEndian32(m_lastStream) + bigEndian32(m_errorCode)));
                s->flush();
                QPointer<QSslSocket> socket(s);
                QTimer::singleShot(100, this, [socket] {
                    if (socket) socket->disconnectFromHost();
                });
            }
        });
    }

    quint32 m_lastStream;
    quint32 m_errorCode;
    QSslServer m_server;
};

}  // namespace

class TestApiClientHttp2 : public QObject {
    Q_OBJECT
    std::shared_ptr<secure_storage::MemoryStore> memory;

private Q_SLOTS:
    void initTestCase() {
        // The client trusts the test's certificate as it would a backend's.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificate(QSslCertificate(kCertificate));
        QSslConfiguration::setDefaultConfiguration(tls);
    }
    void init() { memory = secure_storage::installMemorySecureStorage(); }

    // A GOAWAY whose last processed stream is before the request's says the backend never
    // processed it: a plain failure, which the person may simply try again. One that names
    // the request's stream as processed, and then closes without its answer, leaves the
    // change uncertain.
    void goAway_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("lastStream");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<bool>("uncertain");
        constexpr int noError = 0;
        constexpr int refusedStream = 7;
        for (const QByteArray method : {"GET", "POST", "PUT", "DELETE"}) {
            QTest::newRow((method + ", stream not processed").constData())
                << method << 0 << noError << false;
            QTest::newRow((method + ", refused before processing").constData())
                << method << 0 << refusedStream << false;
            QTest::newRow((method + ", stream processed, then closed").constData())
                << method << 1 << noError << (method != "GET");
        }
    }
    void goAway() {
        QFETCH(QByteArray, method);
        QFETCH(int, lastStream);
        QFETCH(int, errorCode);
        QFETCH(bool, uncertain);
        GoingAwayServer server{quint32(lastStream), quint32(errorCode)};
        qputenv("DAVAVI_API_BASE_URL",
                QStringLiteral("https://127.0.0.1:%1/api").arg(server.port()).toUtf8());
        ApiClient::setTimeouts(2000ms, 2000ms);
        ApiClient api;
        const QString path = QStringLiteral("/orders/7");
        const Json body{{"status", "closed"}};
        const auto failure =
            testing::failureOf(method == "GET"    ? api.get(path)
                               : method == "POST" ? ApiClientProbe(api).rawPost(path, body)
                               : method == "PUT"  ? ApiClientProbe(api).rawPut(path, body)
                                                  : ApiClientProbe(api).rawDelete(path));
        QCOMPARE(server.protocol, QByteArray("h2"));
        QVERIFY(failure);
        QVERIFY2(failure->isUncertain() == uncertain, qPrintable(failure->debugText()));
        if (!uncertain) QCOMPARE(failure->type(), ApiException::Type::ConnectionError);
        QTest::qWait(150);
        QCOMPARE(server.requests, 1);
    }
};

QTEST_MAIN(TestApiClientHttp2)
#include "tst_api_client_http2.moc"

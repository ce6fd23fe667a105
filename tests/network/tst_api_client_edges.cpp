#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "api_client_probe.h"
#include "api_failure.h"
#include "await.h"
#include "core/network/api_client.h"
#include "scripted_http_server.h"
#include "secure_storage/memory_store.h"

using namespace std::chrono_literals;

namespace {

// A backend that takes its time reading a request: its socket holds only a few kilobytes,
// and it takes one small piece off every few milliseconds, the way a busy server behind a
// slow link reads an upload. It answers once the whole body is in.
class SlowReadingServer : public QObject {
    Q_OBJECT
public:
    int pieceBytes = 32 * 1024;
    int pieceEveryMs = 10;
    QElapsedTimer clock;
    qint64 firstByteAtMs = -1;
    qint64 lastByteAtMs = -1;
    QByteArray received;

    SlowReadingServer() {
        // The listener is made by hand so its receive buffer is small before it listens; the
        // connections it accepts inherit it.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int size = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        // Small segments keep the sender's buffer small too (the kernel sizes it by segments),
        // as on a real link; loopback's 64 KB segments would let it swallow megabytes.
        int segment = 1024;
        ::setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 4);
        m_server.setSocketDescriptor(fd);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setReadBufferSize(pieceBytes);
                m_socket = s;
            }
        });
        connect(&m_tick, &QTimer::timeout, this, &SlowReadingServer::readPiece);
        m_tick.start(pieceEveryMs);
        clock.start();
    }

    quint16 port() const { return m_server.serverPort(); }

private:
    void readPiece() {
        if (!m_socket || m_answered) return;
        const QByteArray piece = m_socket->read(pieceBytes);
        if (piece.isEmpty()) return;
        if (firstByteAtMs < 0) firstByteAtMs = clock.elapsed();
        received += piece;
        const int end = received.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = received.left(end).toLower();
        const int at = head.indexOf("content-length:");
        const int length =
            at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toInt();
        if (received.size() < end + 4 + length) return;
        lastByteAtMs = clock.elapsed();
        m_answered = true;
        m_socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            "11\r\n\r\n{\"ok\":true}");
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_socket;
    QTimer m_tick;
    bool m_answered = false;
};

// A backend that sends a head promising `promised` bytes, `sent` of them, and closes.
class CutOffServer : public QObject {
    Q_OBJECT
public:
    QByteArray body;
    int promised = 100;

    CutOffServer() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_request += s->readAll();
                    if (!m_request.contains("\r\n\r\n")) return;
                    s->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                        QByteArray::number(promised) + "\r\n\r\n" + body);
                    s->flush();
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    QByteArray m_request;
};

using testing::failureOf;

void pointAt(quint16 port) {
    qputenv("DAVAVI_API_BASE_URL", QStringLiteral("http://127.0.0.1:%1/api").arg(port).toUtf8());
}

}  // namespace

// The REST client at two edges a real backend shows: an upload to a server that reads it
// slowly, and an answer whose connection breaks before its body is complete.
class TestApiClientEdges : public QObject {
    Q_OBJECT
    std::shared_ptr<secure_storage::MemoryStore> memory;

private Q_SLOTS:
    void init() { memory = secure_storage::installMemorySecureStorage(); }

    void sendingABodyIsNotTimed_data() {
        QTest::addColumn<bool>("form");
        QTest::newRow("json") << false;
        QTest::newRow("multipart") << true;
    }
    void sendingABodyIsNotTimed() {
        QFETCH(bool, form);
        SlowReadingServer server;
        pointAt(server.port());
        // The receive time-out is far shorter than the upload takes (about 2.5 s); it may only
        // start once the body is out. It still leaves the answer a second, so a busy machine
        // that is slow to hand the server its last pieces does not time it out.
        ApiClient::setTimeouts(2000ms, 1000ms);
        ApiClient api;
        const QByteArray payload(8 * 1024 * 1024, 'x');
        std::optional<ApiException> failure;
        if (form) {
            QTemporaryFile file;
            QVERIFY(file.open());
            file.write(payload);
            file.flush();
            FormData data;
            data.addField(QStringLiteral("name"), QStringLiteral("logo"));
            data.addFile(QStringLiteral("logo"), file.fileName(), QStringLiteral("logo.png"));
            failure =
                failureOf(ApiClientProbe(api).rawPost(QStringLiteral("/restaurant/logo"), data));
        } else {
            Json body = Json::object();
            body["image"] = payload.toStdString();
            failure =
                failureOf(ApiClientProbe(api).rawPost(QStringLiteral("/products/1/photo"), body));
        }
        QVERIFY2(!failure, failure ? failure->what() : "");
        // The server did read for longer than the receive time-out.
        QVERIFY(server.lastByteAtMs - server.firstByteAtMs > 1500);
        QVERIFY(server.received.size() > payload.size());
    }

    void answerWaitAfterTheBodyIsStillTimed() {
        // Once the body is out, an answer that never comes is still timed; for a change it
        // leaves open whether the backend made it.
        ScriptedHttpServer server;
        ScriptedHttpServer::Reply late;
        late.delayBeforeHeadMs = 1500;
        server.enqueue(late);
        pointAt(server.port());
        ApiClient::setTimeouts(2000ms, 300ms);
        ApiClient api;
        Json body = Json::object();
        body["name"] = "Masa 1";
        QElapsedTimer clock;
        clock.start();
        auto failure = failureOf(ApiClientProbe(api).rawPut(QStringLiteral("/tables/1"), body));
        QVERIFY(failure);
        QVERIFY(clock.elapsed() < 1400);
        QCOMPARE(failure->type(), ApiException::Type::UncertainOutcome);
        QVERIFY2(failure->debugText().contains(QLatin1String("no answer within 300 ms")),
                 qPrintable(failure->debugText()));
    }

    void cutOffBodyIsAConnectionError_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("promised");
        QTest::newRow("12 of 100") << QByteArray("{\"orders\":[]") << 100;
        QTest::newRow("nothing of 40") << QByteArray() << 40;
    }
    void cutOffBodyIsAConnectionError() {
        QFETCH(QByteArray, body);
        QFETCH(int, promised);
        CutOffServer server;
        server.body = body;
        server.promised = promised;
        pointAt(server.port());
        ApiClient::setTimeouts(2000ms, 2000ms);
        ApiClient api;
        auto failure = failureOf(api.get(QStringLiteral("/orders?active=true")));
        QVERIFY(failure);
        QCOMPARE(failure->type(), ApiException::Type::ConnectionError);
        QVERIFY(!failure->response());
    }

    // The backend took the change (its status came) and the rest of its answer broke off:
    // what it saved is not known, which is not the same as a connection that failed.
    void cutOffAnswerToAChangeIsUncertain_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("uncertain");
        QTest::newRow("POST") << QByteArray("POST") << true;
        QTest::newRow("PUT") << QByteArray("PUT") << true;
        QTest::newRow("DELETE") << QByteArray("DELETE") << true;
        QTest::newRow("GET") << QByteArray("GET") << false;
    }
    void cutOffAnswerToAChangeIsUncertain() {
        QFETCH(QByteArray, method);
        QFETCH(bool, uncertain);
        CutOffServer server;
        server.body = QByteArray("{\"data\":{\"id\":");
        server.promised = 100;
        pointAt(server.port());
        ApiClient::setTimeouts(2000ms, 2000ms);
        ApiClient api;
        const QString path = QStringLiteral("/products");
        auto failure =
            failureOf(method == "POST"     ? ApiClientProbe(api).rawPost(path, Json::object())
                      : method == "PUT"    ? ApiClientProbe(api).rawPut(path, Json::object())
                      : method == "DELETE" ? ApiClientProbe(api).rawDelete(path)
                                           : api.get(path));
        QVERIFY(failure);
        QCOMPARE(failure->isUncertain(), uncertain);
        QCOMPARE(isUncertainOutcome(std::make_exception_ptr(*failure)), uncertain);
        QCOMPARE(failure->type(), uncertain ? ApiException::Type::UncertainOutcome
                                            : ApiException::Type::ConnectionError);
        if (uncertain) QCOMPARE(failure->response()->statusCode, 200);
    }

    void wholeBodyThenCloseIsAnAnswer() {
        CutOffServer server;
        server.body = QByteArray("{\"orders\":[]}");
        server.promised = server.body.size();
        pointAt(server.port());
        ApiClient::setTimeouts(2000ms, 2000ms);
        ApiClient api;
        const ApiResponse answer = testing::await(api.get(QStringLiteral("/orders?active=true")));
        QCOMPARE(answer.statusCode, 200);
        QVERIFY(answer.data["orders"].is_array());
    }
};

QTEST_MAIN(TestApiClientEdges)
#include "tst_api_client_edges.moc"

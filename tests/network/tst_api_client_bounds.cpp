// Every request ends within a bound its time-outs set, whatever the backend stops doing: the
// end each kind of call gets, how long it took, and how often the backend saw it.

#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "api_client_probe.h"
#include "api_failure.h"
#include "await.h"
#include "core/network/api_client.h"
#include "outcome_end.h"
#include "scripted_http_server.h"
#include "secure_storage/memory_store.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kConnect = 300ms;
constexpr auto kReceive = 400ms;
// What a loaded machine (or a sanitizer build) may add to a bound.
constexpr qint64 kSlackMs = 900;
// A body larger than what the kernel buffers between the two ends of a connection.
constexpr qsizetype kLargeBody = 4 * 1024 * 1024;

enum class Fault { TlsNeverAnswered, BodyNeverRead, StopsAccepting, ResetDuringAnswer };
enum class Call { Get, PostJson, Put, Upload };

// Takes one request's head off `pending`; its Content-Length in `length`.
bool takeHead(QByteArray* pending, qint64* length) {
    const qsizetype end = pending->indexOf("\r\n\r\n");
    if (end < 0) return false;
    const QByteArray head = pending->left(end).toLower();
    *length = 0;
    if (const qsizetype at = head.indexOf("content-length:"); at >= 0) {
        const qsizetype lineEnd = head.indexOf('\r', at);
        *length = head.mid(at + 15, (lineEnd < 0 ? head.size() : lineEnd) - at - 15)
                      .trimmed()
                      .toLongLong();
    }
    pending->remove(0, end + 4);
    return true;
}

void resetConnection(QTcpSocket* s) {
    // No lingering: closing sends a reset instead of an orderly end.
    const linger now{1, 0};
    ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    s->abort();
}

// A backend on 127.0.0.1 that fails in one of the ways of Fault; `requests` counts the
// requests whose head it read.
class FailingServer : public QObject {
    Q_OBJECT
public:
    explicit FailingServer(Fault fault) : m_fault(fault) {
        if (fault == Fault::BodyNeverRead) {
            // Small buffers on both ends, as on a real link (loopback's would swallow
            // megabytes): the listener is made by hand so that its connections inherit them.
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            int size = 4096;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
            int segment = 1024;
            ::setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            ::listen(fd, 4);
            m_server.setSocketDescriptor(fd);
        } else {
            // One waiting connection at most, so that a paused listener lets new handshakes
            // hang once it is full.
            m_server.setListenBacklogSize(0);
            m_server.listen(QHostAddress::LocalHost, 0);
        }
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) serve(s);
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString base() const {
        return QStringLiteral("%1://127.0.0.1:%2/api")
            .arg(m_fault == Fault::TlsNeverAnswered ? QStringLiteral("https")
                                                    : QStringLiteral("http"))
            .arg(port());
    }

    // Stops taking connections, as an overloaded or stopping server does: its queue of
    // waiting connections is filled, so that a new one hangs in its handshake.
    void stopAccepting() {
        m_server.pauseAccepting();
        for (int i = 0; i < 4; ++i) {
            m_fillers.push_back(std::make_unique<QTcpSocket>());
            m_fillers.back()->connectToHost(QHostAddress::LocalHost, port());
        }
        QTest::qWait(100);
    }

    int requests = 0;

private:
    void serve(QTcpSocket* s) {
        auto* pending = new QByteArray;
        auto* bodyLeft = new qint64(-1);
        connect(s, &QObject::destroyed, this, [pending, bodyLeft] {
            delete pending;
            delete bodyLeft;
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        if (m_fault == Fault::BodyNeverRead) s->setReadBufferSize(4096);
        connect(s, &QTcpSocket::readyRead, this, [this, s, pending, bodyLeft] {
            // TLS never answered: what comes is read and dropped, and nothing is said.
            if (m_fault == Fault::TlsNeverAnswered) {
                *pending += s->readAll();
                if (pending->contains("\r\n\r\n")) ++requests;  // never, for a TLS hello
                return;
            }
            if (m_fault == Fault::BodyNeverRead && *bodyLeft >= 0) return;  // stops reading
            *pending += s->readAll();
            for (;;) {
                if (*bodyLeft < 0) {
                    qint64 length = 0;
                    if (!takeHead(pending, &length)) return;
                    ++requests;
                    *bodyLeft = length;
                    // The head alone; the body stays in the connection, unread.
                    if (m_fault == Fault::BodyNeverRead) return;
                }
                const qint64 taken = std::min<qint64>(*bodyLeft, pending->size());
                pending->remove(0, taken);
                *bodyLeft -= taken;
                if (*bodyLeft > 0) return;
                *bodyLeft = -1;
                answer(s);
            }
        });
    }

    void answer(QTcpSocket* s) {
        switch (m_fault) {
            case Fault::TlsNeverAnswered:
            case Fault::BodyNeverRead:
                break;
            case Fault::StopsAccepting:
                // The first answer, and the connection closes with it.
                s->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                    "11\r\nConnection: close\r\n\r\n{\"ok\":true}");
                s->disconnectFromHost();
                break;
            case Fault::ResetDuringAnswer: {
                // The head and a piece of the body, then the connection is reset.
                s->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                    "100\r\n\r\n{\"data\":{\"id\":");
                s->flush();
                QPointer<QTcpSocket> socket(s);
                QTimer::singleShot(50, this, [socket] {
                    if (socket) resetConnection(socket);
                });
                break;
            }
        }
    }

    Fault m_fault;
    QTcpServer m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

// The call's failure; an answer it should not have had is told in full.
std::optional<ApiException> failureOf(QCoro::Task<ApiResponse> task) {
    try {
        const ApiResponse answer = testing::await(std::move(task));
        qWarning().noquote() << "answered" << answer.statusCode
                             << QString::fromStdString(answer.data.dump()).left(200);
    } catch (const ApiException& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(ApiException::Type)

class TestApiClientBounds : public QObject {
    Q_OBJECT
    std::shared_ptr<secure_storage::MemoryStore> memory;

private Q_SLOTS:
    void init() { memory = secure_storage::installMemorySecureStorage(); }

    // Which end a call gets: one whose connection (TCP or TLS) never came up was not made,
    // whatever it was; a change that went out and got no whole answer may have been. The
    // bound is the time-out that ended it (none for a reset, which ends it at once), and
    // the backend saw the call at most once.
    void boundedEnd_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<ApiException::Type>("type");
        QTest::addColumn<int>("boundMs");  // the time-out that ends it; 0: none
        QTest::addColumn<int>("seen");     // -1: any number, at least one

        using Type = ApiException::Type;
        const QList<QPair<const char*, Call>> calls{{"GET", Call::Get},
                                                    {"POST JSON", Call::PostJson},
                                                    {"PUT", Call::Put},
                                                    {"upload", Call::Upload}};
        const int connect = int(kConnect.count());
        const int receive = int(kReceive.count());
        for (const auto& [name, call] : calls) {
            const bool change = call != Call::Get;
            QTest::addRow("%s, TLS handshake never answered", name)
                << call << Fault::TlsNeverAnswered << Type::ConnectionTimeout << connect << 0;
            QTest::addRow("%s, body never read", name)
                << call << Fault::BodyNeverRead
                << (change ? Type::UncertainOutcome : Type::ReceiveTimeout) << receive << 1;
            // The first answer is to a read before the call; the call never connects.
            QTest::addRow("%s, server stops accepting after a first answer", name)
                << call << Fault::StopsAccepting << Type::ConnectionTimeout << connect << 1;
            // A read may be sent again by the network layer, a change never.
            QTest::addRow("%s, reset during the answer", name)
                << call << Fault::ResetDuringAnswer
                << (change ? Type::UncertainOutcome : Type::ConnectionError) << 0
                << (change ? 1 : -1);
        }
    }

    void boundedEnd() {
        QFETCH(Call, call);
        QFETCH(Fault, fault);
        QFETCH(ApiException::Type, type);
        QFETCH(int, boundMs);
        QFETCH(int, seen);

        FailingServer server(fault);
        qputenv("DAVAVI_API_BASE_URL", server.base().toUtf8());
        ApiClient::setTimeouts(kConnect, kReceive);
        ApiClient api;
        if (fault == Fault::StopsAccepting) {
            const ApiResponse first = testing::await(api.get(QStringLiteral("/ping")));
            QCOMPARE(first.statusCode, 200);
            server.stopAccepting();
        }

        // A body the backend stops reading is larger than the connection buffers.
        const qsizetype size = fault == Fault::BodyNeverRead ? kLargeBody : 4096;
        QTemporaryFile photo;
        QVERIFY(photo.open());
        photo.write(QByteArray(size, 'p'));
        photo.flush();
        const QString path = QStringLiteral("/products/7");
        Json body = Json::object();
        body["name"] = "Ayran";
        body["image"] = std::string(size_t(size), 'x');

        QElapsedTimer clock;
        clock.start();
        std::optional<ApiException> failure;
        switch (call) {
            case Call::Get:
                failure = failureOf(api.get(path));
                break;
            case Call::PostJson:
                failure = failureOf(ApiClientProbe(api).rawPost(QStringLiteral("/products"), body));
                break;
            case Call::Put:
                failure = failureOf(ApiClientProbe(api).rawPut(path, body));
                break;
            case Call::Upload: {
                FormData form;
                form.addField(QStringLiteral("name"), QStringLiteral("Ayran"));
                form.addFile(QStringLiteral("image"), photo.fileName(), QStringLiteral("a.png"));
                failure = failureOf(ApiClientProbe(api).rawPost(QStringLiteral("/products"), form));
                break;
            }
        }
        const qint64 elapsed = clock.elapsed();
        QVERIFY(failure);
        QVERIFY2(failure->type() == type, qPrintable(failure->debugText()));
        QCOMPARE(failure->isUncertain(), type == ApiException::Type::UncertainOutcome);
        // The end a change's caller gets.
        QCOMPARE(isUncertainOutcome(*failure), type == ApiException::Type::UncertainOutcome);
        if (boundMs > 0) {
            // Timers may fire a little early, never much.
            QVERIFY2(elapsed >= boundMs * 9 / 10, qPrintable(QString::number(elapsed)));
            QVERIFY2(elapsed < boundMs + kSlackMs, qPrintable(QString::number(elapsed)));
        } else {
            QVERIFY2(elapsed < kReceive.count(), qPrintable(QString::number(elapsed)));
        }

        // A resend would come at once on a new connection; give it the time to show.
        QTest::qWait(200);
        if (seen < 0)
            QVERIFY(server.requests >= 1);
        else
            QCOMPARE(server.requests, seen);
    }

    // A change without a body leaves with no word from the network layer. On a kept-alive
    // connection it still waits for its answer no longer than the receive time-out, and is
    // uncertain; when it needs a new connection that never comes up, it is refused.
    void bodilessChange_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("keptAlive");
        for (const QByteArray method : {"POST", "DELETE"}) {
            QTest::newRow((method + ", unanswered on a kept-alive connection").constData())
                << method << true;
            QTest::newRow((method + ", no new connection").constData()) << method << false;
        }
    }
    void bodilessChange() {
        QFETCH(QByteArray, method);
        QFETCH(bool, keptAlive);
        // The connect time-out is long here: the end must come from the receive time-out.
        const auto connect = keptAlive ? 3000ms : kConnect;
        ScriptedHttpServer held;
        FailingServer stopping(Fault::StopsAccepting);
        if (keptAlive) {
            held.enqueue({});
            ScriptedHttpServer::Reply late;
            late.delayBeforeHeadMs = 2500;
            held.enqueue(late);
        }
        qputenv("DAVAVI_API_BASE_URL",
                (keptAlive ? held.url(QStringLiteral("/api")) : stopping.base()).toUtf8());
        ApiClient::setTimeouts(connect, kReceive);
        ApiClient api;
        QCOMPARE(testing::await(api.get(QStringLiteral("/ping"))).statusCode, 200);
        if (!keptAlive) stopping.stopAccepting();

        const QString path = QStringLiteral("/orders/7/close");
        QElapsedTimer clock;
        clock.start();
        const ChangeOutcome outcome =
            testing::await(method == "POST" ? api.post(path) : api.delete_(path));
        const qint64 elapsed = clock.elapsed();
        const auto bound = keptAlive ? kReceive : kConnect;
        QVERIFY2(elapsed < bound.count() + kSlackMs, qPrintable(QString::number(elapsed)));
        QCOMPARE(testing::endOf(outcome),
                 keptAlive ? ChangeOutcome::Kind::uncertain : ChangeOutcome::Kind::refused);
        if (keptAlive) {
            QCOMPARE(held.requests().size(), 2);
            QCOMPARE(held.requests()[1].method, method);
        } else {
            QCOMPARE(stopping.requests, 1);
        }
    }
};

QTEST_MAIN(TestApiClientBounds)
#include "tst_api_client_bounds.moc"

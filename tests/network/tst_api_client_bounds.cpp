// Every request ends within a bound its time-outs and its deadline set, whatever the backend
// stops doing or does without end: the end each kind of call gets, how long it took, how
// often the backend saw it, and how much memory an answer without end took.

#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "api_client_probe.h"
#include "api_failure.h"
#include "await.h"
#include "core/network/api_client.h"
#include "core/services/ui_texts.h"
#include "l10n/app_localizations.h"
#include "outcome_end.h"
#include "peak_memory.h"
#include "scripted_http_server.h"
#include "secure_storage/memory_store.h"
#include "server_thread.h"

using namespace std::chrono_literals;
using testing::endWord;

// A slow name server, for the names under ".slow.test": each lookup takes g_lookupDelayMs and
// finds 127.0.0.1. The test program's own getaddrinfo comes before the C library's for the
// network layer too; every other name goes to the C library's.
namespace {
std::atomic<int> g_lookupDelayMs{0};
}

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** found) {
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto real = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    const QByteArray name(node ? node : "");
    if (!name.endsWith(".slow.test")) return real(node, service, hints, found);
    std::this_thread::sleep_for(std::chrono::milliseconds(g_lookupDelayMs.load()));
    return real("127.0.0.1", service, hints, found);
}

namespace {

constexpr auto kConnect = 300ms;
constexpr auto kReceive = 400ms;
// The whole request's deadline here (two minutes in a real client).
constexpr auto kDeadline = 1500ms;
// How far an answer without end may raise the process's peak memory: the answer read up to
// the client's limit (a buffer that grows by doubling may hold twice that), the network
// layer's read buffer and the connection's.
constexpr qint64 kPeakGrowthBoundKiB = 4 * ApiClient::maxAnswerBytes / 1024;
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

// How an answer comes: without end, in 64 KB chunks as fast as it is read; 100 MB told by
// its Content-Length; or a byte at a time, always just before the receive time-out.
enum class Stream { Endless, HundredMegabytes, Trickle };

// A backend that answers every request in the manner of Stream; `sent` counts the answer's
// bytes it wrote.
class StreamingServer : public QObject {
    Q_OBJECT
public:
    explicit StreamingServer(Stream stream) : m_stream(stream) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) serve(s);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const {
        return QStringLiteral("http://127.0.0.1:%1/api").arg(m_server.serverPort());
    }

    std::atomic<qint64> sent{0};
    static constexpr qint64 kHundredMegabytes = 100 * 1024 * 1024;

private:
    void serve(QTcpSocket* s) {
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        auto* pending = new QByteArray;
        connect(s, &QObject::destroyed, this, [pending] { delete pending; });
        connect(s, &QTcpSocket::readyRead, this, [this, s, pending] {
            *pending += s->readAll();
            qint64 length = 0;
            if (!takeHead(pending, &length)) return;
            answer(s);
        });
    }

    void answer(QTcpSocket* s) {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        switch (m_stream) {
            case Stream::Endless:
                head += "Transfer-Encoding: chunked\r\n\r\n";
                break;
            case Stream::HundredMegabytes:
                head += "Content-Length: " + QByteArray::number(kHundredMegabytes) + "\r\n\r\n";
                break;
            case Stream::Trickle:
                head += "Content-Length: 1000000\r\n\r\n";
                break;
        }
        s->write(head);
        QPointer<QTcpSocket> socket(s);
        if (m_stream == Stream::Trickle) {
            auto* drip = new QTimer(s);
            connect(drip, &QTimer::timeout, s, [this, s] {
                s->write(" ");
                ++sent;
            });
            drip->start(kReceive / 3);
            return;
        }
        // As fast as the client reads: a little more whenever the last is nearly gone.
        const QByteArray piece(64 * 1024, ' ');
        const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        auto more = [this, socket, piece, chunk] {
            while (socket && socket->bytesToWrite() < 1024 * 1024) {
                if (m_stream == Stream::HundredMegabytes && sent >= kHundredMegabytes) return;
                socket->write(m_stream == Stream::Endless ? chunk : piece);
                sent += piece.size();
            }
        };
        connect(s, &QTcpSocket::bytesWritten, this, more);
        more();
    }

    Stream m_stream;
    QTcpServer m_server;
};

// A backend that takes one connection only: later ones are refused. It stores the change it
// gets and answers 201.
class OneConnectionServer : public QObject {
    Q_OBJECT
public:
    OneConnectionServer() {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = m_server.nextPendingConnection();
            m_server.close();
            auto* pending = new QByteArray;
            connect(s, &QObject::destroyed, this, [pending] { delete pending; });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, this, [this, s, pending] {
                *pending += s->readAll();
                qint64 length = 0;
                if (!takeHead(pending, &length)) return;
                ++stored;
                s->write(
                    "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\n"
                    "Content-Length: 17\r\n\r\n{\"data\":{\"id\":5}}");
            });
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const {
        return QStringLiteral("http://127.0.0.1:%1/api").arg(m_server.serverPort());
    }
    int stored = 0;

private:
    QTcpServer m_server;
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
Q_DECLARE_METATYPE(Stream)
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
    // uncertain. When it needs a new connection, nothing tells whether that connection came
    // up and the request left on it: one that never answers is uncertain too.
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
        QCOMPARE(endWord(outcome), QStringLiteral("uncertain"));
        if (keptAlive) {
            QCOMPARE(held.requests().size(), 2);
            QCOMPARE(held.requests()[1].method, method);
        } else {
            QCOMPARE(stopping.requests, 1);
        }
    }

    // A server that takes one connection gets the request on it, stores it and answers: the
    // client reads that answer, whatever it could not do besides. Each row runs a few times,
    // as such a fault may come and go.
    void bodilessChangeOnTheOnlyConnection_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("POST") << QByteArray("POST");
        QTest::newRow("DELETE") << QByteArray("DELETE");
    }
    void bodilessChangeOnTheOnlyConnection() {
        QFETCH(QByteArray, method);
        ApiClient::setTimeouts(kConnect, kReceive);
        for (int run = 0; run < 4; ++run) {
            OneConnectionServer server;
            qputenv("DAVAVI_API_BASE_URL", server.base().toUtf8());
            ApiClient api;
            const QString path = QStringLiteral("/orders/7/close");
            const ChangeOutcome outcome =
                testing::await(method == "POST" ? api.post(path) : api.delete_(path));
            QCOMPARE(server.stored, 1);
            QCOMPARE(endWord(outcome), QStringLiteral("done"));
        }
    }

    // An answer the client does not take whole: one without end, one far over the limit, one
    // that trickles a byte at a time. Each ends as a failure (a change's as uncertain), the
    // first two at once without reading on and the last at the deadline, and the process's
    // peak memory grows by less than kPeakGrowthBoundKiB.
    void answerBounded_data() {
        QTest::addColumn<Stream>("stream");
        QTest::addColumn<Call>("call");
        const QList<QPair<const char*, Stream>> streams{{"endless chunks", Stream::Endless},
                                                        {"100 MB", Stream::HundredMegabytes},
                                                        {"a byte at a time", Stream::Trickle}};
        for (const auto& [name, stream] : streams) {
            QTest::addRow("%s, GET", name) << stream << Call::Get;
            QTest::addRow("%s, POST", name) << stream << Call::PostJson;
            QTest::addRow("%s, PUT", name) << stream << Call::Put;
        }
    }
    void answerBounded() {
        QFETCH(Stream, stream);
        QFETCH(Call, call);
        const OnItsOwnThread<StreamingServer> server(stream);
        qputenv("DAVAVI_API_BASE_URL", server->base().toUtf8());
        ApiClient::setTimeouts(kConnect, kReceive);
        ApiClient::setDeadline(kDeadline);
        auto api = std::make_unique<ApiClient>();
        const bool counted = peakmemory::reset();
        const qint64 before = peakmemory::currentKiB();

        const QString path = QStringLiteral("/tables");
        const Json body{{"name", "Masa 4"}};
        QElapsedTimer clock;
        clock.start();
        std::optional<ApiException> failure;
        if (call == Call::Get) failure = failureOf(api->get(path));
        if (call == Call::PostJson) failure = failureOf(ApiClientProbe(*api).rawPost(path, body));
        if (call == Call::Put) failure = failureOf(ApiClientProbe(*api).rawPut(path, body));
        const qint64 elapsed = clock.elapsed();
        const qint64 growth = peakmemory::peakKiB() - before;
        api.reset();
        ApiClient::setDeadline(120s);

        QVERIFY(failure);
        const bool change = call != Call::Get;
        QVERIFY2(failure->isUncertain() == change, qPrintable(failure->debugText()));
        if (stream == Stream::Trickle) {
            if (!change) QCOMPARE(failure->type(), ApiException::Type::ReceiveTimeout);
            QVERIFY2(elapsed >= kDeadline.count() * 9 / 10, qPrintable(QString::number(elapsed)));
            QVERIFY2(elapsed < kDeadline.count() + kSlackMs, qPrintable(QString::number(elapsed)));
        } else {
            if (!change) QCOMPARE(failure->description(), ui_texts::current().answerTooLarge());
            QVERIFY2(elapsed < kDeadline.count(), qPrintable(QString::number(elapsed)));
            // Told by its length, it is not read at all.
            if (stream == Stream::HundredMegabytes)
                QVERIFY2(server->sent < StreamingServer::kHundredMegabytes / 4,
                         qPrintable(QString::number(server->sent)));
        }
        if (counted)
            QVERIFY2(growth < kPeakGrowthBoundKiB,
                     qPrintable(QStringLiteral("%1 KiB more at the peak").arg(growth)));
        else
            qInfo("The peak memory is not counted here");
    }

    // The lookup counts toward the connect time-out, and so does the time before the network
    // layer starts a connection at all: a lookup much slower than the time-out, then a stalled
    // TLS handshake, ends at the connect time-out. A change without a body, whose connection
    // starts well after the moment in which the layer would have sent it on a kept-alive
    // connection, is never taken as sent: its connection is the first to that host. A slow
    // name server cannot be had on loopback without one of our own on port 53, so the
    // test's getaddrinfo (above) plays one for the names under ".slow.test".
    void slowLookupThenAStalledHandshake_data() {
        QTest::addColumn<QByteArray>("method");
        for (const char* method : {"GET", "POST", "POST without body", "DELETE"})
            QTest::newRow(method) << QByteArray(method);
    }
    void slowLookupThenAStalledHandshake() {
        QFETCH(QByteArray, method);
        FailingServer server(Fault::TlsNeverAnswered);
        static int names = 0;
        const QString base =
            QStringLiteral("https://host-%1.slow.test:%2/api").arg(++names).arg(server.port());
        qputenv("DAVAVI_API_BASE_URL", base.toUtf8());
        ApiClient::setTimeouts(kConnect, kReceive);
        constexpr int lookupMs = 1500;
        g_lookupDelayMs = lookupMs;
        ApiClient api;
        const QString path = QStringLiteral("/orders/7");
        QElapsedTimer clock;
        clock.start();
        QString end;
        if (method == "GET") {
            const auto failure = failureOf(api.get(path));
            QVERIFY(failure);
            QVERIFY2(failure->type() == ApiException::Type::ConnectionTimeout,
                     qPrintable(failure->debugText()));
            end = QStringLiteral("refused");
        } else {
            const ChangeOutcome outcome =
                testing::await(method == "POST"     ? api.post(path, Json{{"status", "closed"}})
                               : method == "DELETE" ? api.delete_(path)
                                                    : api.post(path));
            end = endWord(outcome);
        }
        const qint64 elapsed = clock.elapsed();
        g_lookupDelayMs = 0;
        QCOMPARE(end, QStringLiteral("refused"));
        QVERIFY2(elapsed >= kConnect.count() * 9 / 10, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < kConnect.count() + kSlackMs, qPrintable(QString::number(elapsed)));
        QVERIFY(elapsed < lookupMs);
        QCOMPARE(server.requests, 0);
    }
};

QTEST_MAIN(TestApiClientBounds)
#include "tst_api_client_bounds.moc"

// An HTTP/2 backend that goes away (what its GOAWAY says of the stream decides whether a
// change may have been made) or answers without end, and a TLS handshake refused and why.

#include <QtTest>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <atomic>

#include "api_client_probe.h"
#include "api_failure.h"
#include "core/network/api_client.h"
#include "core/services/ui_texts.h"
#include "l10n/app_localizations.h"
#include "peak_memory.h"
#include "secure_storage/memory_store.h"
#include "server_thread.h"
#include "test_certificates.h"

using namespace std::chrono_literals;
using testing::endWord;

namespace {

// Runs the REST client against small TLS servers on loopback that speak just enough HTTP/2 to go
// wrong on purpose. The two helpers build raw frames; the servers parse the client's bytes with
// the same nine-byte header layout and reply with hand-made frames. Each test starts a server on a
// port the system picks, puts its address in the environment, sets the time limits and then makes
// the client, in that order. The verdict comes from both sides: the failure the client reports and
// what the server counted.
QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

// The length field has 24 bits, so the first of its four big-endian bytes is dropped: a payload of
// 16384 bytes gives 00 40 00. With type, flags and the four-byte stream number that makes the
// nine-byte header. A payload must therefore stay under 16 MiB.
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
        m_server.setSslConfiguration(testtls::serverSide());
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (auto* s = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) serve(s);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    int requests = 0;
    QByteArray protocol;

private:
    // Bytes come in arbitrary pieces, so each socket has its own buffer, and a frame is handled
    // only once it is there whole. The state lives until the socket is destroyed, which
    // disconnecting brings about.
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
                // The preface may be split over several reads; nothing is parsed until all 24
                // bytes are in.
                if (pending->size() < prefaceSize) return;
                pending->remove(0, prefaceSize);
                connection->prefaceRead = true;
                // The TLS handshake has settled the protocol by the time bytes can be read. The
                // test compares this with h2, so a fallback to HTTP/1.1 can't pass unnoticed.
                protocol = s->sslConfiguration().nextNegotiatedProtocol();
                s->write(frame(4, 0, 0));  // our settings: the defaults
            }
            while (pending->size() >= 9) {
                // The detour through quint8 matters where char is signed: 0x80 would otherwise
                // widen to 0xffffff80 and spoil the length.
                const auto byte = [&](int i) { return quint32(quint8(pending->at(i))); };
                const quint32 length = byte(0) << 16 | byte(1) << 8 | byte(2);
                // The incomplete frame stays in the buffer, header included, and is parsed afresh
                // at the next read.
                if (pending->size() < qsizetype(9 + length)) return;
                const quint8 type = quint8(byte(3));
                const quint8 flags = quint8(byte(4));
                // Type and flags are copied out before this, since byte() reads from the front of
                // the buffer that is cut here.
                pending->remove(0, qsizetype(9 + length));
                // Flag 1 marks an acknowledgement. Those get no reply, or each side would go on
                // acknowledging the other.
                if (type == 4 && !(flags & 1)) s->write(frame(4, 1, 0));  // settings acked
                if (type != 1) continue;                                  // not a HEADERS
                ++requests;
                // The GOAWAY belongs to the connection, hence stream 0; its payload is two 32-bit
                // numbers, the last stream and the error code.
                s->write(frame(7, 0, 0, bigEndian32(m_lastStream) + bigEndian32(m_errorCode)));
                s->flush();
                QPointer<QSslSocket> socket(s);
                // The delay lets the client read the GOAWAY before the connection ends. The socket
                // may be gone by then, so it is held by a QPointer.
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

// An HTTP/2 server over TLS that answers every request with a 200 and DATA frames without
// end, as fast as the client's flow-control windows let it; `sent` counts their bytes.
class EndlessServer : public QObject {
    Q_OBJECT
public:
    EndlessServer() {
        m_server.setSslConfiguration(testtls::serverSide());
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (auto* s = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) serve(s);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    // Atomic, so that it can be read from a thread other than the one pump runs on. It counts
    // payload only, without the frame headers.
    std::atomic<qint64> sent{0};

private:
    struct Connection {
        QByteArray pending;
        bool prefaceRead = false;
        // Both windows start at 65535, the protocol's default. This one grows only by
        // WINDOW_UPDATE on stream 0; SETTINGS change just the stream's.
        qint64 window = 65535;             // the connection's
        qint64 streamWindowStart = 65535;  // what a new stream's starts at
        // One stream is answered at a time: a new HEADERS takes the place of the one before.
        quint32 stream = 0;                // the one being answered; 0: none
        qint64 streamWindow = 0;
    };

    void serve(QSslSocket* s) {
        auto* c = new Connection;
        connect(s, &QObject::destroyed, this, [c] { delete c; });
        connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        // Each time the socket has written something there is room for more, so the answer goes on
        // without waiting for the client to speak.
        connect(s, &QSslSocket::bytesWritten, this, [this, s, c] { pump(s, c); });
        connect(s, &QSslSocket::readyRead, this, [this, s, c] {
            c->pending += s->readAll();
            constexpr int prefaceSize = 24;
            if (!c->prefaceRead) {
                if (c->pending.size() < prefaceSize) return;
                c->pending.remove(0, prefaceSize);
                c->prefaceRead = true;
                s->write(frame(4, 0, 0));
            }
            while (c->pending.size() >= 9) {
                const auto byte = [&](int i) { return quint32(quint8(c->pending.at(i))); };
                const quint32 length = byte(0) << 16 | byte(1) << 8 | byte(2);
                if (c->pending.size() < qsizetype(9 + length)) return;
                const quint8 type = quint8(byte(3));
                const quint8 flags = quint8(byte(4));
                const quint32 stream =
                    (byte(5) & 0x7f) << 24 | byte(6) << 16 | byte(7) << 8 | byte(8);
                const QByteArray payload = c->pending.mid(9, length);
                c->pending.remove(0, qsizetype(9 + length));
                const auto value = [&](int at) {
                    quint32 v = 0;
                    for (int i = 0; i < 4; ++i) v = v << 8 | quint8(payload.at(at + i));
                    return v;
                };
                if (type == 4 && !(flags & 1)) {  // SETTINGS: the initial window of a stream
                    // Each setting takes six bytes, a two-byte identifier and a four-byte value,
                    // so a 12-byte payload is read at 0 and 6. The value counts for streams opened
                    // afterwards.
                    for (int at = 0; at + 6 <= payload.size(); at += 6)
                        if (quint8(payload.at(at)) == 0 && quint8(payload.at(at + 1)) == 4)
                            c->streamWindowStart = value(at + 2);
                    s->write(frame(4, 1, 0));
                } else if (type == 8) {  // WINDOW_UPDATE
                    // The top bit is reserved and is not part of the increment.
                    const qint64 more = value(0) & 0x7fffffff;
                    if (stream == 0)
                        c->window += more;
                    else if (stream == c->stream)
                        c->streamWindow += more;
                } else if (type == 3 && stream == c->stream) {  // RST_STREAM
                    // Stream 0 stops pump, so a client that cancels its request ends the flow.
                    c->stream = 0;
                } else if (type == 1) {  // HEADERS: ":status: 200", a JSON body
                    c->stream = stream;
                    c->streamWindow = c->streamWindowStart;
                    // Flag 4 ends the headers, but the end-of-stream flag is left out, so the
                    // stream stays open for DATA. The literal is split because the "a" of
                    // "application" is a hex digit and would be read as part of the \x10 escape.
                    s->write(frame(1, 4, stream,
                                   "\x88\x5f\x10"
                                   "application/json"));
                }
            }
            pump(s, c);
        });
    }

    void pump(QSslSocket* s, Connection* c) {
        // 16384 bytes is the largest frame a peer must accept by default.
        static const QByteArray piece(16384, ' ');
        // Caps what waits in the socket at 256 KiB plus at most one frame, however wide the
        // client's windows are.
        while (c->stream != 0 && s->bytesToWrite() < 256 * 1024) {
            // The smallest of the three limits decides. With both windows at 65535, three full
            // frames go out (49152 bytes), then one of 16383; the next size is 0 and sending
            // pauses until a WINDOW_UPDATE.
            const qint64 size = std::min({qint64(piece.size()), c->window, c->streamWindow});
            if (size <= 0) return;
            s->write(frame(0, 0, c->stream, piece.left(size)));
            c->window -= size;
            c->streamWindow -= size;
            sent += size;
        }
    }

    QSslServer m_server;
};

// A TLS server that shows `certificate` and says nothing more.
class CertificateServer {
public:
    CertificateServer(const QHostAddress& address, bool stranger) {
        m_server.setSslConfiguration(testtls::serverSide(stranger));
        m_server.listen(address, 0);
    }
    QString base() const {
        // Built from the address really bound, so the host the client checks the certificate
        // against is the one the test row names.
        return QStringLiteral("https://%1:%2/api")
            .arg(m_server.serverAddress().toString())
            .arg(m_server.serverPort());
    }

private:
    QSslServer m_server;
};

}  // namespace

class TestApiClientHttp2 : public QObject {
    Q_OBJECT
    std::shared_ptr<secure_storage::MemoryStore> memory;

private Q_SLOTS:
    void initTestCase() { testtls::trustTestCertificate(); }
    // Runs before each data row, so no row sees what another has stored.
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
            // The error code differs from the row above but the expectation doesn't: it is the
            // last stream that decides.
            QTest::newRow((method + ", refused before processing").constData())
                << method << 0 << refusedStream << false;
            // A client's first stream is number 1, so 1 names this request and 0 comes before it.
            // A GET changes nothing and so is never uncertain.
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
        // Outlasts the server's 100 ms before closing, so that a resend would show up in the
        // count.
        QTest::qWait(150);
        QCOMPARE(server.requests, 1);
    }

    // An answer without end over HTTP/2 is cut at the client's limit: a failure (a change's
    // uncertain) long before the deadline, with the server's output and the process's peak
    // memory bounded.
    void endlessAnswer_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("GET") << QByteArray("GET");
        QTest::newRow("POST") << QByteArray("POST");
    }
    void endlessAnswer() {
        QFETCH(QByteArray, method);
        const OnItsOwnThread<EndlessServer> server;
        qputenv("DAVAVI_API_BASE_URL",
                QStringLiteral("https://127.0.0.1:%1/api").arg(server->port()).toUtf8());
        ApiClient::setTimeouts(2000ms, 2000ms);
        constexpr auto deadline = 8s;
        ApiClient::setDeadline(deadline);
        auto api = std::make_unique<ApiClient>();
        // When the peak can't be reset, an earlier test's peak could be mistaken for this one's,
        // so the memory check below is skipped.
        const bool counted = peakmemory::reset();
        const qint64 before = peakmemory::currentKiB();
        QElapsedTimer clock;
        clock.start();
        const QString path = QStringLiteral("/tables");
        const auto failure = testing::failureOf(
            method == "GET" ? api->get(path) : ApiClientProbe(*api).rawPost(path, Json::object()));
        const qint64 elapsed = clock.elapsed();
        // Read while the client still exists and before the checks allocate anything.
        const qint64 growth = peakmemory::peakKiB() - before;
        api.reset();
        // The deadline is static and would carry over to later tests. It is put back before the
        // checks, because a failing one returns at once.
        ApiClient::setDeadline(120s);
        QVERIFY(failure);
        QVERIFY2(failure->isUncertain() == (method != "GET"), qPrintable(failure->debugText()));
        if (method == "GET") QCOMPARE(failure->description(), ui_texts::current().answerTooLarge());
        // Half of the 8 s deadline is 4000 ms; ending sooner shows that it wasn't the deadline
        // that cut the answer.
        QVERIFY2(elapsed < deadline.count() * 1000 / 2, qPrintable(QString::number(elapsed)));
        // The server may run ahead of what the client has taken, by windows and socket buffers, so
        // the bound is four times the limit and not the limit itself.
        QVERIFY2(server->sent < 4 * ApiClient::maxAnswerBytes,
                 qPrintable(QString::number(server->sent)));
        constexpr qint64 boundKiB = 4 * ApiClient::maxAnswerBytes / 1024;
        if (counted)
            QVERIFY2(growth < boundKiB,
                     qPrintable(QStringLiteral("%1 KiB more at the peak").arg(growth)));
    }

    // A refused certificate says why, in the UI language: one no one vouches for, or one
    // made for another host (the trusted certificate of 127.0.0.1, shown at 127.0.0.2).
    // Nothing was sent: a change is refused.
    void refusedCertificate_data() {
        QTest::addColumn<bool>("stranger");
        QTest::addColumn<QString>("address");
        QTest::newRow("not trusted") << true << "127.0.0.1";
        // This certificate is trusted, so only the mismatch of the host can cause the refusal.
        QTest::newRow("for another host") << false << "127.0.0.2";
    }
    void refusedCertificate() {
        QFETCH(bool, stranger);
        QFETCH(QString, address);
        CertificateServer server(QHostAddress(address), stranger);
        qputenv("DAVAVI_API_BASE_URL", server.base().toUtf8());
        ApiClient::setTimeouts(2000ms, 2000ms);
        ApiClient api;
        const QString words = stranger ? ui_texts::current().certificateUntrusted()
                                       : ui_texts::current().certificateForOtherHost();
        const auto failure = testing::failureOf(api.get(QStringLiteral("/tables")));
        QVERIFY(failure);
        QCOMPARE(failure->type(), ApiException::Type::ConnectionError);
        QCOMPARE(failure->description(), words);
        const ChangeOutcome outcome = testing::await(api.post(QStringLiteral("/tables")));
        QCOMPARE(endWord(outcome), QStringLiteral("refused"));
        // Only the refusal's branch checks the words. The other two may stay empty because the
        // comparison above has already ruled them out.
        outcome.match([](const ApiResponse&) {},
                      [&](const auto& refusal) { QCOMPARE(refusal.description(), words); },
                      [](const auto&) {});
    }
};

// The moc include has to follow, since the Q_OBJECT classes are defined in this .cpp and not in a
// header.
QTEST_MAIN(TestApiClientHttp2)
#include "tst_api_client_http2.moc"

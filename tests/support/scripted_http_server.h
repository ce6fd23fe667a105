#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// A loopback HTTP server that answers each request with the next scripted reply, for the
// cases a real backend will not produce on demand: redirects, pauses, broken bodies.
class ScriptedHttpServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        QByteArray body;
        int delayBeforeHeadMs = 0;  // wait before anything is sent
        QList<QByteArray> chunks;   // when set, the body is sent in these pieces
        int pauseBetweenChunksMs = 0;
    };
    struct Request {
        QByteArray method;
        QByteArray target;
        QMap<QByteArray, QByteArray> headers;  // lower-case names
        QByteArray body;
    };

    // Listens on `address` (another loopback address is another host).
    explicit ScriptedHttpServer(const QHostAddress& address = QHostAddress::LocalHost) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                ++m_connections;
                auto* buffer = new QByteArray;
                connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    s->deleteLater();
                });
                connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] {
                    buffer->append(s->readAll());
                    tryServe(s, *buffer);
                });
            }
        });
        m_server.listen(address, 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path = {}) const {
        return QStringLiteral("http://%1:%2%3")
            .arg(m_server.serverAddress().toString())
            .arg(port())
            .arg(path);
    }
    // The connections taken so far.
    int connections() const { return m_connections; }
    void enqueue(Reply reply) { m_replies.append(std::move(reply)); }
    const QList<Request>& requests() const { return m_requests; }
    void clearLog() { m_requests.clear(); }

private:
    void tryServe(QTcpSocket* s, QByteArray& buffer) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request r;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                 lines[i].mid(colon + 1).trimmed());
        }
        const int length = r.headers.value("content-length", "0").toInt();
        if (buffer.size() < end + 4 + length) return;
        r.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        m_requests.append(r);
        const Reply reply = m_replies.isEmpty() ? Reply{} : m_replies.takeFirst();
        QPointer<QTcpSocket> socket(s);
        QTimer::singleShot(reply.delayBeforeHeadMs, this,
                           [this, socket, reply] { send(socket, reply); });
    }

    void send(QPointer<QTcpSocket> s, const Reply& reply) {
        if (!s) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        for (const auto& [k, v] : reply.headers) head += k + ": " + v + "\r\n";
        QByteArray body = reply.body;
        if (!reply.chunks.isEmpty()) body = reply.chunks.join();
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        if (reply.chunks.isEmpty()) {
            s->write(head + body);
            return;
        }
        s->write(head);
        for (int i = 0; i < reply.chunks.size(); ++i) {
            const QByteArray chunk = reply.chunks[i];
            QTimer::singleShot(reply.pauseBetweenChunksMs * (i + 1), this, [s, chunk] {
                if (s) s->write(chunk);
            });
        }
    }

    QTcpServer m_server;
    QList<Reply> m_replies;
    QList<Request> m_requests;
    int m_connections = 0;
};

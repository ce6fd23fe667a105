#include "network/network_parts.h"

#include <QFile>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <QCoroSignal>

#include <memory>
#include <variant>
#include <vector>

namespace network_parts {

namespace {

using network_module::HttpAnswer;
using network_module::HttpRequest;

// The failures of the connection itself (it could not be made, it broke, a proxy failed,
// the answer could not be read), as opposed to an answer whose status says no.
bool isTransportFailure(QNetworkReply::NetworkError error) {
    const int code = int(error);
    return (code > 0 && code < 200) || error == QNetworkReply::ProtocolFailure;
}

// How soon the network layer says it starts a connection for a request, when it does: the
// lookup of a known host is cached, so this is the hop to its thread and back.
constexpr std::chrono::milliseconds kDispatchWindow{100};

// The network layer's words for an HTTP/2 stream the server refused before any processing
// (REFUSED_STREAM); it gives no code of its own for it.
constexpr char kRefusedStream[] = "Server refused a stream";

HttpAnswer failure(HttpAnswer::Outcome outcome, QString error) {
    HttpAnswer answer;
    answer.outcome = outcome;
    answer.error = std::move(error);
    return answer;
}

// The body of a change, which the network layer can read once only. The layer sends a
// request again by itself when its connection closes before any answer came, whatever the
// method; for a change that is the backend storing it twice. It asks the body to start over
// first, and a body that cannot makes it give up with ContentReSendError, which the client
// reads as "the change may have been made". The same error without that question is the
// server's own word (an HTTP/2 GOAWAY or REFUSED_STREAM) that it never processed the
// request. The pieces (texts, files) are read in turn, so a photo is streamed, not held in
// memory.
class SingleSendBody : public QIODevice {
public:
    explicit SingleSendBody(QObject* parent) : QIODevice(parent) {}

    void append(const QByteArray& bytes) {
        if (bytes.isEmpty()) return;
        m_total += bytes.size();
        m_pieces.emplace_back(bytes);
    }
    // False when the file cannot be opened.
    bool appendFile(const QString& path) {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) return false;
        m_total += file->size();
        m_pieces.emplace_back(std::move(file));
        return true;
    }
    qint64 total() const { return m_total; }
    // Some of the body went to the connection, so the request has left.
    bool started() const { return m_read > 0; }

    // The layer asked to send the body again: the connection it went out on was lost.
    bool resendAsked() const { return m_resendAsked; }

    bool isSequential() const override { return true; }
    bool reset() override {
        m_resendAsked = true;
        return false;
    }
    qint64 bytesAvailable() const override { return m_total - m_read; }
    bool atEnd() const override { return m_read >= m_total; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_read >= m_total) return -1;
        qint64 done = 0;
        while (done < maxSize && m_piece < m_pieces.size()) {
            auto& piece = m_pieces[m_piece];
            qint64 got = 0;
            if (auto* bytes = std::get_if<QByteArray>(&piece)) {
                got = std::min<qint64>(maxSize - done, bytes->size() - m_offset);
                memcpy(data + done, bytes->constData() + m_offset, size_t(got));
                m_offset += got;
                if (m_offset >= bytes->size()) next();
            } else {
                QFile& file = *std::get<std::unique_ptr<QFile>>(piece);
                got = file.read(data + done, maxSize - done);
                if (got < 0) return -1;
                if (got == 0 || file.atEnd()) next();
            }
            done += got;
        }
        m_read += done;
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void next() {
        ++m_piece;
        m_offset = 0;
    }

    std::vector<std::variant<QByteArray, std::unique_ptr<QFile>>> m_pieces;
    size_t m_piece = 0;
    qint64 m_offset = 0;
    qint64 m_read = 0;
    qint64 m_total = 0;
    bool m_resendAsked = false;
};

// A boundary no field or file is likely to hold.
QByteArray formBoundary() {
    return "davavi-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16) +
           QByteArray::number(QRandomGenerator::system()->generate64(), 16);
}

// A name inside the quotes of a part's Content-Disposition, escaped as browsers do.
QByteArray quotedName(const QString& text) {
    QByteArray name = text.toUtf8();
    name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return name;
}

bool isChange(const QByteArray& method) {
    return method != "GET" && method != "HEAD";
}

class QtHttpSession : public network_module::HttpSession {
public:
    explicit QtHttpSession(QObject* parent)
        : HttpSession(parent), m_http(new QNetworkAccessManager(this)) {
        // Keep-alive is the manager's default; redirects are followed by the caller so the
        // bearer token never travels to another origin, and a body is only ever sent again
        // by the caller, on purpose.
        m_http->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    QCoro::Task<HttpAnswer> send(HttpRequest spec) override;

private:
    QNetworkAccessManager* m_http;
};

QCoro::Task<HttpAnswer> QtHttpSession::send(HttpRequest spec) {
    const QUrl url = spec.url;
    QNetworkRequest request(url);
    for (const auto& [name, value] : spec.headers) request.setRawHeader(name, value);
    request.setTransferTimeout(0);

    // A read goes through the layer as it is (sending it again is harmless); a change goes
    // with a body that can be read once, so that it is sent once.
    QNetworkReply* reply = nullptr;
    SingleSendBody* body = nullptr;
    if (isChange(spec.method) || spec.body == HttpRequest::Body::Form) {
        auto owned = std::make_unique<SingleSendBody>(nullptr);
        if (spec.body == HttpRequest::Body::Form) {
            const QByteArray boundary = formBoundary();
            for (const auto& field : spec.form.fields()) {
                owned->append("--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                              quotedName(field.name) + "\"\r\n\r\n" + field.value.toUtf8() +
                              "\r\n");
            }
            for (const auto& file : spec.form.files()) {
                owned->append("--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                              quotedName(file.name) + "\"; filename=\"" +
                              quotedName(file.fileName) +
                              "\"\r\nContent-Type: " + file.contentType.toUtf8() + "\r\n\r\n");
                if (!owned->appendFile(file.path))
                    co_return failure(HttpAnswer::Outcome::UnreadableFile, file.path);
                owned->append("\r\n");
            }
            owned->append("--" + boundary + "--\r\n");
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArray("multipart/form-data; boundary=\"" + boundary + "\""));
        } else {
            owned->append(spec.bytes);
        }
        owned->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        request.setHeader(QNetworkRequest::ContentLengthHeader, owned->total());
        // Streamed as it is read: a copy held by the layer could be sent again.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        body = owned.release();
        reply = m_http->sendCustomRequest(request, spec.method, body);
        body->setParent(reply);
    } else if (spec.bytes.isEmpty()) {
        // No device at all: the layer then says when the request is out.
        reply = m_http->sendCustomRequest(request, spec.method);
    } else {
        reply = m_http->sendCustomRequest(request, spec.method, spec.bytes);
    }

    // Connecting and waiting are timed apart, and nothing waits without a bound. The connect
    // time-out runs until a connection carries the request: the host's lookup, TCP and, for
    // https, the TLS handshake. The layer says when it starts a connection, also a new one
    // to an origin that answered before (its kept-alive connection closed), and each gets
    // the whole time-out. A request that goes out on a kept-alive connection is connected
    // at once. From then on the receive time-out runs, started again by every piece of the
    // body that leaves and every piece of the answer that comes: a slow upload takes what
    // it takes, a body the backend stopped reading ends the request, and so does an answer
    // that does not come.
    enum class Expired { None, Connect, Receive } expired = Expired::None;
    QTimer connectTimer, receiveTimer;
    connectTimer.setSingleShot(true);
    receiveTimer.setSingleShot(true);
    // The request's head or a piece of its body was written to a connection.
    bool wentOut = false;
    // The whole body was written: what is awaited is the answer.
    bool bodyOut = !body || body->total() == 0;
    // A change without a body: the layer never reads its empty body and says nothing when
    // its head leaves, which it does as soon as a connection is up. A new connection's
    // start is told (below), and its end by the TLS handshake or, for plain HTTP, by a TCP
    // probe to the same host. When no new connection starts within a moment, the request
    // went out on a kept-alive connection and waits for its answer; a start that comes
    // later still puts it back to connecting.
    const bool silent = body && body->total() == 0;
    // The layer started a connection of its own for this request.
    bool connecting = false;
    // A silent request taken as out on a kept-alive connection.
    bool assumedOut = false;
    QTimer dispatched;
    dispatched.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [&] {
        expired = Expired::Connect;
        reply->abort();
    });
    QObject::connect(&receiveTimer, &QTimer::timeout, reply, [&] {
        expired = Expired::Receive;
        reply->abort();
    });
    auto progressed = [&] {
        connectTimer.stop();
        receiveTimer.start(spec.receiveTimeout);
    };
    auto sent = [&] {
        wentOut = true;
        progressed();
    };
    // The connection is up; a silent request's head follows on it at once.
    auto connectionUp = [&] {
        if (silent) wentOut = true;
        progressed();
    };
    QObject::connect(&dispatched, &QTimer::timeout, reply, [&] {
        if (connecting || !connectTimer.isActive()) return;
        assumedOut = true;
        progressed();
    });
    QTcpSocket probe;
    QObject::connect(&probe, &QTcpSocket::connected, reply, [&] {
        probe.abort();
        if (connectTimer.isActive()) connectionUp();
    });
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply, [&] {
        connecting = true;
        assumedOut = false;
        receiveTimer.stop();
        connectTimer.start(spec.connectTimeout);
        if (silent && url.scheme() == QLatin1String("http")) {
            probe.abort();
            probe.connectToHost(url.host(), quint16(url.port(80)));
        }
    });
    QObject::connect(reply, &QNetworkReply::encrypted, reply, connectionUp);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, sent);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [&](qint64 done, qint64) {
        if (done <= 0) return;
        if (body && done >= body->total()) bodyOut = true;
        sent();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, sent);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, sent);
    connectTimer.start(spec.connectTimeout);
    if (silent) dispatched.start(kDispatchWindow);

    if (!reply->isFinished()) co_await qCoro(reply, &QNetworkReply::finished);
    connectTimer.stop();
    receiveTimer.stop();
    dispatched.stop();
    probe.abort();
    reply->deleteLater();

    wentOut = wentOut || assumedOut || (body && body->started());
    if (expired == Expired::Connect) {
        HttpAnswer late = failure(HttpAnswer::Outcome::ConnectTimeout, {});
        late.requestWentOut = wentOut;
        co_return late;
    }
    if (expired == Expired::Receive) {
        HttpAnswer late = failure(HttpAnswer::Outcome::ReceiveTimeout,
                                  bodyOut ? QString() : QStringLiteral("the body stopped moving"));
        late.requestWentOut = wentOut;
        co_return late;
    }
    // The layer wanted to send the body again: it went out once on a connection now lost.
    // Without that question the same error is an HTTP/2 server's GOAWAY that names the
    // stream as never processed; its REFUSED_STREAM says the same in any frame.
    const bool resendRefused = reply->error() == QNetworkReply::ContentReSendError;
    const bool unprocessed = (resendRefused && !(body && body->resendAsked())) ||
                             (reply->error() == QNetworkReply::ProtocolFailure &&
                              reply->errorString() == QLatin1String(kRefusedStream));
    wentOut = wentOut || (resendRefused && !unprocessed);

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status: nothing came. A status with a broken connection (a body shorter than its
    // Content-Length, then a close): what came is not the answer.
    if (!statusAttr.isValid() || isTransportFailure(reply->error())) {
        const auto outcome = reply->error() == QNetworkReply::OperationCanceledError
                                 ? HttpAnswer::Outcome::Cancelled
                                 : HttpAnswer::Outcome::ConnectionError;
        HttpAnswer broken = failure(outcome, reply->errorString());
        // The status that did come tells the caller whether the backend took the request.
        if (statusAttr.isValid()) broken.status = statusAttr.toInt();
        broken.requestWentOut = !unprocessed && (wentOut || statusAttr.isValid());
        co_return broken;
    }
    HttpAnswer answer;
    answer.requestWentOut = true;
    answer.status = statusAttr.toInt();
    answer.body = reply->readAll();
    // A reset in the middle of the body can end the reply with no error from the layer: a
    // body shorter than its Content-Length (sent as it is, not compressed) is no answer.
    bool counted = false;
    const qint64 promised = reply->rawHeader("Content-Length").trimmed().toLongLong(&counted);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (counted && (encoding.isEmpty() || encoding == "identity") &&
        answer.body.size() < promised && spec.method != "HEAD" && answer.status != 204 &&
        answer.status != 304) {
        HttpAnswer broken = failure(HttpAnswer::Outcome::ConnectionError,
                                    QStringLiteral("the answer ended after %1 of its %2 bytes")
                                        .arg(answer.body.size())
                                        .arg(promised));
        broken.status = answer.status;
        broken.requestWentOut = true;
        co_return broken;
    }
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().toUtf8();
    if (reply->hasRawHeader("Location")) answer.location = reply->rawHeader("Location");
    co_return answer;
}

}  // namespace

network_module::HttpSession* createHttpSession(QObject* parent) {
    return new QtHttpSession(parent);
}

}  // namespace network_parts

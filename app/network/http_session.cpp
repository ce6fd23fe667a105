#include "network/network_parts.h"

#include <QFile>
#include <QHttp2Configuration>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QSslError>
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

// How much of an answer the layer may hold before it is read: it stops reading the
// connection while this much waits.
constexpr qint64 kReadBuffer = 1024 * 1024;
// How far an HTTP/2 server may send ahead of what was taken, for one answer: over a round
// trip of 100 ms still 10 MB a second (Qt's own is 200 MB).
constexpr quint32 kHttp2StreamWindow = 1024 * 1024;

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
    static QString originOf(const QUrl& url) {
        return url.scheme() + QLatin1String("://") + url.host().toLower() + QLatin1Char(':') +
               QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    }

    QNetworkAccessManager* m_http;
    // The origins that answered: only to them may a connection be kept alive.
    QSet<QString> m_answered;
};

QCoro::Task<HttpAnswer> QtHttpSession::send(HttpRequest spec) {
    const QUrl url = spec.url;
    QNetworkRequest request(url);
    for (const auto& [name, value] : spec.headers) request.setRawHeader(name, value);
    request.setTransferTimeout(0);
    // HTTP/2 lets the server send as far ahead as the windows say, whether the answer is read
    // or not: windows of the size of the read buffer keep an answer without end from filling
    // the memory before it is cut.
    QHttp2Configuration http2 = request.http2Configuration();
    http2.setStreamReceiveWindowSize(kHttp2StreamWindow);
    http2.setSessionReceiveWindowSize(2 * kHttp2StreamWindow);
    request.setHttp2Configuration(http2);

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
    // time-out runs from the start until a connection carries the request: the host's lookup,
    // TCP and, for https, the TLS handshake. A connection the layer starts again later for the
    // same request (its kept-alive connection closed) gets the whole time-out anew. A request
    // that goes out on a kept-alive connection is connected at once. From then on the receive
    // time-out runs, started again by every piece of the body that leaves and every piece of
    // the answer that comes: a slow upload takes what it takes, a body the backend stopped
    // reading ends the request, and so does an answer that does not come. Over all of it runs
    // the deadline, which an answer trickled byte by byte cannot put off; it stands still while
    // a body is on its way.
    enum class Expired { None, Connect, Receive, Deadline, TooLarge } expired = Expired::None;
    QTimer connectTimer, receiveTimer, deadline;
    connectTimer.setSingleShot(true);
    receiveTimer.setSingleShot(true);
    deadline.setSingleShot(true);
    const auto expire = [&](Expired why) {
        expired = why;
        reply->abort();
    };
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [&] { expire(Expired::Connect); });
    QObject::connect(&receiveTimer, &QTimer::timeout, reply, [&] { expire(Expired::Receive); });
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] { expire(Expired::Deadline); });

    // The request's head or a piece of its body was written to a connection.
    bool wentOut = false;
    // The whole body was written: what is awaited is the answer.
    bool bodyOut = !body || body->total() == 0;
    // What was left of the deadline when the body started to leave; -1 while it runs.
    qint64 deadlineLeft = -1;
    // A change without a body: the layer never reads its empty body and says nothing when
    // its head leaves, which it does as soon as a connection is up. Over https that is
    // when the TLS handshake is done; over plain http nothing tells, so once the layer has
    // started a connection for it, the request may have left. To an origin that answered
    // before, when no new connection starts within a moment, it went out on a kept-alive
    // connection and waits for its answer.
    const bool silent = body && body->total() == 0;
    const QString origin = originOf(url);
    const bool mayBeKeptAlive = m_answered.contains(origin);
    const bool encryptedLink = url.scheme() == QLatin1String("https");
    // The layer started a connection for this request (once at least).
    bool started = false;
    // A silent request taken as out on a kept-alive connection.
    bool assumedOut = false;
    // What the connect time-out had left when the request was taken as out.
    qint64 connectLeft = -1;
    QTimer dispatched;
    dispatched.setSingleShot(true);
    // The read buffer's size, given again once the request is under way: a change starts
    // later than the reply is made, and the size given before that start holds back only
    // what is handed over, not what the layer reads from the connection.
    bool limitRenewed = false;
    auto renewLimit = [&] {
        if (limitRenewed) return;
        limitRenewed = true;
        reply->setReadBufferSize(kReadBuffer);
    };
    auto progressed = [&] {
        renewLimit();
        connectTimer.stop();
        receiveTimer.start(spec.receiveTimeout);
    };
    auto sent = [&] {
        wentOut = true;
        progressed();
    };
    QObject::connect(&dispatched, &QTimer::timeout, reply, [&] {
        if (started || !connectTimer.isActive()) return;
        assumedOut = true;
        connectLeft = connectTimer.remainingTime();
        progressed();
    });
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, reply, [&] {
        renewLimit();
        assumedOut = false;
        receiveTimer.stop();
        // The first connection's time-out began with the request, so that the lookup counts;
        // another is a new connection of its own.
        if (!started && connectLeft >= 0)
            connectTimer.start(std::max<qint64>(connectLeft, 1));
        else if (started || !connectTimer.isActive())
            connectTimer.start(spec.connectTimeout);
        started = true;
    });
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [&] {
        if (silent) wentOut = true;
        progressed();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, sent);
    // The deadline goes on once the body is out, or once the answer starts before it is.
    auto resumeDeadline = [&] {
        if (deadlineLeft >= 0 && !deadline.isActive())
            deadline.start(std::chrono::milliseconds(deadlineLeft));
    };
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [&](qint64 done, qint64) {
        if (done <= 0) return;
        if (!bodyOut && deadlineLeft < 0) {
            deadlineLeft = std::max<qint64>(deadline.remainingTime(), 1);
            deadline.stop();
        }
        if (body && done >= body->total()) {
            bodyOut = true;
            resumeDeadline();
        }
        sent();
    });

    // The answer is taken as it comes, and no further than the limit: the layer holds at
    // most kReadBuffer of it and stops reading the connection while that much waits.
    QByteArray taken;
    reply->setReadBufferSize(kReadBuffer);
    auto tooLarge = [&](qint64 size) {
        if (size <= spec.maxAnswerBytes) return false;
        expire(Expired::TooLarge);
        return true;
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        sent();
        resumeDeadline();
        bool counted = false;
        const qint64 promised = reply->rawHeader("Content-Length").trimmed().toLongLong(&counted);
        if (counted) tooLarge(promised);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        sent();
        if (tooLarge(taken.size() + reply->bytesAvailable())) return;
        taken += reply->readAll();
    });

    network_module::HttpAnswer::Certificate certificate = HttpAnswer::Certificate::Accepted;
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&](const QList<QSslError>& errors) {
        certificate = HttpAnswer::Certificate::Untrusted;
        for (const QSslError& error : errors)
            if (error.error() == QSslError::HostNameMismatch)
                certificate = HttpAnswer::Certificate::OtherHost;
    });

    connectTimer.start(spec.connectTimeout);
    deadline.start(spec.deadline);
    if (silent && mayBeKeptAlive) dispatched.start(kDispatchWindow);

    QPointer<QtHttpSession> self(this);
    if (!reply->isFinished()) co_await qCoro(reply, &QNetworkReply::finished);
    connectTimer.stop();
    receiveTimer.stop();
    deadline.stop();
    dispatched.stop();
    reply->deleteLater();

    // The layer says the connection was never made: nothing was written to it.
    const QNetworkReply::NetworkError error = reply->error();
    const bool neverConnected = error == QNetworkReply::ConnectionRefusedError ||
                                error == QNetworkReply::HostNotFoundError ||
                                error == QNetworkReply::SslHandshakeFailedError;
    const bool silentMayBeOut = silent && !encryptedLink && started && !neverConnected;
    wentOut = wentOut || assumedOut || silentMayBeOut || (body && body->started());
    const bool bodyWentOut = body && body->started();
    const auto late = [&](HttpAnswer::Outcome outcome, QString words) {
        HttpAnswer answer = failure(outcome, std::move(words));
        answer.requestWentOut = wentOut;
        answer.bodyWentOut = bodyWentOut;
        return answer;
    };
    switch (expired) {
        case Expired::None:
            break;
        case Expired::Connect:
            co_return late(HttpAnswer::Outcome::ConnectTimeout, {});
        case Expired::Receive:
            co_return late(HttpAnswer::Outcome::ReceiveTimeout,
                           bodyOut ? QString() : QStringLiteral("the body stopped moving"));
        case Expired::Deadline:
            co_return late(HttpAnswer::Outcome::DeadlinePassed, {});
        case Expired::TooLarge:
            co_return late(
                HttpAnswer::Outcome::TooLarge,
                QStringLiteral("the answer is longer than %1 bytes").arg(spec.maxAnswerBytes));
    }
    // The layer wanted to send the body again: it went out once on a connection now lost.
    // Without that question the same error is an HTTP/2 server's GOAWAY that names the
    // stream as never processed; its REFUSED_STREAM says the same in any frame.
    const bool resendRefused = error == QNetworkReply::ContentReSendError;
    const bool unprocessed = (resendRefused && !(body && body->resendAsked())) ||
                             (error == QNetworkReply::ProtocolFailure &&
                              reply->errorString() == QLatin1String(kRefusedStream));
    wentOut = wentOut || (resendRefused && !unprocessed);

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (statusAttr.isValid() && self) self->m_answered.insert(origin);
    // No status: nothing came. A status with a broken connection (a body shorter than its
    // Content-Length, then a close): what came is not the answer.
    if (!statusAttr.isValid() || isTransportFailure(error)) {
        const auto outcome = error == QNetworkReply::OperationCanceledError
                                 ? HttpAnswer::Outcome::Cancelled
                                 : HttpAnswer::Outcome::ConnectionError;
        HttpAnswer broken = failure(outcome, reply->errorString());
        // The status that did come tells the caller whether the backend took the request.
        if (statusAttr.isValid()) broken.status = statusAttr.toInt();
        broken.requestWentOut = !unprocessed && (wentOut || statusAttr.isValid());
        broken.bodyWentOut = bodyWentOut;
        if (error == QNetworkReply::SslHandshakeFailedError) broken.certificate = certificate;
        co_return broken;
    }
    HttpAnswer answer;
    answer.requestWentOut = true;
    answer.bodyWentOut = bodyWentOut;
    answer.status = statusAttr.toInt();
    if (taken.size() + reply->bytesAvailable() > spec.maxAnswerBytes)
        co_return late(
            HttpAnswer::Outcome::TooLarge,
            QStringLiteral("the answer is longer than %1 bytes").arg(spec.maxAnswerBytes));
    answer.body = taken + reply->readAll();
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
        broken.bodyWentOut = bodyWentOut;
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

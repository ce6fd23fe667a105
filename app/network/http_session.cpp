#include "network/network_parts.h"

#include <QFile>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSet>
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
// reads as "the change may have been made". The pieces (texts, files) are read in turn, so a
// photo is streamed, not held in memory.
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

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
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
        // bearer token never travels to another origin.
        m_http->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    QCoro::Task<HttpAnswer> send(HttpRequest spec) override;

private:
    QNetworkAccessManager* m_http;
    // Origins that answered on this session: their connection is kept alive and reused.
    QSet<QString> m_recentOrigins;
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
    } else {
        reply = m_http->sendCustomRequest(request, spec.method, spec.bytes);
    }

    // Connecting and waiting for the answer are timed apart. The network layer does not
    // report when its connection is up, so a plain TCP probe to the same host tells when
    // the host took a connection. Sending a body is never timed (a photo to a slow link
    // takes what it takes): the receive timer runs from the moment the request is out,
    // restarted by every piece of the answer. A host that answered recently is on a
    // kept-alive connection.
    enum class Expired { None, Connect, Receive } expired = Expired::None;
    QTimer connectTimer, receiveTimer;
    connectTimer.setSingleShot(true);
    receiveTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [&] {
        expired = Expired::Connect;
        reply->abort();
    });
    QObject::connect(&receiveTimer, &QTimer::timeout, reply, [&] {
        expired = Expired::Receive;
        reply->abort();
    });
    bool requestSent = body ? body->total() == 0 : spec.body == HttpRequest::Body::None;
    // The layer says when it wrote the request's head (its body may still be on the way);
    // a resend it refused says that the request went out too.
    bool wentOut = false;
    auto connected = [&] {
        connectTimer.stop();
        if (requestSent && !receiveTimer.isActive()) receiveTimer.start(spec.receiveTimeout);
    };
    auto received = [&] {
        connectTimer.stop();
        receiveTimer.start(spec.receiveTimeout);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, received);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, received);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [&] { wentOut = true; });
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [&](qint64 sent, qint64 total) {
        if (sent > 0) connectTimer.stop();
        // A streamed body gives no total of its own.
        const qint64 whole = body ? body->total() : total;
        if (requestSent || whole <= 0 || sent < whole) return;
        requestSent = true;
        connected();
    });
    const QString origin = url.scheme() + QStringLiteral("://") + url.authority();
    QTcpSocket probe;
    if (m_recentOrigins.contains(origin)) {
        connected();
    } else {
        QObject::connect(&probe, &QTcpSocket::connected, reply, [&] {
            probe.abort();
            if (connectTimer.isActive()) connected();
        });
        probe.connectToHost(url.host(),
                            quint16(url.port(url.scheme() == QLatin1String("https") ? 443 : 80)));
        connectTimer.start(spec.connectTimeout);
    }

    if (!reply->isFinished()) co_await qCoro(reply, &QNetworkReply::finished);
    connectTimer.stop();
    receiveTimer.stop();
    probe.abort();
    reply->deleteLater();

    if (expired == Expired::Connect) co_return failure(HttpAnswer::Outcome::ConnectTimeout, {});
    if (expired == Expired::Receive) {
        // The receive timer runs only once the request is out on a connection.
        HttpAnswer late = failure(HttpAnswer::Outcome::ReceiveTimeout, {});
        late.requestWentOut = true;
        co_return late;
    }
    wentOut =
        wentOut || (body && body->started()) || reply->error() == QNetworkReply::ContentReSendError;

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
        broken.requestWentOut = wentOut || statusAttr.isValid();
        co_return broken;
    }
    HttpAnswer answer;
    answer.requestWentOut = true;
    answer.status = statusAttr.toInt();
    answer.body = reply->readAll();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString().toUtf8();
    if (reply->hasRawHeader("Location")) answer.location = reply->rawHeader("Location");
    m_recentOrigins.insert(origin);
    co_return answer;
}

}  // namespace

network_module::HttpSession* createHttpSession(QObject* parent) {
    return new QtHttpSession(parent);
}

}  // namespace network_parts

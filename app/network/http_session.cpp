#include "network/network_parts.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>

#include <QCoroSignal>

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

    QNetworkReply* reply = nullptr;
    if (spec.body == HttpRequest::Body::Bytes) {
        reply = m_http->sendCustomRequest(request, spec.method, spec.bytes);
    } else if (spec.body == HttpRequest::Body::Form) {
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto& field : spec.form.fields()) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(field.name));
            part.setBody(field.value.toUtf8());
            multipart->append(part);
        }
        for (const auto& file : spec.form.files()) {
            auto* device = new QFile(file.path, multipart);
            if (!device->open(QIODevice::ReadOnly)) {
                delete multipart;
                co_return failure(HttpAnswer::Outcome::UnreadableFile, file.path);
            }
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                               .arg(file.name, file.fileName));
            part.setHeader(QNetworkRequest::ContentTypeHeader, file.contentType);
            part.setBodyDevice(device);
            multipart->append(part);
        }
        reply = m_http->sendCustomRequest(request, spec.method, multipart);
        multipart->setParent(reply);
    } else {
        reply = m_http->sendCustomRequest(request, spec.method, QByteArray());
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
    bool requestSent = spec.body == HttpRequest::Body::None;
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
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [&](qint64 sent, qint64 total) {
        if (sent > 0) connectTimer.stop();
        if (requestSent || total <= 0 || sent < total) return;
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
    if (expired == Expired::Receive) co_return failure(HttpAnswer::Outcome::ReceiveTimeout, {});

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
        co_return broken;
    }
    HttpAnswer answer;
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

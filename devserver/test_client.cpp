/*
 * Issues each verb call as one request through send(), so get, post, put and del differ only in
 * method, body and content type. send() picks the address, adds the headers, then runs a local
 * event loop until the reply finishes or the timeout fires. Either outcome comes back as a Reply;
 * an HTTP error status is reported there, not thrown.
 */
#include "devserver/test_client.h"

#include "devserver/server.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkRequest>
#include <QTimer>

namespace devserver {

Json TestClient::Reply::json() const {
    // With exceptions off, malformed input yields a discarded value instead of a throw.
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

// The root is the base address less its last four characters, so baseUrl() must end in "/api":
// chopped() does not check what it cuts.
TestClient::TestClient(const DevServer& server)
    : m_base(server.baseUrl()), m_root(server.baseUrl().chopped(int(qstrlen("/api")))) {}

TestClient::Reply TestClient::get(const QString& path, int timeoutMs) {
    return send("GET", path, {}, {}, timeoutMs);
}

TestClient::Reply TestClient::post(const QString& path, const Json& body, int timeoutMs) {
    // A null body goes out as zero bytes, still labelled JSON; put() would send the text "null".
    if (body.is_null()) return send("POST", path, {}, "application/json", timeoutMs);
    return send("POST", path, QByteArray::fromStdString(body.dump()), "application/json",
                timeoutMs);
}

TestClient::Reply TestClient::put(const QString& path, const Json& body, int timeoutMs) {
    return send("PUT", path, QByteArray::fromStdString(body.dump()), "application/json", timeoutMs);
}

TestClient::Reply TestClient::del(const QString& path, int timeoutMs) {
    return send("DELETE", path, {}, {}, timeoutMs);
}

TestClient::Reply TestClient::send(const QByteArray& method, const QString& path,
                                   const QByteArray& body, const QByteArray& contentType,
                                   int timeoutMs) {
    QString address = path;
    if (path.startsWith(QLatin1String("/storage/")))
        address = m_root + path;
    else if (!path.startsWith(QLatin1String("http")))
        address = m_base + path;

    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Accept", "application/json");
    if (!contentType.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!m_token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());

    QElapsedTimer clock;
    clock.start();
    QBuffer* payload = new QBuffer;
    payload->setData(body);
    payload->open(QIODevice::ReadOnly);
    QNetworkReply* reply = m_manager.sendCustomRequest(request, method, payload);
    // The request reads from the buffer while it runs, so the reply owns it and both are deleted
    // together.
    payload->setParent(reply);

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();

    Reply out;
    out.elapsedMs = clock.elapsed();
    // Still unfinished means the timer ended the loop: status stays 0 and body empty.
    if (!reply->isFinished()) {
        reply->abort();
        out.error = QNetworkReply::TimeoutError;
    } else {
        out.error = reply->error();
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    }
    reply->deleteLater();
    return out;
}

}  // namespace devserver

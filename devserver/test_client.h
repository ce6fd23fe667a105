#pragma once

#include "devserver/http.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>

namespace devserver {

class DevServer;

// A blocking HTTP client for tests of the devserver's routes: real requests over loopback
// through QNetworkAccessManager, waiting in a local event loop.
class TestClient {
public:
    struct Reply {
        int status = 0;  // 0 when no answer arrived
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QByteArray body;
        QByteArray contentType;
        qint64 elapsedMs = 0;
        Json json() const;  // null when the body is not JSON
    };

    explicit TestClient(const DevServer& server);

    // Sent with "Authorization: Bearer <token>" while a token is set.
    void setToken(const QString& token) { m_token = token; }

    // Paths below the base address ("/me"); a path starting with "/storage/" or "http"
    // is taken from the server root or as it stands.
    Reply get(const QString& path, int timeoutMs = 5000);
    Reply post(const QString& path, const Json& body = Json(), int timeoutMs = 5000);
    Reply put(const QString& path, const Json& body, int timeoutMs = 5000);
    Reply del(const QString& path, int timeoutMs = 5000);
    Reply send(const QByteArray& method, const QString& path, const QByteArray& body,
               const QByteArray& contentType, int timeoutMs = 5000);

private:
    QString m_base;
    QString m_root;
    QString m_token;
    QNetworkAccessManager m_manager;
};

}  // namespace devserver

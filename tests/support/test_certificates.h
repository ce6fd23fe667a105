#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

// Certificates of 127.0.0.1 made for the tests, with their keys: one the tests trust as a
// client trusts a backend's, and a stranger no one trusts.
namespace testtls {

inline constexpr char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUTiwYlTo3BMe3XRDPgiYtCi4PjGowCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxODAzMDAwOFoYDzIxMjYxMTI0
MDMwMDA4WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASVzlqvoGAk/wCz6zxL6O9pqOQvAFkY45tLSs35uvRg6BP8TKAN4BIK
HgRjZ6hVr13RF17tsSzNQTsRorCU2wido2QwYjAdBgNVHQ4EFgQUVd46xE2Q9hCG
gIj917b5l0eUo2UwHwYDVR0jBBgwFoAUVd46xE2Q9hCGgIj917b5l0eUo2UwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQCzDUNNKkIwFgUxE+Vj4DUPuy3/5ztFWmW4I++3zmBohgIhAOxrSVQko8rLMd0S
4LuNHhPBRbki8vIbGlMSD8aTVSGn
-----END CERTIFICATE-----
)";
inline constexpr char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg8jcz/xgP8WC9Btyb
cd8WS7K+iDudz5tuhNh2z5FYK+WhRANCAASVzlqvoGAk/wCz6zxL6O9pqOQvAFkY
45tLSs35uvRg6BP8TKAN4BIKHgRjZ6hVr13RF17tsSzNQTsRorCU2wid
-----END PRIVATE KEY-----
)";

inline constexpr char kStrangerCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkDCCATagAwIBAgIUGpqkohbktIVtpJVrjpyPO5cZFkwwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxODA2NTk0M1oYDzIxMjYxMTI0
MDY1OTQzWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARAce50THFv1II4Xmqsrj59AvQ08BT7hIL8rKs8BkFcy2lm343fYdae
B43+roUTh94YdQHy2E+3uNnxR3GzveNso2QwYjAdBgNVHQ4EFgQUp15QsiXQ55FD
rXvo/cApGlZlqi8wHwYDVR0jBBgwFoAUp15QsiXQ55FDrXvo/cApGlZlqi8wDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC
IQD/QFicAdcC05Wj/iHg3W9ZalZsXgQSAd3JECEfdfayswIgML7nhL6IIx2DbFCK
9YWaz+Co6Xcycw204URkVNsgWWc=
-----END CERTIFICATE-----
)";
inline constexpr char kStrangerKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg2mZ9/oHM39OG49Jn
i9VJwJXzJHt2wHgC/7z5fwF7yguhRANCAARAce50THFv1II4Xmqsrj59AvQ08BT7
hIL8rKs8BkFcy2lm343fYdaeB43+roUTh94YdQHy2E+3uNnxR3GzveNs
-----END PRIVATE KEY-----
)";

// The client trusts kCertificate from now on, as it would a backend's.
inline void trustTestCertificate() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(QSslCertificate(kCertificate));
    QSslConfiguration::setDefaultConfiguration(tls);
}

// A server's side: the trusted certificate, or the stranger; HTTP/2 offered or not.
inline QSslConfiguration serverSide(bool stranger = false, bool http2 = true) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(stranger ? kStrangerCertificate : kCertificate));
    tls.setPrivateKey(QSslKey(stranger ? kStrangerKey : kKey, QSsl::Ec));
    if (http2) tls.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2});
    return tls;
}

}  // namespace testtls

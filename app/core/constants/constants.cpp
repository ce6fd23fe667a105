/*
 * Works out the backend and web menu addresses and builds request paths from identifiers. Both
 * addresses come from an environment variable or a build default, read anew on each call, and the
 * storage and image addresses derive from the base address. Numeric ids are put into paths
 * directly, while texts go through segment() first.
 */
#include "core/constants/constants.h"

#include "core/network/network_module.h"

QString ApiConstants::apiBaseUrl() {
    const QByteArray fromEnv = qgetenv("DAVAVI_API_BASE_URL");
    QString url = fromEnv.isEmpty() ? QStringLiteral(DAVAVI_API_BASE_URL_DEFAULT)
                                    : QString::fromUtf8(fromEnv);
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

QString ApiConstants::storageBaseUrl() {
    QString base = apiBaseUrl();
    if (base.endsWith(QLatin1String("/api"))) base.chop(4);
    return base + QStringLiteral("/storage/");
}

QString ApiConstants::menuWebHost() {
    const QByteArray fromEnv = qgetenv("DAVAVI_MENU_WEB_HOST");
    const QString host = (fromEnv.isEmpty() ? QStringLiteral(DAVAVI_MENU_WEB_HOST_DEFAULT)
                                            : QString::fromUtf8(fromEnv))
                             .trimmed();
    // A variable of blanks alone is trimmed to nothing and lands here, without trying the build
    // default.
    return host.isEmpty() ? QUrl(apiBaseUrl()).host() : host;
}

bool ApiConstants::isAllowedBaseUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    const QString host = url.host();
    // Accepted by name, so it works even when the network library cannot be loaded.
    if (host == QLatin1String("localhost")) return true;
    // Telling an address apart takes the network library; without it nothing is let through.
    const network_module::Functions* network = network_module::functions();
    return network && network->isLoopbackAddress(host);
}

QString ApiConstants::orderStatus(qint64 id) {
    return QStringLiteral("/orders/%1/status").arg(id);
}
QString ApiConstants::orderItems(qint64 id) {
    return QStringLiteral("/orders/%1/items").arg(id);
}
QString ApiConstants::orderItem(qint64 orderId, qint64 itemId) {
    // Each arg() fills the lowest marker left, so ids 12 and 5 give "/orders/12/items/5".
    return QStringLiteral("/orders/%1/items/%2").arg(orderId).arg(itemId);
}
QString ApiConstants::cashClose(qint64 id) {
    return QStringLiteral("/cash/close/%1").arg(id);
}

QString ApiConstants::segment(const QString& text) {
    // Percent-encoded output is plain ASCII, so Latin-1 loses nothing: "a/b" becomes "a%2Fb".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool ApiConstants::isPathSegment(const QString& text) {
    return !text.isEmpty() && text != QLatin1String(".") && text != QLatin1String("..");
}

QString ApiConstants::menu(const QString& qrCode) {
    return QStringLiteral("/menu/") + segment(qrCode);
}
QString ApiConstants::menuOrder(const QString& qrCode) {
    return QStringLiteral("/menu/") + segment(qrCode) + QStringLiteral("/order");
}
QString ApiConstants::deleteTranslation(const QString& code) {
    return QStringLiteral("/translations/") + segment(code);
}

QString ApiConstants::imageUrl(const QString& stored) {
    // No separator is added, as the storage address already ends in "/".
    return storageBaseUrl() + stored;
}

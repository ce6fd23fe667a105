#pragma once

#include <QString>
#include <QUrl>

// Build settings and the paths that carry identifiers.
class ApiConstants {
public:
    // The backend's base address, ending in "/api". Set at build time; the environment
    // variable DAVAVI_API_BASE_URL overrides it when present.
    static QString apiBaseUrl();
    // apiBaseUrl without "/api", then "/storage/".
    static QString storageBaseUrl();
    // The host of the public web menu that QR codes point to, a host name alone. Set at
    // build time; the environment variable DAVAVI_MENU_WEB_HOST overrides it when present.
    // When neither is set, the host of apiBaseUrl.
    static QString menuWebHost();
    // The base address may be plain http only on a loopback host.
    static bool isAllowedBaseUrl(const QUrl& url);

    static QString orderStatus(qint64 id);
    static QString orderItems(qint64 id);
    static QString orderItem(qint64 orderId, qint64 itemId);
    static QString cashClose(qint64 id);
    // A text from data (a scanned code, a backend value) as one path segment,
    // percent-encoded: its "/", "?" and "#" stay inside it. "." and ".." stay as they are,
    // and the client refuses a path holding them (isPathSegment() tells beforehand).
    static QString segment(const QString& text);
    // False for what cannot be one segment of a path: nothing, "." and "..".
    static bool isPathSegment(const QString& text);

    // The QR code is percent-encoded as one path segment, so a scanned text cannot reach
    // another path of the backend.
    static QString menu(const QString& qrCode);
    static QString menuOrder(const QString& qrCode);
    static QString deleteTranslation(const QString& code);

    // The image address rule: storageBaseUrl immediately followed by the stored value.
    static QString imageUrl(const QString& stored);
};

/*
 * Turns a QR menu's code into a web address and an image file name, and picks the host for the
 * address. menuHost() takes the custom domain only when isBareHostName() accepts it; menuAddress()
 * joins the host as given and does not check it again.
 */
#include "features/admin/qr/domain/qr_address.h"

#include <QUrl>

#include "core/constants/constants.h"

namespace qraddress {

bool isBareHostName(const QString& host) {
    if (host.isEmpty()) return false;
    // The checks run on the ASCII form, so the limits of 253 and 63 count encoded bytes; toAce()
    // answers empty for a name it cannot convert.
    const QByteArray ascii = QUrl::toAce(host);
    if (ascii.isEmpty() || ascii.size() > 253) return false;
    const QList<QByteArray> labels = ascii.split('.');
    for (const QByteArray& label : labels) {
        // An empty label comes from two dots in a row or a dot at either end.
        if (label.isEmpty() || label.size() > 63) return false;
        if (label.startsWith('-') || label.endsWith('-')) return false;
        for (const char c : label) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-';
            if (!ok) return false;
        }
    }
    return true;
}

QString menuAddress(const QString& host, const QString& code) {
    // "." and ".." stay dot segments even percent-encoded (web addresses decode "%2E"), so
    // such a code would lead above the menu: it is left out like a missing code.
    const bool onlyDots = code == QLatin1String(".") || code == QLatin1String("..");
    const QByteArray segment = onlyDots ? QByteArray() : QUrl::toPercentEncoding(code);
    return QStringLiteral("https://") + host + QStringLiteral("/menu/") +
           QString::fromLatin1(segment);
}

QString menuHost(const QString& customDomain) {
    return isBareHostName(customDomain) ? customDomain : ApiConstants::menuWebHost();
}

QString imageFileName(const QString& code, qint64 msecsSinceEpoch) {
    QString safe;
    safe.reserve(code.size());
    for (const QChar c : code) {
        const bool keep =
            c.isLetter() || c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('_');
        // At 1700 milliseconds the code "a/b 1" gives "qr_a_b_1_1700.png".
        safe.append(keep ? c : QLatin1Char('_'));
    }
    return QStringLiteral("qr_") + safe + QLatin1Char('_') + QString::number(msecsSinceEpoch) +
           QStringLiteral(".png");
}

}  // namespace qraddress

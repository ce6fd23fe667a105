#pragma once

#include <QString>

// The public address a QR menu's code points to and the name of its exported image. No
// widgets: the QR screens only show and save what these give.
namespace qraddress {

// True for a host name alone: dot-separated labels of letters, digits and inner "-" (an
// international name counts by its ASCII form), with no scheme, port, path, user or spaces.
bool isBareHostName(const QString& host);

// "https://", the host, "/menu/" and the code as one path segment: every character outside
// the unreserved set is percent-encoded, so no code can step to another path of the site. A
// code "." or ".." cannot be one segment (addresses resolve it) and is left out.
QString menuAddress(const QString& host, const QString& code);

// The host the addresses use: the live custom domain when it is a bare host name, else the
// menu host of the build (ApiConstants::menuWebHost).
QString menuHost(const QString& customDomain);

// "qr_", the code with every character but letters, digits, "-" and "_" turned into "_",
// "_", the milliseconds and ".png": the code cannot leave the folder it is saved in.
QString imageFileName(const QString& code, qint64 msecsSinceEpoch);

}  // namespace qraddress

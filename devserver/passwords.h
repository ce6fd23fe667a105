#pragma once

#include <QByteArray>
#include <QString>

namespace devserver {

// Salted PBKDF2 over SHA-256, written as "pbkdf2_sha256$<iterations>$<salt hex>$<key hex>",
// so a stored hash carries everything needed to check it.
QByteArray hashPassword(const QString& password);
bool verifyPassword(const QString& password, const QByteArray& stored);

// Random bytes from the system source, as lower-case hex (twice as many characters).
QByteArray randomHex(int bytes);

// Compares in time that depends only on the lengths, so a check does not tell how much of a
// secret was right.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace devserver

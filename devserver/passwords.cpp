/*
 * Stores passwords as salted hashes and checks them later, and hands out random hex. Hashing draws
 * a fresh salt, so one password gives a different text each time. Checking splits the stored text,
 * repeats the derivation with the salt and iteration count found there, and compares the keys.
 */
#include "devserver/passwords.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace devserver {

namespace {

// Kept moderate: every seed load hashes the demo accounts, and test runs start many servers.
constexpr int kIterations = 10000;
constexpr int kKeyLength = 32;
constexpr int kSaltLength = 16;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kKeyLength);
}

QByteArray randomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) bytes[i] = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}

}  // namespace

QByteArray hashPassword(const QString& password) {
    const QByteArray salt = randomBytes(kSaltLength);
    return "pbkdf2_sha256$" + QByteArray::number(kIterations) + '$' + salt.toHex() + '$' +
           derive(password, salt, kIterations).toHex();
}

bool verifyPassword(const QString& password, const QByteArray& stored) {
    const QList<QByteArray> fields = stored.split('$');
    if (fields.size() != 4 || fields[0] != "pbkdf2_sha256") return false;
    bool ok = false;
    // Reading the count from the text, not from kIterations, keeps old hashes valid when that
    // constant changes.
    const int iterations = fields[1].toInt(&ok);
    if (!ok || iterations <= 0) return false;
    const QByteArray salt = QByteArray::fromHex(fields[2]);
    const QByteArray expected = QByteArray::fromHex(fields[3]);
    // derive() makes keys of kKeyLength bytes, so changing that constant rejects the hashes
    // already stored.
    if (salt.isEmpty() || expected.size() != kKeyLength) return false;
    return constantTimeEquals(derive(password, salt, iterations), expected);
}

QByteArray randomHex(int bytes) {
    return randomBytes(bytes).toHex();
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences are gathered with no early exit, which keeps the time independent of where the
    // bytes differ.
    for (qsizetype i = 0; i < a.size(); ++i) diff |= uchar(a[i]) ^ uchar(b[i]);
    return diff == 0;
}

}  // namespace devserver

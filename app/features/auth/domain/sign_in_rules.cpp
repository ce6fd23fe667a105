/*
 * Normalises a typed phone number and maps a role, given as a word or an enum value, to a landing
 * path.
 */
#include "features/auth/domain/sign_in_rules.h"

namespace signin {

QString formatPhoneNumber(const QString& typed) {
    QString digits;
    digits.reserve(typed.size());
    for (const QChar c : typed) {
        // The explicit range leaves out the digits of other scripts, which QChar::isDigit() would
        // accept.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    // "555 000 00 01" becomes "905550000001"; "+90 555 000 00 01" already has twelve digits and
    // only loses its signs.
    if (digits.size() == 10 && digits.startsWith(QLatin1Char('5')))
        return QStringLiteral("90") + digits;
    return digits;
}

QString landingPath(const std::optional<QString>& role) {
    // An empty optional equals none of the words, so a missing role falls through to "/".
    if (role == QLatin1String("admin")) return QStringLiteral("/admin");
    if (role == QLatin1String("waiter")) return QStringLiteral("/waiter");
    if (role == QLatin1String("kitchen")) return QStringLiteral("/kitchen");
    if (role == QLatin1String("editor")) return QStringLiteral("/editor");
    return QStringLiteral("/");
}

QString landingPath(UserRole role) {
    switch (role) {
        case UserRole::admin:
            return QStringLiteral("/admin");
        case UserRole::editor:
            return QStringLiteral("/editor");
        case UserRole::waiter:
            return QStringLiteral("/waiter");
        case UserRole::kitchen:
            return QStringLiteral("/kitchen");
    }
    return QStringLiteral("/waiter");
}

}  // namespace signin

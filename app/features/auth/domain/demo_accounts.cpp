/*
 * Turns a setting text into a list with at most one account per role, sorted by role, dropping
 * unusable entries silently, and reads the environment anew on each demoAccounts() call.
 */
#include "features/auth/domain/demo_accounts.h"

#include <QtGlobal>

#include <algorithm>
#include <optional>

namespace signin {

namespace {
std::optional<DemoRole> roleOf(const QString& word) {
    if (word == QLatin1String("admin")) return DemoRole::admin;
    if (word == QLatin1String("waiter")) return DemoRole::waiter;
    if (word == QLatin1String("kitchen")) return DemoRole::kitchen;
    if (word == QLatin1String("editor")) return DemoRole::editor;
    return std::nullopt;
}
}  // namespace

// For example "905550000001" gives "5550000001"; a number without "90" comes back unchanged.
QString DemoAccount::localPhone() const {
    QString local = phone;
    const int at = local.indexOf(QLatin1String("90"));
    if (at >= 0) local.remove(at, 2);
    return local;
}

QList<DemoAccount> parseDemoAccounts(const QString& setting) {
    QList<DemoAccount> accounts;
    const QStringList entries = setting.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('|'));
        // A '|' inside a password makes four parts, so such an entry is dropped as well.
        if (parts.size() != 3) continue;
        const std::optional<DemoRole> role = roleOf(parts[0].trimmed());
        const QString phone = parts[1].trimmed();
        const QString password = parts[2];  // kept exactly: blanks may belong to it
        if (!role || phone.isEmpty() || password.isEmpty()) continue;
        const bool seen = std::any_of(accounts.cbegin(), accounts.cend(),
                                      [&](const DemoAccount& a) { return a.role == *role; });
        // The first usable entry of a role wins. Entries rejected above were not appended, so they
        // do not use up their role.
        if (seen) continue;
        accounts.append({*role, phone, password});
    }
    // The order follows the enumerators' declaration, so reordering DemoRole reorders this list.
    std::sort(accounts.begin(), accounts.end(),
              [](const DemoAccount& a, const DemoAccount& b) { return int(a.role) < int(b.role); });
    return accounts;
}

QList<DemoAccount> demoAccounts() {
    return parseDemoAccounts(qEnvironmentVariable(demoAccountsVariable));
}

}  // namespace signin

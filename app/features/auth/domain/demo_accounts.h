#pragma once

#include <QList>
#include <QString>

// The demo accounts the sign-in screen offers to fill in. There are none built in: they come
// from the environment variable DAVAVI_DEMO_ACCOUNTS when the screen is built, so a build
// never carries passwords and a demo installation names its own accounts.
//
// Format: entries separated by ';', each "role|phone|password", for example
//   admin|905550000001|secret1;waiter|905550000003|secret3
// role is one of admin, waiter, kitchen, editor; phone is the full number with the country
// code 90 and no "+" (twelve digits). Blanks around the role and the phone are dropped, the
// password is taken exactly as written; an entry with an
// unknown role, a missing part or a role given before is skipped. The sign-in screen lists
// the entries in its fixed role order (admin, waiter, kitchen, editor) whatever the order
// here, and hides its demo box when no entry is left.
namespace signin {

enum class DemoRole { admin, waiter, kitchen, editor };

struct DemoAccount {
    DemoRole role = DemoRole::admin;
    QString phone;  // with the country code, as configured
    QString password;

    // The number as typed after "+90 ": the configured number without its first "90".
    QString localPhone() const;
    bool operator==(const DemoAccount&) const = default;
};

inline constexpr const char* demoAccountsVariable = "DAVAVI_DEMO_ACCOUNTS";

// Reads the setting text; the entries come out in role order.
QList<DemoAccount> parseDemoAccounts(const QString& setting);
// The setting as the environment gives it now.
QList<DemoAccount> demoAccounts();

}  // namespace signin

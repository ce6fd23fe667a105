/*
 * Checks the sign-in rules as plain functions, without a page or server: phone formatting, the
 * landing path for a role, and the parsing of demo accounts from a text setting. Most cases are
 * table rows pairing an input with its expected result. The last test goes through the process
 * environment, so it sets and removes the variable itself.
 */
#include <QtTest>

#include "features/auth/domain/demo_accounts.h"
#include "features/auth/domain/sign_in_rules.h"

using namespace signin;

class TestSignInRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The 90 prefix needs exactly ten digits with a leading 5; other lengths and starts pass
    // through with only their non-digits removed. Digits outside ASCII count as signs: dropping
    // the three Arabic ones leaves 5554567, seven digits, so no prefix is added.
    void formatPhoneNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("ten digits from 5") << "5551234567"
                                           << "905551234567";
        QTest::newRow("ten digits from 4") << "4441234567"
                                           << "4441234567";
        QTest::newRow("eleven digits") << "05551234567"
                                       << "05551234567";
        QTest::newRow("twelve digits") << "905551234567"
                                       << "905551234567";
        QTest::newRow("nine digits") << "555123456"
                                     << "555123456";
        QTest::newRow("blanks and signs dropped") << " 555-123 45(67) "
                                                  << "905551234567";
        QTest::newRow("non-ASCII digits dropped") << "555١٢٣4567"
                                                  << "5554567";
        QTest::newRow("empty") << ""
                               << "";
    }
    void formatPhoneNumber() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        // The qualifier is required: inside this class the bare name would find the test slot of
        // the same name.
        QCOMPARE(signin::formatPhoneNumber(typed), sent);
    }

    // Role words must match exactly, so "Kitchen" and " admin" fall back to "/" just as a missing
    // role does.
    void landingPath_data() {
        QTest::addColumn<QVariant>("role");
        QTest::addColumn<QString>("path");
        QTest::newRow("admin") << QVariant(QStringLiteral("admin")) << "/admin";
        QTest::newRow("waiter") << QVariant(QStringLiteral("waiter")) << "/waiter";
        QTest::newRow("kitchen") << QVariant(QStringLiteral("kitchen")) << "/kitchen";
        QTest::newRow("editor") << QVariant(QStringLiteral("editor")) << "/editor";
        QTest::newRow("capitals") << QVariant(QStringLiteral("Kitchen")) << "/";
        QTest::newRow("blank around") << QVariant(QStringLiteral(" admin")) << "/";
        QTest::newRow("missing") << QVariant() << "/";
    }
    void landingPath() {
        QFETCH(QVariant, role);
        QFETCH(QString, path);
        // An invalid QVariant stands for no role at all and becomes nullopt. The type is spelled
        // out because QString and nullopt share no common type for the conditional.
        const std::optional<QString> word =
            role.isValid() ? std::optional<QString>(role.toString()) : std::nullopt;
        QCOMPARE(signin::landingPath(word), path);
    }

    // The setting lists editor, kitchen, admin, waiter, but the result comes back as admin,
    // waiter, kitchen, editor. Blanks around a role or phone are trimmed, while the one inside "e
    // pass" stays.
    void demoAccountsFollowTheRoleOrder() {
        const QList<DemoAccount> accounts = parseDemoAccounts(
            QStringLiteral("editor|905550000002|e pass;kitchen|905550000004|k;admin|905550000001|a;"
                           " waiter | 905550000003 |w"));
        // Checked first because the indexed reads below need four entries.
        QCOMPARE(accounts.size(), 4);
        QCOMPARE(accounts[0].role, DemoRole::admin);
        QCOMPARE(accounts[1].role, DemoRole::waiter);
        QCOMPARE(accounts[1].phone, QStringLiteral("905550000003"));
        QCOMPARE(accounts[1].password, QStringLiteral("w"));
        QCOMPARE(accounts[2].role, DemoRole::kitchen);
        QCOMPARE(accounts[3].role, DemoRole::editor);
        QCOMPARE(accounts[3].password, QStringLiteral("e pass"));
        QCOMPARE(accounts[3].localPhone(), QStringLiteral("5550000002"));
    }

    // An entry needs exactly three parts, a known role and a non-empty password. A bad entry is
    // skipped without spoiling its neighbours: "x;waiter|905550000003|w;;" still yields one
    // account.
    void demoAccountsSkipWhatCannotBeUsed_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("only separators") << ";;" << 0;
        QTest::newRow("unknown role") << "owner|905550000001|x" << 0;
        QTest::newRow("missing password") << "admin|905550000001|" << 0;
        QTest::newRow("missing part") << "admin|905550000001" << 0;
        QTest::newRow("too many parts") << "admin|905550000001|x|y" << 0;
        QTest::newRow("role twice keeps the first")
            << "admin|905550000001|a;admin|905550000009|b" << 1;
        QTest::newRow("one good among bad") << "x;waiter|905550000003|w;;" << 1;
    }
    void demoAccountsSkipWhatCannotBeUsed() {
        QFETCH(QString, setting);
        QFETCH(int, count);
        QCOMPARE(parseDemoAccounts(setting).size(), count);
    }

    // The first "90" is removed wherever it stands, not just at the front: 5559012345 turns into
    // 55512345. A number without that pair is unchanged.
    void localPhoneDropsTheFirstNinety() {
        // The outer parentheses keep the commas inside the braces from being read as macro
        // argument separators.
        QCOMPARE((DemoAccount{DemoRole::admin, QStringLiteral("905550000001"), {}}).localPhone(),
                 QStringLiteral("5550000001"));
        QCOMPARE((DemoAccount{DemoRole::admin, QStringLiteral("5559012345"), {}}).localPhone(),
                 QStringLiteral("55512345"));
        QCOMPARE((DemoAccount{DemoRole::admin, QStringLiteral("5551234567"), {}}).localPhone(),
                 QStringLiteral("5551234567"));
    }

    // The second call must see the variable gone, so demoAccounts() has to read the environment
    // anew each time instead of keeping its first result.
    void demoAccountsComeFromTheEnvironment() {
        qputenv(demoAccountsVariable, "kitchen|905550000004|k");
        QCOMPARE(demoAccounts().size(), 1);
        qunsetenv(demoAccountsVariable);
        QVERIFY(demoAccounts().isEmpty());
    }
};

QTEST_MAIN(TestSignInRules)
#include "tst_sign_in_rules.moc"

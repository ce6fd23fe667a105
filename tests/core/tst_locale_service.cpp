/*
 * Checks how the UI language is chosen at start, changed and kept across starts. A service gets a
 * callback that names the device's language, is initialised, and is then asked for its locale;
 * counting listeners show whether a step announced a change. The app_locale entry in the
 * preferences outranks the device. That store is shared by the whole process and backed by a file,
 * so it is emptied before each test.
 */
#include <QtTest>

#include "await.h"

#include "core/services/locale_service.h"
#include "core/storage/preferences.h"

namespace {
using testing::await;

// Deleting the file is not enough, because the preferences object in memory would still hold the
// old values. The reset makes the next access start again from the disk.
void clearStore() {
    QFile::remove(SharedPreferences::filePath());
    SharedPreferences::resetForTests();
}
}  // namespace

class TestLocaleService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so no row sees a
    // language stored by an earlier one.
    void init() { clearStore(); }

    void firstStart_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English (United States)") << "en-US"
                                                 << "en";
        QTest::newRow("Hebrew with the old code") << "iw_IL"
                                                  << "he";
        // An unsupported device language gives the default, which carries a country (tr_TR), while
        // the supported languages here come out as a bare code without region or script.
        QTest::newRow("Catalan is not supported") << "ca-ES"
                                                  << "tr_TR";
        QTest::newRow("Norwegian keeps its code") << "no-NO"
                                                  << "no";
        QTest::newRow("Chinese of Taiwan") << "zh-Hant-TW"
                                           << "zh";
        QTest::newRow("Filipino") << "fil-PH"
                                  << "fil";
    }
    void firstStart() {
        QFETCH(QString, device);
        QFETCH(QString, expected);
        LocaleService service([device] { return device; });
        int told = 0;
        // Added before initialisation, so the count includes the announcement that initialisation
        // itself makes. The second call must leave it at 1.
        service.addListener([&] { ++told; });
        await(service.initialize());
        QCOMPARE(service.locale().toString(), expected);
        QCOMPARE(told, 1);
        await(service.initialize());  // runs once
        QCOMPARE(told, 1);
    }

    // The device reports en-US, which alone would give en, so de can only come from the store. The
    // entry must be written before the service initialises.
    void storedChoiceWins() {
        await(SharedPreferences::instanceNow()->setString(QStringLiteral("app_locale"),
                                                          QStringLiteral("de")));
        LocaleService service([] { return QStringLiteral("en-US"); });
        await(service.initialize());
        QCOMPARE(service.locale().toString(), QStringLiteral("de"));
    }

    // Setting tr while tr_TR is active compares the language alone: nobody is told, nothing is
    // stored and the country stays.
    void sameLanguageDoesNothing() {
        LocaleService service([] { return QStringLiteral("ca"); });
        await(service.initialize());
        int told = 0;
        // Added after initialisation, so that only the effect of setLocaleByCode is counted.
        service.addListener([&] { ++told; });
        await(service.setLocaleByCode(QStringLiteral("tr")));
        QCOMPARE(told, 0);
        QVERIFY(!SharedPreferences::instanceNow()->containsKey(QStringLiteral("app_locale")));
        QCOMPARE(service.locale().toString(), QStringLiteral("tr_TR"));
    }

    void changeTellsOnceAndStores() {
        LocaleService service([] { return QStringLiteral("ca"); });
        await(service.initialize());
        int told = 0;
        service.addListener([&] { ++told; });
        await(service.setLocaleByCode(QStringLiteral("en")));
        QCOMPARE(told, 1);
        QCOMPARE(*SharedPreferences::instanceNow()->getString(QStringLiteral("app_locale")),
                 QStringLiteral("en"));
        // The next start reads the choice from the file.
        SharedPreferences::resetForTests();
        // With ca as the device language a start without a stored choice would give tr_TR, so en
        // proves that the choice was read back.
        LocaleService next([] { return QStringLiteral("ca"); });
        await(next.initialize());
        QCOMPARE(next.locale().toString(), QStringLiteral("en"));
    }

    // iw is the old code for he. Both sides are brought to the same code before they are compared,
    // so this is no change and no listener is called.
    void deprecatedCodeComparesCanonically() {
        LocaleService service([] { return QStringLiteral("he"); });
        await(service.initialize());
        int told = 0;
        service.addListener([&] { ++told; });
        await(service.setLocaleByCode(QStringLiteral("iw")));
        QCOMPARE(told, 0);
    }

    void isTurkish_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("turkish");
        QTest::newRow("tr") << "tr" << true;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("az") << "az" << false;
    }
    void isTurkish() {
        QFETCH(QString, code);
        QFETCH(bool, turkish);
        LocaleService service([] { return QStringLiteral("ca"); });
        // The default already applies before initialize() has run, and the country in tr_TR does
        // not stop it from counting as Turkish.
        QVERIFY(service.isTurkish());  // Turkish with country before initialisation
        await(service.setLocaleByCode(code));
        QCOMPARE(service.isTurkish(), turkish);
    }

    void unusableStoreStartsWithTheDefaults() {
        // Something that is not a settings file stands where the store should be.
        QDir().mkpath(SharedPreferences::filePath());
        SharedPreferences::resetForTests();
        // Must be registered before the store is opened. It also makes the test fail if the
        // warning never appears.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("could not be opened")));
        LocaleService service([] { return QStringLiteral("ca"); });
        await(service.initialize());
        QCOMPARE(service.locale().toString(), QStringLiteral("tr_TR"));
        await(service.setLocaleByCode(QStringLiteral("en")));  // kept in memory, no crash
        QCOMPARE(*SharedPreferences::instanceNow()->getString(QStringLiteral("app_locale")),
                 QStringLiteral("en"));
        // The path is a directory here, which QFile::remove in clearStore() does not delete, so it
        // has to go before the next test.
        QDir(SharedPreferences::filePath()).removeRecursively();
        SharedPreferences::resetForTests();
    }

    // The check against the supported languages applies to the device's language, not to a stored
    // one: xx is kept and does not fall back to en or tr_TR.
    void unsupportedStoredCodeStaysAsStored() {
        await(SharedPreferences::instanceNow()->setString(QStringLiteral("app_locale"),
                                                          QStringLiteral("xx")));
        LocaleService service([] { return QStringLiteral("en"); });
        await(service.initialize());
        QCOMPARE(service.locale().languageCode, QStringLiteral("xx"));
    }
};

QTEST_GUILESS_MAIN(TestLocaleService)
#include "tst_locale_service.moc"

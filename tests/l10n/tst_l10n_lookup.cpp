// The choice of a table for a locale, the canonical language codes, and what the keys
// return: the English and Turkish texts of the catalogue, argument filling, the English-only
// keys and the three messages that leave their argument out.

#include <QtTest>

#include <typeinfo>

#include "core/services/locale_service.h"
#include "key_calls.h"
#include "l10n/app_localizations.h"

namespace {

// The class a table was built from, as "AppLocalizationsXx".
QString className(const AppLocalizations& table) {
    // On a polymorphic object typeid gives the class it was built as, not the base class of the
    // reference. The name is the compiler's own form: GCC and Clang write "18AppLocalizationsDe",
    // with the length in front.
    const QString mangled = QString::fromLatin1(typeid(table).name());
    const qsizetype at = mangled.indexOf(QLatin1String("AppLocalizations"));
    // Cuts off whatever stands before the class name. If the name is not found, the whole string
    // is returned, so that a failed comparison shows what was there.
    return at < 0 ? mangled : mangled.mid(at);
}

// Upper-cases just the first letter, as the class names are written: "fil" gives
// "AppLocalizationsFil".
QString classOf(const QString& code) {
    return QStringLiteral("AppLocalizations") + code.left(1).toUpper() + code.mid(1);
}

// Splits a row's values into the two arrays a key call reads and appends the text form of each to
// texts, in the same order, for fillTemplate. For {"Done", 7}, texts[0] is "Done", integers[1] is
// 7 and the list is "Done", "7". A row may hold three values at most, the size of the arrays.
KeyCallArguments argumentsFrom(const QVariantList& values, QStringList* texts) {
    KeyCallArguments arguments;
    for (int i = 0; i < values.size(); ++i) {
        // Only a qint64 counts as a number. A plain int in a row would go down the text branch and
        // leave the integer at 0, so the rows spell out qint64(...).
        if (values[i].typeId() == QMetaType::LongLong) {
            arguments.integers[i] = values[i].toLongLong();
            texts->append(QString::number(arguments.integers[i]));
        } else {
            arguments.texts[i] = values[i].toString();
            texts->append(arguments.texts[i]);
        }
    }
    return arguments;
}

// Begins with the quote that closes the locale name; the tests put the start of the message and
// the name in front of it.
const QString kUnsupportedTail = QStringLiteral(
    "\". This is likely an issue with the localizations generation tool. Please file an issue "
    "with a reproducible sample app and the l10n_gen configuration that was used.");

}  // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which then runs once per
// row. The class holds no data, and the tests build the tables they need themselves, so the order
// of the tests does not matter.
class L10nLookupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void supportedCodesInOrder();
    void lookupByLanguage_data();
    void lookupByLanguage();
    void lookupOfAppLocale();
    void unsupportedLocale_data();
    void unsupportedLocale();
    void canonicalCode_data();
    void canonicalCode();
    void delegateAnswers();
    void eachLoadBuildsANewTable();
    void catalogueTexts_data();
    void catalogueTexts();
    void tablesWillBeAdded_data();
    void tablesWillBeAdded();
    void englishOnlyKeyIsTurkishEverywhereButEnglish_data();
    void englishOnlyKeyIsTurkishEverywhereButEnglish();
    void sameInEnglishAndTurkishButTranslated();
    void couldNotKeys_data();
    void couldNotKeys();
    void integersInPlainDecimal_data();
    void integersInPlainDecimal();
    void textArgumentsInsertedUnchanged_data();
    void textArgumentsInsertedUnchanged();
};

// The lists are compared element by element, so a change of order fails as well as a missing code.
// Each code must then lead to the class named after it, not merely to some table.
void L10nLookupTest::supportedCodesInOrder() {
    const QStringList expected = {"ar", "az",  "bg", "bn", "cs", "da", "de", "el", "en", "es", "fa",
                                  "fi", "fil", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
                                  "kk", "ko",  "ms", "nl", "no", "pt", "ro", "ru", "sk", "sr", "sv",
                                  "sw", "ta",  "th", "tr", "uk", "ur", "uz", "vi", "zh"};
    QCOMPARE(AppLocalizations::supportedLanguageCodes(), expected);
    for (const QString& code : expected)
        QCOMPARE(className(*lookupAppLocalizations(code)), classOf(code));
}

// Only the language part chooses the table: region, script, encoding and extension are passed
// over, and both "_" and "-" separate the parts. The second column is the end of the expected
// class name.
void L10nLookupTest::lookupByLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("table");
    QTest::newRow("en") << "en"
                        << "En";
    QTest::newRow("en_GB") << "en_GB"
                           << "En";
    QTest::newRow("en-US") << "en-US"
                           << "En";
    QTest::newRow("iw, Hebrew's old code") << "iw"
                                           << "He";
    QTest::newRow("iw_IL") << "iw_IL"
                           << "He";
    QTest::newRow("in, Indonesian's old code") << "in"
                                               << "Id";
    QTest::newRow("mo, Moldovan, now ro") << "mo"
                                          << "Ro";
    // There is one Chinese table, so neither the region nor the script in the next rows leads to
    // another. The Serbian and Portuguese rows further down follow the same rule.
    QTest::newRow("zh_TW gets Simplified") << "zh_TW"
                                           << "Zh";
    QTest::newRow("zh_Hant_TW") << "zh_Hant_TW"
                                << "Zh";
    QTest::newRow("zh-Hant") << "zh-Hant"
                             << "Zh";
    QTest::newRow("sr_Latn gets Cyrillic") << "sr_Latn"
                                           << "Sr";
    QTest::newRow("sr-Latn-RS") << "sr-Latn-RS"
                                << "Sr";
    QTest::newRow("pt_BR") << "pt_BR"
                           << "Pt";
    QTest::newRow("pt_PT") << "pt_PT"
                           << "Pt";
    QTest::newRow("no stays no") << "no"
                                 << "No";
    QTest::newRow("no_NO") << "no_NO"
                           << "No";
    QTest::newRow("fil_PH") << "fil_PH"
                            << "Fil";
    QTest::newRow("tr_TR") << "tr_TR"
                           << "Tr";
    // The language is matched without regard to case: "DE" finds the table listed as "de".
    QTest::newRow("upper-case language") << "DE_at"
                                         << "De";
    // The encoding after the dot must not get in the way of reading "uz".
    QTest::newRow("POSIX name") << "uz_UZ.UTF-8"
                                << "Uz";
    QTest::newRow("BCP 47 extension") << "ja-JP-u-ca-japanese"
                                      << "Ja";
}

// Asks for the same locale in three ways, through isSupported, the free function and the
// delegate's load, since the three must agree on every row.
void L10nLookupTest::lookupByLanguage() {
    QFETCH(QString, locale);
    QFETCH(QString, table);
    QVERIFY(AppLocalizations::delegate.isSupported(locale));
    QCOMPARE(className(*lookupAppLocalizations(locale)),
             QStringLiteral("AppLocalizations") + table);
    QCOMPARE(className(*AppLocalizations::delegate.load(locale)),
             QStringLiteral("AppLocalizations") + table);
}

// The overloads taking a ready AppLocale must give the same answers as those taking a string,
// including for an old code such as "iw".
void L10nLookupTest::lookupOfAppLocale() {
    QCOMPARE(className(*lookupAppLocalizations(AppLocale{"iw", "IL"})), classOf("he"));
    QCOMPARE(className(*lookupAppLocalizations(AppLocale{"tr", "TR"})), classOf("tr"));
    QVERIFY(AppLocalizations::delegate.isSupported(AppLocale{"en", "GB"}));
    QVERIFY(!AppLocalizations::delegate.isSupported(AppLocale{"ca", "ES"}));
    // Caught by hand because the message is checked too. If nothing is thrown, QFAIL ends the
    // test, so a silent fallback table cannot pass.
    try {
        lookupAppLocalizations(AppLocale{"ca", "ES"});
        QFAIL("no error for Catalan");
    } catch (const UnsupportedLocaleError& e) {
        QCOMPARE(e.message(),
                 "AppLocalizations.delegate failed to load unsupported locale \"ca_ES" +
                     kUnsupportedTail);
    }
}

// The second column is the locale as the error message names it, which can differ from the one
// asked for.
void L10nLookupTest::unsupportedLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ca") << "ca"
                        << "ca";
    QTest::newRow("ca_ES") << "ca_ES"
                           << "ca_ES";
    // The message keeps language and region, joined by an underscore, and drops the script:
    // "ca-Latn-ES" is shown as "ca_ES".
    QTest::newRow("ca-Latn-ES: no script in the name") << "ca-Latn-ES"
                                                       << "ca_ES";
    // Qt's names for two of our languages are not ours.
    QTest::newRow("nb is not no") << "nb_NO"
                                  << "nb_NO";
    QTest::newRow("tl is not fil") << "tl"
                                   << "tl";
    // The old code is replaced before the lookup fails, so the message carries the new one. Being
    // known to the code mapping does not make a language supported.
    QTest::newRow("ji is shown as yi") << "ji"
                                       << "yi";
}

void L10nLookupTest::unsupportedLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    QVERIFY(!AppLocalizations::delegate.isSupported(locale));
    try {
        lookupAppLocalizations(locale);
        QFAIL("no error for an unsupported locale");
    } catch (const UnsupportedLocaleError& e) {
        const QString expected = "AppLocalizations.delegate failed to load unsupported locale \"" +
                                 shown + kUnsupportedTail;
        QCOMPARE(e.message(), expected);
        // what() has to carry the same message as UTF-8 for callers that catch it as a plain
        // std::exception.
        QCOMPARE(QString::fromUtf8(e.what()), expected);
    }
    // The delegate must let the error through rather than return a null table.
    QVERIFY_THROWS_EXCEPTION(UnsupportedLocaleError, AppLocalizations::delegate.load(locale));
}

// Old codes become their present ones, and the rest come back as they are. The mapping does not
// depend on the list of tables: "jw" becomes "jv" though neither has one.
void L10nLookupTest::canonicalCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("iw") << "iw"
                        << "he";
    QTest::newRow("in") << "in"
                        << "id";
    QTest::newRow("ji") << "ji"
                        << "yi";
    QTest::newRow("jw") << "jw"
                        << "jv";
    QTest::newRow("mo") << "mo"
                        << "ro";
    // Case is ignored here as well: "IW" is taken as "iw" and gives "he".
    QTest::newRow("IW upper case") << "IW"
                                   << "he";
    QTest::newRow("drw, old code of Dari") << "drw"
                                           << "prs";
    QTest::newRow("he unchanged") << "he"
                                  << "he";
    // "no", "nb" and "tl" stay apart from their near relatives. Were "nb" turned into "no", the
    // lookup would begin to accept nb_NO, which the unsupported rows rule out.
    QTest::newRow("no unchanged") << "no"
                                  << "no";
    QTest::newRow("nb unchanged") << "nb"
                                  << "nb";
    QTest::newRow("tl unchanged") << "tl"
                                  << "tl";
    QTest::newRow("sh, a macrolanguage, unchanged") << "sh"
                                                    << "sh";
    QTest::newRow("fil unchanged") << "fil"
                                   << "fil";
    // An empty code is not an error and stays empty.
    QTest::newRow("empty") << ""
                           << "";
}

void L10nLookupTest::canonicalCode() {
    QFETCH(QString, code);
    QFETCH(QString, canonical);
    QCOMPARE(canonicalLanguageCode(code), canonical);
    // The same mapping must apply when the code is read out of a full locale name: "iw_XX" gives
    // "he", and the empty row becomes "_XX", which has no language and gives an empty string.
    QCOMPARE(localeLanguageCode(code + "_XX"), canonical);
}

// A second delegate gives no reason to reload. The last two checks keep the match exact: an empty
// name finds nothing, and "english" must not pass for "en" because it starts with it.
void L10nLookupTest::delegateAnswers() {
    const AppLocalizationsDelegate other;
    QVERIFY(!AppLocalizations::delegate.shouldReload(other));
    QVERIFY(!AppLocalizations::delegate.isSupported(QString()));
    QVERIFY(!AppLocalizations::delegate.isSupported("english"));
}

// Both tables are alive at the same time, so different addresses prove two objects; had the first
// been released, its address could have been used again. The texts must still be equal.
void L10nLookupTest::eachLoadBuildsANewTable() {
    const auto first = lookupAppLocalizations("de");
    const auto second = lookupAppLocalizations("de");
    QVERIFY(first.get() != second.get());
    QCOMPARE(first->cancel(), second->cancel());
}

// Rows as the key catalogue writes them: {1}, {2}, {3} mark the arguments.
void L10nLookupTest::catalogueTexts_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("turkish");
    const QVariantList none;
    const QVariantList oneText{QStringLiteral("boom")};
    QTest::newRow("cancel") << "cancel" << none << "Cancel"
                            << "İptal";
    QTest::newRow("errorWithMessage") << "errorWithMessage" << oneText << "Error: {1}"
                                      << "Hata: {1}";
    QTest::newRow("errorDetails") << "errorDetails" << oneText << "Error: {1}"
                                  << "Hata: {1}";
    QTest::newRow("daVaviLabel") << "daVaviLabel" << none << "QR Menu"
                                 << "RO Zedo";
    QTest::newRow("adminRole") << "adminRole" << none << "Admin"
                               << "Admin";
    QTest::newRow("waiterRole") << "waiterRole" << none << "Waiter"
                                << "Garson";
    // The seconds are a text argument of this key, hence "42" in quotes. As a qint64 the value
    // would land in the integers and the text would stay empty.
    QTest::newRow("resendCodeIn") << "resendCodeIn" << QVariantList{QStringLiteral("42")}
                                  << "Resend code ({1}s)"
                                  << "Yeniden gönder ({1} sn)";
    QTest::newRow("pageNotFound") << "pageNotFound" << QVariantList{QStringLiteral("/x")}
                                  << "Page not found: {1}"
                                  << "Sayfa bulunamadı: {1}";
    QTest::newRow("scanQrAlign") << "scanQrAlign" << none
                                 << "Align the menu QR code\nwithin the frame"
                                 << "Menü QR kodunu\nkare içine hizalayın";
    QTest::newRow("couldNotAddProduct")
        << "couldNotAddProduct" << oneText << "Could not add product: {1}"
        << "Ürün eklenemedi: {1}";
    QTest::newRow("dashboard") << "dashboard" << none << "Dashboard"
                               << "Dashboard";
    QTest::newRow("welcome") << "welcome" << none << "Welcome!"
                             << "Hoş Geldiniz!";
    // With 1 the English text is "1 products": the templates have no singular form.
    QTest::newRow("productCount") << "productCount" << QVariantList{qint64(1)} << "{1} products"
                                  << "{1} ürün";
    QTest::newRow("deleteAllConfirmMsg")
        << "deleteAllConfirmMsg" << QVariantList{qint64(12), QStringLiteral("ürün")}
        << "{1} {2} will be deleted. This action cannot be undone!\n\nDo you want to continue?"
        << "{1} adet {2} silinecek. Bu işlem geri alınamaz!\n\nDevam etmek istiyor musunuz?";
    // Text first, number second: the kinds follow the argument's position, so this gives "Done (7
    // products)".
    QTest::newRow("affectedProducts")
        << "affectedProducts" << QVariantList{QStringLiteral("Done"), qint64(7)}
        << "{1} ({2} products)"
        << "{1} ({2} ürün)";
    QTest::newRow("newDaVavi") << "newDaVavi" << none << "New QR Menu"
                               << "Yeni RO Zedo";
    QTest::newRow("staffAdded") << "staffAdded" << QVariantList{QStringLiteral("a1b2")}
                                << "Staff added! Password: {1}"
                                << "Personel eklendi! Şifre: {1}";
    QTest::newRow("monday") << "monday" << none << "Monday"
                            << "Pazartesi";
    QTest::newRow("aiTranslateConfirmMessage")
        << "aiTranslateConfirmMessage" << QVariantList{QStringLiteral("Deutsch")}
        << "All products and categories will be translated to \"{1}\" using AI.\n\nThis may "
           "take a moment. Do you want to continue?"
        << "Tüm ürün ve kategoriler \"{1}\" diline Yapay Zeka ile çevrilecek.\n\nBu işlem biraz "
           "zaman alabilir. Devam etmek istiyor musunuz?";
    QTest::newRow("deleteTranslationConfirmMessage")
        << "deleteTranslationConfirmMessage" << QVariantList{QStringLiteral("English")}
        << "All translations for \"{1}\" will be deleted. Are you sure?"
        << "\"{1}\" dilindeki tüm çeviriler silinecek. Emin misiniz?";
    // The place stands at the end in English and in the middle in Turkish, so text after an
    // argument is covered too.
    QTest::newRow("verificationCodeSent")
        << "verificationCodeSent" << QVariantList{QStringLiteral("+90 5** *** 12 34")}
        << "Verification code sent to {1}"
        << "Doğrulama kodu {1} numarasına gönderildi";
    QTest::newRow("deleteAccountWarning")
        << "deleteAccountWarning" << none
        << "This action cannot be undone! All your data will be permanently deleted.\n\nAre you "
           "sure you want to continue?"
        << "Bu işlem geri alınamaz! Tüm verileriniz kalıcı olarak silinecektir.\n\nDevam "
           "etmek istediğinizden emin misiniz?";
}

// Calls the key by its name on the English and the Turkish table and compares each result with the
// row's template filled by fillTemplate. Both sides start from the same values, so a wrong text, a
// wrong order or a lost argument shows as a difference.
void L10nLookupTest::catalogueTexts() {
    QFETCH(QString, key);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, english);
    QFETCH(QString, turkish);
    const KeyCall* call = findKeyCall(key);
    // A name that is not in the key list gives null; stopping here names the key instead of
    // following the null pointer.
    QVERIFY2(call, qPrintable(key));
    QStringList texts;
    const KeyCallArguments args = argumentsFrom(arguments, &texts);
    QCOMPARE(call->call(*lookupAppLocalizations("en"), args), fillTemplate(english, texts));
    QCOMPARE(call->call(*lookupAppLocalizations("tr"), args), fillTemplate(turkish, texts));
}

// The numbers are the count, the first table and the last. They fit together, as 11 + 5 - 1 is 15
// and 5 + 3 - 1 is 7, but the message only inserts them and works nothing out.
void L10nLookupTest::tablesWillBeAdded_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<qint64>>("numbers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en 5 11 15") << "en" << QList<qint64>{5, 11, 15}
                                << "5 tables will be added (Table 11 - Table 15)";
    QTest::newRow("tr 5 11 15") << "tr" << QList<qint64>{5, 11, 15}
                                << "5 masa eklenecek (Masa 11 - Masa 15)";
    QTest::newRow("en 3 5 7") << "en" << QList<qint64>{3, 5, 7}
                              << "3 tables will be added (Table 5 - Table 7)";
    QTest::newRow("tr 3 5 7") << "tr" << QList<qint64>{3, 5, 7}
                              << "3 masa eklenecek (Masa 5 - Masa 7)";
}

void L10nLookupTest::tablesWillBeAdded() {
    QFETCH(QString, code);
    QFETCH(QList<qint64>, numbers);
    QFETCH(QString, expected);
    // Reads three numbers without checking the length, so each row has to supply exactly that
    // many.
    QCOMPARE(lookupAppLocalizations(code)->tablesWillBeAdded(numbers[0], numbers[1], numbers[2]),
             expected);
}

// The rows come from the list of supported codes, so a language added there is tested without a
// change here.
void L10nLookupTest::englishOnlyKeyIsTurkishEverywhereButEnglish_data() {
    QTest::addColumn<QString>("code");
    for (const QString& code : AppLocalizations::supportedLanguageCodes())
        QTest::newRow(qPrintable(code)) << code;
}

// Three keys stand for those that only English translates: every other table, not just the Turkish
// one, must return the Turkish text, with the argument still filled in.
void L10nLookupTest::englishOnlyKeyIsTurkishEverywhereButEnglish() {
    QFETCH(QString, code);
    const auto table = lookupAppLocalizations(code);
    if (code == "en") {
        QCOMPARE(table->monday(), "Monday");
        QCOMPARE(table->daVaviLabel(), "QR Menu");
        QCOMPARE(table->pageNotFound("/nowhere"), "Page not found: /nowhere");
    } else {
        QCOMPARE(table->monday(), "Pazartesi");
        QCOMPARE(table->daVaviLabel(), "RO Zedo");
        QCOMPARE(table->pageNotFound("/nowhere"), "Sayfa bulunamadı: /nowhere");
    }
}

// These texts happen to read the same in both languages, so equal results here are right and do
// not mean that a table lacks its own text.
void L10nLookupTest::sameInEnglishAndTurkishButTranslated() {
    const auto english = lookupAppLocalizations("en");
    const auto turkish = lookupAppLocalizations("tr");
    QCOMPARE(english->adminPanel(), turkish->adminPanel());
    QCOMPARE(english->adminRole(), "Admin");
    QCOMPARE(turkish->adminRole(), "Admin");
    QCOMPARE(english->dashboard(), turkish->dashboard());
    QCOMPARE(english->premium(), turkish->premium());
}

void L10nLookupTest::couldNotKeys_data() {
    QTest::addColumn<QString>("code");
    for (const QString& code : AppLocalizations::supportedLanguageCodes())
        QTest::newRow(qPrintable(code)) << code;
}

// English and Turkish put the failure after the message, while the remaining languages leave it
// out. The argument is still passed to every table, since the call is the same for all.
void L10nLookupTest::couldNotKeys() {
    QFETCH(QString, code);
    const auto t = lookupAppLocalizations(code);
    const QString failure = QStringLiteral("socket closed");
    if (code == "en") {
        QCOMPARE(t->couldNotAddProduct(failure), "Could not add product: socket closed");
        QCOMPARE(t->couldNotCreateOrder(failure), "Could not create order: socket closed");
        QCOMPARE(t->couldNotRemoveProduct(failure), "Could not remove product: socket closed");
    } else if (code == "tr") {
        QCOMPARE(t->couldNotAddProduct(failure), "Ürün eklenemedi: socket closed");
        QCOMPARE(t->couldNotCreateOrder(failure), "Sipariş oluşturulamadı: socket closed");
        QCOMPARE(t->couldNotRemoveProduct(failure), "Ürün kaldırılamadı: socket closed");
    } else {
        // A fixed message in the language, the same whatever the failure.
        QCOMPARE(t->couldNotAddProduct(failure), t->couldNotAddProduct(QString()));
        QCOMPARE(t->couldNotCreateOrder(failure), t->couldNotCreateOrder(QString()));
        QCOMPARE(t->couldNotRemoveProduct(failure), t->couldNotRemoveProduct(QString()));
        // The comparisons above show that the argument changes nothing; this one shows that its
        // text does not appear either.
        QVERIFY(!t->couldNotAddProduct(failure).contains(failure));
        // An empty message would satisfy every check above, so it is ruled out separately.
        QVERIFY(!t->couldNotAddProduct(failure).isEmpty());
    }
}

// Numbers are written as bare digits with a minus sign if needed, whatever the language: no
// grouping, so 1234567 stays as it is, and no special wording for 0 or 1.
void L10nLookupTest::integersInPlainDecimal_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("one, no singular form") << qint64(1) << "1";
    QTest::newRow("negative") << qint64(-3) << "-3";
    QTest::newRow("no grouping") << qint64(1234567) << "1234567";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9223372036854775807";
    // The positive counterpart of this value does not fit into qint64, so code that negates first
    // and then writes the digits would overflow here. It is also the longest text a qint64 can
    // give, at 20 characters.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9223372036854775808";
}

void L10nLookupTest::integersInPlainDecimal() {
    QFETCH(qint64, value);
    QFETCH(QString, written);
    const auto english = lookupAppLocalizations("en");
    const auto turkish = lookupAppLocalizations("tr");
    QCOMPARE(english->productCount(value), written + " products");
    QCOMPARE(turkish->tableCount(value), written + " masa");
    // The value goes into the first and last places and -1 between them, so mixed signs and two
    // numbers of full length meet in one message.
    QCOMPARE(english->tablesWillBeAdded(value, -1, value),
             written + " tables will be added (Table -1 - Table " + written + ")");
    // Compares only the start, because the rest of the message is fixed text. " items" has 6
    // characters, so for -3 the first 2 + 6 = 8 are taken: "-3 items".
    QCOMPARE(english->deleteAllConfirmMsg(value, "items").left(written.size() + 6),
             written + " items");
}

// Each value would come out changed if the insertion read it again, trimmed it or treated it as a
// pattern.
void L10nLookupTest::textArgumentsInsertedUnchanged_data() {
    QTest::addColumn<QString>("value");
    // Looks like a place itself; if the result were scanned again, it would be filled a second
    // time or never come to an end.
    QTest::newRow("braces") << "{1}";
    QTest::newRow("other places") << "{2} {3} {0}";
    QTest::newRow("line break") << "first\nsecond";
    // QString::arg would take these as places of its own, so a message built by chained arg()
    // calls could replace parts of an inserted text.
    QTest::newRow("Qt's own markers") << "%1 %2 %L1";
    QTest::newRow("empty") << "";
    QTest::newRow("leading and trailing blanks") << "  x  ";
    // The emoji takes two UTF-16 units and the Hebrew runs right to left; both must arrive whole
    // and in their stored order.
    QTest::newRow("emoji and RTL") << "😀 שלום";
}

// The expected texts are joined by hand rather than by fillTemplate, so this check does not lean
// on that helper's own handling of places.
void L10nLookupTest::textArgumentsInsertedUnchanged() {
    QFETCH(QString, value);
    const auto english = lookupAppLocalizations("en");
    const auto turkish = lookupAppLocalizations("tr");
    QCOMPARE(english->errorWithMessage(value), "Error: " + value);
    QCOMPARE(turkish->errorWithMessage(value), "Hata: " + value);
    QCOMPARE(english->billTitle(value), "Bill - " + value);
    // A number follows the text here. With "{2} {3} {0}" as the value, the 2 must fill only the
    // template's own place, giving "{2} {3} {0} (2 products)".
    QCOMPARE(english->affectedProducts(value, 2), value + " (2 products)");
    QCOMPARE(
        turkish->deleteAllConfirmMsg(3, value),
        "3 adet " + value + " silinecek. Bu işlem geri alınamaz!\n\nDevam etmek istiyor musunuz?");
}

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(L10nLookupTest)
#include "tst_l10n_lookup.moc"

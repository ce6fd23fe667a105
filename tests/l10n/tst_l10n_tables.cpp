// Walks every key of every table as the application gets them and holds each text against the
// text tables the build read (keys.json and <code>.json): every text there, every argument in
// the place of the Turkish template (the couldNot messages of the other languages without
// it), the English-only keys Turkish outside English.

#include <QFile>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <map>
#include <set>

#include "key_calls.h"
#include "l10n/app_localizations.h"

namespace {

using Json = nlohmann::ordered_json;

const std::set<QString> kOmitArgument = {"couldNotAddProduct", "couldNotCreateOrder",
                                         "couldNotRemoveProduct"};

Json readJson(const QString& name) {
    QFile file(QStringLiteral(L10N_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(file.readAll().toStdString(), nullptr, false);
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Argument values that no text holds, so their places can be read back from a result.
KeyCallArguments markers(const std::vector<QString>& kinds, QStringList* written) {
    KeyCallArguments arguments;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == "int") {
            arguments.integers[i] = -7000000001 - qint64(i);
            written->append(QString::number(arguments.integers[i]));
        } else {
            arguments.texts[i] = QStringLiteral("\u27e6%1\u27e7").arg(i + 1);
            written->append(arguments.texts[i]);
        }
    }
    return arguments;
}

// The places (1-based) of the markers in a result, in the order they appear.
QList<int> placesIn(const QString& text, const QStringList& written) {
    QList<std::pair<qsizetype, int>> found;
    for (int i = 0; i < written.size(); ++i) {
        qsizetype at = text.indexOf(written[i]);
        while (at >= 0) {
            found.append({at, i + 1});
            at = text.indexOf(written[i], at + 1);
        }
    }
    std::sort(found.begin(), found.end());
    QList<int> places;
    for (const auto& f : found) places.append(f.second);
    return places;
}

// Keys that are separate keys but give the same text in every language.
const QList<QPair<QString, QString>> kSameTexts = {
    {"categoryDropdownLabel", "categoryLabel"},
    {"errorDetails", "errorWithMessage"},
    {"markReady", "readyBtn"},
    {"markReady", "statusReady"},
    {"markServed", "served"},
    {"noActiveOrders", "noActiveOrdersMessage"},
    {"settings", "settingsTitle"},
    {"startPreparingBtn", "startPreparingOrder"},
    {"tableLabel", "tableText"},
    {"uncategorized", "uncategorizedAlt"},
    {"waiter", "waiterRole"},
};

// How many texts outside the English-only keys a language shares with Turkish: words such as
// "Premium" or "Telefon", 30 in Azerbaijani, a handful elsewhere. The two keys the interface
// gained later may add one each. A table far above its count has been left in Turkish.
const QHash<QString, int> kSharedWithTurkish = {
    {"ar", 0}, {"az", 30}, {"bg", 0}, {"bn", 0},  {"cs", 2}, {"da", 5}, {"de", 4}, {"el", 1},
    {"es", 3}, {"fa", 0},  {"fi", 1}, {"fil", 4}, {"fr", 2}, {"he", 0}, {"hi", 0}, {"hr", 4},
    {"hu", 1}, {"id", 8},  {"it", 3}, {"ja", 0},  {"ka", 0}, {"kk", 0}, {"ko", 0}, {"ms", 8},
    {"nl", 4}, {"no", 4},  {"pt", 2}, {"ro", 4},  {"ru", 0}, {"sk", 1}, {"sr", 0}, {"sv", 4},
    {"sw", 1}, {"ta", 0},  {"th", 0}, {"uk", 0},  {"ur", 0}, {"uz", 6}, {"vi", 1}, {"zh", 0},
};

}  // namespace

class L10nTablesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keysMatchTheKeyList();
    void everyTable_data();
    void everyTable();
    void englishOnlyKeys_data();
    void englishOnlyKeys();
    void sameTextsInEveryTable_data();
    void sameTextsInEveryTable();
    void textsTranslated_data();
    void textsTranslated();

private:
    std::vector<std::pair<QString, std::vector<QString>>> m_keys;  // key -> argument kinds
    std::set<QString> m_englishOnly;
    std::map<QString, Json> m_tables;  // code -> key -> text
};

void L10nTablesTest::initTestCase() {
    const Json keys = readJson("keys.json");
    QVERIFY2(keys.is_object() && keys.contains("keys"), L10N_DATA_DIR "/keys.json");
    for (const auto& [name, kinds] : keys["keys"].items()) {
        std::vector<QString> list;
        for (const auto& kind : kinds) list.push_back(q(kind.get<std::string>()));
        m_keys.emplace_back(q(name), list);
    }
    for (const auto& name : keys["englishOnly"]) m_englishOnly.insert(q(name.get<std::string>()));
    for (const QString& code : AppLocalizations::supportedLanguageCodes()) {
        Json table = readJson(code + ".json");
        QVERIFY2(table.is_object(), qPrintable(code + ".json"));
        m_tables[code] = std::move(table);
    }
}

void L10nTablesTest::keysMatchTheKeyList() {
    // The key list is the one source: the generated calls follow it in its order, every table
    // holds exactly its keys, and the English-only keys are keys of it.
    QVERIFY(!m_keys.empty());
    QCOMPARE(keyCalls().size(), m_keys.size());
    std::set<std::string> listed;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const auto& [key, kinds] = m_keys[i];
        QCOMPARE(QLatin1String(keyCalls()[i].name), key);
        QVERIFY2(listed.insert(key.toStdString()).second, qPrintable(key));
        QVERIFY2(kinds.size() <= 3, qPrintable(key));
        for (const QString& kind : kinds)
            QVERIFY2(kind == "int" || kind == "text", qPrintable(key + ": " + kind));
    }
    for (const QString& key : m_englishOnly)
        QVERIFY2(listed.count(key.toStdString()), qPrintable(key));
    for (const auto& [code, texts] : m_tables) {
        std::set<std::string> held;
        for (const auto& [key, text] : texts.items()) held.insert(key);
        for (const std::string& key : held)
            QVERIFY2(listed.count(key), qPrintable(code + ": " + q(key) + " is not in the list"));
        for (const std::string& key : listed)
            QVERIFY2(held.count(key), qPrintable(code + ": " + q(key) + " is missing"));
    }
    QCOMPARE(AppLocalizations::supportedLanguageCodes().size(), 42);
}

void L10nTablesTest::everyTable_data() {
    QTest::addColumn<QString>("code");
    for (const QString& code : AppLocalizations::supportedLanguageCodes())
        QTest::newRow(qPrintable(code)) << code;
}

void L10nTablesTest::everyTable() {
    QFETCH(QString, code);
    const auto table = lookupAppLocalizations(code);
    const auto turkish = lookupAppLocalizations("tr");
    const Json& texts = m_tables.at(code);
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const auto& [key, kinds] = m_keys[i];
        const KeyCall& call = keyCalls()[i];
        QStringList written;
        const KeyCallArguments arguments = markers(kinds, &written);
        const QString result = call.call(*table, arguments);
        const QByteArray where = (code + "." + key).toUtf8();

        QVERIFY2(!result.isEmpty(), where);
        QVERIFY2(texts.contains(key.toStdString()), where);
        const QString expected = fillTemplate(q(texts[key.toStdString()]), written);
        QVERIFY2(result == expected, where + ": \"" + result.toUtf8() + "\"");

        if (kinds.empty()) {
            // A plain key is a constant: the same text, sharing the same characters.
            const QString again = call.call(*table, arguments);
            QVERIFY2(again.constData() == result.constData(), where);
            continue;
        }
        const QList<int> places = placesIn(result, written);
        const QList<int> templatePlaces = placesIn(call.call(*turkish, arguments), written);
        QList<int> all;
        for (int p = 1; p <= int(kinds.size()); ++p) all.append(p);
        QVERIFY2(templatePlaces == all, where);
        // The three couldNot messages of the other languages are fixed sentences.
        const bool omits = kOmitArgument.count(key) && code != "en" && code != "tr";
        QVERIFY2(places == (omits ? QList<int>() : templatePlaces),
                 where + ": \"" + result.toUtf8() + "\"");
    }
}

void L10nTablesTest::englishOnlyKeys_data() {
    everyTable_data();
}

void L10nTablesTest::englishOnlyKeys() {
    QFETCH(QString, code);
    const auto table = lookupAppLocalizations(code);
    const auto turkish = lookupAppLocalizations("tr");
    const auto english = lookupAppLocalizations("en");
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const auto& [key, kinds] = m_keys[i];
        if (!m_englishOnly.count(key)) continue;
        QStringList written;
        const KeyCallArguments arguments = markers(kinds, &written);
        const QString text = keyCalls()[i].call(*table, arguments);
        const QString turkishText = keyCalls()[i].call(*turkish, arguments);
        const QByteArray where = (code + "." + key).toUtf8();
        if (code == "en")
            QVERIFY2(text != turkishText, where);
        else
            QVERIFY2(text == turkishText, where + ": \"" + text.toUtf8() + "\"");
        QVERIFY(keyCalls()[i].call(*english, arguments) != turkishText);
    }
}

void L10nTablesTest::sameTextsInEveryTable_data() {
    everyTable_data();
}

void L10nTablesTest::sameTextsInEveryTable() {
    QFETCH(QString, code);
    const auto table = lookupAppLocalizations(code);
    const KeyCallArguments arguments{{}, {QStringLiteral("x")}};
    for (const auto& [first, second] : kSameTexts) {
        const QString a = findKeyCall(first)->call(*table, arguments);
        const QString b = findKeyCall(second)->call(*table, arguments);
        QVERIFY2(a == b,
                 qPrintable(code + ": " + first + " \"" + a + "\", " + second + " \"" + b + "\""));
    }
}

void L10nTablesTest::textsTranslated_data() {
    QTest::addColumn<QString>("code");
    for (const QString& code : AppLocalizations::supportedLanguageCodes())
        if (code != "en" && code != "tr") QTest::newRow(qPrintable(code)) << code;
}

void L10nTablesTest::textsTranslated() {
    QFETCH(QString, code);
    const auto table = lookupAppLocalizations(code);
    const auto turkish = lookupAppLocalizations("tr");
    QStringList shared;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const auto& [key, kinds] = m_keys[i];
        if (m_englishOnly.count(key)) continue;
        QStringList written;
        const KeyCallArguments arguments = markers(kinds, &written);
        if (keyCalls()[i].call(*table, arguments) == keyCalls()[i].call(*turkish, arguments))
            shared << key;
    }
    QVERIFY2(shared.size() <= kSharedWithTurkish.value(code) + 2,
             qPrintable(QString::number(shared.size()) +
                        " texts left in Turkish: " + shared.join(", ")));
}

QTEST_GUILESS_MAIN(L10nTablesTest)
#include "tst_l10n_tables.moc"

// The table generator refuses text tables that would give the application a wrong table, and
// names the file and the key; the build stops on its exit code.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

using Json = nlohmann::ordered_json;

namespace {

// The same list names the table files written for each case and the codes passed to the generator,
// so the two cannot drift apart.
const QStringList kCodes = {"ar", "az",  "bg", "bn", "cs", "da", "de", "el", "en", "es", "fa",
                            "fi", "fil", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
                            "kk", "ko",  "ms", "nl", "no", "pt", "ro", "ru", "sk", "sr", "sv",
                            "sw", "ta",  "th", "tr", "uk", "ur", "uz", "vi", "zh"};

// A missing or malformed file makes the parser throw, so the case fails here rather than going on
// with an empty table.
Json readJson(const QString& path) {
    std::ifstream in(path.toStdString());
    return Json::parse(in);
}

// Replaces the whole file. The stream closes on return, so the text is on disk before the
// generator process reads it.
void writeJson(const QString& path, const Json& json) {
    std::ofstream out(path.toStdString(), std::ios::trunc);
    out << json.dump(1);
}

// Changes one language's table ("de" unless the case says otherwise).
using Change = std::function<void(const QString& folder)>;

// Only prepares the edit; generator() runs it later on the folder of its own row. The code and the
// edit are captured by copy because the arguments are gone by then.
Change editTable(const QString& code, std::function<void(Json&)> edit) {
    return [code, edit](const QString& folder) {
        const QString path = folder + "/" + code + ".json";
        Json table = readJson(path);
        edit(table);
        writeJson(path, table);
    };
}

}  // namespace

// Lets a Change travel through a test data column. The macro specializes a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class L10nGenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generator_data();
    void generator();
};

void L10nGenTest::generator_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // The control row: the untouched set must pass, so that a refusal in another row can be put
    // down to that row's one change.
    QTest::newRow("complete tables") << Change([](const QString&) {}) << 0 << QString();
    QTest::newRow("missing language file")
        << Change([](const QString& folder) { QFile::remove(folder + "/fil.json"); }) << 1
        << "fil.json: missing language file";
    QTest::newRow("missing key") << editTable("de", [](Json& t) { t.erase("about"); }) << 1
                                 << "de.json: key \"about\": missing key";
    QTest::newRow("unknown key") << editTable("ja", [](Json& t) { t["aboutUs"] = "x"; }) << 1
                                 << "ja.json: key \"aboutUs\": unknown key";
    // All three places are present, only in the order 1, 3, 2. The order counts, not just the set
    // of places.
    QTest::newRow("places swapped")
        << editTable("de",
                     [](Json& t) { t["tablesWillBeAdded"] = "{1} Tische (Tisch {3} - Tisch {2})"; })
        << 1
        << "de.json: key \"tablesWillBeAdded\": argument places {1} {3} {2} differ from the "
           "Turkish template's {1} {2} {3}";
    QTest::newRow("argument left out")
        << editTable("fr", [](Json& t) { t["billTitle"] = "Addition"; }) << 1
        << "fr.json: key \"billTitle\": argument places none differ";
    QTest::newRow("argument twice")
        << editTable("ru", [](Json& t) { t["productCount"] = "{1} товаров ({1})"; }) << 1
        << "ru.json: key \"productCount\": argument places {1} {1} differ";
    // One place, as in the template, but with the wrong number, so comparing how many places there
    // are would not catch it.
    QTest::newRow("place beyond the arguments")
        << editTable("it", [](Json& t) { t["errorWithMessage"] = "Errore: {2}"; }) << 1
        << "it.json: key \"errorWithMessage\": argument places {2} differ";
    // Forms a pair with the next row: a couldNot text without {1} is accepted in German and
    // refused in English.
    QTest::newRow("couldNot message without its argument")
        << editTable("de", [](Json& t) { t["couldNotAddProduct"] = "Produkt nicht hinzugefügt"; })
        << 0 << QString();
    QTest::newRow("English couldNot message keeps its argument")
        << editTable("en", [](Json& t) { t["couldNotAddProduct"] = "Could not add product"; }) << 1
        << "en.json: key \"couldNotAddProduct\": argument places none differ";
    QTest::newRow("text not a string") << editTable("sv", [](Json& t) { t["cancel"] = 5; }) << 1
                                       << "sv.json: key \"cancel\": the text must be a JSON string";
    // A Json object holds a key only once, so the second "cancel" is put into the raw bytes, right
    // after the opening brace.
    QTest::newRow("key twice") << Change([](const QString& folder) {
        QFile file(folder + "/nl.json");
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray text = file.readAll();
        text.insert(text.indexOf('{') + 1, "\"cancel\": \"Annuleren\",");
        file.resize(0);
        file.write(text);
    }) << 1 << "nl.json: key \"cancel\": appears more than once";
    // The text breaks off after the colon, so the parser meets the end of the input where a value
    // should be.
    QTest::newRow("not JSON") << Change([](const QString& folder) {
        QFile file(folder + "/ko.json");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"cancel\": ");
    }) << 1 << "ko.json: not valid JSON";
}

// Each row gets a fresh folder with a full set of tables, spoils it with its change, runs the
// generator as a separate process and checks the exit code, the error output and the files left
// behind.
void L10nGenTest::generator() {
    QFETCH(Change, change);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // A complete set: English and Turkish as the application has them, the other languages
    // as Turkish copies whose couldNot messages leave the argument out.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString data = folder.filePath("data");
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QFile::copy(L10N_DATA_DIR "/keys.json", data + "/keys.json"));
    Json turkish = readJson(L10N_DATA_DIR "/tr.json");
    Json english = readJson(L10N_DATA_DIR "/en.json");
    Json other = turkish;
    for (const char* key : {"couldNotAddProduct", "couldNotCreateOrder", "couldNotRemoveProduct"})
        other[key] = "Sabit ileti";
    for (const QString& code : kCodes)
        writeJson(data + "/" + code + ".json", code == "tr"   ? turkish
                                               : code == "en" ? english
                                                              : other);
    // Has to come after the complete set is written, or the loop above would overwrite the change,
    // and before the generator starts.
    change(data);

    const QString out = folder.filePath("out");
    QProcess generator;
    generator.start(L10N_GEN, QStringList{data, out} + kCodes);
    // False if the process did not start or is still running after 30 seconds; the exit code means
    // something only once it has finished.
    QVERIFY(generator.waitForFinished(30000));
    const QString errors = QString::fromUtf8(generator.readAllStandardError());
    QCOMPARE(generator.exitCode(), exitCode);
    if (exitCode == 0) {
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        QVERIFY(QFile::exists(out + "/app_localizations_keys.inc"));
        QVERIFY(QFile::exists(out + "/app_localizations_fil.cpp"));
    } else {
        // A part of the output is enough, so a row may give just the start of a longer message.
        QVERIFY2(errors.contains(message), qPrintable(errors));
        // No row touches the Turkish table, so a missing Turkish output shows that a mistake in
        // another language holds back the good tables too.
        QVERIFY2(!QFile::exists(out + "/app_localizations_tr.cpp"), "nothing is written");
    }
}

QTEST_GUILESS_MAIN(L10nGenTest)
#include "tst_l10n_gen.moc"

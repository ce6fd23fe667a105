// The host's argument collection and UTF-16 to UTF-8 conversion, and the layer's command line
// under Windows' splitting rules.

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <iostream>
#include <string>
#include <vector>

#include <shellapi.h>
#include <windows.h>

#include "command_line.h"
#include "utils.h"

namespace {

// The length is passed explicitly so that a zero byte inside the text would not end it.
QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString fromWide(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// The program's arguments as a child of this test sees them through CollectProgramArguments,
// one hex-encoded line each.
QList<QByteArray> argumentsOfChild(const QString& program, const QStringList& arguments) {
    // The program must end up running this same test binary, directly or through a shell. The
    // first variable makes main() print the arguments instead of running tests; the second tells a
    // shell script where the binary is.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOST_TEST_PRINT_ARGUMENTS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOST_TEST_SELF"), QCoreApplication::applicationFilePath());
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    // A crash, a timeout or an error code gives one marker entry that none of the expected lists
    // contains, so the comparison fails visibly.
    if (!child.waitForFinished(10000) || child.exitCode() != 0) return {QByteArray("<failed>")};
    // Without arguments the output is empty, yet split() still returns one empty piece. Removing
    // the last piece then leaves the empty list that is expected.
    QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    lines.removeLast();  // after the last line end
    QList<QByteArray> decoded;
    // The first character is the '>' that main() prints, so ">622063" decodes to "b c" and a lone
    // ">" to an empty argument.
    for (const QByteArray& line : lines) decoded << QByteArray::fromHex(line.mid(1));
    return decoded;
}

}  // namespace

class HostTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wideToUtf8_data();
    void wideToUtf8();
    void wideToUtf8OfNull();
    void strictConversionSizes();
    void collectProgramArguments_data();
    void collectProgramArguments();
    void undecodableArgumentsKeepTheirPlace_data();
    void undecodableArgumentsKeepTheirPlace();
    void commandLineToArgv_data();
    void commandLineToArgv();
    void emptyCommandLineIsTheProgram();
    void quotedArgumentsComeBackUnchanged_data();
    void quotedArgumentsComeBackUnchanged();
};

void HostTextTest::wideToUtf8_data() {
    QTest::addColumn<QString>("wide");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("mobile") << QByteArray("mobile");
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // "\xa7e" would be read as a single escape.
    QTest::newRow("two bytes") << QStringLiteral("Türkçe")
                               << QByteArray(
                                      "T\xc3\xbcrk\xc3\xa7"
                                      "e");
    QTest::newRow("three bytes") << QStringLiteral("₺ 100") << QByteArray("\xe2\x82\xba 100");
    QTest::newRow("outside the BMP") << QString::fromUtf16(u"a\U0001F600b")
                                     << QByteArray(
                                            "a\xf0\x9f\x98\x80"
                                            "b");
    QTest::newRow("highest code point")
        << QString::fromUtf16(u"\U0010FFFF") << QByteArray("\xf4\x8f\xbf\xbf");
    // One unpaired surrogate empties the whole result; the valid "ab" and "cd" around it are not
    // kept.
    QTest::newRow("lone high surrogate") << QString::fromUtf16(
                                                u"ab\xD83D"
                                                "cd")
                                         << QByteArray();
    QTest::newRow("lone low surrogate") << QString::fromUtf16(u"\xDE00") << QByteArray();
    QTest::newRow("high surrogate at the end") << QString::fromUtf16(u"abc\xD83D") << QByteArray();
    // Both halves are present, but a low surrogate cannot begin a pair, so this fails like a lone
    // one.
    QTest::newRow("pair in the wrong order") << QString::fromUtf16(u"\xDE00\xD83D") << QByteArray();
}

void HostTextTest::wideToUtf8() {
    QFETCH(QString, wide);
    QFETCH(QByteArray, utf8);
    // The copy owns the characters that c_str() points to, so it has to live through the call.
    const std::u16string text = wide.toStdU16String();
    QCOMPARE(bytes(WideToUtf8(text.c_str())), utf8);
}

void HostTextTest::wideToUtf8OfNull() {
    QCOMPARE(WideToUtf8(nullptr), std::string());
}

void HostTextTest::strictConversionSizes() {
    // The size asked for with length -1 counts the terminator; the conversion of the
    // characters alone does not.
    const WCHAR* text = u"\x00FC\U0001F600";
    QCOMPARE(
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr),
        7);
    // The buffer starts zeroed because converting an explicit length writes no terminator. The two
    // bytes left after the six written ones end the string for the comparison.
    char buffer[8] = {};
    QCOMPARE(
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, 3, buffer, 6, nullptr, nullptr),
        6);
    QCOMPARE(QByteArray(buffer), QByteArray("\xc3\xbc\xf0\x9f\x98\x80"));
    // Too small a buffer fails instead of cutting a character in two.
    QCOMPARE(
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, 3, buffer, 5, nullptr, nullptr),
        0);
    // The error has to be read before another call of the layer can replace it.
    QCOMPARE(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // Without the strict flag an unpaired surrogate becomes U+FFFD.
    QCOMPARE(WideCharToMultiByte(CP_UTF8, 0, u"\xD800", 1, buffer, 8, nullptr, nullptr), 3);
    // The length 3 is needed here, since the buffer still holds bytes from the earlier conversions
    // behind these three.
    QCOMPARE(QByteArray(buffer, 3), QByteArray("\xef\xbf\xbd"));
    QCOMPARE(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD800", 1, buffer, 8, nullptr,
                                 nullptr),
             0);
    QCOMPARE(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
}

void HostTextTest::collectProgramArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("a, b c, empty") << QStringList{"a", "b c", ""};
    QTest::newRow("outside the BMP") << QStringList{QString::fromUtf16(u"\U0001F600"),
                                                    QString::fromUtf16(u"x\U0001F37D\U0001F942y")};
    // These characters are special in a Windows command line. QProcess hands them over as separate
    // arguments with no shell between, so they must arrive untouched.
    QTest::newRow("quotes and backslashes")
        << QStringList{"say \"hi\"", "C:\\path\\", "\\\\\"", "a\\b", "\"", "\\"};
    QTest::newRow("tabs and leading spaces") << QStringList{"\t", "  x", "y  ", "--flag=a b"};
    QTest::newRow("letters of many scripts")
        << QStringList{QStringLiteral("Menü"), QStringLiteral("Русский"), QStringLiteral("中文"),
                       QStringLiteral("العربية")};
}

void HostTextTest::collectProgramArguments() {
    QFETCH(QStringList, arguments);
    QList<QByteArray> expected;
    for (const QString& argument : arguments) expected << argument.toUtf8();
    // The expected list starts with the first real argument, so the program's own name must not be
    // among the collected ones.
    QCOMPARE(argumentsOfChild(QCoreApplication::applicationFilePath(), arguments), expected);
}

void HostTextTest::undecodableArgumentsKeepTheirPlace_data() {
    QTest::addColumn<QString>("shellWord");
    // printf escapes, spelled for the shell.
    QTest::newRow("byte that is never UTF-8") << QStringLiteral("\\377");
    // Octal 303 is the byte C3, which opens a two-byte sequence whose second byte never comes.
    QTest::newRow("cut sequence") << QStringLiteral("\\303");
    // The bytes ED A0 80 would be U+D800, a surrogate, which UTF-8 does not allow to be encoded.
    QTest::newRow("encoded surrogate") << QStringLiteral("\\355\\240\\200");
    // C0 AF spells '/' in two bytes where one is enough, and UTF-8 accepts only the shortest form.
    QTest::newRow("overlong slash") << QStringLiteral("\\300\\257");
}

void HostTextTest::undecodableArgumentsKeepTheirPlace() {
    QFETCH(QString, shellWord);
    // Linux arguments are bytes: one that is not UTF-8 cannot become text, so it arrives as
    // an empty entry in its place.
    const QString script =
        QStringLiteral("exec \"$HOST_TEST_SELF\" a \"$(printf '%1')\" b").arg(shellWord);
    // Thanks to exec the test binary replaces the shell, so the output and exit code are its own.
    // The quotes around the substitution keep the bytes together as one argument.
    QCOMPARE(argumentsOfChild(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}),
             (QList<QByteArray>{"a", "", "b"}));
}

void HostTextTest::commandLineToArgv_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("plain") << "mobile a b" << QStringList{"mobile", "a", "b"};
    QTest::newRow("quoted program with spaces")
        << R"("C:\Program Files\mobile.exe" x)"
        << QStringList{R"(C:\Program Files\mobile.exe)", "x"};
    // The backslash before the space belongs to the name and does not escape the space, which
    // still ends it.
    QTest::newRow("program name keeps backslashes")
        << R"(C:\app\mobile.exe\ y)" << QStringList{R"(C:\app\mobile.exe\)", "y"};
    QTest::newRow("quoted and empty") << R"(p a "b c" "")" << QStringList{"p", "a", "b c", ""};
    QTest::newRow("separators") << "p \t a\t\tb   " << QStringList{"p", "a", "b"};
    QTest::newRow("backslashes alone") << R"(p a\b c\\d)" << QStringList{"p", R"(a\b)", R"(c\\d)"};
    QTest::newRow("escaped quote") << R"(p a\"b)" << QStringList{"p", R"(a"b)"};
    // Two backslashes before a quote become one, and the quote keeps its meaning: it opens a
    // quoted part, so the space between b and c does not separate.
    QTest::newRow("even backslashes then quote")
        << R"(p a\\"b c" d)" << QStringList{"p", R"(a\b c)", "d"};
    // Of three backslashes the first two become one and the third makes the quote literal, so no
    // quoted part opens.
    QTest::newRow("odd backslashes then quote") << R"(p a\\\"b)" << QStringList{"p", R"(a\"b)"};
    // The doubled quote ends the quoted part, so the next quote opens another one.
    QTest::newRow("doubled quote inside quotes") << R"(p "a""b" c)" << QStringList{"p", R"(a"b c)"};
    // The doubled quote yields one quote character and ends the quoted part, so the space after b
    // separates again.
    QTest::newRow("doubled quote, then a separator")
        << R"(p "a""b c)" << QStringList{"p", R"(a"b)", "c"};
    // The first quote opens, the next two give a literal quote and close, and x becomes an
    // argument of its own.
    QTest::newRow("three quotes") << R"(p """ x)" << QStringList{"p", R"(")", "x"};
    QTest::newRow("quote in the middle") << R"(p ab"c d"e f)" << QStringList{"p", "abc de", "f"};
    QTest::newRow("unclosed quote") << R"(p "a b)" << QStringList{"p", "a b"};
    // The closing quote ends the program's name by itself, so r begins the next argument without a
    // separator.
    QTest::newRow("argument right after the program's quote")
        << R"("p q"r s)" << QStringList{"p q", "r", "s"};
}

void HostTextTest::commandLineToArgv() {
    QFETCH(QString, commandLine);
    QFETCH(QStringList, expected);
    const std::u16string line = commandLine.toStdU16String();
    // Neither -1 is a possible result, so a count the call did not set would be noticed.
    int count = -1;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    QVERIFY(argv);
    QStringList split;
    // Each string is copied, because the single LocalFree below releases the pointer array
    // together with its strings.
    for (int i = 0; i < count; ++i) split << QString::fromUtf16(argv[i]);
    // As with main()'s argv, a null pointer follows the last argument.
    QCOMPARE(argv[count], nullptr);
    LocalFree(argv);
    QCOMPARE(split, expected);
}

void HostTextTest::emptyCommandLineIsTheProgram() {
    int count = -1;
    LPWSTR* argv = CommandLineToArgvW(u"", &count);
    QVERIFY(argv);
    QCOMPARE(count, 1);
    // An empty line stands for the running executable's path, so this check depends on the name
    // the test binary is built under.
    QVERIFY(QString::fromUtf16(argv[0]).endsWith(QStringLiteral("tst_host_text")));
    LocalFree(argv);
}

void HostTextTest::quotedArgumentsComeBackUnchanged_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("simple") << QStringList{"/usr/bin/mobile", "a"};
    QTest::newRow("program with a space") << QStringList{"/opt/my apps/mobile", "x"};
    // An empty argument survives only if it is written as a pair of quotes; otherwise it would
    // vanish among the separators.
    QTest::newRow("empty ones") << QStringList{"mobile", "", "", "z"};
    // In "a b\\" the space forces quotes, and the final backslash must then be doubled or it would
    // escape the closing one. The first entry stays a plain name, because the program's name is
    // split by rules of its own.
    QTest::newRow("every special")
        << QStringList{"mobile", "\"", "\\", "\\\"", "a b\\", "\\\\\"\"", "\v\n"};
}

void HostTextTest::quotedArgumentsComeBackUnchanged() {
    QFETCH(QStringList, arguments);
    std::vector<std::string> raw;
    for (const QString& argument : arguments) raw.push_back(argument.toStdString());
    // Building and splitting must be exact inverses: the UTF-8 arguments are joined into one
    // command line and taken apart again, so a quoting error on either side shows up as a
    // difference.
    const std::vector<std::u16string> split =
        win32_layer::splitCommandLine(win32_layer::buildCommandLine(raw));
    QStringList back;
    for (const auto& argument : split) back << fromWide(argument);
    QCOMPARE(back, arguments);
}

int main(int argc, char** argv) {
    // This must come before the test application is set up: a child started by argumentsOfChild()
    // prints and leaves. Hex output keeps line ends and other odd bytes inside an argument from
    // breaking the one-line-each format.
    if (qEnvironmentVariableIsSet("HOST_TEST_PRINT_ARGUMENTS")) {
        // A leading marker keeps empty arguments visible as lines.
        for (const std::string& argument : CollectProgramArguments())
            std::cout << '>' << bytes(argument).toHex().toStdString() << '\n';
        return 0;
    }
    // The application object must exist before the tests run, because applicationFilePath() needs
    // it to name the binary for the children.
    QCoreApplication application(argc, argv);
    HostTextTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_host_text.moc"

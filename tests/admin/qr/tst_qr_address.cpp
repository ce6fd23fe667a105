// The QR menu's public address and the name of its exported image, without a window.

#include <QtTest>

#include "core/constants/constants.h"
#include "core/models/qr_code_model.h"
#include "features/admin/qr/domain/qr_address.h"

// Qt Test runs a slot once for each row of the slot with the same name and "_data" at its end, so
// a new case is just a new row there. The slots without such a table run once.
class TestQrAddress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A true row can stand as the host of an address with nothing added or taken away. The false
    // rows hold one fault each, so a failing row names the rule that broke.
    void bareHostNames_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("bare");
        QTest::newRow("name") << "menu.demo-restoran.com" << true;
        QTest::newRow("one label") << "localhost" << true;
        QTest::newRow("digits") << "127.0.0.1" << true;
        QTest::newRow("international") << "menü.example" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("scheme") << "https://menu.example" << false;
        QTest::newRow("path") << "menu.example/evil" << false;
        QTest::newRow("port") << "menu.example:8443" << false;
        QTest::newRow("user") << "admin@menu.example" << false;
        QTest::newRow("query") << "menu.example?x=1" << false;
        QTest::newRow("space") << "menu example.com" << false;
        QTest::newRow("empty label") << "menu..example" << false;
        QTest::newRow("leading hyphen") << "-menu.example" << false;
        // A label of a host name may hold 63 characters at most. This one has 64, just past the
        // limit, while the ".com" after it is fine.
        QTest::newRow("long label") << QString(64, QLatin1Char('a')) + ".com" << false;
    }
    void bareHostNames() {
        QFETCH(QString, host);
        QFETCH(bool, bare);
        QCOMPARE(qraddress::isBareHostName(host), bare);
    }

    void addresses_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << "tatli-icecek"
                               << "https://m.example/menu/tatli-icecek";
        QTest::newRow("none") << ""
                              << "https://m.example/menu/";
        QTest::newRow("slash") << "a/b"
                               << "https://m.example/menu/a%2Fb";
        // A path segment of one or two dots means "here" or "one up", and percent-encoding does
        // not change that, as a dot stays a dot. Both codes are therefore dropped and give the
        // same address as an empty code; three dots are an ordinary name and stay.
        QTest::newRow("dot dot") << ".."
                                 << "https://m.example/menu/";
        QTest::newRow("dot") << "."
                             << "https://m.example/menu/";
        QTest::newRow("three dots") << "..."
                                    << "https://m.example/menu/...";
        // Encoding the slashes is enough here: "..%2F..%2Fadmin" is one segment, not two steps up.
        QTest::newRow("climb") << "../../admin"
                               << "https://m.example/menu/..%2F..%2Fadmin";
        QTest::newRow("query") << "x?y#z"
                               << "https://m.example/menu/x%3Fy%23z";
        QTest::newRow("inner dot") << "menu.v2"
                                   << "https://m.example/menu/menu.v2";
        QTest::newRow("space") << "a b"
                               << "https://m.example/menu/a%20b";
    }
    void addresses() {
        QFETCH(QString, code);
        QFETCH(QString, address);
        QCOMPARE(qraddress::menuAddress(QStringLiteral("m.example"), code), address);
        // One segment: the address stays under /menu/ whatever the code holds.
        const QUrl url(address);
        QVERIFY(url.isValid());
        // Normalizing first carries out any dot segments, as a browser would. Cutting "/menu/x" at
        // the slashes gives "", "menu" and "x", so section 1 has to be "menu".
        QCOMPARE(url.adjusted(QUrl::NormalizePathSegments).path().section('/', 1, 1),
                 QStringLiteral("menu"));
    }

    // Covers the order of choice: a usable host passed in wins over the environment, while an
    // empty or malformed one falls back to it.
    void hostChoice() {
        qputenv("DAVAVI_MENU_WEB_HOST", "menu.rozedo.test");
        QCOMPARE(qraddress::menuHost(QString()), QStringLiteral("menu.rozedo.test"));
        QCOMPARE(qraddress::menuHost(QStringLiteral("menu.my-place.com")),
                 QStringLiteral("menu.my-place.com"));
        QCOMPARE(qraddress::menuHost(QStringLiteral("evil.example/phish")),
                 QStringLiteral("menu.rozedo.test"));
        // Unset: the host that serves the backend.
        qunsetenv("DAVAVI_MENU_WEB_HOST");
        // The host alone is taken from this URL: the scheme, the port 8080 and the path "/api" are
        // left out.
        qputenv("DAVAVI_API_BASE_URL", "http://127.0.0.1:8080/api");
        QCOMPARE(ApiConstants::menuWebHost(), QStringLiteral("127.0.0.1"));
    }

    void fileNames_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "abc"
                               << "qr_abc_1700000000123.png";
        QTest::newRow("kept") << "Masa-1_b"
                              << "qr_Masa-1_b_1700000000123.png";
        // Each unfit character becomes its own underscore, with no merging: "../a/b" turns into
        // "___a_b", and the "_" after "qr" makes four in a row.
        QTest::newRow("slash and dots") << "../a/b"
                                        << "qr____a_b_1700000000123.png";
        QTest::newRow("none") << ""
                              << "qr__1700000000123.png";
        QTest::newRow("letters") << "bahçe"
                                 << "qr_bahçe_1700000000123.png";
        QTest::newRow("back slash") << "a\\b:c"
                                    << "qr_a_b_c_1700000000123.png";
    }
    void fileNames() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        // The number is passed in rather than read from a clock, which keeps the expected name
        // fixed.
        QCOMPARE(qraddress::imageFileName(code, 1700000000123), name);
    }

    // The ids go out in the order given, 5 before 2, and the blanks in the name are not trimmed. A
    // general menu leaves "category_ids" out even when ids are passed; a category menu sends the
    // key even when its list is empty.
    void formBody() {
        const QList<qint64> ids = {5, 2};
        QCOMPARE(QrCodeModel::requestBody(QStringLiteral("  "), QStringLiteral("general"), ids),
                 Json::parse(R"({"name":"  ","type":"general"})"));
        QCOMPARE(QrCodeModel::requestBody(QStringLiteral("T"), QStringLiteral("category"), ids),
                 Json::parse(R"({"name":"T","type":"category","category_ids":[5,2]})"));
        QCOMPARE(QrCodeModel::requestBody(QStringLiteral("T"), QStringLiteral("category"), {}),
                 Json::parse(R"({"name":"T","type":"category","category_ids":[]})"));
    }

    void recordDefaults() {
        const QrCodeModel empty(Json::object());
        QCOMPARE(empty.name(), QString());
        QCOMPARE(empty.code(), QString());
        QVERIFY(!empty.isGeneral());
        QVERIFY(empty.categories().isEmpty());
        // Three categories go in: one with a numeric id, one with the id as text and one with
        // none. All three are kept for display, but categoryIds() returns just the 3, so an id
        // that is not a number is not sent back as if it were one.
        const QrCodeModel odd(Json::parse(
            R"({"type":"table","categories":[{"id":3,"name":"A"},{"id":"4"},{"name":"B"}]})"));
        QVERIFY(!odd.isGeneral());
        QCOMPARE(odd.categories().size(), 3);
        QCOMPARE(odd.categoryIds(), QList<qint64>{3});
    }
};

// This main creates a QCoreApplication, under which Qt aborts as soon as a QWidget is built. A
// test that needs widgets belongs in a program with QTEST_MAIN.
QTEST_GUILESS_MAIN(TestQrAddress)
#include "tst_qr_address.moc"

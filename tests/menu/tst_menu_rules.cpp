/*
 * Runs plain functions over tables of input, with no backend and no widgets. Each slot ending in
 * _data fills the rows, and Qt Test then calls the slot of the same name without the ending once
 * per row. A last test runs the product filter over a small list to show that it follows the same
 * matching, on product and category names alike. The tests share no state, so their order does not
 * matter.
 */
#include <QtTest>

#include "core/text/search_match.h"
#include "features/menu/domain/menu_rules.h"

// The rules the editor and menu management share: how a typed price is read and how a
// search matches a name.
class TestMenuRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The value column counts only in valid rows; the 0.0 of the refused ones is filler that
    // prices() does not compare.
    void prices_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "45" << true << 45.0;
        QTest::newRow("two decimals") << "45.50" << true << 45.5;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("blanks around") << " 12.5 " << true << 12.5;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << "   " << false << 0.0;
        QTest::newRow("minus") << "-5" << false << 0.0;
        QTest::newRow("plus") << "+5" << false << 0.0;
        // The sign itself is refused, so "-0" fails although its value would be the permitted
        // zero.
        QTest::newRow("minus zero") << "-0" << false << 0.0;
        // A comma makes the text invalid instead of being read as a point or skipped: "12,5" must
        // become neither 12.5 nor 125.
        QTest::newRow("decimal comma") << "12,5" << false << 0.0;
        // Qt's own number conversion accepts this, the infinity and the exponent below, so a
        // parser that relied on it alone would let them through as prices.
        QTest::newRow("NaN") << "NaN" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("exponent") << "1e3" << false << 0.0;
        // 400 digits exceed the largest double, about 1.8e308, so the text has no finite value
        // although it consists of digits only.
        QTest::newRow("past the range of a real") << QString(400, QLatin1Char('9')) << false << 0.0;
        QTest::newRow("words") << "on iki" << false << 0.0;
        QTest::newRow("grouped") << "1,250.00" << false << 0.0;
    }
    void prices() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const std::optional<double> price = menurules::parsePrice(text);
        // The result is an optional, which keeps a refused text apart from the valid price 0.
        QCOMPARE(price.has_value(), valid);
        if (valid) QCOMPARE(*price, value);
    }

    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("dotted capital by small i") << "İskender"
                                                   << "iskender" << true;
        QTest::newRow("small i by dotted capital") << "Pide ile"
                                                   << "İLE" << true;
        QTest::newRow("dotless small by capital I") << "Işık"
                                                    << "IŞIK" << true;
        QTest::newRow("capital I by dotless small") << "IZGARA"
                                                    << "ızgara" << true;
        QTest::newRow("capital I by small i") << "Irish Coffee"
                                              << "irish" << true;
        QTest::newRow("decomposed dotted capital")
            << QStringLiteral("I\u0307skender") << "isk" << true;
        QTest::newRow("other letters by case") << "Çoban Salatası"
                                               << "ÇOBAN" << true;
        QTest::newRow("inside a word") << "Adana Kebap"
                                       << "keb" << true;
        QTest::newRow("not there") << "Ayran"
                                   << "çay" << false;
        // Only case and the dot of the i are evened out; c and ç remain different letters.
        QTest::newRow("cedilla counts") << "Corba"
                                        << "çorba" << false;
        QTest::newRow("spaces are not trimmed") << "Ayran"
                                                << " ayran" << false;
        // An empty query matches everything, so a cleared search field brings back the whole list.
        QTest::newRow("empty query") << "Ayran"
                                     << "" << true;
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, found);
        QCOMPARE(search::contains(text, query), found);
    }

    void productSearchUsesTheRule() {
        // The third product has no category, so the filter must cope with the missing key.
        const Json products = Json::parse(R"([
            {"id": 1, "name": "İskender", "category": {"name": "Ana Yemekler"}},
            {"id": 2, "name": "Ayran", "category": {"name": "İçecekler"}},
            {"id": 3, "name": "Lahmacun"}])");
        const auto ids = [](const Json& list) {
            QList<int> found;
            for (const Json& product : list) found << product["id"].get<int>();
            return found;
        };
        QCOMPARE(ids(menurules::filterProducts(products, QStringLiteral("iskender"))),
                 QList<int>{1});
        // "Ayran" does not contain the query; the product is found through its category
        // "İçecekler".
        QCOMPARE(ids(menurules::filterProducts(products, QStringLiteral("içecek"))), QList<int>{2});
        QCOMPARE(ids(menurules::filterProducts(products, QString())), (QList<int>{1, 2, 3}));
    }
};

QTEST_GUILESS_MAIN(TestMenuRules)
#include "tst_menu_rules.moc"

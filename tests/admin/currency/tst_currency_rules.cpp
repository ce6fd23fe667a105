// How the currency screens write, read, round and change amounts.

#include <QtTest>

#include <limits>

#include "features/admin/currency/domain/currency_price_rules.h"

using namespace currencyrules;

// Data-driven checks of plain functions, with no server or screen involved. Amounts are mostly
// compared as written text, so a row shows what a user would read, and a calculation without a
// usable result is shown as an empty text.
class TestCurrencyRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writing_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.5") << 12.5 << 2 << "12.50";
        QTest::newRow("a tie goes away from zero") << 0.125 << 2 << "0.13";
        // Rounding follows the binary value, not the decimal one in the source. 2.675 is held as
        // slightly less than 2.675, so it goes down to 2.67, while 0.125 is held exactly and is a
        // real tie, giving 0.13.
        QTest::newRow("2.675 is below the tie") << 2.675 << 2 << "2.67";
        QTest::newRow("1.005 is below the tie") << 1.005 << 2 << "1.00";
        QTest::newRow("negative tie") << -0.125 << 2 << "-0.13";
        QTest::newRow("whole") << 120.0 << 2 << "120.00";
        // 1 / 32 is exactly 0.03125, a tie at four decimals, so it goes up to 0.0313. 1 / 34 is
        // 0.02941..., which simply rounds down.
        QTest::newRow("rate 1 to 32") << 1.0 / 32 << 4 << "0.0313";
        QTest::newRow("rate 1 to 34") << 1.0 / 34 << 4 << "0.0294";
        QTest::newRow("no rates") << 1.0 << 4 << "1.0000";
        // 1e20 is larger than a 64-bit integer can hold, so writing must not pass through one.
        QTest::newRow("huge") << 1e20 << 2 << "100000000000000000000.00";
    }
    void writing() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(writeAmount(value, decimals), text);
    }

    void reading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");  // 0 empty, 1 unreadable, 2 number
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0 << 0.0;
        QTest::newRow("plain") << "12.5" << 2 << 12.5;
        QTest::newRow("surrounding spaces") << " 12.5 " << 2 << 12.5;
        QTest::newRow("sign") << "+5" << 2 << 5.0;
        QTest::newRow("negative") << "-5" << 2 << -5.0;
        QTest::newRow("no leading digit") << ".5" << 2 << 0.5;
        QTest::newRow("no trailing digit") << "5." << 2 << 5.0;
        QTest::newRow("exponent") << "1.5e2" << 2 << 150.0;
        QTest::newRow("zero") << "0" << 2 << 0.0;
        QTest::newRow("decimal comma") << "12,5" << 1 << 0.0;
        QTest::newRow("word") << "abc" << 1 << 0.0;
        // Spaces alone are unreadable, although spaces around a number are ignored and a field
        // with no characters counts as empty.
        QTest::newRow("blank") << "   " << 1 << 0.0;
        QTest::newRow("Infinity") << "Infinity" << 1 << 0.0;
        QTest::newRow("inf") << "inf" << 1 << 0.0;
        QTest::newRow("NaN") << "NaN" << 1 << 0.0;
        // The syntax is that of a number, but the value is past the range of a double, so it is
        // refused instead of becoming infinity.
        QTest::newRow("beyond a real") << "1e999" << 1 << 0.0;
        QTest::newRow("hexadecimal") << "0x10" << 1 << 0.0;
        QTest::newRow("two points") << "1.2.3" << 1 << 0.0;
        // These are the Arabic-Indic digits one and two. They are not read as 12, which matters
        // because the screens also run in a right-to-left language.
        QTest::newRow("Arabic digits") << QStringLiteral("\u0661\u0662") << 1 << 0.0;
    }
    void reading() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(double, value);
        const FieldValue read = readField(text);
        // The cast ties the test to the numeric order of the enum: reordering its values breaks
        // these rows even if reading still works.
        QCOMPARE(int(read.kind), kind);
        // orZero() gives the number when there is one and 0 for both other kinds, so the kind has
        // to be compared separately to tell "0" from "abc".
        QCOMPARE(read.orZero(), value);
    }

    void whatASaveCannotStore_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("a price") << " 7.25 " << false;
        QTest::newRow("negative") << "-3" << true;
        // Negative zero is not less than zero, so it passes. Refused are amounts below zero and
        // text that cannot be read, such as "2,5"; an empty field is accepted.
        QTest::newRow("negative zero") << "-0" << false;
        QTest::newRow("negative real") << "-0.01" << true;
        QTest::newRow("decimal comma") << "2,5" << true;
    }
    void whatASaveCannotStore() {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QCOMPARE(currencyrules::cannotBeSaved(text), refused);
    }

    void rounding_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");  // "" when left as it was
        // The nearest half can be found by doubling, rounding and halving: 12.24 gives 24.48, then
        // 24, then 12.00, while 12.25 gives 24.5, then 25, then 12.50. Ties go away from zero, so
        // -1.25 becomes -1.50.
        QTest::newRow("12.24") << 12.24 << "12.00";
        QTest::newRow("12.25") << 12.25 << "12.50";
        QTest::newRow("12.74") << 12.74 << "12.50";
        QTest::newRow("12.75") << 12.75 << "13.00";
        QTest::newRow("-1.25") << -1.25 << "-1.50";
        QTest::newRow("0") << 0.0 << "0.00";
        QTest::newRow("beyond whole numbers of 64 bits") << 1e300 << writeAmount(1e300);
        // Twice the largest double is infinity, so no value comes back and the amount is to be
        // left alone.
        QTest::newRow("doubling overflows") << std::numeric_limits<double>::max() << "";
    }
    void rounding() {
        QFETCH(double, value);
        QFETCH(QString, text);
        const std::optional<double> rounded = roundToHalf(value);
        QCOMPARE(rounded ? writeAmount(*rounded) : QString(), text);
    }

    void percentages_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("10 up") << 10.0 << 10.0 << "11.00";
        QTest::newRow("10 down") << 10.0 << -10.0 << "9.00";
        QTest::newRow("100 up") << 100.0 << 10.0 << "110.00";
        // A percentage applies to the current amount, so raising and then lowering by 10 does not
        // undo itself: 100 becomes 110, and 110 becomes 99.
        QTest::newRow("110 down") << 110.0 << -10.0 << "99.00";
        QTest::newRow("0") << 0.0 << 10.0 << "0.00";
        QTest::newRow("overflows") << std::numeric_limits<double>::max() << 10.0 << "";
    }
    void percentages() {
        QFETCH(double, value);
        QFETCH(double, percent);
        QFETCH(QString, text);
        const std::optional<double> adjusted = adjustByPercent(value, percent);
        QCOMPARE(adjusted ? writeAmount(*adjusted) : QString(), text);
    }

    void relativeRates_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("USD") << "USD"
                             << "0.0294";
        QTest::newRow("itself") << "TRY"
                                << "1.0000";
        QTest::newRow("missing") << "XAU"
                                 << "1.0000";
        QTest::newRow("zero counts as missing") << "ZER"
                                                << "1.0000";
        QTest::newRow("negative counts as missing") << "NEG"
                                                    << "1.0000";
        // The rate 1e-320 is positive and so looks usable, but 1 / 1e-320 is beyond the range of a
        // double. The result falls back to 1, as for a missing rate.
        QTest::newRow("quotient past the range counts as missing") << "TINY"
                                                                   << "1.0000";
    }
    void relativeRates() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        const QHash<QString, double> rates{
            {"TRY", 1.0}, {"USD", 34.0}, {"ZER", 0.0}, {"NEG", -3.0}, {"TINY", 1e-320}};
        // The result is the default currency's rate divided by the other one's: TRY to USD is 1 /
        // 34, written 0.0294. This line depends on the row; the two checks after it use fixed
        // input and are repeated with every row.
        QCOMPARE(writeAmount(relativeRate(rates, "TRY", code), 4), text);
        // A default without a rate counts as 1 as well.
        QCOMPARE(writeAmount(relativeRate(rates, "ZER", "USD"), 4), "0.0294");
        // Both rates usable, the quotient not: 1e300 / 1e-300 overflows.
        const QHash<QString, double> far{{"BIG", 1e300}, {"SMALL", 1e-300}};
        QCOMPARE(writeAmount(relativeRate(far, "BIG", "SMALL"), 4), "1.0000");
    }
};

// The guiless main creates no GUI application, so these tests can run without a display.
QTEST_GUILESS_MAIN(TestCurrencyRules)
#include "tst_currency_rules.moc"

/*
 * Pins the exact bytes exchanged with a fiscal register and the rules around them. Requests are
 * checked from the single field up to the frame and then the whole receipt, so a wrong byte shows
 * at the lowest level it affects. Replies go the other way, from raw bytes through field decoding
 * to a result holding either a receipt number or an error text. Stored settings, receipt data
 * built from order JSON and the agreement between displayed and transmitted prices are covered
 * too. Tests share the preferences file and the global service container, so both are reset to
 * keep the cases independent.
 */
#include <QRandomGenerator>
#include <QtTest>

#include "core/di/injection.h"
#include "core/json/json.h"
#include "core/models/order_model.h"
#include "core/services/fiscal_service.h"
#include "core/services/gmp3_protocol.h"
#include "core/storage/preferences.h"
#include "features/admin/currency/domain/currency_price_rules.h"

#include <cmath>
#include <limits>

// Lets a FiscalConfig travel through the QVariant-based test table, which addColumn and QFETCH
// need for a custom type. The macro has to stand at global scope, so it can't move into the
// anonymous namespace below.
Q_DECLARE_METATYPE(FiscalConfig)

namespace {

// QByteArray::fromHex skips characters that aren't hex digits, so the spaces between bytes are
// only for reading. A mistyped letter would be dropped just as silently and would shift the digits
// after it.
QByteArray hex(const char* spaced) {
    return QByteArray::fromHex(QByteArray(spaced));
}

// Dereferences the parse result without checking it, so pass only text known to be valid JSON.
Json parsed(const char* text) {
    return *json::parse(QByteArray(text));
}

// Derives the line total from quantity and unit price, so 2 at 12.5 gives 25.0. A test that needs
// a total independent of the two must build FiscalReceiptItem directly.
FiscalReceiptItem item(const QString& name, qint64 quantity, double unitPrice, double vatRate) {
    return FiscalReceiptItem{name, quantity, unitPrice, double(quantity) * unitPrice, vatRate};
}

// The value bytes of the one field a single-field encoding produced.
QByteArray valueOf(const QByteArray& field) {
    // A field starts with a two-byte tag and a two-byte length, both big-endian; the value begins
    // after these four bytes.
    return field.mid(4);
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot named with the suffix _data fills the table
// for the slot of the same name without it. Renaming one of a pair without the other breaks that
// link.
class TestFiscalProtocol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row. Both steps are
    // needed: dropping the cached instance alone would let the next one read old values from disk,
    // and removing the file alone would leave the cached values in use.
    void init() {
        SharedPreferences::resetForTests();
        QFile::remove(SharedPreferences::filePath());
    }

    // --- the reference bytes

    void receiptOpenAndClose() {
        // An empty payload leaves the smallest frame, six bytes: 02, the message type, a two-byte
        // length of zero, 03 and the check byte. The check is the XOR of the rest: 02 ^ 01 ^ 03 =
        // 00 here, and 02 ^ 04 ^ 03 = 05 for the closing frame.
        QCOMPARE(GMP3Protocol::_buildMessage(GMP3MessageType::receiptOpen, {}),
                 hex("02 01 00 00 03 00"));
        QCOMPARE(GMP3Protocol::_buildMessage(GMP3MessageType::receiptClose, {}),
                 hex("02 04 00 00 03 05"));
    }

    // Five fields of eight bytes make a payload of 40, or 0x28, and the six framing bytes bring it
    // to 46. The length of the name counts UTF-8 bytes, not letters: "Çay" has three letters but
    // takes four bytes. Prices go out in hundredths, so 12.50 becomes 1250 (04 E2) and the line
    // total 25.00 becomes 2500 (09 C4). The 10 percent rate is sent as group 2, not as a
    // percentage.
    void saleItemFrame() {
        const QByteArray frame =
            GMP3Protocol::_buildItemMessage(item(QStringLiteral("Çay"), 2, 12.5, 10.0));
        QCOMPARE(frame.size(), 46);
        QCOMPARE(frame, hex("02 02 00 28"
                            "01 01 00 04 C3 87 61 79"
                            "01 02 00 04 00 00 00 02"
                            "01 03 00 04 00 00 04 E2"
                            "01 04 00 04 00 00 09 C4"
                            "01 05 00 04 00 00 00 02"
                            "03 58"));
    }

    // The amount 2500 is sent twice, under tags 02 02 and 03 01, after the payment type. Three
    // eight-byte fields give the length 0x18. The XOR can be followed by parts: the header gives
    // 19, the fields 05, C9 and CB, and the closing 03 turns the running 1E into 1D.
    void paymentFrame() {
        FiscalReceiptData data;
        data.paymentMethod = QStringLiteral("card");
        data.totalAmount = 25.0;
        const QByteArray frame = GMP3Protocol::_buildPaymentMessage(data);
        QCOMPARE(frame.size(), 30);
        QCOMPARE(frame, hex("02 03 00 18"
                            "02 01 00 04 00 00 00 02"
                            "02 02 00 04 00 00 09 C4"
                            "03 01 00 04 00 00 09 C4"
                            "03 1D"));
    }

    // The request is a plain concatenation with nothing between the frames: open, one frame per
    // line item, payment, close. The item and payment builders serve as the reference here because
    // their own bytes are pinned separately above.
    void wholeReceiptIsTheFramesInOrder() {
        FiscalReceiptData data;
        data.items = {item(QStringLiteral("Çay"), 2, 12.5, 10.0)};
        data.totalAmount = 25.0;
        data.paymentMethod = QStringLiteral("card");
        const QByteArray expected =
            hex("02 01 00 00 03 00") + GMP3Protocol::_buildItemMessage(data.items[0]) +
            GMP3Protocol::_buildPaymentMessage(data) + hex("02 04 00 00 03 05");
        QCOMPARE(GMP3Protocol::buildSaleReceipt(data), expected);
        QCOMPARE(expected.size(), 6 + 46 + 30 + 6);
    }

    // With no items the open, payment and close frames still go out, 6 + 30 + 6 = 42 bytes. A zero
    // total is encoded like any other amount.
    void receiptWithoutLines() {
        FiscalReceiptData data;
        data.paymentMethod = QStringLiteral("cash");
        const QByteArray request = GMP3Protocol::buildSaleReceipt(data);
        QCOMPARE(request.size(), 42);
        QCOMPARE(request.left(6), hex("02 01 00 00 03 00"));
        QCOMPARE(request.right(6), hex("02 04 00 00 03 05"));
    }

    // Recomputes the check byte independently of the encoder, over a payload that differs from the
    // reference frames.
    void checkByteCoversEverythingBeforeIt() {
        const QByteArray payload =
            GMP3TLV::encodeString(QStringLiteral("x")) + GMP3TLV::encodeInt(0x0102, 300);
        const QByteArray frame = GMP3Protocol::_buildMessage(GMP3MessageType::saleItem, payload);
        quint8 x = 0;
        // Stops one short of the end because the last byte is the check byte itself; the closing
        // 03 is included in the sum.
        for (int i = 0; i < frame.size() - 1; ++i) x ^= quint8(frame[i]);
        QCOMPARE(quint8(frame.back()), x);
        QCOMPARE(frame.size(), payload.size() + 6);
        // The length is big-endian and counts the payload alone, without the four header bytes or
        // the two trailing ones.
        QCOMPARE(quint8(frame[2]) * 256 + quint8(frame[3]), payload.size());
    }

    // --- configuration

    void decodeConfig_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<FiscalConfig>("config");
        // Taken from the type itself, so the rows expecting the complete default follow it. The
        // other rows spell their fallback values out and must be edited if a default changes.
        const FiscalConfig d;
        QTest::newRow("example") << "10.0.0.5|9100|8|true|5"
                                 << FiscalConfig{"10.0.0.5", 9100, 8.0, true, 5};
        // Each unreadable number falls back on its own while the valid address is kept. The print
        // flag works differently: text other than exactly "true" gives false, even though the
        // default is true, so "TRUE" turns printing off.
        QTest::newRow("unparsable parts take their defaults")
            << "10.0.0.5|abc|x|TRUE|" << FiscalConfig{"10.0.0.5", 4443, 10.0, false, 10};
        QTest::newRow("four parts give the whole default") << "10.0.0.5|9100|8|true" << d;
        QTest::newRow("empty text") << "" << d;
        QTest::newRow("extra parts ignored")
            << "10.0.0.5|9100|8|true|5|extra" << FiscalConfig{"10.0.0.5", 9100, 8.0, true, 5};
        QTest::newRow("address kept as written")
            << " host.local |1|0.5|false|0" << FiscalConfig{" host.local ", 1, 0.5, false, 0};
        // Parsing checks only that the text is a number. Port 70000, a negative rate and a
        // negative timeout come through unchanged, so code using the config can't assume sensible
        // ranges.
        QTest::newRow("no range checks")
            << "127.0.0.1|70000|-3|true|-1" << FiscalConfig{"127.0.0.1", 70000, -3.0, true, -1};
        QTest::newRow("decimal port is unparsable")
            << "a|12.5|8|true|1.5" << FiscalConfig{"a", 4443, 8.0, true, 10};
        // Numbers are read with a decimal point whatever the user's locale, so "8,5" falls back to
        // 10.0 and does not become 8.5.
        QTest::newRow("decimal comma is unparsable")
            << "a|1|8,5|true|1" << FiscalConfig{"a", 1, 10.0, true, 1};
        // Four separators make five empty parts, which is enough to avoid the complete default.
        // The address therefore becomes empty, while the numbers fall back and the flag turns
        // false.
        QTest::newRow("empty fields") << "||||" << FiscalConfig{"", 4443, 10.0, false, 10};
        QTest::newRow("True is not true") << "a|1|1|True|1" << FiscalConfig{"a", 1, 1.0, false, 1};
    }
    void decodeConfig() {
        QFETCH(QString, text);
        QFETCH(FiscalConfig, config);
        const FiscalConfig got = GMP3FiscalDriver::_decodeConfig(text);
        QCOMPARE(got.deviceIp, config.deviceIp);
        QCOMPARE(got.devicePort, config.devicePort);
        QCOMPARE(got.kdvRate, config.kdvRate);
        QCOMPARE(got.autoPrint, config.autoPrint);
        QCOMPARE(got.timeoutSeconds, config.timeoutSeconds);
    }

    void defaultsAndJson() {
        const FiscalConfig config;
        QCOMPARE(config.deviceIp, QStringLiteral("192.168.1.100"));
        QCOMPARE(config.devicePort, 4443);
        QCOMPARE(config.kdvRate, 10.0);
        QCOMPARE(config.autoPrint, true);
        QCOMPARE(config.timeoutSeconds, 10);
        // Compares the dumped text, which fixes the key names, their order and the number forms:
        // the rate keeps its decimal point as 10.0 while port and timeout are written as integers.
        QCOMPARE(
            json::dump(config.toJson()),
            QByteArray(
                R"({"device_ip":"192.168.1.100","device_port":4443,"kdv_rate":10.0,"auto_print":true,"timeout_seconds":10})"));
    }

    // Relies on init() having removed the settings file. Loading then finds no entry and must
    // leave the constructor's config untouched.
    void noStoredConfigKeepsTheDefaults() {
        GMP3FiscalDriver driver{FiscalConfig{}};
        QCoro::waitFor(driver.loadSavedConfig());
        QCOMPARE(driver.config(), FiscalConfig{});
        QVERIFY(driver.isAvailable());
    }

    // Covers the round trip through storage as well as the parsing: the text is written under the
    // key the driver reads, and the awaited load has to finish before config() shows the new
    // values.
    void storedConfigReplacesTheDefaults() {
        QCoro::waitFor(SharedPreferences::instanceNow()->setString(
            QStringLiteral("fiscal_config"), QStringLiteral("10.0.0.5|9100|8|true|5")));
        SharedPreferences::resetForTests();  // read back from the settings file
        GMP3FiscalDriver driver{FiscalConfig{}};
        QCoro::waitFor(driver.loadSavedConfig());
        QCOMPARE(driver.config(), (FiscalConfig{"10.0.0.5", 9100, 8.0, true, 5}));
    }

    void registeredAsTheFiscalService() {
        // The container is global, so it's emptied before and after. A failing QCOMPARE returns
        // from the function early and skips the last reset, which is why the first one can't be
        // left out.
        getIt.reset();
        auto driver = std::make_shared<GMP3FiscalDriver>(FiscalConfig{});
        QCoro::waitFor(driver->loadSavedConfig());
        getIt.registerSingleton<FiscalService>(driver);
        const auto service = getIt.get<FiscalService>();
        // Compares addresses, so the lookup through the interface has to yield the registered
        // driver itself and not another instance with equal settings.
        QCOMPARE(service.get(), static_cast<FiscalService*>(driver.get()));
        QCOMPARE(service->config().devicePort, 4443);
        getIt.reset();
    }

    // --- receipt data from an order

    void receiptFromOrder() {
        // The first line gives its price as a string and the second as a number; both must end up
        // as doubles. A null product makes the second line use its own name. The total is summed
        // from the lines, 2 × 12.5 + 7 = 32, since the order carries none.
        const Json order = parsed(R"({"id":9,"items":[
            {"product":{"name":"Çay"},"quantity":2,"unit_price":"12.50"},
            {"product":null,"name":"Su","quantity":1,"unit_price":7}]})");
        const FiscalReceiptData data =
            FiscalReceiptData::fromOrder(order, QStringLiteral("card"), 10.0);
        QCOMPARE(data.items.size(), 2);
        QCOMPARE(data.items[0], (FiscalReceiptItem{QStringLiteral("Çay"), 2, 12.5, 25.0, 10.0}));
        QCOMPARE(data.items[1], (FiscalReceiptItem{QStringLiteral("Su"), 1, 7.0, 7.0, 10.0}));
        QCOMPARE(data.totalAmount, 32.0);
        QCOMPARE(data.paymentMethod, QStringLiteral("card"));
    }

    // Names are taken from the product first, then from the line, then from the fixed word "Ürün".
    // Null counts as missing at both levels. A line without a quantity counts as one piece.
    void receiptLineNames_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("quantity");
        QTest::newRow("product name first")
            << R"({"product":{"name":"Çay"},"name":"Tea","quantity":3})"
            << "Çay" << qint64(3);
        QTest::newRow("own name without product") << R"({"name":"Su"})"
                                                  << "Su" << qint64(1);
        QTest::newRow("own name when product has none") << R"({"product":{"id":1},"name":"Su"})"
                                                        << "Su" << qint64(1);
        QTest::newRow("fixed word without any name") << R"({"unit_price":3})"
                                                     << "Ürün" << qint64(1);
        QTest::newRow("null names") << R"({"product":{"name":null},"name":null})"
                                    << "Ürün" << qint64(1);
    }
    void receiptLineNames() {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(qint64, quantity);
        const FiscalReceiptItem item =
            FiscalReceiptItem::fromOrderItem(parsed(line.toUtf8().constData()), 18.0);
        QCOMPARE(item.name, name);
        QCOMPARE(item.quantity, quantity);
        QCOMPARE(item.vatRate, 18.0);
    }

    // A missing item list is not an error: it yields no lines and a zero total.
    void orderWithoutItemsGivesEmptyReceipt() {
        const FiscalReceiptData data =
            FiscalReceiptData::fromOrder(parsed(R"({"id":1})"), QStringLiteral("cash"), 10.0);
        QVERIFY(data.items.isEmpty());
        QCOMPARE(data.totalAmount, 0.0);
    }

    // --- field encodings

    void vatGroups_data() {
        // The upper limits 1, 10 and 20 belong to the lower group: 10 is still group 2 and 10.5 is
        // already group 3. Negative rates land in group 1. NaN compares false with every limit, so
        // it ends in the last group, 4.
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("group");
        QTest::newRow("0") << 0.0 << 1;
        QTest::newRow("1") << 1.0 << 1;
        QTest::newRow("negative") << -5.0 << 1;
        QTest::newRow("1.01") << 1.01 << 2;
        QTest::newRow("8") << 8.0 << 2;
        QTest::newRow("10") << 10.0 << 2;
        QTest::newRow("10.5") << 10.5 << 3;
        QTest::newRow("18") << 18.0 << 3;
        QTest::newRow("20") << 20.0 << 3;
        QTest::newRow("20.5") << 20.5 << 4;
        QTest::newRow("100") << 100.0 << 4;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 4;
    }
    void vatGroups() {
        QFETCH(double, rate);
        QFETCH(int, group);
        const QByteArray frame =
            GMP3Protocol::_buildItemMessage(item(QStringLiteral("a"), 1, 1.0, rate));
        // Cuts the payload out of the frame: four header bytes in front and, with them, two
        // trailing bytes make the 6 that is subtracted.
        const auto fields = GMP3TLV::decode(frame.mid(4, frame.size() - 6));
        // The tag 0 is arbitrary, since mid(4) drops it with the length and leaves only the four
        // value bytes to compare.
        QCOMPARE(fields.value(GMP3Tag::itemVatGroup), GMP3TLV::encodeInt(0, group).mid(4));
    }

    // The match is exact and case-sensitive. Text that isn't "card" or "other" is sent as type 1,
    // the same as cash, so "CARD" does not reach the register as a card payment.
    void paymentTypes_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("type");
        QTest::newRow("cash") << "cash" << 1;
        QTest::newRow("card") << "card" << 2;
        QTest::newRow("other") << "other" << 3;
        QTest::newRow("voucher") << "voucher" << 1;
        QTest::newRow("capitals") << "CARD" << 1;
        QTest::newRow("empty") << "" << 1;
    }
    void paymentTypes() {
        QFETCH(QString, method);
        QFETCH(int, type);
        FiscalReceiptData data;
        data.paymentMethod = method;
        const QByteArray frame = GMP3Protocol::_buildPaymentMessage(data);
        // The payment type is the first field of the payload, so it sits in the eight bytes right
        // after the frame header.
        QCOMPARE(frame.mid(4, 8), GMP3TLV::encodeInt(GMP3Tag::paymentType, type));
    }

    // Amounts become signed 32-bit hundredths, with ties rounded away from zero: 0.125 gives 13
    // (0D) and -0.125 gives -13 (FF FF FF F3 in two's complement). 0.285 gives 28 (1C), because
    // the stored double lies slightly under the tie.
    void prices_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("12.5") << 12.5 << hex("00 00 04 E2");
        QTest::newRow("0.125 rounds half up") << 0.125 << hex("00 00 00 0D");
        QTest::newRow("19.99") << 19.99 << hex("00 00 07 CF");
        QTest::newRow("0.285 is just below a half") << 0.285 << hex("00 00 00 1C");
        QTest::newRow("-0.125 away from zero") << -0.125 << hex("FF FF FF F3");
        QTest::newRow("zero") << 0.0 << hex("00 00 00 00");
        QTest::newRow("largest") << 21474836.47 << hex("7F FF FF FF");
        QTest::newRow("most negative") << -21474836.47 << hex("80 00 00 01");
    }
    void prices() {
        QFETCH(double, amount);
        QFETCH(QByteArray, value);
        const QByteArray field = GMP3TLV::encodePrice(0x0103, amount);
        QCOMPARE(field.left(4), hex("01 03 00 04"));
        QCOMPARE(valueOf(field), value);
    }

    // What the guest's cart and the price fields show with two decimals is what the register
    // is sent: the same digits, without the point.
    void receiptChargesWhatTheScreenShows_data() {
        // Rounding must follow the value the double really holds. 2.675 is stored slightly below
        // the tie, so the screen shows 2.67, yet multiplying by 100 first gives exactly 267.5 in
        // floating point and would round to 268. The register would then charge one hundredth more
        // than was shown.
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint32>("hundredths");
        QTest::newRow("2.675 is held below the tie") << 2.675 << "2.67" << 267;
        QTest::newRow("1.005 is held below the tie") << 1.005 << "1.00" << 100;
        QTest::newRow("0.285 is held below the tie") << 0.285 << "0.28" << 28;
        QTest::newRow("1.115 is held below the tie") << 1.115 << "1.11" << 111;
        QTest::newRow("0.155 is held below the tie") << 0.155 << "0.15" << 15;
        QTest::newRow("2.665 is held above the tie") << 2.665 << "2.67" << 267;
        QTest::newRow("an exact tie goes away from zero") << 0.125 << "0.13" << 13;
        QTest::newRow("a negative tie too") << -0.125 << "-0.13" << -13;
        QTest::newRow("three lines of 0.1") << 0.1 + 0.1 + 0.1 << "0.30" << 30;
        QTest::newRow("19.99") << 19.99 << "19.99" << 1999;
        // The amount rounds to zero and must lose its sign too, so the text is "0.00" and not
        // "-0.00".
        QTest::newRow("a small refund is nothing") << -0.004 << "0.00" << 0;
        QTest::newRow("thousands") << 1234567.891 << "1234567.89" << 123456789;
        QTest::newRow("largest") << 21474836.47 << "21474836.47"
                                 << std::numeric_limits<qint32>::max();
    }
    void receiptChargesWhatTheScreenShows() {
        QFETCH(double, amount);
        QFETCH(QString, shown);
        QFETCH(qint32, hundredths);
        // Three separate functions must agree on each amount. A change to the rounding of one has
        // to be made in the other two as well.
        QCOMPARE(formatMoneyTwoDecimals(amount), QStringLiteral("₺") + shown);
        QCOMPARE(currencyrules::writeAmount(amount), shown);
        QCOMPARE(GMP3TLV::priceHundredths(amount), hundredths);
    }

    // The range for prices is symmetric, ±2147483647 hundredths. That's why -21474836.48 is
    // refused, although -2147483648 would fit in 32 bits and encodeInt accepts it as a plain
    // integer.
    void pricesThatCannotBeSent_data() {
        QTest::addColumn<double>("amount");
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity();
        QTest::newRow("one cent too much") << 21474836.48;
        QTest::newRow("one cent too little") << -21474836.48;
        QTest::newRow("far too much") << 1e12;
    }
    void pricesThatCannotBeSent() {
        QFETCH(double, amount);
        QVERIFY_THROWS_EXCEPTION(GMP3EncodeError, GMP3TLV::encodePrice(0x0103, amount));
        // One bad price makes the whole build throw, so the caller gets no partial receipt that
        // could be sent.
        FiscalReceiptData data;
        data.items = {item(QStringLiteral("a"), 1, amount, 10.0)};
        QVERIFY_THROWS_EXCEPTION(GMP3EncodeError, GMP3Protocol::buildSaleReceipt(data));
    }

    // Integers are sent as four bytes, big-endian, in two's complement, and both ends of the
    // signed 32-bit range are allowed.
    void integers_data() {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("2") << qint64(2) << hex("00 00 00 02");
        QTest::newRow("-1") << qint64(-1) << hex("FF FF FF FF");
        QTest::newRow("256") << qint64(256) << hex("00 00 01 00");
        QTest::newRow("largest") << qint64(2147483647) << hex("7F FF FF FF");
        QTest::newRow("smallest") << qint64(-2147483648LL) << hex("80 00 00 00");
    }
    void integers() {
        QFETCH(qint64, number);
        QFETCH(QByteArray, value);
        QCOMPARE(valueOf(GMP3TLV::encodeInt(0x0102, number)), value);
    }

    void quantitiesThatDoNotFit() {
        QVERIFY_THROWS_EXCEPTION(GMP3EncodeError, GMP3TLV::encodeInt(0x0102, 2147483648LL));
        QVERIFY_THROWS_EXCEPTION(GMP3EncodeError, GMP3TLV::encodeInt(0x0102, -2147483649LL));
        FiscalReceiptData data;
        // 4294967298 is 2^32 + 2, so cutting it to 32 bits would quietly print a quantity of 2.
        // The prices are zero to leave the quantity as the only possible cause of the exception.
        data.items = {FiscalReceiptItem{QStringLiteral("a"), 4294967298LL, 0.0, 0.0, 10.0}};
        QVERIFY_THROWS_EXCEPTION(GMP3EncodeError, GMP3Protocol::buildSaleReceipt(data));
    }

    // The limit is 40 UTF-16 code units, applied before conversion to UTF-8, so the bytes sent can
    // be more than 40: forty letters ş take 80.
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("sent");
        const QString forty(40, QLatin1Char('a'));
        const QString grin =
            QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two code units
        QTest::newRow("40 sent whole") << forty << forty.toUtf8();
        QTest::newRow("41 cut to 40") << forty + QLatin1Char('b') << forty.toUtf8();
        QTest::newRow("turkish letters count once")
            << QString(40, QChar(0x015F)) + QStringLiteral("x")
            << QString(40, QChar(0x015F)).toUtf8();
        // 38 letters plus a two-unit character fill the 40 exactly, so the character survives and
        // only "zz" is cut.
        QTest::newRow("pair that fits")
            << QString(38, QLatin1Char('a')) + grin + QStringLiteral("zz")
            << (QString(38, QLatin1Char('a')) + grin).toUtf8();
        // 39 letters leave room for just the first half of the pair. A lone surrogate has no UTF-8
        // form, so the conversion writes the replacement character EF BF BD in its place.
        QTest::newRow("cut through a pair leaves U+FFFD")
            << QString(39, QLatin1Char('a')) + grin
            << QString(39, QLatin1Char('a')).toUtf8() + hex("EF BF BD");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(QByteArray, sent);
        const QByteArray frame = GMP3Protocol::_buildItemMessage(item(name, 1, 1.0, 10.0));
        const auto fields = GMP3TLV::decode(frame.mid(4, frame.size() - 6));
        QCOMPARE(fields.value(GMP3Tag::itemName), sent);
    }

    // --- decoding

    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("tags");
        QTest::addColumn<QList<QByteArray>>("values");
        QTest::newRow("example") << hex("00 01 00 01 00 00 02 00 03 41 42 43") << QList<int>{1, 2}
                                 << QList<QByteArray>{hex("00"), "ABC"};
        QTest::newRow("field running past the end is ignored")
            << hex("00 01 00 01 00 00 02 00 03 41 42 43 00 04 00 09 41") << QList<int>{1, 2}
            << QList<QByteArray>{hex("00"), "ABC"};
        QTest::newRow("empty") << QByteArray() << QList<int>{} << QList<QByteArray>{};
        QTest::newRow("three bytes") << hex("00 01 00") << QList<int>{} << QList<QByteArray>{};
        QTest::newRow("trailing three bytes")
            << hex("00 02 00 01 41 00 01 00") << QList<int>{2} << QList<QByteArray>{"A"};
        QTest::newRow("empty value")
            << hex("00 02 00 00") << QList<int>{2} << QList<QByteArray>{QByteArray()};
        // Tags are unique in the result, so a repeated one replaces the earlier value and the map
        // holds a single entry.
        QTest::newRow("later field wins")
            << hex("00 02 00 01 41 00 02 00 01 42") << QList<int>{2} << QList<QByteArray>{"B"};
        // The first field claims nine bytes with only six left. Decoding ends there and does not
        // search for the next tag, so the well-formed field inside those bytes is not reported.
        QTest::newRow("stops at the first that does not fit")
            << hex("00 02 00 09 41 00 04 00 01 42") << QList<int>{} << QList<QByteArray>{};
    }
    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, tags);
        QFETCH(QList<QByteArray>, values);
        const auto fields = GMP3TLV::decode(bytes);
        QCOMPARE(fields.size(), tags.size());
        for (int i = 0; i < tags.size(); ++i) QCOMPARE(fields.value(quint16(tags[i])), values[i]);
    }

    // Values of differing widths are read as unsigned big-endian, so FF FF FF FF is 4294967295
    // here although encodeInt writes -1 that way. With more than eight bytes the leading ones are
    // shifted out of the 64-bit result.
    void decodeInt_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<quint64>("number");
        QTest::newRow("empty") << QByteArray() << quint64(0);
        QTest::newRow("one byte") << hex("07") << quint64(7);
        QTest::newRow("big-endian") << hex("01 00") << quint64(256);
        QTest::newRow("unsigned") << hex("FF FF FF FF") << quint64(4294967295u);
        QTest::newRow("eight bytes")
            << hex("01 02 03 04 05 06 07 08") << quint64(0x0102030405060708ull);
        QTest::newRow("only the last eight count")
            << hex("FF 01 02 03 04 05 06 07 08") << quint64(0x0102030405060708ull);
    }
    void decodeInt() {
        QFETCH(QByteArray, value);
        QFETCH(quint64, number);
        QCOMPARE(GMP3TLV::decodeInt(value), number);
    }

    // Invalid UTF-8 does not fail the decoding; a stray FF or a sequence broken off at the end
    // becomes U+FFFD and the readable letters around it are kept.
    void decodeStringReplacesMalformedBytes() {
        QCOMPARE(GMP3TLV::decodeString(hex("4B 41 47 49 54")), QStringLiteral("KAGIT"));
        QCOMPARE(GMP3TLV::decodeString(hex("C3 87")), QStringLiteral("Ç"));
        QCOMPARE(GMP3TLV::decodeString(hex("41 FF 42")), QStringLiteral("A\uFFFDB"));
        QCOMPARE(GMP3TLV::decodeString(hex("41 C3")), QStringLiteral("A\uFFFD"));
    }

    // --- replies

    void parseResponse_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("text");

        // In a reply, tag 1 carries the result code, tag 2 the receipt number and tag 4 an error
        // message. A missing or empty code counts as zero, meaning success, and a missing number
        // is then reported as "UNKNOWN". A reply with no bytes at all is the exception and is a
        // failure.
        QTest::newRow("empty") << QByteArray() << false << "Cihazdan yanıt alınamadı";
        QTest::newRow("receipt number")
            << hex("00 01 00 01 00 00 02 00 04 31 32 33 34") << true << "1234";
        QTest::newRow("no result code") << hex("00 02 00 02 34 32") << true << "42";
        QTest::newRow("no number") << hex("00 01 00 01 00") << true << "UNKNOWN";
        QTest::newRow("nothing readable") << hex("FF") << true << "UNKNOWN";
        QTest::newRow("error code") << hex("00 01 00 01 07") << false << "Cihaz hata kodu: 7";
        // The smallest refusal: any code but 0 is one, with or without a number beside it.
        QTest::newRow("error code 1") << hex("00 01 00 01 01") << false << "Cihaz hata kodu: 1";
        QTest::newRow("error code 1 beside a number")
            << hex("00 01 00 01 01 00 02 00 04 31 32 33 34") << false << "Cihaz hata kodu: 1";
        // The code is read over its full width and shown in decimal: 00 00 01 00 is 256. Looking
        // at the first or last byte alone would take it for success.
        QTest::newRow("error code of four bytes")
            << hex("00 01 00 04 00 00 01 00") << false << "Cihaz hata kodu: 256";
        // The device's own message replaces the generic text with the code. It counts only beside
        // a nonzero code, as the next row shows.
        QTest::newRow("error with message")
            << hex("00 01 00 01 07 00 04 00 05 4B 41 47 49 54") << false << "KAGIT";
        QTest::newRow("message without error code is ignored")
            << hex("00 04 00 01 41 00 02 00 01 39") << true << "9";
        QTest::newRow("zero code of several bytes")
            << hex("00 01 00 03 00 00 00 00 02 00 01 35") << true << "5";
        QTest::newRow("empty code is zero") << hex("00 01 00 00 00 02 00 01 35") << true << "5";
        QTest::newRow("truncated number field")
            << hex("00 01 00 01 00 00 02 00 09 31") << true << "UNKNOWN";
        // Replies may come bare or wrapped in a frame, and the wrapping is removed before the
        // fields are read. The receipt number is text, so its leading zeros stay.
        QTest::newRow("framed receipt number")
            << GMP3Protocol::_buildMessage(GMP3MessageType::receiptClose,
                                           hex("00 01 00 01 00 00 02 00 04 30 30 34 32"))
            << true << "0042";
        QTest::newRow("framed error")
            << GMP3Protocol::_buildMessage(GMP3MessageType::receiptClose,
                                           hex("00 01 00 01 07 00 04 00 05 4B 41 47 49 54"))
            << false << "KAGIT";
        // The message type is outside the values named in these tests; the reply is unwrapped all
        // the same.
        QTest::newRow("framed code without message")
            << GMP3Protocol::_buildMessage(GMP3MessageType(0x81), hex("00 01 00 01 09")) << false
            << "Cihaz hata kodu: 9";
        QTest::newRow("framed without fields") << hex("02 01 00 00 03 00") << true << "UNKNOWN";
        // The length 5 matches the payload, so this is taken as a frame and its check byte is
        // verified: 02 ^ 04 ^ 05 ^ 01 ^ 01 ^ 03 = 00, but 07 was received. The error names the
        // received byte first, then the computed one.
        QTest::newRow("frame with wrong check byte")
            << hex("02 04 00 05 00 01 00 01 00 03 07") << false
            << "Yanıt parse hatası: check byte 0x07 does not match 0x00";
        // Not a frame (the length does not match), so read as fields from the first byte.
        QTest::newRow("frame-like with wrong length")
            << hex("02 04 00 09 00 01 00 01 00 03 00") << true << "UNKNOWN";
    }
    void parseResponse() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, success);
        QFETCH(QString, text);
        const FiscalResult result = GMP3Protocol::parseResponse(reply);
        QCOMPARE(result.success, success);
        if (success) {
            // Exactly one of the two optionals is set, and which one follows from success. Callers
            // can rely on this, and the malformed-input tests below hold it for arbitrary bytes.
            QCOMPARE(result.fiscalReceiptNo, std::optional<QString>(text));
            QVERIFY(!result.errorMessage);
        } else {
            QCOMPARE(result.errorMessage, std::optional<QString>(text));
            QVERIFY(!result.fiscalReceiptNo);
        }
    }

    // --- malformed input

    void randomBytesNeverBreakDecoding() {
        // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
        QRandomGenerator rng(20240501);
        for (int round = 0; round < 20000; ++round) {
            QByteArray bytes(int(rng.bounded(40)), Qt::Uninitialized);
            for (auto& b : bytes) b = char(rng.bounded(256));
            // Short lengths make real fields likely.
            if (bytes.size() > 3 && rng.bounded(2)) bytes[2] = 0;
            // About a quarter of the longer inputs get the start byte, a matching length and the
            // end byte, so they pass as frames. The check byte stays random, which sends most of
            // them into the mismatch branch.
            if (rng.bounded(4) == 0 && bytes.size() >= 6) {
                bytes[0] = 0x02;
                bytes[2] = 0;
                bytes[3] = char(bytes.size() - 6);
                bytes[bytes.size() - 2] = 0x03;
            }
            const auto fields = GMP3TLV::decode(bytes);
            qsizetype used = 0;
            for (const QByteArray& v : fields) used += v.size() + 4;
            // Each decoded field costs its value plus four header bytes, and together they can't
            // exceed the input. The sum may be smaller, because repeated tags overwrite each other
            // and unreadable tails are left out.
            QVERIFY(used <= bytes.size());
            const FiscalResult result = GMP3Protocol::parseResponse(bytes);
            QVERIFY(result.success != result.errorMessage.has_value());
            QCOMPARE(result.success, result.fiscalReceiptNo.has_value());
        }
    }

    void everyTruncationOfARealReply() {
        // Covers a bare error reply, a framed success reply and a complete request, which is four
        // frames in a row and so not a single valid frame.
        const QByteArray frames[] = {
            hex("00 01 00 01 07 00 04 00 05 4B 41 47 49 54"),
            GMP3Protocol::_buildMessage(GMP3MessageType::receiptClose,
                                        hex("00 01 00 01 00 00 02 00 04 30 30 34 32")),
            GMP3Protocol::buildSaleReceipt(
                FiscalReceiptData{{item(QStringLiteral("Çay"), 2, 12.5, 10)}, 25, "card"}),
        };
        for (const QByteArray& whole : frames) {
            // The upper bound is inclusive, so both the empty reply and the uncut one are tried.
            for (qsizetype n = 0; n <= whole.size(); ++n) {
                const QByteArray cut = whole.left(n);
                // The result is dropped on purpose: the point is that decoding returns for each
                // length without reading past the cut.
                GMP3TLV::decode(cut);
                const FiscalResult result = GMP3Protocol::parseResponse(cut);
                QVERIFY(result.success != result.errorMessage.has_value());
                // Flipping any one byte of the cut must not break anything either.
                for (qsizetype i = 0; i < cut.size(); ++i) {
                    QByteArray flipped = cut;
                    // XOR with a nonzero value guarantees that the byte really changes, whatever
                    // it held, so tags, lengths, framing and check bytes are each damaged in turn.
                    flipped[i] = char(flipped[i] ^ 0x5A);
                    const FiscalResult r = GMP3Protocol::parseResponse(flipped);
                    QVERIFY(r.success != r.errorMessage.has_value());
                }
            }
        }
    }
};

// Runs with a QCoreApplication and no GUI, which gives QCoro::waitFor its event loop. The moc
// include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestFiscalProtocol)
#include "tst_fiscal_protocol.moc"

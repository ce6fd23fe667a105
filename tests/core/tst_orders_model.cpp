/*
 * Checks how orders and their lines are read from JSON, priced, summed, shown as money and turned
 * into request bodies. The models wrap the received map and answer from it with a default or an
 * empty optional when a field is absent. Prices may arrive as numbers or as texts and are read
 * leniently, so a line with an unusable price adds nothing to the total. Rounding happens when an
 * amount is formatted, not while it is summed. Status words decide whether an order is open and
 * which label and colour role it gets.
 */
#include <QtTest>

#include <cmath>
#include <limits>

#include "core/json/json.h"
#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "core/theme/colour_roles.h"

namespace {
// Broken test data stops the whole program with the text in question, so that it cannot be
// mistaken for a failed check or lead to reading an empty optional.
Json parsed(const char* text) {
    const auto j = json::parse(QByteArray(text));
    if (!j) qFatal("test data is not JSON: %s", text);
    return *j;
}

// The colour role a status is shown in, whatever value the look gives it.
struct StatusRole {
    // A pointer to a member names the role without holding a colour. It is applied to the current
    // colours only when compared, so the rows stay right when the look changes its values.
    QColor ColourRoles::*role = nullptr;
};
}  // namespace

// Lets StatusRole be a column type for QTest::addColumn and QFETCH. It has to stand at global
// scope and before the first use in a column.
Q_DECLARE_METATYPE(StatusRole)

class TestOrdersModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A text counts only if the whole of it is a decimal number with a point, apart from blanks
    // around it. Everything else, including values of other JSON types, reads as 0 and does not
    // throw.
    void unitPrice_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("price");

        QTest::newRow("number") << R"({"unit_price":7})" << 7.0;
        QTest::newRow("real") << R"({"unit_price":12.5})" << 12.5;
        QTest::newRow("numeric text") << R"({"unit_price":"12.50"})" << 12.5;
        QTest::newRow("text 7 like number 7") << R"({"unit_price":"7"})" << 7.0;
        QTest::newRow("text with blanks") << R"({"unit_price":" 3.25 "})" << 3.25;
        QTest::newRow("text with exponent") << R"({"unit_price":"1e2"})" << 100.0;
        QTest::newRow("text with sign") << R"({"unit_price":"-4.5"})" << -4.5;
        QTest::newRow("text without leading digit") << R"({"unit_price":".5"})" << 0.5;
        QTest::newRow("missing") << R"({})" << 0.0;
        QTest::newRow("null") << R"({"unit_price":null})" << 0.0;
        QTest::newRow("unparsable text") << R"({"unit_price":"abc"})" << 0.0;
        // The comma is not taken as a decimal sign, and the part before it is not used either: the
        // price is 0, not 12.
        QTest::newRow("comma decimal") << R"({"unit_price":"12,50"})" << 0.0;
        QTest::newRow("empty text") << R"({"unit_price":""})" << 0.0;
        // Reading does not stop at the first odd character; the suffix spoils the whole text, so
        // the result is 0 and not 12.5.
        QTest::newRow("trailing junk") << R"({"unit_price":"12.5TL"})" << 0.0;
        // A boolean is not converted to a number: true gives 0, not 1.
        QTest::newRow("boolean") << R"({"unit_price":true})" << 0.0;
        QTest::newRow("list") << R"({"unit_price":[1]})" << 0.0;
        QTest::newRow("map") << R"({"unit_price":{"amount":1}})" << 0.0;
    }
    void unitPrice() {
        QFETCH(QString, line);
        QFETCH(double, price);
        // The bytes from toUtf8() are a temporary that lives until the end of this statement,
        // which is long enough because parsed() returns a value of its own.
        const OrderItemModel item(parsed(line.toUtf8().constData()));
        // QCOMPARE allows doubles a small relative difference, but that leaves no room at zero:
        // the rows expecting 0 need exactly 0.
        QCOMPARE(item.unitPrice(), price);
    }

    // Unlike abc, the words NaN and Infinity are accepted as numbers, so they come through as such
    // and do not become 0.
    void unitPriceTextNaN() {
        // Such a price cannot go on a receipt; reading it must not hide that as 0.
        QVERIFY(std::isnan(readUnitPrice(parsed(R"({"p":"NaN"})"), "p")));
        QVERIFY(std::isinf(readUnitPrice(parsed(R"({"p":"Infinity"})"), "p")));
    }

    // Texts beyond the range of a double read as the nearest value it has: zero for what
    // is too small, infinity for what is too large, each with the text's sign.
    void decimalTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // 400 digits are more than a double's exponent can cover (about 308 upwards, 324
        // downwards), so these texts leave its range without writing any exponent.
        const QString zeros(400, u'0');
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("plain") << "12.50" << 12.5;
        QTest::newRow("tiny without exponent") << "0." + zeros + "1" << 0.0;
        // The expected value is negative zero, which only the sign check in the test can tell from
        // 0.0.
        QTest::newRow("negative tiny without exponent") << "-0." + zeros + "1" << -0.0;
        QTest::newRow("tiny with exponent") << "1e-400" << 0.0;
        // The value is 10^399, still too large. A negative exponent alone therefore does not mean
        // that the number is too small.
        QTest::newRow("long mantissa, small exponent, huge") << "1" + zeros + "e-1" << inf;
        // 10^400 times 10^-390 is 10^10: the digits alone would overflow, so digits and exponent
        // have to be weighed together.
        QTest::newRow("long mantissa, exponent brings it in range")
            << "1" + zeros + "e-390" << 1e10;
        // The 1 stands at the 401st decimal place, and 10^-401 times 10^400 is 0.1. The digits
        // alone would have become zero.
        QTest::newRow("long fraction, exponent brings it in range")
            << "0." + zeros + "1e400" << 0.1;
        QTest::newRow("long mantissa, huge") << "12" + zeros << inf;
        QTest::newRow("negative long mantissa, huge") << "-12" + zeros + ".5" << -inf;
        QTest::newRow("huge exponent") << "1e400" << inf;
        QTest::newRow("negative, huge exponent") << "-1e400" << -inf;
        // The exponent itself does not fit a 64-bit integer. It must still count as huge and not
        // wrap round or make the text unreadable.
        QTest::newRow("exponent beyond 64 bits") << "2e99999999999999999999" << inf;
        QTest::newRow("negative exponent beyond 64 bits") << "2e-99999999999999999999" << 0.0;
        // The smallest positive double there is: it must survive and not be treated as too small.
        QTest::newRow("smallest subnormal") << "5e-324" << 5e-324;
        // Zero stays zero whatever the exponent, so a large exponent must not lead to infinity
        // before the digits are looked at.
        QTest::newRow("zero with a huge exponent") << "0.0e99999" << 0.0;
    }
    void decimalTexts() {
        QFETCH(QString, text);
        QFETCH(double, value);
        const std::optional<double> read = parseDecimalText(text);
        QVERIFY(read);
        // Compares exactly, since a tolerance would blur the limits tested here. The sign is
        // checked separately because -0.0 == 0.0 is true.
        QVERIFY2(*read == value && std::signbit(*read) == std::signbit(value),
                 qPrintable(QString::number(*read)));
    }

    // A product keeps its price under another key, but the same reader handles it, so a text price
    // works there too.
    void productPriceUsesSameRule() {
        const Json product = parsed(R"({"id":3,"price":"19.90"})");
        QCOMPARE(readUnitPrice(product, "price"), 19.9);
    }

    void totals_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("lines");

        QTest::newRow("no items") << R"({"id":1})" << 0.0 << "₺0" << 0;
        QTest::newRow("items null") << R"({"id":1,"items":null})" << 0.0 << "₺0" << 0;
        // A map in place of the list counts as no items; its values are not taken for lines.
        QTest::newRow("items not a list") << R"({"id":1,"items":{"a":1}})" << 0.0 << "₺0" << 0;
        QTest::newRow("empty items") << R"({"id":1,"items":[]})" << 0.0 << "₺0" << 0;
        // Without a quantity the line counts as one: 1 x 12.50 = 12.5, which is shown as ₺13
        // because halves round up.
        QTest::newRow("missing quantity counts once")
            << R"({"id":1,"items":[{"unit_price":"12.50"}]})" << 12.5 << "₺13" << 1;
        // The text and the number add up alike: 2 x 12.50 + 1 x 7 = 32.
        QTest::newRow("text and number")
            << R"({"id":1,"items":[{"quantity":2,"unit_price":"12.50"},{"quantity":1,"unit_price":7}]})"
            << 32.0 << "₺32" << 2;
        // Only the last line has a usable price, so the total is 4. The other three still count as
        // lines, which keeps itemCount() at 4.
        QTest::newRow("unpriced lines add nothing")
            << R"({"id":1,"items":[{"quantity":3,"unit_price":null},{"quantity":2},{"quantity":1,"unit_price":"x"},{"quantity":1,"unit_price":4}]})"
            << 4.0 << "₺4" << 4;
        QTest::newRow("card example")
            << R"({"id":1,"items":[{"quantity":2,"unit_price":12.5},{"quantity":1,"unit_price":5}]})"
            << 30.0 << "₺30" << 2;
        QTest::newRow("half rounds up")
            << R"({"id":1,"items":[{"quantity":1,"unit_price":2.5}]})" << 2.5 << "₺3" << 1;
        QTest::newRow("below half rounds down")
            << R"({"id":1,"items":[{"quantity":1,"unit_price":"123.4"}]})" << 123.4 << "₺123" << 1;
        // Unlike an id in the user model, a quantity sent as the real 2.0 is accepted and read as
        // 2.
        QTest::newRow("whole real quantity")
            << R"({"id":1,"items":[{"quantity":2.0,"unit_price":3}]})" << 6.0 << "₺6" << 1;
        QTest::newRow("numeric text quantity reads as its number")
            << R"({"id":1,"items":[{"quantity":"3","unit_price":3}]})" << 9.0 << "₺9" << 1;
    }
    void totals() {
        QFETCH(QString, order);
        QFETCH(double, total);
        QFETCH(QString, shown);
        QFETCH(int, lines);
        const Json map = parsed(order.toUtf8().constData());
        const OrderModel model(map);
        QCOMPARE(model.total(), total);
        // The free function works on the raw map and has to agree with the model, so a change to
        // the summing rule must reach both.
        QCOMPARE(orderTotal(map), total);
        QCOMPARE(formatMoney(model.total()), shown);
        QCOMPARE(model.itemCount(), lines);
        QCOMPARE(model.items().size(), lines);
    }

    // 3 x 2.25 = 6.75 is shown as ₺7, while the unit price alone is shown as ₺2. Multiplying the
    // rounded price would have given ₺6, so rounding must wait until the amount is shown.
    void lineTotals() {
        const OrderItemModel line(parsed(R"({"id":9,"quantity":3,"unit_price":"2.25"})"));
        QCOMPARE(line.lineTotal(), 6.75);
        QCOMPARE(formatMoney(line.lineTotal()), QStringLiteral("₺7"));
        QCOMPARE(formatMoney(line.unitPrice()), QStringLiteral("₺2"));
    }

    void money_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("twoDecimals");

        QTest::newRow("zero") << 0.0 << "₺0"
                              << "₺0.00";
        QTest::newRow("half") << 0.5 << "₺1"
                              << "₺0.50";
        QTest::newRow("one and a half") << 1.5 << "₺2"
                                        << "₺1.50";
        // Rounding to even, the default of many number formatters, would give ₺2 here. The row
        // above cannot tell the two rules apart, as 1.5 gives 2 under both.
        QTest::newRow("two and a half away from zero, not to even") << 2.5 << "₺3"
                                                                    << "₺2.50";
        // The minus sign stands after the currency sign, and the half moves away from zero to -3,
        // not up to -2.
        QTest::newRow("negative half away from zero") << -2.5 << "₺-3"
                                                      << "₺-2.50";
        QTest::newRow("just below half") << 2.49 << "₺2"
                                         << "₺2.49";
        // An amount that rounds to zero loses its minus sign. With two decimals it is still -0.40,
        // so there the sign stays.
        QTest::newRow("small negative is zero") << -0.4 << "₺0"
                                                << "₺-0.40";
        QTest::newRow("no thousands separator") << 1234567.0 << "₺1234567"
                                                << "₺1234567.00";
        QTest::newRow("thirty-two") << 32.0 << "₺32"
                                    << "₺32.00";
        // Here both forms round to zero, so neither may show ₺-0 or ₺-0.00.
        QTest::newRow("sub-cent to zero") << -0.001 << "₺0"
                                          << "₺0.00";
    }
    void money() {
        QFETCH(double, amount);
        QFETCH(QString, whole);
        QFETCH(QString, twoDecimals);
        QCOMPARE(formatMoney(amount), whole);
        QCOMPARE(formatMoneyTwoDecimals(amount), twoDecimals);
    }

    // The amount is shown with the digits it was sent with, without rounding: 12.50 keeps its last
    // zero, and 7 and 7.0 stay distinct.
    void moneyAsReceived() {
        const Json product = parsed(R"({"a":"12.50","b":7,"c":7.0})");
        QCOMPARE(formatMoneyAsReceived(product["a"]), QStringLiteral("₺12.50"));
        QCOMPARE(formatMoneyAsReceived(product["b"]), QStringLiteral("₺7"));
        QCOMPARE(formatMoneyAsReceived(product["c"]), QStringLiteral("₺7.0"));
    }

    // An order holding nothing but an id is still usable. Its missing status reads as pending,
    // which makes it open; absent times are empty texts, while an absent table, user or name is an
    // empty optional.
    void orderDefaults() {
        const OrderModel order(parsed(R"({"id":5})"));
        QCOMPARE(order.id(), std::optional<qint64>(5));
        QVERIFY(!order.tableId());
        QVERIFY(!order.table());
        QVERIFY(!order.tableName());
        QVERIFY(!order.tableCategory());
        QCOMPARE(order.status(), QStringLiteral("pending"));
        QVERIFY(order.isOpen());
        QVERIFY(order.items().isEmpty());
        QVERIFY(!order.user());
        QVERIFY(!order.userName());
        QCOMPARE(order.createdAt(), QString());
        QCOMPARE(order.updatedAt(), QString());
        QCOMPARE(order.total(), 0.0);
    }

    void orderFields() {
        const OrderModel order(parsed(
            R"({"id":5,"table_id":12,"table":{"name":"Bahçe 3","number":3,"category":{"name":"Bahçe"}},
            "status":"served","user":{"name":"Ayşe"},"created_at":"2024-05-01T10:00:00Z","updated_at":"2024-05-01T10:05:00Z",
            "items":[{"id":1,"product_id":4,"product":{"name":"Çay"},"quantity":2,"unit_price":"12.50","status":"ready","notes":"şekersiz"}]})"));
        QCOMPARE(order.tableId(), std::optional<qint64>(12));
        QCOMPARE(order.tableName(), std::optional<QString>(QStringLiteral("Bahçe 3")));
        QCOMPARE(order.tableNumber(), std::optional<qint64>(3));
        QVERIFY(order.tableCategory());
        QCOMPARE(order.userName(), std::optional<QString>(QStringLiteral("Ayşe")));
        QCOMPARE(order.createdAt(), QStringLiteral("2024-05-01T10:00:00Z"));
        QCOMPARE(order.updatedAt(), QStringLiteral("2024-05-01T10:05:00Z"));
        // Keeps the lines in a local variable, because the reference taken from it below is valid
        // only as long as they exist.
        const auto lines = order.items();
        QCOMPARE(lines.size(), 1);
        const OrderItemModel& line = lines.first();
        QCOMPARE(line.id(), std::optional<qint64>(1));
        QCOMPARE(line.productId(), std::optional<qint64>(4));
        QCOMPARE(line.productName(), std::optional<QString>(QStringLiteral("Çay")));
        QCOMPARE(line.quantity(), 2);
        QCOMPARE(line.notes(), std::optional<QString>(QStringLiteral("şekersiz")));
        // The line's status is ready, and that already counts as done.
        QVERIFY(line.isDone());
        // The map is handed on as it came.
        QCOMPARE(order.json()["items"][0]["unit_price"].get<std::string>(), std::string("12.50"));
    }

    // A null is treated like a missing key. The quantity falls back to 1 and the price to 0, but
    // the status stays empty: a line gets no default word as an order does, and without one it is
    // not done.
    void itemDefaults() {
        const OrderItemModel line(parsed(R"({"product":null,"notes":null})"));
        QVERIFY(!line.id());
        QVERIFY(!line.productId());
        QVERIFY(!line.product());
        QVERIFY(!line.productName());
        QVERIFY(!line.name());
        QCOMPARE(line.quantity(), 1);
        QCOMPARE(line.unitPrice(), 0.0);
        QVERIFY(!line.status());
        QVERIFY(!line.notes());
        QVERIFY(!line.isDone());
    }

    void statusWords_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("label");
        QTest::addColumn<StatusRole>("colour");

        // The JSON of an order with that status, the status read, open, label, colour role.
        const auto row = [](const char* name, const char* order, const char* status, bool open,
                            const char* label, QColor ColourRoles::*role) {
            QTest::newRow(name) << QString::fromUtf8(order) << QString::fromUtf8(status) << open
                                << QString::fromUtf8(label) << StatusRole{role};
        };
        row("missing", R"({"id":1})", "pending", true, "Bekliyor", &ColourRoles::warning);
        row("null", R"({"id":1,"status":null})", "pending", true, "Bekliyor",
            &ColourRoles::warning);
        row("pending", R"({"id":1,"status":"pending"})", "pending", true, "Bekliyor",
            &ColourRoles::warning);
        row("confirmed", R"({"id":1,"status":"confirmed"})", "confirmed", true, "Onaylandı",
            &ColourRoles::info);
        row("preparing", R"({"id":1,"status":"preparing"})", "preparing", true, "Hazırlanıyor",
            &ColourRoles::warningAmber);
        row("ready", R"({"id":1,"status":"ready"})", "ready", true, "Hazır", &ColourRoles::success);
        // A served order is still open. Among these rows only closed and cancelled end an order.
        row("served", R"({"id":1,"status":"served"})", "served", true, "Servis Edildi",
            &ColourRoles::mutedText);
        row("closed", R"({"id":1,"status":"closed"})", "closed", false, "Tamamlandı",
            &ColourRoles::mutedText);
        row("cancelled", R"({"id":1,"status":"cancelled"})", "cancelled", false, "İptal",
            &ColourRoles::danger);
        // A word that is not in the list is kept as it came: it serves as its own label, takes the
        // muted colour and leaves the order open, so it does not vanish from view as a finished
        // one.
        row("unlisted word", R"({"id":1,"status":"on_hold"})", "on_hold", true, "on_hold",
            &ColourRoles::mutedText);
        // Status words are matched with their case, so CLOSED is an unlisted word and does not
        // close the order.
        row("capitals are another word", R"({"id":1,"status":"CLOSED"})", "CLOSED", true, "CLOSED",
            &ColourRoles::mutedText);
    }
    void statusWords() {
        QFETCH(QString, order);
        QFETCH(QString, status);
        QFETCH(bool, open);
        QFETCH(QString, label);
        QFETCH(StatusRole, colour);
        const OrderModel model(parsed(order.toUtf8().constData()));
        QCOMPARE(model.status(), status);
        QCOMPARE(model.isOpen(), open);
        QCOMPARE(orderStatusLabel(model.status()), label);
        // The role is looked up in the colours in force at this moment, the same source that
        // orderStatusColor has to draw from.
        QCOMPARE(orderStatusColor(model.status()), AppTheme::colours().*colour.role);
    }

    // The bodies are compared as bytes, so the order of the keys and the absence of blanks count
    // as well as the values.
    void requestBodies() {
        QCOMPARE(json::dump(OrderStatusRequest{OrderStatus::preparing}.toJson()),
                 QByteArray(R"({"status":"preparing"})"));
        // With only a product given, the quantity is still written, as 1.
        QCOMPARE(json::dump(OrderItemRequest{42}.toJson()),
                 QByteArray(R"({"product_id":42,"quantity":1})"));
        QCOMPARE(json::dump(OrderItemQuantityRequest{3}.toJson()), QByteArray(R"({"quantity":3})"));
        // Unset receipt fields are left out of the body altogether, not written as null.
        QCOMPARE(
            json::dump(CashCloseRequest{PaymentMethod::card, std::nullopt, std::nullopt}.toJson()),
            QByteArray(R"({"payment_method":"card"})"));
        // The receipt number is a text, so 0042 keeps its leading zeros; sent as a number it would
        // become 42.
        QCOMPARE(
            json::dump(CashCloseRequest{PaymentMethod::cash, QStringLiteral("0042"),
                                        QStringLiteral("success")}
                           .toJson()),
            QByteArray(
                R"({"payment_method":"cash","fiscal_receipt_no":"0042","fiscal_status":"success"})"));
    }
};

// Runs with a QCoreApplication and so needs no display. The colours compared above are plain
// QColor values, which do not depend on a GUI application.
QTEST_GUILESS_MAIN(TestOrdersModel)
#include "tst_orders_model.moc"

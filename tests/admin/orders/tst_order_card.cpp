/*
 * Builds order cards from small JSON orders and compares what their labels say, and the colour of
 * the status, with a table of expected values. The rows cover missing tables, categories,
 * quantities and prices, along with the rounding of totals. A second case sends mouse and keyboard
 * events to a card and counts how often its callback runs. The application fixture is created
 * before each case and dropped after it, and the cards live on the stack, so they are gone before
 * the fixture is.
 */
#include <QtTest>

#include <QLabel>

#include "app_fixture.h"
#include "core/models/order_model.h"
#include "features/admin/orders/presentation/order_card.h"
#include "finders.h"

// The order card of the administrator's lists: title, category chip, line count, total,
// status pill, and the tap.
class TestOrderCard : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

private Q_SLOTS:
    // The fixture runs in English on purpose: the expected texts are Turkish, so a card that
    // followed the interface language would fail.
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("en")); }
    void cleanup() { f.reset(); }

    void shows_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QRgb>("colour");
        // The card's texts are fixed Turkish ones, whatever the interface language.
        QTest::newRow("no table, no items, no status") << R"({"id":1})"
                                                       << "Masa ?"
                                                       << "<none>"
                                                       << "0 ürün"
                                                       << "₺0"
                                                       << "Bekliyor" << 0xFFFF9800u;
        QTest::newRow("table without a name")
            << R"({"id":1,"table":{"id":3},"status":"pending","items":[]})"
            << "Masa ?"
            << "<none>"
            << "0 ürün"
            << "₺0"
            << "Bekliyor" << 0xFFFF9800u;
        QTest::newRow("category without a name")
            << R"({"id":1,"table":{"name":"Masa 4","category":{"id":2}},"status":"confirmed"})"
            << "Masa 4"
            << ""
            << "0 ürün"
            << "₺0"
            << "Onaylandı" << 0xFF2196F3u;
        // 2 × 12.5 + 1 × 5 = 30. The count is 2, for two lines, and not 3 for the units in them.
        QTest::newRow("lines, not units")
            << R"({"id":1,"table":{"name":"Bahçe 1","category":{"name":"Bahçe"}},"status":"preparing","items":[{"quantity":2,"unit_price":12.5},{"quantity":1,"unit_price":5}]})"
            << "Bahçe 1"
            << "Bahçe"
            << "2 ürün"
            << "₺30"
            << "Hazırlanıyor" << 0xFFF59E0Bu;
        // Prices may come as text or as numbers, even within one order: 2 × "12.50" + 1 × 7 = 32.
        // A null category gives no chip.
        QTest::newRow("text and number prices")
            << R"({"id":1,"table":{"name":"Masa 1","category":null},"status":"ready","items":[{"quantity":2,"unit_price":"12.50"},{"quantity":1,"unit_price":7}]})"
            << "Masa 1"
            << "<none>"
            << "2 ürün"
            << "₺32"
            << "Hazır" << 0xFF10B981u;
        QTest::newRow("missing quantity counts once, halves round up")
            << R"({"id":1,"status":"served","items":[{"unit_price":"12.50"}]})"
            << "Masa ?"
            << "<none>"
            << "1 ürün"
            << "₺13"
            << "Servis Edildi" << 0xFF9E9E9Eu;
        // A null, an unreadable and a missing price are each worth 0, but their lines still count,
        // so the card says 3 products and ₺0.
        QTest::newRow("unreadable prices add nothing")
            << R"({"id":1,"status":"closed","items":[{"quantity":3,"unit_price":null},{"quantity":1,"unit_price":"abc"},{"quantity":2}]})"
            << "Masa ?"
            << "<none>"
            << "3 ürün"
            << "₺0"
            << "Tamamlandı" << 0xFF9E9E9Eu;
        // Rounding to the nearest even number would give 2 here; the expected 3 pins halves to
        // going up.
        QTest::newRow("2.5 shows as 3")
            << R"({"id":1,"status":"cancelled","items":[{"unit_price":2.5}]})"
            << "Masa ?"
            << "<none>"
            << "1 ürün"
            << "₺3"
            << "İptal" << 0xFFF44336u;
        // A status word the card does not know is shown as it is, in the same grey as served and
        // closed orders.
        QTest::newRow("123.4 shows as 123")
            << R"({"id":1,"status":"on_hold","items":[{"unit_price":"123.4"}]})"
            << "Masa ?"
            << "<none>"
            << "1 ürün"
            << "₺123"
            << "on_hold" << 0xFF9E9E9Eu;
    }
    void shows() {
        QFETCH(QString, order);
        QFETCH(QString, title);
        QFETCH(QString, chip);
        QFETCH(QString, count);
        QFETCH(QString, total);
        QFETCH(QString, status);
        QFETCH(QRgb, colour);
        OrderCard card(Json::parse(order.toStdString()), nullptr);
        QCOMPARE(testing::labelText(&card, "orderCardTitle"), title);
        QCOMPARE(testing::labelText(&card, "orderCardCategoryChip"), chip);
        QCOMPARE(testing::labelText(&card, "orderCardItemCount"), count);
        QCOMPARE(testing::labelText(&card, "orderCardTotal"), total);
        QCOMPARE(testing::labelText(&card, "orderCardStatus"), status);
        // Asks for the label and colour directly as well, so a wrong pill can be traced either to
        // the lookup or to the card. The style sheet is searched for the colour's #rrggbb form,
        // which is what name() gives.
        const StatusInfo info = OrderCard::_getStatusInfo(orderStatus(card.order()));
        QCOMPARE(info.label, status);
        QCOMPARE(info.color, QColor::fromRgba(colour));
        QVERIFY(card.findChild<QLabel*>(QStringLiteral("orderCardStatus"))
                    ->styleSheet()
                    .contains(info.color.name()));
    }

    // The card is sized 400 by 72, so (200, 36) is its middle and (600, 300) lies outside. The
    // counter is compared after each gesture, because a later tap could hide a missing or doubled
    // earlier one.
    void tapRunsTheCallback() {
        int taps = 0;
        OrderCard card(Json::parse(R"({"id":1})"), [&taps] { ++taps; });
        card.resize(400, 72);
        card.show();
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(200, 36));
        QCOMPARE(taps, 1);
        // Also a tap on a label of the card.
        QTest::mouseClick(card.findChild<QLabel*>(QStringLiteral("orderCardTitle")),
                          Qt::LeftButton);
        QCOMPARE(taps, 2);
        // Pressed on the card but let go outside it: no tap.
        QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(200, 36));
        QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(600, 300));
        QCOMPARE(taps, 2);
        // Return on the card counts as a tap, so it can be used from the keyboard.
        QTest::keyClick(&card, Qt::Key_Return);
        QCOMPARE(taps, 3);
    }
};

// Widgets need a full QApplication, which this form of the macro creates.
QTEST_MAIN(TestOrderCard)
#include "tst_order_card.moc"

/*
 * Drives the waiter's home screen as real widgets against an in-process backend and checks both
 * sides: what the labels, cards and sheets show, and which requests reached the server. A test
 * first prepares the backend, by a canned answer or by editing its store, then loads the screen
 * with open() and moves on through tapTable() and openPicker(). Work that ends after an answer is
 * awaited with the QTRY macros, since clicks return before the network does. The fixture in `f` is
 * shared by the helpers and is replaced for every test, but the snack bar list and the client's
 * timeouts are static, so tests that depend on them clear or restore them themselves.
 */
#include <QtTest>

#include <QPointer>

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>

#include "app_fixture.h"
#include "await.h"
#include "core/constants/constants.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/services/locale_service.h"
#include "data_rows.h"
#include "devserver/orders_logic.h"
#include "features/waiter/presentation/screens/waiter_home_screen.h"
#include "features/waiter/presentation/widgets/waiter_product_picker.h"
#include "features/waiter/presentation/widgets/waiter_table_sheet.h"
#include "floor_test_helpers.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "ui/bottom_sheet.h"
#include "ui/dialog.h"
#include "ui/network_image.h"
#include "ui/widgets.h"

using namespace floortest;
using devserver::Fault;

// The waiter's home at "/waiter" against the in-process backend: the table grid with its
// filter, the table sheet, the product picker and the bill, and what every action sends.
class TestWaiterScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    // Names the state of the page by the widgets found in it. The order of the checks counts: a
    // progress circle anywhere in the current page reads as "loading" before anything else is
    // looked at, and "tables" is merely what is left when no other sign is found. findChild
    // ignores visibility, so a hidden circle would count too.
    static QString page(WaiterHomeScreen* screen) {
        auto* body = screen->findChild<QStackedWidget*>(QStringLiteral("waiterBody"));
        QWidget* current = body ? body->currentWidget() : nullptr;
        if (!current) return QStringLiteral("<no body>");
        if (current->findChild<ProgressCircle*>()) return QStringLiteral("loading");
        if (current->findChild<QPushButton*>(QStringLiteral("retryButton")))
            return QStringLiteral("error");
        if (current->findChild<QLabel*>(QStringLiteral("noTablesYetText")))
            return QStringLiteral("noTables");
        // The text for an empty category is searched in the current page of the inner stack alone.
        // A search over the whole stack could find it on a page that is not shown and report an
        // empty category while tables are in view.
        auto* area = current->findChild<QStackedWidget*>();
        if (area &&
            area->currentWidget()->findChild<QLabel*>(QStringLiteral("noCategoryTablesText")))
            return QStringLiteral("noCategoryTables");
        return QStringLiteral("tables");
    }

    // Goes to the waiter's route and waits up to five seconds for the first load. The result is
    // null when the route gives another kind of screen, which is why callers verify it. A load
    // that takes longer only warns, so the test then fails at its own comparison. Canned answers
    // for the first load have to be set before this call.
    [[nodiscard]] WaiterHomeScreen* open() {
        auto* screen = qobject_cast<WaiterHomeScreen*>(f->go(QStringLiteral("/waiter")));
        if (screen && !QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000))
            qWarning("the waiter's screen is still loading");
        return screen;
    }

    // Gives the cards that exist now, in the order of the layout. On a long floor these are only
    // the rows built so far, so a test that wants every table has to call scrollToEnd() first.
    static QList<TintedCard*> tableCards(WaiterHomeScreen* screen) {
        return inLayoutOrder<TintedCard>(screen, QStringLiteral("tableCard"));
    }

    // The titles of the cards built so far, in the order of the layout. It stands outside the
    // slots section and takes an argument, so Qt Test does not run it as a test, although a slot
    // further down has the same name.
    static QStringList tableTitles(WaiterHomeScreen* screen) {
        return titlesOfCards(screen, QStringLiteral("tableCard"),
                             QStringLiteral("tableTitleLabel"));
    }

    // Finds the card by the id in its "tableId" property and not by its title, as titles may
    // repeat or be missing. A table whose row has not been built yet has no card to find.
    static TintedCard* cardOfTable(WaiterHomeScreen* screen, qint64 id) {
        return cardWithId(screen, QStringLiteral("tableCard"), "tableId", id);
    }

    // To the end as a person would: down, and again while more rows come in below.
    static void scrollToEnd(QScrollArea* area) {
        // No widget count equals -1, so the first pass cannot end the loop: at least one more pass
        // compares against a real count.
        int built = -1;
        // The limit keeps a grid that grows without end from hanging the test. When it is reached
        // the loop just stops, and the caller's comparison of the titles shows what is missing.
        for (int guard = 0; guard < 100; ++guard) {
            // New rows change the scroll range only once their layout has run, so the pending
            // layout requests are delivered before the bar is read. Otherwise the old maximum
            // could pass for the end.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            QScrollBar* bar = area->verticalScrollBar();
            const int now = int(area->widget()->findChildren<QWidget*>().size());
            // Being at the bottom is not enough, because arriving there may have started more
            // rows. With counts of 40, 60 and 60 on three passes, the second pass sees 60 against
            // 40 and goes on, and the third sees no growth and stops.
            if (bar->value() >= bar->maximum() && now == built) break;
            built = now;
            bar->setValue(bar->maximum());
        }
    }

    // Push buttons count as chips only when they carry the "chip" property. The chosen one gets a
    // star, so a single list comparison covers the texts, the order and the choice, as in "Bahçe
    // (2)*".
    static QStringList chipTexts(WaiterHomeScreen* screen) {
        QStringList texts;
        for (QPushButton* chip : inLayoutOrder<QPushButton>(screen, QString()))
            if (chip->property("chip").toBool())
                texts << chip->text() + (chip->isChecked() ? QStringLiteral("*") : "");
        return texts;
    }

    // Matches the start of the text, since a chip ends with a count that depends on the data:
    // "Bahçe" finds "Bahçe (2)". Pending events run first and hidden chips are skipped, so that
    // the result belongs to the row as it is drawn now. Null when nothing fits.
    static QPushButton* chip(WaiterHomeScreen* screen, const QString& startsWith) {
        QCoreApplication::processEvents();
        for (QPushButton* chip : screen->findChildren<QPushButton*>())
            if (chip->property("chip").toBool() && chip->isVisible() &&
                chip->text().startsWith(startsWith))
                return chip;
        return nullptr;
    }

    // Finds an open sheet by the type of its content. Content can still be in the widget tree
    // after its sheet was closed, so the holder is asked as well; without that check a sheet on
    // its way out would be taken for an open one. Tests use the null result to show that no such
    // sheet is open.
    template <typename T>
    [[nodiscard]] T* openSheet() {
        QCoreApplication::processEvents();
        for (T* sheet : f->root()->findChildren<T*>()) {
            BottomSheet* holder = BottomSheet::of(sheet);
            if (holder && !holder->isClosed()) return sheet;
        }
        return nullptr;
    }

    // Clicks the middle of the card as a person would, so the card's own handling of taps is part
    // of the test. Null means that the table has no card or that the tap opened nothing. The sheet
    // returned is whichever table sheet is open; its table is not compared with the id.
    [[nodiscard]] WaiterTableSheet* tapTable(WaiterHomeScreen* screen, qint64 id) {
        TintedCard* card = cardOfTable(screen, id);
        if (!card) return nullptr;
        QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
        return openSheet<WaiterTableSheet>();
    }

    // Works only for a table with an open order, because the sheet of an empty table has no button
    // for adding and removing products. For such a table the result is null, as it is when the
    // picker does not open.
    [[nodiscard]] WaiterProductPicker* openPicker(WaiterHomeScreen* screen, qint64 tableId) {
        WaiterTableSheet* sheet = tapTable(screen, tableId);
        if (!sheet) return nullptr;
        auto* button = sheet->findChild<QPushButton*>(QStringLiteral("addRemoveProductsButton"));
        if (!button) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        return openSheet<WaiterProductPicker>();
    }

    // The index is the position of the tab counted from zero, not the id of a category: with the
    // seeded data 1 is "Ana Yemekler" and 4 is "İçecekler".
    static void showCategory(WaiterProductPicker* picker, int index) {
        picker->findChild<QTabBar*>(QStringLiteral("categoryTabBar"))->setCurrentIndex(index);
        QCoreApplication::processEvents();
    }

    // Only a visible card counts, so a product of another category is not found until
    // showCategory() has turned to its tab. Call it again after each change instead of keeping the
    // pointer, because the picker is drawn again from the reloaded order.
    static QWidget* productCard(WaiterProductPicker* picker, qint64 productId) {
        for (QWidget* card : picker->findChildren<QWidget*>(QStringLiteral("productCard")))
            if (card->isVisible() && card->property("productId").toLongLong() == productId)
                return card;
        return nullptr;
    }

    // No change of the picker is out: every stepper and card takes taps again.
    static bool settled(WaiterProductPicker* picker) {
        // A widget without the "busy" property gives an invalid value that reads as false, so the
        // walk can cover every child without knowing which of them have the property.
        for (QWidget* widget : picker->findChildren<QWidget*>())
            if (widget->isVisible() && widget->property("busy").toBool()) return false;
        return true;
    }

    // Counts loads by their request for the tables, which is one of the five requests of a load. A
    // request is in the log before it is answered, so a load shows here as soon as it has been
    // sent. Tests compare the number before and after an action.
    int loads() const { return int(f->server.requests("GET", QStringLiteral("/tables")).size()); }

    // Puts a canned 200 answer with the records under the given key in place of the backend's own.
    // It stays in force for later reloads too, until clearFaults() takes it away, so changes that
    // the backend makes in its store do not show in that list meanwhile.
    void answer(const char* path, const char* key, const Json& records) {
        Json body = Json::object();
        body[key] = records;
        f->server.injectFault("GET", QString::fromLatin1(path), Fault::withStatus(200, body));
    }

    // The orders answer, added to the answers injected before.
    void answerOrdersKeepingOthers(const Json& orders) {
        Json body = Json::object();
        body["orders"] = orders;
        // The path is given without its query: the screen asks for "/orders?active=true" and still
        // gets this answer.
        f->server.injectFault("GET", QStringLiteral("/orders"), Fault::withStatus(200, body));
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. The new fixture brings its
    // own backend, so edits of the store, injected answers and the request log do not reach the
    // next row. Signing in comes before any test opens the waiter's route.
    void init() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("waiter"));
    }
    // Runs after a failed test as well, where a QVERIFY has left the function early, so the
    // fixture is torn down in both cases.
    void cleanup() { f.reset(); }

    // Shows that the lists are asked for side by side and that the page waits for the last of
    // them.
    void loadsTheFiveListsTogether() {
        // The tables answer late: the other four requests are out before it comes.
        f->server.injectFault("GET", QStringLiteral("/tables"), Fault::heldAnswer());
        auto* screen = qobject_cast<WaiterHomeScreen*>(f->go(QStringLiteral("/waiter")));
        QVERIFY(screen);
        QCOMPARE(page(screen), QStringLiteral("loading"));
        // The tables are still unanswered here. If the other lists waited for them, the count
        // would stay below five and this wait would run out.
        QTRY_COMPARE(f->server.requests().size(), 5);
        QStringList paths;
        for (const auto& r : f->server.requests()) paths << r.path;
        // Requests sent together may arrive in any order, so the paths are sorted before they are
        // compared. "/table-categories" comes before "/tables" because the hyphen sorts before the
        // letter s.
        paths.sort();
        QCOMPARE(paths, (QStringList{"/categories", "/orders?active=true", "/products",
                                     "/table-categories", "/tables"}));
        // Status 0 marks a request that has had no answer yet, which confirms that the hold was
        // still on when the five requests were counted.
        QCOMPARE(f->server.lastRequest("GET", QStringLiteral("/tables"))->status, 0);
        QCOMPARE(page(screen), QStringLiteral("loading"));
        f->server.releaseHeldAnswers();
        QTRY_COMPARE(page(screen), QStringLiteral("tables"));
        QCOMPARE(labelText(screen, QStringLiteral("appBarTitle")), QStringLiteral("Garson Paneli"));
    }

    void tableCardsShowTheirOpenOrder() {
        auto* screen = open();
        QVERIFY(screen);
        QCOMPARE(tableTitles(screen), (QStringList{"Masa 1", "Masa 2", "Masa 3", "Masa 4", "Masa 5",
                                                   "Bahçe 1", "Bahçe 2", "Teras 1", "Bar"}));
        // Table 1: pending, 2 lines, 2 x 280.00 + 2 x 25.
        TintedCard* one = cardOfTable(screen, 1);
        QVERIFY(one);
        // The tint is the green of the "ready" badge with an alpha of 26 out of 255, about a
        // tenth. It marks a table with an open order whatever the status: this order is pending.
        QCOMPARE(one->tint(), QColor(0x10, 0xB9, 0x81, 26));
        QVERIFY(one->findChild<PillLabel*>(QStringLiteral("orderStatusBadge")));
        QCOMPARE(one->findChild<PillLabel*>(QStringLiteral("orderStatusBadge"))->text(),
                 QStringLiteral("Bekliyor"));
        QCOMPARE(labelText(one, QStringLiteral("tableStateLabel")), QStringLiteral("2 ürün"));
        QCOMPARE(labelText(one, QStringLiteral("tableTotalLabel")), QStringLiteral("₺610"));
        // Table 5: ready, 320.0 + 3 x "12.50" = 357.5, shown whole.
        TintedCard* five = cardOfTable(screen, 5);
        QVERIFY(five);
        auto* ready = five->findChild<PillLabel*>(QStringLiteral("orderStatusBadge"));
        QVERIFY(ready);
        QCOMPARE(ready->text(), QStringLiteral("HAZIR!"));
        QCOMPARE(ready->fillColor(), QColor(0x10, 0xB9, 0x81, 200));
        QCOMPARE(ready->foregroundColor(), QColor(Qt::white));
        // The sum of 357.5 is rounded and not cut off, which would give ₺357.
        QCOMPARE(labelText(five, QStringLiteral("tableTotalLabel")), QStringLiteral("₺358"));
        // Table 3's order is closed and table 4's cancelled: both are empty.
        for (qint64 id : {3, 4, 9}) {
            TintedCard* empty = cardOfTable(screen, id);
            QVERIFY(empty);
            // Any pill label at all would be wrong here, so the search goes by type and gives no
            // object name.
            QVERIFY(!empty->findChild<PillLabel*>());
            QVERIFY(!empty->findChild<QLabel*>(QStringLiteral("tableTotalLabel")));
            QCOMPARE(labelText(empty, QStringLiteral("tableStateLabel")), QStringLiteral("Boş"));
            QVERIFY(!empty->property("hasOpenOrder").toBool());
        }
    }

    // Each row gives a status, the badge's text, its colour as ARGB and whether the badge is
    // filled. Only "ready" is filled, so that it stands out among the others.
    void statusBadges_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<bool>("filled");
        QTest::newRow("pending") << "pending"
                                 << "Bekliyor" << QRgb(0xFFFF9800) << false;
        QTest::newRow("confirmed") << "confirmed"
                                   << "Onaylandı" << QRgb(0xFF2196F3) << false;
        QTest::newRow("preparing") << "preparing"
                                   << "Hazırlanıyor" << QRgb(0xFFF59E0B) << false;
        QTest::newRow("ready") << "ready"
                               << "HAZIR!" << QRgb(0xFF10B981) << true;
        QTest::newRow("served") << "served"
                                << "Servis Edildi" << QRgb(0xFF9E9E9E) << false;
        // A status the app does not know is shown as the word itself, in the same grey as
        // "served", and the order still counts as open.
        QTest::newRow("another word") << "on_hold"
                                      << "on_hold" << QRgb(0xFF9E9E9E) << false;
        // The empty text is not sent as a status: the test leaves the key out of the order, so
        // this row covers a missing status.
        QTest::newRow("no status reads as pending") << ""
                                                    << "Bekliyor" << QRgb(0xFFFF9800) << false;
    }
    void statusBadges() {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(QRgb, color);
        QFETCH(bool, filled);
        // An order without lines is enough, since the badge depends on the order and its status
        // and not on what was ordered.
        Json order = parse(R"({"id":1,"table_id":1,"items":[]})");
        if (!status.isEmpty()) order["status"] = status.toStdString();
        answerOrders(f->server, Json::array({order}));
        auto* screen = open();
        QVERIFY(screen);
        QVERIFY(cardOfTable(screen, 1));
        auto* badge =
            cardOfTable(screen, 1)->findChild<PillLabel*>(QStringLiteral("orderStatusBadge"));
        QVERIFY(badge);
        QCOMPARE(badge->text(), text);
        QCOMPARE(badge->borderColor(), QColor::fromRgba(color));
        QColor fill = QColor::fromRgba(color);
        // The fill has the badge's colour with an alpha of 200 when filled and 50 otherwise. For
        // "pending" that is the orange of the border at about a fifth of its strength.
        fill.setAlpha(filled ? 200 : 50);
        QCOMPARE(badge->fillColor(), fill);
        // On the strong fill the text is white; on the faint one it has the colour of the border.
        QCOMPARE(badge->foregroundColor(), filled ? QColor(Qt::white) : QColor::fromRgba(color));
    }

    // The amounts are chosen so that the total tells which order was taken for table 1. The closed
    // order 11 would give 9 x 100 = ₺900 and the later open order 13 would give ₺99, so ₺10 can
    // only come from order 12. Orders that are closed or cancelled are passed over even when they
    // come first in the list.
    void openOrderOfATable() {
        answerOrders(f->server, parse(R"([
            {"id":11,"table_id":1,"status":"closed","items":[{"quantity":9,"unit_price":100}]},
            {"id":12,"table_id":1,"status":"preparing","items":[{"quantity":1,"unit_price":10}]},
            {"id":13,"table_id":1,"status":"pending","items":[{"quantity":1,"unit_price":99}]},
            {"id":14,"table_id":2,"status":"cancelled","items":[]},
            {"id":15,"table_id":3},
            {"id":16,"table_id":4,"status":"ready","items":[{"product":{"name":"Çay"},"unit_price":"12.50"}]}])"));
        auto* screen = open();
        QVERIFY(screen);
        // The first open order of the list is the table's.
        QVERIFY(cardOfTable(screen, 1));
        QVERIFY(cardOfTable(screen, 1)->findChild<PillLabel*>());
        QCOMPARE(cardOfTable(screen, 1)->findChild<PillLabel*>()->text(),
                 QStringLiteral("Hazırlanıyor"));
        QCOMPARE(labelText(cardOfTable(screen, 1), QStringLiteral("tableTotalLabel")),
                 QStringLiteral("₺10"));
        QVERIFY(cardOfTable(screen, 2));
        QVERIFY(!cardOfTable(screen, 2)->property("hasOpenOrder").toBool());
        // Without "items": no lines and nothing to pay; without "status": pending.
        QCOMPARE(labelText(cardOfTable(screen, 3), QStringLiteral("tableStateLabel")),
                 QStringLiteral("0 ürün"));
        QCOMPARE(labelText(cardOfTable(screen, 3), QStringLiteral("tableTotalLabel")),
                 QStringLiteral("₺0"));
        // A line without quantity counts once: "12.50" rounds to ₺13.
        QCOMPARE(labelText(cardOfTable(screen, 4), QStringLiteral("tableTotalLabel")),
                 QStringLiteral("₺13"));
    }

    // The backend can answer the orders as a plain list or as a page that wraps the list. The
    // total and the state text of each card are joined into one string per table, taken once for
    // either form and compared as a whole.
    void listAndPageGiveTheSameCards() {
        auto* screen = open();
        QVERIFY(screen);
        QStringList listed;
        for (TintedCard* card : tableCards(screen))
            listed << labelText(card, QStringLiteral("tableTotalLabel")) +
                          labelText(card, QStringLiteral("tableStateLabel"));
        // The form is switched in the store after the first load, so the same screen reads the
        // same orders again in the other shape.
        devserver::setOrderListForm(f->server.store(), devserver::OrderListForm::paginated);
        testing::await(screen->refresh());
        QStringList paged;
        for (TintedCard* card : tableCards(screen))
            paged << labelText(card, QStringLiteral("tableTotalLabel")) +
                         labelText(card, QStringLiteral("tableStateLabel"));
        QCOMPARE(paged, listed);
        // A page without "data" holds no orders: every table is empty.
        Json page = Json::object();
        // This page has its page number but no "data" key. It has to be read as no orders at all
        // and not as a failed load, so the cards are still there and only lose their orders.
        page["orders"] = Json{{"current_page", 1}};
        f->server.injectFault("GET", QStringLiteral("/orders"), Fault::withStatus(200, page));
        testing::await(screen->refresh());
        for (TintedCard* card : tableCards(screen))
            QVERIFY(!card->property("hasOpenOrder").toBool());
    }

    // The counts on the category chips add up to 5 + 2 + 1 = 8 while "Tümü" counts 9: one table
    // belongs to none of the three categories and can be reached only through "Tümü".
    void filterChips() {
        auto* screen = open();
        QVERIFY(screen);
        QCOMPARE(chipTexts(screen),
                 (QStringList{"Tümü (9)*", "Salon (5)", "Bahçe (2)", "Teras (1)"}));
        // Taken after the first load, so that any request sent by the three taps below would make
        // the comparison at the end fail.
        const int requests = int(f->server.requests().size());
        click(chip(screen, QStringLiteral("Bahçe")));
        QCOMPARE(tableTitles(screen), (QStringList{"Bahçe 1", "Bahçe 2"}));
        QCOMPARE(chipTexts(screen),
                 (QStringList{"Tümü (9)", "Salon (5)", "Bahçe (2)*", "Teras (1)"}));
        // Tapping the chosen chip again keeps it chosen.
        click(chip(screen, QStringLiteral("Bahçe")));
        QCOMPARE(tableTitles(screen), (QStringList{"Bahçe 1", "Bahçe 2"}));
        click(chip(screen, QStringLiteral("Tümü")));
        QCOMPARE(tableTitles(screen).size(), 9);
        // Choosing redraws without asking the backend.
        QCOMPARE(int(f->server.requests().size()), requests);
    }

    void aLongFloorBuildsItsRowsAsTheyScrollIn() {
        // Sixty tables, the odd ones in "Salon": the grid opens with the rows in view and a
        // screen more, and scrolling builds the rest, two a row, in the answer's order.
        Json tables = Json::array();
        QStringList names;
        // The loop makes 61 tables. With two in a row that is 30 full rows and one tile alone in
        // the last, which the checks of the width and the position further down depend on.
        for (int i = 1; i <= 61; ++i) {
            Json table = Json{{"id", i}, {"name", "Masa " + std::to_string(i)}};
            // Even tables have no category at all, so the "Salon" filter keeps the 31 odd ones and
            // needs several screens of its own.
            if (i % 2) table["table_category_id"] = 1;
            tables.push_back(table);
            names << QStringLiteral("Masa %1").arg(i);
        }
        answer("/tables", "tables", tables);
        auto* screen = open();
        QVERIFY(screen);
        auto* grid = screen->findChild<QScrollArea*>(QStringLiteral("tableGrid"));
        QVERIFY(grid);
        const QStringList first = tableTitles(screen);
        // Both bounds matter: at least 8 tables show that the grid fills the view and some more,
        // and fewer than 61 show that it did not build everything at once.
        QVERIFY2(first.size() >= 8 && first.size() < 61, qPrintable(QString::number(first.size())));
        // What is built at first has to be the beginning of the answer without gaps, and not just
        // any tables.
        QCOMPARE(first, names.mid(0, first.size()));
        scrollToEnd(grid);
        QCOMPARE(tableTitles(screen), names);
        // The last row holds one tile, as wide as those above it, on the row's first side.
        const QList<TintedCard*> cards = tableCards(screen);
        QCOMPARE(cards.last()->width(), cards.first()->width());
        QCOMPARE(cards.last()->mapTo(grid, QPoint()).x(), cards.first()->mapTo(grid, QPoint()).x());
        // A filter builds its own grid from the top; scrolled, it reaches its last table.
        click(chip(screen, QStringLiteral("Salon")));
        // The pointer taken before the filter was tapped is used again. This relies on the scroll
        // area outliving the choice of a filter, with only its contents being replaced.
        scrollToEnd(grid);
        QStringList odd;
        for (int i = 1; i <= 61; i += 2) odd << QStringLiteral("Masa %1").arg(i);
        QCOMPARE(tableTitles(screen), odd);
    }

    // With no categories the filter row still exists but is hidden, so the test looks for the
    // widget and for its visibility apart. The nine tables are shown although their categories are
    // unknown.
    void noTableCategoriesNoFilterRow() {
        answer("/table-categories", "categories", Json::array());
        auto* screen = open();
        QVERIFY(screen);
        QVERIFY(screen->findChild<QScrollArea*>(QStringLiteral("filterRow")));
        QVERIFY(!screen->findChild<QScrollArea*>(QStringLiteral("filterRow"))->isVisible());
        QCOMPARE(tableTitles(screen).size(), 9);
    }

    // The filter keeps the id of the chosen category, whether or not the answer still names that
    // category. The test follows this through three answers: a category without tables, a chosen
    // category that is gone while a table still has its id, and one that is gone together with its
    // tables.
    void emptyAndVanishedCategory() {
        answer("/table-categories", "categories",
               parse(R"([{"id":1,"name":"Salon"},{"id":99,"name":"Çatı"}])"));
        auto* screen = open();
        QVERIFY(screen);
        QCOMPARE(chipTexts(screen), (QStringList{"Tümü (9)*", "Salon (5)", "Çatı (0)"}));
        click(chip(screen, QStringLiteral("Çatı")));
        QCOMPARE(page(screen), QStringLiteral("noCategoryTables"));
        QCOMPARE(labelText(screen, QStringLiteral("noCategoryTablesText")),
                 QStringLiteral("Bu kategoride masa yok"));
        // Salon chosen, then the category disappears from the answer: the choice stays.
        click(chip(screen, QStringLiteral("Salon")));
        testing::await(screen->refresh());
        QCOMPARE(tableTitles(screen).size(), 5);
        // The earlier answers are dropped first, since they would otherwise stay in force beside
        // the new ones for the same paths.
        f->server.clearFaults();
        answer("/table-categories", "categories", parse(R"([{"id":2,"name":"Bahçe"}])"));
        answer("/tables", "tables",
               parse(R"([{"id":1,"name":"A","table_category_id":1},{"id":2,"name":"B"}])"));
        testing::await(screen->refresh());
        QCOMPARE(page(screen), QStringLiteral("tables"));
        // "Salon" has id 1 and no chip any more, yet only table A with category 1 is shown. Table
        // B has no category and stays out.
        QCOMPARE(tableTitles(screen), QStringList{"A"});
        // No chip has a star: the choice that is in force has no chip left, and the filter does
        // not fall back to "Tümü" by itself.
        QCOMPARE(chipTexts(screen), (QStringList{"Tümü (2)", "Bahçe (0)"}));
        f->server.clearFaults();
        answer("/table-categories", "categories", parse(R"([{"id":2,"name":"Bahçe"}])"));
        answer("/tables", "tables", parse(R"([{"id":2,"name":"B"}])"));
        testing::await(screen->refresh());
        // One table exists, but none with category 1, so this is the text for an empty category
        // and not the one for a restaurant without tables. The chip for all tables leads out of
        // it.
        QCOMPARE(page(screen), QStringLiteral("noCategoryTables"));
        click(chip(screen, QStringLiteral("Tümü")));
        QCOMPARE(tableTitles(screen), QStringList{"B"});
    }

    void noTablesYet() {
        answer("/tables", "tables", Json::array());
        auto* screen = open();
        QVERIFY(screen);
        QCOMPARE(page(screen), QStringLiteral("noTables"));
        QCOMPARE(labelText(screen, QStringLiteral("noTablesYetText")),
                 QStringLiteral("Henüz masa eklenmemiş"));
    }

    // The name wins over the number, the number is used when there is no name, and a question mark
    // stands in when both are missing.
    void tableTitles_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("title");
        QTest::newRow("name") << R"({"id":1,"name":"Pencere","number":3})"
                              << "Pencere";
        QTest::newRow("number") << R"({"id":1,"number":3})"
                                << "Masa 3";
        QTest::newRow("neither") << R"({"id":1})"
                                 << "Masa ?";
    }
    // Shares its name with the helper that takes the screen. Qt Test runs this one, as it is a
    // slot without arguments, and the call inside picks the helper by its parameter.
    void tableTitles() {
        QFETCH(QString, table);
        QFETCH(QString, title);
        answer("/tables", "tables", Json::array({Json::parse(table.toStdString())}));
        auto* screen = open();
        QVERIFY(screen);
        QCOMPARE(tableTitles(screen), QStringList{title});
    }

    // Two kinds of failure: a 500 answer, and a 200 answer whose list has the wrong type. Both
    // have to lead to the error page, because a list that cannot be read must not pass for an
    // empty one. One bad list out of the five is enough.
    void errorAndRetry_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");  // empty: a 500 answer
        QTest::newRow("products fail") << "/products"
                                       << "";
        QTest::newRow("tables fail") << "/tables"
                                     << "";
        QTest::newRow("categories not a list") << "/categories"
                                               << R"({"categories":{"id":1}})";
        QTest::newRow("orders a text") << "/orders"
                                       << R"({"orders":"yok"})";
    }
    void errorAndRetry() {
        QFETCH(QString, path);
        QFETCH(QString, body);
        auto* screen = open();
        QVERIFY(screen);
        // With a filter chosen first, the comparison at the end also shows that the choice
        // outlives the error page and the retry.
        click(chip(screen, QStringLiteral("Teras")));
        const QStringList before = tableTitles(screen);
        Fault fault = body.isEmpty() ? Fault::withStatus(500, Json{{"message", "Sunucu hatası"}})
                                     : Fault::withStatus(200, Json::parse(body.toStdString()));
        // The fault is good for one request only, so the retry gets the backend's real answer.
        fault.times = 1;
        f->server.injectFault("GET", path, fault);
        click(screen->findChild<QToolButton*>(QStringLiteral("refreshButton")));
        QTRY_COMPARE(page(screen), QStringLiteral("error"));
        const QString error = labelText(screen, QStringLiteral("errorText"));
        // "Hata: " is six characters long, so a longer text means that a reason follows the
        // prefix.
        QVERIFY2(error.startsWith(QStringLiteral("Hata: ")) && error.size() > 6, qPrintable(error));
        // The lists keep what they had; retry loads again.
        QCOMPARE(screen->tables().size(), 9);
        click(screen->findChild<QPushButton*>(QStringLiteral("retryButton")));
        QTRY_COMPARE(page(screen), QStringLiteral("tables"));
        QCOMPARE(tableTitles(screen), before);
    }

    // A table without an open order offers only the creation of one. The buttons for changing
    // products and for the bill would need an order and must not be there.
    void sheetOfAnEmptyTable() {
        auto* screen = open();
        QVERIFY(screen);
        WaiterTableSheet* sheet = tapTable(screen, 3);
        QVERIFY(sheet);
        QVERIFY(BottomSheet::of(sheet));
        QCOMPARE(BottomSheet::of(sheet)->size(), 0.55);
        QCOMPARE(labelText(sheet, QStringLiteral("sheetTitleLabel")), QStringLiteral("Masa 3"));
        QCOMPARE(labelText(sheet, QStringLiteral("sheetSubtitleLabel")),
                 QStringLiteral("Boş masa"));
        QCOMPARE(labelText(sheet, QStringLiteral("noOrdersYetLabel")),
                 QStringLiteral("Henüz sipariş yok"));
        QCOMPARE(labelText(sheet, QStringLiteral("tapToCreateOrderLabel")),
                 QStringLiteral("Sipariş oluşturmak için aşağıdaki butona tıklayın"));
        QVERIFY(sheet->findChild<QPushButton*>(QStringLiteral("createOrderButton")));
        QCOMPARE(sheet->findChild<QPushButton*>(QStringLiteral("createOrderButton"))->text(),
                 QStringLiteral("Sipariş Oluştur"));
        QVERIFY(!sheet->findChild<QPushButton*>(QStringLiteral("addRemoveProductsButton")));
        QVERIFY(!sheet->findChild<QPushButton*>(QStringLiteral("viewBillButton")));
        click(sheet->findChild<QToolButton*>(QStringLiteral("closeSheetButton")));
        // Closing is waited for, as the sheet need not be gone by the time the click returns.
        QTRY_VERIFY(!openSheet<WaiterTableSheet>());
    }

    // The sheet decides two things separately. Without lines it shows the hint of an empty table,
    // but since there is an open order it offers the buttons for products and the bill.
    void sheetOfAnOrderWithoutLines() {
        answerOrders(f->server, parse(R"([{"id":8,"table_id":2,"status":"pending","items":[]}])"));
        auto* screen = open();
        QVERIFY(screen);
        WaiterTableSheet* sheet = tapTable(screen, 2);
        QVERIFY(sheet);
        QCOMPARE(labelText(sheet, QStringLiteral("sheetSubtitleLabel")),
                 QStringLiteral("0 Ürün • ₺0"));
        QVERIFY(sheet->findChild<QLabel*>(QStringLiteral("tapToCreateOrderLabel")));
        QVERIFY(sheet->findChild<QPushButton*>(QStringLiteral("addRemoveProductsButton")));
        QCOMPARE(sheet->findChild<QPushButton*>(QStringLiteral("addRemoveProductsButton"))->text(),
                 QStringLiteral("Ürün Ekle / Çıkar"));
        QVERIFY(sheet->findChild<QPushButton*>(QStringLiteral("viewBillButton")));
        QCOMPARE(sheet->findChild<QPushButton*>(QStringLiteral("viewBillButton"))->text(),
                 QStringLiteral("Hesabı Görüntüle"));
    }

    // The three lines cover the gaps in the data: 2 x 280.00 = 560, a line without quantity counts
    // once at 12.50, and a price that is no number counts as 0. The sum of 572.5 is shown as ₺573.
    // The subtitle counts lines, so it says 3 although 6 units were ordered.
    void sheetOfAnOrderWithLines() {
        answerOrders(f->server, parse(R"([{"id":8,"table_id":2,"status":"pending","items":[
            {"id":1,"product_id":4,"product":{"name":"Adana Kebap"},"quantity":2,"unit_price":"280.00"},
            {"id":2,"product_id":14,"unit_price":"12.50"},
            {"id":3,"product_id":13,"product":{"name":"Ayran"},"quantity":3,"unit_price":"on"}]}])"));
        auto* screen = open();
        QVERIFY(screen);
        WaiterTableSheet* sheet = tapTable(screen, 2);
        QVERIFY(sheet);
        QCOMPARE(labelText(sheet, QStringLiteral("sheetSubtitleLabel")),
                 QStringLiteral("3 Ürün • ₺573"));
        QCOMPARE(labelTexts(sheet, QStringLiteral("lineQuantityLabel")),
                 (QStringList{"2", "1", "3"}));
        QCOMPARE(labelTexts(sheet, QStringLiteral("lineNameLabel")),
                 (QStringList{"Adana Kebap", "Ürün", "Ayran"}));
        QCOMPARE(labelTexts(sheet, QStringLiteral("lineAmountLabel")),
                 (QStringList{"₺560", "₺13", "₺0"}));
        QVERIFY(!sheet->findChild<QLabel*>(QStringLiteral("noOrdersYetLabel")));
    }

    // An open sheet keeps the order as it was when the table was tapped. The quantity becomes 5 on
    // the backend and the screen loads it, but the sheet still shows 2.
    void sheetDoesNotFollowReloads() {
        auto* screen = open();
        QVERIFY(screen);
        WaiterTableSheet* sheet = tapTable(screen, 1);
        (*f->server.store().find("orders", 1))["items"][0]["quantity"] = 5;
        testing::await(screen->refresh());
        QCOMPARE(labelTexts(sheet, QStringLiteral("lineQuantityLabel")), (QStringList{"2", "2"}));
    }

    // Follows the whole path: the sheet closes, the order is posted, the lists are loaded again
    // and the picker opens on the new order.
    void createOrderLeadsIntoThePicker() {
        auto* screen = open();
        QVERIFY(screen);
        WaiterTableSheet* sheet = tapTable(screen, 3);
        QVERIFY(sheet);
        const int before = loads();
        click(sheet->findChild<QPushButton*>(QStringLiteral("createOrderButton")));
        // The sheet closes before it acts.
        QVERIFY(BottomSheet::of(sheet));
        QVERIFY(BottomSheet::of(sheet) == nullptr || BottomSheet::of(sheet)->isClosed());
        QTRY_VERIFY(openSheet<WaiterProductPicker>());
        const auto post = f->server.lastRequest("POST", QStringLiteral("/orders"));
        QVERIFY(post);
        // The request names the table and nothing else.
        QCOMPARE(post->json(), (Json{{"table_id", 3}}));
        QCOMPARE(post->status, 201);
        // Exactly one reload has started by the time the picker is open. The picker draws its
        // order from the lists, so it needs them to contain the new one.
        QCOMPARE(loads(), before + 1);
        WaiterProductPicker* picker = openSheet<WaiterProductPicker>();
        // The backend adds new orders at the end of its collection, so the last one is the order
        // just made.
        const qint64 newId = f->server.store().collection("orders").back()["id"].get<qint64>();
        QCOMPARE(picker->orderId(), newId);
        QVERIFY(BottomSheet::of(picker));
        QCOMPARE(BottomSheet::of(picker)->size(), 0.85);
        QCOMPARE(f->server.store().find("tables", 3)->value("status", ""), "occupied");
        QVERIFY(cardOfTable(screen, 3));
        QVERIFY(cardOfTable(screen, 3)->property("hasOpenOrder").toBool());
        QVERIFY(ScaffoldMessenger::shownForTests().isEmpty());
    }

    // Only a 201 answer that carries an order opens the picker. A 202 ends without a message or a
    // reload even though its body names an order, a 500 is told without a reload, and a 201
    // without an order is reloaded and then told as a failure.
    void createOrderOutcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("reloads");
        QTest::addColumn<QString>("snack");  // empty: none
        QTest::newRow("202 ends quietly") << 202 << R"({"order":{"id":77}})" << false << "";
        QTest::newRow("500") << 500 << R"({"message":"Masa bulunamadı"})" << false
                             << "Sipariş oluşturulamadı: ";
        QTest::newRow("201 without order")
            << 201 << R"({"message":"ok"})" << true << "Sipariş oluşturulamadı: ";
    }
    void createOrderOutcomes() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, reloads);
        QFETCH(QString, snack);
        auto* screen = open();
        QVERIFY(screen);
        f->server.injectFault("POST", QStringLiteral("/orders"),
                              Fault::withStatus(status, Json::parse(body.toStdString())));
        WaiterTableSheet* sheet = tapTable(screen, 3);
        QVERIFY(sheet);
        const int before = loads();
        click(sheet->findChild<QPushButton*>(QStringLiteral("createOrderButton")));
        QTRY_VERIFY(f->server.lastRequest("POST", QStringLiteral("/orders")) &&
                    f->server.lastRequest("POST", QStringLiteral("/orders"))->status == status);
        if (snack.isEmpty()) {
            // There is nothing to wait for when no message is expected, so a fixed pause gives a
            // wrong one the time to appear.
            QTest::qWait(200);
            QVERIFY(ScaffoldMessenger::shownForTests().isEmpty());
        } else {
            QTRY_COMPARE(ScaffoldMessenger::shownForTests().size(), 1);
            const SnackBar bar = ScaffoldMessenger::shownForTests().first();
            // The text has to go on after the prefix, so a message without its reason fails.
            QVERIFY2(bar.text.startsWith(snack) && bar.text.size() > snack.size(),
                     qPrintable(bar.text));
            // Compared with the default of SnackBar: this failure gets no colour of its own.
            QCOMPARE(bar.background, SnackBar().background);
        }
        QCOMPARE(loads(), before + (reloads ? 1 : 0));
        QVERIFY(!openSheet<WaiterProductPicker>());
    }

    // Uses the seeded menu and table 1, which has an open order with product 4 in it, so both
    // kinds of card can be seen: one with a quantity and one with an add button.
    void pickerOffersAvailableProductsByCategory() {
        auto* screen = open();
        QVERIFY(screen);
        WaiterProductPicker* picker = openPicker(screen, 1);
        QVERIFY(picker);
        QCOMPARE(labelText(picker, QStringLiteral("pickerTitleLabel")), QStringLiteral("Ürün Seç"));
        auto* tabs = picker->findChild<QTabBar*>(QStringLiteral("categoryTabBar"));
        QVERIFY(tabs);
        QStringList names;
        for (int i = 0; i < tabs->count(); ++i) names << tabs->tabText(i);
        QCOMPARE(names, (QStringList{"Başlangıçlar", "Ana Yemekler", "Pizzalar", "Tatlılar",
                                     "İçecekler", "Kahvaltı"}));
        // Sigara Böreği is not available and is not offered.
        QVERIFY(productCard(picker, 1));
        QVERIFY(productCard(picker, 2));
        QVERIFY(!productCard(picker, 3));
        // The picker writes a price the way it came, with its decimals, while the totals on cards
        // and sheets are rounded to whole lira.
        QCOMPARE(labelText(productCard(picker, 2), QStringLiteral("productPriceLabel")),
                 QStringLiteral("₺65.5"));
        QVERIFY(productCard(picker, 1));
        auto* image =
            productCard(picker, 1)->findChild<NetworkImage*>(QStringLiteral("productImage"));
        QVERIFY(image);
        // The product holds only a relative path; the picker puts the base address of the storage
        // in front of it.
        QCOMPARE(image->url(),
                 f->server.storageBaseUrl() + QStringLiteral("products/mercimek-corbasi.png"));
        QTRY_VERIFY(image->isLoaded());
        showCategory(picker, 4);
        QVERIFY(!productCard(picker, 15));  // Kola: not available
        QCOMPARE(labelText(productCard(picker, 16), QStringLiteral("productPriceLabel")),
                 QStringLiteral("₺13.0"));
        QVERIFY(productCard(picker, 16));
        QVERIFY(productCard(picker, 16)->findChild<QLabel*>(QStringLiteral("productFallbackIcon")));
        showCategory(picker, 5);
        auto* none = picker->findChild<QLabel*>(QStringLiteral("noProductsInCategoryLabel"));
        QVERIFY(none && none->isVisible());
        QCOMPARE(none->text(), QStringLiteral("Bu kategoride ürün yok"));
        // Products already in the order show their quantity; the others an add button.
        showCategory(picker, 1);
        // Product 4 is in the order with a quantity of 2, so its card shows the number where
        // product 5 has the add button.
        QCOMPARE(labelText(productCard(picker, 4), QStringLiteral("productQuantityLabel")),
                 QStringLiteral("2"));
        QVERIFY(productCard(picker, 5));
        QVERIFY(
            productCard(picker, 5)->findChild<QToolButton*>(QStringLiteral("addProductButton")));
    }

    // A product is offered only when "is_available" is the JSON value true. False, a missing key
    // and the text "true" all leave it out, so an unclear record is treated as not available.
    void pickerProductRules() {
        answer("/categories", "categories", parse(R"([{"id":1,"name":"Hepsi"}])"));
        answer("/products", "products", parse(R"([
            {"id":1,"category_id":1,"name":"Var","price":"12.50","is_available":true,"image":"products/none.png"},
            {"id":2,"category_id":1,"name":"Yok","price":10,"is_available":false},
            {"id":3,"category_id":1,"name":"Belirsiz","price":10},
            {"id":4,"category_id":1,"name":"Metin","price":10,"is_available":"true"},
            {"id":5,"category_id":1,"name":"Çift","price":7,"is_available":true}])"));
        answerOrdersKeepingOthers(parse(R"([{"id":1,"table_id":1,"status":"pending","items":[
            {"id":10,"product_id":5,"quantity":2,"unit_price":7},
            {"id":11,"product_id":5,"quantity":5,"unit_price":7}]}])"));
        auto* screen = open();
        QVERIFY(screen);
        WaiterProductPicker* picker = openPicker(screen, 1);
        QVERIFY(productCard(picker, 1));
        QVERIFY(!productCard(picker, 2));
        QVERIFY(!productCard(picker, 3));
        QVERIFY(!productCard(picker, 4));
        QCOMPARE(labelText(productCard(picker, 1), QStringLiteral("productPriceLabel")),
                 QStringLiteral("₺12.50"));
        QVERIFY(productCard(picker, 1));
        auto* image = productCard(picker, 1)->findChild<NetworkImage*>();
        QVERIFY(image);
        QTRY_VERIFY(image->hasFailed());
        QVERIFY(!image->pixmap().isNull());  // the fast-food icon stands in
        // Two lines of one product: the first line's quantity, and minus changes that line.
        QCOMPARE(labelText(productCard(picker, 5), QStringLiteral("productQuantityLabel")),
                 QStringLiteral("2"));
        QVERIFY(productCard(picker, 5));
        click(productCard(picker, 5)->findChild<QToolButton*>(
            QStringLiteral("productDecreaseButton")));
        QTRY_VERIFY(f->server.lastRequest("PUT", QStringLiteral("/orders/1/items/10")));
        QCOMPARE(f->server.lastRequest("PUT", QStringLiteral("/orders/1/items/10"))->json(),
                 (Json{{"quantity", 1}}));
        QVERIFY(f->server.requests("PUT", QStringLiteral("/orders/1/items/11")).isEmpty());
    }

    // Without categories the tab bar stays in the tree but hidden, and a text takes its place.
    void pickerWithoutCategories() {
        answer("/categories", "categories", Json::array());
        auto* screen = open();
        QVERIFY(screen);
        WaiterProductPicker* picker = openPicker(screen, 1);
        QVERIFY(picker);
        QVERIFY(picker->findChild<QTabBar*>(QStringLiteral("categoryTabBar")));
        QVERIFY(!picker->findChild<QTabBar*>(QStringLiteral("categoryTabBar"))->isVisible());
        auto* label = picker->findChild<QLabel*>(QStringLiteral("categoryNotFoundLabel"));
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("Kategori bulunamadı"));
    }

    // Takes one product through its life on the card: add posts one unit, plus posts another,
    // minus puts the quantity back to 1, and minus at one deletes the line. After each step the
    // test waits for the new quantity, since the buttons work on the order as it was last loaded.
    void addChangeAndRemoveFromTheProductCards() {
        auto* screen = open();
        QVERIFY(screen);
        WaiterTableSheet* sheet = tapTable(screen, 3);
        QVERIFY(sheet);
        click(sheet->findChild<QPushButton*>(QStringLiteral("createOrderButton")));
        QTRY_VERIFY(openSheet<WaiterProductPicker>());
        WaiterProductPicker* picker = openSheet<WaiterProductPicker>();
        const qint64 order = picker->orderId();
        const QString items = QStringLiteral("/orders/%1/items").arg(order);
        QVERIFY(picker->findChild<QWidget*>(QStringLiteral("currentOrderBox")));
        QVERIFY(!picker->findChild<QWidget*>(QStringLiteral("currentOrderBox"))->isVisible());
        // Empties the static list, so that the comparison below sees only the messages of the
        // coming steps.
        ScaffoldMessenger::shownForTests().clear();

        int before = loads();
        QVERIFY(productCard(picker, 1));
        click(productCard(picker, 1)->findChild<QToolButton*>(QStringLiteral("addProductButton")));
        QTRY_COMPARE(snackTexts(), QStringList{QStringLiteral("Ürün eklendi")});
        QCOMPARE(ScaffoldMessenger::shownForTests().last().durationMs, 1000);
        QCOMPARE(f->server.lastRequest("POST", items)->json(),
                 (Json{{"product_id", 1}, {"quantity", 1}}));
        // The reload is already on its way when the message appears, so the count can be compared
        // without waiting.
        QCOMPARE(loads(), before + 1);
        // The picker draws the order again as the reload brought it.
        QTRY_COMPARE(labelText(productCard(picker, 1), QStringLiteral("productQuantityLabel")),
                     QStringLiteral("1"));
        QCOMPARE(labelText(picker, QStringLiteral("currentOrderLabel")),
                 QStringLiteral("Mevcut Sipariş (1 ürün)"));

        // Plus on a product that is in the order sends another line request of one unit.
        QVERIFY(productCard(picker, 1));
        click(productCard(picker, 1)->findChild<QToolButton*>(
            QStringLiteral("productIncreaseButton")));
        QTRY_COMPARE(f->server.requests("POST", items).size(), 2);
        QCOMPARE(f->server.requests("POST", items).last().json(),
                 (Json{{"product_id", 1}, {"quantity", 1}}));
        QTRY_COMPARE(labelText(productCard(picker, 1), QStringLiteral("productQuantityLabel")),
                     QStringLiteral("2"));

        // The id of the line is given by the backend, so it is read from the store. The second
        // unit went onto the same line, which is why the next minus sends 2 - 1 = 1 to this path.
        const qint64 line =
            f->server.store().find("orders", order)->at("items").at(0).at("id").get<qint64>();
        const QString linePath = QStringLiteral("/orders/%1/items/%2").arg(order).arg(line);
        QVERIFY(productCard(picker, 1));
        click(productCard(picker, 1)->findChild<QToolButton*>(
            QStringLiteral("productDecreaseButton")));
        QTRY_VERIFY(f->server.lastRequest("PUT", linePath));
        QCOMPARE(f->server.lastRequest("PUT", linePath)->json(), (Json{{"quantity", 1}}));
        QTRY_COMPARE(labelText(productCard(picker, 1), QStringLiteral("productQuantityLabel")),
                     QStringLiteral("1"));

        ScaffoldMessenger::shownForTests().clear();
        before = loads();
        QVERIFY(productCard(picker, 1));
        click(productCard(picker, 1)->findChild<QToolButton*>(
            QStringLiteral("productDecreaseButton")));
        QTRY_COMPARE(snackTexts(), QStringList{QStringLiteral("Ürün kaldırıldı")});
        QCOMPARE(ScaffoldMessenger::shownForTests().last().durationMs, 1000);
        // A quantity of 0 is not sent: at one unit, minus deletes the line instead.
        QVERIFY(f->server.lastRequest("DELETE", linePath));
        QCOMPARE(loads(), before + 1);
        QTRY_VERIFY(productCard(picker, 1) && productCard(picker, 1)->findChild<QToolButton*>(
                                                  QStringLiteral("addProductButton")));
        QVERIFY(picker->findChild<QWidget*>(QStringLiteral("currentOrderBox")));
        QVERIFY(!picker->findChild<QWidget*>(QStringLiteral("currentOrderBox"))->isVisible());
        // The waiter never sends a status.
        QVERIFY(
            f->server.requests("PUT", QStringLiteral("/orders/%1/status").arg(order)).isEmpty());
    }

    void currentOrderBox() {
        answerOrders(f->server, parse(R"([{"id":1,"table_id":1,"status":"pending","items":[
            {"id":1,"product_id":1,"product":{"name":"Bir"},"quantity":1},
            {"id":2,"product_id":2,"product":{"name":"İki"},"quantity":3},
            {"id":3,"product_id":3},
            {"id":4,"product_id":4,"product":{"name":"Dört"}},
            {"id":5,"product_id":5,"product":{"name":"Beş"}},
            {"id":6,"product_id":6,"product":{"name":"Altı"}},
            {"id":7,"product_id":7,"product":{"name":"Yedi"}}]}])"));
        auto* screen = open();
        QVERIFY(screen);
        WaiterProductPicker* picker = openPicker(screen, 1);
        QVERIFY(picker);
        QCOMPARE(labelText(picker, QStringLiteral("currentOrderLabel")),
                 QStringLiteral("Mevcut Sipariş (7 ürün)"));
        QCOMPARE(inLayoutOrder<QWidget>(picker, QStringLiteral("currentOrderLine")).size(), 5);
        QCOMPARE(labelText(picker, QStringLiteral("andMoreProductsLabel")),
                 QStringLiteral("...ve 2 ürün daha"));
        QList<QWidget*> rows = inLayoutOrder<QWidget>(picker, QStringLiteral("currentOrderLine"));
        QVERIFY(rows.size() > 2 && rows[2]->findChild<QLabel*>(QStringLiteral("lineNameLabel")));
        QCOMPARE(rows[2]->findChild<QLabel*>(QStringLiteral("lineNameLabel"))->toolTip(),
                 QStringLiteral("Ürün"));
        QCOMPARE(labelText(rows[3], QStringLiteral("lineQuantityLabel")), QStringLiteral("1"));

        // Plus raises the line; minus at one removes it, above one lowers it. After each change
        // the lines are rebuilt from the reloaded order: wait for the new rows, free again,
        // before the next click, or it could land on a row that is about to go.
        QPointer<QWidget> shown = rows[0];
        click(rows[0]->findChild<QToolButton*>(QStringLiteral("lineIncreaseButton")));
        QTRY_VERIFY(f->server.lastRequest("PUT", QStringLiteral("/orders/1/items/1")));
        QCOMPARE(f->server.lastRequest("PUT", QStringLiteral("/orders/1/items/1"))->json(),
                 (Json{{"quantity", 2}}));
        QTRY_VERIFY(shown.isNull() && settled(picker));
        QTRY_VERIFY(!inLayoutOrder<QWidget>(picker, QStringLiteral("currentOrderLine")).isEmpty());
        rows = inLayoutOrder<QWidget>(picker, QStringLiteral("currentOrderLine"));
        shown = rows[0];
        // The reload still gets the canned answer, in which this line has one unit, so minus sends
        // a DELETE although the PUT before asked for 2.
        click(rows[0]->findChild<QToolButton*>(QStringLiteral("lineDecreaseButton")));
        QTRY_VERIFY(f->server.lastRequest("DELETE", QStringLiteral("/orders/1/items/1")));
        QTRY_VERIFY(shown.isNull() && settled(picker));
        QTRY_VERIFY(!inLayoutOrder<QWidget>(picker, QStringLiteral("currentOrderLine")).isEmpty());
        rows = inLayoutOrder<QWidget>(picker, QStringLiteral("currentOrderLine"));
        click(rows[1]->findChild<QToolButton*>(QStringLiteral("lineDecreaseButton")));
        QTRY_VERIFY(f->server.lastRequest("PUT", QStringLiteral("/orders/1/items/2")));
        QCOMPARE(f->server.lastRequest("PUT", QStringLiteral("/orders/1/items/2"))->json(),
                 (Json{{"quantity", 2}}));
    }

    // The second column is the object name of the button to press, except for "remove": that is a
    // mark for the test, which first has to prepare a line with one unit.
    void lineChangeFailures_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("snack");
        QTest::newRow("add") << "POST"
                             << "productIncreaseButton"
                             << "Ürün eklenemedi: ";
        QTest::newRow("quantity") << "PUT"
                                  << "lineIncreaseButton"
                                  << "Miktar güncellenemedi: ";
        QTest::newRow("remove") << "DELETE"
                                << "remove"
                                << "Ürün kaldırılamadı: ";
    }
    // A plain 500 is told and changes nothing: no reload follows, and the picker stays open with
    // its old quantities.
    void lineChangeFailures() {
        QFETCH(QString, method);
        QFETCH(QString, button);
        QFETCH(QString, snack);
        auto* screen = open();
        QVERIFY(screen);
        WaiterProductPicker* picker = openPicker(screen, 1);
        QVERIFY(picker);
        showCategory(picker, 1);
        f->server.injectFault(method.toLatin1(),
                              method == QLatin1String("POST")
                                  ? QStringLiteral("/orders/<id>/items")
                                  : QStringLiteral("/orders/<id>/items/<item>"),
                              Fault::withStatus(500, Json{{"message", "Sunucu hatası"}}));
        ScaffoldMessenger::shownForTests().clear();
        const int before = loads();
        if (button == QLatin1String("remove")) {
            // Lower the first line to one unit on the backend, so minus removes it.
            (*f->server.store().find("orders", 1))["items"][0]["quantity"] = 1;
            testing::await(screen->refresh());
            // The picker has to show the single unit before minus is pressed. At two units minus
            // would send a PUT, and the fault set for DELETE would not be met.
            picker->redraw();
            QCoreApplication::processEvents();
            click(inLayoutOrder<QWidget>(picker, QStringLiteral("currentOrderLine"))
                      .first()
                      ->findChild<QToolButton*>(QStringLiteral("lineDecreaseButton")));
        } else if (button == QLatin1String("lineIncreaseButton")) {
            click(inLayoutOrder<QWidget>(picker, QStringLiteral("currentOrderLine"))
                      .first()
                      ->findChild<QToolButton*>(QStringLiteral("lineIncreaseButton")));
        } else {
            QVERIFY(productCard(picker, 4));
            click(productCard(picker, 4)->findChild<QToolButton*>(button));
        }
        // Read after the click, because the "remove" case has already caused a load of its own
        // through refresh().
        const int expectedLoads = loads();
        QTRY_COMPARE(ScaffoldMessenger::shownForTests().size(), 1);
        const SnackBar bar = ScaffoldMessenger::shownForTests().first();
        QVERIFY2(bar.text.startsWith(snack) && bar.text.size() > snack.size(),
                 qPrintable(bar.text));
        // Failures stay for four seconds, while the short confirmations of a change stay for one.
        QCOMPARE(bar.durationMs, 4000);
        // The pause gives a wrong reload the time to show up in the log before the count is
        // compared.
        QTest::qWait(100);
        QCOMPARE(loads(), expectedLoads);
        Q_UNUSED(before);
        // The picker is still open and shows the lines unchanged.
        QVERIFY(openSheet<WaiterProductPicker>() == picker);
        QCOMPARE(labelText(productCard(picker, 4), QStringLiteral("productQuantityLabel")),
                 button == QLatin1String("remove") ? QStringLiteral("1") : QStringLiteral("2"));
    }

    // A slow "+" shows that it is out and takes no second tap; the other lines stay usable.
    void plusIsBusyUntilItsOutcome() {
        auto* screen = open();
        QVERIFY(screen);
        WaiterProductPicker* picker = openPicker(screen, 1);
        QVERIFY(picker);
        showCategory(picker, 1);
        Fault late = Fault::lateAnswer(1500);
        // Only the first POST is slow. A second one, if it were sent, would be answered at once
        // and be found by the count at the end.
        late.times = 1;
        f->server.injectFault("POST", QStringLiteral("/orders/<id>/items"), late);
        QVERIFY(productCard(picker, 5));
        click(productCard(picker, 5)->findChild<QToolButton*>(QStringLiteral("addProductButton")));
        QTRY_VERIFY(productCard(picker, 5) && productCard(picker, 5)->property("busy").toBool());
        QWidget* card = productCard(picker, 5);
        QVERIFY(card);
        // The card shows a progress circle while its change is out, besides having the "busy"
        // property.
        QVERIFY(card->findChild<ProgressCircle*>(QStringLiteral("changeBusyProgress")));
        // A second tap meanwhile sends nothing.
        click(card->findChild<QToolButton*>(QStringLiteral("addProductButton")));
        // Gives a second request, if the tap had sent one, the time to reach the server.
        QTest::qWait(50);
        // Another line of the order is changed meanwhile.
        QWidget* ayran = inLayoutOrder<QWidget>(picker, QStringLiteral("currentOrderLine")).at(1);
        QVERIFY(ayran->findChild<QWidget*>(QStringLiteral("lineStepper")));
        QVERIFY(
            !ayran->findChild<QWidget*>(QStringLiteral("lineStepper"))->property("busy").toBool());
        click(ayran->findChild<QToolButton*>(QStringLiteral("lineIncreaseButton")));
        QTRY_VERIFY(f->server.lastRequest("PUT", QStringLiteral("/orders/1/items/2")));
        // The change of the other line can draw the picker again while the add is still out, so
        // the card is looked up on each try. The status is checked as well, so the wait ends only
        // after the slow add was really answered.
        QTRY_VERIFY(productCard(picker, 5) && !productCard(picker, 5)->property("busy").toBool() &&
                    f->server.requests("POST", QStringLiteral("/orders/1/items")).last().status ==
                        201);
        QTRY_COMPARE(labelText(productCard(picker, 5), QStringLiteral("productQuantityLabel")),
                     QStringLiteral("1"));
        // One request for two taps: the second tap was dropped and not kept for later.
        QCOMPARE(f->server.requests("POST", QStringLiteral("/orders/1/items")).size(), 1);
    }

    // The administrator closed the table's bill while the picker was open: the refusal is
    // told, and the lists are read again so that the table shows it.
    void changeOnAClosedOrderReloads() {
        // The order is closed directly in the store once the picker is open. Nothing tells the
        // screen, so the picker still offers the change and only the backend's refusal brings the
        // news.
        auto* screen = open();
        QVERIFY(screen);
        WaiterProductPicker* picker = openPicker(screen, 1);
        QVERIFY(picker);
        showCategory(picker, 1);
        (*f->server.store().find("orders", 1))["status"] = "closed";
        ScaffoldMessenger::shownForTests().clear();
        const int before = loads();
        QVERIFY(productCard(picker, 5));
        click(productCard(picker, 5)->findChild<QToolButton*>(QStringLiteral("addProductButton")));
        QTRY_COMPARE(snackTexts().size(), 1);
        // The message contains the status of the answer, so the refusal can be told from other
        // failures of the same action.
        QVERIFY2(snackTexts().first().startsWith(QStringLiteral("Ürün eklenemedi: ")) &&
                     snackTexts().first().contains(QStringLiteral("(durum 422)")),
                 qPrintable(snackTexts().first()));
        // A 422 leads to one reload, unlike the plain 500 above: it means that the lists on the
        // screen no longer match the backend.
        QTRY_COMPARE(loads(), before + 1);
        // The load has to be finished before the card is read, or the card would still show the
        // order.
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(cardOfTable(screen, 1));
        QVERIFY(!cardOfTable(screen, 1)->property("hasOpenOrder").toBool());
        QCOMPARE(f->server.requests("POST", QStringLiteral("/orders/1/items")).size(), 1);
    }

    // A change the backend made whose answer did not come back as it was sent: the lists are
    // read again, the waiter is told the change may have been made, and nothing is sent twice.
    void uncertainChanges_data() {
        // Besides the change and the kind of answer, each row names the method and the route that
        // get the fault. The words "cut", "lose" and "late" are turned into faults in the test.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("answer");  // cut off, lost, or later than the client waits
        const QString items = QStringLiteral("/orders/<id>/items");
        const QString line = QStringLiteral("/orders/<id>/items/<item>");
        const QString orders = QStringLiteral("/orders");
        QTest::newRow("add, cut") << "add" << QByteArray("POST") << items << "cut";
        QTest::newRow("add, lost") << "add" << QByteArray("POST") << items << "lose";
        QTest::newRow("add, late") << "add" << QByteArray("POST") << items << "late";
        QTest::newRow("quantity, cut") << "quantity" << QByteArray("PUT") << line << "cut";
        QTest::newRow("quantity, lost") << "quantity" << QByteArray("PUT") << line << "lose";
        QTest::newRow("remove, cut") << "remove" << QByteArray("DELETE") << line << "cut";
        QTest::newRow("new order, cut") << "create" << QByteArray("POST") << orders << "cut";
        QTest::newRow("new order, lost") << "create" << QByteArray("POST") << orders << "lose";
        QTest::newRow("new order, late") << "create" << QByteArray("POST") << orders << "late";
    }
    void uncertainChanges() {
        QFETCH(QString, change);
        QFETCH(QByteArray, method);
        QFETCH(QString, route);
        QFETCH(QString, answer);
        using namespace std::chrono_literals;
        // The timeouts are static and outlive the fixture. The guard sets them back to 30 seconds
        // however the function ends, also when a QVERIFY returns early; otherwise the following
        // tests would run with the short ones.
        const auto timeouts = qScopeGuard([] { ApiClient::setTimeouts(30000ms, 30000ms); });
        auto* screen = open();
        QVERIFY(screen);
        if (change == QLatin1String("remove")) {
            // Lower the first line to one unit, so minus removes it.
            (*f->server.store().find("orders", 1))["items"][0]["quantity"] = 1;
            // Loaded before the picker is opened, so the picker starts with the single unit and
            // needs no redraw.
            testing::await(screen->refresh());
        }
        WaiterProductPicker* picker = nullptr;
        WaiterTableSheet* sheet = nullptr;
        if (change == QLatin1String("create")) {
            sheet = tapTable(screen, 3);
            QVERIFY(sheet);
        } else {
            picker = openPicker(screen, 1);
            QVERIFY(picker);
            showCategory(picker, 1);
        }
        Fault cut = answer == QLatin1String("lose")   ? Fault::lostAnswer()
                    : answer == QLatin1String("late") ? Fault::lateAnswer(1500)
                                                      : Fault::malformedBody();
        // The fault hits one request only. If the client sent the change again, that request would
        // succeed and be counted below.
        cut.times = 1;
        // Set after the first load, which may take its normal time. The client now gives up after
        // 400 ms while the answer needs 1500 ms, so the change is made but its outcome is not
        // heard.
        if (answer == QLatin1String("late")) ApiClient::setTimeouts(2000ms, 400ms);
        f->server.injectFault(method, route, cut);
        ScaffoldMessenger::shownForTests().clear();
        // With an empty log the numbers below start from zero: one load and one request of the
        // method are exactly what this change may cause.
        f->server.clearLog();
        if (change == QLatin1String("create")) {
            click(sheet->findChild<QPushButton*>(QStringLiteral("createOrderButton")));
        } else if (change == QLatin1String("add")) {
            QVERIFY(productCard(picker, 4));
            click(productCard(picker, 4)->findChild<QToolButton*>(
                QStringLiteral("productIncreaseButton")));
        } else {
            click(inLayoutOrder<QWidget>(picker, QStringLiteral("currentOrderLine"))
                      .first()
                      ->findChild<QToolButton*>(change == QLatin1String("remove")
                                                    ? QStringLiteral("lineDecreaseButton")
                                                    : QStringLiteral("lineIncreaseButton")));
        }
        const QString unknown = AppLocalizations::of(screen)->orderChangeUncertain();
        QTRY_COMPARE(snackTexts(), QStringList{unknown});
        QTRY_COMPARE(loads(), 1);
        QTRY_VERIFY(!screen->isLoading());
        QTest::qWait(100);
        // Compared again after the pause, so that a second message, such as an ordinary failure on
        // top of this one, would be noticed.
        QCOMPARE(snackTexts(), QStringList{unknown});
        int sent = 0;
        // Counts by method alone and not by path, so a repeat sent to any other path would be
        // found too.
        for (const auto& request : f->server.requests())
            if (request.method == method) ++sent;
        QCOMPARE(sent, 1);
        if (change == QLatin1String("create")) {
            // The order was made: its card shows it, and no picker is stacked on a guess.
            QVERIFY(cardOfTable(screen, 3));
            QVERIFY(cardOfTable(screen, 3)->property("hasOpenOrder").toBool());
            QVERIFY(!openSheet<WaiterProductPicker>());
        } else {
            // The picker stays and shows the order as the backend now has it.
            QCOMPARE(openSheet<WaiterProductPicker>(), picker);
        }
    }

    // While its order is made the table shows it and takes no second tap, and the screen
    // never shows two sheets at once.
    void tableIsBusyWhileItsOrderIsMade_data() {
        // Both rows start the same slow order for table 3. The second also opens table 1's sheet
        // in the meantime, which decides whether the picker may still open.
        QTest::addColumn<bool>("otherSheet");
        QTest::newRow("the same table tapped again") << false;
        QTest::newRow("another table's sheet opened meanwhile") << true;
    }
    void tableIsBusyWhileItsOrderIsMade() {
        QFETCH(bool, otherSheet);
        auto* screen = open();
        QVERIFY(screen);
        Fault slow = Fault::delayed(400);
        // One slow request is enough; it keeps the table busy long enough for the checks and taps
        // that follow.
        slow.times = 1;
        f->server.injectFault("POST", QStringLiteral("/orders"), slow);
        WaiterTableSheet* sheet = tapTable(screen, 3);
        QVERIFY(sheet);
        click(sheet->findChild<QPushButton*>(QStringLiteral("createOrderButton")));
        QTRY_VERIFY(!openSheet<WaiterTableSheet>());
        TintedCard* card = cardOfTable(screen, 3);
        QVERIFY(card);
        QTRY_VERIFY(card->property("busy").toBool());
        QVERIFY(card->findChild<ProgressCircle*>(QStringLiteral("tableBusyProgress")));
        QVERIFY(card->findChild<ProgressCircle*>(QStringLiteral("tableBusyProgress"))->isVisible());
        AppFixture::screenshot(f->root(), QStringLiteral("waiter-table-busy"));
        // Clicked directly, since the tap is expected to open nothing. The sheet of table 3 must
        // stay away while its order is being made.
        QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
        QCoreApplication::processEvents();
        QVERIFY(!openSheet<WaiterTableSheet>());
        if (otherSheet) QVERIFY(tapTable(screen, 1));
        QTRY_VERIFY(!f->server.requests("POST", QStringLiteral("/orders")).isEmpty() &&
                    f->server.requests("POST", QStringLiteral("/orders")).last().status == 201);
        // The reload that follows the new order has to end before the card can show the order and
        // be free again.
        QTRY_VERIFY(!screen->isLoading());
        QTest::qWait(100);
        QCOMPARE(f->server.requests("POST", QStringLiteral("/orders")).size(), 1);
        int sheets = 0;
        for (BottomSheet* open : f->root()->findChildren<BottomSheet*>())
            if (!open->isClosed()) ++sheets;
        QCOMPARE(sheets, 1);
        // Exactly one sheet is open in both cases. With nothing else open it is the picker of the
        // new order; otherwise table 1's sheet stays and the picker is left out.
        QCOMPARE(openSheet<WaiterProductPicker>() != nullptr, !otherSheet);
        QVERIFY(cardOfTable(screen, 3));
        QVERIFY(!cardOfTable(screen, 3)->property("busy").toBool());
        QVERIFY(cardOfTable(screen, 3)->property("hasOpenOrder").toBool());
    }

    // The bill is drawn from the order that is already loaded, so the number of requests is the
    // same after opening and closing it. The lines are 2 x 280 = 560 and 2 x 25 = 50, together
    // 610.
    void billDialog() {
        auto* screen = open();
        QVERIFY(screen);
        WaiterTableSheet* sheet = tapTable(screen, 1);
        QVERIFY(sheet);
        const int requests = int(f->server.requests().size());
        click(sheet->findChild<QPushButton*>(QStringLiteral("viewBillButton")));
        AppDialog* dialog = AppDialog::current(screen);
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")),
                 QStringLiteral("Hesap - Masa 1"));
        QCOMPARE(labelTexts(dialog, QStringLiteral("billLineLabel")),
                 (QStringList{"2x Adana Kebap", "2x Ayran"}));
        QCOMPARE(labelTexts(dialog, QStringLiteral("billLineAmountLabel")),
                 (QStringList{"₺560", "₺50"}));
        QCOMPARE(labelText(dialog, QStringLiteral("billTotalTextLabel")), QStringLiteral("Toplam"));
        QCOMPARE(labelText(dialog, QStringLiteral("billTotalLabel")), QStringLiteral("₺610"));
        auto* close = dialog->findChild<QPushButton*>(QStringLiteral("closeButton"));
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("Kapat"));
        click(close);
        QVERIFY(dialog->isClosed());
        QCOMPARE(int(f->server.requests().size()), requests);
    }

    // The card falls back to the number and says "Masa 1", but the title of the bill uses the name
    // alone and ends in plain "Masa". The line without quantity or product name is written as "1x
    // Ürün".
    void billOfATableWithoutName() {
        answer("/tables", "tables", parse(R"([{"id":1,"number":1}])"));
        answerOrdersKeepingOthers(
            parse(R"([{"id":1,"table_id":1,"items":[{"product_id":14,"unit_price":"12.50"}]}])"));
        auto* screen = open();
        QVERIFY(screen);
        QCOMPARE(tableTitles(screen), QStringList{"Masa 1"});
        WaiterTableSheet* sheet = tapTable(screen, 1);
        QVERIFY(sheet);
        click(sheet->findChild<QPushButton*>(QStringLiteral("viewBillButton")));
        AppDialog* dialog = AppDialog::current(screen);
        QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")), QStringLiteral("Hesap - Masa"));
        QCOMPARE(labelTexts(dialog, QStringLiteral("billLineLabel")), QStringList{"1x Ürün"});
        QCOMPARE(labelText(dialog, QStringLiteral("billTotalLabel")), QStringLiteral("₺13"));
    }

    void signOutForgetsTheSignIn() {
        // These two entries are put in by the test itself, so that there is something for the
        // sign-out to remove besides the token.
        f->secureStore.values.insert(QStringLiteral("user_role"), QStringLiteral("waiter"));
        f->secureStore.values.insert(QStringLiteral("user_data"), QStringLiteral("{}"));
        auto* screen = open();
        QVERIFY(screen);
        click(screen->findChild<QToolButton*>(QStringLiteral("logoutButton")));
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("auth_token")));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("user_role")));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("user_data")));
        // Signing out happens on the device alone: the backend is not told.
        QVERIFY(f->server.requests("POST", QStringLiteral("/logout")).isEmpty());
    }

    // The change is sent, and the screen is left before its answer comes. The backend still
    // carries it out, but the result must neither start a reload nor show a message on whatever
    // screen is there by then.
    void resultAfterTheScreenWentIsDropped() {
        f->server.injectFault("POST", QStringLiteral("/orders/<id>/items"), Fault::delayed(300));
        auto* screen = open();
        QVERIFY(screen);
        WaiterProductPicker* picker = openPicker(screen, 1);
        QVERIFY(picker);
        showCategory(picker, 1);
        ScaffoldMessenger::shownForTests().clear();
        QVERIFY(productCard(picker, 5));
        click(productCard(picker, 5)->findChild<QToolButton*>(QStringLiteral("addProductButton")));
        // Read after the click and before leaving, so that only loads started by the late answer
        // would raise the count.
        const int before = loads();
        f->go(QStringLiteral("/nowhere"));
        QTRY_VERIFY(f->server.lastRequest("POST", QStringLiteral("/orders/1/items")) &&
                    f->server.lastRequest("POST", QStringLiteral("/orders/1/items"))->status ==
                        201);
        QTest::qWait(100);
        QCOMPARE(loads(), before);
        QVERIFY(ScaffoldMessenger::shownForTests().isEmpty());
    }

    void screenshots_data() { testing::addLanguageRows(); }
    void screenshots() {
        QFETCH(QString, language);
        f->root();
        // The language is set before the screen is opened, so the screen is built in it from the
        // start.
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(language));
        // One open order in every status.
        (*f->server.store().find("orders", 5))["status"] = "confirmed";
        (*f->server.store().find("orders", 6))["status"] = "on_hold";
        auto* screen = open();
        QVERIFY(screen);
        // Arabic is the one language of the rows that is expected to run from right to left.
        QCOMPARE(screen->layoutDirection(),
                 language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        AppFixture::screenshot(screen, QStringLiteral("waiter_") + language);
        scrollToEnd(screen->findChild<QScrollArea*>(QStringLiteral("tableGrid")));
        AppFixture::screenshot(screen, QStringLiteral("waiter_end_") + language);
        // The names of the categories come from the backend and are not translated, so "B" finds
        // "Bahçe" in any language.
        click(chip(screen, QStringLiteral("B")));
        AppFixture::screenshot(screen, QStringLiteral("waiter_filter_") + language);
        // This chip is found by its object name, because its text changes with the language.
        click(inLayoutOrder<QPushButton>(screen, QStringLiteral("allTablesChip")).first());
        WaiterTableSheet* sheet = tapTable(screen, 1);
        QVERIFY(sheet);
        AppFixture::screenshot(screen, QStringLiteral("waiter_sheet_") + language);
        QVERIFY(BottomSheet::of(sheet));
        // Each sheet is closed before the next table is tapped, so the picture shows one sheet and
        // the tap reaches the card.
        BottomSheet::of(sheet)->close();
        sheet = tapTable(screen, 7);
        QVERIFY(sheet);
        AppFixture::screenshot(screen, QStringLiteral("waiter_sheet_empty_") + language);
        QVERIFY(BottomSheet::of(sheet));
        BottomSheet::of(sheet)->close();
        WaiterProductPicker* picker = openPicker(screen, 1);
        QVERIFY(picker);
        showCategory(picker, 1);
        QTest::qWait(300);  // the pictures
        AppFixture::screenshot(screen, QStringLiteral("waiter_picker_") + language);
        QVERIFY(BottomSheet::of(picker));
        BottomSheet::of(picker)->close();
        sheet = tapTable(screen, 5);
        QVERIFY(sheet);
        click(sheet->findChild<QPushButton*>(QStringLiteral("viewBillButton")));
        AppFixture::screenshot(screen, QStringLiteral("waiter_bill_") + language);
        QVERIFY(AppDialog::current(screen));
        AppDialog::current(screen)->close();
        // Comes last because the fault is not cleared again: from here on the screen stays on its
        // error page.
        f->server.injectFault("GET", QStringLiteral("/products"), Fault::withStatus(500));
        testing::await(screen->refresh());
        AppFixture::screenshot(screen, QStringLiteral("waiter_error_") + language);
    }
};

// Provides the main function with an application object, which widgets need. As the class is
// declared in a source file and not in a header, the generated moc code has to be included after
// it, or the build would lack its meta-object.
QTEST_MAIN(TestWaiterScreen)
#include "tst_waiter_screen.moc"

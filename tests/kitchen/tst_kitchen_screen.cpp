/*
 * Drives the kitchen screen through its real widgets and checks both what it shows and what
 * reaches the backend. Each case gets a fresh signed-in app and server, with one movable clock
 * shared by the screen and the server's store. A case first sets its period, canned orders or
 * faults, then calls open(), because the first load starts as the screen opens. After that it
 * reads the widgets through small lookup helpers, clicks buttons and waits with the QTRY macros
 * for the asynchronous outcome. The server's request log then tells what was sent and how often.
 */
#include <QtTest>

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>

#include <time.h>

#include "app_fixture.h"
#include "await.h"
#include "core/di/injection.h"
#include "core/services/locale_service.h"
#include "core/theme/app_theme.h"
#include "data_rows.h"
#include "devserver/orders_logic.h"
#include "features/kitchen/presentation/screens/kitchen_home_screen.h"
#include "floor_test_helpers.h"
#include "l10n/app_localizations.h"
#include "ui/localization_scope.h"
#include "ui/widgets.h"

using namespace floortest;
using devserver::Fault;

// The kitchen's board at "/kitchen" against the in-process backend, on a clock the test
// moves: what it shows, in which order, what its buttons send, and its refresh.
class TestKitchenScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Read through lambdas by both the screen's timing and the server's store, so assigning it
    // moves the two together. It changes nothing on the board by itself: a case has to refresh
    // afterwards.
    QDateTime m_now;

    // Sets a static default, so it has to run before the screen is opened and is taken back in
    // cleanup(). The clock lambda reads m_now at every call, which lets a case move time after the
    // screen exists.
    void useTiming(std::chrono::milliseconds period) {
        KitchenTiming timing;
        timing.now = [this] { return m_now; };
        timing.refreshPeriod = period;
        KitchenHomeScreen::setDefaultTiming(timing);
    }

    // Names the board's state by the widgets found inside the stack's current page. Searching the
    // whole screen would mislead, as the retry button exists even while the list is showing. Any
    // progress circle in the page counts as loading, so call this when no card is showing its busy
    // ring.
    static QString page(KitchenHomeScreen* screen) {
        auto* body = screen->findChild<QStackedWidget*>(QStringLiteral("kitchenBody"));
        QWidget* current = body ? body->currentWidget() : nullptr;
        if (!current) return QStringLiteral("<no body>");
        if (current->findChild<ProgressCircle*>()) return QStringLiteral("loading");
        if (current->findChild<QPushButton*>(QStringLiteral("retryButton")))
            return QStringLiteral("error");
        if (current->findChild<QLabel*>(QStringLiteral("noPendingOrdersText")))
            return QStringLiteral("empty");
        return QStringLiteral("list");
    }

    // Goes to the route and waits up to five seconds for the first load to end, in a list, an
    // empty page or an error. The result is null if the route gave some other widget, so callers
    // verify it first. A timeout only warns, and the case's own checks then meet a board that is
    // still loading.
    [[nodiscard]] KitchenHomeScreen* open() {
        auto* screen = qobject_cast<KitchenHomeScreen*>(f->go(QStringLiteral("/kitchen")));
        if (screen &&
            !QTest::qWaitFor([screen] { return page(screen) != QLatin1String("loading"); }, 5000))
            qWarning("the kitchen board is still loading");
        return screen;
    }

    // Gives the cards in the order they are laid out, so an index here is a position on the board
    // and can be compared with the expected sort order.
    static QList<TintedCard*> cards(KitchenHomeScreen* screen) {
        return inLayoutOrder<TintedCard>(screen, QStringLiteral("orderCard"));
    }

    static QStringList titles(KitchenHomeScreen* screen) {
        return titlesOfCards(screen, QStringLiteral("orderCard"),
                             QStringLiteral("orderTitleLabel"));
    }

    // Gives null when the order has no card. Look the card up again after a reload instead of
    // keeping the pointer, since an order that changed gets a new card.
    static TintedCard* cardOf(KitchenHomeScreen* screen, qint64 id) {
        return cardWithId(screen, QStringLiteral("orderCard"), "orderId", id);
    }

    // Waits for the language change to finish, then delivers the events it queued, so a caller can
    // read translated text straight afterwards.
    void setLanguage(const QString& code) {
        f->root();
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(code));
        QCoreApplication::processEvents();
    }

    // Counts since the fixture was made, the first load included. Cases therefore note the count
    // before an action and compare the difference.
    int orderFetches() const {
        return int(f->server.requests("GET", QStringLiteral("/orders?active=true")).size());
    }

private Q_SLOTS:
    // Runs once, before any case. The rows with local times depend on this zone: in May 2024
    // Istanbul is three hours ahead of UTC, so 14:50 there is 11:50 UTC. Without the fixed zone
    // their result would change with the machine; tzset() makes the C library take up the new
    // value.
    void initTestCase() {
        qputenv("TZ", "Europe/Istanbul");
        tzset();
    }

    // Runs before each case and again before each data row, so neither server state nor the clock
    // carries over. Noon UTC is the reference for the timestamps in the data below. The store gets
    // the same clock, so a change made through the backend is stamped with the time the screen
    // measures from.
    void init() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("kitchen"));
        m_now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
        f->server.store().setClock([this] { return m_now; });
        useTiming(std::chrono::hours(1));  // no tick unless a case asks for one
    }

    // The default timing is static and its lambda holds a pointer to this object, so it has to be
    // dropped as well as the fixture.
    void cleanup() {
        f.reset();
        KitchenHomeScreen::resetDefaultTiming();
    }

    // Undoes the timing that init() installed, since the point here is the screen's own default
    // period and not the test's.
    void routeShowsTheBoardWithThirtySecondRefresh() {
        KitchenHomeScreen::resetDefaultTiming();
        auto* screen = open();
        QVERIFY(screen);
        auto* timer = screen->findChild<QTimer*>(QStringLiteral("refreshTimer"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 30000);
        QCOMPARE(labelText(screen, QStringLiteral("appBarTitle")), QStringLiteral("Mutfak Paneli"));
        // The seed's open orders, kitchen order: pending, preparing, ready, served.
        QCOMPARE(titles(screen), (QStringList{QStringLiteral("Masa 1"), QStringLiteral("Masa 2"),
                                              QStringLiteral("Masa 5")}));
    }

    // A served order stays while less than 11 whole minutes have passed since its change.
    void servedOrderWindow_data() {
        QTest::addColumn<QString>("updatedAt");  // "-" for none
        QTest::addColumn<bool>("shown");
        // Now is 12:00:00 UTC. 11:49:01 is 659 seconds back, which is 10 whole minutes, so the
        // order stays; 11:49:00 is 660 seconds back, exactly 11 minutes, and it goes.
        QTest::newRow("10 min 59 s ago") << "2024-05-01T11:49:01.000Z" << true;
        QTest::newRow("11 min ago") << "2024-05-01T11:49:00.000Z" << false;
        // A time without a zone is read as local: 14:50 in Istanbul is 11:50 UTC, ten minutes ago.
        // Read as UTC it would lie in the future and both local rows would be shown.
        QTest::newRow("10 min ago, local time") << "2024-05-01T14:50:00" << true;
        QTest::newRow("11 min ago, local time") << "2024-05-01T14:49:00" << false;
        // Checks two things at once: a space in place of the T, and an explicit offset that has to
        // be applied. 14:49 at +03:00 is 11:49 UTC, so the order is hidden.
        QTest::newRow("11 min ago, with offset") << "2024-05-01 14:49:00+03:00" << false;
        // With no usable time of change the order stays on the board instead of vanishing. A
        // future time gives a negative age, which is also below eleven minutes.
        QTest::newRow("missing") << "-" << true;
        QTest::newRow("unparsable") << "az önce" << true;
        QTest::newRow("in the future") << "2024-05-01T13:00:00Z" << true;
    }
    void servedOrderWindow() {
        QFETCH(QString, updatedAt);
        QFETCH(bool, shown);
        Json order = parse(R"({"id":41,"status":"served","table":{"name":"Teras 1"}})");
        // The "-" row leaves the key out altogether, which is a different input from a text that
        // can't be parsed.
        if (updatedAt != QLatin1String("-")) order["updated_at"] = updatedAt.toStdString();
        answerOrders(f->server, Json::array({order}));
        auto* screen = open();
        QVERIFY(screen);
        QCOMPARE(titles(screen), shown ? QStringList{QStringLiteral("Teras 1")} : QStringList{});
        // The order is the only one in the answer, so hiding it must bring up the empty page and
        // not a list without cards.
        QCOMPARE(page(screen), shown ? QStringLiteral("list") : QStringLiteral("empty"));
    }

    // Unlike the rows above, the time of change here comes from the backend, stamped with m_now
    // when the button's request arrives. The hourly period never ticks, so only the explicit
    // refreshes can remove the card.
    void servedOrderLeavesAtTheFirstLoadAfterElevenMinutes() {
        auto* screen = open();
        QVERIFY(screen);
        // Seed order 3 is ready: the kitchen sends it to service now.
        TintedCard* card = cardOf(screen, 3);
        QVERIFY(card);
        click(card->findChild<QPushButton*>(QStringLiteral("sentToServiceButton")));
        QTRY_VERIFY(f->server.lastRequest("PUT", QStringLiteral("/orders/3/status")));
        // The expression is evaluated again on each poll, and the card may be absent or replaced
        // in between, hence the null check inside it.
        QTRY_COMPARE(
            cardOf(screen, 3) ? cardOf(screen, 3)->findChild<PillLabel*>()->text() : QString(),
            QStringLiteral("Servis Edildi"));
        QVERIFY(cardOf(screen, 3));
        // Served is the last step in the kitchen, so the card has no button left.
        QVERIFY(!cardOf(screen, 3)->findChild<QPushButton*>());

        // 659 seconds after the change is still 10 whole minutes; the one second added below makes
        // it 660, and the next load drops the order.
        m_now = m_now.addSecs(10 * 60 + 59);
        testing::await(screen->refresh());
        QVERIFY(cardOf(screen, 3));
        m_now = m_now.addSecs(1);
        testing::await(screen->refresh());
        QVERIFY(!cardOf(screen, 3));
    }

    // The orders arrive out of order on purpose, so the expected list can only come from the
    // screen's own sorting. Closed and cancelled orders are in the answer too, and the screen has
    // to drop them itself.
    void sortByRankThenCreatedAt() {
        answerOrders(f->server, parse(R"([
            {"id":1,"table":{"name":"Yok"},"created_at":"2024-05-01T09:00:00Z"},
            {"id":2,"status":"served","table":{"name":"Servis"},"updated_at":"2024-05-01T11:59:00Z"},
            {"id":3,"status":"pending","table":{"name":"Yeni"},"created_at":"2024-05-01T11:30:00Z"},
            {"id":4,"status":"ready","table":{"name":"Hazır"}},
            {"id":5,"status":"pending","table":{"name":"Eski"},"created_at":"2024-05-01T10:00:00Z"},
            {"id":6,"status":"pending","table":{"name":"Tarihsiz"}},
            {"id":7,"status":"confirmed","table":{"name":"Onaylı"}},
            {"id":8,"status":"closed","table":{"name":"Kapalı"}},
            {"id":9,"status":"cancelled","table":{"name":"İptal"}}])"));
        auto* screen = open();
        QVERIFY(screen);
        // Among the pending orders the one without a date comes first, then 10:00, then 11:30.
        // Confirmed, ready and served follow, the served one being a minute old and so inside its
        // window. The order without a status comes last, despite having the earliest date of all.
        QCOMPARE(titles(screen),
                 (QStringList{"Tarihsiz", "Eski", "Yeni", "Onaylı", "Hazır", "Servis", "Yok"}));
        // The order without status is handled as pending although it sorts last.
        TintedCard* last = cards(screen).last();
        QVERIFY(last->findChild<PillLabel*>(QStringLiteral("statusChip")));
        QCOMPARE(last->findChild<PillLabel*>(QStringLiteral("statusChip"))->text(),
                 QStringLiteral("Bekliyor"));
        QVERIFY(last->findChild<QPushButton*>(QStringLiteral("startPreparingButton")));
    }

    // The page column holds the words that page() returns. Orders with nothing but an id are
    // enough to count as cards.
    void answerForms_data() {
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("cards");
        QTest::newRow("a list") << R"([{"id":1},{"id":2}])"
                                << "list" << 2;
        QTest::newRow("a page with data") << R"({"current_page":1,"data":[{"id":1},{"id":2}]})"
                                          << "list" << 2;
        // A page object without data and a plain null both mean no orders, not a failure.
        QTest::newRow("a page without data") << R"({"current_page":1,"total":0})"
                                             << "empty" << 0;
        QTest::newRow("an empty list") << "[]"
                                       << "empty" << 0;
        QTest::newRow("null") << "null"
                              << "empty" << 0;
        QTest::newRow("a text") << R"("yok")"
                                << "error" << 0;
        // One entry that isn't an object spoils the whole answer: the board shows the error and no
        // orders, not the one good order, which would hide that something is missing.
        QTest::newRow("a list with a text in it") << R"([{"id":1},"x"])"
                                                  << "error" << 0;
    }
    void answerForms() {
        QFETCH(QString, orders);
        QFETCH(QString, page);
        QFETCH(int, cards);
        answerOrders(f->server, Json::parse(orders.toStdString()));
        auto* screen = open();
        QVERIFY(screen);
        // QFETCH declares locals called page and cards that hide the helpers of the same names, so
        // the helper has to be reached through this.
        QCOMPARE(this->page(screen), page);
        QCOMPARE(screen->orders().size(), cards);
        if (page == QLatin1String("error"))
            QCOMPARE(labelText(screen, QStringLiteral("errorText")),
                     QStringLiteral("Siparişler yüklenemedi"));
        if (page == QLatin1String("empty"))
            QCOMPARE(labelText(screen, QStringLiteral("noPendingOrdersText")),
                     QStringLiteral("Bekleyen sipariş yok"));
    }

    // The answer's form changes while the board is open, so the same screen has to read both. The
    // status check at the end shows that the second list followed a successful answer and wasn't
    // just left over from the first load.
    void paginatedRouteGivesTheSameBoard() {
        auto* screen = open();
        QVERIFY(screen);
        const QStringList listed = titles(screen);
        devserver::setOrderListForm(f->server.store(), devserver::OrderListForm::paginated);
        testing::await(screen->refresh());
        QCOMPARE(titles(screen), listed);
        QCOMPARE(f->server.requests("GET", QStringLiteral("/orders?active=true")).last().status,
                 200);
    }

    // A status the screen doesn't know is shown word for word in grey, and the card gets no
    // button, as there is no next step to offer.
    void unknownStatusWord() {
        answerOrders(f->server, parse(R"([{"id":5,"status":"on_hold","table":{"name":"Bar"}}])"));
        auto* screen = open();
        QVERIFY(screen);
        TintedCard* card = cardOf(screen, 5);
        QVERIFY(card);
        auto* chip = card->findChild<PillLabel*>(QStringLiteral("statusChip"));
        QVERIFY(chip);
        QCOMPARE(chip->text(), QStringLiteral("on_hold"));
        const QColor grey(0x9E, 0x9E, 0x9E);
        QCOMPARE(chip->foregroundColor(), grey);
        // An alpha of 26 out of 255 is about a tenth. The chip and the card share this pale form
        // of the status colour.
        QCOMPARE(chip->fillColor(), QColor(0x9E, 0x9E, 0x9E, 26));
        QCOMPARE(card->tint(), QColor(0x9E, 0x9E, 0x9E, 26));
        QVERIFY(card->findChildren<QPushButton*>().isEmpty());
    }

    // The title falls back in steps: the table's name, then "Masa" with its number, then "Masa ?"
    // when there is neither.
    void cardTitles_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("category");  // "-": no category line
        QTest::newRow("no table") << R"({"id":1})"
                                  << "Masa ?"
                                  << "-";
        QTest::newRow("null table") << R"({"id":1,"table":null})"
                                    << "Masa ?"
                                    << "-";
        QTest::newRow("neither name nor number") << R"({"id":1,"table":{}})"
                                                 << "Masa ?"
                                                 << "-";
        QTest::newRow("number only") << R"({"id":1,"table":{"number":4}})"
                                     << "Masa 4"
                                     << "-";
        QTest::newRow("name and category")
            << R"({"id":1,"table":{"name":"Bahçe 1","category":{"name":"Bahçe"}}})"
            << "Bahçe 1"
            << "Bahçe";
        // A category object without a name still gets its label, with empty text, while a null
        // category gets no label. The columns keep the two apart as "" and "-".
        QTest::newRow("category without name") << R"({"id":1,"table":{"name":"B","category":{}}})"
                                               << "B"
                                               << "";
        QTest::newRow("null category") << R"({"id":1,"table":{"name":"B","category":null}})"
                                       << "B"
                                       << "-";
    }
    void cardTitles() {
        QFETCH(QString, order);
        QFETCH(QString, title);
        QFETCH(QString, category);
        answerOrders(f->server, Json::array({Json::parse(order.toStdString())}));
        auto* screen = open();
        QVERIFY(screen);
        QCOMPARE(titles(screen), QStringList{title});
        auto* label =
            cards(screen).first()->findChild<QLabel*>(QStringLiteral("orderCategoryLabel"));
        // A missing label is turned into "-" to match the data rows, so it can't be confused with
        // a label whose text is empty.
        QCOMPARE(label ? label->text() : QStringLiteral("-"), category);
    }

    // The four lines cover the fallbacks as well as the states: a missing quantity counts as 1, a
    // missing product reads "Ürün", and a line without a status counts as open.
    void lineRows() {
        answerOrders(f->server, parse(R"([{"id":1,"status":"preparing","items":[
            {"quantity":2,"product":{"name":"Adana Kebap"},"status":"served","notes":""},
            {"quantity":1,"product":{"name":"Ayran"},"status":"ready"},
            {"quantity":3,"status":"preparing","notes":"Acısız olsun"},
            {"product":{"name":"Çay"}}]}])"));
        auto* screen = open();
        QVERIFY(screen);
        TintedCard* card = cards(screen).first();
        const QList<QLabel*> lines = inLayoutOrder<QLabel>(card, QStringLiteral("lineText"));
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0]->text(), QStringLiteral("2x Adana Kebap"));
        QCOMPARE(lines[1]->text(), QStringLiteral("1x Ayran"));
        QCOMPARE(lines[2]->text(), QStringLiteral("3x Ürün"));
        QCOMPARE(lines[3]->text(), QStringLiteral("1x Çay"));
        // Served and ready lines are done: struck through, with a green check.
        QVERIFY(lines[0]->font().strikeOut());
        QVERIFY(lines[1]->font().strikeOut());
        QVERIFY(!lines[2]->font().strikeOut());
        QVERIFY(!lines[3]->font().strikeOut());
        QCOMPARE(inLayoutOrder<QLabel>(card, QStringLiteral("lineDoneIcon")).size(), 2);
        QCOMPARE(inLayoutOrder<QLabel>(card, QStringLiteral("lineOpenIcon")).size(), 2);
        // Only the non-empty note gets its icon, with the note as its tooltip.
        const QList<QLabel*> notes = inLayoutOrder<QLabel>(card, QStringLiteral("lineNotesIcon"));
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first()->toolTip(), QStringLiteral("Acısız olsun"));
        QCOMPARE(notes.first()->mapTo(card, QPoint()).y(),
                 lines[2]->mapTo(card, QPoint()).y() +
                     (lines[2]->height() - notes.first()->height()) / 2);
    }

    // Colours are written as 0xAARRGGBB. A zero in the last two columns means there is no such
    // fill or outline, and the pixel check for it is skipped. An empty button name means the card
    // has no button.
    void cardColoursAndButtons_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("buttonText");
        // The button's box: filled, or outlined (its fill then shows the card).
        QTest::addColumn<QRgb>("buttonFill");
        QTest::addColumn<QRgb>("buttonOutline");
        QTest::newRow("pending") << "pending"
                                 << "Bekliyor" << QRgb(0xFFFF9800) << "startPreparingButton"
                                 << "Hazırlamaya Başla" << QRgb(0xFFF59E0B) << QRgb(0);
        QTest::newRow("confirmed") << "confirmed"
                                   << "Onaylandı" << QRgb(0xFF2196F3) << "startPreparingButton"
                                   << "Hazırlamaya Başla" << QRgb(0xFFF59E0B) << QRgb(0);
        QTest::newRow("preparing") << "preparing"
                                   << "Hazırlanıyor" << QRgb(0xFFF59E0B) << "readyButton"
                                   << "Hazır" << QRgb(0xFF10B981) << QRgb(0);
        QTest::newRow("ready") << "ready"
                               << "Hazır" << QRgb(0xFF10B981) << "sentToServiceButton"
                               << "Servise Gönderildi" << QRgb(0) << QRgb(0xFF6366F1);
        QTest::newRow("served") << "served"
                                << "Servis Edildi" << QRgb(0xFF9E9E9E) << ""
                                << "" << QRgb(0) << QRgb(0);
    }
    void cardColoursAndButtons() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QRgb, color);
        QFETCH(QString, button);
        QFETCH(QString, buttonText);
        QFETCH(QRgb, buttonFill);
        QFETCH(QRgb, buttonOutline);
        Json order = parse(R"({"id":9,"table":{"name":"Masa 9"}})");
        order["status"] = status.toStdString();
        answerOrders(f->server, Json::array({order}));
        auto* screen = open();
        QVERIFY(screen);
        TintedCard* card = cardOf(screen, 9);
        QVERIFY(card);
        // No style sheet reaches the board's cards: under one, each widget would cost
        // several times as much to show.
        QVERIFY(!card->style()->inherits("QStyleSheetStyle"));
        // The expected tint is worked out from the row's status colour, with the alpha lowered to
        // 26, so the table needs only one colour per status.
        QColor tint = QColor::fromRgba(color);
        tint.setAlpha(26);
        QCOMPARE(card->tint(), tint);
        auto* chip = card->findChild<PillLabel*>(QStringLiteral("statusChip"));
        QVERIFY(chip);
        QCOMPARE(chip->text(), label);
        QCOMPARE(chip->borderColor(), QColor::fromRgba(color));
        QCOMPARE(chip->fillColor(), tint);
        const QList<QPushButton*> buttons = card->findChildren<QPushButton*>();
        // One button at most: a card offers only the next step, never a choice of several.
        QCOMPARE(buttons.size(), button.isEmpty() ? 0 : 1);
        if (button.isEmpty()) return;
        QPushButton* forward = buttons.first();
        QCOMPARE(forward->objectName(), button);
        QCOMPARE(forward->text(), buttonText);
        // The button draws its own box around its text, 16 pixels to either side of it.
        QVERIFY(forward->width() >= forward->fontMetrics().horizontalAdvance(buttonText) + 32);
        const QImage drawn = forward->grab().toImage();
        // Six pixels in from the left lies inside the box but before the text, which starts at 16,
        // so the sample hits the plain fill and not a letter. The other sample is taken in the
        // middle of the top edge, well away from the corners.
        const QPoint inside(6, drawn.height() / 2);
        const QPoint topEdge(drawn.width() / 2, 0);
        if (buttonFill) QCOMPARE(drawn.pixel(inside), buttonFill);
        if (buttonOutline) {
            QCOMPARE(drawn.pixel(topEdge), buttonOutline);
            // An outlined button must not be filled with its outline's colour, which the edge
            // sample alone wouldn't notice.
            QVERIFY(drawn.pixel(inside) != buttonOutline);
        }
    }

    // The cards do without a style sheet, but the bar and the pages around the list use one. The
    // screen itself must have none, since a sheet there would pass down to every card.
    void theBarAndTheLoadPagesCarryTheLook() {
        auto* screen = open();
        QVERIFY(screen);
        QVERIFY(!screen->style()->inherits("QStyleSheetStyle"));
        auto* bar = screen->findChild<AppBar*>();
        QVERIFY(bar);
        QVERIFY(bar->style()->inherits("QStyleSheetStyle"));
        // The list is showing now, and still this button is found: the error page exists before
        // any error occurs, so it too has to follow a change of look.
        auto* retry = screen->findChild<QPushButton*>(QStringLiteral("retryButton"));
        QVERIFY(retry);
        QVERIFY(retry->style()->inherits("QStyleSheetStyle"));
        // A new look reaches them (the dark one has dark cards).
        SystemThemeSource::instance().setDark(true);
        QVERIFY(bar->styleSheet().contains(QStringLiteral("#334155")));
        // Checks the way back, and also restores the theme source, which is a single shared
        // instance and would otherwise stay dark for the cases that follow.
        SystemThemeSource::instance().setDark(false);
        QVERIFY(!bar->styleSheet().contains(QStringLiteral("#334155")));
    }

    void buttonsMoveOrdersForward() {
        auto* screen = open();
        QVERIFY(screen);
        // The record of messages is static and may still hold those of earlier cases. The counts
        // below start from an empty one.
        ScaffoldMessenger::shownForTests().clear();
        // Seed order 1 is pending, order 2 preparing, order 3 ready.
        const QList<QPair<qint64, QString>> steps = {{1, QStringLiteral("startPreparingButton")},
                                                     {1, QStringLiteral("readyButton")},
                                                     {1, QStringLiteral("sentToServiceButton")}};
        const QStringList sent = {QStringLiteral("preparing"), QStringLiteral("ready"),
                                  QStringLiteral("served")};
        // Takes order 1 through all its steps, pending to preparing to ready to served. The card
        // is looked up anew in each round, because the reload after a step replaces it.
        for (int i = 0; i < steps.size(); ++i) {
            const int fetches = orderFetches();
            TintedCard* card = cardOf(screen, steps[i].first);
            QVERIFY(card);
            click(card->findChild<QPushButton*>(steps[i].second));
            // The message is the last thing to happen in a step, so once it is there the request
            // and the reload can be checked without further waiting.
            QTRY_COMPARE(ScaffoldMessenger::shownForTests().size(), i + 1);
            const auto put = f->server.requests("PUT", QStringLiteral("/orders/1/status"));
            QCOMPARE(put.size(), i + 1);
            // Compares the whole body, so an extra field sent along with the status would fail
            // here.
            QCOMPARE(put.last().json(), (Json{{"status", sent[i].toStdString()}}));
            // The board reloads before it reports the change, for one second.
            QCOMPARE(orderFetches(), fetches + 1);
            const SnackBar& bar = ScaffoldMessenger::shownForTests().last();
            QCOMPARE(bar.text, QStringLiteral("Sipariş durumu güncellendi"));
            QCOMPARE(bar.durationMs, 1000);
        }
        QVERIFY(cardOf(screen, 1));
        QVERIFY(!cardOf(screen, 1)->findChild<QPushButton*>());
        // Checks the backend's own data too, not only what the board says about it.
        QCOMPARE(f->server.store().find("orders", 1)->value("status", ""), "served");
    }

    // A refusal leaves the board as it was; one that says the order moved on (the
    // administrator closed it meanwhile) reloads it after its message.
    void refusedStatusChange_data() {
        QTest::addColumn<bool>("closedMeanwhile");
        QTest::newRow("the backend fails") << false;
        QTest::newRow("the order was closed meanwhile") << true;
    }
    void refusedStatusChange() {
        QFETCH(bool, closedMeanwhile);
        auto* screen = open();
        QVERIFY(screen);
        ScaffoldMessenger::shownForTests().clear();
        // Closing the order directly in the store leaves the open board unaware of it, so its
        // button is still there to click. The backend then refuses the change with 422. The other
        // row fails with 500 while the order itself stays as it was.
        if (closedMeanwhile)
            (*f->server.store().find("orders", 2))["status"] = "closed";
        else
            f->server.injectFault("PUT", QStringLiteral("/orders/<id>/status"),
                                  Fault::withStatus(500, Json{{"message", "Sunucu hatası"}}));
        const int fetches = orderFetches();
        QVERIFY(cardOf(screen, 2));
        click(cardOf(screen, 2)->findChild<QPushButton*>(QStringLiteral("readyButton")));
        QTRY_COMPARE(ScaffoldMessenger::shownForTests().size(), 1);
        const SnackBar& bar = ScaffoldMessenger::shownForTests().first();
        QVERIFY2(bar.text.startsWith(QStringLiteral("Durum güncellenemedi: ")),
                 qPrintable(bar.text));
        QVERIFY2(bar.text.contains(closedMeanwhile ? QStringLiteral("(durum 422)")
                                                   : QStringLiteral("(durum 500)")),
                 qPrintable(bar.text));
        QCOMPARE(bar.durationMs, 4000);
        // The message uses the default background, so a refusal is told apart by its text and its
        // longer time, not by a colour.
        QCOMPARE(bar.background, SnackBar().background);
        if (closedMeanwhile) {
            // The closed order leaves the board now, not at the next tick.
            QTRY_COMPARE(orderFetches(), fetches + 1);
            QTRY_VERIFY(!cardOf(screen, 2));
        } else {
            // There is nothing to wait for when no reload is expected, so a short pause gives an
            // unwanted one time to show up. With a period of an hour, any extra fetch here would
            // come from the refusal.
            QTest::qWait(100);
            QCOMPARE(orderFetches(), fetches);
            QVERIFY(cardOf(screen, 2));
            QVERIFY(cardOf(screen, 2)->findChild<PillLabel*>());
            QCOMPARE(cardOf(screen, 2)->findChild<PillLabel*>()->text(),
                     QStringLiteral("Hazırlanıyor"));
            QVERIFY(cardOf(screen, 2)->findChild<QPushButton*>());
            QVERIFY(cardOf(screen, 2));
            // The button must be usable again after the failure, or the cook couldn't try a second
            // time.
            QVERIFY(!cardOf(screen, 2)->findChild<QPushButton*>()->property("busy").toBool());
        }
        // Whatever the reason for the refusal, the screen doesn't repeat the request by itself.
        QCOMPARE(f->server.requests("PUT", QStringLiteral("/orders/2/status")).size(), 1);
    }

    // The change was made but its answer was lost: the board reads the backend again and
    // says the change may have been made; nothing is sent twice.
    void lostAnswerReloadsAndSendsNothingAgain() {
        auto* screen = open();
        QVERIFY(screen);
        ScaffoldMessenger::shownForTests().clear();
        // The fault applies to one request only, so a repeated one would get through normally and
        // be counted at the end of the case.
        Fault lost = Fault::lostAnswer();
        lost.times = 1;
        f->server.injectFault("PUT", QStringLiteral("/orders/<id>/status"), lost);
        const int fetches = orderFetches();
        QVERIFY(cardOf(screen, 2));
        click(cardOf(screen, 2)->findChild<QPushButton*>(QStringLiteral("readyButton")));
        QTRY_COMPARE(snackTexts(),
                     QStringList{AppLocalizations::of(screen)->orderChangeUncertain()});
        QTRY_COMPARE(orderFetches(), fetches + 1);
        QTRY_VERIFY(cardOf(screen, 2));
        // The button for the following step appears only if the reload found the order ready,
        // which shows that the change did take effect although its answer never came.
        QTRY_VERIFY(
            cardOf(screen, 2)->findChild<QPushButton*>(QStringLiteral("sentToServiceButton")));
        QCOMPARE(f->server.requests("PUT", QStringLiteral("/orders/2/status")).size(), 1);
    }

    // While its change is out a card's button shows it and takes no second tap; the other
    // cards' buttons stay usable.
    void buttonIsBusyUntilItsOutcome() {
        auto* screen = open();
        QVERIFY(screen);
        // The late answer keeps the change out for 600 ms, time enough to look at the busy state
        // and click again. It is used up by the first change, that of order 2, so the one for
        // order 1 isn't delayed.
        Fault slow = Fault::lateAnswer(600);
        slow.times = 1;
        f->server.injectFault("PUT", QStringLiteral("/orders/<id>/status"), slow);
        QVERIFY(cardOf(screen, 2));
        QPushButton* ready =
            cardOf(screen, 2)->findChild<QPushButton*>(QStringLiteral("readyButton"));
        QVERIFY(ready);
        click(ready);
        QTRY_VERIFY(cardOf(screen, 2));
        QTRY_VERIFY(
            cardOf(screen, 2)->findChild<ProgressCircle*>(QStringLiteral("statusBusyProgress")));
        QVERIFY(ready->property("busy").toBool());
        // This click has no visible effect to wait for. The count of requests for order 2 at the
        // end shows that it sent nothing.
        click(ready);
        // Another order's button still sends its own change.
        QVERIFY(cardOf(screen, 1));
        click(cardOf(screen, 1)->findChild<QPushButton*>(QStringLiteral("startPreparingButton")));
        QTRY_COMPARE(f->server.store().find("orders", 1)->value("status", ""), "preparing");
        QTRY_COMPARE(f->server.store().find("orders", 2)->value("status", ""), "ready");
        QTRY_VERIFY(cardOf(screen, 2));
        // Waits for the reload to replace the card before counting, so that a late second request
        // would be included.
        QTRY_VERIFY(!cardOf(screen, 2)->findChild<QPushButton*>(QStringLiteral("readyButton")));
        QCOMPARE(f->server.requests("PUT", QStringLiteral("/orders/2/status")).size(), 1);
        QCOMPARE(f->server.requests("PUT", QStringLiteral("/orders/1/status")).size(), 1);
    }

    void changeSucceedsButItsReloadFails() {
        auto* screen = open();
        QVERIFY(screen);
        ScaffoldMessenger::shownForTests().clear();
        // Set only after the board has loaded, and only for GET: the change itself goes through,
        // and the reload after it fails.
        f->server.injectFault("GET", QStringLiteral("/orders"), Fault::withStatus(500));
        QVERIFY(cardOf(screen, 2));
        click(cardOf(screen, 2)->findChild<QPushButton*>(QStringLiteral("readyButton")));
        // The message reports the change and not the reload, so it still tells of success. The
        // reload comes before the message, which is why the page can be checked right after it
        // without waiting.
        QTRY_COMPARE(snackTexts(), QStringList{QStringLiteral("Sipariş durumu güncellendi")});
        QCOMPARE(page(screen), QStringLiteral("error"));
    }

    void errorStateClearedByTheNextTick() {
        useTiming(std::chrono::milliseconds(150));
        auto* screen = open();
        QVERIFY(screen);
        QCOMPARE(page(screen), QStringLiteral("list"));
        const QStringList shown = titles(screen);
        Fault failure = Fault::withStatus(503);
        // Fails a single fetch, so the tick after it succeeds. The error page lasts for about one
        // period of 150 ms; a much shorter period could let it pass between two polls.
        failure.times = 1;
        f->server.injectFault("GET", QStringLiteral("/orders"), failure);
        QTRY_COMPARE(page(screen), QStringLiteral("error"));
        QCOMPARE(labelText(screen, QStringLiteral("errorText")),
                 QStringLiteral("Siparişler yüklenemedi"));
        // Nobody touches anything: the next tick brings the cards back.
        QTRY_COMPARE(page(screen), QStringLiteral("list"));
        QCOMPARE(titles(screen), shown);
    }

    void retryButtonReloads() {
        f->server.injectFault("GET", QStringLiteral("/orders"), Fault::droppedConnection());
        auto* screen = open();
        QVERIFY(screen);
        QCOMPARE(page(screen), QStringLiteral("error"));
        // The dropped connection applies to every fetch until it is cleared, so this has to come
        // before the click or the retry would fail as well.
        f->server.clearFaults();
        click(screen->findChild<QPushButton*>(QStringLiteral("retryButton")));
        QTRY_COMPARE(page(screen), QStringLiteral("list"));
    }

    void refreshKeepsCardsUntilItsAnswer() {
        // Each answer waits until the test lets it go, however busy the machine is.
        f->server.injectFault("GET", QStringLiteral("/orders"), Fault::heldAnswer());
        // Does not use open(), which would wait for the end of a load that can't end before the
        // test releases its answer.
        auto* screen = qobject_cast<KitchenHomeScreen*>(f->go(QStringLiteral("/kitchen")));
        QVERIFY(screen);
        // Only the first load shows the progress indicator.
        QCOMPARE(page(screen), QStringLiteral("loading"));
        QTRY_COMPARE(f->server.heldAnswerCount(), 1);
        f->server.releaseHeldAnswers();
        QTRY_COMPARE(page(screen), QStringLiteral("list"));
        const QList<TintedCard*> before = cards(screen);
        const int fetches = orderFetches();
        // Order 2 is made ready meanwhile: the refresh brings that change.
        Json* order = f->server.store().find("orders", 2);
        QVERIFY(order);
        (*order)["status"] = "ready";
        click(screen->findChild<QToolButton*>(QStringLiteral("refreshButton")));
        // Once the request has arrived and its answer is being held, the refresh is certainly
        // under way. Only then does it mean anything that the old cards are still there.
        QTRY_COMPARE(orderFetches(), fetches + 1);
        QTRY_COMPARE(f->server.heldAnswerCount(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(page(screen), QStringLiteral("list"));
        // Compares pointers: these must be the same widgets, not new ones with the same content.
        QCOMPARE(cards(screen), before);
        QVERIFY(cardOf(screen, 2));
        QVERIFY(cardOf(screen, 2)->findChild<PillLabel*>());
        QCOMPARE(cardOf(screen, 2)->findChild<PillLabel*>()->text(),
                 QStringLiteral("Hazırlanıyor"));
        f->server.releaseHeldAnswers();
        QTRY_COMPARE(
            cardOf(screen, 2) ? cardOf(screen, 2)->findChild<PillLabel*>()->text() : QString(),
            QStringLiteral("Hazır"));
    }

    // Uses the build counter along with the pointers, because a new card could happen to get the
    // address of a deleted one and pass the comparison.
    void unchangedRefreshKeepsEveryCard() {
        auto* screen = open();
        QVERIFY(screen);
        const QList<TintedCard*> before = cards(screen);
        const int built = screen->cardsBuilt();
        testing::await(screen->refresh());
        QCOMPARE(cards(screen), before);
        QCOMPARE(screen->cardsBuilt(), built);
        // One changed order: only its card is built again, the others stay.
        (*f->server.store().find("orders", 1))["notes"] = "Çabuk";
        (*f->server.store().find("orders", 1))["items"][0]["quantity"] = 3;
        testing::await(screen->refresh());
        QCOMPARE(screen->cardsBuilt(), built + 1);
        const QList<TintedCard*> after = cards(screen);
        QCOMPARE(after.size(), before.size());
        // Order 1 is pending and so stands first. Its card must be a new one, while the rest of
        // the list, from index 1 on, must hold the very same widgets.
        QVERIFY(after[0] != before[0]);
        QCOMPARE(after.mid(1), before.mid(1));
        QCOMPARE(inLayoutOrder<QLabel>(after[0], QStringLiteral("lineText")).first()->text(),
                 QStringLiteral("3x Adana Kebap"));
    }

    void timerRefreshesAndStopsWhenTheScreenGoes() {
        useTiming(std::chrono::milliseconds(100));
        // The QPointer turns null when the screen is destroyed, so the case can wait for that
        // without touching a deleted object.
        QPointer<KitchenHomeScreen> screen = open();
        QVERIFY(screen);
        QVERIFY(screen->isRefreshTimerActive());
        const int start = orderFetches();
        // At least two more fetches, so the timer is shown to repeat. An exact number would depend
        // on how fast the machine is.
        QTRY_VERIFY(orderFetches() >= start + 2);
        f->go(QStringLiteral("/nowhere"));
        QTRY_VERIFY(!screen);
        const int afterLeaving = orderFetches();
        // Four whole periods of 100 ms; a timer that was still running would have fetched again by
        // then.
        QTest::qWait(450);
        QCOMPARE(orderFetches(), afterLeaving);
    }

    void signOutForgetsTheSignInAndStopsTheRefresh() {
        useTiming(std::chrono::milliseconds(100));
        // Puts in the two entries that this fixture may not have, since their removal could not be
        // seen if they had never been there.
        f->secureStore.values.insert(QStringLiteral("user_role"), QStringLiteral("kitchen"));
        f->secureStore.values.insert(QStringLiteral("user_data"), QStringLiteral("{}"));
        QPointer<KitchenHomeScreen> screen = open();
        QVERIFY(screen);
        click(screen->findChild<QToolButton*>(QStringLiteral("logoutButton")));
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("auth_token")));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("user_role")));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("user_data")));
        QTRY_VERIFY(!screen);
        // A fetch the screen sent just before it went may still reach the backend (on a slow
        // machine the sign-out outlasts a period); none starts after.
        const int fetches = orderFetches();
        // A running timer would add about three fetches in 350 ms, which is more than the single
        // late one allowed below.
        QTest::qWait(350);
        QVERIFY2(orderFetches() <= fetches + 1,
                 qPrintable(QString::number(orderFetches() - fetches)));
        // Signing out is local: the stored entries go, and the backend isn't told.
        QVERIFY(f->server.requests("POST", QStringLiteral("/logout")).isEmpty());
    }

    void signOutWithALockedStoreStillLeaves() {
        QPointer<KitchenHomeScreen> screen = open();
        QVERIFY(screen);
        // Set after the board is open, so only the sign-out meets the failing store. Even if the
        // entries can't be removed, the user must not be held on the board.
        f->secureStore.failing = true;
        click(screen->findChild<QToolButton*>(QStringLiteral("logoutButton")));
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
    }

    // The bar's title and the buttons follow the language, but the word on the status chip stays
    // Turkish.
    void fixedLabelsStayTurkishInOtherLanguages() {
        setLanguage(QStringLiteral("en"));
        auto* screen = open();
        QVERIFY(screen);
        QCOMPARE(labelText(screen, QStringLiteral("appBarTitle")), QStringLiteral("Kitchen Panel"));
        TintedCard* card = cardOf(screen, 1);
        QVERIFY(card);
        QVERIFY(card->findChild<PillLabel*>());
        QCOMPARE(card->findChild<PillLabel*>()->text(), QStringLiteral("Bekliyor"));
        QVERIFY(card->findChild<QPushButton*>());
        QCOMPARE(card->findChild<QPushButton*>()->text(), QStringLiteral("Start Preparing"));
        // A change of language while the board is open retranslates its buttons.
        setLanguage(QStringLiteral("tr"));
        // Uses the card pointer taken before the change: the texts are replaced in place, and the
        // card isn't built again.
        QTRY_COMPARE(card->findChild<QPushButton*>()->text(), QStringLiteral("Hazırlamaya Başla"));
    }

    // Every status on the board, in Turkish, English and Arabic.
    void screenshots_data() { testing::addLanguageRows(); }
    void screenshots() {
        QFETCH(QString, language);
        setLanguage(language);
        answerOrders(f->server, parse(R"([
            {"id":1,"status":"pending","created_at":"2024-05-01T11:40:00Z","table":{"name":"Masa 1","category":{"name":"Salon"}},
             "items":[{"quantity":2,"product":{"name":"Adana Kebap"},"status":"pending","notes":"Acısız olsun"},
                      {"quantity":2,"product":{"name":"Ayran"},"status":"ready"}]},
            {"id":2,"status":"confirmed","created_at":"2024-05-01T11:42:00Z","table":{"number":7},
             "items":[{"quantity":1,"product":{"name":"Mercimek Çorbası"}}]},
            {"id":3,"status":"preparing","created_at":"2024-05-01T11:30:00Z","table":{"name":"Bahçe 1","category":{"name":"Bahçe"}},
             "items":[{"quantity":1,"product":{"name":"Margherita"},"status":"preparing"},
                      {"quantity":2,"product":{"name":"Mercimek Çorbası"},"status":"ready"}]},
            {"id":4,"status":"ready","created_at":"2024-05-01T11:20:00Z","table":{"name":"Masa 5"},
             "items":[{"quantity":1,"product":{"name":"İskender"},"status":"ready"},{"quantity":3,"product":{"name":"Çay"},"status":"served"}]},
            {"id":5,"status":"served","updated_at":"2024-05-01T11:55:00Z","table":{"name":"Teras 1"},
             "items":[{"quantity":1,"product":{"name":"Künefe"},"status":"served"}]},
            {"id":6,"status":"on_hold","items":[{"product":{"name":"Su"}}]},
            {"id":7,"status":"closed","table":{"name":"Masa 3"}},
            {"id":8,"status":"cancelled","table":{"name":"Masa 4"}}])"));
        auto* screen = open();
        QVERIFY(screen);
        // Six of the eight orders: the closed and the cancelled one are dropped, while the unknown
        // status stays, even without a table.
        QCOMPARE(cards(screen).size(), 6);
        QCOMPARE(screen->layoutDirection(),
                 language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        AppFixture::screenshot(screen, QStringLiteral("kitchen_") + language);
        auto* list = screen->findChild<QScrollArea*>(QStringLiteral("ordersList"));
        QVERIFY(list);
        // The list may be longer than its view, so a second picture is taken from the end. The
        // language in each file name keeps the rows from overwriting one another's pictures.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        AppFixture::screenshot(screen, QStringLiteral("kitchen_end_") + language);
        answerOrders(f->server, Json::array());
        // The rest goes through the same open screen, so each refresh also shows that it can move
        // from the list to the empty page and from there to the error.
        testing::await(screen->refresh());
        AppFixture::screenshot(screen, QStringLiteral("kitchen_empty_") + language);
        QCOMPARE(page(screen), QStringLiteral("empty"));
        f->server.clearFaults();
        f->server.injectFault("GET", QStringLiteral("/orders"), Fault::withStatus(500));
        testing::await(screen->refresh());
        QCOMPARE(page(screen), QStringLiteral("error"));
        AppFixture::screenshot(screen, QStringLiteral("kitchen_error_") + language);
    }
};

// Makes the application object and runs the private slots in the order they are declared, each
// with the rows of its _data slot if there is one. The moc file is included below because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestKitchenScreen)
#include "tst_kitchen_screen.moc"

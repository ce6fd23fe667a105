// The guest's menu on "/menu/:qrCode": loading, the menu page, the cart and its sheet, and
// sending the order, against the devserver through the real root view.

#include <QAbstractNetworkCache>
#include <QDir>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

#include "app_fixture.h"
#include "core/images/network_image_cache.h"
#include "core/network/api_client.h"
#include "data_rows.h"
#include "features/customer/presentation/screens/menu_screen.h"
#include "features/customer/presentation/widgets/cached_network_image.h"
#include "finders.h"
#include "ink_columns.h"
#include "router/app_router.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_button.h"
#include "ui/localization_scope.h"
#include "ui/snack_bar.h"

using devserver::Fault;

// Lets a Fault be a column of a data-driven test, as in anOrderNotPlainlySentKeepsTheCart_data().
// The macro has to stand outside any namespace, hence its place before the anonymous one.
Q_DECLARE_METATYPE(devserver::Fault)

namespace {

Json parse(const char* text) {
    return Json::parse(text);
}

// A small menu of our own, answered in place of the devserver's.
Json menuAnswer(const char* categories,
                const char* restaurantExtra = R"("allow_customer_orders": true)") {
    // Both arguments are pasted in as text. restaurantExtra follows a comma, so it must hold at
    // least one member: passing "id": 1 gives a restaurant with a name and an id but without the
    // order flag.
    return Json::parse(std::string(R"({"restaurant": {"name": "Kıyı Lokantası", )") +
                       restaurantExtra + R"(}, "table": {"name": "Masa 7"}, "categories": )" +
                       categories + "}");
}

// The prices are written in three ways on purpose (12.5, 20 and 45.0), so that a test can tell a
// price shown as received from a rounded one. Products 1 and 2 leave out is_available and 3 sets
// it, so three can be ordered and product 4 cannot.
const char* kTeaAndSimit = R"([{"icon": "☕", "name": "Sıcaklar", "products": [
    {"id": 1, "name": "Çay", "price": 12.5},
    {"id": 2, "name": "Simit", "price": 20, "description": "Susamlı"},
    {"id": 3, "name": "Sahlep", "price": 45.0, "is_available": true},
    {"id": 4, "name": "Salep Özel", "price": 60, "is_available": false}]}])";

// Every card of the menu: the page builds the cards as they scroll into view, so the guest's
// scrolling to the end comes first (and back to the top after).
QList<QFrame*> cards(QWidget* screen) {
    // The error page has no scroll area; the search below then simply finds no cards.
    auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("menuScroll"));
    if (scroll) {
        QScrollBar* bar = scroll->verticalScrollBar();
        // Cards built on the way make the page longer, so the maximum moves on after each jump.
        // The layout requests are delivered first to bring it up to date, and the loop ends once
        // the bar is still at the end after that. The guard stops a page that would grow for ever.
        for (int guard = 0; guard < 100; ++guard) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (bar->value() >= bar->maximum()) break;
            bar->setValue(bar->maximum());
        }
        bar->setValue(0);
    }
    return screen->findChildren<QFrame*>(QStringLiteral("productCard"));
}

// Finds a card by its exact name; the first one wins if two share it, and the result is null if
// none does. It goes through cards(), so each call scrolls the menu and leaves it at the top.
QFrame* card(QWidget* screen, const QString& name) {
    for (QFrame* c : cards(screen)) {
        auto* label = c->findChild<QLabel*>(QStringLiteral("productNameLabel"));
        if (label && label->text() == name) return c;
    }
    return nullptr;
}

using testing::labelText;

// The texts come in the order of the object tree, hidden labels included. The list comparisons in
// the tests therefore check the order on the page as well as the words.
QStringList texts(QWidget* parent, const char* objectName) {
    QStringList out;
    for (QLabel* label : parent->findChildren<QLabel*>(QString::fromLatin1(objectName)))
        out << label->text();
    return out;
}

using testing::click;

// A failed check in here marks the test as failed but returns only from this helper, so the
// calling test runs on to its next line.
void addToCart(QWidget* screen, const QString& name, int times = 1) {
    QFrame* c = card(screen, name);
    QVERIFY2(c, qPrintable(name));
    auto* add = c->findChild<QToolButton*>(QStringLiteral("addToCartButton"));
    // Unavailable products have no such button, and neither does a menu on which guests may only
    // browse.
    QVERIFY(add && add->isVisible());
    // Taps in a row, as a guest taps: the message of one is still leaving at the next.
    for (int i = 0; i < times; ++i) QTest::mouseClick(add, Qt::LeftButton);
}

// Looks in the sheet that is open now and returns null if there is none or it has no such line.
// Plus and minus replace the sheet, so tests call this again after each click and do not keep the
// line.
QWidget* sheetLine(MenuScreen* screen, const QString& name) {
    BottomSheet* sheet = screen->cartSheet();
    if (!sheet) return nullptr;
    for (QWidget* line : sheet->content()->findChildren<QWidget*>(QStringLiteral("cartLine"))) {
        if (labelText(line, "cartLineNameLabel") == name) return line;
    }
    return nullptr;
}

// Gives an empty string while nothing has been shown, so it can be polled with QTRY_COMPARE until
// the expected message comes.
QString lastSnackText() {
    const auto& shown = ScaffoldMessenger::shownForTests();
    return shown.isEmpty() ? QString() : shown.last().text;
}

}  // namespace

// Each test has its own application fixture with a devserver in it. A test opens a page with
// openMenu() or openCustomMenu(), finds widgets by object name and acts on them, then compares the
// screen, the cart, the recorded messages and what the server received or stored.
class TestGuestMenu : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    // Returns null if the route did not lead to a MenuScreen or if loading took more than 5
    // seconds. A load that failed has also ended, so the screen then comes back showing its error;
    // callers that need the menu must check for its contents.
    [[nodiscard]] MenuScreen* openMenu(const QString& code) {
        auto* screen = qobject_cast<MenuScreen*>(f->go(QStringLiteral("/menu/") + code));
        if (!screen) return nullptr;
        if (!QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000)) return nullptr;
        QCoreApplication::processEvents();
        return screen;
    }

    // Replaces only the GET of the menu, whatever the code is. An order sent from such a page
    // still reaches the devserver, which looks up the product ids in its own data.
    [[nodiscard]] MenuScreen* openCustomMenu(const Json& answer) {
        f->server.injectFault("GET", QStringLiteral("/menu/<code>"),
                              Fault::withStatus(200, answer));
        return openMenu(QStringLiteral("masa-7"));
    }

private Q_SLOTS:
    void init() {
        // Forgets the pictures held in memory by an earlier test. Files on disk stay, which
        // picturesLoadThroughTheDiskCacheWithoutToken() makes use of.
        NetworkImageCache::resetForTests();
        f = std::make_unique<AppFixture>(QStringLiteral("en"));
    }
    void cleanup() {
        // The timeouts are static and outlive the fixture. One test shortens them, and putting
        // them back here works even if that test stops at a failed check.
        ApiClient::setTimeouts(std::chrono::seconds(30), std::chrono::seconds(30));
        f.reset();
    }

    // ---- loading

    void showsTheSeededMenu() {
        MenuScreen* screen = openMenu(QStringLiteral("masa-1"));
        QVERIFY(screen);
        QCOMPARE(screen->qrCode, QStringLiteral("masa-1"));
        QCOMPARE(labelText(screen, "restaurantNameLabel"), QStringLiteral("Demo Restoran"));
        QCOMPARE(labelText(screen, "tableNameLabel"), QStringLiteral("Masa 1"));
        QVERIFY(!screen->findChild<QLabel*>(QStringLiteral("callWaiterStrip")));
        QCOMPARE(
            texts(screen, "categoryNameLabel"),
            (QStringList{"Başlangıçlar", "Ana Yemekler", "Pizzalar", "Tatlılar", "İçecekler"}));
        QCOMPARE(texts(screen, "categoryIconLabel"), (QStringList{"🥗", "🍖", "🍕", "🍰", "🥤"}));
        // Counts the products of all categories, the unavailable ones included.
        QCOMPARE(cards(screen).size(), 16);
        // Whole numbers on the cards, halves up.
        QCOMPARE(labelText(card(screen, "Çay"), "productPriceLabel"), QStringLiteral("₺13"));
        QCOMPARE(labelText(card(screen, "Humus"), "productPriceLabel"), QStringLiteral("₺66"));
        QCOMPARE(labelText(card(screen, "İskender"), "productPriceLabel"), QStringLiteral("₺320"));
        QCOMPARE(labelText(card(screen, "Mercimek Çorbası"), "productDescriptionLabel"),
                 QStringLiteral("Günün çorbası"));
        // Unavailable products are greyed and cannot be added.
        QFrame* borek = card(screen, "Sigara Böreği");
        QVERIFY(borek);
        QVERIFY(borek->property("unavailable").toBool());
        QVERIFY(!borek->findChild<QToolButton*>(QStringLiteral("addToCartButton")));
        QVERIFY(card(screen, "Humus"));
        QVERIFY(card(screen, "Humus")->findChild<QToolButton*>(QStringLiteral("addToCartButton")));
        // A product without a picture has none; the others a 60 by 60 picture.
        QVERIFY(card(screen, "Su"));
        QVERIFY(!card(screen, "Su")->findChild<CachedNetworkImage*>());
        QVERIFY(card(screen, "Humus"));
        auto* picture = card(screen, "Humus")->findChild<CachedNetworkImage*>();
        QVERIFY(picture);
        QCOMPARE(picture->size(), QSize(60, 60));
        QCOMPARE(picture->url().toString(),
                 f->server.storageBaseUrl() + QStringLiteral("products/humus.png"));
        // The cart button exists from the start and is only hidden while the cart is empty, so
        // tests check its visibility and not just its presence.
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("cartButton")));
        QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("cartButton"))->isVisible());
    }

    void picturesLoadThroughTheDiskCacheWithoutToken() {
        f->signIn(
            QStringLiteral("waiter"));  // a staff token on the device is not sent for pictures
        MenuScreen* screen = openMenu(QStringLiteral("masa-1"));
        QVERIFY(screen);
        QVERIFY(card(screen, "Mercimek Çorbası"));
        auto* picture = card(screen, "Mercimek Çorbası")->findChild<CachedNetworkImage*>();
        QVERIFY(picture);
        // Opening the menu does not load this picture yet; painting it or calling request() does.
        QVERIFY(!picture->hasImage());
        screen->window()->grab();  // paints, which starts the visible downloads
        picture->request();
        QTRY_VERIFY(picture->hasImage());
        const auto request =
            f->server.lastRequest("GET", QStringLiteral("/storage/products/mercimek-corbasi.png"));
        QVERIFY(request);
        // The header is checked on the request as the server received it, so a token added
        // anywhere on the way would show up.
        QVERIFY(request->header("Authorization").isEmpty());
        QVERIFY(NetworkImageCache::instance()->isOnDisk(picture->url()));
        QVERIFY(QDir(NetworkImageCache::diskCacheDirectory()).path().startsWith(QDir::homePath()));

        // Opened again with nothing in memory, the picture comes from the disk.
        NetworkImageCache::resetForTests();
        // Without this the download of the first round would still be in the log, and the check
        // for no request at the end would fail.
        f->server.clearLog();
        screen = openMenu(QStringLiteral("masa-1"));
        QVERIFY(screen);
        QVERIFY(card(screen, "Mercimek Çorbası"));
        // The menu was opened anew, so the widget is looked up again; the earlier pointer belongs
        // to the page that was replaced.
        picture = card(screen, "Mercimek Çorbası")->findChild<CachedNetworkImage*>();
        QVERIFY(picture);
        picture->request();
        QTRY_VERIFY(picture->hasImage());
        // The picture is there although the server was not asked for it, so it can only have come
        // from the disk.
        QVERIFY(!f->server.lastRequest("GET",
                                       QStringLiteral("/storage/products/mercimek-corbasi.png")));
    }

    void aMissingPictureKeepsThePlaceholder() {
        // Port 1 of the loopback address: nothing listens there.
        Json answer =
            menuAnswer(R"([{"name": "A", "products": [{"id": 1, "name": "Yok", "price": 5}]}])");
        answer["categories"][0]["products"][0]["image"] =
            "http:"
            "//127.0.0.1:1/storage/none.png";
        MenuScreen* screen = openCustomMenu(answer);
        QVERIFY(screen);
        QVERIFY(card(screen, "Yok"));
        auto* picture = card(screen, "Yok")->findChild<CachedNetworkImage*>();
        QVERIFY(picture);
        picture->request();
        // Waits for the attempt to end. hasImage() is false before the download as well, so
        // checking it earlier would prove nothing.
        QTRY_COMPARE(NetworkImageCache::instance()->inFlight(), 0);
        QVERIFY(!picture->hasImage());
        // The grey box with its icon stands in.
        const QImage shot = picture->grab().toImage();
        // Samples a point close to the left edge at half height, to meet the plain grey and not
        // the icon.
        QCOMPARE(shot.pixelColor(4, shot.height() / 2), QColor(0xE0, 0xE0, 0xE0));
    }

    void showsProgressWhileLoading() {
        // The delay keeps the page in its loading state long enough to look at it. The test calls
        // go() itself because openMenu() would wait until that state is over.
        f->server.injectFault("GET", QStringLiteral("/menu/<code>"), Fault::delayed(400));
        auto* screen = qobject_cast<MenuScreen*>(f->go(QStringLiteral("/menu/masa-1")));
        QVERIFY(screen);
        QVERIFY(screen->isLoading());
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("menuLoadingIndicator")));
        QVERIFY(!screen->findChild<QLabel*>(QStringLiteral("restaurantNameLabel")));
        QTRY_VERIFY(!screen->isLoading());
        // The indicator may be deleted or only hidden once the menu is there; both count as gone.
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("menuLoadingIndicator")) ||
                !screen->findChild<QWidget*>(QStringLiteral("menuLoadingIndicator"))->isVisible());
    }

    void anUnknownCodeShowsTheErrorAndRetryLoadsAgain() {
        MenuScreen* screen = openMenu(QStringLiteral("no-such-code"));
        QVERIFY(screen);
        QCOMPARE(labelText(screen, "menuErrorLabel"), QStringLiteral("Error loading menu"));
        auto* retry = screen->findChild<QPushButton*>(QStringLiteral("retryButton"));
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("Tekrar Dene"));
        QCOMPARE(f->server.requests("GET", QStringLiteral("/menu/no-such-code")).size(), 1);
        click(retry);
        // The error text is the same before and after the retry, so only the second request in the
        // log proves that the button asked again.
        QTRY_COMPARE(f->server.requests("GET", QStringLiteral("/menu/no-such-code")).size(), 2);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(labelText(screen, "menuErrorLabel"), QStringLiteral("Error loading menu"));
    }

    // "." and ".." would lead to other paths of the backend: nothing is asked, and the guest
    // reads that this is no menu code, in the UI language.
    void aDotCodeIsNoMenuCode_data() {
        // The last row is ".." in percent-encoded form: it must be recognised after decoding, not
        // only when the dots are typed plainly.
        QTest::addColumn<QString>("code");
        QTest::newRow(".") << ".";
        QTest::newRow("..") << "..";
        QTest::newRow("%2E%2E") << "%2E%2E";
    }
    void aDotCodeIsNoMenuCode() {
        QFETCH(QString, code);
        // Counts requests of every kind and to every path. The number must be the same after
        // opening the page, changing the language and pressing retry.
        const qsizetype before = f->server.requests().size();
        MenuScreen* screen = openMenu(code);
        QVERIFY(screen);
        // Waited for: the loading page it replaced goes a moment later.
        QTRY_COMPARE(labelText(screen, "menuErrorLabel"),
                     QStringLiteral("This code is not a menu code"));
        LocalizationScope::setLocale(QStringLiteral("tr"));
        QTRY_COMPARE(labelText(screen, "menuErrorLabel"),
                     QStringLiteral("Bu kod bir menü kodu değil"));
        // Retry is offered on this page too, but it must come to the same result without asking
        // the server.
        click(screen->findChild<QPushButton*>(QStringLiteral("retryButton")));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(f->server.requests().size(), before);
    }

    void retryAfterAFailureShowsTheMenu() {
        Fault once = Fault::withStatus(500);
        // Only the first load fails. The retry then reaches the devserver itself, which answers
        // with its seeded menu.
        once.times = 1;
        f->server.injectFault("GET", QStringLiteral("/menu/<code>"), once);
        MenuScreen* screen = openMenu(QStringLiteral("masa-1"));
        QVERIFY(screen);
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("menuErrorLabel")));
        click(screen->findChild<QPushButton*>(QStringLiteral("retryButton")));
        QTRY_COMPARE(labelText(screen, "restaurantNameLabel"), QStringLiteral("Demo Restoran"));
    }

    void anAnswerWithoutRestaurantOrTableFails_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("no restaurant") << R"({"table": {"name": "Masa 1"}, "categories": []})";
        QTest::newRow("no table") << R"({"restaurant": {"name": "Demo"}, "categories": []})";
        QTest::newRow("not an object") << R"([1, 2])";
    }
    void anAnswerWithoutRestaurantOrTableFails() {
        QFETCH(QString, answer);
        // The answer is valid JSON with status 200, so the error must come from reading its
        // contents: a missing restaurant, a missing table, or an array in place of the object.
        MenuScreen* screen = openCustomMenu(Json::parse(answer.toStdString()));
        QCOMPARE(labelText(screen, "menuErrorLabel"), QStringLiteral("Error loading menu"));
    }

    void theErrorFollowsTheLanguage() {
        MenuScreen* screen = openMenu(QStringLiteral("no-such-code"));
        QCOMPARE(labelText(screen, "menuErrorLabel"), QStringLiteral("Error loading menu"));
        // The language changes while the error is on screen. The label must follow without a new
        // load, and QTRY_COMPARE allows the change to arrive in a later pass of the event loop.
        LocalizationScope::setLocale(QStringLiteral("tr"));
        QTRY_COMPARE(labelText(screen, "menuErrorLabel"),
                     QStringLiteral("Menü yüklenirken hata oluştu"));
    }

    // ---- what the restaurant sends

    void withoutTheOrderFlagGuestsOnlyBrowse() {
        // The second argument takes the place of the default order flag, so the answer has no
        // allow_customer_orders at all. A missing flag counts as false.
        MenuScreen* screen = openCustomMenu(menuAnswer(kTeaAndSimit, R"("id": 1)"));
        QVERIFY(screen);
        QVERIFY(!screen->allowsOrders());
        QCOMPARE(labelText(screen, "callWaiterStrip"),
                 QStringLiteral("Please call a waiter to place an order at this restaurant"));
        QVERIFY(screen->findChildren<QToolButton*>(QStringLiteral("addToCartButton")).isEmpty());
        // Calls the method directly, past the missing buttons: the method itself has to refuse the
        // product, so hiding the button is not the only guard.
        screen->_addToCart(parse(R"({"id": 1, "name": "Çay", "price": 12.5})"));
        QVERIFY(screen->cart().isEmpty());
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("cartButton")));
        QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("cartButton"))->isVisible());
    }

    void aRestaurantThatRefusesGuestOrdersShowsTheStrip() {
        // Set before the menu is opened, because the screen learns the flag from the menu's
        // answer.
        f->server.store().restaurant(1)->operator[]("allow_customer_orders") = false;
        MenuScreen* screen = openMenu(QStringLiteral("masa-1"));
        QVERIFY(screen);
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("callWaiterStrip")));
        QVERIFY(screen->findChildren<QToolButton*>(QStringLiteral("addToCartButton")).isEmpty());
    }

    void missingIconsProductsAndNames() {
        // The first category has a name but neither icon nor products; the second has one product
        // and no name or icon, and the product has only an id. Missing icons become the plate,
        // missing names become empty texts, a missing price becomes 0, and a missing description
        // leaves its label out altogether.
        MenuScreen* screen =
            openCustomMenu(Json::parse(R"({"restaurant": {"allow_customer_orders": true},
            "table": {}, "categories": [{"name": "Boş"}, {"products": [{"id": 5}]}]})"));
        QVERIFY(screen);
        QCOMPARE(texts(screen, "categoryIconLabel"), (QStringList{"🍽️", "🍽️"}));
        QCOMPARE(texts(screen, "categoryNameLabel"), (QStringList{"Boş", ""}));
        QCOMPARE(labelText(screen, "restaurantNameLabel"), QString());
        QCOMPARE(labelText(screen, "tableNameLabel"), QString());
        QCOMPARE(cards(screen).size(), 1);
        QFrame* only = cards(screen).first();
        QCOMPARE(labelText(only, "productNameLabel"), QString());
        QCOMPARE(labelText(only, "productPriceLabel"), QStringLiteral("₺0"));
        QVERIFY(!only->findChild<QLabel*>(QStringLiteral("productDescriptionLabel")));
        // Without "is_available" a product can be ordered.
        QVERIFY(only->findChild<QToolButton*>(QStringLiteral("addToCartButton")));
    }

    // A menu that fits the screen spans it as a long one does, and a name starts where the
    // page's lines start, whatever its own script: an Arabic name under Arabic sits at the
    // right as a Turkish one does.
    void shortMenusSpanThePageAndNamesStartAtTheLeadingEdge() {
        // init() has already made an English fixture. It is reset first because the assignment
        // alone would build the Arabic one while the old one still exists.
        f.reset();
        f = std::make_unique<AppFixture>(QStringLiteral("ar"));
        MenuScreen* screen = openCustomMenu(menuAnswer(R"([{"name": "Sıcaklar", "products": [
            {"id": 1, "name": "Çay", "price": 12}, {"id": 2, "name": "شاي", "price": 12}]}])"));
        QVERIFY(screen);
        for (const QString& name : {QStringLiteral("Çay"), QStringLiteral("شاي")}) {
            QFrame* shown = card(screen, name);
            QVERIFY2(shown, qPrintable(name));
            // Waits for the layout to settle. A card as narrow as its short text would fail; it
            // must take more than nine tenths of the screen's width.
            QTRY_VERIFY2(shown->width() > screen->width() * 9 / 10, qPrintable(name));
            auto* label = shown->findChild<QLabel*>(QStringLiteral("productNameLabel"));
            QVERIFY(label);
            // Finds the columns of the label that hold text, any difference in colour counting as
            // ink. Both names are short, so text that begins beyond the middle of the label sits
            // at the right, the leading edge in Arabic.
            const auto [left, right] = testing::inkColumns(
                label->grab().toImage(), [](const QColor& a, const QColor& b) { return a != b; });
            QVERIFY2(left > label->width() / 2, qPrintable(name));
        }
    }

    // ---- the cart

    void cartFiguresAndPrices() {
        MenuScreen* screen = openCustomMenu(menuAnswer(kTeaAndSimit));
        QVERIFY(screen);
        // 12.5 shows as ₺13; rounding halves to the even number would give ₺12.
        QCOMPARE(labelText(card(screen, "Çay"), "productPriceLabel"), QStringLiteral("₺13"));
        QCOMPARE(labelText(card(screen, "Sahlep"), "productPriceLabel"), QStringLiteral("₺45"));
        QVERIFY(!card(screen, "Salep Özel")
                     ->findChild<QToolButton*>(QStringLiteral("addToCartButton")));
        addToCart(screen, "Çay", 2);
        addToCart(screen, "Simit");
        // Counts units and not lines: two teas and one simit make 3.
        QCOMPARE(screen->_cartItemCount(), 3);
        // 2 × 12.5 + 20 = 45. The total is added up from the prices as received; the rounded price
        // on the card would give 2 × 13 + 20 = 46.
        QCOMPARE(screen->_cartTotal(), 45.0);
        auto* cartButton = screen->findChild<QPushButton*>(QStringLiteral("cartButton"));
        QVERIFY(cartButton);
        QVERIFY(cartButton->isVisible());
        QCOMPARE(labelText(cartButton, "cartTotalLabel"), QStringLiteral("₺45.00"));
        QCOMPARE(labelText(cartButton, "cartBadgeLabel"), QStringLiteral("3"));
        // This message is expected in Turkish although init() opens the app in English, and so is
        // the sheet's title further down.
        QCOMPARE(lastSnackText(), QStringLiteral("Simit sepete eklendi"));
        QCOMPARE(ScaffoldMessenger::shownForTests().last().durationMs, 1000);

        // Added before the sheet is opened, so the sheet's total is 45 + 45 = 90 and it has three
        // lines, in the order in which the products were added.
        addToCart(screen, "Sahlep");
        click(cartButton);
        BottomSheet* sheet = screen->cartSheet();
        QVERIFY(sheet);
        QCOMPARE(labelText(sheet->content(), "cartTitleLabel"), QStringLiteral("Sepetim"));
        QCOMPARE(labelText(sheet->content(), "cartSheetTotalLabel"), QStringLiteral("₺90.00"));
        QCOMPARE(texts(sheet->content(), "cartLineNameLabel"),
                 (QStringList{"Çay", "Simit", "Sahlep"}));
        // Lines show the price exactly as received.
        QCOMPARE(texts(sheet->content(), "cartLinePriceLabel"),
                 (QStringList{"₺12.5", "₺20", "₺45.0"}));
        QCOMPARE(texts(sheet->content(), "cartLineQuantityLabel"), (QStringList{"2", "1", "1"}));
        QVERIFY(sheet->content()->findChild<QPushButton*>(QStringLiteral("placeOrderButton")));
        QCOMPARE(
            sheet->content()->findChild<QPushButton*>(QStringLiteral("placeOrderButton"))->text(),
            QStringLiteral("Place Order"));
    }

    void theSheetOpensAtSixtyPercentAndSnaps() {
        MenuScreen* screen = openCustomMenu(menuAnswer(kTeaAndSimit));
        QVERIFY(screen);
        addToCart(screen, "Çay");
        click(screen->findChild<QPushButton*>(QStringLiteral("cartButton")));
        BottomSheet* sheet = screen->cartSheet();
        QVERIFY(sheet);
        // size() of the sheet is a share of the available height, not a QSize. QCOMPARE allows for
        // the small rounding errors of doubles.
        QCOMPARE(sheet->size(), 0.6);
        // Dragged by its handle it settles on 40 %, 60 % or 90 %.
        QWidget* handle = sheet->findChild<QWidget*>(QStringLiteral("bottomSheetHandle"));
        QVERIFY(handle);
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        // The move is built by hand so that it reports the left button as held, which makes it a
        // drag. Its own button is NoButton, as for every mouse move in Qt, and it goes 200 pixels
        // up from the middle of the handle.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, -200)),
                         QPointF(handle->mapToGlobal(start + QPoint(0, -200))), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(0, -200));
        // From 0.6 the drag upwards ends at the next stop, 0.9, and not at the height where the
        // mouse was let go.
        QCOMPARE(sheet->size(), 0.9);
    }

    void plusAndMinusReopenTheSheet() {
        MenuScreen* screen = openCustomMenu(menuAnswer(kTeaAndSimit));
        QVERIFY(screen);
        addToCart(screen, "Çay", 2);
        auto* cartButton = screen->findChild<QPushButton*>(QStringLiteral("cartButton"));
        QVERIFY(cartButton);
        click(cartButton);
        // A guarded pointer, because the next click closes this sheet and it may be deleted at any
        // time after that.
        QPointer<BottomSheet> first = screen->cartSheet();

        click(sheetLine(screen, "Çay")
                  ->findChild<QToolButton*>(QStringLiteral("cartLinePlusButton")));
        QVERIFY(first->isClosed());
        QPointer<BottomSheet> second = screen->cartSheet();
        // The page must hold a new sheet, not the old one opened again; otherwise the old
        // quantities could stay on it.
        QVERIFY(second && second != first);
        QCOMPARE(labelText(sheetLine(screen, "Çay"), "cartLineQuantityLabel"), QStringLiteral("3"));
        QCOMPARE(labelText(cartButton, "cartBadgeLabel"), QStringLiteral("3"));

        click(sheetLine(screen, "Çay")
                  ->findChild<QToolButton*>(QStringLiteral("cartLineMinusButton")));
        // Looked up again because the click before has replaced the sheet. Together the two clicks
        // take the quantity from 3 to 1.
        click(sheetLine(screen, "Çay")
                  ->findChild<QToolButton*>(QStringLiteral("cartLineMinusButton")));
        QVERIFY(screen->cartSheet());
        QCOMPARE(labelText(sheetLine(screen, "Çay"), "cartLineQuantityLabel"), QStringLiteral("1"));
        // Totals are shown with two decimals, 12.5 as ₺12.50, while the card rounds the same price
        // to ₺13.
        QCOMPARE(labelText(screen->cartSheet()->content(), "cartSheetTotalLabel"),
                 QStringLiteral("₺12.50"));
        QCOMPARE(labelText(cartButton, "cartTotalLabel"), QStringLiteral("₺12.50"));

        // The last unit goes: the sheet stays closed and the cart button disappears.
        click(sheetLine(screen, "Çay")
                  ->findChild<QToolButton*>(QStringLiteral("cartLineMinusButton")));
        // Unlike the steps before, the last minus opens no new sheet, so cartSheet() is null
        // afterwards.
        QVERIFY(!screen->cartSheet());
        QVERIFY(screen->cart().isEmpty());
        QVERIFY(!cartButton->isVisible());
    }

    void aReloadKeepsTheCart() {
        MenuScreen* screen = openCustomMenu(menuAnswer(kTeaAndSimit));
        QVERIFY(screen);
        addToCart(screen, "Simit");
        // Loads the menu again on the same screen. The cart belongs to the screen and not to the
        // page that a load builds, so its one line must still be there.
        screen->_loadMenu();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->cart().lineCount(), 1);
        // The button is looked up after the reload, since the page may have been built anew, and
        // it must be visible at once because the cart is not empty.
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("cartButton")));
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("cartButton"))->isVisible());
    }

    // ---- sending the order

    void anOrderIsStoredAsAPendingOrderOfTheTable() {
        MenuScreen* screen = openMenu(QStringLiteral("masa-2"));
        QVERIFY(screen);
        // Taken before the order, since the store may hold seeded orders already; the new one is
        // found by comparing with this number.
        const size_t ordersBefore = f->server.store().collection("orders").size();
        addToCart(screen, "Adana Kebap", 2);
        addToCart(screen, "Ayran");
        click(screen->findChild<QPushButton*>(QStringLiteral("cartButton")));
        QVERIFY(screen->cartSheet());
        click(screen->cartSheet()->content()->findChild<QPushButton*>(
            QStringLiteral("placeOrderButton")));
        QTRY_COMPARE(lastSnackText(), QStringLiteral("Your order was sent successfully!"));
        QCOMPARE(ScaffoldMessenger::shownForTests().last().background,
                 QColor::fromRgba(0xFF10B981));
        // These checks do not wait: by the time the success message is shown, the cart must be
        // empty and the sheet closed.
        QVERIFY(screen->cart().isEmpty());
        QVERIFY(!screen->cartSheet());
        QVERIFY(screen->findChild<QPushButton*>(QStringLiteral("cartButton")));
        QVERIFY(!screen->findChild<QPushButton*>(QStringLiteral("cartButton"))->isVisible());

        const auto sent = f->server.lastRequest("POST", QStringLiteral("/menu/masa-2/order"));
        QVERIFY(sent);
        // The body is compared as text, so the order of the fields, the missing spaces and the
        // explicit null for the notes all count. Neither names nor prices are sent, only product
        // ids and quantities.
        QCOMPARE(
            QString::fromUtf8(sent->body),
            QStringLiteral(
                R"({"items":[{"product_id":4,"quantity":2},{"product_id":13,"quantity":1}],"notes":null})"));
        const Json& orders = f->server.store().collection("orders");
        QCOMPARE(orders.size(), ordersBefore + 1);
        const Json& order = orders.back();
        QCOMPARE(order["table_id"].get<int>(), 2);
        QCOMPARE(order["status"].get<std::string>(), std::string("pending"));
        QCOMPARE(order["items"].size(), size_t(2));
        QCOMPARE(order["items"][0]["product_id"].get<int>(), 4);
        QCOMPARE(order["items"][0]["quantity"].get<int>(), 2);
        QCOMPARE(order["items"][1]["product_id"].get<int>(), 13);
        QVERIFY(order["created_at"].is_string() && order["updated_at"].is_string());
    }

    void aFailedOrderKeepsTheCartAndCanBeSentAgain() {
        MenuScreen* screen = openCustomMenu(menuAnswer(kTeaAndSimit));
        QVERIFY(screen);
        f->server.clearFaults();
        Fault refused = Fault::withStatus(500);
        // The first attempt gets the 500; the second finds no fault and reaches the devserver's
        // own handling.
        refused.times = 1;
        f->server.injectFault("POST", QStringLiteral("/menu/<code>/order"), refused);
        addToCart(screen, "Çay", 2);
        addToCart(screen, "Simit");
        click(screen->findChild<QPushButton*>(QStringLiteral("cartButton")));
        // Guarded, because the test has to notice if the failed order made the sheet go away. The
        // same sheet must still be open for the second attempt.
        QPointer<BottomSheet> sheet = screen->cartSheet();
        QVERIFY(sheet);
        auto* placeOrder =
            sheet->content()->findChild<QPushButton*>(QStringLiteral("placeOrderButton"));
        click(placeOrder);
        QTRY_COMPARE(lastSnackText(), QStringLiteral("Error sending order"));
        QCOMPARE(ScaffoldMessenger::shownForTests().last().background, QColor(0xF4, 0x43, 0x36));
        // Two teas and one simit: a failed order takes nothing out of the cart.
        QCOMPARE(screen->cart().itemCount(), 3);
        QVERIFY(sheet && !sheet->isClosed());

        // The second attempt sends the same items; the backend here is the devserver, which
        // knows no products 1 and 2 of this stand-in menu and refuses them as well.
        click(placeOrder);
        QTRY_COMPARE(f->server.requests("POST", QStringLiteral("/menu/masa-7/order")).size(), 2);
        const auto attempts = f->server.requests("POST", QStringLiteral("/menu/masa-7/order"));
        QCOMPARE(attempts[0].body, attempts[1].body);
        // Waits for the second answer too, so that the cart is checked after the refusal and not
        // while the order is still on its way.
        QTRY_VERIFY(!screen->isSubmitting());
        QCOMPARE(screen->cart().itemCount(), 3);
    }

    // An order that may have reached the kitchen keeps the cart, but the guest is told to ask
    // the staff rather than to send it again; a refused one is simply sent again.
    void anOrderNotPlainlySentKeepsTheCart_data() {
        // said is the message for the guest and stored is the number of orders the backend ends up
        // with. The last three rows store one although no usable answer arrives, which is why the
        // message must not simply invite the guest to try again.
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("stored");
        const QString uncertain = QStringLiteral(
            "Your order may have reached the restaurant. Please ask the staff before sending it "
            "again.");
        QTest::newRow("refused") << Fault::withStatus(422, parse(R"({"message": "Kapalı"})"))
                                 << "Error sending order" << 0;
        // Status 201 alone is not taken as success: the answer must contain the order, otherwise
        // the outcome counts as uncertain.
        QTest::newRow("2xx without the order")
            << Fault::withStatus(201, parse(R"({"message": "ok"})")) << uncertain << 0;
        QTest::newRow("answer cut, order stored") << Fault::malformedBody() << uncertain << 1;
        QTest::newRow("answer lost, order stored") << Fault::lostAnswer() << uncertain << 1;
        // The test lets the client wait 400 ms for an answer, so one that takes 1500 ms always
        // comes too late, although the order has been stored.
        QTest::newRow("answer late, order stored") << Fault::lateAnswer(1500) << uncertain << 1;
    }
    void anOrderNotPlainlySentKeepsTheCart() {
        QFETCH(Fault, fault);
        QFETCH(QString, said);
        QFETCH(int, stored);
        // A guest's phone that stops waiting long before the backend's answer comes.
        ApiClient::setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(400));
        MenuScreen* screen = openMenu(QStringLiteral("masa-1"));
        QVERIFY(screen);
        const size_t ordersBefore = f->server.store().collection("orders").size();
        f->server.injectFault("POST", QStringLiteral("/menu/<code>/order"), fault);
        addToCart(screen, "Ayran");
        click(screen->findChild<QPushButton*>(QStringLiteral("cartButton")));
        click(screen->cartSheet()->content()->findChild<QPushButton*>(
            QStringLiteral("placeOrderButton")));
        QTRY_COMPARE(lastSnackText(), said);
        QCOMPARE(ScaffoldMessenger::shownForTests().last().background, QColor(0xF4, 0x43, 0x36));
        QCOMPARE(screen->cart().itemCount(), 1);
        QVERIFY(screen->cartSheet());
        QVERIFY(!screen->isSubmitting());
        // Compares with the count taken before, so seeded orders do not matter: the difference is
        // 0 or 1 as the row says.
        QCOMPARE(int(f->server.store().collection("orders").size() - ordersBefore), stored);
        // Exactly one request went out: the app does not repeat an order by itself, which could
        // store it twice.
        QTRY_COMPARE(f->server.requests("POST", QStringLiteral("/menu/masa-1/order")).size(), 1);
    }

    void theOrderButtonRestsWhileTheOrderIsOnItsWay() {
        MenuScreen* screen = openMenu(QStringLiteral("masa-1"));
        QVERIFY(screen);
        // Holds the answer back for 400 ms, so that the second click and the direct call below
        // both fall into the time the order is on its way.
        f->server.injectFault("POST", QStringLiteral("/menu/<code>/order"), Fault::delayed(400));
        addToCart(screen, "Ayran");
        click(screen->findChild<QPushButton*>(QStringLiteral("cartButton")));
        auto* placeOrder =
            qobject_cast<BusyButton*>(screen->cartSheet()->content()->findChild<QPushButton*>(
                QStringLiteral("placeOrderButton")));
        QVERIFY(placeOrder);
        QTest::mouseClick(placeOrder, Qt::LeftButton);
        // The button must be busy as soon as the click returns, with no event loop in between, or
        // a quick second tap could get through.
        QVERIFY(placeOrder->isBusy());
        QTest::mouseClick(placeOrder, Qt::LeftButton);  // a double tap
        screen->_submitOrder();                         // and any other way of sending
        QTRY_COMPARE(lastSnackText(), QStringLiteral("Your order was sent successfully!"));
        // Three attempts, one request: the button stops the second click, and _submitOrder()
        // itself must ignore a call while an order is being sent.
        QCOMPARE(f->server.requests("POST", QStringLiteral("/menu/masa-1/order")).size(), 1);
    }

    void anAnswerAfterLeavingIsDropped() {
        // The guarded pointer turns null when the screen is deleted, which is how the test knows
        // that the guest has really left.
        QPointer<MenuScreen> screen = openMenu(QStringLiteral("masa-1"));
        QVERIFY(screen);
        // The answer waits until the screen is gone, however long leaving takes.
        f->server.injectFault("POST", QStringLiteral("/menu/<code>/order"), Fault::heldAnswer());
        addToCart(screen, "Ayran");
        screen->_submitOrder();
        // Leaves only once the server has the order and is holding its answer. Leaving sooner
        // might mean that there is no answer to drop.
        QTRY_COMPARE(f->server.heldAnswerCount(), 1);
        // Removes the messages shown so far, such as the one for adding to the cart, so that any
        // entry found at the end must come from the late answer.
        ScaffoldMessenger::shownForTests().clear();
        f->go(QStringLiteral("/phone-login"));
        // The screen goes a little after the route has changed, so its deletion is waited for
        // before the answer is released.
        QTRY_VERIFY(!screen);
        f->releaseHeldAnswers();
        // A status other than 0 shows that the held answer was sent, so the empty message list
        // below is not just the result of checking too early.
        QVERIFY(f->server.lastRequest("POST", QStringLiteral("/menu/masa-1/order"))->status != 0);
        QVERIFY(ScaffoldMessenger::shownForTests().isEmpty());
    }

    // ---- the page

    void theHeaderCollapsesToItsBar() {
        MenuScreen* screen = openMenu(QStringLiteral("masa-1"));
        QVERIFY(screen);
        auto* header = screen->findChild<QWidget*>(QStringLiteral("menuHeader"));
        QVERIFY(header);
        QCOMPARE(header->height(), 180);
        auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("menuScroll"));
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(60);
        // The header gives up one pixel of height for each pixel scrolled: 180 - 60 = 120.
        QCOMPARE(header->height(), 120);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // It stops at 56, reached after 124 pixels, however far the page is scrolled. The
        // restaurant's name stays visible in that bar while the background is hidden.
        QCOMPARE(header->height(), 56);
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("restaurantNameLabel")));
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("restaurantNameLabel"))->isVisible());
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("menuHeaderBackground")));
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("menuHeaderBackground"))->isVisible());
    }

    void screenshots_data() { testing::addLanguageRows(); }
    void screenshots() {
        QFETCH(QString, language);
        // The fixture from init() goes first, so that two of them never exist at once; the new one
        // starts in the language of the row.
        f.reset();
        f = std::make_unique<AppFixture>(language);
        MenuScreen* screen = openMenu(QStringLiteral("masa-1"));
        QVERIFY(screen);
        // Let the visible pictures arrive.
        screen->window()->grab();
        // Painting starts the downloads, so the grab has to come before this wait. Without it the
        // count could be zero simply because nothing had been asked for.
        QTRY_COMPARE(NetworkImageCache::instance()->inFlight(), 0);
        AppFixture::screenshot(screen, QStringLiteral("menu-") + language);

        auto* scroll = screen->findChild<QScrollArea*>(QStringLiteral("menuScroll"));
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(700);
        screen->window()->grab();
        QTRY_COMPARE(NetworkImageCache::instance()->inFlight(), 0);
        addToCart(screen, "Çay", 2);
        addToCart(screen, "Künefe");
        AppFixture::screenshot(screen, QStringLiteral("menu-scrolled-") + language);
        ScaffoldMessenger::of(screen)->hideCurrentSnackBar();
        // A hidden snack bar may still be waiting for its deletion. Running that now keeps it out
        // of the cart's screenshot.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        click(screen->findChild<QPushButton*>(QStringLiteral("cartButton")));
        AppFixture::screenshot(screen, QStringLiteral("cart-") + language);
        // The broken answer leads to the message that the order may have arrived, with the cart
        // sheet still open, and that is the state to be captured.
        f->server.injectFault("POST", QStringLiteral("/menu/<code>/order"), Fault::malformedBody());
        click(screen->cartSheet()->content()->findChild<QPushButton*>(
            QStringLiteral("placeOrderButton")));
        QTRY_VERIFY(!screen->isSubmitting());
        AppFixture::screenshot(screen, QStringLiteral("order-uncertain-") + language);
        // Takes the fault for orders away again before the menu is opened for the remaining
        // pictures.
        f->server.clearFaults();

        // Changes the store of this fixture only. The menu is opened again afterwards because the
        // page already on screen was built with the old flag.
        f->server.store().restaurant(1)->operator[]("allow_customer_orders") = false;
        screen = openMenu(QStringLiteral("masa-1"));
        AppFixture::screenshot(screen, QStringLiteral("menu-no-orders-") + language);
        screen = openMenu(QStringLiteral("no-such-code"));
        QVERIFY(screen);
        AppFixture::screenshot(screen, QStringLiteral("menu-error-") + language);
        // Arabic is the one language here whose direction is checked: the whole screen must be
        // laid out from right to left.
        if (language == QLatin1String("ar")) QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
    }
};

QTEST_MAIN(TestGuestMenu)
#include "tst_guest_menu.moc"

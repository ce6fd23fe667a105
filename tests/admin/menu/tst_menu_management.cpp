// The administrator's menu management against the in-process backend: the three loads, the
// lists with their badges, prices and search, moving rows, the product and category forms,
// row deletes, delete-all and the bulk price dialog.

#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>

#include "bidi_order.h"
#include "core/network/api_client.h"
#include "features/admin/menu/presentation/menu_categories_tab.h"
#include "features/admin/menu/presentation/menu_forms.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "features/admin/menu/presentation/menu_products_tab.h"
#include "features/menu/presentation/template_menu_body.h"
#include "in_view.h"
#include "l10n/app_localizations.h"
#include "menu_test_support.h"
#include "photo_pick.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_button.h"
#include "ui/localization_scope.h"
#include "ui/reorderable_list.h"

using namespace menutest;
using devserver::Fault;

// Drives the real menu management page through its widgets and checks three things against each
// other: what the page shows, what requests the in-process backend logged, and what its store
// holds. init() builds a signed-in fixture for each test row, a test then edits the store or
// injects faults, and open() pushes the page and waits for its first load. Faults and store
// changes meant for that first load therefore have to come before open(). Later loads are followed
// by count: a test notes loads() before an action and passes it to waitForLoads() afterwards.
// Sheets and dialogs are looked up from the fixture's root, and their absence is how a test sees
// that they closed.
class TestMenuManagement : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Guarded pointer: it turns null when the page is destroyed, so open() can tell a page that
    // has gone from one that is still loading instead of reading through a dangling pointer.
    QPointer<MenuManagementScreen> screen;
    // Holds the picture files pickPhoto() writes. It belongs to the test object, not to the
    // fixture, so it outlives the single tests and is removed with its contents when the object is
    // destroyed.
    QTemporaryDir pictures;

    // Gives the backend's live data by reference. A record changed here shows up in the page only
    // with its next load, and the reference must not be kept past a reset of the fixture.
    devserver::DataStore& store() { return f->server.store(); }

    // Pushes the page and waits for its load; false when it is gone or keeps loading.
    [[nodiscard]] bool open() {
        screen = pushPage<MenuManagementScreen>(*f);
        return QTest::qWaitFor([this] { return !screen || !screen->isLoading(); }) && screen;
    }

    // Chooses a tab and, when it loads the lists, waits until they are in.
    void showTab(int tab) {
        // The count is read before the tab is chosen, so a load that the choice starts is counted
        // however quickly it ends.
        const int before = loads();
        // Worked out before selectTab(), which changes selectedTab(). Choosing the tab that is
        // already shown, or the templates tab, starts no load of the lists, and waiting for one
        // there would run into the timeout.
        const bool reloads =
            tab != screen->selectedTab() && tab != MenuManagementScreen::templatesTab;
        screen->selectTab(tab);
        if (reloads) waitForLoads(before);
    }

    // The texts of the labels with that name that are on screen (rows built again leave
    // their old labels behind until the event loop deletes them).
    QStringList shownTexts(QWidget* within, const char* name) {
        QStringList texts;
        for (QLabel* label : visible<QLabel>(within, QString::fromLatin1(name)))
            texts << label->text();
        return texts;
    }
    // The categories in the order of the list's rows.
    QStringList categoryRows(const char* name) {
        QStringList texts;
        // Reads by row index and not by searching for labels, so the result is in list order and
        // position i of categoryNames() and badges() speaks of the same row.
        ReorderableList* list = screen->categoriesView()->list();
        for (int i = 0; i < list->count(); ++i) texts << labelText(list->row(i), name);
        return texts;
    }
    QStringList categoryNames() { return categoryRows("categoryName"); }
    QStringList badges() { return categoryRows("sortBadge"); }
    // The products shown, top to bottom: the draggable list's rows in their order (a moved
    // row keeps its widgets), or the search results.
    QStringList productNames() {
        // The products tab has a list only while nothing is searched for. During a search list()
        // is null, and the names come from the visible labels instead, in the order in which
        // visible() finds them, which is why search() sorts them before comparing.
        ReorderableList* list = screen->productsView()->list();
        if (!list) return shownTexts(screen->productsView(), "productName");
        QStringList texts;
        for (int i = 0; i < list->builtCount(); ++i)
            texts << labelText(list->row(i), QStringLiteral("productName"));
        return texts;
    }

    // Waits until `times` more loads than `before` have ended on the screen.
    void waitForLoads(int before, int times = 1) {
        // Compares for equality while polling, so it wants exactly that many loads, and a load too
        // many fails it if it is already counted at the first look. The count also rises for a
        // load that failed, which loadFailureKeepsTheLists relies on.
        QTRY_COMPARE(screen->finishedLoads(), before + times);
    }
    int loads() { return screen->finishedLoads(); }

    // Collects the paths in the order of the server's log, refused requests included.
    // deleteAllStopsAtTheFirstFailure needs both: the order, and the failed third request in the
    // list.
    QStringList deletePaths() {
        QStringList paths;
        for (const auto& request : f->server.requests())
            if (request.method == "DELETE") paths << request.path;
        return paths;
    }

    // Searches from the root and returns null when no sheet holds such a form. The tests call it
    // anew each time and do not keep the pointer across a close, and they use null as the sign
    // that the sheet has gone.
    MenuProductForm* productForm() { return f->root()->findChild<MenuProductForm*>(); }
    MenuCategoryForm* categoryForm() { return f->root()->findChild<MenuCategoryForm*>(); }
    // Opens the screen on its products tab and the product sheet on the soup, or on a new
    // product; false when the sheet does not come.
    bool openProductForm(bool editing) {
        if (!open()) return false;
        showTab(MenuManagementScreen::productsTab);
        if (editing) {
            // The search leaves the soup as the one row, so the edit button that click() finds is
            // that product's, and the PUT goes to /products/1.
            screen->productsView()->searchField()->setText(QStringLiteral("Mercimek"));
            if (!click(screen->productsView(), "editProductButton")) return false;
        } else if (!click(screen, "addFloatingButton")) {
            return false;
        }
        return QTest::qWaitFor([this] { return productForm() != nullptr; });
    }

    // Fills the text fields but leaves the category alone, so each caller decides on it. The
    // details end in a space on purpose: productSaves checks that the text reaches the backend
    // untrimmed.
    void fillProduct(MenuProductForm* form, const QString& name, const QString& price) {
        auto* nameField = form->findChild<QLineEdit*>("nameField");
        QVERIFY(nameField);
        nameField->setText(name);
        form->findChild<QLineEdit*>("priceField")->setText(price);
        form->findChild<QPlainTextEdit*>("descriptionField")->setPlainText("Kısa");
        form->findChild<QPlainTextEdit*>("detailsField")->setPlainText("Uzun ");
        form->findChild<QPlainTextEdit*>("ingredientsField")->setPlainText("Un, su");
    }

    // The dialog's answer is arranged before the click that opens the dialog. After the crop is
    // confirmed the helper waits until the form holds the picture, since a save made earlier could
    // go out as plain JSON without it.
    void pickPhoto(MenuProductForm* form) {
        testing::answerFileDialog(
            testing::writePicture(pictures, QStringLiteral("kahve.png"), QSize(900, 600)));
        QTest::mouseClick(form->findChild<QWidget*>("photoArea"), Qt::LeftButton);
        QVERIFY(testing::finishCrop(f->root(), true));
        QTRY_VERIFY(!form->pickedPhoto().isEmpty());
    }

    // Replaces the whole answer of the currency request with the given object. It has to be called
    // before open(), because the currency is asked for together with the first load.
    void setCurrency(const Json& settings) {
        f->server.injectFault("GET", "/currency/settings", Fault::withStatus(200, settings));
    }

private Q_SLOTS:
    void initTestCase() { testing::registerFileSelector(); }
    // Runs before every test row, so store changes, injected faults and the request log never
    // carry over. The language is Turkish because the expected texts are Turkish literals. The
    // record of shown messages is reached statically and does not belong to the fixture, so it is
    // emptied here, or lastSnack() could report an earlier test's message.
    void init() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("admin"));
        ScaffoldMessenger::shownForTests().clear();
    }
    // Also runs when a test has failed or returned early. The timeouts are set for the whole
    // client class and not for one fixture, so the short ones of bulkPriceUncertainIsNotRepeated
    // would shorten the tests after it if they were not put back here.
    void cleanup() {
        screen.clear();
        f.reset();
        ApiClient::setTimeouts(std::chrono::seconds(30), std::chrono::seconds(30));
    }

    // Each answer is held back for 300 ms so that the three requests can be seen waiting side by
    // side. If the page asked for one list after the other, at most one would be unanswered at a
    // time and the count would never reach 3.
    void threeLoadsTogether() {
        for (const char* path : {"/categories", "/products", "/currency/settings"})
            f->server.injectFault("GET", path, Fault::delayed(300));
        // root() is called for its effect, and the log is emptied after it, so a request made
        // before the page is pushed cannot be taken for one of the page's own.
        f->root();
        f->server.clearLog();
        // Pushes the page directly instead of through open(), which would wait the loading state
        // away before it can be checked.
        screen = pushPage<MenuManagementScreen>(*f);
        QVERIFY(screen->isLoading());
        QVERIFY(!visible<QWidget>(screen, "menuLoading").isEmpty());
        // The three lists are asked for, each waiting for its answer, at the same time (the
        // template tab asks for the currency too).
        auto pending = [&] {
            int count = 0;
            for (const char* path : {"/categories", "/products", "/currency/settings"}) {
                // A logged request keeps status 0 until it is answered, so this counts a path only
                // while its first request is still open.
                const auto requests = f->server.requests("GET", path);
                count += !requests.isEmpty() && requests.first().status == 0 ? 1 : 0;
            }
            return count;
        };
        QTRY_COMPARE(pending(), 3);
        QTRY_VERIFY(!screen->isLoading());
        // The untouched store has 6 categories and 16 products. Other tests lean on the same
        // numbers, so a change to the seed data has to be followed through all of them.
        QCOMPARE(categoryNames().size(), 6);
        QCOMPARE(categoryNames().first(), QStringLiteral("Başlangıçlar"));
        QCOMPARE(labelTexts(screen->categoriesView(), "productCountLabel").first(),
                 QStringLiteral("3 ürün"));
        QCOMPARE(screen->products().size(), size_t(16));
        QCOMPARE(labelText(screen, "appBarTitle"), QStringLiteral("Menü Düzenleme"));
    }

    // The fault comes after open(), so the first load succeeds and fills the lists, and the reload
    // started by the tab change is the one that fails. The 16 products still shown are then those
    // of the first load: a failed load must not empty the page.
    void loadFailureKeepsTheLists() {
        QVERIFY(open());
        f->server.injectFault("GET", "/products", Fault::withStatus(500));
        showTab(MenuManagementScreen::productsTab);
        QTRY_VERIFY(lastSnack().startsWith(QStringLiteral("Hata: ")));
        QCOMPARE(screen->products().size(), size_t(16));
        QCOMPARE(productNames().size(), 16);
    }

    void actionsFollowTheTab() {
        QVERIFY(open());
        // Both helpers look for visible buttons, so an action that exists but is hidden on the
        // current tab counts as not offered.
        auto bulk = [&] { return !visible<QToolButton>(screen, "bulkPriceButton").isEmpty(); };
        auto deleteAll = [&] { return !visible<QToolButton>(screen, "deleteAllButton").isEmpty(); };
        QVERIFY(!bulk() && deleteAll());
        // Counted after the first load. Going to products adds one request, going to templates
        // none, and coming back one more, which gives the two sums checked below.
        const int before = requestCount(f->server, "GET", "/products");
        showTab(MenuManagementScreen::productsTab);
        QVERIFY(bulk() && deleteAll());
        showTab(MenuManagementScreen::templatesTab);
        QVERIFY(!bulk() && !deleteAll());
        // The template tab loads nothing of the lists; back on products they load again.
        QCOMPARE(requestCount(f->server, "GET", "/products"), before + 1);
        showTab(MenuManagementScreen::productsTab);
        QCOMPARE(requestCount(f->server, "GET", "/products"), before + 2);
        QVERIFY(bulk());
        // The add button adds a product on the product and template tabs, a category on
        // the first.
        QVERIFY(click(screen, "addFloatingButton"));
        QTRY_VERIFY(productForm());
        QVERIFY(BottomSheet::of(productForm()));
        BottomSheet::of(productForm())->close();
        showTab(MenuManagementScreen::categoriesTab);
        QVERIFY(click(screen, "addFloatingButton"));
        QTRY_VERIFY(categoryForm());
    }

    // ---- lists

    void badgesAfterAMove_data() {
        // Each row gives a move and the ids expected afterwards, where A to D have the ids 11 to
        // 14.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("order");
        // The target is a gap between rows, counted while the moved row is still in its old place.
        // Moving 0 to 3 thus puts A between C and D, giving 12, 13, 11, 14, and 4 is the gap below
        // the last row.
        QTest::newRow("A to just below C") << 0 << 3 << QList<int>{12, 13, 11, 14};
        QTest::newRow("A below the last") << 0 << 4 << QList<int>{12, 13, 14, 11};
        QTest::newRow("C to the top") << 2 << 0 << QList<int>{13, 11, 12, 14};
        // Gap 2 lies directly below row 1, so the order stays as it was. The test still waits for
        // a reorder request here, so a drop without effect is sent like any other.
        QTest::newRow("dropped where it was") << 1 << 2 << QList<int>{11, 12, 13, 14};
    }
    void badgesAfterAMove() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, order);
        // Four categories A to D; C has no position of its own, so its badge is its place.
        Json categories = Json::array();
        const char* names[] = {"A", "B", "C", "D"};
        for (int i = 0; i < 4; ++i) {
            Json category{{"id", 11 + i}, {"name", names[i]}, {"products_count", i}};
            // Gives A, B and D the positions 0, 10 and 30. C gets none, so its badge falls back to
            // its place counted from one, which is 3. The numbers have gaps so that a badge taken
            // from the position can be told from one that merely counts rows.
            if (i != 2) category["sort_order"] = i * 10;
            categories.push_back(category);
        }
        // They are the restaurant's, and the first load answers them in this order.
        store().data()["categories"] = Json::array();
        for (Json category : categories) {
            // The loop variable is a copy, so the restaurant's id goes only into the stored
            // record, and the injected answer stays without it.
            category["restaurant_id"] = 1;
            store().data()["categories"].push_back(category);
        }
        Fault answer = Fault::withStatus(200, Json{{"categories", categories}});
        // Only the first load gets the prepared answer. Any later one would be served from the
        // store, so an unwanted reload would not be hidden by the same answer coming again.
        answer.times = 1;
        f->server.injectFault("GET", "/categories", answer);
        QVERIFY(open());
        QCOMPARE(badges(), (QStringList{"0", "10", "3", "30"}));
        QCOMPARE(categoryRows("productCountLabel")[3], QStringLiteral("3 ürün"));
        // Emits the list's own signal, as a finished drag would, which tests the page's handling
        // of a move without depending on mouse positions.
        Q_EMIT screen->categoriesView()->list()->moveRequested(from, to);
        QTRY_VERIFY(f->server.lastRequest("POST", "/categories/reorder").has_value());
        const Json sent = f->server.lastRequest("POST", "/categories/reorder")->json();
        QCOMPARE(keysOf(sent), QStringList{"categories"});
        QList<int> ids;
        // Positions are sent as 0, 1, 2 and so on along the new order, whatever numbers the badges
        // show, and each entry carries nothing but the id and that position.
        for (size_t i = 0; i < sent["categories"].size(); ++i) {
            QCOMPARE(keysOf(sent["categories"][i]), (QStringList{"id", "sort_order"}));
            ids << sent["categories"][i]["id"].get<int>();
            QCOMPARE(sent["categories"][i]["sort_order"].get<int>(), int(i));
        }
        QCOMPARE(ids, order);
        // Each badge moved with its row and kept its number until the next load.
        const QStringList oldBadges{"0", "10", "3", "30"};
        QStringList expectedBadges;
        QStringList expectedNames;
        // The ids start at 11, so id - 11 is the place in the original order. For 12, 13, 11, 14
        // the expected badges are 10, 3, 0, 30: the numbers travel with their rows and are not
        // counted again, although the backend was sent 0 to 3.
        for (int id : order) {
            expectedBadges << oldBadges[id - 11];
            expectedNames << QString::fromLatin1(names[id - 11]);
        }
        QCOMPARE(categoryNames(), expectedNames);
        QCOMPARE(badges(), expectedBadges);
        // Waits until the backend has answered and then lets the page handle the answer. Checked
        // earlier, the request count would be 1 even if the page reloaded after each successful
        // move.
        QTRY_VERIFY(f->server.lastRequest("POST", "/categories/reorder")->status != 0);
        QCoreApplication::processEvents();
        QCOMPARE(requestCount(f->server, "GET", "/categories"), 1);  // no reload after a move
        QCOMPARE(badges(), expectedBadges);
    }

    // With a record without an id in the list, the others can still be put in order: that
    // record has no handle and is left out of what is sent, so the backend takes the rest.
    void aRecordWithoutAnIdIsLeftOutOfTheOrder_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("categories") << int(MenuManagementScreen::categoriesTab);
        QTest::newRow("products") << int(MenuManagementScreen::productsTab);
    }
    void aRecordWithoutAnIdIsLeftOutOfTheOrder() {
        QFETCH(int, tab);
        const bool categories = tab == MenuManagementScreen::categoriesTab;
        const char* kind = categories ? "categories" : "products";
        Json records = Json::array();
        // The record without an id comes first, so its row takes index 0 and shifts the others.
        // This makes row indexes differ from the positions that are sent.
        records.push_back(Json{{"name", "Kimliksiz"}, {"price", 10}});
        records.push_back(*store().find(kind, 1));
        records.push_back(*store().find(kind, 2));
        // No limit is set on this answer, so the reload that showTab() starts for the products
        // gets the same three records as the first load.
        f->server.injectFault("GET", QStringLiteral("/") + kind,
                              Fault::withStatus(200, Json{{kind, records}}));
        QVERIFY(open());
        showTab(tab);
        ReorderableList* list =
            categories ? screen->categoriesView()->list() : screen->productsView()->list();
        QVERIFY(list);
        QTRY_COMPARE(list->count(), 3);
        QVERIFY(!list->handle(0));
        QVERIFY(list->row(0));
        QVERIFY(list->row(0)->findChildren<QWidget*>(QStringLiteral("dragHandle")).isEmpty());
        QVERIFY(list->handle(1) && list->handle(2));
        // Row 2 holds id 2 and moves into the gap above row 1, which holds id 1. The indexes count
        // the row without an id, but the positions sent do not: id 2 gets 0 and id 1 gets 1, with
        // no gap left for the record that was skipped.
        Q_EMIT list->moveRequested(2, 1);
        const QString path = categories ? "/categories/reorder" : "/products/reorder";
        QTRY_VERIFY(f->server.lastRequest("POST", path).has_value());
        // Waits for a real 200 from the backend, as the point is not only what is sent but that it
        // is accepted.
        QTRY_COMPARE(f->server.lastRequest("POST", path)->status, 200);
        const Json sent = f->server.lastRequest("POST", path)->json()[kind];
        QCOMPARE(sent, Json::parse(R"([{"id":2,"sort_order":0},{"id":1,"sort_order":1}])"));
        QVERIFY(!lastSnack().startsWith(QStringLiteral("Sıralama hatası")));
    }

    void failedMoveRestoresTheOrder_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("categories") << int(MenuManagementScreen::categoriesTab);
        QTest::newRow("products") << int(MenuManagementScreen::productsTab);
    }
    // The page shows the new order at once and learns of the failure later. It goes back by
    // loading the lists again, so the test waits for that load before it compares, and notes the
    // load count only after showTab() has had its own.
    void failedMoveRestoresTheOrder() {
        QFETCH(int, tab);
        const bool categories = tab == MenuManagementScreen::categoriesTab;
        const QString path = categories ? "/categories/reorder" : "/products/reorder";
        f->server.injectFault("POST", path, Fault::withStatus(500));
        QVERIFY(open());
        showTab(tab);
        const QStringList before = categories ? categoryNames() : productNames();
        const int loadsBefore = loads();
        ReorderableList* list =
            categories ? screen->categoriesView()->list() : screen->productsView()->list();
        Q_EMIT list->moveRequested(0, 2);
        QTRY_VERIFY(lastSnack().startsWith(QStringLiteral("Sıralama hatası: ")));
        // The message has to carry the status code, and the text is printed when it does not.
        QVERIFY2(lastSnack().contains(QStringLiteral("500")), qPrintable(lastSnack()));
        waitForLoads(loadsBefore);
        QCOMPARE(categories ? categoryNames() : productNames(), before);
    }

    void productMoveSendsTheWholeList() {
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        // A copy of the products as they stood before the move, because the checks below need the
        // old order.
        const Json products = screen->products();
        Q_EMIT screen->productsView()->list()->moveRequested(3, 1);
        QTRY_VERIFY(f->server.lastRequest("POST", "/products/reorder").has_value());
        const Json sent = f->server.lastRequest("POST", "/products/reorder")->json()["products"];
        QCOMPARE(sent.size(), size_t(16));
        // Moving row 3 into gap 1 puts the old product 3 at place 1 and pushes the old product 1
        // to place 2. All 16 products are sent, not just those between the two places.
        QCOMPARE(sent[1]["id"], products[3]["id"]);
        QCOMPARE(sent[1]["sort_order"], 1);
        QCOMPARE(sent[2]["id"], products[1]["id"]);
        QCOMPARE(productNames()[1], QString::fromStdString(products[3]["name"].get<std::string>()));
    }

    void productRowsShowCategoryAndPrice_data() {
        QTest::addColumn<Json>("patch");
        QTest::addColumn<Json>("currency");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("price");
        // A null value means that the currency request is left to the backend. An empty object as
        // the patch, on the other hand, simply changes nothing in the product.
        const Json none;
        QTest::newRow("text price") << Json{{"price", "45.50"}} << none << "Başlangıçlar"
                                    << "₺45.50";
        // The price is shown as it was received: the text 45.50 keeps its last zero, and the
        // number 45 gets no decimals.
        QTest::newRow("whole number") << Json{{"price", 45}} << none << "Başlangıçlar"
                                      << "₺45";
        QTest::newRow("display price")
            << Json{{"price", 45}, {"display_price", "$1.50"}} << none << "Başlangıçlar"
            << "₺$1.50";
        // A category that is null and one whose id is not in the list end in the same label, so
        // the row needs no valid category to be shown.
        QTest::newRow("no category") << Json{{"category_id", nullptr}} << none << "Kategorisiz"
                                     << "₺45";
        QTest::newRow("category gone") << Json{{"category_id", 99}} << none << "Kategorisiz"
                                       << "₺45";
        QTest::newRow("currency missing")
            << Json::object() << Json{{"enabled_currencies", Json::array()}} << "Başlangıçlar"
            << "₺45";
        // The symbol follows the default currency of the settings. A code without a known symbol
        // is put before the number itself, as the next row shows with XAU12.5, and settings
        // without a default currency fall back to the lira sign.
        QTest::newRow("QAR") << Json::object() << Json{{"default_currency", "QAR"}}
                             << "Başlangıçlar"
                             << "﷼45";
        QTest::newRow("unknown code")
            << Json{{"price", 12.5}} << Json{{"default_currency", "XAU"}} << "Başlangıçlar"
            << "XAU12.5";
    }
    void productRowsShowCategoryAndPrice() {
        QFETCH(Json, patch);
        QFETCH(Json, currency);
        QFETCH(QString, category);
        QFETCH(QString, price);
        // The patch is written into the stored product before the page opens, field by field, so
        // the fields it does not name keep their seed values, among them the price 45 and category
        // 1.
        for (const auto& [key, value] : patch.items()) (*store().find("products", 1))[key] = value;
        if (!currency.is_null()) setCurrency(currency);
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        screen->productsView()->searchField()->setText(QStringLiteral("Mercimek"));
        QTRY_COMPARE(productNames(), QStringList{"Mercimek Çorbası"});
        QCOMPARE(labelText(screen->productsView(), "productCategory"), category);
        QCOMPARE(labelText(screen->productsView(), "productPrice"), price);
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        // Margherita does not contain the searched word. It is found through the name of its
        // category, Pizzalar, so a search covers both names.
        QTest::newRow("category name") << "pizza" << QStringList{"Karışık Pizza", "Margherita"};
        QTest::newRow("upper case") << "AYRAN" << QStringList{"Ayran"};
        QTest::newRow("mixed case") << "kÖfTe" << QStringList{"Izgara Köfte"};
        // Turkish i's, typed either way: İ/i and I/ı are the same letter to a search.
        QTest::newRow("dotted capital by i") << "iskender" << QStringList{"İskender"};
        QTest::newRow("capital by dotless") << "ızgara" << QStringList{"Izgara Köfte"};
        QTest::newRow("dotless by capital") << "KARIŞIK" << QStringList{"Karışık Pizza"};
        // Spaces are not trimmed: only names with a space match, and every product of a
        // category whose name has one.
        QTest::newRow("a space") << " " << QStringList{"Adana Kebap",   "Izgara Köfte",
                                                       "Karışık Pizza", "Mercimek Çorbası",
                                                       "Sigara Böreği", "Tavuk Şiş",
                                                       "İskender"};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        QVERIFY(screen->productsView()->list());
        screen->productsView()->searchField()->setText(query);
        QStringList shown = productNames();
        // Sorted because the test is about which products are found, not about their order. The
        // sort goes by character code, so İ comes after all plain capitals, and a new data row has
        // to list its names in that same order.
        shown.sort();
        QCOMPARE(shown, names);
        QCOMPARE(screen->searchQuery(), query);
        if (names.isEmpty())
            QCOMPARE(labelText(screen->productsView(), "productsEmptyText"),
                     QStringLiteral("Sonuç bulunamadı"));
        // A search result cannot be put in order.
        QVERIFY(!screen->productsView()->list());
        QVERIFY(visible<QWidget>(screen->productsView(), "dragHandle").isEmpty());
        // Emptying the field brings back all 16 products and with them the draggable list, which
        // does not exist during a search.
        screen->productsView()->searchField()->clear();
        QCOMPARE(productNames().size(), 16);
        QVERIFY(screen->productsView()->list());
        QCOMPARE(visible<QWidget>(screen->productsView(), "dragHandle").size(), 16);
    }

    // A record without "id" has no address on the backend: its row is shown but cannot be
    // edited or deleted, and delete-all leaves it alone rather than sending a DELETE to the
    // list's own path.
    void recordsWithoutAnIdCannotBeChanged() {
        Json products = Json::array();
        products.push_back(*store().find("products", 1));
        products.push_back(Json{{"name", "Kimliksiz Çorba"}, {"price", 10}});
        f->server.injectFault("GET", "/products",
                              Fault::withStatus(200, Json{{"products", products}}));
        Json categories = Json::array();
        categories.push_back(*store().find("categories", 1));
        categories.push_back(Json{{"name", "Kimliksiz"}});
        f->server.injectFault("GET", "/categories",
                              Fault::withStatus(200, Json{{"categories", categories}}));
        QVERIFY(open());
        ReorderableList* list = screen->categoriesView()->list();
        // Counts the rows without an id. Without the check after the loop, the test would also
        // pass if the page dropped such a record and showed just the ordinary rows.
        int withoutId = 0;
        for (int i = 0; i < list->count(); ++i) {
            QWidget* row = list->row(i);
            QVERIFY(row);
            const bool known = labelText(row, "categoryName") != QStringLiteral("Kimliksiz");
            withoutId += known ? 0 : 1;
            QVERIFY(row->findChild<QToolButton*>("editCategoryButton"));
            // The button is compared with the flag in both directions: enabled for the record with
            // an id, disabled for the one without. A page that disabled all of them would fail as
            // well.
            QCOMPARE(row->findChild<QToolButton*>("editCategoryButton")->isEnabled(), known);
            QVERIFY(row->findChild<QToolButton*>("deleteCategoryButton"));
            QCOMPARE(row->findChild<QToolButton*>("deleteCategoryButton")->isEnabled(), known);
        }
        QCOMPARE(withoutId, 1);
        showTab(MenuManagementScreen::productsTab);
        QTRY_COMPARE(productNames().size(), 2);
        for (QWidget* row : visible<QWidget>(screen->productsView(), "productRow")) {
            const bool known = labelText(row, "productName") != QStringLiteral("Kimliksiz Çorba");
            QVERIFY(row->findChild<QToolButton*>("editProductButton"));
            QCOMPARE(row->findChild<QToolButton*>("editProductButton")->isEnabled(), known);
            QVERIFY(row->findChild<QToolButton*>("deleteProductButton"));
            QCOMPARE(row->findChild<QToolButton*>("deleteProductButton")->isEnabled(), known);
        }
        // Two products are shown but only one has an id, so the question, the final message and
        // the log of deletes all have to speak of one.
        QVERIFY(click(screen, "deleteAllButton"));
        AppDialog* dialog = AppDialog::current(f->root());
        QVERIFY(dialog);
        QVERIFY2(labelText(dialog, "dialogMessage").startsWith(QStringLiteral("1 adet ürün")),
                 qPrintable(labelText(dialog, "dialogMessage")));
        QVERIFY(click(dialog, "confirmButton"));
        QTRY_COMPARE(lastSnack(), QStringLiteral("1 ürün silindi"));
        QCOMPARE(deletePaths(), QStringList{"/products/1"});
    }

    // Scrolled to its end, the last row of every tab stands clear of the floating add
    // button, so the button never takes the clicks meant for that row.
    void theAddButtonLeavesTheLastRowFree_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("row");
        QTest::newRow("categories") << int(MenuManagementScreen::categoriesTab) << "categoryRow";
        QTest::newRow("products") << int(MenuManagementScreen::productsTab) << "productRow";
        QTest::newRow("templates")
            << int(MenuManagementScreen::templatesTab) << "templateCategoryCard";
    }
    void theAddButtonLeavesTheLastRowFree() {
        QFETCH(int, tab);
        QFETCH(QString, row);
        // More categories than the window holds.
        for (int i = 0; i < 8; ++i) {
            // Takes the first category as a pattern and drops its id, so that the store is not
            // given eight more records numbered 1. With the six seeded ones this makes 14
            // categories.
            Json category = *store().find("categories", 1);
            category.erase("id");
            category["name"] = "Ek " + std::to_string(i);
            store().insert("categories", category);
        }
        QVERIFY(open());
        showTab(tab);
        QWidget* page = screen->templatesView();
        if (tab == MenuManagementScreen::categoriesTab) page = screen->categoriesView();
        if (tab == MenuManagementScreen::productsTab) page = screen->productsView();
        QTRY_VERIFY(!visible<QWidget>(page, row).isEmpty());
        QWidget* last = visible<QWidget>(page, row).last();
        // The area that scrolls the rows (a list that grows with its rows sits inside it).
        QScrollArea* area = nullptr;
        // Walks up from the last row to the scroll area that really moves it. The nearest area is
        // taken as a start and replaced by an outer one only if that has something to scroll, and
        // the walk ends at the first area with a range. If none has one, the nearest stays, which
        // is accepted for the templates tab only.
        for (QWidget* w = last->parentWidget(); w; w = w->parentWidget()) {
            auto* candidate = qobject_cast<QScrollArea*>(w);
            if (candidate && (!area || candidate->verticalScrollBar()->maximum() > 0))
                area = candidate;
            if (area && area->verticalScrollBar()->maximum() > 0) break;
        }
        QVERIFY(area);
        if (tab != MenuManagementScreen::templatesTab)
            QVERIFY(area->verticalScrollBar()->maximum() > 0);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        auto* add = screen->findChild<QWidget*>(QStringLiteral("addFloatingButton"));
        QVERIFY(add && add->isVisible());
        // The button and the row have different parents, so both rectangles are brought into the
        // root's coordinates before they are tested for overlap.
        const QRect button(add->mapTo(f->root(), QPoint(0, 0)), add->size());
        const QRect lastRow(last->mapTo(f->root(), QPoint(0, 0)), last->size());
        QVERIFY2(!button.intersects(lastRow), qPrintable(QStringLiteral("%1 %2 %3 %4 / %5 %6 %7 %8")
                                                             .arg(button.x())
                                                             .arg(button.y())
                                                             .arg(button.width())
                                                             .arg(button.height())
                                                             .arg(lastRow.x())
                                                             .arg(lastRow.y())
                                                             .arg(lastRow.width())
                                                             .arg(lastRow.height())));
    }

    void emptyProductsSayso() {
        store().data()["products"] = Json::array();
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        QCOMPARE(labelText(screen->productsView(), "productsEmptyText"),
                 QStringLiteral("Henüz ürün eklenmemiş"));
    }

    // ---- forms

    void productSaves_data() {
        // Each row names the request a save should cause. The method is the verb that really goes
        // over the wire: an edit with a photo is a POST whose query says PUT, while an edit
        // without one is a plain PUT.
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("withPhoto");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("sent");
        QTest::newRow("new, JSON")
            << false << false << "45" << QByteArray("POST") << "/products" << 45.0;
        QTest::newRow("new, typed 0 still saves")
            << false << false << "0" << QByteArray("POST") << "/products" << 0.0;
        QTest::newRow("edit, JSON")
            << true << false << "52.75" << QByteArray("PUT") << "/products/1" << 52.75;
        QTest::newRow("new with a photo")
            << false << true << "45" << QByteArray("POST") << "/products" << 45.0;
        QTest::newRow("edit with a photo")
            << true << true << "45" << QByteArray("POST") << "/products/1?_method=PUT" << 45.0;
    }
    void productSaves() {
        QFETCH(bool, editing);
        QFETCH(bool, withPhoto);
        QFETCH(QString, price);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(double, sent);
        QVERIFY(openProductForm(editing));
        MenuProductForm* form = productForm();
        QVERIFY(form);
        if (editing) {
            // The form starts from the record as received.
            QVERIFY(form->findChild<QLineEdit*>("nameField"));
            QCOMPARE(form->findChild<QLineEdit*>("nameField")->text(),
                     QStringLiteral("Mercimek Çorbası"));
            QVERIFY(form->findChild<QLineEdit*>("priceField"));
            QCOMPARE(form->findChild<QLineEdit*>("priceField")->text(), QStringLiteral("45"));
            QVERIFY(form->findChild<QComboBox*>("categoryCombo"));
            QCOMPARE(form->findChild<QComboBox*>("categoryCombo")->currentText(),
                     QStringLiteral("Başlangıçlar"));
        } else {
            QCOMPARE(form->findChild<QComboBox*>("categoryCombo")->currentIndex(), -1);
            QVERIFY(form->findChild<QComboBox*>("categoryCombo"));
            form->findChild<QComboBox*>("categoryCombo")->setCurrentIndex(2);  // Pizzalar
        }
        // The spaces around the name are there to show that the form sends what was typed and
        // trims nothing.
        fillProduct(form, QStringLiteral(" Ezogelin "), price);
        if (withPhoto) pickPhoto(form);
        const int loadsBefore = loads();
        QVERIFY(click(form, "saveButton"));
        QTRY_VERIFY(f->server.lastRequest(method, path).has_value());
        const auto request = *f->server.lastRequest(method, path);
        QCOMPARE(request.path, path);
        // The edited soup keeps its category, id 1. For a new product the test chose index 2 of
        // the list, and as the form's list has no leading entry for all categories, that is the
        // third one, id 3.
        const qint64 category = editing ? 1 : 3;
        if (!withPhoto) {
            const Json body = request.json();
            QCOMPARE(keysOf(body), (QStringList{"name", "price", "category_id", "description",
                                                "details", "ingredients"}));
            QCOMPARE(body["name"], " Ezogelin ");
            // The price must go out as a decimal number even when it is whole: 45 is sent as 45.0
            // and a typed 0 as 0.0. The JSON library keeps integers and floats apart, so this
            // check tells them apart too.
            QVERIFY(body["price"].is_number_float());
            QCOMPARE(body["price"].get<double>(), sent);
            QCOMPARE(body["category_id"], category);
            QCOMPARE(body["details"], "Uzun ");
            QCOMPARE(body["ingredients"], "Un, su");
        } else {
            QVERIFY(request.header("Content-Type").startsWith("multipart/form-data"));
            const auto parts =
                devserver::parseMultipart(request.header("Content-Type"), request.body);
            QStringList names;
            for (const auto& part : parts) names << QString::fromUtf8(part.name);
            // The names are compared in order, so the indexes used below are known to be the price
            // at 1, the category at 2 and the picture at 6.
            QCOMPARE(names, (QStringList{"name", "price", "category_id", "description", "details",
                                         "ingredients", "image"}));
            // Form parts are text, so the number's decimal form shows in its bytes. The literal
            // fits because both photo rows use the price 45, and a photo row with another price
            // would need its own value here.
            QCOMPARE(parts[1].data, QByteArray("45.0"));
            QCOMPARE(parts[2].data, QByteArray::number(category));
            QVERIFY(parts[6].isFile());
            // The picked file is a PNG, but what is uploaded after the crop is a JPEG, in its name
            // as in its type.
            QVERIFY(parts[6].fileName.endsWith(".jpg"));
            QCOMPARE(parts[6].contentType, QByteArray("image/jpeg"));
        }
        QTRY_COMPARE(f->server.lastRequest(method, path)->status, editing ? 200 : 201);
        // The sheet closes and the lists load again.
        waitForLoads(loadsBefore);
        QTRY_VERIFY(!productForm());
        // A successful save shows no message at all. The closed sheet and the reloaded list are
        // the only answer the user gets.
        QCOMPARE(snackTexts(), QStringList{});
    }

    // At 1280 x 720 the product sheet shows its photo, the name, the price and the category
    // without scrolling, and Save stays in view wherever the fields are scrolled to.
    void productSheetKeepsItsFieldsAndSaveInView_data() {
        QTest::addColumn<bool>("editing");
        QTest::newRow("new") << false;
        QTest::newRow("edit") << true;
    }
    void productSheetKeepsItsFieldsAndSaveInView() {
        QFETCH(bool, editing);
        QVERIFY(openProductForm(editing));
        // The checks below hold for this window size only, so it is confirmed first. A fixture
        // with a larger window would let them pass without saying anything.
        QCOMPARE(screen->window()->size(), QSize(1280, 720));
        MenuProductForm* form = productForm();
        QVERIFY(form);
        QTRY_VERIFY(testing::wholeInView(form->saveButton()));
        for (const char* name : {"photoArea", "nameField", "priceField", "categoryCombo"}) {
            QWidget* widget = form->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(testing::wholeInView(widget), name);
        }
        // Still a picture worth tapping, in its 3:2 shape.
        QWidget* photo = form->findChild<QWidget*>("photoArea");
        QVERIFY(photo);
        QVERIFY(photo->height() >= 120);
        // For a 3:2 picture twice the width equals three times the height. The slack of 3 allows
        // for whole pixels: 271 x 180 gives 542 against 540 and passes, while 272 x 180 is off by
        // 4 and fails.
        QVERIFY(qAbs(photo->width() * 2 - photo->height() * 3) <= 3);
        // The last field, reached with the keyboard, comes into view above Save.
        auto* ingredients = form->findChild<QPlainTextEdit*>("ingredientsField");
        QVERIFY(ingredients);
        ingredients->setFocus(Qt::TabFocusReason);
        // Tab has to leave the field. A plain text edit would by default insert a tab character,
        // so this also checks that the form turned that off, and that the details follow the
        // ingredients in the focus order.
        QTest::keyClick(ingredients, Qt::Key_Tab);
        auto* details = form->findChild<QPlainTextEdit*>("detailsField");
        QVERIFY(details);
        QTRY_VERIFY(details->hasFocus());
        QTRY_VERIFY(testing::wholeInView(details));
        QVERIFY(testing::wholeInView(form->saveButton()));
    }

    // With no categories to choose from the list stays empty, and the save still goes out, with
    // the category as null and not left out or set to 0. The backend then decides, and the form
    // must survive its refusal.
    void productWithoutCategorySendsNull() {
        store().data()["categories"] = Json::array();
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        QVERIFY(click(screen, "addFloatingButton"));
        QTRY_VERIFY(productForm());
        QVERIFY(productForm()->findChild<QComboBox*>("categoryCombo"));
        QCOMPARE(productForm()->findChild<QComboBox*>("categoryCombo")->count(), 0);
        fillProduct(productForm(), QStringLiteral("Boza"), QStringLiteral("30"));
        QVERIFY(click(productForm(), "saveButton"));
        QTRY_VERIFY(f->server.lastRequest("POST", "/products").has_value());
        QVERIFY(f->server.lastRequest("POST", "/products")->json()["category_id"].is_null());
        // The backend wants a category: the form stays with what was typed.
        QTRY_VERIFY(lastSnack().startsWith(QStringLiteral("Hata: ")));
        QVERIFY(productForm());
        QCOMPARE(productForm()->name(), QStringLiteral("Boza"));
        QVERIFY(productForm()->saveButton());
        QVERIFY(!productForm()->saveButton()->isBusy());
    }

    // The rows are texts that a lenient reader would let through or misread. NaN and 1e3 are both
    // accepted by Qt's own conversion to a number, so the form has to be stricter than that
    // conversion. The message repeats the refused text after the field's name, or just the name
    // when the field is empty.
    void priceThatIsNoNumberIsRefused_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "Hata: Fiyat (₺)";
        QTest::newRow("decimal comma") << "12,5"
                                       << "Hata: Fiyat (₺): 12,5";
        QTest::newRow("NaN") << "NaN"
                             << "Hata: Fiyat (₺): NaN";
        QTest::newRow("letters") << "on iki"
                                 << "Hata: Fiyat (₺): on iki";
        QTest::newRow("exponent") << "1e3"
                                  << "Hata: Fiyat (₺): 1e3";
    }
    void priceThatIsNoNumberIsRefused() {
        QFETCH(QString, price);
        QFETCH(QString, message);
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        QVERIFY(click(screen, "addFloatingButton"));
        QTRY_VERIFY(productForm());
        fillProduct(productForm(), QStringLiteral("Boza"), price);
        QVERIFY(click(productForm(), "saveButton"));
        // Compared at once, without waiting: the refusal happens within the click, before anything
        // is sent. The typed text must stay in the field so that it can be corrected.
        QCOMPARE(lastSnack(), message);
        QCOMPARE(requestCount(f->server, "POST", "/products"), 0);
        QVERIFY(productForm());
        QCOMPARE(productForm()->priceText(), price);
        QCOMPARE(productForm()->name(), QStringLiteral("Boza"));
    }

    void saveButtonIsBusyWhileSaving() {
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        // The delay keeps the save open long enough for the second and third click to fall into
        // it.
        f->server.injectFault("POST", "/products", Fault::delayed(400));
        QVERIFY(click(screen, "addFloatingButton"));
        QTRY_VERIFY(productForm());
        QVERIFY(productForm()->findChild<QComboBox*>("categoryCombo"));
        productForm()->findChild<QComboBox*>("categoryCombo")->setCurrentIndex(0);
        fillProduct(productForm(), QStringLiteral("Boza"), QStringLiteral("30"));
        BusyButton* save = productForm()->saveButton();
        save->click();
        QVERIFY(save->isBusy());
        // Tries both ways to press again, from code and with the mouse. The single request counted
        // at the end shows that neither got through while the first save was still running.
        save->click();
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!productForm());
        QCOMPARE(requestCount(f->server, "POST", "/products"), 1);
    }

    void categorySaves_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("new") << false << QByteArray("POST") << "/categories";
        QTest::newRow("rename") << true << QByteArray("PUT") << "/categories/1";
    }
    void categorySaves() {
        QFETCH(bool, editing);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QVERIFY(open());
        // On the categories tab the first edit button is that of the first row, Başlangıçlar with
        // id 1, which gives the path of the rename row.
        QVERIFY(click(screen, editing ? "editCategoryButton" : "addFloatingButton"));
        QTRY_VERIFY(categoryForm());
        auto* name = categoryForm()->findChild<QLineEdit*>("categoryNameField");
        QVERIFY(name);
        QCOMPARE(name->text(), editing ? QStringLiteral("Başlangıçlar") : QString());
        name->setText(QStringLiteral("Çorbalar "));
        const int loadsBefore = loads();
        QVERIFY(click(categoryForm(), "saveButton"));
        // Checked right after the click, before events are handled, so the button has to turn busy
        // within the click itself.
        QVERIFY(categoryForm());
        QVERIFY(categoryForm()->saveButton());
        QVERIFY(categoryForm()->saveButton()->isBusy());
        QTRY_VERIFY(f->server.lastRequest(method, path).has_value());
        QCOMPARE(f->server.lastRequest(method, path)->json(), (Json{{"name", "Çorbalar "}}));
        waitForLoads(loadsBefore);
        QTRY_VERIFY(!categoryForm());
        // The name was sent with its trailing space, yet the reloaded list shows it without one.
        // The lookup is for the exact text, so it finds only the trimmed form.
        QVERIFY(categoryNames().contains(QStringLiteral("Çorbalar")));
    }

    // A save the backend took whose answer cannot be read may have saved: the lists load
    // again at once. A new record found in them was saved: the sheet closes and says so (a
    // second save would make a duplicate). Otherwise the sheet keeps what was typed, and
    // the user is told to check before saving again. A save sent back by a 301 is not sent
    // on nor turned into a read: as the classic answer to a stored form, it may have been
    // saved, and is told as the unreadable answers are (here nothing was stored). One sent
    // back by a 307 or 308, which ask for it again, is sent once more and saved.
    void aSaveWithoutAReadableOutcomeKeepsTheSheet_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fault");
        // Crosses three kinds of save with five kinds of answer, which makes 15 rows with tags
        // such as "new product, 301". The test body branches on both texts, so a new word here
        // needs its own branch there.
        for (const char* kind : {"new product", "edited product", "new category"})
            for (const char* fault : {"cut", "page", "301", "307", "308"})
                QTest::addRow("%s, %s", kind, fault)
                    << QString::fromLatin1(kind) << QString::fromLatin1(fault);
    }
    void aSaveWithoutAReadableOutcomeKeepsTheSheet() {
        QFETCH(QString, kind);
        QFETCH(QString, fault);
        const bool category = kind == QLatin1String("new category");
        const bool editing = kind == QLatin1String("edited product");
        const QByteArray method = editing ? "PUT" : "POST";
        const QString path = category  ? QStringLiteral("/categories")
                             : editing ? QStringLiteral("/products/1")
                                       : QStringLiteral("/products");
        QLineEdit* name = nullptr;
        QWidget* form = nullptr;
        if (category) {
            QVERIFY(open());
            QVERIFY(click(screen, "addFloatingButton"));
            QTRY_VERIFY(categoryForm());
            form = categoryForm();
            QVERIFY(form);
            name = form->findChild<QLineEdit*>("categoryNameField");
        } else {
            QVERIFY(openProductForm(editing));
            form = productForm();
            QVERIFY(form);
            QVERIFY(form->findChild<QComboBox*>("categoryCombo"));
            if (!editing) productForm()->findChild<QComboBox*>("categoryCombo")->setCurrentIndex(2);
            // The name is left empty here, because it is set below in one place for products and
            // categories alike.
            fillProduct(productForm(), QString(), QStringLiteral("45"));
            name = form->findChild<QLineEdit*>("nameField");
        }
        QVERIFY(name);
        name->setText(QStringLiteral("Künefe 77"));
        // This is the answer for "cut": the backend carries out the save, and only the answer is
        // unreadable. With the web page or a redirect the injected answer stands in for the work,
        // and the request that meets it stores nothing.
        Fault injected = Fault::malformedBody();
        if (fault == QLatin1String("page")) {
            injected = Fault::withStatus(200);
            // The escapes are the two UTF-8 bytes of the letter ı. They can stand inside the
            // literal because the letters after them, m and z, are not hex digits and so end the
            // escape.
            injected.body = "<html><body>Bak\xc4\xb1mday\xc4\xb1z</body></html>";
            injected.contentType = "text/html";
        } else if (fault != QLatin1String("cut")) {
            injected = Fault::redirected(fault.toInt());
        }
        f->server.injectFault(method, path, injected);
        const int loadsBefore = loads();
        QVERIFY(click(form, "saveButton"));
        // Waits for an answered request and not just a logged one, since the store may be looked
        // at only after the backend has dealt with it.
        QTRY_VERIFY(f->server.lastRequest(method, path) &&
                    f->server.lastRequest(method, path)->status != 0);
        const std::string collection = category ? "categories" : "products";
        // Looks into the backend's store and not at the page, so it tells what was really saved
        // whatever the page believes. The default text lets it pass over records without a name.
        const auto stored = [&] {
            for (const Json& record : store().collection(collection))
                if (record.value("name", std::string()) == "Künefe 77") return true;
            return false;
        };
        if (fault == QLatin1String("307") || fault == QLatin1String("308")) {
            QTRY_VERIFY(stored());
            // The two requests are the one that was redirected and its repeat, with the same
            // method and path. The redirect is given only once, so the repeat reaches the backend
            // and is stored.
            QCOMPARE(requestCount(f->server, method, path), 2);
            return;
        }
        // For a new record the reload settles the question: the name turns up in the list, so the
        // save is reported as done after all. An edit is not settled this way and goes on to the
        // next branch, even though its change was stored too.
        if (fault == QLatin1String("cut") && !editing) {
            waitForLoads(loadsBefore);
            QTRY_COMPARE(lastSnack(), LocalizationScope::current()->savedAfterReread());
            QVERIFY(stored());
            const QStringList shown = category ? categoryNames() : productNames();
            QVERIFY2(shown.contains(QStringLiteral("Künefe 77")), qPrintable(shown.join(", ")));
            QTRY_VERIFY(category ? categoryForm() == nullptr : productForm() == nullptr);
            QCOMPARE(requestCount(f->server, method, path), 1);
            return;
        }
        if (fault == QLatin1String("cut") || fault == QLatin1String("page") ||
            fault == QLatin1String("301")) {
            waitForLoads(loadsBefore);
            QTRY_COMPARE(lastSnack(), LocalizationScope::current()->saveOutcomeUnknown());
            // The cut answer's record was made and is listed now; the others' never was.
            QCOMPARE(stored(), fault == QLatin1String("cut"));
            QCOMPARE(requestCount(f->server, method, path), 1);
            if (fault == QLatin1String("cut") && !editing) {
                const QStringList shown = category ? categoryNames() : productNames();
                QVERIFY2(shown.contains(QStringLiteral("Künefe 77")), qPrintable(shown.join(", ")));
            }
        } else {
            QTRY_VERIFY(lastSnack().startsWith(QStringLiteral("Hata: ")));
            QVERIFY2(lastSnack().contains(fault), qPrintable(lastSnack()));
            QVERIFY(!stored());
            // Nothing was sent again, to the route or anywhere else.
            QCOMPARE(requestCount(f->server, method, path), 1);
            QCOMPARE(loads(), loadsBefore);
        }
        QVERIFY(category ? categoryForm() != nullptr : productForm() != nullptr);
        // Reads the same field widget that was filled before the save, so the typed text has
        // outlived the failed save.
        QCOMPARE(name->text(), QStringLiteral("Künefe 77"));
        // The row's tag becomes a file name: spaces turn into dashes and the comma goes, so "new
        // product, page" is written as kept-sheet-new-product-page.
        AppFixture::screenshot(form, QStringLiteral("kept-sheet-%1")
                                         .arg(QTest::currentDataTag())
                                         .replace(u' ', u'-')
                                         .remove(u','));
        QVERIFY(category ? !categoryForm()->saveButton()->isBusy()
                         : !productForm()->saveButton()->isBusy());
    }

    // The lists are read through a redirect, as any read.
    // The back control asks the opener to close the page, which takes it off the stack.
    void backClosesThePage() {
        QVERIFY(open());
        QCOMPARE(AppRouter::router()->currentPage(), screen.data());
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        // The guarded pointer is read anew at each try. Once the page is destroyed it gives null,
        // and the page now on top still differs from that.
        QTRY_VERIFY(AppRouter::router()->currentPage() != screen.data());
    }

    void listsLoadThroughARedirect() {
        // Both lists are redirected in the first load, each with a different code, and the names
        // shown afterwards prove that the redirects were followed without a message to the user.
        f->server.injectFault("GET", "/products", Fault::redirected(301));
        f->server.injectFault("GET", "/categories", Fault::redirected(308));
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        QVERIFY(productNames().contains(QStringLiteral("Mercimek Çorbası")));
        QVERIFY(snackTexts().isEmpty());
    }

    void failedCategorySaveKeepsTheSheet() {
        QVERIFY(open());
        QVERIFY(click(screen, "addFloatingButton"));
        QTRY_VERIFY(categoryForm());
        QVERIFY(click(categoryForm(), "saveButton"));  // a blank name is refused
        QTRY_VERIFY(lastSnack().startsWith(QStringLiteral("Hata: ")));
        QVERIFY(categoryForm());
        QVERIFY(categoryForm()->saveButton());
        QVERIFY(!categoryForm()->saveButton()->isBusy());
    }

    // ---- deletes

    void rowDeletes_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("failure");  // where a fault goes: "", "delete", "reload"
        // Gives six rows: each kind of record with no fault, with a refused delete, and with a
        // delete that works but whose reload fails.
        for (const char* what : {"", "delete", "reload"}) {
            QTest::addRow("category %s", what)
                << int(MenuManagementScreen::categoriesTab) << "deleteCategoryButton"
                << "/categories/1" << QString(what);
            QTest::addRow("product %s", what)
                << int(MenuManagementScreen::productsTab) << "deleteProductButton"
                << "/products/1" << QString(what);
        }
    }
    void rowDeletes() {
        QFETCH(int, tab);
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QString, failure);
        QVERIFY(open());
        showTab(tab);
        if (tab == MenuManagementScreen::productsTab)
            screen->productsView()->searchField()->setText(QStringLiteral("Mercimek"));
        // The faults are set only after showTab(), whose own load would otherwise meet them. The
        // failing reload is placed on the products request for categories too, because a load asks
        // for all the lists whichever tab is shown.
        if (failure == "delete") f->server.injectFault("DELETE", path, Fault::withStatus(500));
        if (failure == "reload") f->server.injectFault("GET", "/products", Fault::withStatus(503));
        const int loadsBefore = loads();
        // A category goes with its products, so it asks first, as the editor's home does; a
        // product likewise. Nothing is sent before the answer.
        QVERIFY(click(screen, button));
        AppDialog* question = nullptr;
        QTRY_VERIFY((question = AppDialog::current(f->root())) != nullptr);
        QVERIFY(question->asksToDelete());
        QVERIFY(!f->server.lastRequest("DELETE", path).has_value());
        QVERIFY(click(question, "confirmButton"));
        QTRY_VERIFY(f->server.lastRequest("DELETE", path).has_value());
        if (failure == "delete") {
            QTRY_VERIFY(lastSnack().startsWith(QStringLiteral("Hata: ")));
            // A refused delete changed nothing, so the page is expected not to load again.
            QCOMPARE(loads(), loadsBefore);
            return;
        }
        waitForLoads(loadsBefore);
        if (failure == "reload") {
            QTRY_VERIFY(lastSnack().startsWith(QStringLiteral("Hata: ")));
            return;
        }
        QCOMPARE(snackTexts(), QStringList{});
        // The search text is still in place on the products tab, so after the soup is deleted the
        // results are empty although 15 products remain.
        if (tab == MenuManagementScreen::categoriesTab)
            QVERIFY(!categoryNames().contains(QStringLiteral("Başlangıçlar")));
        else
            QCOMPARE(productNames(), QStringList{});
    }

    void deleteAll_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<int>("sent");
        QTest::newRow("five categories")
            << int(MenuManagementScreen::categoriesTab) << "" << true << 5;
        QTest::newRow("declined") << int(MenuManagementScreen::categoriesTab) << "" << false << 0;
        // The search narrows what is shown but not what is deleted: with one drink on screen, all
        // 16 products are named in the question and deleted.
        QTest::newRow("products while searching")
            << int(MenuManagementScreen::productsTab) << "ayran" << true << 16;
    }
    void deleteAll() {
        QFETCH(int, tab);
        QFETCH(QString, query);
        QFETCH(bool, approve);
        QFETCH(int, sent);
        // Taking away the sixth category leaves the five that the question and the messages count.
        store().remove("categories", 6);
        QVERIFY(open());
        showTab(tab);
        if (!query.isEmpty()) screen->productsView()->searchField()->setText(query);
        const bool categories = tab == MenuManagementScreen::categoriesTab;
        const int count = categories ? 5 : 16;
        const QString noun = categories ? QStringLiteral("kategori") : QStringLiteral("ürün");
        QVERIFY(click(screen, "deleteAllButton"));
        AppDialog* dialog = AppDialog::current(f->root());
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, "dialogTitle"), QStringLiteral("Tümünü Sil"));
        QCOMPARE(labelText(dialog, "dialogMessage"),
                 QStringLiteral("%1 adet %2 silinecek. Bu işlem geri alınamaz!\n\nDevam etmek "
                                "istiyor musunuz?")
                     .arg(count)
                     .arg(noun));
        const int loadsBefore = loads();
        QVERIFY(click(dialog, approve ? "confirmButton" : "cancelButton"));
        // After a refusal there is nothing to wait for, so pending events are handled once and the
        // log must still be empty.
        if (!approve) {
            QCoreApplication::processEvents();
            QCOMPARE(deletePaths(), QStringList{});
            return;
        }
        QTRY_COMPARE(lastSnack(), QStringLiteral("%1 %2 silindi").arg(count).arg(noun));
        QCOMPARE(lastSnackColor(), QColor::fromRgba(0xFF10B981));
        QCOMPARE(deletePaths().size(), sent);
        waitForLoads(loadsBefore);
        QCOMPARE(categories ? categoryNames().size() : productNames().size(), 0);
    }

    void deleteAllOfNothing() {
        store().data()["products"] = Json::array();
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        QVERIFY(click(screen, "deleteAllButton"));
        // With nothing to delete the page skips the question and says so directly, all within the
        // click.
        QVERIFY(!AppDialog::current(f->root()));
        QCOMPARE(lastSnack(), QStringLiteral("Silinecek ürün yok"));
    }

    void deleteAllStopsAtTheFirstFailure() {
        store().remove("categories", 6);
        // The third of five deletes fails. The log must then show the requests for 1, 2 and 3 in
        // that order and none for 4 or 5, so the deletes are sent one after another, each waiting
        // for the one before.
        f->server.injectFault("DELETE", "/categories/3", Fault::withStatus(500));
        QVERIFY(open());
        QVERIFY(click(screen, "deleteAllButton"));
        const int loadsBefore = loads();
        QVERIFY(click(AppDialog::current(f->root()), "confirmButton"));
        QTRY_VERIFY(lastSnack().startsWith(QStringLiteral("Hata: ")));
        QCOMPARE(lastSnackColor(), QColor(0xF4, 0x43, 0x36));
        QCOMPARE(deletePaths(), (QStringList{"/categories/1", "/categories/2", "/categories/3"}));
        // The two deleted rows go away with the reload that follows.
        waitForLoads(loadsBefore);
        // Three rows remain: the one whose delete was refused and the two that were never tried.
        // The reload runs after a failure as well, because part of the work was done.
        QCOMPARE(categoryNames(), (QStringList{"Pizzalar", "Tatlılar", "İçecekler"}));
    }

    // ---- bulk price dialog

    void bulkPriceDialog_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("slider");  // -999: leave it
        // An index in the dialog's list and not an id. At 0 stands the entry for all categories,
        // and the real ones follow.
        QTest::addColumn<int>("category");
        QTest::addColumn<double>("sent");
        QTest::addColumn<QString>("label");
        QTest::newRow("at once") << "" << -999 << 0 << 10.0 << "+10.0%";
        QTest::newRow("12.5") << "12.5" << -999 << 0 << 12.5 << "+12.5%";
        // Zero is a valid percentage. It is sent as 0.0 and the label shows it with a plus sign.
        QTest::newRow("0 by the slider") << "" << 0 << 0 << 0.0 << "+0.0%";
        QTest::newRow("down by the slider") << "" << -15 << 0 << -15.0 << "-15.0%";
        QTest::newRow("one category") << "" << -999 << 2 << 10.0 << "+10.0%";
    }
    void bulkPriceDialog() {
        QFETCH(QString, typed);
        QFETCH(int, slider);
        QFETCH(int, category);
        QFETCH(double, sent);
        QFETCH(QString, label);
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        QVERIFY(click(screen, "bulkPriceButton"));
        AppDialog* dialog = AppDialog::current(f->root());
        QVERIFY(dialog);
        auto* field = dialog->findChild<QLineEdit*>("percentageField");
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("10.0"));
        QVERIFY(dialog->findChild<QComboBox*>("bulkCategoryCombo"));
        QCOMPARE(dialog->findChild<QComboBox*>("bulkCategoryCombo")->currentText(),
                 QStringLiteral("Tüm Kategoriler"));
        if (!typed.isEmpty()) field->setText(typed);
        QVERIFY(dialog->findChild<QSlider*>("percentageSlider"));
        QVERIFY(dialog->findChild<QComboBox*>("bulkCategoryCombo"));
        // The field and the slider hold one value between them. Moving the slider replaces the
        // 10.0 the dialog starts with, and text typed into the field moves the label as well.
        if (slider != -999) dialog->findChild<QSlider*>("percentageSlider")->setValue(slider);
        if (category) dialog->findChild<QComboBox*>("bulkCategoryCombo")->setCurrentIndex(category);
        QCOMPARE(labelText(dialog, "sliderLabel"), label);
        // Zero counts as a raise in this text, so the wording changes only below it.
        QCOMPARE(labelText(dialog, "priceDirectionText"),
                 sent >= 0 ? QStringLiteral("Fiyatlar artırılacak")
                           : QStringLiteral("Fiyatlar düşürülecek"));
        const int loadsBefore = loads();
        QVERIFY(click(dialog, "applyButton"));
        QTRY_VERIFY(f->server.lastRequest("POST", "/products/bulk-update-prices").has_value());
        const Json body = f->server.lastRequest("POST", "/products/bulk-update-prices")->json();
        QVERIFY(body["percentage"].is_number_float());
        QCOMPARE(body["percentage"].get<double>(), sent);
        // Index 2 gives id 2 here, because the entry for all categories shifts the list by one,
        // unlike in the product form. Without a choice the key is left out altogether and not sent
        // as null.
        if (category)
            QCOMPARE(body["category_id"], 2);
        else
            QVERIFY(!body.contains("category_id"));
        // The second category has 4 of the 16 seeded products, and the backend reports how many it
        // changed.
        const int affected = category ? 4 : 16;
        // Both places marked %1 are filled by the single arg() call. The first part is the
        // sentence in the backend's answer, and the page adds the count in brackets.
        QTRY_COMPARE(lastSnack(),
                     QStringLiteral("Prices of %1 products updated. (%1 ürün)").arg(affected));
        waitForLoads(loadsBefore);
    }

    // What the field shows is what is applied: a text that is no percentage from -50 to 100
    // is marked in the field and cannot be applied, also after it passed through a valid one
    // while being typed ("1", "12", "120").
    void bulkPriceRefusesWhatItCannotApply_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("120") << "120";
        QTest::newRow("-60") << "-60";
        QTest::newRow("100.5") << "100.5";
        QTest::newRow("decimal comma") << "12,5";
        QTest::newRow("letters") << "on";
        QTest::newRow("empty") << "";
    }
    void bulkPriceRefusesWhatItCannotApply() {
        QFETCH(QString, typed);
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        QVERIFY(click(screen, "bulkPriceButton"));
        AppDialog* dialog = AppDialog::current(f->root());
        QVERIFY(dialog);
        auto* field = dialog->findChild<QLineEdit*>("percentageField");
        QVERIFY(field);
        auto* apply = dialog->findChild<QPushButton*>("applyButton");
        QVERIFY(apply);
        // The dialog starts valid with its 10.0, so the mark and the disabled button seen later
        // come from the typed text.
        QVERIFY(!field->property("invalid").toBool());
        QVERIFY(apply->isEnabled());
        // Empties the field as a user would and then types key by key. This way 120 passes through
        // the valid 1 and 12, and a dialog that kept the last valid value would be caught. For the
        // empty row the Backspace alone makes the change.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), typed);
        QVERIFY(field->property("invalid").toBool());
        QVERIFY(!apply->isEnabled());
        // Clicks the disabled button anyway. The dialog must still be the same one, and nothing
        // may have been sent.
        QTest::mouseClick(apply, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(AppDialog::current(f->root()), dialog);
        QCOMPARE(requestCount(f->server, "POST", "/products/bulk-update-prices"), 0);

        // Corrected, it is taken again, and what is sent is what the field shows.
        field->setText(QStringLiteral("20"));
        QVERIFY(!field->property("invalid").toBool());
        QVERIFY(apply->isEnabled());
        QCOMPARE(labelText(dialog, "sliderLabel"), QStringLiteral("+20.0%"));
        QVERIFY(click(dialog, "applyButton"));
        QTRY_VERIFY(f->server.lastRequest("POST", "/products/bulk-update-prices").has_value());
        QCOMPARE(
            f->server.lastRequest("POST", "/products/bulk-update-prices")->json()["percentage"],
            20.0);
    }

    void bulkPriceLabelKeepsItsSignRightToLeft() {
        // The old fixture is destroyed before the new one is built. A plain assignment would
        // create the second while the first still exists, so two apps and two backends would be
        // alive at once.
        f.reset();
        f = std::make_unique<AppFixture>(QStringLiteral("ar"));
        f->signIn(QStringLiteral("admin"));
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        QVERIFY(click(screen, "bulkPriceButton"));
        AppDialog* dialog = AppDialog::current(f->root());
        QVERIFY(dialog);
        auto* label = dialog->findChild<QLabel*>("sliderLabel");
        // In right-to-left text a sign can end up on the far side of its number. The drawn order
        // is checked for the plus the dialog starts with, and again for a minus after the slider
        // is moved.
        QVERIFY(testing::signBeforeDigits(label, label->text()));
        QVERIFY(dialog->findChild<QSlider*>("percentageSlider"));
        dialog->findChild<QSlider*>("percentageSlider")->setValue(-15);
        QVERIFY(testing::signBeforeDigits(label, label->text()));
    }

    void bulkPriceAnswerWithoutKeys() {
        // A bare 200 without a message or a count still counts as success. The page then uses its
        // own Turkish sentence and the number 0.
        f->server.injectFault("POST", "/products/bulk-update-prices",
                              Fault::withStatus(200, Json::object()));
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        QVERIFY(click(screen, "bulkPriceButton"));
        QVERIFY(click(AppDialog::current(f->root()), "applyButton"));
        QTRY_COMPARE(lastSnack(), QStringLiteral("Fiyatlar güncellendi (0 ürün)"));
    }

    // A change whose answer was lost or came too late may have changed the prices: the lists
    // are read again, the page says to check before changing them again, and nothing is sent
    // a second time.
    void bulkPriceUncertainIsNotRepeated_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("answer lost") << Fault::lostAnswer();
        QTest::newRow("answer late") << Fault::lateAnswer(1500);
    }
    void bulkPriceUncertainIsNotRepeated() {
        QFETCH(Fault, fault);
        // The second limit of 400 ms lies well below the 1500 ms of the late answer, so the client
        // gives up while that answer is still on its way. cleanup() puts the usual limits back.
        ApiClient::setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(400));
        f->server.injectFault("POST", "/products/bulk-update-prices", fault);
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        QVERIFY(click(screen, "bulkPriceButton"));
        const int loadsBefore = loads();
        QVERIFY(click(AppDialog::current(f->root()), "applyButton"));
        QTRY_COMPARE(lastSnack(), AppLocalizations::of(screen)->saveOutcomeUnknown());
        waitForLoads(loadsBefore);
        // Gives a repeat time to show itself before the requests are counted. For the late answer
        // the wait is as long as its delay, 1500 ms, so the answer nobody waits for any more has
        // had time to come in; otherwise 300 ms are enough.
        QTest::qWait(fault.lateMs > 0 ? fault.lateMs : 300);
        QCOMPARE(requestCount(f->server, "POST", "/products/bulk-update-prices"), 1);
        QVERIFY(!AppDialog::current(f->root()));
    }

    void bulkPriceCancelledSendsNothing() {
        QVERIFY(open());
        showTab(MenuManagementScreen::productsTab);
        QVERIFY(click(screen, "bulkPriceButton"));
        QVERIFY(click(AppDialog::current(f->root()), "cancelButton"));
        QCoreApplication::processEvents();
        QCOMPARE(requestCount(f->server, "POST", "/products/bulk-update-prices"), 0);
    }
};

// Creates the application object and runs the private slots as tests, once per data row where a
// matching _data slot exists. The class is declared in this source file and not in a header, so
// the generated meta-object code has to be included after it.
QTEST_MAIN(TestMenuManagement)
#include "tst_menu_management.moc"

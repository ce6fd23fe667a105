/*
 * Runs the editor's home screen against a test server and checks both what the widgets show and
 * which requests reach the server. Before every test and data row, init() builds a fresh
 * application, signs in an editor and seeds a small menu; open() then loads the screen and returns
 * it. Tests act through clicks, drags and keys, then compare the screen with the server's request
 * log and its store. Faults meant for the first load have to be injected before open(), those
 * meant for a later step after it. Timeouts, menu pages, snack bars and file dialog answers live
 * outside the fixture, so init() and cleanup() set them back.
 */
#include <QtTest>

#include <QImageReader>
#include <QTemporaryDir>

#include "app_fixture.h"
#include "await.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/services/locale_service.h"
#include "data_rows.h"
#include "editor_test_support.h"
#include "features/menu/presentation/bulk_price_screen.h"
#include "features/menu/presentation/template_menu_screen.h"
#include "in_view.h"
#include "l10n/app_localizations.h"
#include "photo_pick.h"
#include "render_checks.h"
#include "router/app_router.h"
#include "ui/image_cropper.h"
#include "ui/network_image.h"

using namespace editortest;
using devserver::DevServer;
using devserver::Fault;

namespace {

// A small menu of restaurant 1: a category without "icon", one without "is_active"; a
// product priced as a text, one as a whole number without a picture or "is_available", one
// whose category is not on the menu.
const char* kCategories = R"([
  {"id": 1, "restaurant_id": 1, "name": "Çorbalar", "icon": "🥣", "is_active": true, "sort_order": 0},
  {"id": 2, "restaurant_id": 1, "name": "Tatlılar", "is_active": false, "sort_order": 1},
  {"id": 3, "restaurant_id": 1, "name": "İçecekler", "icon": "🥤", "sort_order": 2}
])";
// Category 1 holds two products, category 2 none and category 3 one, which gives the counts the
// category cards are tested for. Product 4 is the one the editing tests change: its details and
// ingredients show whether a save keeps what was not touched.
const char* kProducts = R"([
  {"id": 1, "restaurant_id": 1, "category_id": 1, "name": "Mercimek", "description": "Günün çorbası",
   "details": "Limonla", "ingredients": "Mercimek, soğan", "price": "45.50",
   "image": "products/mercimek-corbasi.png", "is_available": true, "sort_order": 0},
  {"id": 2, "restaurant_id": 1, "category_id": 1, "name": "Ezogelin", "price": 45, "sort_order": 1},
  {"id": 3, "restaurant_id": 1, "category_id": 99, "name": "Eski Ürün", "price": 10, "is_available": false,
   "sort_order": 2},
  {"id": 4, "restaurant_id": 1, "category_id": 3, "name": "Ayran", "description": "Soğuk", "details": "Ev yapımı",
   "ingredients": "Yoğurt, su", "price": 25, "is_available": true, "sort_order": 3}
])";

// Makes a new page on every call; the object name is how a test recognises that this page, and not
// a real one, was opened.
SettingsPage* plainPage() {
    auto* page = new SettingsPage;
    page->setObjectName(QStringLiteral("stubPage"));
    return page;
}

}  // namespace

// Lets a Fault be stored in a QVariant, which addColumn<Fault>() and QFETCH need. It has to stand
// at global scope and before the first use in the class below.
Q_DECLARE_METATYPE(devserver::Fault)

class TestEditorHome : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Shared by all tests of the run and removed with the test object. Tests that use the same
    // file name write over each other's picture, which does no harm because they run one after
    // another.
    QTemporaryDir dir;

    // Replaces both collections in the server's store and leaves the others alone. The screen
    // reads them while loading, so a test that wants another menu calls this before open().
    void seedMenu(const char* categories = kCategories, const char* products = kProducts) {
        devserver::DataStore& store = f->server.store();
        store.collection("categories") = Json::parse(categories);
        store.collection("products") = Json::parse(products);
    }

    // Goes to the editor's path and waits until the lists are in or have failed; a failed load
    // counts as finished too. Gives null when the page is not the editor, so callers check the
    // result before they use it.
    [[nodiscard]] EditorHomeScreen* open() {
        auto* screen = qobject_cast<EditorHomeScreen*>(f->go(QStringLiteral("/editor")));
        // The wait runs the event loop for up to five seconds. qFail() marks the test as failed
        // but does not leave it, so a screen that is still loading is returned all the same.
        if (screen && !QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000))
            QTest::qFail("the editor did not finish loading", __FILE__, __LINE__);
        return screen;
    }

    // Counts loads by their request for the categories: 1 after open(), 2 after one reload. Tests
    // compare it to tell an action that reads the lists again from one that changes the screen in
    // place.
    int loads() const {
        return int(f->server.requests("GET", QStringLiteral("/categories")).size());
    }

    // Waits for the locale service to finish and then handles pending events, so widgets have a
    // chance to react before the caller looks at them. It also works before open(), as renders()
    // uses it.
    void setLanguage(const QString& code) {
        f->root();
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(code));
        QCoreApplication::processEvents();
    }

    // Opens the product dialog of a product (or a new one) on the products tab.
    [[nodiscard]] EditorProductDialog* openProductDialog(EditorHomeScreen* screen,
                                                         std::optional<qint64> id) {
        // The tab has to be chosen first: the add button is the same widget on both tabs and opens
        // the category dialog on the first one, and the product cards are looked for on the
        // second.
        screen->selectTab(1);
        if (id) {
            QWidget* card = productCard(screen, *id);
            if (!card) return nullptr;
            chooseFromMenu(card, QStringLiteral("productMenuButton"), QStringLiteral("editAction"));
        } else {
            click(screen->findChild<QToolButton*>(QStringLiteral("addButton")));
        }
        // The cast gives null both when no dialog is open and when the open one is of another
        // kind, so a single check in the caller covers both.
        return qobject_cast<EditorProductDialog*>(AppDialog::current(screen));
    }

    // Picks a photo in an open product dialog: the file dialog answered, the crop confirmed.
    bool pickPhoto(EditorProductDialog* dialog, QSize size = QSize(1500, 1200)) {
        // The answer is set before the click, because the click is what asks for a file. The
        // default 1500 x 1200 is not 3:2: the largest 3:2 part is 1500 x 1000, which is also above
        // the 1200 x 800 limit, so a pick has to be both cut and scaled down.
        testing::answerFileDialog(testing::writePicture(dir, QStringLiteral("dish.png"), size));
        click(dialog->photoArea());
        // If the crop cannot be confirmed the wait is skipped and false comes back at once.
        // Otherwise the result is true when the photo area reports the picked picture within five
        // seconds.
        return testing::finishCrop(dialog, true) &&
               QTest::qWaitFor(
                   [dialog] { return dialog->photoArea()->shown() == QLatin1String("picked"); },
                   5000);
    }

private Q_SLOTS:
    // Runs once before all tests. Without a usable directory the picture tests could not write
    // their files, so a failure here stops the whole run.
    void initTestCase() {
        QVERIFY(dir.isValid());
        testing::registerFileSelector();
    }
    // Runs before every test and every data row, so no row sees what another one changed on the
    // server. The language is Turkish because most expected texts below are.
    void init() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("editor"));
        seedMenu();
        // The messages shown and the prepared file answers are not part of the fixture; left over
        // from an earlier test they would spoil the counts of snack bars or answer the wrong file
        // dialog.
        ScaffoldMessenger::shownForTests().clear();
        file_selector::clearOpenFileAnswers();
    }
    // Runs after a failed test as well. Tests shorten the timeouts and swap the menu pages through
    // static functions, so both are put back here rather than at the end of those tests, which a
    // failed check would leave early.
    void cleanup() {
        ApiClient::setTimeouts(std::chrono::seconds(30), std::chrono::seconds(30));
        // The pages the application opens from the editor's menu.
        EditorHomeScreen::setMenuPages([] { return new TemplateMenuScreen; },
                                       [] { return new BulkPriceScreen; });
        f.reset();
    }

    // ---- loading and what the tabs show

    void editorPathShowsBothLists() {
        // Covers the first load: one request for the products, the cards in the order received,
        // product counts worked out from category_id, and what stands in for missing fields.
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        QCOMPARE(bodyState(screen), QStringLiteral("tabs"));
        QCOMPARE(f->server.requests("GET", QStringLiteral("/products")).size(), 1);
        QCOMPARE(categoryNames(screen), QStringList({"Çorbalar", "Tatlılar", "İçecekler"}));
        QWidget* soups = categoryCard(screen, 1);
        QCOMPARE(labelText(soups, QStringLiteral("categoryIconText")), QStringLiteral("🥣"));
        // Products 1 and 2 name category 1, so its card counts two; no product names category 2,
        // so that one shows zero.
        QCOMPARE(labelText(soups, QStringLiteral("productCountText")), QStringLiteral("2 ürün"));
        QWidget* sweets = categoryCard(screen, 2);
        QVERIFY(sweets);
        // Category 2 came without an icon and gets the folder as a fallback. The dialog does not
        // offer that fallback as a value: see the row "edit without icon" of
        // categoryDialogSaves().
        QCOMPARE(labelText(sweets, QStringLiteral("categoryIconText")), QStringLiteral("📁"));
        QCOMPARE(labelText(sweets, QStringLiteral("productCountText")), QStringLiteral("0 ürün"));
        QVERIFY(sweets->findChild<ToggleSwitch*>(QStringLiteral("activeSwitch")));
        QVERIFY(!sweets->findChild<ToggleSwitch*>(QStringLiteral("activeSwitch"))->isChecked());
        // A category without "is_active" shows its switch on.
        QVERIFY(categoryCard(screen, 3)
                    ->findChild<ToggleSwitch*>(QStringLiteral("activeSwitch"))
                    ->isChecked());

        // Both tabs stay built; only the selected one shows.
        auto* categoriesTab = screen->findChild<QWidget*>(QStringLiteral("categoriesTab"));
        QVERIFY(categoriesTab);
        auto* productsTab = screen->findChild<QWidget*>(QStringLiteral("productsTab"));
        QVERIFY(productsTab);
        QVERIFY(categoriesTab->isVisible());
        // Uses the button in the navigation rather than selectTab(), so the path a user takes is
        // tested once too.
        click(screen->findChild<QToolButton*>(QStringLiteral("productsNavButton")));
        QCOMPARE(screen->selectedIndex(), 1);
        QVERIFY(productsTab->isVisible());
        QVERIFY(!categoriesTab->isVisible());
        // The list is looked up again while its tab is hidden: it must still be there with its
        // three rows, since switching tabs hides a page and does not take it down.
        QVERIFY(categoryList(screen));
        QCOMPARE(categoryList(screen)->count(), 3);
    }

    void productCardsShowWhatWasReceived() {
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        // The cards are built as they come into view, so the tab is selected before they are
        // counted.
        screen->selectTab(1);
        QCOMPARE(productCards(screen).size(), 4);
        QWidget* lentil = productCard(screen, 1);
        QVERIFY(lentil);
        // A price is shown in the form it was received: the text "45.50" keeps its last zero,
        // while the number 45 of the next product gets no decimals.
        QCOMPARE(labelText(lentil, QStringLiteral("productPriceText")), QStringLiteral("₺45.50"));
        QCOMPARE(labelText(lentil, QStringLiteral("productCategoryText")),
                 QStringLiteral("Çorbalar"));
        QVERIFY(qobject_cast<NetworkImage*>(
            lentil->findChild<QWidget*>(QStringLiteral("productImage"))));
        QWidget* ezogelin = productCard(screen, 2);
        QVERIFY(ezogelin);
        QCOMPARE(labelText(ezogelin, QStringLiteral("productPriceText")), QStringLiteral("₺45"));
        // A product without a picture has a widget of the same name that is not a NetworkImage.
        // Its existence is checked first, because the failed cast alone would also pass with no
        // widget at all.
        QVERIFY(ezogelin->findChild<QWidget*>(QStringLiteral("productImage")));
        QVERIFY(!qobject_cast<NetworkImage*>(
            ezogelin->findChild<QWidget*>(QStringLiteral("productImage"))));
        QVERIFY(ezogelin->findChild<ToggleSwitch*>(QStringLiteral("availabilitySwitch")));
        // A product without "is_available" counts as available; product 3 below, which says false,
        // shows its switch off.
        QVERIFY(
            ezogelin->findChild<ToggleSwitch*>(QStringLiteral("availabilitySwitch"))->isChecked());
        QWidget* old = productCard(screen, 3);
        QVERIFY(old);
        // Category 99 is not in the list, so the card shows the text for an unknown category
        // instead of leaving the product out.
        QCOMPARE(labelText(old, QStringLiteral("productCategoryText")),
                 QStringLiteral("Bilinmeyen"));
        QVERIFY(old->findChild<ToggleSwitch*>(QStringLiteral("availabilitySwitch")));
        QVERIFY(!old->findChild<ToggleSwitch*>(QStringLiteral("availabilitySwitch"))->isChecked());
    }

    void emptyLists() {
        // Replaces the menu init() has seeded; this has to happen before the screen loads.
        seedMenu("[]", "[]");
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        QCOMPARE(labelText(screen, QStringLiteral("emptyCategoriesText")),
                 QStringLiteral("Henüz kategori eklenmemiş"));
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("emptyCategoriesText")));
        // The text must also be visible, as a hidden label with the right words would pass the
        // check above.
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("emptyCategoriesText"))->isVisible());
        screen->selectTab(1);
        QCOMPARE(labelText(screen, QStringLiteral("emptyProductsText")),
                 QStringLiteral("Henüz ürün eklenmemiş"));
    }

    // An empty "body" injects no content of its own, and the expected text then carries the
    // server's "Injected fault." message. The two rows with status 200 answer well but with
    // something other than a list, which has to count as a failed load. "shown" is the start of
    // the text, not all of it.
    void failedLoadShowsRedText_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("categories fail") << QByteArray("GET") << "/categories" << 500 << ""
                                         << "Veri yüklenemedi: Injected fault. (durum 500)";
        QTest::newRow("products fail")
            << QByteArray("GET") << "/products" << 503 << R"({"message": "Bakımdayız"})"
            << "Veri yüklenemedi: Bakımdayız (durum 503)";
        QTest::newRow("categories not a list")
            << QByteArray("GET") << "/categories" << 200 << R"({"categories": {"id": 1}})"
            << "Veri yüklenemedi: Yanıt okunamadı";
        QTest::newRow("products not a list")
            << QByteArray("GET") << "/products" << 200 << R"({"products": "none"})"
            << "Veri yüklenemedi: Yanıt okunamadı";
    }
    // Walks through the states of the screen: error, loading, error again while the fault lasts,
    // then loading and the lists once it is cleared.
    void failedLoadShowsRedText() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, shown);
        // Injected before open(), so the very first load meets it. The number of times is not
        // limited, so the retry further down fails as well.
        f->server.injectFault(
            method, path,
            Fault::withStatus(status, body.isEmpty() ? Json() : Json::parse(body.toStdString())));
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        QCOMPARE(bodyState(screen), QStringLiteral("error"));
        auto* error = screen->findChild<QLabel*>(QStringLiteral("errorText"));
        QVERIFY(error);
        QVERIFY2(error->text().startsWith(shown), qPrintable(error->text()));
        // The message can come from the backend; as plain text, any markup in it is shown as
        // characters and not rendered.
        QCOMPARE(error->textFormat(), Qt::PlainText);
        QVERIFY(error->styleSheet().contains(QLatin1String("#F44336")));
        // Under it, a retry; nothing is offered to add to lists that are not shown.
        auto* retry = screen->findChild<QPushButton*>(QStringLiteral("retryButton"));
        QVERIFY(retry && retry->isVisibleTo(screen));
        QCOMPARE(retry->text(), QStringLiteral("Tekrar Dene"));
        QVERIFY(screen->findChild<QToolButton*>(QStringLiteral("addButton")));
        // The add button exists but must be hidden. It is checked relative to the screen, and its
        // existence separately, so that a renamed button does not pass as a hidden one.
        QVERIFY(!screen->findChild<QToolButton*>(QStringLiteral("addButton"))->isVisibleTo(screen));

        // The retry and the refresh icon try again, with the spinner while it runs.
        QTest::mouseClick(retry, Qt::LeftButton);
        // Compared without waiting: the click itself has to switch to the spinner, before any
        // answer can come in.
        QCOMPARE(bodyState(screen), QStringLiteral("loading"));
        QTRY_COMPARE(bodyState(screen), QStringLiteral("error"));
        f->server.clearFaults();
        // Holds back one answer by 150 ms. Without the delay the load could be over before the
        // next lines look for the spinner.
        f->server.injectFault("GET", QStringLiteral("/products"), [] {
            Fault slow = Fault::delayed(150);
            slow.times = 1;
            return slow;
        }());
        click(screen->findChild<QToolButton*>(QStringLiteral("refreshButton")));
        QCOMPARE(bodyState(screen), QStringLiteral("loading"));
        QTRY_COMPARE(bodyState(screen), QStringLiteral("tabs"));
        QCOMPARE(categoryNames(screen).size(), 3);
    }

    // Makes two changes, a switch and a new order, and then changes the language. The texts have
    // to follow the language while both changes stay, though neither came from a fresh load.
    void languageChangeKeepsWhatIsShown() {
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        QVERIFY(categoryCard(screen, 1));
        auto* toggle =
            categoryCard(screen, 1)->findChild<ToggleSwitch*>(QStringLiteral("activeSwitch"));
        click(toggle);
        QTRY_VERIFY(f->server.lastRequest("PUT", QStringLiteral("/categories/1")));
        // Moves the first row to gap 3, which lies after the last of the three rows, so category 1
        // ends up last.
        drag(categoryList(screen), 0, 3);
        setLanguage(QStringLiteral("en"));
        // The card is looked up anew on each try, so the check does not depend on whether the
        // language change kept the card or built another one.
        QTRY_COMPARE(labelText(categoryCard(screen, 1), QStringLiteral("productCountText")),
                     QStringLiteral("2 products"));
        QCOMPARE(categoryNames(screen), QStringList({"Tatlılar", "İçecekler", "Çorbalar"}));
        QVERIFY(!categoryCard(screen, 1)
                     ->findChild<ToggleSwitch*>(QStringLiteral("activeSwitch"))
                     ->isChecked());
        QVERIFY(screen->findChild<QAction*>(QStringLiteral("logoutAction")));
        QCOMPARE(screen->findChild<QAction*>(QStringLiteral("logoutAction"))->text(),
                 QStringLiteral("Logout"));
        // The editor's own dialogs keep their fixed Turkish texts.
        click(screen->findChild<QToolButton*>(QStringLiteral("addButton")));
        QCOMPARE(labelText(AppDialog::current(screen), QStringLiteral("dialogTitle")),
                 QStringLiteral("Yeni Kategori"));
    }

    // ---- reordering

    void reorderSendsTheWholeList_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("gap");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("first below the last") << 0 << 3 << false << QList<int>{2, 3, 1};
        QTest::newRow("third to the top") << 2 << 0 << false << QList<int>{3, 1, 2};
        QTest::newRow("dropped where it was") << 1 << 1 << false << QList<int>{1, 2, 3};
        QTest::newRow("Ctrl+Down on the first") << 0 << 2 << true << QList<int>{2, 1, 3};
        QTest::newRow("Ctrl+Up on the third") << 2 << 1 << true << QList<int>{1, 3, 2};
    }
    // Checks the order on the screen, the request and the screen's own records. Even a drop on the
    // old place sends the whole list.
    void reorderSendsTheWholeList() {
        QFETCH(int, from);
        QFETCH(int, gap);
        QFETCH(bool, byKeyboard);
        QFETCH(QList<int>, order);
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        ReorderableList* list = categoryList(screen);
        QVERIFY(list);
        if (byKeyboard) {
            // The key goes to whichever widget has the focus, and focus may arrive a little later,
            // so the test waits for it. The direction follows from the numbers: gap 2 from row 0
            // is down, gap 1 from row 2 is up.
            list->handle(from)->setFocus();
            QTRY_VERIFY(list->handle(from)->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), gap > from ? Qt::Key_Down : Qt::Key_Up,
                            Qt::ControlModifier);
        } else {
            drag(list, from, gap);
        }
        // Moved at once, before the answer.
        QStringList names;
        // Indexed by category id. Ids start at 1, so the first place is an empty filler.
        const QStringList byId = {QString(), "Çorbalar", "Tatlılar", "İçecekler"};
        for (int id : order) names << byId[id];
        // Not a waiting compare on purpose: the rows must have moved already, without the server's
        // answer.
        QCOMPARE(categoryNames(screen), names);
        QTRY_COMPARE(f->server.requests("POST", QStringLiteral("/categories/reorder")).size(), 1);
        // The position in the list becomes sort_order. For the order 2, 3, 1 the body holds 2 with
        // 0, 3 with 1 and 1 with 2.
        Json expected = Json::array();
        for (int i = 0; i < order.size(); ++i)
            expected.push_back(Json{{"id", order[i]}, {"sort_order", i}});
        QCOMPARE(f->server.lastRequest("POST", QStringLiteral("/categories/reorder"))->json(),
                 Json({{"categories", expected}}));
        // A request shows up in the log before it is answered and has no status until then, so the
        // status is waited for separately.
        QTRY_VERIFY(f->server.lastRequest("POST", QStringLiteral("/categories/reorder"))->status ==
                    200);
        // A successful reorder reads nothing again; the screen's own records have been put in the
        // new order instead.
        QCOMPARE(loads(), 1);
        QCOMPARE(screen->categories()[0]["id"].get<int>(), order[0]);
    }

    // A category without an id has no handle and is left out of what is sent, so the others
    // can still be put in order.
    void aCategoryWithoutAnIdIsLeftOutOfTheOrder() {
        // Builds an answer of three records, the first without an id, the others copied from the
        // store. Just the answer of the GET is replaced: the store keeps categories 1 and 2, so
        // the reorder sent later finds them and succeeds.
        Json categories = Json::array();
        categories.push_back(Json{{"name", "Kimliksiz"}, {"icon", "🍕"}});
        categories.push_back(*f->server.store().find("categories", 1));
        categories.push_back(*f->server.store().find("categories", 2));
        f->server.injectFault("GET", QStringLiteral("/categories"),
                              Fault::withStatus(200, Json{{"categories", categories}}));
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        ReorderableList* list = categoryList(screen);
        QVERIFY(list);
        QCOMPARE(list->count(), 3);
        // The row itself is there, but it has no handle, neither through the list nor as a widget
        // inside the row.
        QVERIFY(!list->handle(0));
        QVERIFY(list->row(0));
        QVERIFY(list->row(0)->findChildren<QWidget*>(QStringLiteral("dragHandle")).isEmpty());
        QVERIFY(list->handle(1) && list->handle(2));
        // Moves row 2 (category 2) to gap 1, between the row without an id and category 1. In the
        // request the numbering starts at 0 with category 2 and skips the first row, so it has no
        // hole where that row stands.
        drag(list, 2, 1);
        QTRY_COMPARE(f->server.requests("POST", QStringLiteral("/categories/reorder")).size(), 1);
        QTRY_COMPARE(f->server.lastRequest("POST", QStringLiteral("/categories/reorder"))->status,
                     200);
        QCOMPARE(
            f->server.lastRequest("POST", QStringLiteral("/categories/reorder"))->json(),
            Json::parse(R"({"categories":[{"id":2,"sort_order":0},{"id":1,"sort_order":1}]})"));
    }

    // The new order is shown at once and stays until the failure arrives; then the lists are read
    // again and the server's order comes back, with no message to the user.
    void failedReorderReloadsSilently() {
        f->server.injectFault("POST", QStringLiteral("/categories/reorder"),
                              Fault::withStatus(500));
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        drag(categoryList(screen), 0, 3);
        QCOMPARE(categoryNames(screen), QStringList({"Tatlılar", "İçecekler", "Çorbalar"}));
        // The second load is the sign that the failure was handled. The order is compared after
        // that load has finished, since before it the moved rows are still shown.
        QTRY_COMPARE(loads(), 2);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(categoryNames(screen), QStringList({"Çorbalar", "Tatlılar", "İçecekler"}));
        QVERIFY(snackTexts().isEmpty());
    }

    // ---- the category switch

    void categorySwitch_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("shownAfter");
        QTest::newRow("turned off") << qint64(1) << false << false;
        QTest::newRow("turned on") << qint64(2) << false << true;
        QTest::newRow("failing, back on") << qint64(1) << true << true;
        QTest::newRow("failing, back off") << qint64(2) << true << false;
        QTest::newRow("failing without is_active") << qint64(3) << true << true;
    }
    // The switch flips at the tap, the request carries the new state, and a failure flips it back
    // with a message. Neither way reads the lists again.
    void categorySwitch() {
        QFETCH(qint64, id);
        QFETCH(bool, fails);
        QFETCH(bool, shownAfter);
        const QString path = QStringLiteral("/categories/%1").arg(id);
        if (fails)
            f->server.injectFault("PUT", path, Fault::withStatus(500, Json{{"message", "Olmadı"}}));
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        QVERIFY(categoryCard(screen, id));
        auto* toggle =
            categoryCard(screen, id)->findChild<ToggleSwitch*>(QStringLiteral("activeSwitch"));
        QVERIFY(toggle);
        const bool before = toggle->isChecked();
        click(toggle);
        QCOMPARE(toggle->isChecked(), !before);
        // Status 0 means the request has arrived but is not answered yet; checking it lets the
        // test go on when the server is done with it.
        QTRY_VERIFY(f->server.lastRequest("PUT", path) &&
                    f->server.lastRequest("PUT", path)->status != 0);
        // The body holds the changed field alone, so a switch cannot overwrite a name or an icon
        // that was changed elsewhere.
        QCOMPARE(f->server.lastRequest("PUT", path)->json(), Json({{"is_active", !before}}));
        // The answer still has to travel back to the screen after the server has logged it, so the
        // final state is waited for.
        QTRY_COMPARE(toggle->isChecked(), shownAfter);
        if (fails) {
            QTRY_COMPARE(snackTexts().size(), 1);
            QVERIFY(snackTexts().first().startsWith(QStringLiteral("Güncellenemedi: ")));
            QVERIFY(snackTexts().first().contains(QStringLiteral("500")));
            // The seeded ids are 1 to 3 in list order, so id 3 sits at index 2. Its record came
            // without "is_active", and undoing the change must remove the key again rather than
            // leave a value the backend did not send.
            const Json& record = screen->categories()[int(id) - 1];
            QCOMPARE(record.contains("is_active"), id != 3);
        } else {
            QVERIFY(snackTexts().isEmpty());
        }
        QCOMPARE(loads(), 1);
    }

    // ---- the category dialog

    void categoryDialogSaves_data() {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<QString>("presetIcon");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::newRow("new") << std::optional<qint64>() << ""
                             << "Salatalar"
                             << "🥗";
        QTest::newRow("edit") << std::optional<qint64>(1) << "🥣"
                              << " Sıcak Çorbalar "
                              << "🍲";
        QTest::newRow("edit without icon") << std::optional<qint64>(2) << ""
                                           << "Tatlılar"
                                           << "";
    }
    // One body serves both uses of the dialog: the id decides how it is opened, its title, the
    // label of its button, and the method and path of the request.
    void categoryDialogSaves() {
        QFETCH(std::optional<qint64>, id);
        QFETCH(QString, presetIcon);
        QFETCH(QString, name);
        QFETCH(QString, icon);
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        if (id)
            chooseFromMenu(categoryCard(screen, *id), QStringLiteral("categoryMenuButton"),
                           QStringLiteral("editAction"));
        else
            click(screen->findChild<QToolButton*>(QStringLiteral("addButton")));
        AppDialog* dialog = AppDialog::current(screen);
        QVERIFY(qobject_cast<EditorCategoryDialog*>(dialog));
        QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")),
                 id ? QStringLiteral("Kategori Düzenle") : QStringLiteral("Yeni Kategori"));
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("categoryNameField"));
        QVERIFY(nameField);
        auto* iconField = dialog->findChild<QLineEdit*>(QStringLiteral("categoryIconField"));
        QVERIFY(iconField);
        QCOMPARE(iconField->text(), presetIcon);
        // The name field has the focus when the dialog opens, so a user can type right away.
        QVERIFY(nameField->hasFocus());
        nameField->setText(name);
        iconField->setText(icon);
        auto* save = dialog->findChild<QPushButton*>(QStringLiteral("saveButton"));
        QVERIFY(save);
        QCOMPARE(save->text(), id ? QStringLiteral("Kaydet") : QStringLiteral("Ekle"));
        click(save);
        // A new category is a POST to the collection, an edit a PUT to the record's own path.
        const QByteArray method = id ? "PUT" : "POST";
        const QString path =
            id ? QStringLiteral("/categories/%1").arg(*id) : QStringLiteral("/categories");
        QTRY_VERIFY(f->server.lastRequest(method, path));
        const Json body = f->server.lastRequest(method, path)->json();
        QCOMPARE(body, Json({{"name", name.toStdString()}, {"icon", icon.toStdString()}}));
        // In alphabetical order "icon" would come first, so this also checks that the keys are
        // sent in the order the editor wrote them.
        QCOMPARE(body.begin().key(), std::string("name"));
        QTRY_VERIFY(!AppDialog::current(screen));
        // Unlike a switch or a reorder, a save reads the lists again. The dialog is already closed
        // by then, so both are waited for.
        QTRY_COMPARE(loads(), 2);
        QTRY_VERIFY(!screen->isLoading());
        // The backend keeps the name without the blanks around it.
        QVERIFY(categoryNames(screen).contains(name.trimmed()));
    }

    // Two ways a dialog ends without a change: cancelled, where nothing is sent, and refused by
    // the backend, where it stays open for another try.
    void categoryDialogCancelledOrFailing() {
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        click(screen->findChild<QToolButton*>(QStringLiteral("addButton")));
        click(inDialog<QPushButton>(screen, QStringLiteral("cancelButton")));
        QTRY_VERIFY(!AppDialog::current(screen));
        QVERIFY(!f->server.lastRequest("POST", QStringLiteral("/categories")));

        // A refused save leaves the dialog open with what was typed.
        f->server.injectFault("POST", QStringLiteral("/categories"),
                              Fault::withStatus(422, Json{{"message", "Ad gerekli"}}));
        click(screen->findChild<QToolButton*>(QStringLiteral("addButton")));
        inDialog<QLineEdit>(screen, QStringLiteral("categoryIconField"))
            ->setText(QStringLiteral("🥗"));
        click(inDialog<QPushButton>(screen, QStringLiteral("saveButton")));
        QTRY_COMPARE(snackTexts().size(), 1);
        QVERIFY(snackTexts().first().startsWith(QStringLiteral("Hata: ")));
        QVERIFY(snackTexts().first().contains(QStringLiteral("422")));
        QVERIFY(AppDialog::current(screen));
        QCOMPARE(inDialog<QLineEdit>(screen, QStringLiteral("categoryIconField"))->text(),
                 QStringLiteral("🥗"));
        // The button must be usable again after a refusal, or the user would have to close the
        // dialog and lose what was typed.
        QVERIFY(inDialog<QPushButton>(screen, QStringLiteral("saveButton"))->isEnabled());
        // An empty name is sent as it is.
        QCOMPARE(f->server.lastRequest("POST", QStringLiteral("/categories"))->json(),
                 Json({{"name", ""}, {"icon", "🥗"}}));
        // A refused save changes nothing on the backend, so the lists are not read again.
        QCOMPARE(loads(), 1);
    }

    // ---- deletions

    void deletions_data() {
        QTest::addColumn<bool>("product");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reloadFails");
        QTest::addColumn<QString>("snack");
        QTest::newRow("category confirmed")
            << false << "confirmButton" << 0 << false << "Kategori silindi";
        QTest::newRow("category declined") << false << "cancelButton" << 0 << false << "";
        QTest::newRow("category tapped outside") << false << "" << 0 << false << "";
        QTest::newRow("category failing")
            << false << "confirmButton" << 500 << false << "Silinemedi: ";
        QTest::newRow("category, reload failing")
            << false << "confirmButton" << 0 << true << "Kategori silindi";
        QTest::newRow("product confirmed")
            << true << "confirmButton" << 0 << false << "Ürün silindi";
        QTest::newRow("product declined") << true << "cancelButton" << 0 << false << "";
        QTest::newRow("product failing")
            << true << "confirmButton" << 404 << false << "Silinemedi: ";
    }
    // Works on category 3 or product 4. It checks the question and its texts, then the three
    // outcomes: declined, refused and done, the last one also with a reload that fails.
    void deletions() {
        QFETCH(bool, product);
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(bool, reloadFails);
        QFETCH(QString, snack);
        const QString path =
            product ? QStringLiteral("/products/4") : QStringLiteral("/categories/3");
        if (status) f->server.injectFault("DELETE", path, Fault::withStatus(status));
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        // Injected after open(), because the first load would otherwise fail and there would be no
        // card to delete from.
        if (reloadFails)
            f->server.injectFault("GET", QStringLiteral("/products"), Fault::withStatus(500));
        if (product) {
            screen->selectTab(1);
            chooseFromMenu(productCard(screen, 4), QStringLiteral("productMenuButton"),
                           QStringLiteral("deleteAction"));
        } else {
            chooseFromMenu(categoryCard(screen, 3), QStringLiteral("categoryMenuButton"),
                           QStringLiteral("deleteAction"));
        }
        AppDialog* dialog = AppDialog::current(screen);
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")),
                 product ? QStringLiteral("Ürün Sil") : QStringLiteral("Kategori Sil"));
        QCOMPARE(labelText(dialog, QStringLiteral("dialogMessage")),
                 product
                     ? QStringLiteral("Bu ürün silinecek. Emin misiniz?")
                     : QStringLiteral("Bu kategori ve içindeki ürünler silinecek. Emin misiniz?"));
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton")));
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(),
                 QStringLiteral("Sil"));
        if (answer.isEmpty())
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        else
            click(dialog->findChild<QPushButton*>(answer));
        QTRY_VERIFY(!AppDialog::current(screen));
        // A request that must not be sent cannot be waited for, so the test gives it 50 ms to
        // appear before it checks the log.
        if (answer != QLatin1String("confirmButton")) {
            QTest::qWait(50);
            QVERIFY(!f->server.lastRequest("DELETE", path));
            QVERIFY(snackTexts().isEmpty());
            return;
        }
        QTRY_VERIFY(f->server.lastRequest("DELETE", path) &&
                    f->server.lastRequest("DELETE", path)->status != 0);
        QTRY_COMPARE(snackTexts().size(), 1);
        QVERIFY2(snackTexts().first().startsWith(snack), qPrintable(snackTexts().first()));
        QTRY_VERIFY(!screen->isLoading());
        // A refusal reloads nothing, unless it says the record is gone (404).
        QCOMPARE(loads(), status && status != 404 ? 1 : 2);
        // When the deletion worked but the reload failed, the user sees both: the message that it
        // was deleted and the error in place of the lists.
        QCOMPARE(bodyState(screen), reloadFails ? QStringLiteral("error") : QStringLiteral("tabs"));
        // The list is compared just for a real deletion. An injected 404 answers without touching
        // the store, so the product would still be in the reloaded list.
        if (!status && !reloadFails) {
            if (product)
                QVERIFY(!productCard(screen, 4));
            else
                QCOMPARE(categoryNames(screen), QStringList({"Çorbalar", "Tatlılar"}));
        }
    }

    // ---- the availability switch

    void availabilitySwitch_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("answered") << false;
        QTest::newRow("failing") << true;
    }
    // The endpoint flips the stored state, so two requests would cancel each other out. The test
    // therefore taps three times and expects a single request.
    void availabilitySwitch() {
        QFETCH(bool, fails);
        // Both cases answer after 150 ms, so there is a time in which the switch is busy and the
        // extra taps fall into it.
        Fault slow =
            fails ? Fault::withStatus(500, Json{{"message", "Kapalı"}}) : Fault::delayed(150);
        slow.delayMs = 150;
        f->server.injectFault("POST", QStringLiteral("/products/1/toggle-availability"), slow);
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        screen->selectTab(1);
        QVERIFY(productCard(screen, 1));
        auto* toggle =
            productCard(screen, 1)->findChild<ToggleSwitch*>(QStringLiteral("availabilitySwitch"));
        QVERIFY(toggle);
        QVERIFY(toggle->isChecked());
        click(toggle);
        QVERIFY(!toggle->isChecked());
        // Taps while the request runs are not taken.
        click(toggle);
        click(toggle);
        QVERIFY(!toggle->isChecked());
        // The switch stops being busy when the answer has been handled, so the checks after this
        // line need no further waiting.
        QTRY_VERIFY(!toggle->isBusy());
        const QList<devserver::LoggedRequest> sent =
            f->server.requests("POST", QStringLiteral("/products/1/toggle-availability"));
        QCOMPARE(sent.size(), 1);
        // The request names no state, only the product; the backend decides what the new state is.
        QVERIFY(sent.first().body.isEmpty());
        // The switch starts on. After a success it is off, after a failure on again, so the
        // expected value equals "fails"; the stored product below follows the same rule, as the
        // failing answer does not change it.
        QCOMPARE(toggle->isChecked(), fails);
        const Json* stored = f->server.store().find("products", 1);
        QVERIFY(stored);
        QCOMPARE(stored->at("is_available").get<bool>(), fails);
        if (fails) {
            QCOMPARE(snackTexts().size(), 1);
            QVERIFY(snackTexts().first().startsWith(QStringLiteral("Güncellenemedi: ")));
        } else {
            QVERIFY(snackTexts().isEmpty());
        }
        QCOMPARE(loads(), 1);
    }

    // Records without "id" have no address on the backend: they are listed, but nothing on
    // their cards sends a request ("/products/null/toggle-availability" was sent before).
    void recordsWithoutAnIdCannotBeChanged() {
        // The answers are replaced, not the store: the editor gets one category and two products
        // without an id beside others that have one.
        f->server.injectFault(
            "GET", QStringLiteral("/categories"),
            Fault::withStatus(200, Json::parse(R"({"categories": [{"name": "Çorbalar"},
                                                  {"id": 2, "name": "Tatlılar"}]})")));
        f->server.injectFault("GET", QStringLiteral("/products"),
                              Fault::withStatus(200, Json::parse(R"({"products": [
                {"category_id": 2, "name": "Sütlaç", "price": 40},
                {"category_id": 2, "name": "Kazandibi", "price": 45},
                {"id": 3, "category_id": 2, "name": "Baklava", "price": 90}]})")));
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        // Searches anew at each call, so cards that are built later are found too.
        const auto cards = [screen](const char* name) {
            return screen->findChildren<QWidget*>(QString::fromLatin1(name));
        };
        QCOMPARE(cards("categoryCard").size(), 2);
        // The products tab builds its cards as they come into view.
        screen->selectTab(1);
        // Waited for, because the cards may come one by one after the tab is shown.
        QTRY_COMPARE(cards("productCard").size(), 3);
        int unknown = 0;
        // A card keeps its record's id as a property, and a missing id reads as the text "null".
        // Two of the three products have none.
        for (QWidget* card : cards("productCard"))
            unknown += card->property("productId").toString() == QStringLiteral("null") ? 1 : 0;
        QCOMPARE(unknown, 2);
        const QList<std::pair<const char*, const char*>> kinds{{"categoryCard", "categoryId"},
                                                               {"productCard", "productId"}};
        // Goes over both kinds of card and compares each switch and each button with whether the
        // id is known: enabled with an id, disabled without. This catches both a control that was
        // left on and one that was turned off by mistake.
        for (const auto& [kind, idProperty] : kinds) {
            for (QWidget* card : cards(kind)) {
                const bool known = card->property(idProperty).toString() != QStringLiteral("null");
                for (QWidget* control : card->findChildren<ToggleSwitch*>())
                    QCOMPARE(control->isEnabled(), known);
                for (QWidget* control : card->findChildren<QToolButton*>())
                    QCOMPARE(control->isEnabled(), known);
            }
        }
        QWidget* first = cards("productCard").first();
        click(first->findChild<ToggleSwitch*>(QStringLiteral("availabilitySwitch")));
        // Clicks the card itself, away from its switch, which must not open a dialog either.
        QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() / 3, 10));
        QCoreApplication::processEvents();
        QVERIFY(!AppDialog::current(screen));
        // Looks through all requests of the test, not just those of one path, for an address made
        // from a missing id.
        for (const devserver::LoggedRequest& request : f->server.requests())
            QVERIFY2(!request.path.contains(QStringLiteral("null")), qPrintable(request.path));
    }

    // The screen and the store disagree on purpose. The screen has product 2 on and the tap shows
    // it off, but the backend holds it off and turns it on. The answer says on, so the switch ends
    // on, which is not what the tap alone would give.
    void availabilityShowsTheBackendsAnswer() {
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        screen->selectTab(1);
        // The backend changed meanwhile (another device turned it off): its answer wins.
        (*f->server.store().find("products", 2))["is_available"] = false;
        QVERIFY(productCard(screen, 2));
        auto* toggle =
            productCard(screen, 2)->findChild<ToggleSwitch*>(QStringLiteral("availabilitySwitch"));
        QVERIFY(toggle);
        QVERIFY(toggle->isChecked());
        click(toggle);
        QTRY_VERIFY(!toggle->isBusy());
        QVERIFY(toggle->isChecked());
        QCOMPARE(f->server.store().find("products", 2)->at("is_available").get<bool>(), true);
    }

    // The switch's answer lost or unreadable: the backend may have switched the product, so
    // the switch shows what the backend holds, not the state before the tap, and the next tap
    // goes from there.
    void availabilityAfterAnUncertainAnswer_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("rereadFails");
        QTest::newRow("answer cut") << Fault::malformedBody() << false;
        QTest::newRow("answer cut, the re-read fails too") << Fault::malformedBody() << true;
        QTest::newRow("answer lost") << Fault::lostAnswer() << false;
        QTest::newRow("answer late") << Fault::lateAnswer(1500) << false;
    }
    // Follows one tap with an uncertain outcome up to the next tap, and compares the switch with
    // the store after both.
    void availabilityAfterAnUncertainAnswer() {
        QFETCH(Fault, fault);
        QFETCH(bool, rereadFails);
        // The second limit of 400 ms is far below the 1500 ms of the late answer, so that row runs
        // into the timeout without making the test slow. cleanup() sets the limits back.
        ApiClient::setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(400));
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        screen->selectTab(1);
        // Limited to one use, so that the second tap at the end of the test gets a normal answer.
        fault.times = 1;
        f->server.injectFault("POST", QStringLiteral("/products/1/toggle-availability"), fault);
        // Also for one use, and injected after the screen has loaded, so it meets the read that
        // follows the uncertain answer.
        if (rereadFails) {
            Fault down = Fault::withStatus(503);
            down.times = 1;
            f->server.injectFault("GET", QStringLiteral("/products"), down);
        }
        QVERIFY(productCard(screen, 1));
        auto* toggle =
            productCard(screen, 1)->findChild<ToggleSwitch*>(QStringLiteral("availabilitySwitch"));
        QVERIFY(toggle);
        QVERIFY(toggle->isChecked());
        click(toggle);
        QTRY_COMPARE(snackTexts().size(), 1);
        // The message is the same whether or not the lists could be read again.
        QCOMPARE(snackTexts().first(), AppLocalizations::of(screen)->saveOutcomeUnknown());
        QTRY_VERIFY(!screen->isLoading());
        // The product is switched off on the backend, and so on the screen.
        QCOMPARE(f->server.store().find("products", 1)->at("is_available").get<bool>(), false);
        QVERIFY(productCard(screen, 1));
        // Looked up again because reading the lists may have built new cards; the pointer from
        // before the reload must not be used any more.
        toggle =
            productCard(screen, 1)->findChild<ToggleSwitch*>(QStringLiteral("availabilitySwitch"));
        QVERIFY(toggle);
        QTRY_VERIFY(!toggle->isBusy());
        // Off in every row, also when the read failed: the switch must not fall back to the state
        // before the tap as it does after a plain refusal.
        QVERIFY(!toggle->isChecked());
        // The editor must not repeat the request by itself. A second one would turn the product on
        // again.
        QCOMPARE(
            f->server.requests("POST", QStringLiteral("/products/1/toggle-availability")).size(),
            1);
        // The next tap switches it on again.
        click(toggle);
        QTRY_VERIFY(!toggle->isBusy());
        QVERIFY(toggle->isChecked());
        QCOMPARE(f->server.store().find("products", 1)->at("is_available").get<bool>(), true);
    }

    // ---- the product dialog

    void productDialogPresets() {
        // Opens the dialog once for a stored product and once for a new one, and compares what the
        // fields hold before anything is typed.
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        EditorProductDialog* dialog = openProductDialog(screen, 1);
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")), QStringLiteral("Ürün Düzenle"));
        QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("priceField")));
        // The price stays the text that was received, with its last zero, and does not become
        // 45.5.
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("priceField"))->text(),
                 QStringLiteral("45.50"));
        QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("productNameField")));
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("productNameField"))->text(),
                 QStringLiteral("Mercimek"));
        QVERIFY(dialog->findChild<QPlainTextEdit*>(QStringLiteral("detailsField")));
        QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("detailsField"))->toPlainText(),
                 QStringLiteral("Limonla"));
        QVERIFY(dialog->findChild<QComboBox*>(QStringLiteral("categoryCombo")));
        QCOMPARE(dialog->findChild<QComboBox*>(QStringLiteral("categoryCombo"))->currentText(),
                 QStringLiteral("Çorbalar"));
        // The photo area names what it shows: "stored" for the product's own picture, "picked" for
        // a new one and "placeholder" for none.
        QCOMPARE(dialog->photoArea()->shown(), QStringLiteral("stored"));
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")));
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->text(),
                 QStringLiteral("Kaydet"));
        click(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!AppDialog::current(screen));

        // The first dialog has to be gone before this one is opened, as the helper returns
        // whichever dialog is current.
        EditorProductDialog* fresh = openProductDialog(screen, std::nullopt);
        QVERIFY(fresh);
        QCOMPARE(labelText(fresh, QStringLiteral("dialogTitle")), QStringLiteral("Yeni Ürün"));
        QVERIFY(fresh->findChild<QComboBox*>(QStringLiteral("categoryCombo")));
        // A new product starts in the first category. All three are offered, including the one
        // that is switched off.
        QCOMPARE(fresh->findChild<QComboBox*>(QStringLiteral("categoryCombo"))->currentText(),
                 QStringLiteral("Çorbalar"));
        QCOMPARE(fresh->findChild<QComboBox*>(QStringLiteral("categoryCombo"))->count(), 3);
        QCOMPARE(fresh->photoArea()->shown(), QStringLiteral("placeholder"));
        QCOMPARE(labelText(fresh, QStringLiteral("imagePlaceholderText")),
                 QStringLiteral("Resim Ekle"));
        QVERIFY(fresh->findChild<QPushButton*>(QStringLiteral("saveButton")));
        QCOMPARE(fresh->findChild<QPushButton*>(QStringLiteral("saveButton"))->text(),
                 QStringLiteral("Ekle"));
    }

    // A new category or product whose answer was cut, lost or came too late was made: the
    // lists are read again, they hold it, and so the dialog closes and says it was saved.
    // Nothing sends it a second time, and there is one record.
    void aNewRecordWithoutItsAnswer_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("category");
        QTest::newRow("product, answer cut") << Fault::malformedBody() << false;
        QTest::newRow("product, answer lost") << Fault::lostAnswer() << false;
        QTest::newRow("product, answer late") << Fault::lateAnswer(1500) << false;
        QTest::newRow("category, answer lost") << Fault::lostAnswer() << true;
        QTest::newRow("category, answer late") << Fault::lateAnswer(1500) << true;
    }
    // Saves a new record once and checks that the editor finds it by reading the lists, instead of
    // reporting an error or sending it again.
    void aNewRecordWithoutItsAnswer() {
        QFETCH(Fault, fault);
        QFETCH(bool, category);
        ApiClient::setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(400));
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        // The dialog closes during the test and may be deleted. QPointer turns null then, so the
        // later check can look at it without touching a dead object.
        QPointer<AppDialog> dialog;
        const QString path = category ? QStringLiteral("/categories") : QStringLiteral("/products");
        const QString name = category ? QStringLiteral("Yeni Kat") : QStringLiteral("Şalgam");
        if (category) {
            click(screen->findChild<QToolButton*>(QStringLiteral("addButton")));
            dialog = AppDialog::current(screen);
            QVERIFY(qobject_cast<EditorCategoryDialog*>(dialog));
            QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("categoryNameField")));
            dialog->findChild<QLineEdit*>(QStringLiteral("categoryNameField"))->setText(name);
        } else {
            dialog = openProductDialog(screen, std::nullopt);
            QVERIFY(dialog);
            QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("productNameField")));
            dialog->findChild<QLineEdit*>(QStringLiteral("productNameField"))->setText(name);
            dialog->findChild<QLineEdit*>(QStringLiteral("priceField"))
                ->setText(QStringLiteral("30"));
        }
        f->server.injectFault("POST", path, fault);
        // Noted right before saving, so that the check below counts the reading caused by the save
        // and nothing else.
        const int loadsBefore = loads();
        click(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")));
        QTRY_COMPARE(snackTexts().size(), 1);
        QCOMPARE(snackTexts().first(), AppLocalizations::of(screen)->savedAfterReread());
        QCOMPARE(loads(), loadsBefore + 1);
        // Closed and already deleted are both fine; which of the two is seen depends on the moment
        // of the check.
        QTRY_VERIFY(!dialog || dialog->isClosed());
        QTRY_VERIFY(!screen->isLoading());
        // A late answer's record is made when it comes in; it is given the time to.
        QTest::qWait(fault.lateMs > 0 ? fault.lateMs : 300);
        int made = 0;
        // Counts by name in the store, as the id of the new record is not known here. Two would
        // mean the save was sent twice, none that the record was not made.
        for (const Json& record :
             f->server.store().collection(category ? "categories" : "products"))
            made += record.value("name", std::string()) == name.toStdString() ? 1 : 0;
        QCOMPARE(made, 1);
        QCOMPARE(f->server.requests("POST", path).size(), 1);
        if (category) QVERIFY(categoryNames(screen).contains(name));
    }

    // An uncertain save that the lists read again do not show (an edit, or a record the
    // backend did not keep) leaves the dialog with what was typed and says to check first;
    // that the list was reloaded only when reading it again succeeded.
    void anUncertainSaveNotFoundKeepsTheDialog_data() {
        QTest::addColumn<bool>("rereadFails");
        QTest::newRow("the lists read again") << false;
        QTest::newRow("the lists not read again") << true;
    }
    void anUncertainSaveNotFoundKeepsTheDialog() {
        QFETCH(bool, rereadFails);
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        click(screen->findChild<QToolButton*>(QStringLiteral("addButton")));
        QPointer<AppDialog> dialog = AppDialog::current(screen);
        QVERIFY(dialog);
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("categoryNameField"));
        QVERIFY(nameField);
        nameField->setText(QStringLiteral("Yeni Kat"));
        // A 2xx that is no JSON: the backend answered without making the category here.
        Fault html = Fault::withStatus(200);
        html.body = "<html>ok</html>";
        html.contentType = "text/html";
        f->server.injectFault("POST", QStringLiteral("/categories"), html);
        // Injected after open(), so it meets the read after the save and not the first one.
        if (rereadFails)
            f->server.injectFault("GET", QStringLiteral("/categories"), Fault::withStatus(500));
        click(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")));
        QTRY_COMPARE(snackTexts().size(), 1);
        // Both messages ask the user to check before sending again; just the second says that the
        // list was reloaded.
        QCOMPARE(snackTexts().first(),
                 rereadFails ? QStringLiteral("Yanıt okunamadı; değişiklik yapılmış olabilir ve "
                                              "yeniden okunamadı: tekrar göndermeden önce "
                                              "kontrol edin")
                             : QStringLiteral("Yanıt okunamadı; liste yeniden yüklendi: tekrar "
                                              "kaydetmeden önce kaydedilip kaydedilmediğini "
                                              "kontrol edin"));
        QTRY_VERIFY(!screen->isLoading());
        // Tests the pointer first, since a closed dialog may already have been deleted.
        QVERIFY(dialog && !dialog->isClosed());
        QCOMPARE(nameField->text(), QStringLiteral("Yeni Kat"));
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")));
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("saveButton"))->isEnabled());
        // With the outcome unknown, sending again is left to the user, so there is exactly one
        // request.
        QCOMPARE(f->server.requests("POST", QStringLiteral("/categories")).size(), 1);
    }

    // "price" is what is typed and "sentPrice" the number that has to arrive. A typed 0 is a valid
    // price and must not be taken for an empty field. Without categories the backend refuses the
    // product, and the rows check what was sent in that case.
    void productSaves_data() {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<bool>("photo");
        QTest::addColumn<bool>("noCategories");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("sentPrice");
        QTest::newRow("new, JSON") << std::optional<qint64>() << false << false << "45" << 45.0;
        QTest::newRow("edit, JSON")
            << std::optional<qint64>(4) << false << false << "45.50" << 45.5;
        QTest::newRow("edit, typed 0") << std::optional<qint64>(4) << false << false << "0" << 0.0;
        QTest::newRow("new, photo") << std::optional<qint64>() << true << false << "12.5" << 12.5;
        QTest::newRow("edit, photo") << std::optional<qint64>(4) << true << false << "45" << 45.0;
        QTest::newRow("new, no categories, JSON")
            << std::optional<qint64>() << false << true << "9" << 9.0;
        QTest::newRow("new, no categories, photo")
            << std::optional<qint64>() << true << true << "9" << 9.0;
    }
    // A photo decides the form of the request: JSON without one, a multipart form with one. The id
    // decides whether it is a new record or an edit, and both together give the method and path
    // compared below.
    void productSaves() {
        QFETCH(std::optional<qint64>, id);
        QFETCH(bool, photo);
        QFETCH(bool, noCategories);
        QFETCH(QString, price);
        QFETCH(double, sentPrice);
        if (noCategories) seedMenu("[]", "[]");
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        EditorProductDialog* dialog = openProductDialog(screen, id);
        QVERIFY(dialog);
        if (photo) QVERIFY(pickPhoto(dialog));
        dialog->findChild<QLineEdit*>(QStringLiteral("productNameField"))
            ->setText(QStringLiteral(" Şalgam "));
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("descriptionField"))
            ->setPlainText(QStringLiteral("Acılı"));
        QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("priceField")));
        dialog->findChild<QLineEdit*>(QStringLiteral("priceField"))->setText(price);
        if (!noCategories) {
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("categoryCombo"));
            QVERIFY(combo);
            // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
            // user, so the test emits it itself. Index 2 is the third category, with id 3.
            combo->setCurrentIndex(2);
            Q_EMIT combo->activated(2);
        }
        click(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")));

        const QString path =
            id ? QStringLiteral("/products/%1").arg(*id) : QStringLiteral("/products");
        // An edit with a photo goes out as POST to /products/4?_method=PUT, one without as a plain
        // PUT to /products/4. A new product is a POST to /products in both forms.
        const QByteArray method = id && !photo ? "PUT" : "POST";
        const QString sentPath = id && photo ? path + QStringLiteral("?_method=PUT") : path;
        QTRY_VERIFY(f->server.lastRequest(method, sentPath) &&
                    f->server.lastRequest(method, sentPath)->status != 0);
        // Copied, because the editor reads the lists after a save and the log keeps growing while
        // the test still looks at this request.
        const devserver::LoggedRequest request = *f->server.lastRequest(method, sentPath);
        // Without a category the backend refuses the product; the dialog stays for another try.
        QCOMPARE(request.status, noCategories ? 422 : id ? 200 : 201);
        QCOMPARE(request.target, QStringLiteral("/api") + sentPath);
        // A form field is always text, so the missing category is an empty field there, while the
        // JSON body has null.
        const std::string category = noCategories ? "" : "3";
        if (!photo) {
            const Json body = request.json();
            QStringList keys;
            for (auto it = body.begin(); it != body.end(); ++it)
                keys << QString::fromStdString(it.key());
            // The keys are compared in order, and the exact list also proves that "ingredients" is
            // not sent.
            QCOMPARE(keys, QStringList({"category_id", "name", "description", "details", "price"}));
            if (noCategories)
                QVERIFY(body["category_id"].is_null());
            else
                QCOMPARE(body["category_id"], Json(3));
            QCOMPARE(body["name"], Json(" Şalgam "));
            QCOMPARE(body["description"], Json("Acılı"));
            // The details field is not touched by the test: an edit sends back what product 4 had,
            // a new product an empty text.
            QCOMPARE(body["details"], Json(id ? "Ev yapımı" : ""));
            // The price has to be a decimal number in JSON even when "45" was typed, so 45.0 and
            // not 45. The form further down must have a point in it for the same reason.
            QVERIFY(body["price"].is_number_float());
            QCOMPARE(body["price"].get<double>(), sentPrice);
            QVERIFY(!body.contains("image"));
        } else {
            const QList<devserver::FormPart> parts = formParts(request);
            QStringList names;
            for (const auto& part : parts) names << QString::fromUtf8(part.name);
            QCOMPARE(names, QStringList({"category_id", "name", "description", "details", "price",
                                         "image"}));
            QCOMPARE(parts[0].data, QByteArray::fromStdString(category));
            QCOMPARE(parts[1].data, QByteArray(" Şalgam "));
            QVERIFY(parts[4].data.contains('.'));
            QCOMPARE(parts[4].data.toDouble(), sentPrice);
            // The picked file was a PNG, but the crop writes a JPEG, so the name and the content
            // type have to match the new format.
            QVERIFY(parts[5].fileName.endsWith(".jpg"));
            QCOMPARE(parts[5].contentType, QByteArray("image/jpeg"));
            // The cropped photo: 3:2, no larger than 1200 x 800.
            QImage sent = QImage::fromData(parts[5].data, "JPEG");
            QVERIFY(!sent.isNull());
            // For 3:2, twice the width equals three times the height: 1200 x 800 gives 2400 - 2400
            // = 0. The margin of 3 allows for rounding, as 1199 x 800 gives -2.
            QVERIFY(qAbs(sent.width() * 2 - sent.height() * 3) <= 3);
            QVERIFY(sent.width() <= 1200 && sent.height() <= 800);
        }
        // The refused product leaves the dialog open and reads nothing again; the checks after
        // this block are for a successful save.
        if (noCategories) {
            QTRY_COMPARE(snackTexts().size(), 1);
            QVERIFY(snackTexts().first().startsWith(QStringLiteral("Hata: ")));
            QCOMPARE(AppDialog::current(screen), dialog);
            QCOMPARE(loads(), 1);
            return;
        }
        QTRY_VERIFY(!AppDialog::current(screen));
        QTRY_COMPARE(loads(), 2);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(snackTexts().isEmpty());
        // The editor never sends "ingredients"; the backend keeps them.
        if (id)
            QCOMPARE(f->server.store().find("products", *id)->value("ingredients", Json()),
                     Json("Yoğurt, su"));
        // The name was sent with blanks around it, and the backend stores it without them, so the
        // search uses the trimmed one.
        const Json* saved = f->server.store().findBy("products", "name", Json("Şalgam"));
        QVERIFY(saved);
        QCOMPARE(saved->at("category_id"), Json(3));
        // Product 4 has no picture in the seed, so its record has one afterwards just when a photo
        // was sent.
        if (id)
            QCOMPARE(f->server.store().find("products", *id)->value("image", Json()).is_string(),
                     photo);
    }

    // At 1280 x 720 every field of the product dialog and its buttons are in view without
    // scrolling: the photo area takes what the fields leave.
    void productDialogFitsTheWindow_data() {
        QTest::addColumn<int>("product");  // 0: a new one
        QTest::newRow("new") << 0;
        QTest::newRow("with a photo") << 1;
    }
    void productDialogFitsTheWindow() {
        QFETCH(int, product);
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        // The result depends on the size of the window, so the test makes sure it has the size the
        // check was made for.
        QCOMPARE(screen->window()->size(), QSize(1280, 720));
        EditorProductDialog* dialog =
            openProductDialog(screen, product ? std::optional<qint64>(product) : std::nullopt);
        QVERIFY(dialog);
        // Lets the layout settle; before that the positions of the fields are not final.
        QCoreApplication::processEvents();
        for (const char* name :
             {"photoArea", "categoryCombo", "productNameField", "descriptionField", "detailsField",
              "priceField", "saveButton", "cancelButton"}) {
            QWidget* widget = dialog->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(testing::wholeInView(widget), name);
        }
        // Still a picture worth tapping, in its 3:2 shape.
        QWidget* photo = dialog->photoArea();
        // Taking what the fields leave could shrink the area to nothing, so it has a lower limit.
        // At 120 high it is 180 wide, which makes both sides of the 3:2 check 360.
        QVERIFY(photo->height() >= 120);
        QVERIFY(qAbs(photo->width() * 2 - photo->height() * 3) <= 3);
    }

    // "-5" and "+5" read as numbers in usual conversions, so a check that the text can be
    // converted is not enough to refuse them.
    void refusedPriceKeepsTheDialog_data() {
        QTest::addColumn<QString>("price");
        QTest::newRow("decimal comma") << "12,5";
        QTest::newRow("empty") << "";
        QTest::newRow("NaN") << "NaN";
        QTest::newRow("negative") << "-5";
        QTest::newRow("plus sign") << "+5";
    }
    // The price is checked before anything is sent: the message is the editor's own, no PUT
    // reaches the server, and the dialog keeps both fields as typed.
    void refusedPriceKeepsTheDialog() {
        QFETCH(QString, price);
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        EditorProductDialog* dialog = openProductDialog(screen, 2);
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("priceField")));
        dialog->findChild<QLineEdit*>(QStringLiteral("priceField"))->setText(price);
        dialog->findChild<QLineEdit*>(QStringLiteral("productNameField"))
            ->setText(QStringLiteral("Ezogelin Çorbası"));
        click(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")));
        QTRY_COMPARE(snackTexts().size(), 1);
        QCOMPARE(snackTexts().first(),
                 QStringLiteral("Hata: Fiyat geçersiz; noktalı bir sayı girin (örneğin 45.50)"));
        QCOMPARE(AppDialog::current(screen), dialog);
        QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("priceField")));
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("priceField"))->text(), price);
        QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("productNameField")));
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("productNameField"))->text(),
                 QStringLiteral("Ezogelin Çorbası"));
        QVERIFY(!f->server.lastRequest("PUT", QStringLiteral("/products/2")));
    }

    // A save with a photo fails once and is then repeated. The typed name, the picked photo and
    // its file must all last until the second try.
    void failedSaveKeepsTheDialog() {
        // Given without "?_method=PUT", although the request has it: a fault is matched by the
        // path alone. It applies once, so the second save gets through.
        f->server.injectFault("POST", QStringLiteral("/products/4"), [] {
            Fault once = Fault::withStatus(500, Json{{"message", "Sunucu hatası"}});
            once.times = 1;
            return once;
        }());
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        EditorProductDialog* dialog = openProductDialog(screen, 4);
        QVERIFY(pickPhoto(dialog));
        const QString photo = dialog->photoPath();
        dialog->findChild<QLineEdit*>(QStringLiteral("productNameField"))
            ->setText(QStringLiteral("Yayık Ayranı"));
        click(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")));
        QTRY_COMPARE(snackTexts().size(), 1);
        QVERIFY(snackTexts().first().startsWith(QStringLiteral("Hata: ")));
        QVERIFY(snackTexts().first().contains(QStringLiteral("500")));
        QCOMPARE(AppDialog::current(screen), dialog);
        QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("productNameField")));
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("productNameField"))->text(),
                 QStringLiteral("Yayık Ayranı"));
        QCOMPARE(dialog->photoArea()->shown(), QStringLiteral("picked"));
        // The file must not be deleted after the failed upload, since the second one reads it
        // again.
        QVERIFY(QFile::exists(photo));
        QCOMPARE(loads(), 1);
        // Sent again, it goes through; the photo's file goes with the dialog.
        click(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")));
        QTRY_VERIFY(!AppDialog::current(screen));
        QTRY_VERIFY(!QFile::exists(photo));
        // The failed request and the successful one, both with the photo.
        QCOMPARE(f->server.requests("POST", QStringLiteral("/products/4?_method=PUT")).size(), 2);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(labelText(productCard(screen, 4), QStringLiteral("productNameText")),
                 QStringLiteral("Yayık Ayranı"));
        QVERIFY(f->server.store().find("products", 4)->value("image", Json()).is_string());
    }

    void photoPickTakesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("file dialog cancelled") << "dialog";
        QTest::newRow("crop cancelled") << "crop";
        QTest::newRow("not a picture") << "garbage";
    }
    // Three ways in which a pick ends with no photo. The dialog must go on showing the stored
    // picture, have no photo path, and save as if nothing had been picked.
    void photoPickTakesNothing() {
        QFETCH(QString, how);
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        EditorProductDialog* dialog = openProductDialog(screen, 1);
        QVERIFY(dialog);
        QCOMPARE(dialog->photoArea()->shown(), QStringLiteral("stored"));
        if (how == QLatin1String("dialog")) {
            testing::answerFileDialog(std::nullopt);
            click(dialog->photoArea());
        } else if (how == QLatin1String("crop")) {
            testing::answerFileDialog(
                testing::writePicture(dir, QStringLiteral("c.png"), QSize(900, 600)));
            click(dialog->photoArea());
            QVERIFY(testing::finishCrop(dialog, false));
        } else {
            // The name ends in .png but the content is plain text, so a check of the name alone
            // would let it through.
            QFile bad(dir.filePath(QStringLiteral("bad.png")));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("no picture here");
            bad.close();
            testing::answerFileDialog(bad.fileName());
            click(dialog->photoArea());
        }
        // Shows that the click did ask for a file. Without this the rows would pass even if the
        // photo area did nothing.
        QTRY_VERIFY(
            file_selector::lastOpenFileArguments().contains(QStringLiteral("acceptedTypeGroups")));
        // Gives a cropper that should not open the time to appear before its absence is checked.
        QTest::qWait(50);
        QVERIFY(!ImageCropper::current(dialog));
        QCOMPARE(dialog->photoArea()->shown(), QStringLiteral("stored"));
        QVERIFY(dialog->photoPath().isEmpty());
        // Saved now, it is a JSON PUT without "image".
        click(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")));
        QTRY_VERIFY(f->server.lastRequest("PUT", QStringLiteral("/products/1")));
        QVERIFY(
            !f->server.lastRequest("PUT", QStringLiteral("/products/1"))->json().contains("image"));
        QVERIFY(f->server.requests("POST", QStringLiteral("/products/1?_method=PUT")).isEmpty());
    }

    // The cropped photo is a file of its own. Cancelling the dialog has to delete it and must not
    // send the product.
    void dialogCancelledAfterAPickUploadsNothing() {
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        EditorProductDialog* dialog = openProductDialog(screen, std::nullopt);
        QVERIFY(pickPhoto(dialog));
        const QString photo = dialog->photoPath();
        // The file has to exist here, or its absence after the cancel would prove nothing.
        QVERIFY(QFile::exists(photo));
        click(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!AppDialog::current(screen));
        QTRY_VERIFY(!QFile::exists(photo));
        QTest::qWait(50);
        QVERIFY(!f->server.lastRequest("POST", QStringLiteral("/products")));
    }

    // ---- the menu

    void menuPagesReloadWhenClosed_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("templates") << "templatesAction";
        QTest::newRow("bulk price") << "bulkPriceAction";
    }
    // The pages behind the menu can change categories and products, so the lists are read again
    // when such a page closes, not when it opens.
    void menuPagesReloadWhenClosed() {
        QFETCH(QString, action);
        // Set before the screen is opened. Both entries lead to the same plain page, which makes
        // no requests of its own that could disturb the count.
        EditorHomeScreen::setMenuPages(plainPage, plainPage);
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        auto* entry = screen->findChild<QAction*>(action);
        QVERIFY(entry);
        QVERIFY(entry->isEnabled());
        entry->trigger();
        QTRY_VERIFY(AppRouter::router()->currentPage());
        QTRY_COMPARE(AppRouter::router()->currentPage()->objectName(), QStringLiteral("stubPage"));
        QCOMPARE(loads(), 1);
        AppRouter::router()->pop();
        QTRY_COMPARE(loads(), 2);
        QTRY_VERIFY(!screen->isLoading());
        // Closing the page must lead back to the same screen object, not to a new editor.
        QCOMPARE(AppRouter::router()->currentPage(), screen);
    }

    // Opens the two real pages one after the other in one session, to see that each entry leads to
    // its own page and that closing it returns to the editor.
    void menuOpensTheTemplatesAndTheBulkPriceChange() {
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        QVERIFY(screen->findChild<QAction*>(QStringLiteral("templatesAction")));
        screen->findChild<QAction*>(QStringLiteral("templatesAction"))->trigger();
        QTRY_VERIFY(qobject_cast<TemplateMenuScreen*>(AppRouter::router()->currentPage()));
        AppRouter::router()->pop();
        QTRY_COMPARE(AppRouter::router()->currentPage(), screen);
        // Closing the first page starts a reload; the second entry is used after that has
        // finished.
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->findChild<QAction*>(QStringLiteral("bulkPriceAction")));
        screen->findChild<QAction*>(QStringLiteral("bulkPriceAction"))->trigger();
        QTRY_VERIFY(qobject_cast<BulkPriceScreen*>(AppRouter::router()->currentPage()));
        AppRouter::router()->pop();
        QTRY_COMPARE(AppRouter::router()->currentPage(), screen);
    }

    // Without a function to make the page, an entry stays in the menu with its text but cannot be
    // chosen.
    void menuEntriesWithoutPagesAreDisabled() {
        EditorHomeScreen::setMenuPages({}, {});
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        QVERIFY(screen->findChild<QAction*>(QStringLiteral("templatesAction")));
        QVERIFY(!screen->findChild<QAction*>(QStringLiteral("templatesAction"))->isEnabled());
        QVERIFY(screen->findChild<QAction*>(QStringLiteral("bulkPriceAction")));
        QVERIFY(!screen->findChild<QAction*>(QStringLiteral("bulkPriceAction"))->isEnabled());
        QCOMPARE(screen->findChild<QAction*>(QStringLiteral("templatesAction"))->text(),
                 QStringLiteral("Şablon Menüler"));
        QCOMPARE(screen->findChild<QAction*>(QStringLiteral("bulkPriceAction"))->text(),
                 QStringLiteral("Toplu Fiyat"));
    }

    void signOutForgetsTheSignIn() {
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        // The token has to be there before signing out, so that its absence afterwards means it
        // was removed.
        QVERIFY(f->secureStore.values.contains(QStringLiteral("auth_token")));
        // The number of requests before signing out. The same number afterwards shows that signing
        // out is done on the device alone.
        const int before = int(f->server.requests().size());
        QVERIFY(screen->findChild<QAction*>(QStringLiteral("logoutAction")));
        screen->findChild<QAction*>(QStringLiteral("logoutAction"))->trigger();
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("auth_token")));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("user_role")));
        // Nothing is sent to the backend.
        QCOMPARE(int(f->server.requests().size()), before);
    }

    // ---- how it looks

    // Each tab, dialog and menu in a left-to-right and a right-to-left language lays its
    // texts inside the window and names every menu entry (PNG files when
    // DAVAVI_SCREENSHOT_DIR is set).
    void renders_data() { testing::addLanguageRows(); }
    // Walks through the tabs, dialogs and menus in one go, closing each dialog before the next is
    // opened, so a single session gives all the pictures of a language.
    void renders() {
        QFETCH(QString, language);
        // Uses the server's default menu instead of the small one, so the layouts are tried with
        // its texts and pictures. Like the language, it is set before the screen loads.
        f->server.store().collection("categories") = DevServer::defaultSeed()["categories"];
        f->server.store().collection("products") = DevServer::defaultSeed()["products"];
        setLanguage(language);
        EditorHomeScreen* screen = open();
        QVERIFY(screen);
        QTRY_VERIFY(!screen->isLoading());
        const QString name = QStringLiteral("editor_%1_").arg(language);
        // Takes a picture of the current state and checks the layout right after it, so both
        // concern the same moment.
        const auto look = [&](const QString& part) {
            AppFixture::screenshot(screen, name + part);
            testing::checkInside(*f, f->root());
        };
        look(QStringLiteral("categories"));
        screen->selectTab(1);
        QTest::qWait(300);  // the product pictures arrive
        look(QStringLiteral("products"));

        EditorProductDialog* dialog = openProductDialog(screen, 4);
        QVERIFY(dialog);
        QTest::qWait(300);
        look(QStringLiteral("product_dialog"));
        // Prepared before the click that opens the file dialog. 1600 x 1000 is wider than 3:2, so
        // the crop has something to cut off at the sides.
        testing::answerFileDialog(testing::writePicture(
            dir, QStringLiteral("render.png"), QSize(1600, 1000), QColor(0xE0, 0x7A, 0x5F)));
        click(dialog->photoArea());
        QTRY_VERIFY(ImageCropper::current(screen));
        QTest::qWait(50);
        look(QStringLiteral("crop"));
        QVERIFY(testing::finishCrop(screen, true));
        QTRY_COMPARE(dialog->photoArea()->shown(), QStringLiteral("picked"));
        look(QStringLiteral("product_dialog_photo"));
        click(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!AppDialog::current(screen));

        chooseFromMenu(productCard(screen, 4), QStringLiteral("productMenuButton"),
                       QStringLiteral("deleteAction"));
        // Waited for before the picture is taken, or the card behind would be captured without its
        // dialog.
        QTRY_VERIFY(AppDialog::current(screen));
        look(QStringLiteral("delete_product"));
        click(inDialog<QPushButton>(screen, QStringLiteral("cancelButton")));
        QTRY_VERIFY(!AppDialog::current(screen));
        screen->selectTab(0);
        chooseFromMenu(categoryCard(screen, 2), QStringLiteral("categoryMenuButton"),
                       QStringLiteral("editAction"));
        QTRY_VERIFY(AppDialog::current(screen));
        look(QStringLiteral("category_dialog"));
        click(inDialog<QPushButton>(screen, QStringLiteral("cancelButton")));
        QTRY_VERIFY(!AppDialog::current(screen));
        chooseFromMenu(categoryCard(screen, 2), QStringLiteral("categoryMenuButton"),
                       QStringLiteral("deleteAction"));
        QTRY_VERIFY(AppDialog::current(screen));
        look(QStringLiteral("delete_category"));
        click(inDialog<QPushButton>(screen, QStringLiteral("cancelButton")));
        // The menus, open.
        const auto lookAtMenu = [&](QMenu* menu, QPoint at, const QString& part) {
            QVERIFY(menu);
            // popup() returns at once, while exec() would block until the menu is closed and the
            // test could not look at it.
            menu->popup(at);
            QTest::qWait(100);
            // Separators have no text by nature; any other entry without one most likely lacks a
            // translation.
            for (const QAction* action : menu->actions())
                QVERIFY2(action->isSeparator() || !action->text().isEmpty(),
                         qPrintable(action->objectName()));
            // A menu is a window of its own and would not be in a picture of the screen, so it is
            // grabbed by itself. "dir" here is the folder for the pictures and hides the temporary
            // directory of the class.
            if (const QString dir = qEnvironmentVariable("DAVAVI_SCREENSHOT_DIR"); !dir.isEmpty())
                menu->grab().save(dir + QLatin1Char('/') + name + part + QStringLiteral(".png"));
            menu->close();
        };
        auto* menuButton = screen->findChild<QToolButton*>(QStringLiteral("menuButton"));
        QVERIFY(menuButton);
        // Placed at the lower left corner of its button, in global coordinates, which popup()
        // expects.
        lookAtMenu(menuButton->menu(), menuButton->mapToGlobal(QPoint(0, menuButton->height())),
                   QStringLiteral("menu"));
        auto* cardMenuButton =
            screen->findChild<CardMenuButton*>(QStringLiteral("categoryMenuButton"));
        QVERIFY(cardMenuButton);
        lookAtMenu(cardMenuButton->cardMenu(), QPoint(100, 100), QStringLiteral("card_menu"));
    }
};

// Provides main() with an application object and runs the private slots as tests, each once per
// row of its _data function. The .moc file has to be included after the class because Q_OBJECT is
// used in a .cpp file.
QTEST_MAIN(TestEditorHome)
#include "tst_editor_home.moc"

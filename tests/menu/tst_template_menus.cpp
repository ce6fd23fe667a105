// The template menus against the in-process backend, as their own page and as the body of
// menu management's third tab: the list, the sheet of one template category, and the copies.

#include <QtTest>

#include <QPushButton>
#include <QScrollArea>

#include "core/network/api_client.h"
#include "features/menu/presentation/template_menu_body.h"
#include "features/menu/presentation/template_menu_screen.h"
#include "l10n/app_localizations.h"
#include "menu_test_support.h"
#include "ui/bottom_sheet.h"
#include "ui/pull_to_refresh.h"

using namespace menutest;
using devserver::Fault;

// The tests open the page, then a template category's sheet, and from there start a copy. Sheet
// and dialogs are looked up from the root instead of the page. A successful category copy closes
// the sheet, while a product copy leaves it open, and many checks below turn on that difference.
class TestTemplateMenus : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    QPointer<TemplateMenuScreen> page;

    // The backend's data itself, used to take away the restaurant's categories and to count what a
    // copy really added.
    devserver::DataStore& store() { return f->server.store(); }

    // Returns the view inside the page once its first load is over, whether that succeeded or
    // failed. A load that does not end in 5 seconds only gives a warning; the test then fails at
    // its own checks.
    TemplateMenuView* open() {
        page = pushPage<TemplateMenuScreen>(*f);
        if (!QTest::qWaitFor([&] { return !page->body()->isLoading(); }, 5000))
            qWarning("the templates are still loading");
        return page->body();
    }

    // In the order shown, so a comparison also covers the sorting.
    QStringList cardNames() { return labelTexts(page, "templateCategoryName"); }

    // Searched anew on each call and null when no sheet is open, which lets a test wait for it to
    // close.
    BottomSheet* sheet() { return f->root()->findChild<BottomSheet*>(); }

    // Opens the sheet of the template category shown with that name.
    BottomSheet* openSheet(const QString& name) {
        // Gives null when no visible card has the name, so callers check the result before they
        // use the sheet.
        const auto cards = visible<QWidget>(page, "templateCategoryCard");
        for (QWidget* card : cards) {
            if (labelText(card, "templateCategoryName") == name) {
                // The point is counted from the card's own top left corner; pressing the card
                // anywhere is meant to open the sheet.
                QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
                // Looked up right after the click without waiting, so the sheet must be made while
                // the click is handled.
                return sheet();
            }
        }
        return nullptr;
    }

    // Taps "Ekle" on the tile of the template product shown with that name.
    bool addProduct(const QString& name) {
        // The buttons of all tiles share one object name, so the tile is found by its product
        // first and the button only inside it. A sheet must be open when this is called.
        for (QWidget* tile : visible<QWidget>(sheet(), "templateProductTile")) {
            if (labelText(tile, "templateProductName") == name)
                return click(tile, "addProductButton");
        }
        return false;
    }

private Q_SLOTS:
    // Runs before every test and every row, so copies made by one row are gone for the next. The
    // recorded snacks do not belong to the fixture and are emptied separately.
    void init() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("admin"));
        ScaffoldMessenger::shownForTests().clear();
    }
    void cleanup() {
        page.clear();
        f.reset();
        // Puts back the static timeouts that uncertainCopyIsNotRepeated() shortens, even when that
        // test failed halfway.
        ApiClient::setTimeouts(std::chrono::seconds(30), std::chrono::seconds(30));
    }

    void listsTheTemplates() {
        open();
        QCOMPARE(labelText(page, "appBarTitle"), QStringLiteral("Şablon Menüler"));
        // "display_name" wins over "name".
        QCOMPARE(cardNames(),
                 (QStringList{"Kahvaltılıklar", "Gurme Burgerler", "Salatalar", "Kokteyller"}));
        // A template without products is listed with a count of 0 and not left out; copyCategory()
        // copies that very one.
        QCOMPARE(labelTexts(page, "templateProductCount"),
                 (QStringList{"3 ürün", "2 ürün", "2 ürün", "0 ürün"}));
        QCOMPARE(labelTexts(page, "templateCategoryIcon").first(), QStringLiteral("🍳"));
        // The page loads once and does not pull to reload.
        QVERIFY(!page->findChild<PullToRefreshArea*>());
    }

    void sheetShowsTheProducts() {
        open();
        BottomSheet* shown = openSheet(QStringLiteral("Gurme Burgerler"));
        QVERIFY(shown);
        // size() is a plain number on this sheet, not the width and height a QWidget would give.
        QCOMPARE(shown->size(), 0.7);
        QCOMPARE(labelText(shown, "templateSheetTitle"), QStringLiteral("Gurme Burgerler"));
        QCOMPARE(labelTexts(shown, "templateProductName"),
                 (QStringList{"Klasik Dana Burger", "Tavuk Burger"}));
        QCOMPARE(labelTexts(shown, "templateProductDescription").first(),
                 QStringLiteral("150 g dana köfte, cheddar, turşu, patates kızartması ile"));
        // Prices are not brought to the same number of decimals: 260.00 and 230 stand side by
        // side.
        QCOMPARE(labelTexts(shown, "templatePriceLabel"), (QStringList{"₺260.00", "₺230"}));
    }

    void prices_data() {
        QTest::addColumn<Json>("settings");
        QTest::addColumn<QString>("price");
        // Settings that lack the default currency must not break the price; it is shown in lira.
        QTest::newRow("no default currency") << Json{{"show_both_prices", false}} << "₺450.00";
        QTest::newRow("USD") << Json{{"default_currency", "USD"}} << "$450.00";
        // A code without a known symbol is put in front of the amount as it is, so XAU gives
        // "XAU450.00".
        QTest::newRow("a code outside the table")
            << Json{{"default_currency", "XAU"}} << "XAU450.00";
    }
    void prices() {
        QFETCH(Json, settings);
        QFETCH(QString, price);
        // Takes the place of the backend's answer, so it must be set before open() makes the page
        // load.
        f->server.injectFault("GET", "/currency/settings", Fault::withStatus(200, settings));
        open();
        openSheet(QStringLiteral("Kahvaltılıklar"));
        QCOMPARE(labelTexts(sheet(), "templatePriceLabel").first(), price);
    }

    // The page needs both answers. Whichever one fails, the whole load counts as failed.
    void failedLoadOffersRetry_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("templates fail") << "/templates/categories";
        QTest::newRow("currency fails") << "/currency/settings";
    }
    void failedLoadOffersRetry() {
        QFETCH(QString, path);
        // The fault holds for every request to the path until it is cleared, which makes the first
        // retry below fail too.
        f->server.injectFault("GET", path, Fault::withStatus(500));
        TemplateMenuView* body = open();
        QVERIFY(body);
        QVERIFY(!body->isLoading());
        // The templates that did arrive are not shown.
        QVERIFY(!body->errorText().isEmpty());
        QVERIFY(visible<QWidget>(page, "templateCategoryCard").isEmpty());
        QVERIFY(labelText(page, "templateErrorText").startsWith(QStringLiteral("Hata: ")));
        QVERIFY(labelText(page, "templateErrorText").contains(QStringLiteral("500")));
        // value(0) gives null for an empty list, where first() would not be allowed, so a missing
        // button fails the next check instead of crashing.
        QPushButton* retry = visible<QPushButton>(page, "retryButton").value(0);
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("Tekrar Dene"));
        // A retry that fails again keeps the error; one that goes through clears it. While it
        // runs the page shows that it loads.
        QTest::mouseClick(retry, Qt::LeftButton);
        // Checked straight after the click, before any answer can be handled: the loading state
        // has to be set at once.
        QVERIFY(body->isLoading());
        QVERIFY(!visible<QWidget>(page, "templateLoading").isEmpty());
        // The first load and the retry. The backend counts a request when it receives it, so the
        // end of the load is waited for separately below.
        QTRY_COMPARE(requestCount(f->server, "GET", path), 2);
        QTRY_VERIFY(!body->isLoading());
        QVERIFY(!body->errorText().isEmpty());
        QVERIFY(!visible<QWidget>(page, "templateErrorText").isEmpty());
        f->server.clearFaults();
        // The same button is pressed again, so the test waits until it is no longer hidden after
        // the failed retry.
        QTRY_VERIFY(!retry->isHidden());
        QTest::mouseClick(retry, Qt::LeftButton);
        // All four cards return, which needs both fetches to have gone through.
        QTRY_COMPARE(cardNames().size(), 4);
        QVERIFY(body->errorText().isEmpty());
        QVERIFY(visible<QWidget>(page, "templateErrorText").isEmpty());
    }

    // An answer without the list is treated like an empty list: both show the text for no
    // templates and not an error.
    void emptyAnswers_data() {
        QTest::addColumn<Json>("answer");
        QTest::newRow("no categories key") << Json{{"message", "ok"}};
        QTest::newRow("empty list") << Json{{"categories", Json::array()}};
    }
    void emptyAnswers() {
        QFETCH(Json, answer);
        f->server.injectFault("GET", "/templates/categories", Fault::withStatus(200, answer));
        open();
        QCOMPARE(labelText(page, "noTemplateMenusText"), QStringLiteral("Henüz şablon menü yok"));
        QVERIFY(!visible<QWidget>(page, "noTemplateMenusText").isEmpty());
    }

    void copyCategory_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("message");
        // The card shows the display name "Gurme Burgerler", but the message tells the plain name
        // "Burgerler".
        QTest::newRow("display name") << "Gurme Burgerler" << 2 << "Burgerler kategorisi eklendi!";
        // A template with no products can be copied too and gets the same kind of message.
        QTest::newRow("empty template") << "Kokteyller" << 4 << "Kokteyller kategorisi eklendi!";
    }
    void copyCategory() {
        QFETCH(QString, shown);
        QFETCH(int, id);
        QFETCH(QString, message);
        open();
        QVERIFY(openSheet(shown));
        QVERIFY(click(sheet(), "addAllButton"));
        const QString path = QStringLiteral("/templates/categories/%1/copy").arg(id);
        QTRY_VERIFY(f->server.lastRequest("POST", path).has_value());
        // The whole body is compared, so a field added to the request would fail here.
        QCOMPARE(f->server.lastRequest("POST", path)->json(), (Json{{"copy_products", true}}));
        QTRY_COMPARE(lastSnack(), message);
        QCOMPARE(lastSnackColor(), QColor::fromRgba(0xFF10B981));
        // Success closes the sheet. The wait is needed because this may happen after the snack
        // appears.
        QTRY_VERIFY(!sheet());
        QCOMPARE(requestCount(f->server, "GET", "/templates/categories"), 1);  // nothing reloaded
    }

    void failedCategoryCopyKeepsTheSheet() {
        // In a fault the path is a pattern in which <id> stands for any id. The request log is
        // asked for the real path instead, as in copyCategory().
        f->server.injectFault("POST", "/templates/categories/<id>/copy", Fault::withStatus(500));
        open();
        QVERIFY(openSheet(QStringLiteral("Salatalar")));
        QVERIFY(click(sheet(), "addAllButton"));
        QTRY_VERIFY(lastSnack().startsWith(QStringLiteral("Hata: ")));
        QCOMPARE(lastSnackColor(), QColor(0xF4, 0x43, 0x36));
        // After a failure the sheet stays, so the user can try again without looking for the
        // template once more.
        QVERIFY(sheet());
    }

    void copyProductIntoAChosenCategory() {
        open();
        QVERIFY(openSheet(QStringLiteral("Gurme Burgerler")));
        QVERIFY(addProduct(QStringLiteral("Klasik Dana Burger")));
        // The dialog is waited for, since the restaurant's own categories have to be fetched
        // before it can offer them.
        QTRY_VERIFY(AppDialog::current(f->root()));
        AppDialog* choice = AppDialog::current(f->root());
        QCOMPARE(labelText(choice, "dialogTitle"), QStringLiteral("Kategori Seçin"));
        // The choices are the restaurant's own categories, the places a product can be copied to,
        // and not the templates.
        QCOMPARE(labelTexts(choice, "categoryChoiceName"),
                 (QStringList{"Başlangıçlar", "Ana Yemekler", "Pizzalar", "Tatlılar", "İçecekler",
                              "Kahvaltı"}));
        // Index 1 is the second choice, "Ana Yemekler", whose id 2 is expected in the request
        // below.
        QVERIFY(click(choice, "categoryChoiceButton", 1));
        QTRY_VERIFY(f->server.lastRequest("POST", "/templates/products/4/copy").has_value());
        QCOMPARE(f->server.lastRequest("POST", "/templates/products/4/copy")->json(),
                 (Json{{"category_id", 2}}));
        // The plain name is the one told, and the sheet stays for the next product.
        QTRY_COMPARE(lastSnack(), QStringLiteral("Klasik Burger eklendi!"));
        QCOMPARE(lastSnackColor(), QColor::fromRgba(0xFF10B981));
        QVERIFY(sheet());
        // Added from the same sheet without opening it again, to show that it still works after
        // the first copy.
        QVERIFY(addProduct(QStringLiteral("Tavuk Burger")));
        QTRY_VERIFY(AppDialog::current(f->root()));
        QVERIFY(click(AppDialog::current(f->root()), "categoryChoiceButton", 0));
        QTRY_COMPARE(lastSnack(), QStringLiteral("Tavuk Burger eklendi!"));
    }

    void closingTheChoiceSendsNothing() {
        open();
        QVERIFY(openSheet(QStringLiteral("Salatalar")));
        QVERIFY(addProduct(QStringLiteral("Çoban Salata")));
        QTRY_VERIFY(AppDialog::current(f->root()));
        // Closing the dialog without a choice is a cancel and not an error, so no request and no
        // snack may follow.
        AppDialog::current(f->root())->close();
        QCoreApplication::processEvents();
        QCOMPARE(requestCount(f->server, "POST", "/templates/products/6/copy"), 0);
        QCOMPARE(snackTexts(), QStringList{});
    }

    void productCopyWithoutOwnCategories_data() {
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("message");
        QTest::newRow("no categories") << false << "Önce bir kategori oluşturmalısınız";
        QTest::newRow("categories fail") << true << "Hata: ";
    }
    void productCopyWithoutOwnCategories() {
        QFETCH(bool, failing);
        QFETCH(QString, message);
        // The templates load as usual here; only the fetch of the restaurant's own categories,
        // made when a product is added, fails.
        if (failing)
            f->server.injectFault("GET", "/categories", Fault::withStatus(503));
        else
            store().data()["categories"] = Json::array();
        open();
        QVERIFY(openSheet(QStringLiteral("Salatalar")));
        QVERIFY(addProduct(QStringLiteral("Sezar Salata")));
        // Only the beginning is compared, because an error message goes on with details after
        // "Hata: ".
        QTRY_VERIFY(lastSnack().startsWith(message));
        // A failed fetch says so in red, not that the restaurant has no categories.
        if (failing) {
            QVERIFY(lastSnack().contains(QStringLiteral("503")));
            QCOMPARE(lastSnackColor(), QColor(0xF4, 0x43, 0x36));
        }
        // With nothing to choose from, the dialog must not open in either case.
        QVERIFY(!AppDialog::current(f->root()));
        QCOMPARE(requestCount(f->server, "POST", "/templates/products/7/copy"), 0);
    }

    // A copy whose answer was lost or came too late may be in the menu already: the page says
    // so and to check first, the sheet stays, and nothing is sent again. One copy is made.
    void uncertainCopyIsNotRepeated_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("category");  // the whole category, or one product
        QTest::newRow("category, answer lost") << Fault::lostAnswer() << true;
        QTest::newRow("category, answer late") << Fault::lateAnswer(1500) << true;
        QTest::newRow("product, answer lost") << Fault::lostAnswer() << false;
        QTest::newRow("product, answer late") << Fault::lateAnswer(1500) << false;
    }
    void uncertainCopyIsNotRepeated() {
        QFETCH(Fault, fault);
        QFETCH(bool, category);
        // 400 ms is shorter than the 1500 ms of the late answer, so the client gives up while the
        // backend still makes the copy.
        ApiClient::setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(400));
        const char* pattern =
            category ? "/templates/categories/<id>/copy" : "/templates/products/<id>/copy";
        f->server.injectFault("POST", pattern, fault);
        // Both counts are taken before the copy; the checks at the end are relative to them and do
        // not depend on how much the backend starts with.
        const size_t categoriesBefore = store().collection("categories").size();
        const size_t productsBefore = store().collection("products").size();
        open();
        QVERIFY(openSheet(QStringLiteral("Salatalar")));
        if (category) {
            QVERIFY(click(sheet(), "addAllButton"));
        } else {
            QVERIFY(addProduct(QStringLiteral("Sezar Salata")));
            QTRY_VERIFY(AppDialog::current(f->root()));
            QVERIFY(click(AppDialog::current(f->root()), "categoryChoiceButton", 0));
        }
        QTRY_COMPARE(lastSnack(), AppLocalizations::of(page)->changeMayHaveBeenMade());
        QVERIFY(sheet());
        // A late answer's copy is made when it comes in; it is given the time to.
        QTest::qWait(fault.lateMs > 0 ? fault.lateMs : 300);
        int copies = 0;
        // Counts every POST below /templates/, for categories and products alike, so a repeat of
        // either kind would make it 2.
        for (const devserver::LoggedRequest& request : f->server.requests())
            copies += request.method == "POST" && request.path.startsWith("/templates/") ? 1 : 0;
        QCOMPARE(copies, 1);
        // Copying a template category adds one category of the restaurant's own; copying a product
        // goes into an existing one and adds none.
        QCOMPARE(store().collection("categories").size(), categoriesBefore + (category ? 1 : 0));
        // A category brings its products along, so only growth is checked for both kinds; a single
        // product must add exactly one.
        QVERIFY(store().collection("products").size() > productsBefore);
        if (!category) QCOMPARE(store().collection("products").size(), productsBefore + 1);
    }

    void failedProductCopy() {
        // The fault is on the copy alone, so the choice of category still works and the failure
        // comes only after it.
        f->server.injectFault("POST", "/templates/products/<id>/copy", Fault::withStatus(422));
        open();
        QVERIFY(openSheet(QStringLiteral("Salatalar")));
        QVERIFY(addProduct(QStringLiteral("Sezar Salata")));
        QTRY_VERIFY(AppDialog::current(f->root()));
        QVERIFY(click(AppDialog::current(f->root()), "categoryChoiceButton", 0));
        QTRY_VERIFY(lastSnack().startsWith(QStringLiteral("Hata: ")));
        QVERIFY(sheet());
    }

    // The body of menu management's third tab reloads by pulling; a failed reload puts the
    // error in place of the list.
    void bodyPullsToReload() {
        f->root();
        // The body is pushed by itself, without the page around it: this one can be pulled to
        // reload, while listsTheTemplates() checks that the page cannot.
        auto* body = new TemplateMenuBody;
        AppRouter::router()->push(body);
        QTRY_VERIFY(!body->isLoading());
        auto* area = body->findChild<PullToRefreshArea*>();
        QVERIFY(area);
        // Set after the first load has gone through, so that only the reload fails and there was a
        // list to replace.
        f->server.injectFault("GET", "/templates/categories", Fault::withStatus(500));
        // Starts the reload directly, without simulating the pull.
        area->refresh();
        QTRY_VERIFY(!area->isRefreshing());
        QVERIFY(!body->errorText().isEmpty());
        QVERIFY(!visible<QWidget>(body, "templateErrorText").isEmpty());
        // One request from the first load and one from the pull; the failure does not set off
        // another.
        QCOMPARE(requestCount(f->server, "GET", "/templates/categories"), 2);
    }
};

QTEST_MAIN(TestTemplateMenus)
#include "tst_template_menus.moc"

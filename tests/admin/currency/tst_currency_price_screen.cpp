// The per-currency price screen against the devserver: the load, the category filter, the
// conversion, rounding, the percentage buttons and saving, also on a long menu whose rows
// are built as they come into view.

#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "app_fixture.h"
#include "bidi_order.h"
#include "currency_test_support.h"
#include "debug_console.h"
#include "features/admin/currency/presentation/currency_price_management_screen.h"
#include "finders.h"
#include "l10n/app_localizations.h"
#include "requests.h"
#include "router/app_router.h"
#include "ui/localization_scope.h"

using devserver::Fault;
using devserver::Json;
using namespace settingstest;
using namespace testing;

namespace {

// Products of the demo menu: soup (starters), kebab (mains), tea and water (drinks).
constexpr qint64 kSoup = 1;
constexpr qint64 kKebab = 4;
constexpr qint64 kTea = 14;
constexpr qint64 kWater = 16;
constexpr qint64 kDrinks = 5;

// A long menu: 1,000 products in ten categories of a hundred, in order. The first product
// of the last category alone has a saved price, 12.24.
constexpr int kLongMenu = 1000;
constexpr qint64 kLastCategory = 10;
constexpr qint64 kFirstOfLast = 901;

QByteArray longMenu(int count) {
    Json products = Json::array();
    for (int i = 1; i <= count; ++i) {
        // Integer division cuts the menu into ten equal runs. With 1,000 products, id 100 gives 1
        // + 990 / 1000 = 1 and id 101 gives 1 + 1000 / 1000 = 2. Id 901 gives 1 + 9000 / 1000 =
        // 10, which is why it is the first of the last category.
        const int category = 1 + (i - 1) * 10 / count;
        Json product{{"id", i},
                     {"name", "Ürün " + std::to_string(i)},
                     {"category_id", category},
                     {"category_name", "Kategori " + std::to_string(category)},
                     {"default_price", 20 + i % 50}};
        // The other products leave both fields out altogether. A menu of fewer than 901 products
        // has no saved price at all.
        if (i == kFirstOfLast) {
            product["currency_price"] = 12.24;
            product["has_saved_price"] = true;
        }
        products.push_back(std::move(product));
    }
    return QByteArray::fromStdString(
        Json{{"default_currency", "TRY"}, {"products", std::move(products)}}.dump());
}

// The currency handed to the screen beside its code. The tests expect the same $ in the column
// header and in the error messages.
Currency dollar() {
    Currency c;
    c.code = "USD";
    c.symbol = "$";
    c.name = "Amerikan Doları";
    c.flag = QStringLiteral("🇺🇸");
    return c;
}

}  // namespace

// Runs the real screen against a devserver. A test first prepares stored prices and faults, then
// calls open(), works the fields and buttons, and compares the fields, the snack bars and the last
// request the server received. Rows are built only when needed, so field() may give null for a
// product that is on the menu; priceText() gives a product's text whether or not its row exists.
class TestCurrencyPriceScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Becomes null by itself when the screen is destroyed, as happens when the router pops it. One
    // test waits for exactly that, and cleanup() can then still delete it, since deleting null
    // does nothing.
    QPointer<CurrencyPriceManagementScreen> screen;

    // Asked for at each call and not kept, because a test may replace the fixture with one in
    // another language.
    const AppLocalizations* l10n() { return LocalizationScope::current(); }

    // Stored prices and faults for the load must be in place before this call, as the load ends
    // within it. The admin page goes beneath the screen, so there is something to pop back to. A
    // failed check in here leaves only this helper; the calling test runs on.
    void open() {
        f->go(QStringLiteral("/admin"));
        screen = new CurrencyPriceManagementScreen("USD", dollar());
        AppRouter::router()->push(screen);
        QTRY_VERIFY(!screen->isLoading());
    }

    QLineEdit* field(qint64 id) { return screen->priceField(id); }
    // Typed as a person would: the list is scrolled to the row first.
    void type(qint64 id, const QString& text) {
        // The row may not exist yet, and scrolling is what builds it. An empty text just clears
        // the field, so on a field that is already empty nothing changes.
        QLineEdit* shown = scrollTo(id);
        QVERIFY(shown);
        shown->clear();
        if (!text.isEmpty()) QTest::keyClicks(shown, text);
    }
    bool saveShown() {
        return visibleOne<QToolButton>(screen, QStringLiteral("saveButton")) != nullptr;
    }
    Json sentPrices() {
        // Without a request this gives a null Json, so a comparison fails with a message and no
        // missing request is dereferenced.
        const auto request = f->server.lastRequest("PUT", "/currency/prices/USD");
        return request ? request->json() : Json();
    }
    // Returns at once if an earlier snack bar is still there. A test that waits for a second
    // message has to clear the bars first or wait for something else, such as the request.
    void waitForSnack() { QTRY_VERIFY(!snackBars().isEmpty()); }
    // Uses a fault with status 200 as a prepared answer, so the screen can be given amounts and
    // product ids that the devserver would not work out itself. It has to be set before the button
    // is clicked.
    void answerConversionWith(const QByteArray& body) {
        Fault answer;
        answer.status = 200;
        answer.body = body;
        f->server.injectFault("POST", "/currency/prices/USD/convert", answer);
    }
    void openLongMenu(int count) {
        Fault answer;
        answer.status = 200;
        answer.body = longMenu(count);
        f->server.injectFault("GET", "/currency/prices/USD", answer);
        open();
        // One more turn of the event loop, so that pending layout work is done before a test
        // counts the rows.
        QCoreApplication::processEvents();
    }
    QScrollArea* priceList() {
        return screen->findChild<QScrollArea*>(QStringLiteral("productPriceList"));
    }
    // Scrolls down until the product's row is built, and gives its field (a short list).
    QLineEdit* scrollTo(qint64 id) {
        // The end of the list moves down as rows are added, so a single jump to the maximum is not
        // enough. Each step jumps to the present end and has the layout requests handled, which
        // gives the next step a new maximum. The limit of 500 steps makes an unknown product end
        // in null and not in an endless loop.
        QScrollBar* bar = priceList()->verticalScrollBar();
        for (int step = 0; step < 500 && !field(id); ++step) {
            bar->setValue(bar->maximum());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        return field(id);
    }
    int builtRows() { return visible<QLineEdit>(screen, QStringLiteral("priceField")).size(); }
    bool inView(QWidget* widget) {
        QWidget* viewport = priceList()->viewport();
        // The field's rectangle in the viewport's coordinates. It must lie inside as a whole, so a
        // row cut off at the edge does not count as in view.
        const QRect at(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        return viewport->rect().contains(at);
    }

private Q_SLOTS:
    void init() {
        f = std::make_unique<AppFixture>();
        f->signIn(QStringLiteral("admin"));
        // Fixes the rates the conversion tests count on, such as 32 for the dollar, whatever data
        // the server starts with.
        seedCurrencies(f->server.store());
    }
    void cleanup() {
        // The screen goes before the fixture, so that the server and the application state it
        // works with still exist while it is destroyed.
        delete screen;
        f.reset();
    }

    void savedPricesShowOnGreen() {
        storePrice(f->server.store(), kTea, "USD", 12.5);
        open();
        QVERIFY(field(kTea));
        QCOMPARE(field(kTea)->text(), "12.50");
        // Compared without regard to case, since a colour means the same in either. The soup,
        // which has no saved price, must have no style of its own.
        QVERIFY(field(kTea)->styleSheet().contains("#e8f5e9", Qt::CaseInsensitive));
        QVERIFY(field(kSoup));
        QCOMPARE(field(kSoup)->text(), "");
        QVERIFY(field(kSoup)->styleSheet().isEmpty());
        // Every product has its row, the last ones once the list is scrolled to them.
        QVERIFY(scrollTo(kWater));
        QCOMPARE(visible<QLineEdit>(screen, QStringLiteral("priceField")).size(), 16);
        QCOMPARE(shownText(screen, QStringLiteral("headerDefaultCurrency")), "TRY");
        QCOMPARE(shownText(screen, QStringLiteral("headerCurrency")), "$");
        QVERIFY(visibleOne<QLabel>(screen, QStringLiteral("defaultPriceLabel")));
        QCOMPARE(visibleOne<QLabel>(screen, QStringLiteral("defaultPriceLabel"))->text(),
                 QStringLiteral("₺45.00"));
        // Filling the fields from the load must not count as an edit, or the save button would
        // show on every opening.
        QVERIFY(!saveShown());
        QVERIFY(!screen->hasChanges());
    }

    void theFilterListsEachCategoryOnce() {
        // Products out of menu order, one without a category, one category renamed on the way.
        Fault answer;
        answer.status = 200;
        answer.body = R"({"default_currency":"TRY","products":[
            {"id":1,"name":"A","category_id":2,"category_name":"Mains"},
            {"id":2,"name":"B","category_id":1,"category_name":"Starters"},
            {"id":3,"name":"C"},
            {"id":4,"name":"D","category_id":2,"category_name":"Main dishes"},
            {"id":5,"name":"E","category_id":3}]})";
        f->server.injectFault("GET", "/currency/prices/USD", answer);
        open();
        QStringList labels;
        for (const auto& entry : screen->_categories()) labels << entry.label;
        // Categories come in the order their ids first appear, under the name seen last: id 2
        // comes first and ends as "Main dishes". Product C has no category and E has an id without
        // a name, so neither adds an entry.
        QCOMPARE(labels, QStringList({l10n()->allCategories(), "Main dishes", "Starters"}));
        auto* choice = visibleOne<QComboBox>(screen, QStringLiteral("categoryChoice"));
        QVERIFY(choice);
        QCOMPARE(choice->count(), 3);
        choice->setCurrentIndex(1);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user, so the test emits it by hand.
        Q_EMIT choice->activated(1);
        QCOMPARE(screen->selectedCategoryId(), std::optional<qint64>(2));
        // The filter goes by id, so A and D both match although their category names differ.
        QCOMPARE(screen->_filteredProducts().size(), 2);
        QCOMPARE(visible<QLineEdit>(screen, QStringLiteral("priceField")).size(), 2);
        choice->setCurrentIndex(0);
        Q_EMIT choice->activated(0);
        // Products C and E, which no category entry leads to, are still reached through the entry
        // for all categories.
        QCOMPARE(visible<QLineEdit>(screen, QStringLiteral("priceField")).size(), 5);
    }

    void placingTheCursorCounts() {
        storePrice(f->server.store(), kKebab, "USD", 8);
        open();
        QVERIFY(!saveShown());
        // Moving the cursor in a field changes nothing, yet counts as an edit.
        QVERIFY(field(kKebab));
        field(kKebab)->setCursorPosition(1);
        QCOMPARE(field(kKebab)->text(), "8.00");
        QVERIFY(screen->hasChanges());
        QVERIFY(saveShown());
    }

    // Prices go to the nearest half, and ties go away from zero. Doubled, 12.24 is 24.48, which
    // rounds to 24 and gives 12.00; 12.25 is 24.5, which rounds to 25 and gives 12.50; -1.25 is
    // -2.5, which rounds to -3 and gives -1.50. Text that is not a finite number counts as 0.
    void rounding_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("12.24") << "12.24"
                               << "12.00";
        QTest::newRow("12.25") << "12.25"
                               << "12.50";
        QTest::newRow("12.74") << "12.74"
                               << "12.50";
        QTest::newRow("12.75") << "12.75"
                               << "13.00";
        QTest::newRow("-1.25") << "-1.25"
                               << "-1.50";
        QTest::newRow("unreadable") << "abc"
                                    << "0.00";
        QTest::newRow("decimal comma") << "12,5"
                                       << "0.00";
        QTest::newRow("Infinity") << "Infinity"
                                  << "0.00";
        QTest::newRow("beyond a real") << "1e999"
                                       << "0.00";
        // 1.7e308 is still a valid double, but twice that is not, as the largest is about
        // 1.798e308. The text must then stay as typed and not turn into infinity or zero.
        QTest::newRow("doubling overflows") << "1.7e308"
                                            << "1.7e308";
        QTest::newRow("empty stays empty") << ""
                                           << "";
    }
    void rounding() {
        QFETCH(QString, typed);
        QFETCH(QString, rounded);
        open();
        type(kSoup, typed);
        QVERIFY(click(screen, QStringLiteral("roundButton")));
        QVERIFY(field(kSoup));
        QCOMPARE(field(kSoup)->text(), rounded);
        QVERIFY(field(kKebab));
        // The button works on all products but passes over empty ones. Writing 0.00 there would
        // fill in prices nobody entered.
        QCOMPARE(field(kKebab)->text(), "");
        QVERIFY(screen->hasChanges());
        QVERIFY(saveShown());
    }

    void percentages() {
        open();
        type(kSoup, "10");
        type(kKebab, "100");
        type(kTea, "abc");
        // Raising multiplies by 1.1, so 10 gives 11.00 and 100 gives 110.00, while the unreadable
        // tea becomes 0.00. The water's text is empty and stays so.
        QVERIFY(click(screen, QStringLiteral("raiseButton")));
        QVERIFY(field(kSoup));
        QCOMPARE(field(kSoup)->text(), "11.00");
        QVERIFY(field(kKebab));
        QCOMPARE(field(kKebab)->text(), "110.00");
        QVERIFY(field(kTea));
        QCOMPARE(field(kTea)->text(), "0.00");
        QCOMPARE(screen->priceText(kWater), "");
        // Lowering starts from the raised price: 11.00 * 0.9 = 9.90, not the 10 typed first. One
        // click each way therefore does not lead back to the start.
        QVERIFY(click(screen, QStringLiteral("lowerButton")));
        QVERIFY(field(kSoup));
        QCOMPARE(field(kSoup)->text(), "9.90");
        QVERIFY(field(kKebab));
        QCOMPARE(field(kKebab)->text(), "99.00");
        type(kSoup, "10");
        QVERIFY(click(screen, QStringLiteral("lowerButton")));
        QCOMPARE(field(kSoup)->text(), "9.00");
        // 1.7e308 * 1.1 would be 1.87e308, more than a double can hold, so the field keeps its
        // text.
        type(kSoup, "1.7e308");
        QVERIFY(click(screen, QStringLiteral("raiseButton")));
        QVERIFY(field(kSoup));
        QCOMPARE(field(kSoup)->text(), "1.7e308");
    }

    void hiddenCategoriesChangeToo() {
        open();
        type(kTea, "12.3");
        type(kSoup, "10");
        screen->selectCategory(1);  // starters: the tea is hidden
        // Either is fine here: the row is gone, or it still exists but is hidden.
        QVERIFY(!field(kTea) || !field(kTea)->isVisibleTo(screen));
        QVERIFY(click(screen, QStringLiteral("roundButton")));
        // 12.3 doubled is 24.6, which rounds to 25 and gives 12.50. Raised by a tenth that is
        // 13.75. Both steps happen while the filter shows only the starters.
        QCOMPARE(screen->priceText(kTea), "12.50");
        QVERIFY(click(screen, QStringLiteral("raiseButton")));
        QCOMPARE(screen->priceText(kTea), "13.75");
        // A save sends the hidden fields as well.
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        waitForSnack();
        QCOMPARE(
            sentPrices(),
            Json::parse(
                R"({"prices":[{"product_id":1,"price":11.0},{"product_id":14,"price":13.75}]})"));
    }

    void onlyPricesAboveZeroAreSaved() {
        open();
        type(kSoup, "0");
        type(kWater, "");
        // The blanks around the number are ignored, so this is sent as 7.25. The 0 and the empty
        // field are left out without an error, so the message counts one price.
        type(7, " 7.25 ");
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        waitForSnack();
        QCOMPARE(sentPrices(), Json::parse(R"({"prices":[{"product_id":7,"price":7.25}]})"));
        QVERIFY(!f->server.lastRequest("PUT", "/currency/prices/USD")->body.contains("null"));
        QCOMPARE(snackBars().last().text, l10n()->pricesSavedCount(1));
        QCOMPARE(snackBars().last().background, QColor::fromRgba(0xFF4CAF50));
        QVERIFY(!saveShown());
        // The fill shows what was saved when the screen opened.
        QVERIFY(field(7));
        QVERIFY(field(7)->styleSheet().isEmpty());
    }

    // A field that cannot be read is marked, and the save neither leaves it out in silence
    // nor says it saved: it waits until the field is corrected.
    // "+10%" and "-10%" keep their signs in front in a right-to-left screen.
    void theRateButtonsKeepTheirSignsRightToLeft() {
        // The language is set when the fixture is built, so the one from init() has to be
        // replaced. It is destroyed first, because a plain assignment would build the second while
        // the first still exists. The new fixture needs its own sign-in.
        f.reset();
        f = std::make_unique<AppFixture>(QStringLiteral("ar"));
        f->signIn(QStringLiteral("admin"));
        open();
        QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
        for (const char* name : {"raiseButton", "lowerButton"}) {
            auto* button = screen->findChild<QPushButton*>(QString::fromLatin1(name));
            QVERIFY2(testing::signBeforeDigits(button, button->text()), name);
        }
    }

    void unreadablePricesStopTheSave_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("decimal comma") << "2,5";
        QTest::newRow("letters") << "abc";
        QTest::newRow("infinity") << "Infinity";
        QTest::newRow("past the range") << "1e999";
        QTest::newRow("NaN") << "NaN";
        QTest::newRow("two points") << "1.2.3";
        // Read, but no price the backend stores: left out, it would be told as saved.
        QTest::newRow("negative") << "-3";
        QTest::newRow("negative real") << "-0.5";
    }
    void unreadablePricesStopTheSave() {
        QFETCH(QString, typed);
        open();
        // A valid price beside the bad one. The save must not go ahead with this one alone.
        type(kSoup, "3");
        QVERIFY(field(kTea));
        QVERIFY(!field(kTea)->property("error").toBool());
        type(kTea, typed);
        // The mark appears while typing, before any save, and only on the field concerned.
        QVERIFY(field(kTea)->property("error").toBool());
        QVERIFY(field(kSoup));
        QVERIFY(!field(kSoup)->property("error").toBool());
        screen->selectCategory(1);  // starters: the tea is hidden
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        waitForSnack();
        QCOMPARE(snackBars().last().text,
                 l10n()->errorDetails(l10n()->priceWithSymbol("$") + ": " + typed));
        QCOMPARE(snackBars().last().background, QColor::fromRgba(0xFFF44336));
        QVERIFY(!f->server.lastRequest("PUT", "/currency/prices/USD"));
        QVERIFY(!screen->isSaving());
        QVERIFY(saveShown());
        // The field in question is shown and focused.
        QVERIFY(field(kTea));
        QVERIFY(field(kTea)->isVisibleTo(screen));
        QTRY_VERIFY(field(kTea)->hasFocus());

        type(kTea, "2.5");
        QVERIFY(!field(kTea)->property("error").toBool());
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        // Waits for the request and not for a snack bar, because the bar of the refused save may
        // still be there and would end the wait too early. The message below is polled for the
        // same reason.
        QTRY_VERIFY(f->server.lastRequest("PUT", "/currency/prices/USD"));
        QCOMPARE(sentPrices(), Json::parse(R"({"prices":[{"product_id":1,"price":3.0},)"
                                           R"({"product_id":14,"price":2.5}]})"));
        QTRY_COMPARE(snackBars().last().text, l10n()->pricesSavedCount(2));
    }

    void anEmptySaveCountsZero() {
        open();
        type(kSoup, "0");
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        waitForSnack();
        // A 0 is passed over, which leaves nothing to store, yet the request is still sent with an
        // empty list and the message reports zero prices.
        QCOMPARE(f->server.lastRequest("PUT", "/currency/prices/USD")->body,
                 QByteArray(R"({"prices":[]})"));
        QCOMPARE(snackBars().last().text, l10n()->pricesSavedCount(0));
    }

    void aFailedSaveKeepsTheButton() {
        open();
        type(kSoup, "3");
        f->server.injectFault("PUT", "/currency/prices/USD", Fault::withStatus(500));
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        waitForSnack();
        QTRY_VERIFY(!screen->isSaving());
        // With an empty detail the text is just the fixed beginning of the error message, so the
        // wording of the failure itself is left open.
        QVERIFY(snackBars().last().text.startsWith(l10n()->errorDetails(QString())));
        QCOMPARE(snackBars().last().background, QColor::fromRgba(0xFFF44336));
        QVERIFY(screen->hasChanges());
        QVERIFY(saveShown());
        QVERIFY(field(kSoup));
        // Still "3" and not "3.00": a failed save does not load or reformat the fields.
        QCOMPARE(field(kSoup)->text(), "3");
    }

    void anEditDuringASlowSaveKeepsTheButton() {
        open();
        type(kSoup, "3");
        // The delay leaves time to type into another field before the answer arrives.
        f->server.injectFault("PUT", "/currency/prices/USD", Fault::delayed(300));
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        QVERIFY(screen->isSaving());
        QVERIFY(!saveShown());
        QVERIFY(visibleOne<QWidget>(screen, QStringLiteral("savingIndicator")));
        // The fields stay usable while the save runs; the save sends what it started with.
        type(kKebab, "9");
        QTRY_VERIFY(!screen->isSaving());
        QCOMPARE(sentPrices(), Json::parse(R"({"prices":[{"product_id":1,"price":3.0}]})"));
        QCOMPARE(snackBars().last().text, l10n()->pricesSavedCount(1));
        // The kebab's 9 came after the request was put together and is not stored yet, so a
        // successful answer must not clear the mark for unsaved changes.
        QVERIFY(screen->hasChanges());
        QVERIFY(saveShown());
        // Without an edit meanwhile, the next save clears them.
        f->server.clearFaults();
        // The bar of the first save would satisfy waitForSnack() at once, so it is removed before
        // the second.
        ScaffoldMessenger::shownForTests().clear();
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        waitForSnack();
        QTRY_VERIFY(!screen->isSaving());
        QVERIFY(!screen->hasChanges());
        QVERIFY(!saveShown());
    }

    void convertingEverything() {
        open();
        type(kSoup, "99");
        QVERIFY(click(screen, QStringLiteral("convertButton")));
        waitForSnack();
        QTRY_VERIFY(!screen->isLoading());
        const auto request = f->server.lastRequest("POST", "/currency/prices/USD/convert");
        // With no category chosen the body is an empty object, without a category_id of null. The
        // typed 99 is then overwritten by the converted price.
        QCOMPARE(request->body, QByteArray("{}"));
        QVERIFY(field(kSoup));
        QCOMPARE(field(kSoup)->text(), "1.41");  // 45 / 32
        QVERIFY(field(kTea));
        QCOMPARE(field(kTea)->text(), "0.39");  // 12.5 / 32 = 0.390625
        QCOMPARE(snackBars().last().text, l10n()->productPricesConverted(16));
        QCOMPARE(snackBars().last().background, QColor::fromRgba(0xFF4CAF50));
        // A conversion on the server stores nothing, so the new prices are unsaved changes until
        // the user saves them.
        QVERIFY(saveShown());
    }

    void convertingOneCategory() {
        open();
        screen->selectCategory(kDrinks);
        QVERIFY(click(screen, QStringLiteral("convertButton")));
        waitForSnack();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(f->server.lastRequest("POST", "/currency/prices/USD/convert")->json(),
                 Json({{"category_id", 5}}));
        QVERIFY(field(kTea));
        QCOMPARE(field(kTea)->text(), "0.39");
        QVERIFY(field(kWater));
        QCOMPARE(field(kWater)->text(), "0.41");
        // The soup is not a drink and stays empty, and the message counts only the four products
        // converted.
        QCOMPARE(screen->priceText(kSoup), "");
        QCOMPARE(snackBars().last().text, l10n()->productPricesConverted(4));
    }

    void convertedValuesAreWrittenFromTheirExactValue() {
        // 0.125 is held exactly in binary, so it is a true tie and goes up to 0.13. 2.675 cannot
        // be held exactly and is stored as slightly less, about 2.6749999999999998, so two
        // decimals give 2.67. Product 999 is not on the menu.
        answerConversionWith(R"({"converted_prices":[{"product_id":1,"converted_price":0.125},
            {"product_id":4,"converted_price":2.675},{"product_id":999,"converted_price":5}]})");
        open();
        QVERIFY(click(screen, QStringLiteral("convertButton")));
        waitForSnack();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(field(kSoup));
        QCOMPARE(field(kSoup)->text(), "0.13");
        QVERIFY(field(kKebab));
        QCOMPARE(field(kKebab)->text(), "2.67");
        // An entry without a field on this screen is counted all the same.
        QCOMPARE(snackBars().last().text, l10n()->productPricesConverted(3));
    }

    void aFailedConversionKeepsTheFields() {
        open();
        type(kSoup, "5");
        f->server.injectFault("POST", "/currency/prices/USD/convert", Fault::withStatus(500));
        QVERIFY(click(screen, QStringLiteral("convertButton")));
        waitForSnack();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(snackBars().last().text.startsWith(l10n()->errorDetails(QString())));
        QCOMPARE(snackBars().last().background, QColor::fromRgba(0xFFF44336));
        QVERIFY(field(kSoup));
        // The text stays exactly as typed, since the fields are written only from a successful
        // answer.
        QCOMPARE(field(kSoup)->text(), "5");
        QVERIFY(field(kKebab));
        QCOMPARE(field(kKebab)->text(), "");
    }

    // The failure stands where the prices would be, with a retry that loads them.
    void aFailedLoadShowsItsTextWithARetry() {
        f->server.injectFault("GET", "/currency/prices/USD", Fault::withStatus(500));
        open();
        QVERIFY(shownText(screen, QStringLiteral("errorText")).contains("500"));
        QVERIFY(!visibleOne<QWidget>(screen, QStringLiteral("convertButton")));
        // The error is told in the page itself, so no snack bar repeats it.
        QVERIFY(snackBars().isEmpty());
        auto* retry = visibleOne<QPushButton>(screen, QStringLiteral("retryButton"));
        QVERIFY(retry);
        QCOMPARE(retry->text(), l10n()->retry());
        // Lifted before the click, so that the second load gets a real answer.
        f->server.clearFaults();
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(field(kSoup));
        QVERIFY(!visibleOne<QWidget>(screen, QStringLiteral("retryButton")));
    }

    // What is typed stays with its product while the filter takes the row away and brings it
    // back, marked as it was, and the save sends it.
    void aTypedValueOutlivesTheFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("a price") << "7.5" << false;
        QTest::newRow("a decimal comma") << "2,5" << true;
    }
    void aTypedValueOutlivesTheFilter() {
        QFETCH(QString, typed);
        QFETCH(bool, unreadable);
        open();
        type(kTea, typed);
        screen->selectCategory(1);  // starters
        // The filter removes the row, so the typed text has to be kept outside the field. The
        // field found again below must have both the text and the error mark restored.
        QVERIFY(!field(kTea));
        screen->selectCategory(std::nullopt);
        QVERIFY(field(kTea));
        QCOMPARE(field(kTea)->text(), typed);
        QCOMPARE(field(kTea)->property("error").toBool(), unreadable);
        screen->selectCategory(kDrinks);
        QCOMPARE(field(kTea)->text(), typed);
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        waitForSnack();
        // An unreadable text stops the save before any request is made; the readable one is sent
        // as the only price.
        if (unreadable)
            QVERIFY(!f->server.lastRequest("PUT", "/currency/prices/USD"));
        else
            QCOMPARE(sentPrices(), Json::parse(R"({"prices":[{"product_id":14,"price":7.5}]})"));
    }

    void aLongMenuBuildsOnlyTheRowsInView() {
        openLongMenu(kLongMenu);
        // The rows in view and a screen ahead: about twenty of a thousand.
        QVERIFY2(builtRows() >= 5 && builtRows() <= 40, qPrintable(QString::number(builtRows())));
        QVERIFY(!field(kFirstOfLast));
        // The loaded price is known before the row exists, so a save or a button does not need the
        // field.
        QCOMPARE(screen->priceText(kFirstOfLast), "12.24");
        // A category is a hundred of them, built the same way.
        screen->selectCategory(5);
        QCoreApplication::processEvents();
        QVERIFY2(builtRows() >= 5 && builtRows() <= 40, qPrintable(QString::number(builtRows())));
        // The first field shown must belong to the first product of category 5: id 401 gives 1 +
        // 4000 / 1000 = 5.
        QCOMPARE(visibleOne<QLineEdit>(screen, QStringLiteral("priceField"))
                     ->property("productId")
                     .toLongLong(),
                 401);
        // Built at last, the row shows the loaded price on its green.
        screen->selectCategory(kLastCategory);
        QVERIFY(field(kFirstOfLast));
        QCOMPARE(field(kFirstOfLast)->text(), "12.24");
        QVERIFY(field(kFirstOfLast)->styleSheet().contains("#e8f5e9", Qt::CaseInsensitive));
        QVERIFY(!screen->hasChanges());
    }

    // Rounding, the percentages and the conversion change the products whose rows were
    // never built; the save sends them, and their rows show them once built.
    void theButtonsReachRowsNeverBuilt_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("result");
        QTest::newRow("round") << "roundButton"
                               << "12.00";
        QTest::newRow("+10%") << "raiseButton"
                              << "13.46";
        QTest::newRow("-10%") << "lowerButton"
                              << "11.02";
        QTest::newRow("convert") << "convertButton"
                                 << "3.50";
    }
    void theButtonsReachRowsNeverBuilt() {
        QFETCH(QString, button);
        QFETCH(QString, result);
        // Set for each row, though only the convert button asks for it.
        answerConversionWith(R"({"converted_prices":[{"product_id":901,"converted_price":3.5}]})");
        openLongMenu(kLongMenu);
        QVERIFY(click(screen, button));
        QTRY_VERIFY(!screen->isLoading());
        // Guards the test itself: the row must still be unbuilt when the new text is checked.
        QVERIFY(!field(kFirstOfLast));
        QCOMPARE(screen->priceText(kFirstOfLast), result);
        QVERIFY(saveShown());
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        QTRY_VERIFY(f->server.lastRequest("PUT", "/currency/prices/USD"));
        // No other product has a price, so 901 is the only entry. The amount sent is the rounded
        // one on show, such as 13.46, and not 13.464.
        QCOMPARE(sentPrices(),
                 Json({{"prices", Json::array({Json{{"product_id", kFirstOfLast},
                                                    {"price", result.toDouble()}}})}}));
        screen->selectCategory(kLastCategory);
        QVERIFY(field(kFirstOfLast));
        QCOMPARE(field(kFirstOfLast)->text(), result);
    }

    // The save's refusal finds an unreadable price whose row the filter took away, switches
    // to every product, builds the row and brings it into view with the focus.
    void theSaveFindsAnUnreadableRowNotBuilt_data() {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("hidden by the filter") << true;
        QTest::newRow("filtered and back") << false;
    }
    void theSaveFindsAnUnreadableRowNotBuilt() {
        QFETCH(bool, hidden);
        openLongMenu(kLongMenu);
        screen->selectCategory(kLastCategory);
        QLineEdit* far = field(kFirstOfLast);
        QVERIFY(far);
        far->clear();
        QTest::keyClicks(far, "abc");
        screen->selectCategory(1);
        // Two ways for the row to be missing: left out by the filter on category 1, or part of the
        // full list again but far below the rows built at its top.
        if (!hidden) screen->selectCategory(std::nullopt);
        QCoreApplication::processEvents();
        QVERIFY(!field(kFirstOfLast));
        QVERIFY(click(screen, QStringLiteral("saveButton")));
        waitForSnack();
        QCOMPARE(snackBars().last().text,
                 l10n()->errorDetails(l10n()->priceWithSymbol("$") + ": abc"));
        QVERIFY(!f->server.lastRequest("PUT", "/currency/prices/USD"));
        // The refusal has to drop the filter, because under category 1 the row could not be shown.
        // Focus and scrolling may arrive later and are therefore polled.
        QVERIFY(!screen->selectedCategoryId());
        QVERIFY(field(kFirstOfLast));
        QCOMPARE(field(kFirstOfLast)->text(), "abc");
        QVERIFY(field(kFirstOfLast)->property("error").toBool());
        QTRY_VERIFY(field(kFirstOfLast)->hasFocus());
        QTRY_VERIFY(inView(field(kFirstOfLast)));
    }

    // Tab from the last row built goes on to the next product, built as the focus arrives.
    void tabGoesOnPastTheBuiltRows() {
        openLongMenu(kLongMenu);
        // Ids rise down the list, so the largest id among the fields shown belongs to the last row
        // built.
        qint64 last = 0;
        for (QLineEdit* shown : visible<QLineEdit>(screen, QStringLiteral("priceField")))
            last = qMax(last, shown->property("productId").toLongLong());
        // If the next row were already there, Tab would reach it anyway and the test would show
        // nothing.
        QVERIFY(last > 1 && !field(last + 1));
        QVERIFY(field(last));
        field(last)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(field(last)->hasFocus());
        // Tab can only move to a widget that exists, so the arrival of the focus must have built
        // the next row before the key is pressed.
        QVERIFY(field(last + 1));
        QTest::keyClick(field(last), Qt::Key_Tab);
        QTRY_VERIFY(field(last + 1)->hasFocus());
        QTest::keyClick(field(last + 1), Qt::Key_Backtab);
        // Checked for existence first, since hasFocus() on a null field would crash.
        QTRY_VERIFY(field(last));
        QTRY_VERIFY(field(last)->hasFocus());
    }

    void leavingWhileConverting() {
        open();
        // The server takes the request but keeps its answer back, which lets the test close the
        // screen at a known point in between.
        f->server.injectFault("POST", "/currency/prices/USD/convert", Fault::heldAnswer());
        QVERIFY(click(screen, QStringLiteral("convertButton")));
        // The request must have arrived before the screen is popped, or there would be no answer
        // left to come too late.
        QTRY_COMPARE(f->server.heldAnswerCount(), 1);
        AppRouter::router()->pop();
        QTRY_VERIFY(!screen);
        f->releaseHeldAnswers();
        // Status 200 shows that the answer was completed after the screen had gone. It must
        // neither reach the destroyed screen nor raise a message on the page below.
        QCOMPARE(f->server.lastRequest("POST", "/currency/prices/USD/convert")->status, 200);
        QVERIFY(snackBars().isEmpty());
    }
};

// Creates a full QApplication, which widgets, focus and key events need.
QTEST_MAIN(TestCurrencyPriceScreen)
#include "tst_currency_price_screen.moc"

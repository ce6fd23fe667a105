// The bulk price page against the in-process backend: the rate in steps of 5, the quick
// buttons, the refusal of 0, the confirmation, the busy button and the closing on success.

#include <QtTest>

#include <QComboBox>
#include <QPushButton>
#include <QSlider>

#include <cmath>

#include "bidi_order.h"
#include "core/network/api_client.h"
#include "features/menu/presentation/bulk_price_screen.h"
#include "l10n/app_localizations.h"
#include "menu_test_support.h"
#include "ui/busy_button.h"

using namespace menutest;
using devserver::Fault;

// Each test works on its own fixture and backend, pushes the page with open() and then drives it
// through widgets found by object name. The quick buttons all share one object name and are told
// apart by their "percentage" property. What reached the backend is read from its request log, and
// what the user was told from the recorded snacks.
class TestBulkPriceScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // The page deletes itself after a successful change, so it is held by a QPointer: a null here
    // is how a test sees that the page has closed.
    QPointer<BulkPriceScreen> screen;

    // Pushes the page and waits for its load; false when it is gone or keeps loading.
    [[nodiscard]] bool open() {
        // The wait also ends on a null pointer, so a page that closes while loading is not
        // dereferenced, and the last operand turns that case into false. A load that ended in an
        // error still gives true, which categoriesFailingShowTheFailure() relies on.
        screen = pushPage<BulkPriceScreen>(*f);
        return QTest::qWaitFor([this] { return !screen || !screen->isLoading(); }) && screen;
    }

    // Gives null when no button carries the value. Callers hand the result straight to
    // mouseClick(), so they must ask for one of the six rates opensAtTen() lists.
    QPushButton* quickButton(int value) {
        for (QPushButton* button : screen->findChildren<QPushButton*>("quickButton"))
            if (button->property("percentage").toInt() == value) return button;
        return nullptr;
    }

    // Collects every lit button instead of the first one, so a test can tell no button, one button
    // and two lit at once apart.
    QList<int> highlighted() {
        QList<int> values;
        for (QPushButton* button : screen->findChildren<QPushButton*>("quickButton"))
            if (button->property("highlighted").toBool())
                values << button->property("percentage").toInt();
        return values;
    }

    // Null when the page has no slider, which is why tests check it before they use it.
    QSlider* slider() { return screen->findChild<QSlider*>("rateSlider"); }

private Q_SLOTS:
    // Qt Test calls this before every test function and before every row of a data-driven one, so
    // no prices or faults carry over from row to row. The list of snacks is reached statically and
    // not through the fixture, so it is emptied here; otherwise lastSnack() could answer with a
    // message of the test before.
    void init() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("editor"));
        ScaffoldMessenger::shownForTests().clear();
    }
    void cleanup() {
        // The pointer to the page is let go before the fixture the page was pushed on is
        // destroyed.
        screen.clear();
        f.reset();
        // The timeouts are static and outlive the fixture. cleanup() runs after a failed test too,
        // so the short ones set by anUncertainChangeIsNotRepeated() cannot reach the next test.
        ApiClient::setTimeouts(std::chrono::seconds(30), std::chrono::seconds(30));
    }

    void opensAtTen() {
        QVERIFY(open());
        QCOMPARE(labelText(screen, "appBarTitle"), QStringLiteral("Toplu Fiyat Düzenle"));
        QCOMPARE(labelText(screen, "rateText"), QStringLiteral("+%10"));
        QCOMPARE(labelText(screen, "rateKindText"), QStringLiteral("Artış"));
        QCOMPARE(labelText(screen, "sliderValueLabel"), QStringLiteral("10%"));
        // The opening rate is one of the quick rates, so its button is lit before anything is
        // pressed.
        QCOMPARE(highlighted(), QList<int>{10});
        QStringList quick;
        // U+200E is the invisible left-to-right mark. It is taken out so that the comparison below
        // is about the characters a user sees.
        for (QPushButton* button : screen->findChildren<QPushButton*>("quickButton"))
            quick << button->text().remove(QChar(0x200E));
        // The two signs stand in different places: a plus goes before the percent sign, a minus
        // between it and the digits.
        QCOMPARE(quick, (QStringList{"%-20", "%-10", "+%5", "+%10", "+%20", "+%50"}));
        auto* combo = screen->findChild<QComboBox*>("categoryCombo");
        QVERIFY(combo);
        // Six categories and the entry for all of them in front. That entry takes index 0, so
        // index 3 is the third category.
        QCOMPARE(combo->count(), 7);
        QCOMPARE(combo->itemText(0), QStringLiteral("Tüm Kategoriler"));
        QCOMPARE(combo->itemText(3), QStringLiteral("Pizzalar"));
    }

    // In a right-to-left screen every rate keeps its sign in front: "%-20" does not become
    // "20-%" and the slider's "-20%" does not become "20%-".
    void signsStayInFrontRightToLeft() {
        // init() has already made a Turkish fixture. It is destroyed first, since a plain
        // assignment would build the Arabic one while the old one is still alive.
        f.reset();
        f = std::make_unique<AppFixture>(QStringLiteral("ar"));
        f->signIn(QStringLiteral("editor"));
        QVERIFY(open());
        // Without this check the test could pass on a left-to-right page, where the order of sign
        // and digits is not in question.
        QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
        // A falling rate is chosen because the opening +10 would leave the slider's label without
        // any sign to check.
        QTest::mouseClick(quickButton(-20), Qt::LeftButton);
        for (const char* name : {"rateText", "sliderValueLabel"}) {
            auto* label = screen->findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY2(testing::signBeforeDigits(label, label->text()), name);
        }
        for (QPushButton* button : screen->findChildren<QPushButton*>("quickButton"))
            QVERIFY2(testing::signBeforeDigits(button, button->text()), qPrintable(button->text()));
    }

    // The "lit" column lists the quick buttons expected to be highlighted. It is empty for a rate
    // that no button offers.
    void rateInStepsOfFive_data() {
        QTest::addColumn<int>("position");  // slider position; the rate is 5 times it
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<int>>("lit");
        // Position 1 gives 1 * 5 = 5, a rate with a quick button, so that button lights up
        // although the slider was moved and not the button pressed.
        QTest::newRow("right of 0") << 1 << "+%5"
                                    << "Artış"
                                    << "5%" << QList<int>{5};
        // 12 * 5 = 60 lies within the range but has no quick button, so the highlight of the
        // opening 10 must go out and no other come on.
        QTest::newRow("60") << 12 << "+%60"
                            << "Artış"
                            << "60%" << QList<int>{};
        QTest::newRow("lowest") << -10 << "%-50"
                                << "İndirim"
                                << "-50%" << QList<int>{};
        QTest::newRow("highest") << 20 << "+%100"
                                 << "Artış"
                                 << "100%" << QList<int>{};
        // Zero can be shown although it cannot be applied. It counts as a rise: plus sign,
        // "Artış", and no button lit.
        QTest::newRow("0") << 0 << "+%0"
                           << "Artış"
                           << "0%" << QList<int>{};
    }
    void rateInStepsOfFive() {
        QFETCH(int, position);
        QFETCH(QString, rate);
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(QList<int>, lit);
        QVERIFY(open());
        QVERIFY(slider());
        // The range is uneven: -10 to 20 in steps of 5 percent lets prices fall by at most 50% and
        // rise by at most 100%.
        QCOMPARE(slider()->minimum(), -10);
        QCOMPARE(slider()->maximum(), 20);
        // Setting the value fires the slider's own change signal, so the page reacts without a
        // simulated drag.
        slider()->setValue(position);
        QCOMPARE(screen->percentage(), position * 5.0);
        QCOMPARE(labelText(screen, "rateText"), rate);
        QCOMPARE(labelText(screen, "rateKindText"), kind);
        QCOMPARE(labelText(screen, "sliderValueLabel"), label);
        QCOMPARE(highlighted(), lit);
    }

    // The opposite direction of rateInStepsOfFive(): here the button is pressed and the slider has
    // to follow. Both ways must end with the rate, the three labels, the slider and the highlight
    // in agreement.
    void quickButtonSetsTheRate() {
        QVERIFY(open());
        QTest::mouseClick(quickButton(-20), Qt::LeftButton);
        QCOMPARE(screen->percentage(), -20.0);
        QCOMPARE(labelText(screen, "rateText"), QStringLiteral("%-20"));
        QCOMPARE(labelText(screen, "rateKindText"), QStringLiteral("İndirim"));
        QCOMPARE(labelText(screen, "sliderValueLabel"), QStringLiteral("-20%"));
        QVERIFY(slider());
        // -20 / 5 = -4, since the slider counts steps and not percent.
        QCOMPARE(slider()->value(), -4);
        QCOMPARE(highlighted(), QList<int>{-20});
        QVERIFY(screen->findChild<QWidget*>("rateBox"));
        // 244, 67, 54 is 0xF4, 0x43, 0x36 in decimal, the same red failureKeepsThePage() expects
        // of the error snack.
        QVERIFY(screen->findChild<QWidget*>("rateBox")->styleSheet().contains("244, 67, 54"));
    }

    void zeroIsRefused() {
        QVERIFY(open());
        QVERIFY(slider());
        // The slider is the way to reach 0, as no quick button stands for it.
        slider()->setValue(0);
        QVERIFY(click(screen, "updatePricesButton"));
        QCOMPARE(lastSnack(), QStringLiteral("Lütfen bir değişim oranı seçin"));
        // The refusal comes before the confirmation, so no dialog may be open and nothing may have
        // been sent.
        QVERIFY(!AppDialog::current(f->root()));
        QCOMPARE(requestCount(f->server, "POST", "/products/bulk-update-prices"), 0);
    }

    // The category is given as an index in the drop-down. Index 2 is also expected as the id in
    // the request, which holds because the entry for all sits at 0 and the category in second
    // place has id 2.
    void apply_data() {
        QTest::addColumn<int>("quick");
        QTest::addColumn<int>("category");  // index in the drop-down; 0: all
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("affected");
        // With all categories chosen the change reaches 16 products; the other row narrows it to
        // the 4 of one category and also changes the wording of the question.
        QTest::newRow("+%10 on all") << 10 << 0
                                     << "Tüm ürünlerin fiyatları +%10 değiştirilecek. "
                                        "Onaylıyor musunuz?"
                                     << 16;
        QTest::newRow("%-20 on one category")
            << -20 << 2
            << "Seçili kategorideki ürünlerin fiyatları %-20 değiştirilecek. Onaylıyor musunuz?"
            << 4;
    }
    void apply() {
        QFETCH(int, quick);
        QFETCH(int, category);
        QFETCH(QString, question);
        QFETCH(int, affected);
        // The answer is held back for 300 ms. Without the delay the request could be over before
        // the busy button is seen and pressed a second time.
        f->server.injectFault("POST", "/products/bulk-update-prices", Fault::delayed(300));
        QVERIFY(open());
        QTest::mouseClick(quickButton(quick), Qt::LeftButton);
        QVERIFY(screen->findChild<QComboBox*>("categoryCombo"));
        screen->findChild<QComboBox*>("categoryCombo")->setCurrentIndex(category);
        QVERIFY(click(screen, "updatePricesButton"));
        AppDialog* dialog = AppDialog::current(f->root());
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, "dialogTitle"), QStringLiteral("Onay"));
        QCOMPARE(labelText(dialog, "dialogMessage"), question);
        QVERIFY(click(dialog, "confirmButton"));
        // Busy while the request runs: a second press sends nothing more.
        auto* button = screen->findChild<BusyButton*>("updatePricesButton");
        QVERIFY(button);
        // The busy state is waited for before the second press; a press made earlier would not
        // test what a running request does to it.
        QTRY_VERIFY(button->isBusy());
        button->click();
        QTRY_VERIFY(f->server.lastRequest("POST", "/products/bulk-update-prices").has_value());
        const Json body = f->server.lastRequest("POST", "/products/bulk-update-prices")->json();
        // For all categories the key must be left out altogether, not sent as null. Comparing the
        // list of keys shows the difference and also catches any extra field.
        QCOMPARE(keysOf(body),
                 category ? (QStringList{"percentage", "category_id"}) : QStringList{"percentage"});
        // The rate has to travel as a real number, 10.0 and not 10, even when it is whole.
        QVERIFY(body["percentage"].is_number_float());
        QCOMPARE(body["percentage"].get<double>(), double(quick));
        if (category) QCOMPARE(body["category_id"], 2);
        // The answer's message in green, and the page closes.
        QTRY_VERIFY(!screen);
        // The text is English on a Turkish page because it is the backend's own message, passed on
        // as it came. answerWithoutMessage() covers the page's own wording.
        QCOMPARE(lastSnack(), QStringLiteral("Prices of %1 products updated.").arg(affected));
        QCOMPARE(lastSnackColor(), QColor::fromRgba(0xFF10B981));
        // Counted after the page has closed, so the second press made above would show here as a
        // 2.
        QCOMPARE(requestCount(f->server, "POST", "/products/bulk-update-prices"), 1);
    }

    void declinedSendsNothing() {
        QVERIFY(open());
        // Pressed with the opening rate of 10, which is enough to get to the confirmation.
        QVERIFY(click(screen, "updatePricesButton"));
        QVERIFY(click(AppDialog::current(f->root()), "cancelButton"));
        QCoreApplication::processEvents();
        QCOMPARE(requestCount(f->server, "POST", "/products/bulk-update-prices"), 0);
        QVERIFY(screen);
    }

    void failureKeepsThePage() {
        // The fault is in place before the page opens, but it concerns only the POST, so the
        // categories still load.
        f->server.injectFault("POST", "/products/bulk-update-prices", Fault::withStatus(500));
        QVERIFY(open());
        QTest::mouseClick(quickButton(50), Qt::LeftButton);
        QVERIFY(click(screen, "updatePricesButton"));
        QVERIFY(click(AppDialog::current(f->root()), "confirmButton"));
        QTRY_VERIFY(lastSnack().startsWith(QStringLiteral("Hata: ")));
        QCOMPARE(lastSnackColor(), QColor(0xF4, 0x43, 0x36));
        QVERIFY(screen);
        // The page must leave its saving state after a failure, and the button its busy one, or
        // the user could not try again.
        QVERIFY(!screen->isSaving());
        QVERIFY(screen->findChild<BusyButton*>("updatePricesButton"));
        QVERIFY(!screen->findChild<BusyButton*>("updatePricesButton")->isBusy());
        QCOMPARE(screen->percentage(), 50.0);
    }

    // A change whose answer was lost or came too late may have changed the prices: the page
    // says so and to check first, keeps the rate and the category chosen, and sends nothing
    // again by itself. The backend changed the prices once.
    void anUncertainChangeIsNotRepeated_data() {
        // In the first case no answer arrives; in the second it arrives after 1500 ms, later than
        // the client waits in this test.
        QTest::addColumn<Fault>("fault");
        QTest::newRow("answer lost") << Fault::lostAnswer();
        QTest::newRow("answer late") << Fault::lateAnswer(1500);
    }
    void anUncertainChangeIsNotRepeated() {
        QFETCH(Fault, fault);
        // 400 ms is well under the 1500 ms of the late answer, so that row runs into the timeout
        // while the backend still makes its change.
        ApiClient::setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(400));
        f->server.injectFault("POST", "/products/bulk-update-prices", fault);
        // A copy taken before the change, to compare the backend's later prices with.
        const Json pricesBefore = f->server.store().collection("products");
        QVERIFY(open());
        QTest::mouseClick(quickButton(10), Qt::LeftButton);
        auto* combo = screen->findChild<QComboBox*>("categoryCombo");
        QVERIFY(combo);
        combo->setCurrentIndex(2);
        QVERIFY(click(screen, "updatePricesButton"));
        QVERIFY(click(AppDialog::current(f->root()), "confirmButton"));
        // Compared with the localized string itself, so the test does not depend on how the
        // warning is worded.
        QTRY_COMPARE(lastSnack(), AppLocalizations::of(screen)->changeMayHaveBeenMade());
        // The page's state is read only once no load is running, so that the choices checked below
        // are the settled ones.
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen);
        QVERIFY(!screen->isSaving());
        QCOMPARE(screen->percentage(), 10.0);
        QCOMPARE(combo->currentIndex(), 2);
        QCOMPARE(screen->selectedCategoryId(), std::optional<qint64>(2));
        // A late answer's change is made when it comes in; it is given the time to.
        QTest::qWait(fault.lateMs > 0 ? fault.lateMs : 300);
        // Counted after the wait, so a repeat that the page sent by itself in the meantime would
        // be included.
        QCOMPARE(requestCount(f->server, "POST", "/products/bulk-update-prices"), 1);
        int raised = 0;
        for (const Json& product : f->server.store().collection("products")) {
            for (const Json& old : pricesBefore) {
                // Pairs each product with its old record by id. A product without a category gives
                // a null here, which is not 2, so it is skipped like those of other categories.
                if (old["id"] != product["id"] || product.value("category_id", Json()) != 2)
                    continue;
                // A price may be stored as text or as a number; both are read as a double so that
                // they can be compared.
                const auto price = [](const Json& record) {
                    const Json& value = record["price"];
                    return value.is_string() ? std::stod(value.get<std::string>())
                                             : value.get<double>();
                };
                // One rise, rounded to two decimals: 45.50 becomes 45.50 * 1.1 = 50.05. A change
                // made twice would give about 55.06 and fail here.
                QCOMPARE(price(product), std::round(price(old) * (1 + 10.0 / 100) * 100) / 100);
                ++raised;
            }
        }
        // Guards against a loop that found no product of the category and so compared nothing.
        QVERIFY(raised > 0);
    }

    void answerWithoutMessage() {
        // A success that carries only the count and no message. The page must still close, and it
        // falls back on its own text.
        f->server.injectFault("POST", "/products/bulk-update-prices",
                              Fault::withStatus(200, Json{{"affected_products", 3}}));
        QVERIFY(open());
        QVERIFY(click(screen, "updatePricesButton"));
        QVERIFY(click(AppDialog::current(f->root()), "confirmButton"));
        QTRY_VERIFY(!screen);
        QCOMPARE(lastSnack(), QStringLiteral("Fiyatlar güncellendi"));
    }

    // Without the categories, "all categories" alone would read as a menu without any, and
    // the change would reach every product: the failure is shown with a retry instead.
    void categoriesFailingShowTheFailure() {
        // Set before open(), because the categories are fetched while the page loads.
        f->server.injectFault("GET", "/categories", Fault::withStatus(500));
        QVERIFY(open());
        auto* combo = screen->findChild<QComboBox*>("categoryCombo");
        // The combo box exists but is hidden. isVisibleTo() asks about the state relative to the
        // page, so the result does not depend on whether the window itself is on screen.
        QVERIFY(combo && !combo->isVisibleTo(screen));
        auto* update = screen->findChild<BusyButton*>("updatePricesButton");
        QVERIFY(update && !update->isVisibleTo(screen));
        auto* retry = screen->findChild<QPushButton*>("retryButton");
        QVERIFY(retry && retry->isVisibleTo(screen));
        QVERIFY2(labelText(screen, "errorText").contains(QStringLiteral("500")),
                 qPrintable(labelText(screen, "errorText")));
        // An injected fault stays until it is cleared; without this the retry would fail as well.
        f->server.clearFaults();
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(combo->isVisibleTo(screen));
        // More than one entry means that real categories came in, not just the one for all.
        QVERIFY(combo->count() > 1);
        QCOMPARE(requestCount(f->server, "POST", "/products/bulk-update-prices"), 0);
    }
};

QTEST_MAIN(TestBulkPriceScreen)
#include "tst_bulk_price_screen.moc"

// Every sheet and dialog of the screens, opened as a person opens it: the keyboard is in its
// first field at once, and Escape closes it as a tap outside does.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include "app_fixture.h"
#include "await.h"
#include "contrast.h"
#include "core/di/injection.h"
#include "core/json/json.h"
#include "core/services/locale_service.h"
#include "features/admin/app_settings/presentation/about_screen.h"
#include "features/admin/app_settings/presentation/language_bottom_sheet.h"
#include "features/admin/currency/presentation/currency_price_management_screen.h"
#include "features/admin/menu/presentation/menu_bulk_price_dialog.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "features/admin/qr/presentation/qr_codes_screen.h"
#include "features/admin/restaurant/presentation/restaurant_settings_screen.h"
#include "features/admin/restaurant/presentation/staff_form_sheet.h"
#include "features/admin/restaurant/presentation/staff_management_screen.h"
#include "features/admin/restaurant/presentation/time_picker_dialog.h"
#include "features/editor/presentation/screens/editor_home_screen.h"
#include "features/editor/presentation/widgets/editor_dialogs.h"
#include "features/menu/presentation/bulk_price_screen.h"
#include "form_openers.h"
#include "ink_columns.h"
#include "main.h"
#include "pages.h"
#include "router/app_router.h"
#include "ui/overlay.h"
#include "ui/widgets.h"

namespace {

using testing::contrast;

// The strongest contrast between the pixels of `area` in `image` and `background`.
double strongestContrast(const QImage& image, const QRect& area, const QColor& background) {
    // Starting at 1 means an area with no pixels gives 1, which stays below the threshold of 3.0
    // used further down.
    double best = 1;
    // QRect::bottom() and right() name the last row and column inside the rectangle, so both loops
    // run up to and including them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = qMax(best, contrast(image.pixelColor(x, y), background));
    return best;
}

// Signs in first and builds the window before the push, so the page has a session and a place to
// appear. A load that takes longer than five seconds does not stop it: the caller gets the screen
// as it is then and makes its own checks.
CurrencyPriceManagementScreen* dollarPrices(AppFixture& f) {
    f.signIn(QStringLiteral("admin"));
    f.root();
    auto* screen = new CurrencyPriceManagementScreen(QStringLiteral("USD"),
                                                     Currency{"USD", "$", "Amerikan Doları", "🇺🇸"});
    AppRouter::router()->push(screen);
    (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
    // Lets the layout and paint work still queued after the load run, because the callers measure
    // and grab widgets straight away.
    QCoreApplication::processEvents();
    return screen;
}

}  // namespace

using testing::openers;

// The tests are table-driven. A form is named by the text key that `openers()` and
// `testing::openLayer` know it by, and its widgets are found by object name, so renaming either in
// the application means changing the rows here. QtTest runs init() and cleanup() around each row,
// so no row sees the sheets, session or server data of the one before.
class ScreenConventionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    // Opens the row's form in the active window and waits for its first field to take the
    // keyboard; the layer it opened, or null.
    QPointer<Overlay> openOnItsFirstField() {
        // QFETCH reads the row of the test that is running, so this helper can be called just from
        // tests whose table has both a "form" and a "firstField" column.
        QFETCH(QString, form);
        QFETCH(QString, firstField);
        // Held in a QPointer because closing may delete the layer; the pointer then turns null and
        // does not dangle.
        const QPointer<Overlay> opened = testing::openLayer(*f, form);
        if (!opened) return nullptr;
        // The caller compares the field that has the keyboard once this has waited for it.
        const bool focused = QTest::qWaitFor([&] {
            // No widget has the focus until the window is active and the form has placed it, so
            // the null check has to come before the name is read.
            return QApplication::focusWidget() &&
                   QApplication::focusWidget()->objectName() == firstField;
        });
        // QVERIFY leaves its function with a bare return, which a function returning a pointer
        // cannot do. The result is dropped here and the callers compare the field's name, which
        // also prints the name that was found.
        Q_UNUSED(focused);
        return opened;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("tr")); }
    void cleanup() { f.reset(); }

    void opensOnItsFirstFieldAndClosesOnEscape_data() {
        // The key of the form, followed by the object name of the field that must have the
        // keyboard. tabStaysInTheForm runs over these same rows, so a form added here is tested
        // for both.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("firstField");
        QTest::newRow("menu category sheet") << "menu category sheet"
                                             << "categoryNameField";
        QTest::newRow("menu product sheet") << "menu product sheet"
                                            << "nameField";
        QTest::newRow("staff form") << "staff form"
                                    << "fullNameField";
        QTest::newRow("QR form") << "QR form"
                                 << "nameField";
        QTest::newRow("editor category dialog") << "editor category dialog"
                                                << "categoryNameField";
        QTest::newRow("editor product dialog") << "editor product dialog"
                                               << "productNameField";
        QTest::newRow("language sheet") << "language sheet"
                                        << "searchField";
        QTest::newRow("time picker") << "time picker"
                                     << "hourSpinBox";
        QTest::newRow("bulk price dialog") << "bulk price dialog"
                                           << "percentageField";
    }
    void opensOnItsFirstFieldAndClosesOnEscape() {
        QFETCH(QString, firstField);
        // The window is fetched before the form opens and kept for the last check, which asks it
        // for its top layer when `opened` may already be null.
        DAVaviApp* root = f->root();
        const QPointer<Overlay> opened = openOnItsFirstField();
        QVERIFY(opened);
        QCOMPARE(
            QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
            firstField);
        // The name alone does not settle it: "nameField" is in both the menu product sheet and the
        // QR form, and "categoryNameField" in two forms as well. The focused field must also lie
        // inside the layer just opened.
        QVERIFY(opened->isAncestorOf(QApplication::focusWidget()));
        // The key goes to the field and not to the layer, so this passes only if Escape gets from
        // a text or number field to whatever closes the form.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // A closed layer may be deleted already or still be alive and marked closed. Null is
        // tested first so that isClosed() is never called on a deleted one.
        QTRY_VERIFY(!opened || opened->isClosed());
        QCOMPARE(Overlay::top(root), nullptr);
    }

    // Escape on a pushed page goes back, as its back arrow does, wherever the keyboard is in it.
    void aPageClosesOnEscape_data() {
        // The rows carry a function and not a page, because QtTest builds the table before init()
        // has made the fixture. Each lambda is wrapped in the full std::function type since the
        // type of the streamed value must match that of the column.
        QTest::addColumn<std::function<SettingsPage*(AppFixture&)>>("open");
        QTest::newRow("about") << std::function<SettingsPage*(AppFixture&)>(
            [](AppFixture& f) { return testing::openAboveHome<AboutScreen>(f); });
        QTest::newRow("restaurant, in a field") << std::function<SettingsPage*(AppFixture&)>(
            [](AppFixture& f) { return testing::openAboveHome<RestaurantSettingsScreen>(f); });
        QTest::newRow("bulk prices") << std::function<SettingsPage*(AppFixture&)>(
            [](AppFixture& f) { return testing::openAboveHome<BulkPriceScreen>(f); });
    }
    void aPageClosesOnEscape() {
        QFETCH(std::function<SettingsPage*(AppFixture&)>, open);
        // The pointer turns null when the page is destroyed, and the wait after Escape relies on
        // that: the page has to be gone, not just hidden.
        const QPointer<SettingsPage> page = open(*f);
        QVERIFY(page);
        // QApplication::focusWidget() stays null while no window of the application is active, so
        // the window is activated before the wait for the focus.
        QApplication::setActiveWindow(f->root());
        QTRY_VERIFY(QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!page);
        // Checked by itself first, because the comparison after it reads the page's object name.
        QVERIFY(AppRouter::router()->currentPage());
        QCOMPARE(AppRouter::router()->currentPage()->objectName(),
                 QStringLiteral("adminHomeScreen"));
    }

    // Tab and Shift+Tab go round the form's own controls and never into the screen under it.
    void tabStaysInTheForm_data() { opensOnItsFirstFieldAndClosesOnEscape_data(); }
    // Starts from the first field and follows the focus press by press, first forwards and then
    // backwards. Each stop has to be inside the layer, and the first field has to come up again in
    // both directions.
    void tabStaysInTheForm() {
        QFETCH(QString, firstField);
        const QPointer<Overlay> opened = openOnItsFirstField();
        QVERIFY(opened);
        QCOMPARE(
            QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
            firstField);
        // Enough presses to go round every form at least once.
        for (const bool back : {false, true}) {
            // Reset for each direction, so a full round with Tab does not count for Shift+Tab.
            bool cameBack = false;
            for (int press = 0; press < 100; ++press) {
                // Each key goes to whatever has the focus now. The check below has shown that it
                // is not null before the next press uses it.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                                back ? Qt::ShiftModifier : Qt::NoModifier);
                QWidget* now = QApplication::focusWidget();
                QVERIFY2(now && opened && opened->isAncestorOf(now),
                         qPrintable(QStringLiteral("press %1 went to %2")
                                        .arg(press)
                                        .arg(testing::describe(now))));
                // A form with four stops is back at its first field on the fourth press, while one
                // with more than a hundred would need a higher limit in the loop.
                cameBack = cameBack || now->objectName() == firstField;
            }
            QVERIFY(cameBack);
        }
        QVERIFY(opened && !opened->isClosed());
    }

    // The wheel over a closed drop-down scrolls the form and leaves the choice as it was.
    void wheelOverAClosedDropDownScrollsTheForm_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("combo");
        // Says whether the form is longer than the short window, and so whether the wheel has
        // something to scroll. Where it is false, the test still checks that the choice and the
        // focus stay as they were.
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("editor product dialog") << "editor product dialog"
                                               << "categoryCombo" << true;
        QTest::newRow("menu product sheet") << "menu product sheet"
                                            << "categoryCombo" << true;
        QTest::newRow("bulk price screen") << "bulk price screen"
                                           << "categoryCombo" << false;
        QTest::newRow("bulk price dialog") << "bulk price dialog"
                                           << "bulkCategoryCombo" << false;
        QTest::newRow("staff form") << "staff form"
                                    << "roleCombo" << false;
    }
    void wheelOverAClosedDropDownScrollsTheForm() {
        QFETCH(QString, form);
        QFETCH(QString, combo);
        QFETCH(bool, scrolls);
        // A short window, so that the longer forms scroll.
        f->root()->resize(1280, 460);
        // The window was made short beforehand, so the form is laid out for that height from the
        // start.
        QVERIFY(openers().value(form)(*f));
        QComboBox* box = nullptr;
        // QTRY_VERIFY evaluates its expression again until it holds, so the lookup and the
        // assignment are repeated, and `box` ends up as a combo box that is visible.
        QTRY_VERIFY((box = f->root()->findChild<QComboBox*>(combo)) && box->isVisible());
        QCoreApplication::processEvents();
        // With fewer than two entries the wheel could not change the choice whatever the box did
        // with it, and the Down key at the end could not reach index 1.
        if (box->count() < 2)
            box->addItems({QStringLiteral("Başlangıçlar"), QStringLiteral("Salatalar")});
        // The first entry is chosen because the wheel is turned downwards: a box that took the
        // turn would move on to index 1.
        box->setCurrentIndex(0);
        QAbstractScrollArea* area = nullptr;
        // Climbs from the box's parent to the nearest scroll area around it, and leaves `area`
        // null when the form has none.
        for (QWidget* w = box->parentWidget(); w && !area; w = w->parentWidget())
            area = qobject_cast<QAbstractScrollArea*>(w);
        if (scrolls) {
            // A maximum above 0 means the content is taller than the view. Without that the later
            // check for movement could not succeed.
            QVERIFY(area && area->verticalScrollBar()->maximum() > 0);
            area->verticalScrollBar()->setValue(0);
        }
        const int scrolledBefore = area ? area->verticalScrollBar()->value() : 0;
        for (int turn = 0; turn < 3; ++turn) {
            const QPoint at = box->rect().center();
            // Qt gives wheel angles in eighths of a degree, so -120 is 15 degrees, one notch
            // downwards. Three turns make -360, enough to show on a box that counts notches.
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // The event goes to the box itself. Qt passes a wheel event that a widget ignores on
            // to its parents, and that is how the turn gets to the scroll area.
            QApplication::sendEvent(box, &wheel);
        }
        QCOMPARE(box->currentIndex(), 0);
        // A widget with the Qt::WheelFocus policy takes the keyboard when the wheel turns over it;
        // the box must not do so.
        QVERIFY(!box->hasFocus());
        if (scrolls) QVERIFY(area->verticalScrollBar()->value() > scrolledBefore);
        // The keys still change it.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), 1);
    }

    // A drop-down is as tall as its text with the theme's padding: the marks of "Başlangıçlar"
    // are not cut.
    void dropDownsFitTheirText_data() { wheelOverAClosedDropDownScrollsTheForm_data(); }
    // Takes the forms and combo boxes of the wheel test, but leaves the window at its usual size.
    void dropDownsFitTheirText() {
        QFETCH(QString, form);
        QFETCH(QString, combo);
        QVERIFY(openers().value(form)(*f));
        QComboBox* box = nullptr;
        QTRY_VERIFY((box = f->root()->findChild<QComboBox*>(combo)) && box->isVisible());
        QCoreApplication::processEvents();
        const QFontMetrics metrics(box->font());
        // The line height plus 12 px above and 12 px below: a font with a 20 px line needs a box
        // of at least 44 px.
        QVERIFY2(
            box->height() >= metrics.height() + 2 * 12,
            qPrintable(
                QStringLiteral("%1 px for a %2 px line").arg(box->height()).arg(metrics.height())));
        // The form is part of the file name because three rows share "categoryCombo". The menu
        // product sheet gives "dropdown-categoryCombo-menu-product-sheet". The replacement works
        // on a copy, as QString::replace changes the string it is called on.
        AppFixture::screenshot(box->window(),
                               QStringLiteral("dropdown-") + combo + QLatin1Char('-') +
                                   QString(form).replace(QLatin1Char(' '), QLatin1Char('-')));
    }

    // The step buttons of the time picker move the hour and the minute, wrapping as the keys do.
    void timePickerStepButtons() {
        QVERIFY(openers().value(QStringLiteral("time picker"))(*f));
        QSpinBox* hours = nullptr;
        QTRY_VERIFY((hours = f->root()->findChild<QSpinBox*>(QStringLiteral("hourSpinBox"))));
        auto* minutes = f->root()->findChild<QSpinBox*>(QStringLiteral("minuteSpinBox"));
        QVERIFY(minutes);
        // Looks the button up at each call and gives null when it is missing, so the uses below
        // check it before clicking.
        const auto button = [this](const char* name) {
            return f->root()->findChild<QToolButton*>(QString::fromLatin1(name));
        };
        for (const char* name :
             {"hourUpButton", "hourDownButton", "minuteUpButton", "minuteDownButton"}) {
            QVERIFY2(button(name) && button(name)->isVisible(), name);
            QVERIFY(!button(name)->icon().isNull());
        }
        QVERIFY(button("hourUpButton"));
        button("hourUpButton")->click();
        // One step up to 10 here and one step down to 29 below mean that the opener has to show
        // the picker at 9:30.
        QCOMPARE(hours->value(), 10);
        QVERIFY(button("minuteDownButton"));
        button("minuteDownButton")->click();
        QCOMPARE(minutes->value(), 29);
        // 23 is the last hour, so one more step has to come round to 0 and not stop there.
        hours->setValue(23);
        QVERIFY(button("hourUpButton"));
        button("hourUpButton")->click();
        QCOMPARE(hours->value(), 0);
        // The digits fit their box.
        QVERIFY(hours->height() >= QFontMetrics(hours->font()).height());
        AppFixture::screenshot(f->root(), QStringLiteral("time-picker"));
    }

    // A busy indicator stands out from what it is drawn on.
    void busyIndicatorShowsOnTheBar_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void busyIndicatorShowsOnTheBar() {
        QFETCH(bool, dark);
        // The theme is set before the screen is built, so its bar and spinner are created under
        // the theme being tested.
        f->root()->applyTheme(dark);
        CurrencyPriceManagementScreen* screen = dollarPrices(*f);
        QVERIFY(screen);
        auto* spinner = screen->findChild<ProgressCircle*>(QStringLiteral("savingIndicator"));
        QVERIFY(spinner);
        // No save is running in this test, so the indicator is shown by hand.
        spinner->show();
        QCoreApplication::processEvents();
        QWidget* bar = spinner->parentWidget();
        // The whole bar is grabbed, not the spinner alone, so that the picture holds the surface
        // the spinner is drawn on.
        const QImage shown = bar->grab().toImage();
        // A pixel just inside the corner stands for the bar's colour, so nothing else may be drawn
        // at that spot.
        const QColor background = shown.pixelColor(2, 2);
        // The spinner's rectangle is moved into the bar's coordinates, the ones the picture was
        // taken in.
        const QRect at(spinner->mapTo(bar, QPoint(0, 0)), spinner->size());
        QVERIFY2(
            strongestContrast(shown, at, background) >= 3.0,
            qPrintable(QStringLiteral("%1 on %2").arg(spinner->color().name(), background.name())));
        f->root()->applyTheme(false);
    }

    // A title that starts with a flag or Latin letters still starts at the leading edge, next
    // to the back arrow.
    void barTitleStartsAtTheLeadingEdge_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Arabic") << "ar";
        QTest::newRow("Turkish") << "tr";
    }
    void barTitleStartsAtTheLeadingEdge() {
        QFETCH(QString, language);
        // The fixture starts in Turkish. The language is changed, and the change awaited, before
        // the screen exists, so its title is built for the right direction.
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(language));
        QCoreApplication::processEvents();
        CurrencyPriceManagementScreen* screen = dollarPrices(*f);
        QVERIFY(screen);
        auto* title = screen->findChild<QLabel*>(QStringLiteral("appBarTitle"));
        // The flag has to come first in the text, or the test would say nothing about titles that
        // begin with one.
        QVERIFY(title && title->text().startsWith(QStringLiteral("🇺🇸")));
        const bool rtl = language == QLatin1String("ar");
        QCOMPARE(title->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // Where the drawn letters are, against the label's own width.
        const QImage shown = title->grab().toImage();
        // The first and last column with a pixel that differs from the background by more than
        // 1.5; fainter edge pixels are not counted as letters.
        const auto [left, right] =
            testing::inkColumns(shown, [](const QColor& pixel, const QColor& background) {
                return contrast(pixel, background) > 1.5;
            });
        QVERIFY(right > left);
        // The columns count picture pixels, while the label's width is in logical ones. At a ratio
        // of 2 a 200 px label is 400 columns wide and the margin of 8 becomes 16.
        const qreal scale = shown.devicePixelRatio();
        const int width = int(title->width() * scale);
        // From right to left the letters have to end within 8 px of the right edge and also begin
        // past the first quarter. In a label 400 wide at ratio 1 that means right at 392 or more
        // and left above 100, so text that fills the label does not pass by chance.
        if (rtl)
            QVERIFY2(width - right <= 8 * scale && left > width / 4,
                     qPrintable(QStringLiteral("%1..%2 of %3").arg(left).arg(right).arg(width)));
        else
            QVERIFY2(left <= 8 * scale,
                     qPrintable(QStringLiteral("%1 of %2").arg(left).arg(width)));
        AppFixture::screenshot(f->root(), QStringLiteral("bar-title-") + language);
    }

    // Enter in the name saves the editor's category, as the dialog's button does; after a
    // refused save the keyboard is back in the name.
    void enterConfirmsTheEditorsCategoryDialog() {
        QVERIFY(openers().value(QStringLiteral("editor category dialog"))(*f));
        QApplication::setActiveWindow(f->root());
        QLineEdit* name = nullptr;
        QTRY_VERIFY(
            (name = f->root()->findChild<QLineEdit*>(QStringLiteral("categoryNameField"))) &&
            name->hasFocus());
        // Set before anything is typed, so the first save is the one the server refuses.
        f->server.injectFault("POST", QStringLiteral("/categories"),
                              devserver::Fault::withStatus(422));
        QTest::keyClicks(name, QStringLiteral("Tatlar"));
        // Return is the key of the main block and Enter that of the number pad. Qt tells them
        // apart, so the first save uses one and the second the other.
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_COMPARE(f->server.requests("POST", QStringLiteral("/categories")).size(), size_t(1));
        // The button being enabled again is taken as the sign that the refused save has ended.
        // Only then does it make sense to ask whether the dialog is still open and where the
        // keyboard is.
        QTRY_VERIFY(f->root()->findChild<QAbstractButton*>(QStringLiteral("saveButton")));
        QTRY_VERIFY(
            f->root()->findChild<QAbstractButton*>(QStringLiteral("saveButton"))->isEnabled());
        QVERIFY(Overlay::top(f->root()));
        QTRY_VERIFY(name->hasFocus());
        QTest::keyClick(name, Qt::Key_Enter);
        // A second request shows that the dialog takes Enter again after a refusal; what the
        // server answers to it is not examined.
        QTRY_COMPARE(f->server.requests("POST", QStringLiteral("/categories")).size(), size_t(2));
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ScreenConventionsTest)
#include "tst_screen_conventions.moc"

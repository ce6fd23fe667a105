// Draws menu management (its tabs, the product sheet, delete-all and the bulk price dialog),
// the bulk price page and the template page with its sheet and category choice in a
// left-to-right and a right-to-left language with the seeded menu and templates (PNG files
// when DAVAVI_SCREENSHOT_DIR is set), and checks that no text is laid out off the window.

#include <QtTest>

#include "data_rows.h"
#include "features/admin/menu/presentation/menu_forms.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "features/admin/menu/presentation/menu_products_tab.h"
#include "features/menu/presentation/bulk_price_screen.h"
#include "features/menu/presentation/template_menu_body.h"
#include "features/menu/presentation/template_menu_screen.h"
#include "menu_test_support.h"
#include "render_checks.h"
#include "ui/bottom_sheet.h"
#include "ui/network_image.h"

using namespace menutest;

// Walks one signed-in administrator through the menu pages for each language row and takes a
// picture at each stop. A single test body drives three pages in turn: menu management, bulk
// prices and templates. Each is pushed on the router, waited for until its loading ends, and
// popped before the next one. The fixture in f holds the window that shot() and checkInside() work
// on, so it must exist before either is called. Dialogs and sheets are looked up from the
// fixture's root, which is why closeOverlays() has to run between steps: a leftover one would be
// found by the next lookup.
class TestMenuRender : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    void shot(const QString& name, const QString& language) { testing::shot(*f, name, language); }

    void checkInside(QWidget* within) { testing::checkInside(*f, within); }

    // Dialogs are closed one after another until current() finds none, so stacked ones go too. The
    // sheets come from findChildren() as a finished list, so closing one does not disturb the
    // loop. Events posted by the closing are then handled before the caller goes on.
    void closeOverlays() {
        while (AppDialog* dialog = AppDialog::current(f->root())) dialog->close();
        for (BottomSheet* sheet : f->root()->findChildren<BottomSheet*>()) sheet->close();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void screens_data() { testing::addLanguageRows(); }
    void screens() {
        QFETCH(QString, language);
        f = std::make_unique<AppFixture>(language);
        f->signIn(QStringLiteral("admin"));
        // Arabic is the right-to-left row; any other language is expected to lay out left to
        // right.
        const Qt::LayoutDirection direction =
            language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight;

        auto* menu = pushPage<MenuManagementScreen>(*f);
        QTRY_VERIFY(!menu->isLoading());
        QCOMPARE(menu->layoutDirection(), direction);
        shot(QStringLiteral("menu-categories"), language);
        checkInside(menu);
        menu->selectTab(MenuManagementScreen::productsTab);
        QTRY_VERIFY(!labelTexts(menu->productsView(), "productName").isEmpty());
        shot(QStringLiteral("menu-products"), language);
        checkInside(menu);
        QVERIFY(click(menu->productsView(), "editProductButton"));
        QTRY_VERIFY(f->root()->findChild<MenuProductForm*>());
        // The stored photo is in.
        QTRY_VERIFY(f->root()
                        ->findChild<MenuProductForm*>()
                        ->findChild<QWidget*>("photoPicture")
                        ->isVisible());
        shot(QStringLiteral("menu-product-sheet"), language);
        checkInside(f->root()->findChild<MenuProductForm*>());
        closeOverlays();
        QVERIFY(click(menu, "deleteAllButton"));
        shot(QStringLiteral("menu-delete-all"), language);
        closeOverlays();
        QVERIFY(click(menu, "bulkPriceButton"));
        shot(QStringLiteral("menu-bulk-dialog"), language);
        checkInside(AppDialog::current(f->root()));
        closeOverlays();
        menu->selectTab(MenuManagementScreen::templatesTab);
        QTRY_VERIFY(!menu->templatesView()->isLoading());
        shot(QStringLiteral("menu-templates-tab"), language);
        AppRouter::router()->pop();

        auto* bulk = pushPage<BulkPriceScreen>(*f);
        QTRY_VERIFY(!bulk->isLoading());
        // A price cut, within the -50 to 100 range that the bulk price route accepts.
        bulk->setPercentage(-20);
        shot(QStringLiteral("bulk-price-screen"), language);
        checkInside(bulk);
        AppRouter::router()->pop();

        auto* templates = pushPage<TemplateMenuScreen>(*f);
        QTRY_VERIFY(!templates->body()->isLoading());
        shot(QStringLiteral("template-page"), language);
        checkInside(templates);
        // The card is found by its template's name, not by its position. If no card matches,
        // nothing is clicked and the sheet check after the loop fails. The click is aimed near the
        // card's corner, where mouseClick() would otherwise take the centre.
        for (QWidget* card : visible<QWidget>(templates, "templateCategoryCard")) {
            if (labelText(card, "templateCategoryName") == QStringLiteral("Gurme Burgerler"))
                QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
        }
        QVERIFY(f->root()->findChild<BottomSheet*>());
        shot(QStringLiteral("template-sheet"), language);
        checkInside(f->root()->findChild<BottomSheet*>());
        QVERIFY(click(f->root()->findChild<BottomSheet*>(), "addProductButton"));
        QTRY_VERIFY(AppDialog::current(f->root()));
        shot(QStringLiteral("template-category-choice"), language);
        closeOverlays();
        // Reached only when the row passed, because a failed check returns early. The fixture is
        // then replaced at the start of the next row.
        f.reset();
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMenuRender)
#include "tst_menu_render.moc"

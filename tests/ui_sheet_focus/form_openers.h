/*
 * Keeps a table from a form's name to a function that brings that form up in a given fixture. Most
 * entries sign in, put up the root, push a screen and wait for it to load, then click the button
 * that opens the form; the others call a show function directly or go to a route. The order
 * matters, because a button can be clicked only once its screen is loaded and the right tab is
 * showing. A false result means that a step could not be carried out.
 */
#pragma once

// The sheets and dialogs of the screens, each opened as a person opens it, for the tests that
// walk them all.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QTest>

#include <functional>

#include "app_fixture.h"
#include "core/json/json.h"
#include "features/admin/app_settings/presentation/language_bottom_sheet.h"
#include "features/admin/menu/presentation/menu_bulk_price_dialog.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "features/admin/qr/presentation/qr_codes_screen.h"
#include "features/admin/restaurant/presentation/staff_form_sheet.h"
#include "features/admin/restaurant/presentation/staff_management_screen.h"
#include "features/admin/restaurant/presentation/time_picker_dialog.h"
#include "features/editor/presentation/screens/editor_home_screen.h"
#include "features/menu/presentation/bulk_price_screen.h"
#include "main.h"
#include "router.h"

namespace testing {

// Searches all descendants, not just direct children, and clicks the first match that is both
// visible and enabled. Several buttons may share a name, so hidden or disabled ones are passed
// over. True means that a click was made, not that a form appeared.
inline bool press(QWidget* within, const QString& name) {
    const auto buttons = within->findChildren<QAbstractButton*>(name);
    for (QAbstractButton* button : buttons) {
        if (button->isVisible() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

// Waits up to five seconds for loading to end and ignores the outcome, so a screen that is still
// loading is returned too. Screen needs a default constructor and isLoading().
template <typename Screen>
Screen* pushed() {
    auto* screen = new Screen;
    AppRouter::router()->push(screen);
    (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
    // Delivers events still queued when loading ended, before the caller looks for buttons.
    QCoreApplication::processEvents();
    return screen;
}

// Opens one form over the screen it belongs to.
using Opener = std::function<bool(AppFixture&)>;

// The table is built on the first call and shared afterwards. QMap sorts by key, so a walk goes in
// name order, not in the order written here.
inline const QMap<QString, Opener>& openers() {
    static const QMap<QString, Opener> table{
        {QStringLiteral("menu category sheet"),
         [](AppFixture& f) {
             f.signIn(QStringLiteral("admin"));
             f.root();
             auto* screen = pushed<MenuManagementScreen>();
             screen->selectTab(MenuManagementScreen::categoriesTab);
             (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
             // The product entry presses a button of this same name, so the tab selected
             // beforehand decides which form is asked for.
             return press(screen, QStringLiteral("addFloatingButton"));
         }},
        {QStringLiteral("menu product sheet"),
         [](AppFixture& f) {
             f.signIn(QStringLiteral("admin"));
             f.root();
             auto* screen = pushed<MenuManagementScreen>();
             screen->selectTab(MenuManagementScreen::productsTab);
             (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
             return press(screen, QStringLiteral("addFloatingButton"));
         }},
        {QStringLiteral("staff form"),
         [](AppFixture& f) {
             f.signIn(QStringLiteral("admin"));
             f.root();
             return press(pushed<StaffManagementScreen>(), QStringLiteral("newStaffButton"));
         }},
        {QStringLiteral("QR form"),
         [](AppFixture& f) {
             f.signIn(QStringLiteral("admin"));
             f.root();
             return press(pushed<QrCodesScreen>(), QStringLiteral("addQrButton"));
         }},
        {QStringLiteral("editor category dialog"),
         [](AppFixture& f) {
             f.signIn(QStringLiteral("editor"));
             auto* screen = qobject_cast<EditorHomeScreen*>(f.go(QStringLiteral("/editor")));
             // The cast gives null when the route yields some other widget, and the entry then
             // reports failure instead of dereferencing it.
             if (!screen) return false;
             (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
             return press(screen, QStringLiteral("addButton"));
         }},
        {QStringLiteral("editor product dialog"),
         [](AppFixture& f) {
             f.signIn(QStringLiteral("editor"));
             auto* screen = qobject_cast<EditorHomeScreen*>(f.go(QStringLiteral("/editor")));
             if (!screen) return false;
             (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
             // Must come before the press, since the category entry clicks the same button name
             // without changing tab.
             screen->selectTab(1);
             QCoreApplication::processEvents();
             return press(screen, QStringLiteral("addButton"));
         }},
        {QStringLiteral("bulk price screen"),
         [](AppFixture& f) {
             f.signIn(QStringLiteral("admin"));
             f.root();
             pushed<BulkPriceScreen>();
             return true;
         }},
        {QStringLiteral("language sheet"),
         [](AppFixture& f) { return showLanguageBottomSheet(f.root()) != nullptr; }},
        {QStringLiteral("time picker"),
         [](AppFixture& f) {
             pickTime24(f.root(), 9, 30);
             return true;
         }},
        {QStringLiteral("bulk price confirmation"),
         [](AppFixture& f) {
             f.signIn(QStringLiteral("admin"));
             f.root();
             auto* screen = pushed<BulkPriceScreen>();
             // The quick button goes first, and if it can't be pressed the update is not tried. No
             // events are processed in between, so the update button must be visible and enabled
             // as soon as the first click returns.
             return press(screen, QStringLiteral("quickButton")) &&
                    press(screen, QStringLiteral("updatePricesButton"));
         }},
        {QStringLiteral("delete all confirmation"),
         [](AppFixture& f) {
             f.signIn(QStringLiteral("admin"));
             f.root();
             auto* screen = pushed<MenuManagementScreen>();
             screen->selectTab(MenuManagementScreen::categoriesTab);
             (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
             return press(screen, QStringLiteral("deleteAllButton"));
         }},
        {QStringLiteral("bulk price dialog"),
         [](AppFixture& f) {
             showBulkPriceDialog(f.root(), Json::array());
             return true;
         }},
    };
    return table;
}

}  // namespace testing

/*
 * Keeps a table that maps the name of a form to a function opening it. Such a function typically
 * signs in, pushes the screen the form belongs to, waits for it to load and presses the button a
 * person would press; a few call the function that shows the form directly. openLayer() is the way
 * in for a test: it activates the window, runs the function for a name and waits for the overlay
 * to appear.
 */
#pragma once

// The sheets and dialogs of the screens, each opened as a person opens it, for the tests that
// walk them all.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMap>
#include <QPointer>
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
#include "router/app_router.h"
#include "ui/overlay.h"

namespace testing {

// Several buttons may share an object name, for example on different tabs, so the first one that
// is visible and enabled is taken. click() runs the connected slots before it returns; false means
// that nothing was pressed.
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

// Screen needs a constructor without arguments and an isLoading(). The wait ends after five
// seconds at the latest and its outcome is dropped, so the screen is returned even if it is still
// loading.
template <typename Screen>
Screen* pushed() {
    auto* screen = new Screen;
    AppRouter::router()->push(screen);
    (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
    QCoreApplication::processEvents();
    return screen;
}

// The admin's menu screen, on `tab` once its list has loaded.
inline MenuManagementScreen* menuOn(AppFixture& f, MenuManagementScreen::Tab tab) {
    f.signIn(QStringLiteral("admin"));
    f.root();
    auto* screen = pushed<MenuManagementScreen>();
    // Selecting a tab may start a load of its own, so the wait in pushed() is not enough and is
    // repeated after this.
    screen->selectTab(tab);
    (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
    return screen;
}

// The editor's home, loaded; null when signing in as the editor did not lead there.
inline EditorHomeScreen* editorHome(AppFixture& f) {
    f.signIn(QStringLiteral("editor"));
    auto* screen = qobject_cast<EditorHomeScreen*>(f.go(QStringLiteral("/editor")));
    if (screen) (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
    return screen;
}

// Opens one form over the screen it belongs to.
using Opener = std::function<bool(AppFixture&)>;

// Built at the first call and then shared. A QMap is sorted by key, so a walk over it follows the
// alphabet and not the order written here. An opener's true means that its steps were carried out,
// not that a layer is up; openLayer() checks that.
inline const QMap<QString, Opener>& openers() {
    static const QMap<QString, Opener> table{
        {QStringLiteral("menu category sheet"),
         [](AppFixture& f) {
             return press(menuOn(f, MenuManagementScreen::categoriesTab),
                          QStringLiteral("addFloatingButton"));
         }},
        {QStringLiteral("menu product sheet"),
         [](AppFixture& f) {
             return press(menuOn(f, MenuManagementScreen::productsTab),
                          QStringLiteral("addFloatingButton"));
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
             auto* screen = editorHome(f);
             return screen && press(screen, QStringLiteral("addButton"));
         }},
        {QStringLiteral("editor product dialog"),
         [](AppFixture& f) {
             auto* screen = editorHome(f);
             if (!screen) return false;
             // The tab is changed first and events are processed, so that press() finds the add
             // button of this tab and not that of the tab before it.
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
             // The result is not used; whether the picker came up shows only when an overlay is
             // looked for.
             pickTime24(f.root(), 9, 30);
             return true;
         }},
        {QStringLiteral("bulk price confirmation"),
         [](AppFixture& f) {
             f.signIn(QStringLiteral("admin"));
             f.root();
             auto* screen = pushed<BulkPriceScreen>();
             // The order matters: a quick choice is pressed before the update is asked for, and if
             // it cannot be pressed the second button is not tried.
             return press(screen, QStringLiteral("quickButton")) &&
                    press(screen, QStringLiteral("updatePricesButton"));
         }},
        {QStringLiteral("delete all confirmation"),
         [](AppFixture& f) {
             return press(menuOn(f, MenuManagementScreen::categoriesTab),
                          QStringLiteral("deleteAllButton"));
         }},
        {QStringLiteral("bulk price dialog"),
         [](AppFixture& f) {
             showBulkPriceDialog(f.root(), Json::array());
             return true;
         }},
    };
    return table;
}

// Opens `form` in the active window as a person does and waits for its layer; the layer, or
// null when the form or its layer did not come.
inline QPointer<Overlay> openLayer(AppFixture& f, const QString& form) {
    // The form must be a key of openers(): for another name value() returns an empty function, and
    // calling it throws std::bad_function_call. The result is a QPointer, so a caller can see the
    // layer turn null once it is destroyed.
    DAVaviApp* root = f.root();
    QApplication::setActiveWindow(root);
    if (!QTest::qWaitForWindowActive(root) || !openers().value(form)(f)) return nullptr;
    Overlay* layer = nullptr;
    // Each poll stores the topmost overlay in layer, so when the wait succeeds it already holds
    // the one that ended it.
    if (!QTest::qWaitFor([&] { return (layer = Overlay::top(root)) != nullptr; })) return nullptr;
    return layer;
}

// A widget's class and name, for the message of a check that found the wrong one.
inline QString describe(const QWidget* w) {
    // A button named addButton gives "QPushButton addButton"; a null widget is allowed and gives
    // "nothing".
    return w ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                   w->objectName()
             : QStringLiteral("nothing");
}

}  // namespace testing

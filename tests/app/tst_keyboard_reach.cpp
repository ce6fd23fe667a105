// The tasks of every role by keyboard alone, on the real widgets: the waiter's table cards
// taken by Tab, Enter and Space and walked by the arrow keys (left to right and right to
// left), a deletion's confirmation that Enter does not confirm, Escape on every page the
// settings menu opens, the keyboard back on the control that opened a page, a sheet or a
// dialog, or on its neighbour after a reload, Tab in the order of the eye, and Find.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <utility>

#include "app_fixture.h"
#include "core/json/json.h"
#include "features/admin/app_settings/presentation/about_screen.h"
#include "features/admin/app_settings/presentation/account_deletion_screen.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/admin/home/presentation/admin_settings_tab.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "features/admin/qr/presentation/qr_codes_screen.h"
#include "features/admin/restaurant/presentation/reports_screen.h"
#include "features/admin/restaurant/presentation/staff_management_screen.h"
#include "features/admin/restaurant/presentation/working_hours_screen.h"
#include "features/admin/translations/presentation/language_settings_screen.h"
#include "features/editor/presentation/screens/editor_home_screen.h"
#include "features/editor/presentation/widgets/editor_card_parts.h"
#include "features/kitchen/presentation/screens/kitchen_home_screen.h"
#include "features/kitchen/presentation/widgets/kitchen_order_card.h"
#include "features/waiter/presentation/screens/waiter_home_screen.h"
#include "features/waiter/presentation/widgets/waiter_product_picker.h"
#include "features/waiter/presentation/widgets/waiter_table_sheet.h"
#include "finders.h"
#include "form_openers.h"
#include "main.h"
#include "pages.h"
#include "photo_pick.h"
#include "router/app_router.h"
#include "ui/auth_text_field.h"
#include "ui/bottom_sheet.h"
#include "ui/dialog.h"
#include "ui/image_cropper.h"
#include "ui/overlay.h"

namespace {

using testing::describe;
using testing::press;

QWidget* focused() {
    return QApplication::focusWidget();
}

QString labelText(QWidget* within, const char* name) {
    auto* label = within->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

QString focusedName() {
    return describe(focused());
}

// Tab from where the keyboard is until it reaches a control that `wanted` accepts, at most
// `steps` times; that control, or null.
QWidget* tabTo(const std::function<bool(QWidget*)>& wanted, int steps = 80) {
    for (int i = 0; i < steps; ++i) {
        if (focused() && wanted(focused())) return focused();
        if (!focused()) return nullptr;
        QTest::keyClick(focused(), Qt::Key_Tab);
    }
    return focused() && wanted(focused()) ? focused() : nullptr;
}

// Every DELETE the backend had, and the account's confirmed deletion.
int deletions(const devserver::DevServer& server) {
    int count = 0;
    for (const auto& request : server.requests()) {
        if (request.method == "DELETE" ||
            (request.method == "POST" &&
             request.path.startsWith(QLatin1String("/account/confirm"))))
            ++count;
    }
    return count;
}

WaiterHomeScreen* waiterHome(AppFixture& f) {
    f.signIn(QStringLiteral("waiter"));
    auto* screen = qobject_cast<WaiterHomeScreen*>(f.go(QStringLiteral("/waiter")));
    if (screen) (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
    QCoreApplication::processEvents();
    return screen;
}

AdminHomeScreen* adminHome(AppFixture& f) {
    f.signIn(QStringLiteral("admin"));
    auto* screen = qobject_cast<AdminHomeScreen*>(f.go(QStringLiteral("/admin")));
    if (screen)
        (void)QTest::qWaitFor([screen] {
            return !screen->findChildren<QWidget*>(QStringLiteral("tablesView")).isEmpty();
        });
    QCoreApplication::processEvents();
    return screen;
}

// The shown table card of the table at `index` of the waiter's grid.
QWidget* tableCard(WaiterHomeScreen* screen, int index) {
    const QList<Json> tables = screen->_filteredTables();
    if (index >= tables.size()) return nullptr;
    const qint64 id = json::integer(tables[index], "id").value_or(-1);
    for (QWidget* card : screen->findChildren<QWidget*>(QStringLiteral("tableCard")))
        if (card->isVisible() && card->property("tableId").toLongLong() == id) return card;
    return nullptr;
}

int tableIndex(WaiterHomeScreen* screen, QWidget* card) {
    const QList<Json> tables = screen->_filteredTables();
    for (int i = 0; i < tables.size(); ++i)
        if (card &&
            json::integer(tables[i], "id").value_or(-1) == card->property("tableId").toLongLong())
            return i;
    return -1;
}

QAbstractButton* settingsEntry(QWidget* within, const QString& key) {
    for (auto* item : within->findChildren<QAbstractButton*>(QStringLiteral("settingsItemButton")))
        if (item->isVisible() && item->property("settingsKey").toString() == key) return item;
    return nullptr;
}

bool chooseFromCardMenu(QWidget* within, const QString& buttonName) {
    for (auto* button : within->findChildren<CardMenuButton*>(buttonName)) {
        if (!button->isVisible() || !button->cardMenu()) continue;
        if (auto* action =
                button->cardMenu()->findChild<QAction*>(QStringLiteral("deleteAction"))) {
            action->trigger();
            return true;
        }
    }
    return false;
}

template <typename Screen>
Screen* loadedAboveHome(AppFixture& f) {
    auto* screen = testing::openAboveHome<Screen>(f);
    (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
    QCoreApplication::processEvents();
    return screen;
}

using Opener = std::function<bool(AppFixture&)>;

// A screen with the control that opens a layer, each opened as a person opens it.
struct LayerOpener {
    Opener screen;
    // The opener's object name; the first shown, enabled one is pressed.
    QString control;
};

Opener adminTabOpener(int tab) {
    return [tab](AppFixture& f) {
        AdminHomeScreen* home = adminHome(f);
        if (!home) return false;
        home->selectTab(tab);
        QCoreApplication::processEvents();
        return true;
    };
}

template <typename Screen>
Opener settingsPage() {
    return [](AppFixture& f) { return loadedAboveHome<Screen>(f) != nullptr; };
}

const QMap<QString, LayerOpener>& layerOpeners() {
    static const QMap<QString, LayerOpener> table{
        {QStringLiteral("Yeni Masa"),
         {adminTabOpener(AdminHomeScreen::tablesTab), QStringLiteral("addSingleButton")}},
        {QStringLiteral("bulk tables"),
         {adminTabOpener(AdminHomeScreen::tablesTab), QStringLiteral("addBulkButton")}},
        {QStringLiteral("table deletion"),
         {adminTabOpener(AdminHomeScreen::tablesTab), QStringLiteral("deleteTableButton")}},
        {QStringLiteral("table edit"),
         {adminTabOpener(AdminHomeScreen::tablesTab), QStringLiteral("editTableButton")}},
        {QStringLiteral("order sheet"),
         {adminTabOpener(AdminHomeScreen::ordersTab), QStringLiteral("orderCard")}},
        {QStringLiteral("staff form"),
         {settingsPage<StaffManagementScreen>(), QStringLiteral("newStaffButton")}},
        {QStringLiteral("staff deletion"),
         {settingsPage<StaffManagementScreen>(), QStringLiteral("deleteStaffButton")}},
        {QStringLiteral("QR form"), {settingsPage<QrCodesScreen>(), QStringLiteral("addQrButton")}},
        {QStringLiteral("QR deletion"),
         {settingsPage<QrCodesScreen>(), QStringLiteral("deleteQrButton")}},
        {QStringLiteral("translation deletion"),
         {settingsPage<LanguageSettingsScreen>(), QStringLiteral("deleteButton")}},
        {QStringLiteral("menu category sheet"),
         {[](AppFixture& f) {
              return testing::menuOn(f, MenuManagementScreen::categoriesTab) != nullptr;
          },
          QStringLiteral("addFloatingButton")}},
        {QStringLiteral("editor category dialog"),
         {[](AppFixture& f) { return testing::editorHome(f) != nullptr; },
          QStringLiteral("addButton")}},
        {QStringLiteral("waiter table sheet"),
         {[](AppFixture& f) { return waiterHome(f) != nullptr; }, QStringLiteral("tableCard")}},
    };
    return table;
}

// Presses the named button on the given tab of menu management.
Opener pressOnMenu(MenuManagementScreen::Tab tab, QString button) {
    return [tab, button](AppFixture& f) { return press(testing::menuOn(f, tab), button); };
}

// The confirmations before a deletion, each opened as a person opens it.
const QMap<QString, Opener>& deletionOpeners() {
    static const QMap<QString, Opener> table{
        {QStringLiteral("table"),
         [](AppFixture& f) {
             AdminHomeScreen* home = adminHome(f);
             if (!home) return false;
             home->selectTab(AdminHomeScreen::tablesTab);
             QCoreApplication::processEvents();
             return press(home, QStringLiteral("deleteTableButton"));
         }},
        {QStringLiteral("table category"),
         [](AppFixture& f) {
             AdminHomeScreen* home = adminHome(f);
             if (!home) return false;
             home->selectTab(AdminHomeScreen::tablesTab);
             auto* tabs = home->findChild<QTabBar*>(QStringLiteral("tablesTabBar"));
             if (!tabs) return false;
             tabs->setCurrentIndex(1);
             QCoreApplication::processEvents();
             return press(home, QStringLiteral("deleteCategoryButton"));
         }},
        {QStringLiteral("all categories"),
         pressOnMenu(MenuManagementScreen::categoriesTab, QStringLiteral("deleteAllButton"))},
        {QStringLiteral("all products"),
         pressOnMenu(MenuManagementScreen::productsTab, QStringLiteral("deleteAllButton"))},
        {QStringLiteral("menu management's category"),
         pressOnMenu(MenuManagementScreen::categoriesTab, QStringLiteral("deleteCategoryButton"))},
        {QStringLiteral("menu management's product"),
         pressOnMenu(MenuManagementScreen::productsTab, QStringLiteral("deleteProductButton"))},
        {QStringLiteral("editor's category"),
         [](AppFixture& f) {
             EditorHomeScreen* screen = testing::editorHome(f);
             return screen && chooseFromCardMenu(screen, QStringLiteral("categoryMenuButton"));
         }},
        {QStringLiteral("editor's product"),
         [](AppFixture& f) {
             EditorHomeScreen* screen = testing::editorHome(f);
             if (!screen) return false;
             screen->selectTab(1);
             QCoreApplication::processEvents();
             return chooseFromCardMenu(screen, QStringLiteral("productMenuButton"));
         }},
        {QStringLiteral("staff member"),
         [](AppFixture& f) {
             return press(loadedAboveHome<StaffManagementScreen>(f),
                          QStringLiteral("deleteStaffButton"));
         }},
        {QStringLiteral("QR menu"),
         [](AppFixture& f) {
             return press(loadedAboveHome<QrCodesScreen>(f), QStringLiteral("deleteQrButton"));
         }},
        {QStringLiteral("menu translation"),
         [](AppFixture& f) {
             return press(loadedAboveHome<LanguageSettingsScreen>(f),
                          QStringLiteral("deleteButton"));
         }},
        {QStringLiteral("account"),
         [](AppFixture& f) {
             auto* screen = testing::openAboveHome<AccountDeletionScreen>(f);
             if (!press(screen, QStringLiteral("sendCodeButton")) ||
                 !QTest::qWaitFor([screen] { return screen->codeSent() && !screen->isLoading(); }))
                 return false;
             screen->findChild<QLineEdit*>(QStringLiteral("codeField"))
                 ->setText(QStringLiteral("123456"));
             return press(screen, QStringLiteral("deleteAccountButton"));
         }},
    };
    return table;
}

}  // namespace

class KeyboardReachTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    void start(const QString& language) {
        f = std::make_unique<AppFixture>(language);
        QApplication::setActiveWindow(f->root());
        QVERIFY(QTest::qWaitForWindowActive(f->root()));
    }

    // The rows of a test run for each of `roles` in Turkish and Arabic ("admin, tr").
    static void addRolesInLanguages(std::initializer_list<const char*> roles) {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("role");
        for (const char* language : {"tr", "ar"})
            for (const char* role : roles)
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2").arg(QLatin1String(role), QLatin1String(language))))
                    << QString::fromLatin1(language) << QString::fromLatin1(role);
    }
    // Starts in the row's language, signed in as its role, on that role's home; the home, or
    // null.
    QWidget* startAtHome() {
        QFETCH(QString, language);
        QFETCH(QString, role);
        start(language);
        f->signIn(role);
        return f->go(QLatin1Char('/') + role);
    }

    // Starts in `language` and opens the administrator's settings entry `key` by Enter: the
    // home and the entry, the entry null when the home or the entry is not there.
    std::pair<AdminHomeScreen*, QAbstractButton*> enterSettingsEntry(const QString& language,
                                                                     const QString& key) {
        start(language);
        AdminHomeScreen* home = adminHome(*f);
        if (!home) return {nullptr, nullptr};
        home->selectTab(AdminHomeScreen::settingsTab);
        QCoreApplication::processEvents();
        QAbstractButton* entry = settingsEntry(home, key);
        if (!entry) return {home, nullptr};
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Return);
        return {home, entry};
    }

    // Opens the row's deletion confirmation; its dialog, with the keyboard in it.
    AppDialog* openDeletion() {
        QFETCH(QString, deletion);
        start(QStringLiteral("tr"));
        if (!deletionOpeners().value(deletion)(*f)) return nullptr;
        AppDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = AppDialog::current(f->root())) != nullptr; }))
            return nullptr;
        (void)QTest::qWaitFor(
            [&] { return focused() && (focused() == dialog || dialog->isAncestorOf(focused())); });
        return dialog;
    }

private Q_SLOTS:
    void initTestCase() { testing::registerFileSelector(); }
    void cleanup() { f.reset(); }

    // A page longer than the window scrolls by keyboard: its pane is a Tab stop and takes
    // End, Home, Page Down and Space; a control the keyboard reaches below the fold comes
    // into view.
    void aLongPageScrollsByKeyboard_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("window");
        for (const char* language : {"tr", "ar"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, About, small").arg(language)))
                << QString::fromLatin1(language) << "about" << QSize(480, 360);
            QTest::newRow(qPrintable(QStringLiteral("%1, reports, 1280x720").arg(language)))
                << QString::fromLatin1(language) << "reports" << QSize(1280, 720);
        }
    }
    void aLongPageScrollsByKeyboard() {
        QFETCH(QString, language);
        QFETCH(QString, page);
        QFETCH(QSize, window);
        start(language);
        f->root()->resize(window);
        QWidget* screen = page == QLatin1String("about")
                              ? static_cast<QWidget*>(testing::openAboveHome<AboutScreen>(*f))
                              : static_cast<QWidget*>(loadedAboveHome<ReportsScreen>(*f));
        QVERIFY(screen);
        QScrollArea* pane = nullptr;
        QTRY_VERIFY([&] {
            for (QScrollArea* area : screen->findChildren<QScrollArea*>())
                if (area->isVisible() && (area->focusPolicy() & Qt::TabFocus)) pane = area;
            return pane != nullptr;
        }());
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(pane);
        QVERIFY2(reading && !reading->text(QAccessible::Name).isEmpty(),
                 qPrintable(describe(pane)));
        QScrollBar* bar = pane->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QVERIFY(tabTo([pane](QWidget* w) { return w == pane; }, 60));
        QTest::keyClick(pane, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(pane, Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(pane, Qt::Key_PageDown);
        const int paged = bar->value();
        QVERIFY(paged > 0);
        QTest::keyClick(pane, Qt::Key_Space);
        QVERIFY(bar->value() > paged || bar->value() == bar->maximum());
        QTest::keyClick(pane, Qt::Key_Down);
        QTest::keyClick(pane, Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
        // Every control Tab reaches in the pane is in view when it has the keyboard.
        const QRect shown = pane->viewport()->rect();
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QWidget* now = focused();
            QVERIFY(now);
            if (now == pane) break;
            if (!pane->widget()->isAncestorOf(now)) continue;
            const QRect at(now->mapTo(pane->viewport(), QPoint(0, 0)), now->size());
            QVERIFY2(shown.intersects(at), qPrintable(describe(now)));
        }
    }

    // The time picker by keyboard: the hour, Tab, the minute, Enter; Escape goes back to the
    // time that opened it.
    void theTimePickerByKeyboard_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("tr") << "tr";
        QTest::newRow("ar") << "ar";
    }
    void theTimePickerByKeyboard() {
        QFETCH(QString, language);
        start(language);
        QWidget* screen = loadedAboveHome<WorkingHoursScreen>(*f);
        QVERIFY(screen);
        QAbstractButton* toggle = nullptr;
        QTRY_VERIFY((toggle = testing::visibleOne<QAbstractButton>(screen, "customSwitch")));
        if (!toggle->isChecked()) toggle->click();
        QPushButton* time = nullptr;
        QTRY_VERIFY((time = testing::visibleOne<QPushButton>(screen, "closeTimeButton")) &&
                    time->isEnabled());
        time->setFocus(Qt::TabFocusReason);
        QTest::keyClick(time, Qt::Key_Space);
        QPointer<Overlay> picker;
        QTRY_VERIFY((picker = Overlay::top(f->root())));
        auto* hour = picker->findChild<QSpinBox*>(QStringLiteral("hourSpinBox"));
        auto* minute = picker->findChild<QSpinBox*>(QStringLiteral("minuteSpinBox"));
        QVERIFY(hour && minute);
        QTRY_COMPARE(focused(), static_cast<QWidget*>(hour));
        QTest::keyClicks(focused(), QStringLiteral("09"));
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), static_cast<QWidget*>(minute));
        QTest::keyClicks(focused(), QStringLiteral("30"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_VERIFY(!picker || picker->isClosed());
        QTRY_COMPARE(time->text(), QStringLiteral("09:30"));
        QTRY_COMPARE(focused(), static_cast<QWidget*>(time));
        // Escape closes the picker alone, and the keyboard is on the time again.
        QTest::keyClick(time, Qt::Key_Space);
        QTRY_VERIFY((picker = Overlay::top(f->root())));
        QTRY_VERIFY(focused() && picker->isAncestorOf(focused()));
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_VERIFY(!picker || picker->isClosed());
        QCOMPARE(AppRouter::router()->currentPage(), screen);
        QTRY_COMPARE(focused(), static_cast<QWidget*>(time));
    }

    // A home opened after sign-in starts with the keyboard on a control that says what it
    // is, from which Tab goes on; not on the page's holder.
    void aHomeStartsOnANamedControl_data() {
        addRolesInLanguages({"admin", "waiter", "kitchen", "editor"});
    }
    void aHomeStartsOnANamedControl() {
        QWidget* screen = startAtHome();
        QVERIFY(screen);
        const auto named = [] {
            QAccessibleInterface* reading =
                focused() ? QAccessible::queryAccessibleInterface(focused()) : nullptr;
            return reading && !reading->text(QAccessible::Name).trimmed().isEmpty();
        };
        QTRY_VERIFY2(focused() && focused() != screen && named(), qPrintable(focusedName()));
        QWidget* first = focused();
        QTest::keyClick(first, Qt::Key_Tab);
        QTRY_VERIFY2(focused() && focused() != first && focused() != screen,
                     qPrintable(focusedName()));
        // The window comes back to its page after another window (a keyring's prompt) had
        // the keyboard: the keyboard goes on to a named control again.
        screen->setFocus(Qt::ActiveWindowFocusReason);
        QTRY_VERIFY2(focused() && focused() != screen && named(), qPrintable(focusedName()));
    }

    // After the language is switched from its sheet, the keyboard is on the language entry
    // of the settings menu again, in the new language.
    void theLanguageSwitchKeepsItsEntry_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("tr to ar") << "tr"
                                  << "ar";
        QTest::newRow("ar to tr") << "ar"
                                  << "tr";
    }
    void theLanguageSwitchKeepsItsEntry() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QAbstractButton* entry = enterSettingsEntry(from, QStringLiteral("language")).second;
        QVERIFY(entry);
        QPointer<Overlay> sheet;
        QTRY_VERIFY((sheet = Overlay::top(f->root())));
        QWidget* row = nullptr;
        QTRY_VERIFY([&] {
            for (QWidget* w : sheet->findChildren<QWidget*>(QStringLiteral("languageRow")))
                if (w->property("code").toString() == to)
                    row = w->findChild<QWidget*>(QStringLiteral("languageRowFrame"));
            return row && row->isVisible();
        }());
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Space);
        QTRY_VERIFY(!sheet || sheet->isClosed());
        QTRY_COMPARE(f->root()->layoutDirection(),
                     to == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        QTRY_VERIFY2(
            focused() && focused()->property("settingsKey").toString() == QLatin1String("language"),
            qPrintable(focusedName()));
    }

    // The photo path by keyboard alone: Space on "Resim Ekle", the file dialog (answered in
    // advance), the crop step with the keyboard on its frame (- and the arrows work on it,
    // Tab stays in it), Enter applies, Escape ends the crop step alone; the keyboard is back
    // on the photo area of the form.
    void thePhotoPathWorksByKeyboard_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        for (const char* language : {"tr", "ar"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, Enter applies").arg(language)))
                << QString::fromLatin1(language) << int(Qt::Key_Return);
            QTest::newRow(qPrintable(QStringLiteral("%1, Escape cancels").arg(language)))
                << QString::fromLatin1(language) << int(Qt::Key_Escape);
        }
    }
    void thePhotoPathWorksByKeyboard() {
        QFETCH(QString, language);
        QFETCH(int, key);
        start(language);
        QVERIFY(testing::openers().value(QStringLiteral("menu product sheet"))(*f));
        QStackedWidget* photo = nullptr;
        QTRY_VERIFY(
            (photo = testing::visibleOne<QStackedWidget>(f->root(), QStringLiteral("photoArea"))));
        const QPointer<Overlay> sheet = Overlay::top(f->root());
        QVERIFY(sheet);
        photo->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focused(), photo);
        QTemporaryDir dir;
        testing::answerFileDialog(
            testing::writePicture(dir, QStringLiteral("dish.png"), QSize(900, 600)));
        QTest::keyClick(photo, Qt::Key_Space);
        ImageCropper* cropper = nullptr;
        QTRY_VERIFY((cropper = ImageCropper::current(f->root())) != nullptr);
        const QPointer<ImageCropper> crop(cropper);
        QTRY_COMPARE(focused(), static_cast<QWidget*>(cropper->area()));
        QVERIFY(
            !QAccessible::queryAccessibleInterface(focused())->text(QAccessible::Name).isEmpty());
        QTRY_VERIFY(cropper->area()->width() > 200);
        const QRect full = cropper->area()->cropRect();
        QTest::keyClick(focused(), Qt::Key_Minus);
        const QRect smaller = cropper->area()->cropRect();
        QVERIFY(smaller.width() < full.width());
        QTest::keyClick(focused(), Qt::Key_Left);
        QVERIFY(cropper->area()->cropRect().left() < smaller.left());
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QVERIFY2(cropper->isAncestorOf(focused()), qPrintable(focusedName()));
        }
        QTRY_COMPARE(focused(), static_cast<QWidget*>(cropper->area()));
        QTest::keyClick(focused(), Qt::Key(key));
        QTRY_VERIFY(!crop || crop->isClosed());
        QVERIFY(sheet && !sheet->isClosed());
        QTRY_COMPARE(focused(), static_cast<QWidget*>(photo));
        // Applied, the form shows the picture; cancelled, the placeholder stays.
        QTRY_COMPARE(photo->currentIndex(), key == Qt::Key_Return ? 1 : 0);
    }

    // Tab reaches a table card, and Enter, the keypad's Enter or Space opens its table.
    void tableCardOpensByKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << false;
    }
    void tableCardOpensByKeyboard() {
        QFETCH(int, key);
        QFETCH(bool, keypad);
        start(QStringLiteral("tr"));
        WaiterHomeScreen* screen = waiterHome(*f);
        QVERIFY(screen);
        QWidget* refresh = screen->findChild<QWidget*>(QStringLiteral("refreshButton"));
        QVERIFY(refresh);
        refresh->setFocus(Qt::TabFocusReason);
        QWidget* card =
            tabTo([](QWidget* w) { return w->objectName() == QLatin1String("tableCard"); });
        QVERIFY2(card, qPrintable(focusedName()));
        const QString table = labelText(card, "tableTitleLabel");
        QTest::keyClick(card, Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QTRY_VERIFY(Overlay::top(f->root()));
        auto* sheet = Overlay::top(f->root())->findChild<WaiterTableSheet*>();
        QVERIFY(sheet);
        QCOMPARE(labelText(sheet, "sheetTitleLabel"), table);
    }

    // The arrow keys go to the card beside, above or below, as the grid lies on the screen:
    // mirrored in right-to-left.
    void arrowKeysWalkTheGrid_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("tr, right") << "tr" << 0 << int(Qt::Key_Right) << 1;
        QTest::newRow("tr, left") << "tr" << 1 << int(Qt::Key_Left) << 0;
        QTest::newRow("tr, down") << "tr" << 1 << int(Qt::Key_Down) << 3;
        QTest::newRow("tr, up") << "tr" << 2 << int(Qt::Key_Up) << 0;
        QTest::newRow("tr, left at the edge") << "tr" << 2 << int(Qt::Key_Left) << 2;
        QTest::newRow("ar, left") << "ar" << 0 << int(Qt::Key_Left) << 1;
        QTest::newRow("ar, right") << "ar" << 1 << int(Qt::Key_Right) << 0;
        QTest::newRow("ar, down") << "ar" << 0 << int(Qt::Key_Down) << 2;
        QTest::newRow("ar, right at the edge") << "ar" << 2 << int(Qt::Key_Right) << 2;
    }
    void arrowKeysWalkTheGrid() {
        QFETCH(QString, language);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        start(language);
        WaiterHomeScreen* screen = waiterHome(*f);
        QVERIFY(screen);
        QVERIFY(screen->_filteredTables().size() >= 4);
        QWidget* card = tableCard(screen, from);
        QVERIFY(card);
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key(key));
        QCOMPARE(tableIndex(screen, focused()), to);
        QVERIFY(!Overlay::top(f->root()));
    }

    // Enter in a deletion's confirmation answers no: the dialog closes, nothing is deleted.
    void enterInADeletionDeletesNothing_data() {
        QTest::addColumn<QString>("deletion");
        for (const QString& name : deletionOpeners().keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void enterInADeletionDeletesNothing() {
        const QPointer<AppDialog> dialog = openDeletion();
        QVERIFY(dialog);
        QVERIFY(dialog->defaultAction());
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_VERIFY(!dialog || dialog->isClosed());
        QTest::qWait(100);
        QCOMPARE(deletions(f->server), 0);
    }

    // The red button still deletes: Tab to it and Enter there.
    void tabAndEnterOnTheDeleteButtonDeletes_data() { enterInADeletionDeletesNothing_data(); }
    void tabAndEnterOnTheDeleteButtonDeletes() {
        const QPointer<AppDialog> dialog = openDeletion();
        QVERIFY(dialog);
        const auto red = [&](QWidget* w) {
            return dialog && qobject_cast<QPushButton*>(w) && w != dialog->defaultAction() &&
                   dialog->isAncestorOf(w);
        };
        QWidget* button = tabTo(red, 10);
        QVERIFY2(button, qPrintable(focusedName()));
        QTest::keyClick(button, Qt::Key_Return);
        QTRY_VERIFY(deletions(f->server) >= 1);
    }

    // Every entry of the settings menu opens by Enter; Escape leaves its page (or sheet), and
    // the keyboard is back on the entry.
    void escapeLeavesEveryPageBackToItsEntry_data() {
        QTest::addColumn<QString>("key");
        for (const AdminSettingsTab::Entry& entry : AdminSettingsTab::entries())
            QTest::newRow(qPrintable(entry.key)) << entry.key;
    }
    void escapeLeavesEveryPageBackToItsEntry() {
        QFETCH(QString, key);
        const auto [home, entry] = enterSettingsEntry(QStringLiteral("tr"), key);
        QVERIFY(entry);
        QTRY_VERIFY(AppRouter::router()->currentPage() != home || Overlay::top(f->root()));
        const QPointer<QWidget> opened = Overlay::top(f->root())
                                             ? static_cast<QWidget*>(Overlay::top(f->root()))
                                             : AppRouter::router()->currentPage();
        QTRY_VERIFY((focused() && opened->isAncestorOf(focused())) || focused() == opened);
        // Whatever the page is still loading.
        QTest::qWait(50);
        // It starts on a control that says what it is, not on the page's holder.
        QTRY_VERIFY2(focused() != opened && !QAccessible::queryAccessibleInterface(focused())
                                                 ->text(QAccessible::Name)
                                                 .trimmed()
                                                 .isEmpty(),
                     qPrintable(focusedName()));
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_VERIFY(!opened || !opened->isVisible());
        QCOMPARE(AppRouter::router()->currentPage(), home);
        QTRY_COMPARE(focused(), entry);
    }

    // A question answered on a page (a category's deletion cancelled) does not hold on to the
    // page's control: Escape afterwards leaves the page back to its entry.
    void escapeAfterAQuestionGoesBackToTheEntry_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("tr") << "tr";
        QTest::newRow("ar") << "ar";
    }
    void escapeAfterAQuestionGoesBackToTheEntry() {
        QFETCH(QString, language);
        const auto [home, entry] = enterSettingsEntry(language, QStringLiteral("menuManagement"));
        QVERIFY(entry);
        QTRY_VERIFY(qobject_cast<MenuManagementScreen*>(AppRouter::router()->currentPage()));
        auto* screen = static_cast<MenuManagementScreen*>(AppRouter::router()->currentPage());
        QTRY_VERIFY(!screen->isLoading());
        QAbstractButton* remove = nullptr;
        QTRY_VERIFY((remove = screen->findChild<QAbstractButton*>(
                         QStringLiteral("deleteCategoryButton"))) != nullptr);
        remove->setFocus(Qt::TabFocusReason);
        QTest::keyClick(remove, Qt::Key_Return);
        QTRY_VERIFY(Overlay::top(f->root()));
        QPointer<Overlay> question = Overlay::top(f->root());
        QTRY_VERIFY(focused() && question->isAncestorOf(focused()));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_VERIFY(!question || !question->isVisible());
        QTRY_COMPARE(focused(), static_cast<QWidget*>(remove));
        QTest::keyClick(remove, Qt::Key_Escape);
        QTRY_COMPARE(AppRouter::router()->currentPage(), static_cast<QWidget*>(home));
        QTRY_COMPARE(focused(), static_cast<QWidget*>(entry));
        // And stays there once the page's controls are gone.
        QTest::qWait(300);
        QCOMPARE(focused(), static_cast<QWidget*>(entry));
    }

    // Every sheet and dialog opened by the keyboard takes it, on a control that says what it
    // is, and gives it back to its opener when Escape closes it.
    void everyLayerTakesTheKeyboardAndGivesItBack_data() {
        QTest::addColumn<QString>("layer");
        for (const QString& name : layerOpeners().keys()) QTest::newRow(qPrintable(name)) << name;
    }
    void everyLayerTakesTheKeyboardAndGivesItBack() {
        QFETCH(QString, layer);
        const LayerOpener opener = layerOpeners().value(layer);
        start(QStringLiteral("tr"));
        QVERIFY(opener.screen(*f));
        QWidget* control = nullptr;
        QTRY_VERIFY([&] {
            for (QWidget* w : f->root()->findChildren<QWidget*>(opener.control))
                if (w->isVisible() && w->isEnabled()) return (control = w) != nullptr;
            return false;
        }());
        control->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focused(), control);
        QTest::keyClick(control, Qt::Key_Space);
        QTRY_VERIFY(Overlay::top(f->root()));
        const QPointer<Overlay> opened = Overlay::top(f->root());
        QTRY_VERIFY2(focused() && opened->isAncestorOf(focused()), qPrintable(focusedName()));
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(focused());
        QVERIFY2(reading && !reading->text(QAccessible::Name).isEmpty(), qPrintable(focusedName()));
        // Tab stays in the layer.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QVERIFY2(focused() && opened->isAncestorOf(focused()), qPrintable(focusedName()));
        }
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_VERIFY(!opened || opened->isClosed());
        QTRY_COMPARE(focused(), control);
    }

    // After what a sheet did closed it and reloaded the list beneath, the keyboard is on the
    // card of the same order, not lost at the top of the window.
    void focusComesBackToTheOrderAfterTheSheetActs_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("action");
        // A closed bill leaves the list of open orders: its neighbour takes the keyboard.
        QTest::addColumn<bool>("stays");
        QTest::newRow("served") << QStringLiteral("ready") << QStringLiteral("markServedButton")
                                << true;
        QTest::newRow("bill closed")
            << QStringLiteral("served") << QStringLiteral("closeBillButton") << false;
    }
    void focusComesBackToTheOrderAfterTheSheetActs() {
        QFETCH(QString, status);
        QFETCH(QString, action);
        QFETCH(bool, stays);
        start(QStringLiteral("tr"));
        AdminHomeScreen* home = adminHome(*f);
        QVERIFY(home);
        home->selectTab(AdminHomeScreen::ordersTab);
        QWidget* card = nullptr;
        QTRY_VERIFY([&] {
            for (QWidget* w : home->findChildren<QWidget*>(QStringLiteral("orderCard")))
                if (w->isVisible() && w->property("orderStatus").toString() == status)
                    return (card = w) != nullptr;
            return false;
        }());
        const qint64 order = card->property("orderId").toLongLong();
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Space);
        QTRY_VERIFY(Overlay::top(f->root()));
        const QPointer<Overlay> sheet = Overlay::top(f->root());
        QWidget* button = nullptr;
        QTRY_VERIFY((button = testing::visibleOne<QWidget>(sheet, action)) != nullptr);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        if (action == QLatin1String("closeBillButton")) {
            // The payment choice: its first method by Enter.
            QTRY_VERIFY(Overlay::top(f->root()) != sheet);
            Overlay* payment = Overlay::top(f->root());
            QTRY_VERIFY2(focused() && payment->isAncestorOf(focused()), qPrintable(focusedName()));
            QTest::keyClick(focused(), Qt::Key_Space);
        }
        QTRY_VERIFY(!sheet || sheet->isClosed());
        // The list reloads after the change.
        QTest::qWait(300);
        QTRY_VERIFY2(focused() && focused()->objectName() == QLatin1String("orderCard") &&
                         focused()->isVisible(),
                     qPrintable(focusedName()));
        QCOMPARE(focused()->property("orderId").toLongLong() == order, stays);
    }

    // The order sheet's product picker left by its back arrow: the keyboard stays in the sheet,
    // Escape still closes it, and nothing under the scrim takes a key.
    void leavingTheOrderPickerKeepsTheKeyboardInTheSheet() {
        start(QStringLiteral("tr"));
        AdminHomeScreen* home = adminHome(*f);
        QVERIFY(home);
        home->selectTab(AdminHomeScreen::ordersTab);
        QWidget* card = nullptr;
        QTRY_VERIFY([&] {
            for (QWidget* w : home->findChildren<QWidget*>(QStringLiteral("orderCard")))
                if (w->isVisible() && w->property("orderStatus").toString() == "pending")
                    return (card = w) != nullptr;
            return false;
        }());
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Space);
        QTRY_VERIFY(Overlay::top(f->root()));
        const QPointer<Overlay> sheet = Overlay::top(f->root());
        QWidget* add = nullptr;
        QTRY_VERIFY((add = testing::visibleOne<QWidget>(sheet, "addProductsButton")) != nullptr);
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Space);
        QWidget* back = nullptr;
        QTRY_VERIFY((back = testing::visibleOne<QWidget>(sheet, "pickerBackButton")) != nullptr);
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key_Space);
        QTRY_VERIFY(testing::visibleOne<QWidget>(sheet, "addProductsButton"));
        QTRY_VERIFY2(focused() && sheet->isAncestorOf(focused()), qPrintable(focusedName()));
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet || sheet->isClosed());
        QTRY_COMPARE(focused(), card);
    }

    // Sign-up: Escape goes back to sign-in; a failed submit takes the keyboard to the first
    // field to mend, whose reading says its error.
    void signUpByKeyboard() {
        start(QStringLiteral("tr"));
        QWidget* screen = f->go(QStringLiteral("/register"));
        QVERIFY(screen);
        auto* nameEdit = screen->findChild<QLineEdit*>(QStringLiteral("nameField"));
        QVERIFY(nameEdit);
        nameEdit->setText(QStringLiteral("Ayşe"));
        auto* submit = screen->findChild<QAbstractButton*>(QStringLiteral("registerButton"));
        QVERIFY(submit);
        submit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(submit, Qt::Key_Space);
        auto* first = screen->findChild<QLineEdit*>(QStringLiteral("restaurantNameField"));
        QVERIFY(first);
        QTRY_COMPARE(focused(), first);
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(first);
        QVERIFY(reading);
        AuthTextField* field = nullptr;
        for (QWidget* w = first; w && !field; w = w->parentWidget())
            field = qobject_cast<AuthTextField*>(w);
        QVERIFY(field && !field->errorText().isEmpty());
        QCOMPARE(reading->text(QAccessible::Description), field->errorText());
        // A mended field says no error any more.
        QAccessibleInterface* nameReading = QAccessible::queryAccessibleInterface(nameEdit);
        QVERIFY(nameReading->text(QAccessible::Description).isEmpty());
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
    }

    // On "Personel Yönetimi" Tab reaches the rows before the "new" button beneath them, and
    // goes round from it to the top of the page.
    void theNewStaffButtonComesAfterTheRows() {
        start(QStringLiteral("tr"));
        QWidget* screen = loadedAboveHome<StaffManagementScreen>(*f);
        QVERIFY(screen);
        QWidget* back = nullptr;
        QTRY_VERIFY((back = testing::visibleOne<QWidget>(screen, "backButton")) != nullptr);
        QTRY_VERIFY(testing::visibleOne<QWidget>(screen, "newStaffButton"));
        back->setFocus(Qt::TabFocusReason);
        QStringList order;
        for (int i = 0; i < 60 && order.count(QStringLiteral("newStaffButton")) == 0; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            QVERIFY(focused() && screen->isAncestorOf(focused()));
            order << focused()->objectName();
        }
        QVERIFY2(order.contains(QStringLiteral("editStaffButton")), qPrintable(order.join(' ')));
        QCOMPARE(order.last(), QStringLiteral("newStaffButton"));
        // Every row's buttons came before it.
        const auto rows = testing::visible<QWidget>(screen, "deleteStaffButton");
        QCOMPARE(order.count(QStringLiteral("deleteStaffButton")), rows.size());
        QTest::keyClick(focused(), Qt::Key_Tab);
        QVERIFY2(focused() && focused()->objectName() != QLatin1String("editStaffButton") &&
                     focused()->objectName() != QLatin1String("deleteStaffButton"),
                 qPrintable(focusedName()));
    }

    // With one schedule for every day the days' times are only shown: no Tab stop, read as
    // unavailable; with hours per day each is a button that opens the time picker.
    void perDayTimesFollowTheSwitch() {
        start(QStringLiteral("tr"));
        QVERIFY(testing::openers().contains(QStringLiteral("time picker")));
        AdminHomeScreen* home = adminHome(*f);
        QVERIFY(home);
        home->selectTab(AdminHomeScreen::settingsTab);
        QCoreApplication::processEvents();
        QAbstractButton* entry = settingsEntry(home, QStringLiteral("workingHours"));
        QVERIFY(entry);
        entry->click();
        QAbstractButton* toggle = nullptr;
        QTRY_VERIFY((toggle = testing::visibleOne<QAbstractButton>(f->root(), "customSwitch")));
        if (toggle->isChecked()) toggle->click();
        QTRY_VERIFY(!toggle->isChecked());
        const auto times = testing::visible<QPushButton>(f->root(), "openTimeButton") +
                           testing::visible<QPushButton>(f->root(), "closeTimeButton");
        QVERIFY(!times.isEmpty());
        for (QPushButton* time : times) {
            QVERIFY(!time->isEnabled());
            QVERIFY(QAccessible::queryAccessibleInterface(time)->state().disabled);
        }
        toggle->setFocus(Qt::TabFocusReason);
        QTest::keyClick(toggle, Qt::Key_Space);
        QTRY_VERIFY(toggle->isChecked());
        QPushButton* time = testing::visibleOne<QPushButton>(f->root(), "openTimeButton");
        QVERIFY(time);
        QVERIFY(time->isEnabled());
        QWidget* reached = tabTo([time](QWidget* w) { return w == time; }, 10);
        QVERIFY2(reached, qPrintable(focusedName()));
        const QString name = QAccessible::queryAccessibleInterface(time)->text(QAccessible::Name);
        QVERIFY2(name.contains(time->text()) &&
                     name.contains(testing::shownText(time->parentWidget()->parentWidget(),
                                                      QStringLiteral("dayNameLabel"))),
                 qPrintable(name));
        QTest::keyClick(time, Qt::Key_Space);
        QTRY_VERIFY(Overlay::top(f->root()));
    }

    // A sheet or a dialog gives the keyboard back to the control that opened it; after a
    // reload built it again, to the control now showing the same thing.
    void focusComesBackToTheTableCard() {
        start(QStringLiteral("tr"));
        WaiterHomeScreen* screen = waiterHome(*f);
        QVERIFY(screen);
        QWidget* card = tableCard(screen, 1);
        QVERIFY(card);
        const qint64 table = card->property("tableId").toLongLong();
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Return);
        QTRY_VERIFY(Overlay::top(f->root()));
        const QPointer<Overlay> sheet = Overlay::top(f->root());
        QTRY_VERIFY(focused() && (focused() == sheet || sheet->isAncestorOf(focused())));
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_VERIFY(!Overlay::top(f->root()));
        QCOMPARE(focused(), card);
        // A reload builds the grid again: the keyboard is on the same table's new card.
        QCoro::waitFor(screen->refresh());
        QTRY_VERIFY2(focused() && focused()->objectName() == QLatin1String("tableCard"),
                     qPrintable(focusedName()));
        QCOMPARE(focused()->property("tableId").toLongLong(), table);
    }

    // After "+" in the waiter's picker the keyboard stays with the product in the list, so
    // a second Enter adds again and does not close the picker.
    void plusInThePickerKeepsTheKeyboardInTheList() {
        start(QStringLiteral("tr"));
        WaiterHomeScreen* screen = waiterHome(*f);
        QVERIFY(screen);
        QWidget* busy = nullptr;
        for (QWidget* card : screen->findChildren<QWidget*>(QStringLiteral("tableCard")))
            if (card->isVisible() && card->property("hasOpenOrder").toBool()) busy = card;
        QVERIFY(busy);
        busy->setFocus(Qt::TabFocusReason);
        QTest::keyClick(busy, Qt::Key_Return);
        QTRY_VERIFY(Overlay::top(f->root()));
        QVERIFY(press(Overlay::top(f->root()), QStringLiteral("addRemoveProductsButton")));
        QTRY_VERIFY(Overlay::top(f->root()) &&
                    Overlay::top(f->root())->findChild<WaiterProductPicker*>());
        Overlay* picker = Overlay::top(f->root());
        QWidget* plus = nullptr;
        for (auto* button : picker->findChildren<QToolButton*>(QStringLiteral("addProductButton")))
            if (button->isVisible()) plus = button;
        QVERIFY(plus);
        QWidget* product = plus->parentWidget();
        const qint64 productId = product->property("productId").toLongLong();
        plus->setFocus(Qt::TabFocusReason);
        const qsizetype before = f->server.requests().size();
        QTest::keyClick(plus, Qt::Key_Return);
        QTRY_VERIFY(focused() && focused()->objectName() == QLatin1String("productIncreaseButton"));
        QWidget* card = focused();
        while (card && !card->property("productId").isValid()) card = card->parentWidget();
        QVERIFY(card);
        QCOMPARE(card->property("productId").toLongLong(), productId);
        QVERIFY(f->server.requests().size() > before);
        // A second Enter adds the same product again; the picker stays open.
        QTest::keyClick(focused(), Qt::Key_Return);
        const auto shownQuantity = [&] {
            for (auto* label :
                 picker->findChildren<QLabel*>(QStringLiteral("productQuantityLabel")))
                if (label->isVisible()) return label->text();
            return QString();
        };
        QTRY_COMPARE(shownQuantity(), QStringLiteral("2"));
        QVERIFY(!picker->isClosed());
    }

    // A kitchen action re-sorts the board; the keyboard stays on the board, on the same
    // order's card.
    void kitchenActionKeepsTheKeyboardOnTheBoard() {
        start(QStringLiteral("tr"));
        f->signIn(QStringLiteral("kitchen"));
        auto* screen = qobject_cast<KitchenHomeScreen*>(f->go(QStringLiteral("/kitchen")));
        QVERIFY(screen);
        QTRY_VERIFY(!screen->findChildren<KitchenOrderCard*>().isEmpty());
        QCoreApplication::processEvents();
        QPushButton* start = nullptr;
        for (auto* card : screen->findChildren<KitchenOrderCard*>())
            if (card->isVisible() && card->forwardButton() &&
                card->forwardButton()->objectName() == QLatin1String("startPreparingButton"))
                start = card->forwardButton();
        QVERIFY(start);
        const qint64 order = start->parentWidget()->property("orderId").toLongLong();
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key_Return);
        QTRY_VERIFY(!f->server.requests("PUT", QString()).isEmpty() || focused() != start);
        QTRY_VERIFY(focused() && focused()->objectName() == QLatin1String("readyButton"));
        QCOMPARE(focused()->parentWidget()->property("orderId").toLongLong(), order);
        QVERIFY(screen->isAncestorOf(focused()));
    }

    // Tab goes as a person reads: top to bottom and from the start of a line to its end
    // (mirrored in right-to-left), the content before the bottom bar, the chips before the
    // grid.
    void tabFollowsTheEye_data() { addRolesInLanguages({"admin", "waiter", "editor"}); }
    void tabFollowsTheEye() {
        QFETCH(QString, language);
        QFETCH(QString, role);
        QWidget* screen = startAtHome();
        QVERIFY(screen);
        QTest::qWait(300);
        QTRY_VERIFY(screen->findChild<QWidget*>(QStringLiteral("refreshButton")));
        auto* refresh = screen->findChild<QWidget*>(QStringLiteral("refreshButton"));
        QVERIFY(refresh);
        QTRY_VERIFY(refresh->isVisible());
        refresh->setFocus(Qt::TabFocusReason);
        const bool rtl = language == QLatin1String("ar");
        QWidget* window = f->root();
        const auto place = [window](QWidget* w) {
            return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
        };
        QList<QWidget*> visited{refresh};
        for (int i = 0; i < 40; ++i) {
            QWidget* was = focused();
            QVERIFY(was);
            QTest::keyClick(was, Qt::Key_Tab);
            QWidget* now = focused();
            QVERIFY(now);
            if (now == refresh || visited.contains(now)) break;
            visited << now;
            // Where both lie once the list scrolled the new one into view.
            const QRect from = place(was);
            const QRect to = place(now);
            const QString step = describe(was) + QStringLiteral(" -> ") + describe(now);
            // Never up to a line above, nor back along the same line.
            QVERIFY2(to.bottom() > from.top(), qPrintable(step));
            const bool sameLine =
                qAbs(to.top() - from.top()) <= 4 && qAbs(to.bottom() - from.bottom()) <= 4;
            if (sameLine)
                QVERIFY2(
                    rtl ? to.center().x() < from.center().x() : to.center().x() > from.center().x(),
                    qPrintable(step));
        }
        QVERIFY2(visited.size() >= 4, qPrintable(QString::number(visited.size())));
    }

    // Find takes the keyboard to the screen's search field, or to the open sheet's.
    void findGoesToTheSearchField_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("menu management") << "menu management";
        QTest::newRow("menu translations") << "menu translations";
        QTest::newRow("language sheet") << "language sheet";
    }
    void findGoesToTheSearchField() {
        QFETCH(QString, where);
        start(QStringLiteral("tr"));
        QWidget* within = nullptr;
        if (where == QLatin1String("menu management")) {
            within = testing::menuOn(*f, MenuManagementScreen::productsTab);
        } else if (where == QLatin1String("menu translations")) {
            within = loadedAboveHome<LanguageSettingsScreen>(*f);
        } else {
            adminHome(*f);
            QVERIFY(testing::openers().value(QStringLiteral("language sheet"))(*f));
            QTRY_VERIFY(Overlay::top(f->root()));
            within = Overlay::top(f->root());
        }
        QVERIFY(within);
        auto* field = within->findChild<QLineEdit*>(QStringLiteral("searchField"));
        QVERIFY(field && field->isVisible());
        // From somewhere else on the screen.
        QWidget* elsewhere = nullptr;
        for (auto* other : within->findChildren<QWidget*>())
            if (other != field && other->isVisible() && (other->focusPolicy() & Qt::TabFocus) &&
                !qobject_cast<QAbstractScrollArea*>(other))
                elsewhere = other;
        QVERIFY(elsewhere);
        elsewhere->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focused(), elsewhere);
        QTest::keySequence(elsewhere, QKeySequence::Find);
        QCOMPARE(focused(), field);
    }
};

QTEST_MAIN(KeyboardReachTest)
#include "tst_keyboard_reach.moc"

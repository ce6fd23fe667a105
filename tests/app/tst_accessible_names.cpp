// What a screen reader says: on every screen, sheet and dialog each control the keyboard can
// reach has a name, and the kit's controls read as what they are (a card as a button named by
// what it shows, a bottom-bar destination as a selectable page tab).

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include "app_fixture.h"
#include "await.h"
#include "core/di/injection.h"
#include "core/services/locale_service.h"
#include "devserver/orders_logic.h"
#include "devserver/server.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/admin/home/presentation/admin_settings_tab.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "features/admin/orders/presentation/order_detail_modal.h"
#include "features/editor/presentation/screens/editor_home_screen.h"
#include "finders.h"
#include "form_openers.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "router/app_router.h"
#include "ui/overlay.h"
#include "ui/tap_card.h"
#include "ui/widgets.h"

namespace {

using Open = std::function<bool(AppFixture&)>;

// Waits until nothing on the window turns: the first load of what was opened is shown.
void settle(QWidget* window) {
    QCoreApplication::processEvents();
    (void)QTest::qWaitFor(
        [window] {
            for (ProgressCircle* circle : window->findChildren<ProgressCircle*>())
                if (circle->isVisible()) return false;
            return true;
        },
        5000);
    QCoreApplication::processEvents();
}

// The controls Tab can reach in `window` that a screen reader would not name.
QStringList unnamedControls(QWidget* window) {
    QStringList unnamed;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled()) continue;
        // A scroll area is the pane the keyboard scrolls, not a control; a spin box's own
        // line is read as the box.
        if (qobject_cast<QAbstractScrollArea*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(w);
        if (reading && !reading->text(QAccessible::Name).trimmed().isEmpty()) continue;
        unnamed << testing::describe(w);
    }
    return unnamed;
}

Open route(const QString& role, const QString& location) {
    return [role, location](AppFixture& f) {
        if (!role.isEmpty()) f.signIn(role);
        return f.go(location) != nullptr;
    };
}

Open adminTab(int index) {
    return [index](AppFixture& f) {
        f.signIn(QStringLiteral("admin"));
        auto* home = qobject_cast<AdminHomeScreen*>(f.go(QStringLiteral("/admin")));
        if (home) home->selectTab(index);
        return home != nullptr;
    };
}

Open editorTab(int index) {
    return [index](AppFixture& f) {
        EditorHomeScreen* home = testing::editorHome(f);
        if (home) home->selectTab(index);
        return home != nullptr;
    };
}

// A page of the settings menu, opened by its entry as a tap on its row opens it.
Open settingsEntry(const QString& key) {
    return [key](AppFixture& f) {
        f.signIn(QStringLiteral("admin"));
        auto* home = qobject_cast<AdminHomeScreen*>(f.go(QStringLiteral("/admin")));
        if (!home) return false;
        for (const AdminSettingsTab::Entry& entry : AdminSettingsTab::entries()) {
            if (entry.key != key) continue;
            entry.open(home);
            return true;
        }
        return false;
    };
}

Open menuTab(MenuManagementScreen::Tab tab) {
    return [tab](AppFixture& f) { return testing::menuOn(f, tab) != nullptr; };
}

// Presses the first visible, enabled button with that name after `first` has opened.
Open then(Open first, const QString& button) {
    return [first, button](AppFixture& f) {
        if (!first(f)) return false;
        settle(f.root());
        return testing::click(f.root(), button);
    };
}

// Taps the first card with that name after `first` has opened.
Open thenCard(Open first, const QString& card) {
    return [first, card](AppFixture& f) {
        if (!first(f)) return false;
        settle(f.root());
        QWidget* shown = testing::visibleOne<QWidget>(f.root(), card);
        if (!shown) return false;
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, shown->rect().center());
        return true;
    };
}

Open orderSheet() {
    return [](AppFixture& f) {
        f.signIn(QStringLiteral("admin"));
        f.go(QStringLiteral("/admin"));
        const Json* stored = nullptr;
        for (const Json& order : f.server.store().collection("orders"))
            if (!stored && order.value("status", std::string()) == "pending") stored = &order;
        return stored &&
               OrderDetailModal::open(f.root(), devserver::orderJson(f.server.store(), *stored),
                                      [] {}) != nullptr;
    };
}

QString nameOf(QWidget* w) {
    QAccessibleInterface* reading = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return reading ? reading->text(QAccessible::Name) : QStringLiteral("<none>");
}

// A text of the current language tables.
using Text = QString (AppLocalizations::*)() const;

}  // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

private Q_SLOTS:
    void init() {}
    void cleanup() { f.reset(); }

    void everyReachableControlHasAName_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Open>("open");
        const QString waiter = QStringLiteral("waiter");
        struct Row {
            const char* name;
            Open open;
        };
        const QList<Row> rows = {
            {"sign-in", route({}, "/phone-login")},
            {"sign-up", route({}, "/register")},
            {"OTP", route({}, "/otp")},
            {"guest menu", route({}, "/menu/masa-1")},
            {"admin dashboard", adminTab(0)},
            {"admin tables", adminTab(1)},
            {"admin orders", adminTab(2)},
            {"admin settings", adminTab(3)},
            {"waiter home", route(waiter, "/waiter")},
            {"kitchen home", route(QStringLiteral("kitchen"), "/kitchen")},
            {"editor categories", editorTab(0)},
            {"editor products", editorTab(1)},
            {"custom domain", settingsEntry("customDomain")},
            {"restaurant info", settingsEntry("restaurantInfo")},
            {"working hours", settingsEntry("workingHours")},
            {"menu theme", settingsEntry("menuTheme")},
            {"currency settings", settingsEntry("currencySettings")},
            {"menu translations", settingsEntry("menuTranslationsAI")},
            {"staff", settingsEntry("staffManagement")},
            {"menu categories", menuTab(MenuManagementScreen::categoriesTab)},
            {"menu products", menuTab(MenuManagementScreen::productsTab)},
            {"QR codes", settingsEntry("qrCodes")},
            {"QR detail", thenCard(settingsEntry("qrCodes"), "qrCard")},
            {"reports", settingsEntry("reports")},
            {"notifications", settingsEntry("notifications")},
            {"about", settingsEntry("about")},
            {"account deletion", settingsEntry("deleteAccount")},
            {"waiter table sheet", thenCard(route(waiter, "/waiter"), "tableCard")},
            {"waiter product picker",
             then(thenCard(route(waiter, "/waiter"), "tableCard"), "addRemoveProductsButton")},
            {"order sheet", orderSheet()},
            {"order product picker", then(orderSheet(), "addProductsButton")},
            {"add table dialog", then(adminTab(1), "addSingleButton")},
            {"bulk tables dialog", then(adminTab(1), "addBulkButton")},
            {"delete table confirmation", then(adminTab(1), "deleteTableButton")},
            {"staff delete confirmation",
             then(settingsEntry("staffManagement"), "deleteStaffButton")},
        };
        for (const char* language : {"tr", "ar"}) {
            for (const Row& row : rows)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(row.name, language)))
                    << QString::fromLatin1(language) << row.open;
            for (const QString& form : testing::openers().keys())
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(form, language)))
                    << QString::fromLatin1(language)
                    << Open([form](AppFixture& f) { return testing::openers().value(form)(f); });
        }
    }
    void everyReachableControlHasAName() {
        QFETCH(QString, language);
        QFETCH(Open, open);
        f = std::make_unique<AppFixture>(language);
        DAVaviApp* root = f->root();
        QVERIFY(open(*f));
        settle(root);
        const QStringList unnamed = unnamedControls(root);
        QVERIFY2(unnamed.isEmpty(),
                 qPrintable(QStringLiteral("unnamed: ") + unnamed.join(QStringLiteral("; "))));
    }

    // The bottom bar's destinations are tabs, the one shown selected; not check boxes.
    void bottomBarDestinationsArePageTabs_data() {
        QTest::addColumn<Open>("open");
        QTest::addColumn<QStringList>("destinations");
        QTest::newRow("admin home") << adminTab(0)
                                    << QStringList{"dashboardNavButton", "tablesNavButton",
                                                   "ordersNavButton", "settingsNavButton"};
        QTest::newRow("editor home")
            << editorTab(0) << QStringList{"categoriesNavButton", "productsNavButton"};
    }
    void bottomBarDestinationsArePageTabs() {
        QFETCH(Open, open);
        QFETCH(QStringList, destinations);
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(open(*f));
        settle(f->root());
        QList<QToolButton*> tabs;
        for (const QString& name : destinations) {
            auto* tab = testing::visibleOne<QToolButton>(f->root(), name);
            QVERIFY2(tab, qPrintable(name));
            tabs << tab;
        }
        for (int shown = int(tabs.size()) - 1; shown >= 0; --shown) {
            QTest::mouseClick(tabs[shown], Qt::LeftButton);
            QCoreApplication::processEvents();
            for (int i = 0; i < tabs.size(); ++i) {
                QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(tabs[i]);
                QVERIFY(reading);
                QCOMPARE(reading->role(), QAccessible::PageTab);
                QCOMPARE(reading->text(QAccessible::Name), tabs[i]->text());
                QCOMPARE(bool(reading->state().selected), i == shown);
                QVERIFY(!reading->state().checkable);
            }
        }
        // Pressed by an assistive technology, a tab shows its destination.
        QAccessibleInterface* last = QAccessible::queryAccessibleInterface(tabs.last());
        QVERIFY(last->actionInterface());
        last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        QVERIFY(last->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(tabs.first())->state().selected);
    }

    // A card says its title and its state, and pressing it opens what a tap opens.
    void aCardSaysItsTitleAndState() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(adminTab(2)(*f));
        settle(f->root());
        QWidget* card = testing::visibleOne<QWidget>(f->root(), QStringLiteral("orderCard"));
        QVERIFY(card);
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(card);
        QCOMPARE(reading->role(), QAccessible::Button);
        const QString name = reading->text(QAccessible::Name);
        for (const char* part : {"orderCardTitle", "orderCardStatus", "orderCardTotal"}) {
            const QString shown = testing::shownText(card, QString::fromLatin1(part));
            QVERIFY2(shown != QLatin1String("<none>") && name.contains(shown),
                     qPrintable(name + QStringLiteral(" / ") + QLatin1String(part)));
        }
        QVERIFY(reading->actionInterface());
        reading->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(Overlay::top(f->root()));
    }

    // The names of the kit's icon-only controls follow a change of language.
    void namesFollowTheLanguage_data() {
        QTest::addColumn<Open>("open");
        QTest::addColumn<QString>("control");
        QTest::addColumn<Text>("text");
        QTest::newRow("admin refresh")
            << adminTab(0) << "refreshButton" << Text(&AppLocalizations::refresh);
        QTest::newRow("admin sign-out")
            << adminTab(0) << "logoutButton" << Text(&AppLocalizations::logout);
        QTest::newRow("waiter refresh") << route(QStringLiteral("waiter"), "/waiter")
                                        << "refreshButton" << Text(&AppLocalizations::refresh);
        QTest::newRow("kitchen sign-out") << route(QStringLiteral("kitchen"), "/kitchen")
                                          << "logoutButton" << Text(&AppLocalizations::logout);
        QTest::newRow("page back")
            << settingsEntry("about") << "backButton" << Text(&AppLocalizations::back);
        QTest::newRow("password eye") << route({}, "/phone-login") << "passwordVisibilityButton"
                                      << Text(&AppLocalizations::showPassword);
    }
    void namesFollowTheLanguage() {
        QFETCH(Open, open);
        QFETCH(QString, control);
        QFETCH(Text, text);
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(open(*f));
        settle(f->root());
        QPointer<QWidget> w = testing::visibleOne<QWidget>(f->root(), control);
        QVERIFY(w);
        const QString turkish = (AppLocalizations::of(w)->*text)();
        QCOMPARE(nameOf(w), turkish);
        QCOMPARE(w->toolTip(), turkish);
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(QStringLiteral("en")));
        QCoreApplication::processEvents();
        QVERIFY(w);
        const QString english = (AppLocalizations::of(w)->*text)();
        QVERIFY(english != turkish);
        QCOMPARE(nameOf(w), english);
        QCOMPARE(w->toolTip(), english);
    }

    // The eye says what a press will do to the password.
    void theEyeSaysWhatItDoes() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QVERIFY(route({}, "/phone-login")(*f));
        settle(f->root());
        auto* eye =
            testing::visibleOne<QToolButton>(f->root(), QStringLiteral("passwordVisibilityButton"));
        QVERIFY(eye);
        const AppLocalizations* l10n = AppLocalizations::of(eye);
        QCOMPARE(nameOf(eye), l10n->showPassword());
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(nameOf(eye), l10n->hidePassword());
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(nameOf(eye), l10n->showPassword());
    }
};

QTEST_MAIN(AccessibleNamesTest)
#include "tst_accessible_names.moc"

#pragma once

// Every place of the application a person can be at — the screens of the route table, the
// homes' tabs, the pages of the administrator's settings menu, the pages pushed from those,
// and the sheets and dialogs — each with the way a person gets there. The walks that must
// see every place (what a screen reader says, the looks' contrast, a switch of the look while
// a place is open) take them from here. The route table and the settings menu are read from
// the program itself, so a route or a settings entry added there is in every walk; a page or
// a layer opened from within a screen joins here, or in `openers()` for a form.

#include <QApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QTabBar>
#include <QTest>

#include <functional>

// The forms' openers, kept with the screen tests that open them.
#include "../app/form_openers.h"
#include "app_fixture.h"
#include "devserver/orders_logic.h"
#include "features/admin/currency/presentation/currency_price_management_screen.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/admin/home/presentation/admin_settings_tab.h"
#include "features/admin/orders/presentation/order_detail_modal.h"
#include "features/menu/presentation/template_menu_screen.h"
#include "finders.h"
#include "pages.h"
#include "router/app_router.h"
#include "ui/network_image.h"
#include "ui/widgets.h"

namespace testing {

// Goes to a place; false when the way there is not as expected.
using Open = std::function<bool(AppFixture&)>;

struct Place {
    QString name;   // what the walks' rows are called: "workingHours", "admin tables"
    QString group;  // "routes", "homes", "settings", "pages" or "layers"
    Open open;
};

// Waits until nothing on the window turns: the first load of what was opened is shown.
inline void awaitLoaded(QWidget* window) {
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

inline Open route(const QString& role, const QString& location) {
    return [role, location](AppFixture& f) {
        if (!role.isEmpty()) f.signIn(role);
        return f.go(location) != nullptr;
    };
}

inline Open adminTab(int index) {
    return [index](AppFixture& f) {
        f.signIn(QStringLiteral("admin"));
        auto* home = qobject_cast<AdminHomeScreen*>(f.go(QStringLiteral("/admin")));
        if (home) home->selectTab(index);
        return home != nullptr;
    };
}

inline Open editorTab(int index) {
    return [index](AppFixture& f) {
        EditorHomeScreen* home = editorHome(f);
        if (home) home->selectTab(index);
        return home != nullptr;
    };
}

// A page of the settings menu, opened by its entry as a tap on its row opens it.
inline Open settingsEntry(const QString& key) {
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

inline Open menuTab(MenuManagementScreen::Tab tab) {
    return [tab](AppFixture& f) { return menuOn(f, tab) != nullptr; };
}

// Presses the first visible, enabled button with that name after `first` has opened.
inline Open then(Open first, const QString& button) {
    return [first, button](AppFixture& f) {
        if (!first(f)) return false;
        awaitLoaded(f.root());
        return click(f.root(), button);
    };
}

// Taps the first card with that name after `first` has opened, and waits for what it opens.
inline Open thenCard(Open first, const QString& card) {
    return [first, card](AppFixture& f) {
        if (!first(f)) return false;
        awaitLoaded(f.root());
        (void)QTest::qWaitFor([&] { return visibleOne<QWidget>(f.root(), card) != nullptr; });
        QWidget* shown = visibleOne<QWidget>(f.root(), card);
        if (!shown) return false;
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, shown->rect().center());
        return true;
    };
}

// The order sheet of the first order with that status, over the administrator's home.
inline Open orderSheet(const std::string& status = "pending") {
    return [status](AppFixture& f) {
        f.signIn(QStringLiteral("admin"));
        f.go(QStringLiteral("/admin"));
        const Json* stored = nullptr;
        for (const Json& order : f.server.store().collection("orders"))
            if (!stored && order.value("status", std::string()) == status) stored = &order;
        return stored &&
               OrderDetailModal::open(f.root(), devserver::orderJson(f.server.store(), *stored),
                                      [] {}) != nullptr;
    };
}

namespace placesdetail {

// A value for each parameter of a route's path, as a person's link would carry one.
inline QString example(const QString& path) {
    static const QMap<QString, QString> values{
        {QStringLiteral(":qrCode"), QStringLiteral("masa-1")}};
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString& part : parts)
        if (part.startsWith(QLatin1Char(':'))) part = values.value(part, QStringLiteral("1"));
    return parts.join(QLatin1Char('/'));
}

// The homes' tabs, each a place of its own.
inline QList<Place> homeTabs(const QString& path) {
    const QString homes = QStringLiteral("homes");
    if (path == QLatin1String("/admin"))
        return {
            {QStringLiteral("admin dashboard"), homes, adminTab(AdminHomeScreen::dashboardTab)},
            {QStringLiteral("admin tables"), homes, adminTab(AdminHomeScreen::tablesTab)},
            {QStringLiteral("admin table categories"), homes,
             [](AppFixture& f) {
                 if (!adminTab(AdminHomeScreen::tablesTab)(f)) return false;
                 QTabBar* tabs = nullptr;
                 (void)QTest::qWaitFor([&] {
                     for (QTabBar* bar :
                          f.root()->findChildren<QTabBar*>(QStringLiteral("tablesTabBar")))
                         if (bar->isVisible() && bar->count() > 1) tabs = bar;
                     return tabs != nullptr;
                 });
                 if (tabs) tabs->setCurrentIndex(1);
                 return tabs != nullptr;
             }},
            {QStringLiteral("admin orders"), homes, adminTab(AdminHomeScreen::ordersTab)},
            {QStringLiteral("admin settings"), homes, adminTab(AdminHomeScreen::settingsTab)},
        };
    if (path == QLatin1String("/editor"))
        return {{QStringLiteral("editor categories"), homes, editorTab(0)},
                {QStringLiteral("editor products"), homes, editorTab(1)}};
    return {};
}

}  // namespace placesdetail

// Lets what a place asked for come in and settle: its answers, its pictures, a layer's rise
// and the rows' fading in, until two pictures of the window a moment apart are the same.
inline void awaitStill(AppFixture& f) {
    QTest::qWait(350);
    (void)QTest::qWaitFor(
        [&] {
            for (NetworkImage* image : f.root()->findChildren<NetworkImage*>())
                if (image->isVisible() && !image->isLoaded() && !image->hasFailed()) return false;
            return true;
        },
        3000);
    QImage last = f.root()->grab().toImage();
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(200);
        QImage now = f.root()->grab().toImage();
        if (now == last) break;
        last = std::move(now);
    }
}

// The places, routes first, then the homes, the settings menu's pages, the pages beyond
// them and the layers. The scanner's route is left out: it asks for a camera.
inline const QList<Place>& places() {
    static const QList<Place> table = [] {
        using namespace placesdetail;
        QList<Place> all;
        const QStringList roles{QStringLiteral("admin"), QStringLiteral("editor"),
                                QStringLiteral("waiter"), QStringLiteral("kitchen")};
        for (const GoRoute& r : AppRouter::router()->routes()) {
            // A route that only leads elsewhere is the place it leads to.
            if (!r.builder || r.name == QLatin1String("scanner")) continue;
            // A home is the path of its role (the sign-in's landing rule).
            const QString role = roles.contains(r.path.mid(1)) ? r.path.mid(1) : QString();
            const QList<Place> tabs = homeTabs(r.path);
            if (!tabs.isEmpty())
                all += tabs;
            else
                all.append({r.name,
                            role.isEmpty() ? QStringLiteral("routes") : QStringLiteral("homes"),
                            route(role, example(r.path))});
        }
        for (const AdminSettingsTab::Entry& entry : AdminSettingsTab::entries())
            all.append({entry.key, QStringLiteral("settings"), settingsEntry(entry.key)});

        const QString pages = QStringLiteral("pages");
        const QString layers = QStringLiteral("layers");
        const QString waiter = QStringLiteral("waiter");
        all += QList<Place>{
            {QStringLiteral("menu products"), pages, menuTab(MenuManagementScreen::productsTab)},
            {QStringLiteral("menu templates"), pages, menuTab(MenuManagementScreen::templatesTab)},
            {QStringLiteral("QR detail"), pages, thenCard(settingsEntry("qrCodes"), "qrCard")},
            {QStringLiteral("currency prices"), pages,
             [](AppFixture& f) {
                 f.signIn(QStringLiteral("admin"));
                 f.root();
                 AppRouter::router()->push(new CurrencyPriceManagementScreen(
                     QStringLiteral("USD"), Currency{"USD", "$", "Amerikan Doları", "🇺🇸"}));
                 return true;
             }},
            {QStringLiteral("template menu"), pages,
             [](AppFixture& f) { return openAboveHome<TemplateMenuScreen>(f) != nullptr; }},
            {QStringLiteral("sign-up errors"), layers,
             then(route({}, QStringLiteral("/register")), QStringLiteral("registerButton"))},
            {QStringLiteral("waiter table sheet"), layers,
             thenCard(route(waiter, QStringLiteral("/waiter")), QStringLiteral("tableCard"))},
            {QStringLiteral("waiter product picker"), layers,
             then(thenCard(route(waiter, QStringLiteral("/waiter")), QStringLiteral("tableCard")),
                  QStringLiteral("addRemoveProductsButton"))},
            {QStringLiteral("order sheet"), layers, orderSheet()},
            {QStringLiteral("order product picker"), layers,
             then(orderSheet(), QStringLiteral("addProductsButton"))},
            {QStringLiteral("payment choice"), layers,
             then(orderSheet("served"), QStringLiteral("closeBillButton"))},
            {QStringLiteral("add table dialog"), layers,
             then(adminTab(AdminHomeScreen::tablesTab), QStringLiteral("addSingleButton"))},
            {QStringLiteral("bulk tables dialog"), layers,
             then(adminTab(AdminHomeScreen::tablesTab), QStringLiteral("addBulkButton"))},
            {QStringLiteral("delete table confirmation"), layers,
             then(adminTab(AdminHomeScreen::tablesTab), QStringLiteral("deleteTableButton"))},
            {QStringLiteral("staff delete confirmation"), layers,
             then(settingsEntry(QStringLiteral("staffManagement")),
                  QStringLiteral("deleteStaffButton"))},
        };
        for (auto it = openers().cbegin(); it != openers().cend(); ++it)
            all.append({it.key(), layers, it.value()});
        return all;
    }();
    return table;
}

// The place of that name; null for a name the table does not know.
inline const Place* placeNamed(const QString& name) {
    for (const Place& place : places())
        if (place.name == name) return &place;
    return nullptr;
}

// The groups, in the table's order.
inline QStringList placeGroups() {
    QStringList groups;
    for (const Place& place : places())
        if (!groups.contains(place.group)) groups << place.group;
    return groups;
}

}  // namespace testing

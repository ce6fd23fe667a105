// Every screen, sheet and dialog in both looks, read from its pixels: in the dark look each
// text, placeholder and icon stands out from what lies behind it; the light look is written
// out as a report ($DAVAVI_LOOK_REPORT_DIR) to be compared between builds.

#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QtTest>

#include <functional>

#include "app_fixture.h"
#include "core/theme/app_theme.h"
#include "devserver/orders_logic.h"
#include "features/admin/app_settings/presentation/about_screen.h"
#include "features/admin/app_settings/presentation/account_deletion_screen.h"
#include "features/admin/app_settings/presentation/notification_settings_screen.h"
#include "features/admin/app_settings/presentation/theme_settings_screen.h"
#include "features/admin/currency/presentation/currency_price_management_screen.h"
#include "features/admin/currency/presentation/currency_settings_screen.h"
#include "features/admin/custom_domain/presentation/domain_settings_screen.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/admin/orders/presentation/order_detail_modal.h"
#include "features/admin/qr/presentation/qr_codes_screen.h"
#include "features/admin/restaurant/presentation/reports_screen.h"
#include "features/admin/restaurant/presentation/restaurant_settings_screen.h"
#include "features/admin/restaurant/presentation/working_hours_screen.h"
#include "features/admin/translations/presentation/language_settings_screen.h"
#include "features/floor/presentation/widgets/pill_label.h"
#include "features/menu/presentation/template_menu_screen.h"
#include "form_openers.h"
#include "look_contrast.h"
#include "main.h"
#include "pages.h"
#include "router/app_router.h"
#include "ui/localization_scope.h"
#include "ui/network_image.h"
#include "ui/overlay.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"

namespace {

using Place = std::function<bool(AppFixture&)>;

bool route(AppFixture& f, const QString& role, const QString& location) {
    if (!role.isEmpty()) f.signIn(role);
    return f.go(location) != nullptr;
}

bool adminTab(AppFixture& f, int tab) {
    f.signIn(QStringLiteral("admin"));
    auto* home = qobject_cast<AdminHomeScreen*>(f.go(QStringLiteral("/admin")));
    if (!home) return false;
    home->selectTab(tab);
    return true;
}

template <typename Page>
Place page() {
    return [](AppFixture& f) { return testing::openAboveHome<Page>(f) != nullptr; };
}

Place layer(const QString& name) {
    return [name](AppFixture& f) { return testing::openLayer(f, name) != nullptr; };
}

const QList<QPair<QString, Place>>& places() {
    static const QList<QPair<QString, Place>> table{
        {QStringLiteral("phone sign-in"),
         [](AppFixture& f) { return route(f, {}, QStringLiteral("/phone-login")); }},
        {QStringLiteral("register"),
         [](AppFixture& f) { return route(f, {}, QStringLiteral("/register")); }},
        {QStringLiteral("code"),
         [](AppFixture& f) { return route(f, {}, QStringLiteral("/otp")); }},
        {QStringLiteral("guest menu"),
         [](AppFixture& f) { return route(f, {}, QStringLiteral("/menu/masa1")); }},
        {QStringLiteral("admin dashboard"),
         [](AppFixture& f) { return adminTab(f, AdminHomeScreen::dashboardTab); }},
        {QStringLiteral("admin tables"),
         [](AppFixture& f) { return adminTab(f, AdminHomeScreen::tablesTab); }},
        {QStringLiteral("admin table categories"),
         [](AppFixture& f) {
             if (!adminTab(f, AdminHomeScreen::tablesTab)) return false;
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
        {QStringLiteral("admin orders"),
         [](AppFixture& f) { return adminTab(f, AdminHomeScreen::ordersTab); }},
        {QStringLiteral("admin settings"),
         [](AppFixture& f) { return adminTab(f, AdminHomeScreen::settingsTab); }},
        {QStringLiteral("waiter"),
         [](AppFixture& f) {
             return route(f, QStringLiteral("waiter"), QStringLiteral("/waiter"));
         }},
        {QStringLiteral("waiter table sheet"),
         [](AppFixture& f) {
             if (!route(f, QStringLiteral("waiter"), QStringLiteral("/waiter"))) return false;
             (void)QTest::qWaitFor([&] { return !f.root()->findChildren<TintedCard*>().isEmpty(); },
                                   5000);
             for (TintedCard* card : f.root()->findChildren<TintedCard*>())
                 if (card->isVisible()) {
                     QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
                     return QTest::qWaitFor([&] { return Overlay::top(f.root()) != nullptr; });
                 }
             return false;
         }},
        {QStringLiteral("kitchen"),
         [](AppFixture& f) {
             return route(f, QStringLiteral("kitchen"), QStringLiteral("/kitchen"));
         }},
        {QStringLiteral("editor"),
         [](AppFixture& f) {
             return route(f, QStringLiteral("editor"), QStringLiteral("/editor"));
         }},
        {QStringLiteral("order sheet"),
         [](AppFixture& f) {
             f.signIn(QStringLiteral("admin"));
             f.go(QStringLiteral("/admin"));
             Json* stored = f.server.store().find("orders", 4);
             if (!stored) return false;
             OrderDetailModal::open(f.root(), devserver::orderJson(f.server.store(), *stored),
                                    [] {});
             return true;
         }},
        {QStringLiteral("QR codes"), page<QrCodesScreen>()},
        {QStringLiteral("currencies"), page<CurrencySettingsScreen>()},
        {QStringLiteral("currency prices"),
         [](AppFixture& f) {
             f.signIn(QStringLiteral("admin"));
             f.root();
             AppRouter::router()->push(new CurrencyPriceManagementScreen(
                 QStringLiteral("USD"), Currency{"USD", "$", "Amerikan Doları", "🇺🇸"}));
             return true;
         }},
        {QStringLiteral("menu translations"), page<LanguageSettingsScreen>()},
        {QStringLiteral("working hours"), page<WorkingHoursScreen>()},
        {QStringLiteral("restaurant"), page<RestaurantSettingsScreen>()},
        {QStringLiteral("staff"), page<StaffManagementScreen>()},
        {QStringLiteral("reports"), page<ReportsScreen>()},
        {QStringLiteral("menu categories"), page<MenuManagementScreen>()},
        {QStringLiteral("about"), page<AboutScreen>()},
        {QStringLiteral("themes"), page<ThemeSettingsScreen>()},
        {QStringLiteral("notifications"), page<NotificationSettingsScreen>()},
        {QStringLiteral("account deletion"), page<AccountDeletionScreen>()},
        {QStringLiteral("domain"), page<DomainSettingsScreen>()},
        {QStringLiteral("template menu"), page<TemplateMenuScreen>()},
        {QStringLiteral("menu category sheet"), layer(QStringLiteral("menu category sheet"))},
        {QStringLiteral("menu product sheet"), layer(QStringLiteral("menu product sheet"))},
        {QStringLiteral("staff form"), layer(QStringLiteral("staff form"))},
        {QStringLiteral("QR form"), layer(QStringLiteral("QR form"))},
        {QStringLiteral("editor category dialog"), layer(QStringLiteral("editor category dialog"))},
        {QStringLiteral("editor product dialog"), layer(QStringLiteral("editor product dialog"))},
        {QStringLiteral("bulk price screen"),
         [](AppFixture& f) {
             return testing::openers().value(QStringLiteral("bulk price screen"))(f);
         }},
        {QStringLiteral("language sheet"), layer(QStringLiteral("language sheet"))},
        {QStringLiteral("time picker"), layer(QStringLiteral("time picker"))},
        {QStringLiteral("bulk price confirmation"),
         layer(QStringLiteral("bulk price confirmation"))},
        {QStringLiteral("delete all confirmation"),
         layer(QStringLiteral("delete all confirmation"))},
        {QStringLiteral("bulk price dialog"), layer(QStringLiteral("bulk price dialog"))},
    };
    return table;
}

// The way to one place of the walk, by its name; empty for a name the walk does not know.
Place placeNamed(const QString& place) {
    for (const auto& [name, opener] : places())
        if (name == place) return opener;
    return {};
}

// Lets what the place asked for come in and settle: its answers, its pictures, the layer's
// rise and the rows' fading in, until two pictures of the window a moment apart are the same.
void settle(AppFixture& f) {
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

}  // namespace

class LookContrastTest : public QObject {
    Q_OBJECT

    static void addPlaces() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("dark");
        for (const auto& [name, open] : places())
            for (const bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(
                    name, dark ? QLatin1String("dark") : QLatin1String("light"))))
                    << name << dark;
    }

    // Every text of the place stands out from what lies behind it in the dark look; the
    // light look's measures go to the report.
    static void everyTextStandsOut(const QString& language) {
        QFETCH(QString, place);
        QFETCH(bool, dark);
        SystemThemeSource::instance().setDark(dark);
        AppFixture f(language);
        LocalizationScope::setLocale(language);
        DAVaviApp* root = f.root();
        const Place open = placeNamed(place);
        QVERIFY(open && open(f));
        settle(f);
        QCOMPARE(styling::theme().dark, dark);
        QWidget* within = Overlay::top(root);
        if (!within) within = root;
        const QList<testing::InkSample> samples = testing::inkSamples(root, within);
        QVERIFY(!samples.isEmpty());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QString file = place;
        file.replace(QLatin1Char(' '), QLatin1Char('-'));
        AppFixture::screenshot(root, QStringLiteral("look-%1-%2-%3").arg(file, language, look));

        QStringList report;
        QStringList failing;
        for (const testing::InkSample& s : samples) {
            report << s.line();
            if (!s.passes()) failing << s.line();
        }
        const QString dir = qEnvironmentVariable("DAVAVI_LOOK_REPORT_DIR");
        if (!dark && !dir.isEmpty()) {
            QDir().mkpath(dir);
            QFile out(dir + QStringLiteral("/%1-%2.txt").arg(file, language));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(report.join(QLatin1Char('\n')).toUtf8() + '\n');
        }
        if (dark) QVERIFY2(failing.isEmpty(), qPrintable(failing.join(QLatin1Char('\n'))));
    }

private Q_SLOTS:
    void cleanup() {
        SystemThemeSource::instance().setDark(false);
        LocalizationScope::setLocale(QStringLiteral("tr"));
    }

    // One function a language: the walk of every place in both looks takes minutes.
    void inTurkish_data() { addPlaces(); }
    void inTurkish() { everyTextStandsOut(QStringLiteral("tr")); }
    void inEnglish_data() { addPlaces(); }
    void inEnglish() { everyTextStandsOut(QStringLiteral("en")); }
    void inArabic_data() { addPlaces(); }
    void inArabic() { everyTextStandsOut(QStringLiteral("ar")); }

    // A message of every kind reads on its colour in both looks: its text, its icon, its
    // action and the close button of one to copy; and so do the messages in a colour of
    // their own (a bill's).
    void messagesRead_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("own");  // a role's colour in place of the kind's
        QTest::addColumn<bool>("toCopy");
        QTest::addColumn<bool>("dark");
        const QList<QPair<const char*, MessageKind>> kinds{{"plain", MessageKind::plain},
                                                           {"success", MessageKind::success},
                                                           {"error", MessageKind::error},
                                                           {"warning", MessageKind::warning},
                                                           {"info", MessageKind::info}};
        for (const bool dark : {false, true}) {
            const char* look = dark ? "dark" : "light";
            for (const auto& [name, kind] : kinds)
                for (const bool toCopy : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1%2 %3").arg(
                        QLatin1String(name), toCopy ? QLatin1String(" to copy") : QLatin1String(),
                        QLatin1String(look))))
                        << int(kind) << QString() << toCopy << dark;
            for (const char* own : {"billTeal", "receiptFailure", "successMaterial"})
                QTest::newRow(qPrintable(
                    QStringLiteral("%1 %2").arg(QLatin1String(own), QLatin1String(look))))
                    << int(MessageKind::plain) << QString::fromLatin1(own) << false << dark;
        }
    }
    void messagesRead() {
        QFETCH(int, kind);
        QFETCH(QString, own);
        QFETCH(bool, toCopy);
        QFETCH(bool, dark);
        SystemThemeSource::instance().setDark(dark);
        AppFixture f;
        DAVaviApp* root = f.root();
        QCOMPARE(styling::theme().dark, dark);
        const QHash<QString, ColourRole> owns{
            {QStringLiteral("billTeal"), &ColourRoles::accentBill},
            {QStringLiteral("receiptFailure"), &ColourRoles::dangerReceipt},
            {QStringLiteral("successMaterial"), &ColourRoles::successMaterial}};
        SnackBar bar;
        bar.text = QStringLiteral("Fiş kesildi: 0001");
        bar.subtitle = QStringLiteral("Personel eklendi! Şifre: jb6s5gdm");
        bar.icon = QStringLiteral("receipt");
        bar.kind = MessageKind(kind);
        if (!own.isEmpty()) bar.background = AppTheme::colours().*owns.value(own);
        bar.toCopy = toCopy;
        if (!toCopy) {
            bar.actionLabel = QStringLiteral("Göster");
            bar.onAction = [] {};
        }
        ScaffoldMessenger* messenger = ScaffoldMessenger::rootMessenger();
        QVERIFY(messenger);
        messenger->showSnackBar(bar);
        QFrame* shown = messenger->currentBar();
        QVERIFY(shown);
        QTest::qWait(50);
        const QList<testing::InkSample> samples = testing::inkSamples(root, shown);
        // The text, the second line, the icon and the action or the close button.
        QCOMPARE(samples.size(), 4);
        QStringList failing;
        for (const testing::InkSample& s : samples)
            if (!s.passes()) failing << s.line();
        messenger->hideCurrentSnackBar();
        QVERIFY2(failing.isEmpty(), qPrintable(failing.join(QLatin1Char('\n'))));
    }

    // Each control the keyboard reaches reads while it has the focus (its focus look and the
    // ring around it), and the highlighted item of a menu on its highlight. The dark look is
    // held to it whole; the light one goes to the report, and holds it for the sign-in forms'
    // submit buttons and the menus, which were made to.
    void focusedAndHighlightedRead_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("dark");
        for (const char* place :
             {"phone sign-in", "register", "code", "menu translations", "admin settings", "staff",
              "staff form", "editor", "editor category dialog", "delete all confirmation",
              "QR form", "language sheet", "working hours"})
            for (const bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(
                    QLatin1String(place), dark ? QLatin1String("dark") : QLatin1String("light"))))
                    << QString::fromLatin1(place) << dark;
    }
    void focusedAndHighlightedRead() {
        QFETCH(QString, place);
        QFETCH(bool, dark);
        SystemThemeSource::instance().setDark(dark);
        AppFixture f;
        DAVaviApp* root = f.root();
        const Place open = placeNamed(place);
        QVERIFY(open && open(f));
        settle(f);
        QWidget* within = Overlay::top(root);
        if (!within) within = root;
        QStringList report;
        QStringList failing;
        const auto take = [&](const testing::InkSample& s) {
            report << s.line();
            static const QRegularExpression submit(
                QStringLiteral("^BusyButton#(login|register|verify)Button "));
            const bool held = dark || submit.match(s.widget).hasMatch() ||
                              s.widget.endsWith(QLatin1String("(highlighted)"));
            if (held && !s.passes()) failing << s.line();
        };
        int measured = 0;
        for (QWidget* w : within->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w);
            if (!control || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(root) ||
                !w->isEnabled())
                continue;
            if (const std::optional<testing::InkSample> s = testing::focusedSample(root, w)) {
                ++measured;
                take(*s);
            }
        }
        QVERIFY(measured > 0);
        for (QMenu* menu : root->findChildren<QMenu*>()) {
            if (menu->actions().isEmpty()) continue;
            menu->popup(root->mapToGlobal(QPoint(20, 20)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isEnabled()) continue;
                menu->setActiveAction(action);
                QCoreApplication::processEvents();
                for (const testing::InkSample& s : testing::menuSamples(menu)) take(s);
            }
            menu->hide();
        }
        report.removeDuplicates();
        failing.removeDuplicates();
        const QString dir = qEnvironmentVariable("DAVAVI_LOOK_REPORT_DIR");
        if (!dark && !dir.isEmpty()) {
            QString file = place;
            file.replace(QLatin1Char(' '), QLatin1Char('-'));
            QDir().mkpath(dir);
            QFile out(dir + QStringLiteral("/focused-%1.txt").arg(file));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(report.join(QLatin1Char('\n')).toUtf8() + '\n');
        }
        QVERIFY2(failing.isEmpty(), qPrintable(failing.join(QLatin1Char('\n'))));
    }

    // A switch of the system's look while a screen or a layer is open redraws it in the new
    // look where it stands, and switching back gives the very picture it had.
    void switchingRedrawsWhatIsOpen_data() {
        QTest::addColumn<QString>("place");
        for (const char* place :
             {"admin dashboard", "admin tables", "admin settings", "staff", "currencies",
              "language sheet", "staff form", "order sheet", "waiter table sheet", "QR codes",
              "menu translations", "notifications", "guest menu", "editor"})
            QTest::newRow(place) << QString::fromLatin1(place);
    }
    void switchingRedrawsWhatIsOpen() {
        QFETCH(QString, place);
        SystemThemeSource::instance().setDark(false);
        AppFixture f;
        DAVaviApp* root = f.root();
        const Place open = placeNamed(place);
        QVERIFY(open && open(f));
        settle(f);
        const auto measured = [root] {
            QWidget* within = Overlay::top(root);
            return testing::inkSamples(root, within ? within : root);
        };
        const auto lines = [](const QList<testing::InkSample>& samples) {
            QStringList out;
            for (const testing::InkSample& s : samples) out << s.line();
            return out;
        };
        const QStringList light = lines(measured());

        SystemThemeSource::instance().setDark(true);
        QCoreApplication::processEvents();
        QStringList failing;
        for (const testing::InkSample& s : measured())
            if (!s.passes()) failing << s.line();
        QString file = place;
        file.replace(QLatin1Char(' '), QLatin1Char('-'));
        AppFixture::screenshot(root, QStringLiteral("look-switched-%1-dark").arg(file));
        QVERIFY2(failing.isEmpty(), qPrintable(failing.join(QLatin1Char('\n'))));

        SystemThemeSource::instance().setDark(false);
        QCoreApplication::processEvents();
        QCOMPARE(lines(measured()), light);
    }
};

QTEST_MAIN(LookContrastTest)
#include "tst_look_contrast.moc"

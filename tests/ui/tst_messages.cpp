// The program's messages: a later one shows at once whatever stays on the screen, each fades
// in its time and only what must be copied stays; failures (those on the plain bar too),
// warnings and what must be copied reach a screen reader as alerts; a kept message lies in a
// strip of its own that covers no control of a page or a layer, and the keyboard reaches,
// copies and dismisses it on every page; it goes when the session that made it ends.

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>

#include "app_fixture.h"
#include "core/theme/app_theme.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "features/admin/restaurant/presentation/reports_screen.h"
#include "features/admin/restaurant/presentation/staff_form_sheet.h"
#include "features/admin/restaurant/presentation/staff_management_screen.h"
#include "l10n/app_localizations.h"
#include "look_contrast.h"
#include "main.h"
#include "pages.h"
#include "router/app_router.h"
#include "ui/overlay.h"
#include "ui/snack_bar.h"

using devserver::Fault;

namespace {

// A message as the screens make them, by what it is.
SnackBar message(const QString& kind, const QString& text, int durationMs = 4000) {
    SnackBar bar;
    bar.text = text;
    bar.durationMs = durationMs;
    if (kind == QLatin1String("toCopy")) {
        bar.kind = MessageKind::success;
        bar.toCopy = true;
    } else if (kind == QLatin1String("keepInView")) {
        bar.background = AppTheme::colours().accentBill;
        bar.keepInView = true;
    } else if (kind == QLatin1String("error")) {
        bar.kind = MessageKind::error;
    } else if (kind == QLatin1String("warning")) {
        bar.kind = MessageKind::warning;
    } else if (kind == QLatin1String("success")) {
        bar.kind = MessageKind::success;
    } else if (kind == QLatin1String("red")) {
        bar.background = AppTheme::colours().dangerReceipt;
    }
    return bar;
}

QLabel* textOf(QFrame* bar) {
    return bar ? bar->findChild<QLabel*>(QStringLiteral("snackBarText")) : nullptr;
}

// The shown message with `text`, or null.
QFrame* shownWith(ScaffoldMessenger* messenger, const QString& text) {
    for (QFrame* bar : messenger->bars())
        if (bar->isVisible() && textOf(bar) && textOf(bar)->text() == text) return bar;
    return nullptr;
}

// The shown message whose text begins with `start`, or null.
QFrame* shownStarting(ScaffoldMessenger* messenger, const QString& start) {
    for (QFrame* bar : messenger->bars())
        if (bar->isVisible() && textOf(bar) && textOf(bar)->text().startsWith(start)) return bar;
    return nullptr;
}

// The visible control named `name` within the first of `screen`'s widgets whose `property`
// is `id`.
template <class Control>
Control* controlOf(QWidget* screen, const char* property, qint64 id, const QString& name) {
    for (QWidget* w : screen->findChildren<QWidget*>())
        if (w->property(property).isValid() && w->property(property).toLongLong() == id)
            if (auto* control = w->findChild<Control*>(name)) return control;
    return nullptr;
}

QWidget* focused() {
    return QApplication::focusWidget();
}

// Tab (or Shift+Tab) from where the keyboard is until `wanted` holds, at most `steps` times.
bool tabUntil(const std::function<bool(QWidget*)>& wanted, int steps = 200,
              Qt::Key key = Qt::Key_Tab) {
    for (int i = 0; i < steps; ++i) {
        if (focused() && wanted(focused())) return true;
        if (!focused()) return false;
        QTest::keyClick(focused(), key);
    }
    return focused() && wanted(focused());
}

// Every control of `window` that shows, outside the messages, in the window's coordinates.
QList<std::pair<QWidget*, QRect>> controlsOf(QWidget* window) {
    QList<std::pair<QWidget*, QRect>> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QTabBar*>(w);
        if (!control || !w->isVisible() || ScaffoldMessenger::isInMessage(w)) continue;
        QRect shown(w->mapTo(window, QPoint(0, 0)), w->size());
        for (QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
            shown &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
        if (!shown.isEmpty()) controls.append({w, shown});
    }
    return controls;
}

// The controls that `bar` lies on, described.
QStringList coveredBy(QFrame* bar) {
    QStringList covered;
    for (const auto& [control, rect] : controlsOf(bar->window()))
        if (rect.intersects(bar->geometry()))
            covered << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                           .arg(QString::fromLatin1(control->metaObject()->className()),
                                control->accessibleName().isEmpty() ? control->objectName()
                                                                    : control->accessibleName())
                           .arg(rect.x())
                           .arg(rect.y())
                           .arg(rect.width())
                           .arg(rect.height());
    return covered;
}

// What a screen reader was told.
struct Heard {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
};
QList<Heard>& heard() {
    static QList<Heard> events;
    return events;
}
void hear(QAccessibleEvent* event) {
    QAccessibleInterface* read = event->accessibleInterface();
    if (read && (event->type() == QAccessible::Alert || event->type() == QAccessible::ObjectShow))
        heard().append({event->type(), read->role(), read->text(QAccessible::Name)});
}

// Qt sends its accessibility events only while a screen reader listens: the test listens as
// one, through the platform's side, for as long as it lives.
struct ScreenReader {
    ScreenReader() {
        QAccessible::installUpdateHandler(&hear);
        platform()->setActive(true);
    }
    ~ScreenReader() {
        platform()->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
    }
    static QPlatformAccessibility* platform() {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
};

}  // namespace

class TestMessages : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;

    // A window with a messenger of its own, as a screen shown alone has.
    struct Window {
        QWidget window;
        ScaffoldMessenger* messenger = nullptr;
        Window() {
            window.resize(800, 600);
            window.show();
            messenger = ScaffoldMessenger::of(&window);
        }
    };

    // The page of `page` (a row's name) shown to the administrator, the keyboard on it.
    QWidget* openPage(const QString& page) {
        f->signIn(QStringLiteral("admin"));
        if (page == QLatin1String("staff")) {
            auto* staff = testing::openAboveHome<StaffManagementScreen>(*f);
            (void)QTest::qWaitFor([staff] { return !staff->isLoading(); }, 5000);
            return staff;
        }
        auto* home = qobject_cast<AdminHomeScreen*>(f->go(QStringLiteral("/admin")));
        if (!home) return nullptr;
        (void)QTest::qWaitFor([home] {
            return !home->findChildren<QWidget*>(QStringLiteral("tablesView")).isEmpty();
        });
        home->selectTab(page == QLatin1String("settings") ? AdminHomeScreen::settingsTab
                                                          : AdminHomeScreen::ordersTab);
        QTest::qWait(100);
        return home;
    }

    // Leaves the page of the row: the staff page back to the home, a tab of the home for
    // another one.
    static void leave(QWidget* page) {
        if (auto* home = qobject_cast<AdminHomeScreen*>(page)) {
            home->selectTab(AdminHomeScreen::dashboardTab);
        } else {
            AppRouter::router()->pop(page);
        }
        QTest::qWait(100);
    }

private Q_SLOTS:
    void cleanup() {
        f.reset();
        QAccessible::installUpdateHandler(nullptr);
        heard().clear();
    }

    // A later message is on the screen the moment it is shown, whatever was shown before;
    // the earlier one stays beside it when it asks for something (a password to copy, a
    // receipt to read, a failure), and gives way when it does not.
    void laterMessageShowsAtOnce_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("later");
        QTest::addColumn<bool>("firstStays");
        QTest::newRow("password, then a failure") << "toCopy"
                                                  << "error" << true;
        QTest::newRow("password, then a success") << "toCopy"
                                                  << "success" << true;
        QTest::newRow("receipt to read, then a warning") << "keepInView"
                                                         << "warning" << true;
        QTest::newRow("failure, then a success") << "error"
                                                 << "success" << true;
        QTest::newRow("plain, then a failure") << "plain"
                                               << "error" << false;
        QTest::newRow("success, then a success") << "success"
                                                 << "success" << false;
    }
    void laterMessageShowsAtOnce() {
        QFETCH(QString, first);
        QFETCH(QString, later);
        QFETCH(bool, firstStays);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const QString firstText = QStringLiteral("Personel eklendi! Şifre: jb6s5gdm");
        const QString laterText = QStringLiteral("Hata: Sunucu hatası (durum 500)");
        w.messenger->showSnackBar(message(first, firstText));
        w.messenger->showSnackBar(message(later, laterText));
        QFrame* shown = shownWith(w.messenger, laterText);
        QVERIFY2(shown, "the later message waits");
        QVERIFY(w.window.rect().contains(shown->geometry()));
        QFrame* before = shownWith(w.messenger, firstText);
        QCOMPARE(before != nullptr, firstStays);
        if (before) QVERIFY(!before->geometry().intersects(shown->geometry()));
        // The same failure again is not shown twice.
        w.messenger->showSnackBar(message(later, laterText));
        int same = 0;
        for (QFrame* bar : w.messenger->bars())
            same += textOf(bar) && textOf(bar)->text() == laterText ? 1 : 0;
        QCOMPARE(same, 1);
        w.messenger->clearSnackBars();
        QVERIFY(w.messenger->bars().isEmpty());
    }

    // On a page whose controls leave no free place, a failure takes room at the bottom, as a
    // kept message does, instead of lying on a control; the page has the room back once it
    // has gone.
    void failureOnAFullPageTakesRoom_data() {
        QTest::addColumn<bool>("withKept");
        QTest::newRow("alone") << false;
        QTest::newRow("above a kept password") << true;
    }
    void failureOnAFullPageTakesRoom() {
        QFETCH(bool, withKept);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QList<QPushButton*> buttons;
        for (int i = 0; i < 10; ++i) {
            buttons << new QPushButton(QStringLiteral("Sil — Masa %1").arg(i + 1), &window);
            buttons.last()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            column->addWidget(buttons.last());
        }
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ScaffoldMessenger* messenger = ScaffoldMessenger::of(&window);
        const QRect lastBefore = buttons.last()->geometry();
        if (withKept)
            messenger->showSnackBar(message(QStringLiteral("toCopy"),
                                            QStringLiteral("Personel eklendi! Şifre: jb6s5gdm")));
        const QString failure = QStringLiteral("Hata: Sunucu hatası (durum 500)");
        messenger->showSnackBar(message(QStringLiteral("error"), failure, 500));
        QFrame* error = shownWith(messenger, failure);
        QVERIFY(error);
        QTRY_VERIFY2(coveredBy(error).isEmpty(),
                     qPrintable(coveredBy(error).join(QLatin1Char('\n'))));
        for (QFrame* bar : messenger->bars())
            QVERIFY2(coveredBy(bar).isEmpty(), qPrintable(coveredBy(bar).join(QLatin1Char('\n'))));
        QTRY_VERIFY(!shownWith(messenger, failure));
        if (!withKept) QTRY_COMPARE(buttons.last()->geometry(), lastBefore);
        messenger->clearSnackBars();
        QTRY_COMPARE(buttons.last()->geometry(), lastBefore);
    }

    // Each message that fades goes in its time, the receipt's in 3 s and an ordinary success
    // in 4 s; what must be copied stays past its time.
    void eachMessageFadesInItsTime_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<bool>("stays");
        QTest::newRow("receipt, 3 s") << "success" << 3000 << false;
        QTest::newRow("success, 4 s") << "success" << 4000 << false;
        QTest::newRow("to read, 3 s") << "keepInView" << 3000 << false;
        QTest::newRow("password stays") << "toCopy" << 3000 << true;
    }
    void eachMessageFadesInItsTime() {
        QFETCH(QString, kind);
        QFETCH(int, durationMs);
        QFETCH(bool, stays);
        Window w;
        const QString text = QStringLiteral("Fiş kesildi: 0042");
        QElapsedTimer since;
        since.start();
        if (kind == QLatin1String("success") && durationMs == 4000)
            showSuccessSnackBar(&w.window, text);
        else
            w.messenger->showSnackBar(message(kind, text, durationMs));
        QTest::qWait(durationMs - 300);
        QVERIFY(shownWith(w.messenger, text));
        if (stays) {
            QTest::qWait(1000);
            QVERIFY(shownWith(w.messenger, text));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!shownWith(w.messenger, text), 1000);
        QVERIFY2(since.elapsed() >= durationMs - 50, qPrintable(QString::number(since.elapsed())));
    }

    // A failure, a warning, a red failure of its own and a message to copy are announced as
    // alerts as they show, with their text; an ordinary message is a notification.
    void messagesAreAnnounced_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("alert");
        QTest::newRow("tr error") << "error"
                                  << "Hata: Sunucu hatası (durum 500)" << true;
        QTest::newRow("ar error") << "error"
                                  << "خطأ: خطأ في الخادم (الحالة 500)" << true;
        QTest::newRow("tr warning") << "warning"
                                    << "Hesap gösterildikten sonra değişti ve kapatılmadı" << true;
        QTest::newRow("tr receipt failed") << "red"
                                           << "Fiş kesilemedi: Bağlantı kurulamadı" << true;
        QTest::newRow("ar password") << "toCopy"
                                     << "تمت إضافة الموظف! كلمة المرور: jb6s5gdm" << true;
        QTest::newRow("tr success") << "success"
                                    << "✅ Kaydedildi" << false;
        QTest::newRow("ar plain") << "plain"
                                  << "تم تحديث الطلب" << false;
    }
    void messagesAreAnnounced() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, alert);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        {
            ScreenReader listening;
            w.messenger->showSnackBar(message(kind, text));
        }
        QFrame* shown = shownWith(w.messenger, text);
        QVERIFY(shown);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(shown);
        QVERIFY(read);
        QCOMPARE(read->role(), alert ? QAccessible::AlertMessage : QAccessible::Notification);
        QCOMPARE(read->text(QAccessible::Name), text);
        int alerts = 0;
        for (const Heard& h : std::as_const(heard()))
            if (h.type == QAccessible::Alert && h.role == QAccessible::AlertMessage &&
                h.name == text)
                ++alerts;
        QCOMPARE(alerts, alert ? 1 : 0);
        w.messenger->clearSnackBars();
    }

    // A failure that a screen shows on the plain dark bar keeps that look and is announced as
    // an alert all the same; a success on the same bar stays a notification.
    void plainFailuresAreAlerts_data() {
        // A role's home ("/kitchen"), where the control named `control` of the row whose
        // `holder` property is `row` is pressed, or an administrator's page that fails to load.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<qint64>("row");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QByteArray>("method");  // of the request that fails, empty for none
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("start");  // of the message's text
        QTest::newRow("kitchen status refused")
            << "/kitchen"
            << "orderId" << qint64(2) << "readyButton" << QByteArray("PUT") << "/orders/<id>/status"
            << "Durum güncellenemedi: ";
        QTest::newRow("kitchen status updated")
            << "/kitchen"
            << "orderId" << qint64(2) << "readyButton" << QByteArray() << ""
            << "Sipariş durumu güncellendi";
        QTest::newRow("editor category switch refused")
            << "/editor"
            << "categoryId" << qint64(1) << "activeSwitch" << QByteArray("PUT")
            << "/categories/<id>"
            << "Güncellenemedi: ";
        QTest::newRow("menu management load failure")
            << "menu"
            << "" << qint64(0) << "" << QByteArray("GET") << "/products"
            << "Hata: ";
        QTest::newRow("reports load failure")
            << "reports"
            << "" << qint64(0) << "" << QByteArray("GET") << "/restaurant/dashboard"
            << "Hata: ";
    }
    void plainFailuresAreAlerts() {
        QFETCH(QString, site);
        QFETCH(QString, holder);
        QFETCH(qint64, row);
        QFETCH(QString, control);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, start);
        const bool fails = !method.isEmpty();
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        if (fails)
            f->server.injectFault(method, path,
                                  Fault::withStatus(500, Json{{"message", "Sunucu hatası"}}));
        ScreenReader listening;
        if (site.startsWith(QLatin1Char('/'))) {
            f->signIn(site.mid(1));
            QWidget* screen = f->go(site);
            QVERIFY(screen);
            QAbstractButton* pressed = nullptr;
            QTRY_VERIFY(
                (pressed = controlOf<QAbstractButton>(screen, qPrintable(holder), row, control)));
            pressed->click();
        } else if (site == QLatin1String("menu")) {
            f->signIn(QStringLiteral("admin"));
            QVERIFY(testing::pushPage<MenuManagementScreen>(*f));
        } else {
            QVERIFY(testing::openAboveHome<ReportsScreen>(*f));
        }
        ScaffoldMessenger* messenger = ScaffoldMessenger::rootMessenger();
        QVERIFY(messenger);
        QFrame* shown = nullptr;
        QTRY_VERIFY((shown = shownStarting(messenger, start)));
        const QString text = textOf(shown)->text();
        // Its look is the plain bar's.
        const QList<SnackBar>& made = ScaffoldMessenger::shownForTests();
        const auto spec = std::find_if(made.cbegin(), made.cend(),
                                       [&](const SnackBar& bar) { return bar.text == text; });
        QVERIFY(spec != made.cend());
        QCOMPARE(spec->kind, MessageKind::plain);
        QCOMPARE(spec->background, SnackBar().background);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(shown);
        QVERIFY(read);
        QCOMPARE(read->role(), fails ? QAccessible::AlertMessage : QAccessible::Notification);
        int alerts = 0;
        for (const Heard& h : std::as_const(heard()))
            if (h.type == QAccessible::Alert && h.name == text) ++alerts;
        QCOMPARE(alerts, fails ? 1 : 0);
    }

    // A new account's password, kept until it is dismissed, goes when the administrator
    // signs out and when the backend ends the session: the sign-in screen does not show it.
    void keptMessageGoesWithTheSession_data() {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("signed out") << true;
        QTest::newRow("session ended by the backend") << false;
    }
    void keptMessageGoesWithTheSession() {
        QFETCH(bool, signOut);
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        QWidget* staff = openPage(QStringLiteral("staff"));
        QVERIFY(staff);
        const QString text = AppLocalizations::of(staff)->staffAdded(QStringLiteral("jb6s5gdm"));
        showSnackBar(staff, message(QStringLiteral("toCopy"), text));
        QPointer<QFrame> kept = shownWith(ScaffoldMessenger::of(staff), text);
        leave(staff);
        QVERIFY(kept && kept->isVisible());
        if (signOut) {
            QWidget* home = AppRouter::router()->currentPage();
            auto* logout = home->findChild<QAbstractButton*>(QStringLiteral("logoutButton"));
            QVERIFY(logout);
            logout->click();
        } else {
            f->server.injectFault("GET", QStringLiteral("/restaurant/dashboard"),
                                  Fault::withStatus(401));
            QVERIFY(testing::pushPage<ReportsScreen>(*f));
        }
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
        QTRY_VERIFY(!kept || !kept->isVisible());
        QVERIFY(!shownWith(ScaffoldMessenger::rootMessenger(), text));
    }

    // A kept message on a page: Tab reaches its text, which is selected whole and copied by
    // Ctrl+C, and its close button, and goes on into the page; it covers no control, neither
    // on its page nor once the page is left; Escape dismisses it and the keyboard is back on
    // the page.
    void keptMessageIsReachedByKeyboard_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("page");
        for (const char* language : {"tr", "ar"})
            for (const char* page : {"staff", "settings", "orders"})
                QTest::newRow(qPrintable(
                    QStringLiteral("%1 %2").arg(QLatin1String(language), QLatin1String(page))))
                    << QString::fromLatin1(language) << QString::fromLatin1(page);
    }
    void keptMessageIsReachedByKeyboard() {
        QFETCH(QString, language);
        QFETCH(QString, page);
        f = std::make_unique<AppFixture>(language);
        QPointer<QWidget> shownPage = openPage(page);
        QVERIFY(shownPage);
        QVERIFY(QTest::qWaitForWindowActive(f->root()->window()));
        if (!focused() || !shownPage->isAncestorOf(focused())) {
            QVERIFY(tabUntil([&](QWidget* w) { return shownPage->isAncestorOf(w); }, 50));
        }
        QPointer<QWidget> before = focused();
        const QString text =
            AppLocalizations::of(shownPage)->staffAdded(QStringLiteral("jb6s5gdm"));
        SnackBar bar = message(QStringLiteral("toCopy"), text);
        showSnackBar(shownPage, bar);
        ScaffoldMessenger* messenger = ScaffoldMessenger::of(shownPage);
        QPointer<QFrame> kept = shownWith(messenger, text);
        QVERIFY(kept);
        QCOMPARE(focused(), before.data());
        QTest::qWait(50);
        QStringList covered = coveredBy(kept);
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QLatin1Char('\n'))));

        QLabel* label = textOf(kept);
        QVERIFY(tabUntil([label](QWidget* w) { return w == label; }));
        QTRY_COMPARE(label->selectedText(), text);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        auto* close = kept->findChild<QAbstractButton*>(QStringLiteral("snackBarCloseButton"));
        QVERIFY(close);
        QCOMPARE(close->accessibleName(), AppLocalizations::of(shownPage)->close());
        QTest::keyClick(label, Qt::Key_Tab);
        QCOMPARE(focused(), close);
        // On into the page, and back.
        QTest::keyClick(close, Qt::Key_Tab);
        QVERIFY(focused() && !ScaffoldMessenger::isInMessage(focused()));
        QVERIFY(shownPage->isAncestorOf(focused()));
        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focused(), close);

        // The page left, the message still covers nothing (the home's bottom bar).
        leave(shownPage);
        QVERIFY(kept && kept->isVisible());
        covered = coveredBy(kept);
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QLatin1Char('\n'))));
        AppFixture::screenshot(kept, QStringLiteral("messages_left_%1_%2").arg(language, page));
        QWidget* now = AppRouter::router()->currentPage();
        QVERIFY(tabUntil([now](QWidget* w) { return now->isAncestorOf(w); }, 50));
        QVERIFY(tabUntil([kept](QWidget* w) { return kept->isAncestorOf(w); }));

        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_VERIFY(!kept || !kept->isVisible());
        QVERIFY(focused() && now->isAncestorOf(focused()));
        QCOMPARE(now, AppRouter::router()->currentPage());
    }

    // A layer opened while a kept message shows lies above the message's strip: its Save is
    // not under the message; a failure then shows at once, above the layer.
    void keptMessageLeavesLayersTheirRoom_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("tr") << QStringLiteral("tr");
        QTest::newRow("ar") << QStringLiteral("ar");
    }
    void keptMessageLeavesLayersTheirRoom() {
        QFETCH(QString, language);
        f = std::make_unique<AppFixture>(language);
        QWidget* staff = openPage(QStringLiteral("staff"));
        QVERIFY(staff);
        const QString text = AppLocalizations::of(staff)->staffAdded(QStringLiteral("jb6s5gdm"));
        showSnackBar(staff, message(QStringLiteral("toCopy"), text));
        ScaffoldMessenger* messenger = ScaffoldMessenger::of(staff);
        QPointer<QFrame> kept = shownWith(messenger, text);
        QVERIFY(kept);
        auto* add = staff->findChild<QAbstractButton*>(QStringLiteral("newStaffButton"));
        QVERIFY(add);
        add->click();
        Overlay* layer = nullptr;
        QTRY_VERIFY((layer = Overlay::top(staff)));
        auto* save = layer->findChild<QPushButton*>(QStringLiteral("saveButton"));
        QVERIFY(save);
        QTRY_VERIFY(save->isVisible());
        QTest::qWait(100);
        QVERIFY(layer->geometry().bottom() < kept->geometry().top());
        const QRect saveRect(save->mapTo(save->window(), QPoint(0, 0)), save->size());
        QVERIFY(!saveRect.intersects(kept->geometry()));

        const QString failure = QStringLiteral("Hata: Sunucu hatası (durum 500)");
        showErrorSnackBar(staff, failure);
        QFrame* error = shownWith(messenger, failure);
        QVERIFY(error);
        const QObjectList order = staff->window()->children();
        QVERIFY(order.indexOf(error) > order.indexOf(layer));
        QVERIFY(!error->geometry().intersects(saveRect));
        QVERIFY(shownWith(messenger, text));
        layer->close();
        messenger->clearSnackBars();
        QTRY_COMPARE(Overlay::top(staff), nullptr);
    }

    // A kept password and a later failure on the staff page, in each look and in a language
    // of each direction: both read on their colours, side by side (drawn under
    // $DAVAVI_SCREENSHOT_DIR when it is set).
    void keptMessageAndFailureRead_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        for (const char* language : {"tr", "en", "ar"})
            for (bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(
                    QLatin1String(language),
                    dark ? QStringLiteral("dark") : QStringLiteral("light"))))
                    << QString::fromLatin1(language) << dark;
    }
    void keptMessageAndFailureRead() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        f = std::make_unique<AppFixture>(language);
        f->root()->applyTheme(dark);
        QWidget* staff = openPage(QStringLiteral("staff"));
        QVERIFY(staff);
        const AppLocalizations* l10n = AppLocalizations::of(staff);
        const QString password = l10n->staffAdded(QStringLiteral("jb6s5gdm"));
        const QString failure = l10n->error() + QStringLiteral(": Sunucu hatası (durum 500)");
        showSnackBar(staff, message(QStringLiteral("toCopy"), password));
        showErrorSnackBar(staff, failure);
        ScaffoldMessenger* messenger = ScaffoldMessenger::of(staff);
        QFrame* kept = shownWith(messenger, password);
        QFrame* error = shownWith(messenger, failure);
        QVERIFY(kept && error);
        QVERIFY(!kept->geometry().intersects(error->geometry()));
        QTest::qWait(50);
        AppFixture::screenshot(
            staff, QStringLiteral("messages_%1_%2")
                       .arg(language, dark ? QStringLiteral("dark") : QStringLiteral("light")));
        QStringList failing;
        for (QFrame* bar : {kept, error})
            for (const testing::InkSample& sample : testing::inkSamples(staff->window(), bar))
                if (!sample.passes()) failing << sample.line();
        messenger->clearSnackBars();
        f->root()->applyTheme(false);
        QVERIFY2(failing.isEmpty(), qPrintable(failing.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"

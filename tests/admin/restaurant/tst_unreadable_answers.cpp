// The list and figure screens of the administrator against 2xx answers that cannot be read:
// a cut body, a maintenance page, a list key of another shape. Each is a failed load, with
// the screen's failure message, and the data shown before stays.

#include <QtTest>

#include <functional>

#include "data_rows.h"
#include "features/admin/menu/presentation/menu_forms.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "features/admin/qr/presentation/qr_codes_screen.h"
#include "features/admin/restaurant/presentation/reports_screen.h"
#include "features/admin/restaurant/presentation/staff_form_sheet.h"
#include "features/admin/restaurant/presentation/staff_management_screen.h"
#include "features/admin/translations/presentation/language_settings_screen.h"
#include "l10n/app_localizations.h"
#include "profile_test_support.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_button.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace profiletest;
using devserver::Json;

namespace {

// One screen under test: how to open it, reload it, and count what it shows.
struct ScreenCase {
    std::function<QWidget*(AppFixture&)> open;
    std::function<bool(QWidget*)> loading;
    std::function<void(QWidget*)> reload;
    std::function<int(QWidget*)> shown;
    QString path;  // the request whose answer is spoiled
    QString key;   // its list key
    std::function<QString(const AppLocalizations*)> failurePrefix;
};

template <typename Screen>
ScreenCase screenCase(QString path, QString key, std::function<void(Screen*)> reload,
                      std::function<int(Screen*)> shown,
                      std::function<QString(const AppLocalizations*)> prefix) {
    ScreenCase c;
    c.open = [](AppFixture& f) -> QWidget* { return openAboveHome<Screen>(f); };
    c.loading = [](QWidget* w) { return static_cast<Screen*>(w)->isLoading(); };
    c.reload = [reload](QWidget* w) { reload(static_cast<Screen*>(w)); };
    c.shown = [shown](QWidget* w) { return shown(static_cast<Screen*>(w)); };
    c.path = std::move(path);
    c.key = std::move(key);
    c.failurePrefix = std::move(prefix);
    return c;
}

ScreenCase caseOf(const QString& name) {
    const auto withMessage = [](const AppLocalizations* l10n) {
        return l10n->errorWithMessage(QString());
    };
    if (name == QLatin1String("QR menus"))
        return screenCase<QrCodesScreen>(
            QStringLiteral("/qr-codes"), QStringLiteral("qr_codes"),
            [](QrCodesScreen* s) { s->_load(); },
            [](QrCodesScreen* s) { return int(s->qrCodes().size()); }, withMessage);
    if (name == QLatin1String("staff"))
        return screenCase<StaffManagementScreen>(
            QStringLiteral("/users"), QStringLiteral("users"),
            [](StaffManagementScreen* s) { s->_load(); },
            [](StaffManagementScreen* s) { return int(s->staff().size()); },
            [](const AppLocalizations* l10n) { return l10n->error() + QStringLiteral(": "); });
    if (name == QLatin1String("reports"))
        return screenCase<ReportsScreen>(
            QStringLiteral("/restaurant/dashboard"), QStringLiteral("stats"),
            [](ReportsScreen* s) { s->_load(); },
            [](ReportsScreen* s) { return int(s->stats().size()); }, withMessage);
    if (name == QLatin1String("menu management"))
        return screenCase<MenuManagementScreen>(
            QStringLiteral("/products"), QStringLiteral("products"),
            [](MenuManagementScreen* s) { s->_load(); },
            [](MenuManagementScreen* s) { return int(s->products().size()); }, withMessage);
    return screenCase<LanguageSettingsScreen>(
        QStringLiteral("/translations/languages"), QStringLiteral("languages"),
        [](LanguageSettingsScreen* s) { s->_loadData(); },
        [](LanguageSettingsScreen* s) { return int(s->languages().size()); },
        [](const AppLocalizations* l10n) { return l10n->errorDetails(QString()); });
}

Fault unreadable(const QString& fault, const QString& key) {
    if (fault == QLatin1String("cut body")) return Fault::malformedBody();
    Fault f;
    f.status = 200;
    if (fault == QLatin1String("maintenance page")) {
        f.body = "<!DOCTYPE html><html><body><h1>Bakımdayız</h1></body></html>";
    } else {
        // A list key holding a map (stats: a list), the shape of another answer.
        const Json other =
            key == QLatin1String("stats") ? Json::array({1, 2}) : Json{{"id", 1}, {"name", "x"}};
        f.body = QByteArray::fromStdString(Json{{key.toStdString(), other}}.dump());
    }
    return f;
}

}  // namespace

class TestUnreadableAnswers : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;

private Q_SLOTS:
    void init() {
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        ScaffoldMessenger::shownForTests().clear();
    }
    void cleanup() { f.reset(); }

    void failsAndKeepsTheLastData_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("fault");
        testing::addPairRows({"QR menus", "staff", "reports", "menu management", "translations"},
                             {"cut body", "maintenance page", "key of another shape"});
    }
    void failsAndKeepsTheLastData() {
        QFETCH(QString, screen);
        QFETCH(QString, fault);
        const ScreenCase c = caseOf(screen);
        QPointer<QWidget> page = c.open(*f);
        QTRY_VERIFY(page && !c.loading(page));
        const int before = c.shown(page);
        QVERIFY2(before > 0, "the shipped data shows something to keep");
        QVERIFY(snackBars().isEmpty());

        f->server.injectFault("GET", c.path, unreadable(fault, c.key));
        c.reload(page);
        QTRY_VERIFY(!snackBars().isEmpty());
        QVERIFY2(lastSnack().startsWith(c.failurePrefix(AppLocalizations::of(page))),
                 qPrintable(lastSnack()));
        QTRY_VERIFY(!c.loading(page));
        QCOMPARE(c.shown(page), before);
    }
    // A first load that cannot be read says so where the list would be, never that there is
    // nothing: the administrator would add again what is there.
    void aFailedFirstLoadIsNotAnEmptyList_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("fault");
        testing::addPairRows({"QR menus", "menu management"}, {"cut body", "maintenance page"});
    }
    void aFailedFirstLoadIsNotAnEmptyList() {
        QFETCH(QString, screen);
        QFETCH(QString, fault);
        const ScreenCase c = caseOf(screen);
        f->server.injectFault("GET", c.path, unreadable(fault, c.key));
        QPointer<QWidget> page = c.open(*f);
        QTRY_VERIFY(page && !c.loading(page));
        QTRY_VERIFY(!snackBars().isEmpty());
        const AppLocalizations* l10n = AppLocalizations::of(page);
        const QString told = l10n->errorWithMessage(QString());
        QLabel* where = nullptr;
        if (screen == QLatin1String("QR menus")) {
            QVERIFY(!page->findChild<QLabel*>(QStringLiteral("noQrCodesLabel")));
            where = page->findChild<QLabel*>(QStringLiteral("loadFailureLabel"));
        } else {
            where = page->findChild<QLabel*>(QStringLiteral("productsEmptyText"));
        }
        QVERIFY(where);
        QVERIFY2(where->text().startsWith(told), qPrintable(where->text()));
        QCOMPARE(where->textFormat(), Qt::PlainText);

        // Once a load has read the list, an empty one is told as empty again.
        f->server.clearFaults();
        c.reload(page);
        QTRY_VERIFY(c.shown(page) > 0);
    }

    // A save whose 2xx answer cannot be read is not taken as done, nor as failed: the backend
    // took it and may have saved. The sheet stays open with what was typed, the list behind
    // it is loaded again at once, and the user is told to check before saving again.
    void aSaveAnsweredUnreadablyKeepsTheSheet_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("fault");
        testing::addPairRows({"staff create", "menu category"}, {"cut body", "maintenance page"});
    }
    void aSaveAnsweredUnreadablyKeepsTheSheet() {
        QFETCH(QString, place);
        QFETCH(QString, fault);
        QWidget* form = nullptr;
        QLineEdit* nameField = nullptr;
        QAbstractButton* save = nullptr;
        QString path;
        QPointer<StaffManagementScreen> staff;
        if (place == QLatin1String("staff create")) {
            auto* screen = openAboveHome<StaffManagementScreen>(*f);
            staff = screen;
            QTRY_VERIFY(!screen->isLoading());
            QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("newStaffButton")),
                              Qt::LeftButton);
            QTRY_VERIFY(screen->form());
            form = screen->form();
            QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("phoneField")),
                             QStringLiteral("5557654321"));
            nameField = form->findChild<QLineEdit*>(QStringLiteral("fullNameField"));
            save = form->findChild<BusyButton*>(QStringLiteral("saveButton"));
            path = QStringLiteral("/users");
        } else {
            auto* screen = openAboveHome<MenuManagementScreen>(*f);
            QTRY_VERIFY(!screen->isLoading());
            screen->selectTab(MenuManagementScreen::categoriesTab);
            QVERIFY(screen->findChild<QAbstractButton*>(QStringLiteral("addFloatingButton")));
            screen->findChild<QAbstractButton*>(QStringLiteral("addFloatingButton"))->click();
            MenuCategoryForm* category = nullptr;
            QTRY_VERIFY((category = screen->window()->findChild<MenuCategoryForm*>()) != nullptr);
            form = category;
            nameField = form->findChild<QLineEdit*>(QStringLiteral("categoryNameField"));
            save = category->saveButton();
            path = QStringLiteral("/categories");
        }
        QVERIFY(nameField && save);
        nameField->setText(QStringLiteral("Tatlılar"));
        const QPointer<QWidget> sheet = BottomSheet::of(form);
        QVERIFY(sheet);

        f->server.injectFault("POST", path, unreadable(fault, QString()));
        const int shownBefore = int(snackBars().size());
        const AppLocalizations* l10n = AppLocalizations::of(form);
        // A cut body comes from a route that ran: the account is listed once the list is
        // read again, and the form that would only make it a second time goes.
        const bool listedAccount =
            place == QLatin1String("staff create") && fault == QLatin1String("cut body");
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(snackBars().size() > shownBefore);
        const QString listPath = place == QLatin1String("staff create")
                                     ? QStringLiteral("/users")
                                     : QStringLiteral("/categories");
        if (listedAccount) {
            QTRY_COMPARE(lastSnack(), l10n->staffCreatedPasswordUnread());
            QTRY_VERIFY(!sheet || !sheet->isVisible());
            QCOMPARE(int(f->server.requests("POST", path).size()), 1);
            QCOMPARE(int(f->server.requests("GET", listPath).size()), 2);
        } else if (fault == QLatin1String("cut body")) {
            // The category was made: it is listed once the list is read again, and the form
            // that would only make it a second time goes.
            QTRY_COMPARE(lastSnack(), l10n->savedAfterReread());
            QTRY_VERIFY(!sheet || !sheet->isVisible());
            QCOMPARE(int(f->server.requests("POST", path).size()), 1);
            QCOMPARE(int(f->server.requests("GET", listPath).size()), 2);
        } else {
            QTRY_COMPARE(lastSnack(), l10n->saveOutcomeUnknown());
            QTRY_VERIFY(save->isEnabled());
            QVERIFY(sheet && sheet->isVisible());
            QCOMPARE(nameField->text(), QStringLiteral("Tatlılar"));
            QTRY_VERIFY(f->server.lastRequest("POST", path));
            QTRY_COMPARE(int(f->server.requests("GET", listPath).size()), 2);
            static_cast<Overlay*>(sheet.data())->close();
        }
        QCoreApplication::processEvents();
        if (!listedAccount) return;

        // The account was made though its password was never shown: it is listed, and a
        // new password can be sent to it from its own form.
        StaffManagementScreen* screen = staff;
        QVERIFY(screen);
        QWidget* card = nullptr;
        QTRY_VERIFY([&] {
            for (QLabel* label : screen->findChildren<QLabel*>(QStringLiteral("staffNameLabel")))
                if (label->isVisible() && label->text() == QStringLiteral("Tatlılar"))
                    card = label->parentWidget();
            return card != nullptr;
        }());
        QTRY_VERIFY(!screen->form());
        QTest::mouseClick(card->findChild<QAbstractButton*>(QStringLiteral("editStaffButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(screen->form());
        auto* reset =
            screen->form()->findChild<QAbstractButton*>(QStringLiteral("sendNewPasswordCheckBox"));
        QVERIFY(reset);
        reset->click();
        QVERIFY(screen->form());
        QTest::mouseClick(screen->form()->findChild<BusyButton*>(QStringLiteral("saveButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(lastSnack().contains(l10n->savedAndPasswordSent()));
        Json sent;
        for (const auto& request : f->server.requests())
            if (request.method == "PUT" && request.path.startsWith(QStringLiteral("/users/")))
                sent = request.json();
        QCOMPARE(sent.value("reset_password", false), true);
    }
};

QTEST_MAIN(TestUnreadableAnswers)
#include "tst_unreadable_answers.moc"

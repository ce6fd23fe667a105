/*
 * Drives the settings tab as a user would, against a fresh Turkish application signed in as
 * administrator for every test and data row. Most tests start with openSettings(), which opens the
 * home, waits for its load and switches to the tab; they then find entries by key, click them and
 * ask currentPage() what is on top. The server's request log shows whether the home was loaded
 * again. Two tests work without the home: one reads the static entry table, the other builds a tab
 * from entries of its own.
 */
#include <QtTest>

#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

#include "core/di/injection.h"
#include "core/services/locale_service.h"
#include "features/admin/app_settings/presentation/language_bottom_sheet.h"
#include "features/admin/home/presentation/admin_settings_tab.h"
#include "features/admin/qr/presentation/qr_codes_screen.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "settings_menu_support.h"
#include "ui/localization_scope.h"

using namespace settingstest;

// The settings destination of the administrator's home: its header, its sections and
// entries in their order, what each entry opens and how back returns to it.
class TestAdminSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // A guarded pointer, as the home belongs to the application under test and not to this class.
    QPointer<AdminHomeScreen> home;

    // Looks the page up anew on each call, so tests don't hold on to an old widget. Gives null
    // when the stack is absent or has too few pages to reach the settings index.
    QWidget* settingsView() {
        auto* views = home->findChild<QStackedWidget*>(QStringLiteral("adminTabViews"));
        return views && views->count() > AdminHomeScreen::settingsTab
                   ? views->widget(AdminHomeScreen::settingsTab)
                   : nullptr;
    }

    // Shared start of the tests that need the real tab. It needs the fixture that init() has
    // signed in.
    void openSettings() {
        home = qobject_cast<AdminHomeScreen*>(f->go(QStringLiteral("/admin")));
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading(), 5000);
        // Goes through the navigation button rather than selectTab(), so the button's wiring is
        // tested too.
        QVERIFY(click(home, QStringLiteral("settingsNavButton")));
        QCOMPARE(home->selectedTab(), int(AdminHomeScreen::settingsTab));
        QVERIFY(settingsView() && settingsView()->isVisible());
    }

    // Takes a request for the table categories as the mark of a home load. Only the difference
    // between two calls means something, because opening the home has already made requests.
    int homeLoads() { return requestCount(f->server, "GET", QStringLiteral("/table-categories")); }

private Q_SLOTS:
    // Qt Test calls this before every test function and again before each data row, so no row sees
    // what another one changed in its fixture.
    void init() {
        // The list of shown messages is reached statically, not through the fixture, so it is
        // emptied here to keep earlier messages out of this test.
        ScaffoldMessenger::shownForTests().clear();
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("admin"));
    }
    void cleanup() {
        // Lets go of the home before the application that holds it is destroyed.
        home.clear();
        f.reset();
    }

    void headerSectionsAndEntries() {
        openSettings();
        QWidget* view = settingsView();
        // A failed check inside openSettings() returns only from that helper, so the view is
        // checked again before use.
        QVERIFY(view);
        QVERIFY(home->findChild<QToolButton*>(QStringLiteral("settingsNavButton")));
        QCOMPARE(home->findChild<QToolButton*>(QStringLiteral("settingsNavButton"))->text(),
                 QStringLiteral("Ayarlar"));
        QCOMPARE(labelText(view, QStringLiteral("settingsTitleLabel")), QStringLiteral("Ayarlar"));
        QCOMPARE(labelText(view, QStringLiteral("settingsSubtitleLabel")),
                 QStringLiteral("Restoran ayarlarınızı yönetin"));
        // The exact list in display order: an entry added, removed or moved in the menu has to be
        // changed here and in the titles below.
        QCOMPARE(entryKeys(view),
                 (QStringList{"customDomain", "restaurantInfo", "workingHours", "menuTheme",
                              "currencySettings", "menuTranslationsAI", "staffManagement",
                              "menuManagement", "qrCodes", "reports", "notifications", "language",
                              "about", "deleteAccount"}));
        // Titles are gathered in the order of the keys, so position pairs them: the third key,
        // workingHours, must read "Çalışma Saatleri".
        QStringList titles;
        for (const QString& key : entryKeys(view)) titles << entryTitle(entry(view, key));
        QCOMPARE(titles, (QStringList{"Özel Domain", "Restoran bilgileri", "Çalışma Saatleri",
                                      "Menü Teması", "Para Birimi Ayarları", "Menü Çevirileri (AI)",
                                      "Personel Yönetimi", "Menü Yönetimi", "QR kodlar", "Raporlar",
                                      "Bildirimler", "Dil", "Hakkında", "Hesabı Sil"}));
        // Six headings for fourteen entries; the order of the headings is checked too.
        QCOMPARE(labelTexts(view, QStringLiteral("settingsSectionTitle")),
                 (QStringList{"Premium", "Restoran", "Yönetim", "Araçlar", "Sistem",
                              "Tehlikeli Bölge"}));
        QAbstractButton* qr = entry(view, QStringLiteral("qrCodes"));
        QVERIFY(qr);
        QCOMPARE(entryTitle(qr), QStringLiteral("QR kodlar"));
        // Searched inside the entry's button, so another entry's description can't satisfy it.
        QCOMPARE(labelText(qr, QStringLiteral("settingsItemDescription")),
                 QStringLiteral("Masa QR kodları oluştur"));
    }

    void tableFollowsTheMenuOrder() {
        // Every entry's section is one of the menu's, and the entries keep the menu's order:
        // sections top to bottom, and each key names one entry, the one a tap on it opens.
        QStringList sectionKeys;
        // Reads the static table directly, without opening the tab.
        for (const AdminSettingsTab::Section& section : AdminSettingsTab::sections())
            sectionKeys << section.key;
        QCOMPARE(sectionKeys, (QStringList{"premium", "restaurant", "management", "tools", "system",
                                           "dangerZone"}));
        // Starts below the first index so that the first entry can pass. From then on the section
        // index may stay or grow: 1, 1, 2 passes, while 2 followed by 1 fails and names the
        // entry's key.
        int lastSection = -1;
        QSet<QString> keys;
        for (const AdminSettingsTab::Entry& e : AdminSettingsTab::entries()) {
            const int at = int(sectionKeys.indexOf(e.section));
            QVERIFY2(at >= lastSection, qPrintable(e.key));
            lastSection = at;
            // Tests look entries up by key, so a repeated key would make the lookup ambiguous.
            QVERIFY2(!keys.contains(e.key), qPrintable(e.key));
            keys.insert(e.key);
            // Each entry of the real menu needs an action; an empty one is tried only with the
            // made-up table further down.
            QVERIFY(e.open);
        }
    }

    // One row for each menu entry except the language, which opens a sheet instead of a page and
    // has its own test. The second column is the class name that the opened page must report.
    void entryOpensItsScreenAndBackReturns_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("screen");
        QTest::newRow("restaurant") << "restaurantInfo"
                                    << "RestaurantSettingsScreen";
        QTest::newRow("working hours") << "workingHours"
                                       << "WorkingHoursScreen";
        QTest::newRow("staff") << "staffManagement"
                               << "StaffManagementScreen";
        QTest::newRow("QR codes") << "qrCodes"
                                  << "QrCodesScreen";
        QTest::newRow("reports") << "reports"
                                 << "ReportsScreen";
        QTest::newRow("custom domain") << "customDomain"
                                       << "DomainSettingsScreen";
        QTest::newRow("menu theme") << "menuTheme"
                                    << "ThemeSettingsScreen";
        QTest::newRow("currencies") << "currencySettings"
                                    << "CurrencySettingsScreen";
        QTest::newRow("menu translations") << "menuTranslationsAI"
                                           << "LanguageSettingsScreen";
        QTest::newRow("menu management") << "menuManagement"
                                         << "MenuManagementScreen";
        QTest::newRow("notifications") << "notifications"
                                       << "NotificationSettingsScreen";
        QTest::newRow("about") << "about"
                               << "AboutScreen";
        QTest::newRow("account deletion") << "deleteAccount"
                                          << "AccountDeletionScreen";
    }
    void entryOpensItsScreenAndBackReturns() {
        QFETCH(QString, key);
        QFETCH(QString, screen);
        openSettings();
        // Taken after the home has loaded, so that any later rise comes from opening the page or
        // going back.
        const int loadsBefore = homeLoads();
        QTest::mouseClick(entry(settingsView(), key), Qt::LeftButton);
        QWidget* page = currentPage();
        // The home itself is ruled out, since it would still be the current page if the click did
        // nothing.
        QVERIFY(page && page != home);
        // Comparing names through the meta-object spares a cast per screen type. It relies on each
        // screen having Q_OBJECT; without it, the name of its base class would be reported.
        QCOMPARE(QString::fromLatin1(page->metaObject()->className()), screen);
        // Pushed above the home, without a path of its own.
        QCOMPARE(f->location(), QStringLiteral("/admin"));
        QVERIFY(AppRouter::router()->canPop());

        // Some pages show their bar once their first load is in.
        QTRY_VERIFY(!visible<QAbstractButton>(page, QStringLiteral("backButton")).isEmpty());
        QVERIFY(click(page, QStringLiteral("backButton")));
        // Polled, as the page may still be leaving when the click returns.
        QTRY_COMPARE(currentPage(), static_cast<QWidget*>(home));
        QCOMPARE(home->selectedTab(), int(AdminHomeScreen::settingsTab));
        QVERIFY(!home->isLoading());
        // The same count as before means that the home was kept underneath and not fetched again.
        QCOMPARE(homeLoads(), loadsBefore);
        QVERIFY(entry(settingsView(), key));
    }

    void entriesRetitledAfterALanguageChange() {
        openSettings();
        // Changes the language while the tab is on show, so its existing texts have to follow
        // without the home being reopened.
        LocalizationScope::setLocale(QStringLiteral("en"));
        // Waits for one title to change; the comparisons after it don't wait, so the other texts
        // must have changed by then.
        QTRY_COMPARE(entryTitle(entry(settingsView(), QStringLiteral("qrCodes"))),
                     QStringLiteral("QR codes"));
        QCOMPARE(labelText(settingsView(), QStringLiteral("settingsTitleLabel")),
                 QStringLiteral("Settings"));
        QCOMPARE(
            labelTexts(settingsView(), QStringLiteral("settingsSectionTitle")),
            (QStringList{"Premium", "Restaurant", "Management", "Tools", "System", "Danger Zone"}));
        QCOMPARE(entryTitle(entry(settingsView(), QStringLiteral("staffManagement"))),
                 QStringLiteral("Staff Management"));
        QCOMPARE(home->selectedTab(), int(AdminHomeScreen::settingsTab));
        // The entry still opens its own screen in the new language.
        QTest::mouseClick(entry(settingsView(), QStringLiteral("qrCodes")), Qt::LeftButton);
        QVERIFY(qobject_cast<QrCodesScreen*>(currentPage()));
        // Takes the QR page off again, leaving the home on top before the language is changed
        // back.
        AppRouter::router()->pop();
        // The language is set through a static call, so Turkish is put back rather than left to
        // the fixture.
        LocalizationScope::setLocale(QStringLiteral("tr"));
    }

    void equalTitlesOpenTheirOwnScreens() {
        f->root();
        // The entries' actions hold this list by reference, so it must outlive the tab.
        QStringList opened;
        using L = AppLocalizations;
        // Two entries reading alike, as they might in some language.
        const QList<AdminSettingsTab::Entry> entries = {
            {"tools", "qrCodes", &L::qrCodes, &L::qrCodesDesc, "qr_code_2",
             &ColourRoles::MenuTints::teal,
             [&opened](QWidget*) { opened << QStringLiteral("qrCodes"); }},
            {"tools", "reports", &L::qrCodes, &L::reportsDesc, "bar_chart",
             &ColourRoles::MenuTints::blue,
             [&opened](QWidget*) { opened << QStringLiteral("reports"); }},
            {"system", "notSoon", &L::about, &L::aboutDesc, "info", &ColourRoles::MenuTints::slate,
             nullptr},
        };
        // Built on its own entries instead of the real menu's. The root is its parent, which takes
        // care of it if a check below returns early.
        auto* tab = new AdminSettingsTab(entries, f->root());
        // Given a size and shown by hand, since no layout or page does so here and the entries are
        // to be clicked.
        tab->resize(600, 800);
        tab->show();
        QCOMPARE(entryKeys(tab), (QStringList{"qrCodes", "reports", "notSoon"}));
        // Proves the premise: both read "QR kodlar", so a tab that told its entries apart by title
        // would mix them up.
        QCOMPARE(entryTitle(entry(tab, QStringLiteral("qrCodes"))),
                 entryTitle(entry(tab, QStringLiteral("reports"))));
        // Clicked in the opposite order to the table. The result "reports", "qrCodes" can come
        // about only if each click ran its own entry's action.
        QTest::mouseClick(entry(tab, QStringLiteral("reports")), Qt::LeftButton);
        QTest::mouseClick(entry(tab, QStringLiteral("qrCodes")), Qt::LeftButton);
        QCOMPARE(opened, (QStringList{"reports", "qrCodes"}));

        // An entry that opens nothing says so for a second.
        QTest::mouseClick(entry(tab, QStringLiteral("notSoon")), Qt::LeftButton);
        // The message starts with the entry's own title, "Hakkında", followed by the notice that
        // it is coming soon.
        QCOMPARE(snackTexts().last(), QStringLiteral("Hakkında - Yakında..."));
        QCOMPARE(ScaffoldMessenger::shownForTests().last().durationMs, 1000);
        // Still the two openings from before, so the third click ran neither action.
        QCOMPARE(opened.size(), 2);
        // Deleted here, while the list its actions refer to still exists.
        delete tab;
    }

    // The language entry opens the interface-language sheet over the home and pushes no page;
    // a choice applies the language and closes the sheet, closing it otherwise changes nothing.
    void languageEntryOpensTheSheet() {
        openSettings();
        QTest::mouseClick(entry(settingsView(), QStringLiteral("language")), Qt::LeftButton);
        // Searched from the window, because the sheet lies over the home; polled, as it may appear
        // after the click.
        QTRY_VERIFY(home->window()->findChild<LanguageBottomSheet*>());
        QCOMPARE(currentPage(), static_cast<QWidget*>(home));
        // Nothing to go back to in the router: the sheet isn't one of its pages, unlike what the
        // other entries open.
        QVERIFY(!AppRouter::router()->canPop());
        auto* sheet = home->window()->findChild<LanguageBottomSheet*>();
        QVERIFY(sheet);
        QWidget* english = nullptr;
        // The rows share one object name, so the language code stored as a property on each tells
        // them apart.
        for (QWidget* row : sheet->findChildren<QWidget*>(QStringLiteral("languageRow"))) {
            if (row->property("code").toString() == QLatin1String("en")) english = row;
        }
        QVERIFY2(english, "no row for English");
        // Climbs from the row to the top and has every scroll area on the way bring it into view;
        // a row further down the list could otherwise be out of sight when clicked.
        for (QWidget* w = english; w; w = w->parentWidget()) {
            if (auto* list = qobject_cast<QScrollArea*>(w)) list->ensureWidgetVisible(english);
        }
        // The click is aimed at the middle of the frame inside the row, not at the row itself.
        QWidget* frame = english->findChild<QWidget*>(QStringLiteral("languageRowFrame"));
        QVERIFY(frame);
        QTRY_VERIFY(frame->isVisible());
        QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center());
        // Follows the choice in three waits: the service takes the language, the sheet goes away,
        // and the entry behind it is retitled.
        QTRY_COMPARE(getIt.get<LocaleService>()->locale().languageCode, QStringLiteral("en"));
        QTRY_VERIFY(!home->window()->findChild<LanguageBottomSheet*>());
        QTRY_COMPARE(entryTitle(entry(settingsView(), QStringLiteral("language"))),
                     QStringLiteral("Language"));
        // Set back through the same service that the sheet changed.
        getIt.get<LocaleService>()->setLocaleByCode(QStringLiteral("tr"));
    }

    void keyboardOpensAnEntry() {
        openSettings();
        QAbstractButton* qr = entry(settingsView(), QStringLiteral("qrCodes"));
        QVERIFY(qr);
        // Space presses the button that has the focus, so no mouse is involved in opening the
        // page.
        qr->setFocus();
        QTest::keyClick(qr, Qt::Key_Space);
        QVERIFY(qobject_cast<QrCodesScreen*>(currentPage()));
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included after
// it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestAdminSettings)
#include "tst_admin_settings.moc"

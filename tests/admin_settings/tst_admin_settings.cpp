/*
 * Tests the settings tab of the administrator's home on a fixture that init() builds anew for each
 * test and each data row. Most tests begin with openSettings(), which loads the home and selects
 * the tab by its button; after that settingsView() gives the page to read and click. Others check
 * the static tables of AdminSettingsTab or build a tab from entries of their own. Expected texts
 * are Turkish, the language the fixture starts in, except after a change to English.
 */
#include <QtTest>

#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include "features/admin/presentation/screens/admin_settings_tab.h"
#include "features/admin/presentation/screens/qr_codes_screen.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "settings_test_support.h"
#include "ui/localization_scope.h"

using namespace settingstest;

// The settings destination of the administrator's home: its header, its sections and
// entries in their order, what each entry opens and how back returns to it.
class TestAdminSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Set by openSettings(), so the helpers that use it may run only after that. As a QPointer it
    // turns null by itself when the screen is destroyed.
    QPointer<AdminHomeScreen> home;

    // Finds the page by its index in the stack, which has to equal AdminHomeScreen::settingsTab.
    // Null when there is no such stack or it holds too few pages.
    QWidget* settingsView() {
        auto* views = home->findChild<QStackedWidget*>(QStringLiteral("adminTabViews"));
        return views && views->count() > AdminHomeScreen::settingsTab
                   ? views->widget(AdminHomeScreen::settingsTab)
                   : nullptr;
    }

    void openSettings() {
        home = qobject_cast<AdminHomeScreen*>(f->go(QStringLiteral("/admin")));
        QVERIFY(home);
        // The first load has to be over before a test counts requests, or its own requests could
        // be taken for a second load.
        QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading(), 5000);
        QVERIFY(click(home, QStringLiteral("settingsNavButton")));
        QCOMPARE(home->selectedTab(), int(AdminHomeScreen::settingsTab));
        QVERIFY(settingsView() && settingsView()->isVisible());
    }

    // One request stands for a load of the home: if the number of these GETs has not grown between
    // two calls, the home was not loaded again.
    int homeLoads() { return requestCount(f->server, "GET", QStringLiteral("/table-categories")); }

private Q_SLOTS:
    void init() {
        // Messages from an earlier test would otherwise still be in the list, and a test reading
        // the last one could find the wrong message.
        ScaffoldMessenger::shownForTests().clear();
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("admin"));
    }
    void cleanup() {
        // The pointer is dropped before the fixture it depends on.
        home.clear();
        f.reset();
    }

    void headerSectionsAndEntries() {
        openSettings();
        QWidget* view = settingsView();
        QCOMPARE(home->findChild<QToolButton*>(QStringLiteral("settingsNavButton"))->text(),
                 QStringLiteral("Ayarlar"));
        QCOMPARE(labelText(view, QStringLiteral("settingsTitleLabel")), QStringLiteral("Ayarlar"));
        QCOMPARE(labelText(view, QStringLiteral("settingsSubtitleLabel")),
                 QStringLiteral("Restoran ayarlarınızı yönetin"));
        // Only entries whose screen is built; a section without one is not shown.
        QCOMPARE(entryKeys(view), (QStringList{"restaurantInfo", "workingHours", "staffManagement",
                                               "qrCodes", "reports"}));
        // Titles are collected in the order of the keys, so two titles that changed places fail
        // even though both are present.
        QStringList titles;
        for (const QString& key : entryKeys(view)) titles << entryTitle(entry(view, key));
        QCOMPARE(titles, (QStringList{"Restoran bilgileri", "Çalışma Saatleri", "Personel Yönetimi",
                                      "QR kodlar", "Raporlar"}));
        // Three headings out of the six sections that the table knows, because a section without
        // entries gets none.
        QCOMPARE(labelTexts(view, QStringLiteral("settingsSectionTitle")),
                 (QStringList{"Restoran", "Yönetim", "Araçlar"}));
        QAbstractButton* qr = entry(view, QStringLiteral("qrCodes"));
        QCOMPARE(entryTitle(qr), QStringLiteral("QR kodlar"));
        QCOMPARE(labelText(qr, QStringLiteral("settingsItemDescription")),
                 QStringLiteral("Masa QR kodları oluştur"));
    }

    void tableFollowsTheMenuOrder() {
        // Every entry's section is one of the menu's, and the entries keep the menu's order:
        // sections top to bottom, and each key known to the dispatch.
        QStringList sectionKeys;
        for (const AdminSettingsTab::Section& section : AdminSettingsTab::sections())
            sectionKeys << section.key;
        QCOMPARE(sectionKeys, (QStringList{"premium", "restaurant", "management", "tools", "system",
                                           "dangerZone"}));
        // Holds the position of the section reached so far. Sections may repeat but not go back:
        // positions 1, 2, 2, 3 pass, while 2 followed by 1 fails and prints the key of the entry
        // that stepped back.
        int lastSection = -1;
        for (const AdminSettingsTab::Entry& e : AdminSettingsTab::entries()) {
            const int at = int(sectionKeys.indexOf(e.section));
            QVERIFY2(at >= lastSection, qPrintable(e.key));
            lastSection = at;
            QVERIFY2(AdminSettingsTab::dispatchOrder().contains(e.key), qPrintable(e.key));
            // Each entry of the real table must open something; a tab as such also accepts an
            // entry without an opener, as equalTitlesOpenTheirOwnScreens shows.
            QVERIFY(e.open);
        }
    }

    // Screens are given by class name and compared with the page's meta object. A screen class
    // therefore needs Q_OBJECT, or the name of its base class would be reported.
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
    }
    void entryOpensItsScreenAndBackReturns() {
        QFETCH(QString, key);
        QFETCH(QString, screen);
        openSettings();
        // Counted before the entry is opened, so that a reload at any point up to the return would
        // show in the comparison at the end.
        const int loadsBefore = homeLoads();
        QTest::mouseClick(entry(settingsView(), key), Qt::LeftButton);
        QWidget* page = currentPage();
        QVERIFY(page && page != home);
        QCOMPARE(QString::fromLatin1(page->metaObject()->className()), screen);
        // Pushed above the home, without a path of its own.
        QCOMPARE(f->location(), QStringLiteral("/admin"));
        QVERIFY(AppRouter::router()->canPop());

        QVERIFY(click(page, QStringLiteral("backButton")));
        // Retried because the page may need some turns of the event loop to go. The cast gives
        // both sides the same type, which the comparison requires.
        QTRY_COMPARE(currentPage(), static_cast<QWidget*>(home));
        // Back must lead to the same home as it was left: settings still selected, nothing loading
        // and no new request.
        QCOMPARE(home->selectedTab(), int(AdminHomeScreen::settingsTab));
        QVERIFY(!home->isLoading());
        QCOMPARE(homeLoads(), loadsBefore);
        QVERIFY(entry(settingsView(), key));
    }

    void entriesRetitledAfterALanguageChange() {
        openSettings();
        LocalizationScope::setLocale(QStringLiteral("en"));
        // Retried, as the new titles may arrive only once events are processed; the checks after
        // it rely on that wait.
        QTRY_COMPARE(entryTitle(entry(settingsView(), QStringLiteral("qrCodes"))),
                     QStringLiteral("QR codes"));
        QCOMPARE(labelText(settingsView(), QStringLiteral("settingsTitleLabel")),
                 QStringLiteral("Settings"));
        QCOMPARE(labelTexts(settingsView(), QStringLiteral("settingsSectionTitle")),
                 (QStringList{"Restaurant", "Management", "Tools"}));
        QCOMPARE(entryTitle(entry(settingsView(), QStringLiteral("staffManagement"))),
                 QStringLiteral("Staff Management"));
        QCOMPARE(home->selectedTab(), int(AdminHomeScreen::settingsTab));
        // The entry still opens its own screen in the new language.
        QTest::mouseClick(entry(settingsView(), QStringLiteral("qrCodes")), Qt::LeftButton);
        QVERIFY(qobject_cast<QrCodesScreen*>(currentPage()));
        AppRouter::router()->pop();
        // Returns to the language the fixture began with.
        LocalizationScope::setLocale(QStringLiteral("tr"));
    }

    void equalTitlesOpenTheirOwnScreens() {
        f->root();
        // The openers below write to this list by reference, so it has to outlive the tab, which
        // is deleted at the end of the test.
        QStringList opened;
        using L = AppLocalizations;
        // Two entries reading alike, as they might in some language.
        const QList<AdminSettingsTab::Entry> entries = {
            {"tools", "qrCodes", &L::qrCodes, &L::qrCodesDesc, "qr_code_2", 0xFF14B8A6,
             [&opened](QWidget*) { opened << QStringLiteral("qrCodes"); }},
            {"tools", "reports", &L::qrCodes, &L::reportsDesc, "bar_chart", 0xFF3B82F6,
             [&opened](QWidget*) { opened << QStringLiteral("reports"); }},
            {"system", "notSoon", &L::about, &L::aboutDesc, "info", 0xFF64748B, nullptr},
        };
        auto* tab = new AdminSettingsTab(entries, f->root());
        tab->resize(600, 800);
        tab->show();
        // Entries come from the list handed in, not from the static table, and one without an
        // opener is shown too.
        QCOMPARE(entryKeys(tab), (QStringList{"qrCodes", "reports", "notSoon"}));
        QCOMPARE(entryTitle(entry(tab, QStringLiteral("qrCodes"))),
                 entryTitle(entry(tab, QStringLiteral("reports"))));
        // Clicked in the reverse of the table's order: with equal titles, a lookup by title would
        // open the same entry twice, and the list below would not read "reports", "qrCodes".
        QTest::mouseClick(entry(tab, QStringLiteral("reports")), Qt::LeftButton);
        QTest::mouseClick(entry(tab, QStringLiteral("qrCodes")), Qt::LeftButton);
        QCOMPARE(opened, (QStringList{"reports", "qrCodes"}));

        // An entry that opens nothing says so for a second.
        QTest::mouseClick(entry(tab, QStringLiteral("notSoon")), Qt::LeftButton);
        QCOMPARE(snackTexts().last(), QStringLiteral("Hakkında - Yakında..."));
        QCOMPARE(ScaffoldMessenger::shownForTests().last().durationMs, 1000);
        // Still the two openings from before, so the last click ran neither of the openers.
        QCOMPARE(opened.size(), 2);
        delete tab;
    }

    void keyboardOpensAnEntry() {
        openSettings();
        QAbstractButton* qr = entry(settingsView(), QStringLiteral("qrCodes"));
        qr->setFocus();
        // A button acts when Space is released, and keyClick sends both the press and the release.
        QTest::keyClick(qr, Qt::Key_Space);
        QVERIFY(qobject_cast<QrCodesScreen*>(currentPage()));
    }
};

QTEST_MAIN(TestAdminSettings)
#include "tst_admin_settings.moc"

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
#include "look_contrast.h"
#include "main.h"
#include "places.h"
#include "ui/localization_scope.h"
#include "ui/overlay.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"

// Two shared helpers carry the fifteen walking slots: addPlaces fills a slot's table with the
// places of one group, and everyTextStandsOut opens the place of the current row and judges its
// samples. The two slots after them build their own tables. The look is process-wide state in
// SystemThemeSource, so each test sets it before building its AppFixture, and cleanup puts it
// back.
class LookContrastTest : public QObject {
    Q_OBJECT

    static void addPlaces(const QString& group) {
        // The columns are filled by position and read back by QFETCH under these names and types,
        // so a change here must be made in everyTextStandsOut too.
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("dark");
        // Each place of the group gives two rows, light then dark, named such as "admin settings
        // light" and "admin settings dark".
        for (const testing::Place& place : testing::places())
            for (const bool dark : {false, true})
                if (place.group == group)
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(
                        place.name, dark ? QLatin1String("dark") : QLatin1String("light"))))
                        << place.name << dark;
    }

    // Every text of the place stands out from what lies behind it in the dark look; the
    // light look's measures go to the report.
    static void everyTextStandsOut(const QString& language) {
        QFETCH(QString, place);
        QFETCH(bool, dark);
        // The look is set before the fixture so that the app is built in it; the comparison
        // further down fails the row if the theme did not follow.
        SystemThemeSource::instance().setDark(dark);
        AppFixture f(language);
        LocalizationScope::setLocale(language);
        DAVaviApp* root = f.root();
        const testing::Place* open = testing::placeNamed(place);
        // The place is looked up by name and may be null, so the pointer is tested before open is
        // called. A place that cannot be opened fails the row here instead of having the wrong
        // screen measured.
        QVERIFY(open && open->open(f));
        testing::awaitStill(f);
        QCOMPARE(styling::theme().dark, dark);
        // With an overlay open, just its top one is measured, so what it covers is not judged;
        // without one the whole window is.
        QWidget* within = Overlay::top(root);
        if (!within) within = root;
        const QList<testing::InkSample> samples = testing::inkSamples(root, within);
        // With no samples the loop below would find no failure and the row would pass without
        // having measured anything.
        QVERIFY(!samples.isEmpty());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Spaces become hyphens for the file names: "admin settings" in Turkish and the dark look
        // gives "look-admin-settings-tr-dark" for the screenshot.
        QString file = place;
        file.replace(QLatin1Char(' '), QLatin1Char('-'));
        AppFixture::screenshot(root, QStringLiteral("look-%1-%2-%3").arg(file, language, look));

        QStringList report;
        QStringList failing;
        // Failures are gathered rather than stopping at the first, so one run names each sample of
        // the place that does not pass.
        for (const testing::InkSample& s : samples) {
            report << s.line();
            if (!s.passes()) failing << s.line();
        }
        const QString dir = qEnvironmentVariable("DAVAVI_LOOK_REPORT_DIR");
        // An unset variable reads as an empty string, and then nothing is written. The dark look
        // writes no report, which is why the file name carries the language but not the look.
        if (!dark && !dir.isEmpty()) {
            QDir().mkpath(dir);
            QFile out(dir + QStringLiteral("/%1-%2.txt").arg(file, language));
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(report.join(QLatin1Char('\n')).toUtf8() + '\n');
        }
        // In the light look the failing lines are dropped without a verdict; they can be seen only
        // in the report.
        if (dark) QVERIFY2(failing.isEmpty(), qPrintable(failing.join(QLatin1Char('\n'))));
    }

private Q_SLOTS:
    // Qt Test runs this after each row, failed ones included, so a dark or Arabic row does not
    // leave its look or language to the next one.
    void cleanup() {
        SystemThemeSource::instance().setDark(false);
        LocalizationScope::setLocale(QStringLiteral("tr"));
    }

    // Every place of the table in each language and both looks, one function a language and
    // group of places: each walks in parallel with the others. The table's groups are these.
    void groupsAreWalked() {
        // A group added, renamed or moved in the table of places fails here. A new one needs its
        // own pair of slots in each of the three languages as well as an entry in this list, or
        // its places would go unwalked.
        QCOMPARE(testing::placeGroups(),
                 QStringList({"routes", "homes", "settings", "pages", "layers"}));
    }
    // Qt Test finds a slot's table by the _data suffix, so the two names must stay in step. The
    // code given to everyTextStandsOut goes to the fixture, the locale and the file names alike.
    void routesInTurkish_data() { addPlaces(QStringLiteral("routes")); }
    void routesInTurkish() { everyTextStandsOut(QStringLiteral("tr")); }
    void homesInTurkish_data() { addPlaces(QStringLiteral("homes")); }
    void homesInTurkish() { everyTextStandsOut(QStringLiteral("tr")); }
    void settingsInTurkish_data() { addPlaces(QStringLiteral("settings")); }
    void settingsInTurkish() { everyTextStandsOut(QStringLiteral("tr")); }
    void pagesInTurkish_data() { addPlaces(QStringLiteral("pages")); }
    void pagesInTurkish() { everyTextStandsOut(QStringLiteral("tr")); }
    void layersInTurkish_data() { addPlaces(QStringLiteral("layers")); }
    void layersInTurkish() { everyTextStandsOut(QStringLiteral("tr")); }
    void routesInEnglish_data() { addPlaces(QStringLiteral("routes")); }
    void routesInEnglish() { everyTextStandsOut(QStringLiteral("en")); }
    void homesInEnglish_data() { addPlaces(QStringLiteral("homes")); }
    void homesInEnglish() { everyTextStandsOut(QStringLiteral("en")); }
    void settingsInEnglish_data() { addPlaces(QStringLiteral("settings")); }
    void settingsInEnglish() { everyTextStandsOut(QStringLiteral("en")); }
    void pagesInEnglish_data() { addPlaces(QStringLiteral("pages")); }
    void pagesInEnglish() { everyTextStandsOut(QStringLiteral("en")); }
    void layersInEnglish_data() { addPlaces(QStringLiteral("layers")); }
    void layersInEnglish() { everyTextStandsOut(QStringLiteral("en")); }
    void routesInArabic_data() { addPlaces(QStringLiteral("routes")); }
    void routesInArabic() { everyTextStandsOut(QStringLiteral("ar")); }
    void homesInArabic_data() { addPlaces(QStringLiteral("homes")); }
    void homesInArabic() { everyTextStandsOut(QStringLiteral("ar")); }
    void settingsInArabic_data() { addPlaces(QStringLiteral("settings")); }
    void settingsInArabic() { everyTextStandsOut(QStringLiteral("ar")); }
    void pagesInArabic_data() { addPlaces(QStringLiteral("pages")); }
    void pagesInArabic() { everyTextStandsOut(QStringLiteral("ar")); }
    void layersInArabic_data() { addPlaces(QStringLiteral("layers")); }
    void layersInArabic() { everyTextStandsOut(QStringLiteral("ar")); }

    // A message of every kind reads on its colour in both looks: its text, its icon, its
    // action and the close button of one to copy; and so do the messages in a colour of
    // their own (a bill's).
    void messagesRead_data() {
        // The kind travels as an int and is cast back to MessageKind in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("own");  // a role's colour in place of the kind's
        QTest::addColumn<bool>("toCopy");
        QTest::addColumn<bool>("dark");
        const QList<QPair<const char*, MessageKind>> kinds{{"plain", MessageKind::plain},
                                                           {"success", MessageKind::success},
                                                           {"error", MessageKind::error},
                                                           {"warning", MessageKind::warning},
                                                           {"info", MessageKind::info}};
        // Each look gets five kinds, with and without copying, and three colours of their own: 13
        // rows, 26 in all, with names such as "error to copy dark".
        for (const bool dark : {false, true}) {
            const char* look = dark ? "dark" : "light";
            for (const auto& [name, kind] : kinds)
                for (const bool toCopy : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1%2 %3").arg(
                        QLatin1String(name), toCopy ? QLatin1String(" to copy") : QLatin1String(),
                        QLatin1String(look))))
                        << int(kind) << QString() << toCopy << dark;
            // These names are looked up in the test's table of roles, so each one added here needs
            // an entry there.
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
        // The roles are pointers to members, not colours: the same name yields the colour of
        // whichever look is current when it is applied to AppTheme::colours().
        const QHash<QString, ColourRole> owns{
            {QStringLiteral("billTeal"), &ColourRoles::accentBill},
            {QStringLiteral("receiptFailure"), &ColourRoles::dangerReceipt},
            {QStringLiteral("successMaterial"), &ColourRoles::successMaterial}};
        SnackBar bar;
        bar.text = QStringLiteral("Fiş kesildi: 0001");
        bar.subtitle = QStringLiteral("Personel eklendi! Şifre: jb6s5gdm");
        bar.icon = QStringLiteral("receipt");
        bar.kind = MessageKind(kind);
        // An empty name leaves the background unset. A name the table lacks would give a null
        // member pointer, which must not be dereferenced.
        if (!own.isEmpty()) bar.background = AppTheme::colours().*owns.value(own);
        bar.toCopy = toCopy;
        // A message to copy gets no action here, so either way there is one control beside the two
        // texts and the icon, and the count of four below holds for each row.
        if (!toCopy) {
            bar.actionLabel = QStringLiteral("Göster");
            bar.onAction = [] {};
        }
        ScaffoldMessenger* messenger = ScaffoldMessenger::rootMessenger();
        QVERIFY(messenger);
        messenger->showSnackBar(bar);
        QFrame* shown = messenger->currentBar();
        QVERIFY(shown);
        // The event loop runs for a moment so that the bar can be laid out and painted before its
        // pixels are read.
        QTest::qWait(50);
        const QList<testing::InkSample> samples = testing::inkSamples(root, shown);
        // The text, the second line, the icon and the action or the close button.
        QCOMPARE(samples.size(), 4);
        QStringList failing;
        for (const testing::InkSample& s : samples)
            if (!s.passes()) failing << s.line();
        // The bar is taken down before the verdict, because a failing QVERIFY2 returns from the
        // function at once. The samples are already read by then.
        messenger->hideCurrentSnackBar();
        QVERIFY2(failing.isEmpty(), qPrintable(failing.join(QLatin1Char('\n'))));
    }

    // Each control the keyboard reaches reads while it has the focus (its focus look and the
    // ring around it), and the highlighted item of a menu on its highlight. The dark look is
    // held to it whole; the light one goes to the report, and holds it for the sign-in forms'
    // submit buttons and the menus, which were made to.
    void focusedAndHighlightedRead_data() {
        // Thirteen places in two looks give 26 rows. The names must be those of the table of
        // places, or the row fails when it is opened.
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("dark");
        for (const char* place :
             {"phone-login", "register", "otp", "menuTranslationsAI", "admin settings",
              "staffManagement", "staff form", "editor categories", "editor category dialog",
              "delete all confirmation", "QR form", "language sheet", "workingHours"})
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
        const testing::Place* open = testing::placeNamed(place);
        QVERIFY(open && open->open(f));
        testing::awaitStill(f);
        QWidget* within = Overlay::top(root);
        if (!within) within = root;
        QStringList report;
        QStringList failing;
        // Each sample is reported, but only a held one can fail the test: in the dark look that is
        // each of them, in the light look just the submit buttons and the highlighted menu items.
        const auto take = [&](const testing::InkSample& s) {
            report << s.line();
            // The space at the end closes the name: "BusyButton#loginButton " at the start of the
            // description matches, a longer name beginning the same way does not.
            static const QRegularExpression submit(
                QStringLiteral("^BusyButton#(login|register|verify)Button "));
            const bool held = dark || submit.match(s.widget).hasMatch() ||
                              s.widget.endsWith(QLatin1String("(highlighted)"));
            if (held && !s.passes()) failing << s.line();
        };
        int measured = 0;
        for (QWidget* w : within->findChildren<QWidget*>()) {
            // Only buttons and line edits count, and of those only the ones Tab can reach: a
            // control that is hidden within the window or disabled cannot take the focus from the
            // keyboard.
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w);
            if (!control || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(root) ||
                !w->isEnabled())
                continue;
            // A control that yields no sample is passed over and not counted as measured.
            if (const std::optional<testing::InkSample> s = testing::focusedSample(root, w)) {
                ++measured;
                take(*s);
            }
        }
        // Guards against a place where no control was measured, which would otherwise pass with
        // nothing checked.
        QVERIFY(measured > 0);
        // Menus are sought from the window, not from the overlay alone, so those belonging to what
        // lies beneath it are measured too.
        for (QMenu* menu : root->findChildren<QMenu*>()) {
            if (menu->actions().isEmpty()) continue;
            // Unlike exec, popup returns at once, so the test can go on to move the highlight
            // itself; it waits for the menu to be exposed before doing so.
            menu->popup(root->mapToGlobal(QPoint(20, 20)));
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isEnabled()) continue;
                // The highlight moves to one action at a time, and the pending events are handled
                // so that the menu can repaint before it is read.
                menu->setActiveAction(action);
                QCoreApplication::processEvents();
                for (const testing::InkSample& s : testing::menuSamples(menu)) take(s);
            }
            menu->hide();
        }
        // The menu is sampled anew for each highlighted action, so the same line can come up
        // several times; one of each is kept.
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
        // Checked in both looks, as the light samples that are not held were already left out by
        // take.
        QVERIFY2(failing.isEmpty(), qPrintable(failing.join(QLatin1Char('\n'))));
    }
};

// The class is declared in a source file, so the moc output has to be included below it for its
// slots to be known.
QTEST_MAIN(LookContrastTest)
#include "tst_look_contrast.moc"

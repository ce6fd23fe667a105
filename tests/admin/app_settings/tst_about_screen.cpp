/*
 * Opens the About page in a running application and checks its texts, how it closes and how it
 * reacts to a new language. Each test builds its own AppFixture, so no page, language or request
 * carries over from one to the next. The text check runs once for each row of its table, while the
 * other two tests open the page above the home page and act on it there.
 */
#include <QtTest>

#include "features/admin/app_settings/presentation/about_screen.h"

#include <QToolButton>

#include "finders.h"
#include "pages.h"
#include "render_checks.h"
#include "requests.h"
#include "ui/localization_scope.h"

using namespace testing;

// The About page: only its labels follow the language; its values and the rights notice
// stay the same, and it asks the backend nothing.
class TestAboutScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheFixedDetails_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("rights");
        QTest::newRow("Turkish") << "tr"
                                 << "Hakkında"
                                 << "Versiyon 1.0.4"
                                 << "© 2025 RO Zedo. Tüm hakları saklıdır.";
        QTest::newRow("English") << "en"
                                 << "About"
                                 << "Version 1.0.4"
                                 << "© 2025 RO Zedo. All rights reserved.";
    }
    void showsTheFixedDetails() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, version);
        QFETCH(QString, rights);
        AppFixture f(language);
        f.root();
        auto* about = new AboutScreen;
        AppRouter::router()->push(about);
        QCoreApplication::processEvents();
        QCOMPARE(labelText(about, QStringLiteral("appBarTitle")), title);
        QCOMPARE(labelText(about, QStringLiteral("versionLabel")), version);
        QCOMPARE(labelText(about, QStringLiteral("rightsLabel")), rights);
        QStringList values;
        for (QLabel* value : about->findChildren<QLabel*>(QStringLiteral("infoValue")))
            values << value->text();
        // findChildren walks the object tree in order, so this also fixes the order of the three
        // values. The same list holds for both languages.
        QCOMPARE(values, (QStringList{"RO Zedo", "info@rozedo.example", "www.rozedo.example"}));
        // QLabel's default format guesses from the text whether it is markup; plain text shows a
        // value exactly as it is written.
        for (QLabel* value : about->findChildren<QLabel*>(QStringLiteral("infoValue")))
            QCOMPARE(value->textFormat(), Qt::PlainText);
        // Nothing is read from the backend.
        QVERIFY(f.server.requests().isEmpty());
        AppRouter::router()->pop();
        // The page may need some turns of the event loop to go away after the pop, so the check
        // polls.
        QTRY_VERIFY(f.root()->findChild<AboutScreen*>() == nullptr);
    }

    // The back control asks to close; the opener pops the page only while it is on top, so a
    // request that comes after the person left it (a late result) closes nothing else.
    void closesOnlyWhileOnTop() {
        AppFixture f(QStringLiteral("en"));
        auto* about = openAboveHome<AboutScreen>(f);
        auto* above = new QWidget;
        above->setObjectName(QStringLiteral("pageAbove"));
        AppRouter::router()->push(above);
        QCoreApplication::processEvents();
        // Sent by hand while another page covers this one, as a late result would send it.
        Q_EMIT about->closeRequested();
        QCoreApplication::processEvents();
        QCOMPARE(AppRouter::router()->currentPage(), above);
        AppRouter::router()->pop();
        QTRY_COMPARE(AppRouter::router()->currentPage(), static_cast<QWidget*>(about));
        // With the covering page gone the About page is on top again, so the same request, now
        // from the back button, does close it.
        QTest::mouseClick(about->backButton(), Qt::LeftButton);
        QTRY_VERIFY(f.root()->findChild<AboutScreen*>() == nullptr);
        QVERIFY(AppRouter::router()->currentPage());
        QCOMPARE(AppRouter::router()->currentPage()->objectName(),
                 QStringLiteral("adminHomeScreen"));
    }

    void followsALanguageChange() {
        AppFixture f(QStringLiteral("tr"));
        auto* about = openAboveHome<AboutScreen>(f);
        // The page is already open and is not built again, so it has to renew its own labels.
        LocalizationScope::setLocale(QStringLiteral("en"));
        QTRY_COMPARE(labelText(about, QStringLiteral("versionLabel")),
                     QStringLiteral("Version 1.0.4"));
        QStringList labels;
        for (QLabel* label : about->findChildren<QLabel*>(QStringLiteral("infoLabel")))
            labels << label->text();
        QCOMPARE(labels, (QStringList{"Developer", "Email", "Website"}));
    }
};

// The test class is declared in a source file, so its generated meta-object code is included below
// it.
QTEST_MAIN(TestAboutScreen)
#include "tst_about_screen.moc"

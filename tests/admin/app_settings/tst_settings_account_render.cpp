/*
 * Walks through the settings and account pages in one long test that runs once per language. Each
 * step opens a page, brings it into the state to be drawn, takes the picture with shot() and, for
 * most states, runs checkInside() on it before the page is popped. All steps of a run share one
 * fixture, so faults, snack bars and the push token have to be cleared by the step that caused
 * them, or they would show in later pictures.
 */
#include <QtTest>

#include "core/services/firebase_service.h"
#include "features/admin/app_settings/presentation/about_screen.h"
#include "features/admin/app_settings/presentation/account_deletion_screen.h"
#include "features/admin/app_settings/presentation/language_bottom_sheet.h"
#include "features/admin/app_settings/presentation/notification_settings_screen.h"
#include "features/admin/app_settings/presentation/theme_settings_screen.h"
#include "features/admin/translations/presentation/language_card.h"
#include "features/admin/translations/presentation/language_settings_screen.h"
#include "ui/bottom_sheet.h"
#include "ui/dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "data_rows.h"
#include "finders.h"
#include "pages.h"
#include "render_checks.h"
#include "requests.h"

using namespace testing;

// Draws the settings and account screens in Turkish, English and Arabic with the demo data
// (PNG files when DAVAVI_SCREENSHOT_DIR is set) and checks that no text is laid out off
// the window.
class TestSettingsAccountRender : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    // Adds the fixture to the call. The qualified name is needed, since the member hides the
    // function of the same name.
    void checkInside(QWidget* within) { testing::checkInside(*f, within); }

private Q_SLOTS:
    void screens_data() { testing::addLanguageRows(); }
    void screens() {
        QFETCH(QString, language);
        // Built here and not in an init(), because the language comes from the data row.
        f = std::make_unique<AppFixture>(language);
        f->root()->resize(480, 860);
        // The bars of one step do not cover the next picture.
        const auto clearBars = [] {
            // There may be no messenger, hence the check for null.
            if (ScaffoldMessenger* root = ScaffoldMessenger::rootMessenger())
                root->hideCurrentSnackBar();
            // Carries out pending deleteLater() calls at once, so a hidden bar is really gone
            // before the next picture.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };

        auto* theme = openAboveHome<ThemeSettingsScreen>(*f);
        QTRY_VERIFY(!theme->isLoading());
        shot(*f, QStringLiteral("theme-grid"), language);
        checkInside(theme);
        AppRouter::router()->pop();

        auto* about = new AboutScreen;
        AppRouter::router()->push(about);
        shot(*f, QStringLiteral("about"), language);
        checkInside(about);
        AppRouter::router()->pop();

        // Account deletion: the first step with a failure, the second with one, the warning.
        auto* deletion = new AccountDeletionScreen;
        AppRouter::router()->push(deletion);
        // The dropped connection makes the first step fail, which is the state drawn here. The
        // fault is cleared before the second click, so that one gets a real answer.
        f->server.injectFault("POST", QStringLiteral("/account/request-deletion"),
                              devserver::Fault::droppedConnection());
        QVERIFY(click(deletion, QStringLiteral("sendCodeButton")));
        QTRY_VERIFY(!deletion->isLoading());
        shot(*f, QStringLiteral("deletion-step1-error"), language);
        checkInside(deletion);
        f->server.clearFaults();
        QVERIFY(click(deletion, QStringLiteral("sendCodeButton")));
        // Both conditions are needed: the second step has to be open and its buttons free again.
        QTRY_VERIFY(deletion->codeSent() && !deletion->isLoading());
        // Three digits instead of six bring up the error box of the second step.
        deletion->findChild<QLineEdit*>(QStringLiteral("codeField"))
            ->setText(QStringLiteral("123"));
        QVERIFY(click(deletion, QStringLiteral("deleteAccountButton")));
        clearBars();
        // The box may lie below the visible part of the page, so it is scrolled into the picture.
        deletion->findChild<QScrollArea*>(QStringLiteral("deletionScroll"))
            ->ensureWidgetVisible(deletion->findChild<QWidget*>(QStringLiteral("errorBox")));
        shot(*f, QStringLiteral("deletion-step2-error"), language);
        checkInside(deletion);
        // Six digits get past the length check and open the last warning. The code need not be the
        // real one, as nothing is confirmed.
        deletion->findChild<QLineEdit*>(QStringLiteral("codeField"))
            ->setText(QStringLiteral("123456"));
        QVERIFY(click(deletion, QStringLiteral("deleteAccountButton")));
        QVERIFY(AppDialog::current(f->root()));
        shot(*f, QStringLiteral("deletion-last-warning"), language);
        // Closed without confirming, so the restaurant is still there for the steps that follow.
        AppDialog::current(f->root())->close();
        AppRouter::router()->pop();

        // Set before the page is created, so its token card has something to show.
        FirebaseService::_instance().setFcmTokenForTests(
            QStringLiteral("dGVzdC1kZXZpY2UtdG9rZW4tZm9yLXRoZS1kZXNrdG9w"));
        auto* notifications = new NotificationSettingsScreen;
        AppRouter::router()->push(notifications);
        QTRY_VERIFY(!notifications->isLoading());
        clearBars();
        shot(*f, QStringLiteral("notifications"), language);
        checkInside(notifications);
        AppRouter::router()->pop();
        // The service is a singleton and would carry the token into the next language's run.
        FirebaseService::_instance().setFcmTokenForTests(std::nullopt);

        // Menu translations: both tabs, one running, the dialog.
        auto* translations = new LanguageSettingsScreen;
        AppRouter::router()->push(translations);
        QTRY_VERIFY(!translations->isLoading());
        // A fixed wait, so the picture does not catch the cards halfway through their animation.
        QTest::qWait(800);  // the cards' entrance
        shot(*f, QStringLiteral("translations-all"), language);
        checkInside(translations);
        visible<QPushButton>(translations, QStringLiteral("segment1Button")).first()->click();
        shot(*f, QStringLiteral("translations-translated"), language);
        visible<QPushButton>(translations, QStringLiteral("segment0Button")).first()->click();
        // Three seconds of delay keep the translation running long enough to be drawn; with a
        // quick answer that state could be over before the picture.
        f->server.injectFault("POST", QStringLiteral("/translations/translate"),
                              devserver::Fault::delayed(3000));
        LanguageCard* german = nullptr;
        // Found by its code and not by its place or name, which may differ between languages.
        for (LanguageCard* card :
             visible<LanguageCard>(translations, QStringLiteral("languageCard")))
            if (card->code() == QLatin1String("de")) german = card;
        QVERIFY(german);
        QTest::mouseClick(german, Qt::LeftButton, {}, QPoint(20, german->height() / 2));
        QTRY_VERIFY(AppDialog::current(f->root()));
        shot(*f, QStringLiteral("translations-dialog"), language);
        QVERIFY(click(AppDialog::current(f->root()), QStringLiteral("confirmButton")));
        // The click on confirm only starts the work, so the running state is awaited before it is
        // drawn.
        QTRY_VERIFY(translations->isTranslating());
        shot(*f, QStringLiteral("translations-running"), language);
        checkInside(translations);
        // The page is left while the delayed answer may still be outstanding.
        AppRouter::router()->pop();
        f->server.clearFaults();

        // The interface-language sheet: full, searched, nothing found.
        QPointer<BottomSheet> sheet = showLanguageBottomSheet(AppRouter::router()->currentPage());
        QVERIFY(sheet);
        QTest::qWait(600);  // the rows' entrance
        shot(*f, QStringLiteral("language-sheet-full"), language);
        checkInside(sheet);
        QVERIFY(sheet->findChild<QLineEdit*>(QStringLiteral("searchField")));
        sheet->findChild<QLineEdit*>(QStringLiteral("searchField"))->setText(QStringLiteral("sk"));
        QTest::qWait(400);
        shot(*f, QStringLiteral("language-sheet-searched"), language);
        // The trailing space is part of the search and makes it find nothing, which gives the
        // empty state.
        sheet->findChild<QLineEdit*>(QStringLiteral("searchField"))
            ->setText(QStringLiteral("english "));
        shot(*f, QStringLiteral("language-sheet-empty"), language);
        sheet->close();

        // There is no cleanup() here, so the fixture is taken down before the next language builds
        // its own.
        f.reset();
    }
};

QTEST_MAIN(TestSettingsAccountRender)
#include "tst_settings_account_render.moc"

/*
 * Drives the account deletion page through its two steps without waiting for real seconds. The
 * countdown's tick is replaced once for the whole run by a signal that the tests emit, so the
 * remaining time moves only when a test says so. Before each test a new application is built and
 * the page is opened above the home page; faults injected into the application's backend decide
 * how the next request is answered. Most tests ask for a code first, because the code field and
 * the delete button are used in the second step.
 */
#include <QtTest>

#include <QCoroSignal>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include "features/admin/app_settings/presentation/account_deletion_screen.h"
#include "finders.h"
#include "in_view.h"
#include "l10n/app_localizations.h"
#include "pages.h"
#include "render_checks.h"
#include "requests.h"
#include "ui/busy_button.h"
#include "ui/dialog.h"
#include "ui/snack_bar.h"
#include "ui/widgets.h"

using namespace testing;
using devserver::Fault;
using devserver::Json;

// Beats that the test gives by hand: each one ends one wait of the countdown.
class Metronome : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // A beat that nobody waits for is lost; it is not kept for a later countdown.
    void beat();
};

// The account deletion page against the in-process backend: the code request and its
// countdown, the code and the last warning, failures in the error box, and the way out to
// the phone sign-in once the account is gone.
class TestAccountDeletion : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Turns null by itself when the page is deleted, which lets the tests wait for that with
    // !screen.
    QPointer<AccountDeletionScreen> screen;
    // Lives as long as the test object, since the tick installed in initTestCase() uses it in
    // every test.
    Metronome metronome;

    // A failed check here only leaves this helper. As init() calls it, Qt Test then skips the test
    // function, so the tests can use the page without checking it again.
    void open() {
        screen = openAboveHome<AccountDeletionScreen>(*f);
        QVERIFY(screen);
    }

    // Returns once the page has its code and is no longer loading, so that the widgets of step two
    // can be used. An answer other than the backend's own has to be injected before the call.
    void requestCode() {
        QVERIFY(click(screen, QStringLiteral("sendCodeButton")));
        QTRY_VERIFY(screen->codeSent() && !screen->isLoading());
    }

    // The answer of the next code request.
    void answerCodeRequest(const Json& answer) {
        Fault fault = Fault::withStatus(200, answer);
        // Used up by one request, so that a test can give a different answer to the resend.
        fault.times = 1;
        f->server.injectFault("POST", QStringLiteral("/account/request-deletion"), fault);
    }

    // Emitting resumes the waiting countdown; the event loop then runs once, so that whatever the
    // countdown posted is handled before the caller looks at the page.
    void beat() {
        emit metronome.beat();
        QCoreApplication::processEvents();
    }

    QLineEdit* codeField() { return screen->findChild<QLineEdit*>(QStringLiteral("codeField")); }
    // Gives null when the page has no push button of that name.
    QPushButton* button(const char* name) {
        return screen->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // A missing label and a hidden one both give the marker. isVisibleTo() asks about the label
    // relative to the page, so the result does not depend on whether the window itself is on
    // screen.
    QString remaining() {
        auto* label = screen->findChild<QLabel*>(QStringLiteral("remainingLabel"));
        return label && label->isVisibleTo(screen) ? label->text() : QStringLiteral("<hidden>");
    }
    // The text comes back only when the box is shown and has its label; otherwise the marker does.
    // A test can therefore tell an empty message from no message.
    QString errorShown() {
        auto* box = screen->findChild<QWidget*>(QStringLiteral("errorBox"));
        auto* text = box ? box->findChild<QLabel*>(QStringLiteral("errorText")) : nullptr;
        return isShown(screen, QStringLiteral("errorBox")) && text ? text->text()
                                                                   : QStringLiteral("<hidden>");
    }
    // Zero shows that a path stopped before any deletion was asked of the backend.
    int confirmations() {
        return f->server.requests("POST", QStringLiteral("/account/confirm-deletion")).size();
    }

    // Types the code and presses delete; answers the last warning dialog with `button`
    // ("" leaves it open, "outside" taps beside it).
    void confirmWith(const QString& code, const QString& answer) {
        codeField()->setText(code);
        QTest::mouseClick(button("deleteAccountButton"), Qt::LeftButton);
        // Looked up without waiting, so the click must have opened the dialog by the time it
        // returns.
        AppDialog* dialog = AppDialog::current(f->root());
        QVERIFY(dialog);
        // The dialog widget also covers the area around its box, so a click 3 pixels from its
        // corner counts as a tap outside.
        if (answer == QLatin1String("outside"))
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        else if (!answer.isEmpty())
            QVERIFY(click(dialog, answer));
    }

private Q_SLOTS:
    // Set once, because the tick belongs to the screen class and not to one page. Each call of the
    // lambda waits for the next beat, which makes one beat worth one second of the countdown.
    void initTestCase() {
        AccountDeletionScreen::setCountdownTickForTests(
            [this]() -> QCoro::Task<void> { co_await qCoro(&metronome, &Metronome::beat); });
    }
    void init() {
        f = std::make_unique<AppFixture>(QStringLiteral("en"));
        open();
    }
    // Qt Test calls this after a failed test too, so the next one starts without the old
    // application.
    void cleanup() { f.reset(); }

    void showsTheWarningAndTheDataToBeDeleted() {
        QCOMPARE(labelText(screen, QStringLiteral("appBarTitle")),
                 QStringLiteral("Delete Account"));
        QCOMPARE(labelText(screen, QStringLiteral("warningTitle")), QStringLiteral("Warning"));
        QStringList items;
        for (QLabel* label : screen->findChildren<QLabel*>(QStringLiteral("deleteItemLabel")))
            items << label->text();
        // The comparison covers the order of the items as well as their texts.
        QCOMPARE(items, (QStringList{"Restaurant information", "All menus and products",
                                     "Order history", "QR codes", "Staff accounts"}));
        // Until a code has been sent, only the first step may show.
        QVERIFY(isShown(screen, QStringLiteral("stepOne")));
        QVERIFY(!isShown(screen, QStringLiteral("stepTwo")));
        QVERIFY(!isShown(screen, QStringLiteral("errorBox")));
    }

    void theCodeRequestLeadsToStepTwo() {
        // The delay leaves the request open long enough to look at the page while it is loading.
        f->server.injectFault("POST", QStringLiteral("/account/request-deletion"),
                              Fault::delayed(150));
        QVERIFY(click(screen, QStringLiteral("sendCodeButton")));
        // While it runs the button is off and says so.
        QVERIFY(screen->isLoading());
        QVERIFY(button("sendCodeButton"));
        QVERIFY(!button("sendCodeButton")->isEnabled());
        QCOMPARE(labelText(screen, QStringLiteral("sendCodeLabel")), QStringLiteral("Sending..."));
        QVERIFY(isShown(screen, QStringLiteral("progressCircle")));
        QTRY_VERIFY(screen->codeSent() && !screen->isLoading());
        const auto sent =
            f->server.lastRequest("POST", QStringLiteral("/account/request-deletion"));
        // The empty body means that the page sends no phone number or other account detail in it.
        QVERIFY(sent && sent->body.isEmpty());

        QVERIFY(!isShown(screen, QStringLiteral("stepOne")));
        QVERIFY(isShown(screen, QStringLiteral("stepTwo")));
        QCOMPARE(labelText(screen, QStringLiteral("sentToLabel")),
                 QStringLiteral("Verification code sent to +90555*****01"));
        // 300 seconds: 300 / 60 is 5, with 0 left over and written as two digits.
        QCOMPARE(remaining(), QStringLiteral("Remaining time: 5:00"));
        QVERIFY(button("resendButton"));
        QCOMPARE(button("resendButton")->text(), QStringLiteral("Resend code (wait)"));
        QVERIFY(!button("resendButton")->isEnabled());
        QCOMPARE(snackTexts(), QStringList{"Verification code sent via WhatsApp"});
        QVERIFY(codeField());
        QCOMPARE(codeField()->placeholderText(), QStringLiteral("000000"));
        QCOMPARE(codeField()->maxLength(), 6);
    }

    // Both fields of the answer may be missing or null: the number then reads as **** and the time
    // as 300 seconds. 65 seconds show as 1:05, since 65 / 60 is 1 with 5 left, padded to two
    // digits. The colour changes below 60, so 60 is still grey and 59 is red. With 0 or less there
    // is nothing to count: the line is hidden and a new code can be asked for at once.
    void theAnswerSetsTheCountdown_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("sentTo");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("resendEnabled");
        QTest::newRow("no expires_in") << QByteArray(R"({"phone_masked":"+90 5** 01"})")
                                       << "Verification code sent to +90 5** 01"
                                       << "Remaining time: 5:00"
                                       << "#6b7280" << false;
        QTest::newRow("no phone_masked")
            << QByteArray(R"({"expires_in":65})") << "Verification code sent to ****"
            << "Remaining time: 1:05"
            << "#6b7280" << false;
        QTest::newRow("null phone_masked")
            << QByteArray(R"({"phone_masked":null,"expires_in":null})")
            << "Verification code sent to ****"
            << "Remaining time: 5:00"
            << "#6b7280" << false;
        QTest::newRow("60 s left")
            << QByteArray(R"({"expires_in":60})") << "Verification code sent to ****"
            << "Remaining time: 1:00"
            << "#6b7280" << false;
        QTest::newRow("59 s left")
            << QByteArray(R"({"expires_in":59})") << "Verification code sent to ****"
            << "Remaining time: 0:59"
            << "#f44336" << false;
        QTest::newRow("expires_in 0")
            << QByteArray(R"({"expires_in":0})") << "Verification code sent to ****"
            << "<hidden>"
            << "" << true;
        QTest::newRow("expires_in below 0")
            << QByteArray(R"({"expires_in":-4})") << "Verification code sent to ****"
            << "<hidden>"
            << "" << true;
    }
    void theAnswerSetsTheCountdown() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, sentTo);
        QFETCH(QString, line);
        QFETCH(QString, colour);
        QFETCH(bool, resendEnabled);
        // The rows hold JSON as text, so that a field can be null in one row and absent in
        // another.
        answerCodeRequest(Json::parse(answer.toStdString()));
        requestCode();
        QCOMPARE(labelText(screen, QStringLiteral("sentToLabel")), sentTo);
        QCOMPARE(remaining(), line);
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("remainingLabel")));
        // Rows whose line is hidden give no colour and skip this check.
        if (!colour.isEmpty())
            QVERIFY2(
                screen->findChild<QLabel*>(QStringLiteral("remainingLabel"))
                    ->styleSheet()
                    .contains(colour),
                qPrintable(
                    screen->findChild<QLabel*>(QStringLiteral("remainingLabel"))->styleSheet()));
        QVERIFY(button("resendButton"));
        QCOMPARE(button("resendButton")->isEnabled(), resendEnabled);
        QCOMPARE(button("resendButton")->text(), resendEnabled
                                                     ? QStringLiteral("Resend code")
                                                     : QStringLiteral("Resend code (wait)"));
    }

    // Starts at 61 to cross the limit beat by beat: the first beat gives 60, still grey, and the
    // second gives 59, red. Another 58 beats leave 1, with the resend button still off, and the
    // next one gives 0, which hides the line and turns the button on.
    void theCountdownTurnsRedBelowAMinuteAndEnds() {
        answerCodeRequest(Json{{"expires_in", 61}});
        requestCode();
        beat();
        QCOMPARE(remaining(), QStringLiteral("Remaining time: 1:00"));
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("remainingLabel"))
                    ->styleSheet()
                    .contains("#6b7280"));
        beat();
        QCOMPARE(remaining(), QStringLiteral("Remaining time: 0:59"));
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("remainingLabel"))
                    ->styleSheet()
                    .contains("#f44336"));
        for (int i = 0; i < 58; ++i) beat();
        QCOMPARE(remaining(), QStringLiteral("Remaining time: 0:01"));
        QVERIFY(button("resendButton"));
        QVERIFY(!button("resendButton")->isEnabled());
        beat();
        QCOMPARE(remaining(), QStringLiteral("<hidden>"));
        QCOMPARE(screen->remainingSeconds(), 0);
        QVERIFY(button("resendButton")->isEnabled());
        QVERIFY(button("resendButton"));
        QCOMPARE(button("resendButton")->text(), QStringLiteral("Resend code"));
        // The countdown has ended, so one more beat must not take it to -1.
        beat();
        QCOMPARE(screen->remainingSeconds(), 0);
    }

    // If the old countdown went on beside the new one, each beat would count twice and 120 would
    // drop to 118 at once. Reading 119 and then 118 shows that a single countdown is running.
    void aResendInTheLastSecondLeavesOneCountdown() {
        answerCodeRequest(Json{{"expires_in", 1}, {"phone_masked", "first"}});
        requestCode();
        beat();
        QCOMPARE(screen->remainingSeconds(), 0);
        // The first countdown is still in its last wait when the new code arrives.
        answerCodeRequest(Json{{"expires_in", 120}, {"phone_masked", "second"}});
        QVERIFY(click(screen, QStringLiteral("resendButton")));
        // codeSent() was already true after the first code, so the new time is what tells that the
        // second answer has arrived.
        QTRY_COMPARE(screen->remainingSeconds(), 120);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(labelText(screen, QStringLiteral("sentToLabel")),
                 QStringLiteral("Verification code sent to second"));
        // One message for each of the two codes.
        QCOMPARE(snackTexts().size(), 2);
        beat();
        QCOMPARE(screen->remainingSeconds(), 119);
        beat();
        QCOMPARE(screen->remainingSeconds(), 118);
    }

    void aFailedRequestShowsInTheErrorBox() {
        f->server.injectFault("POST", QStringLiteral("/account/request-deletion"),
                              Fault::withStatus(403, Json{{"message", "no"}}));
        QVERIFY(click(screen, QStringLiteral("sendCodeButton")));
        QTRY_VERIFY(!screen->isLoading());
        // The box shows the backend's message with the status code added after it.
        QCOMPARE(errorShown(), QStringLiteral("no (status 403)"));
        // The page stays at the first step, from where the request can be tried again.
        QVERIFY(isShown(screen, QStringLiteral("stepOne")));
        QVERIFY(snackTexts().isEmpty());
        // A wrongly typed answer fails the same way.
        f->server.clearFaults();
        // The status is 200, but the seconds arrive as the text "300" and not as a number, so the
        // answer counts as unreadable and the page must not go on to step two.
        answerCodeRequest(Json{{"expires_in", "300"}});
        QVERIFY(click(screen, QStringLiteral("sendCodeButton")));
        QTRY_VERIFY(!screen->isLoading());
        // An answer that cannot be read leaves it open whether a code went out: the page says
        // so; the details go to the debug log.
        QCOMPARE(errorShown(), AppLocalizations::of(screen)->changeMayHaveBeenMade());
        QVERIFY(!screen->codeSent());
    }

    // What appears below the fold is scrolled into view at 1280 x 720: the code field and
    // its button once the code is sent, then the error of a wrong code.
    void whatAppearsIsScrolledIntoView() {
        // The checks below depend on this size; in a taller window everything could fit without
        // scrolling and they would prove nothing.
        QCOMPARE(screen->window()->size(), QSize(1280, 720));
        requestCode();
        // Scrolling may take several turns of the event loop, so the first check polls; the button
        // must then be in view at the same scroll position.
        QTRY_VERIFY(testing::wholeInView(codeField()));
        QVERIFY(testing::wholeInView(button("deleteAccountButton")));
        QVERIFY(codeField());
        QVERIFY(codeField()->hasFocus());
        f->server.injectFault(
            "POST", QStringLiteral("/account/confirm-deletion"),
            Fault::withStatus(422, Json{{"message", "The code is invalid or has expired."}}));
        confirmWith(QStringLiteral("123456"), QStringLiteral("yesDeleteButton"));
        QTRY_VERIFY(errorShown() != QStringLiteral("<hidden>"));
        QTRY_VERIFY(testing::wholeInView(screen->findChild<ErrorBox*>()));
        // Checked after the error box, since scrolling down to the error must not push the field
        // out of view.
        QVERIFY(testing::wholeInView(codeField()));
    }

    // Each "Exception: " is cut out together with its blank, wherever it stands: "Exception: a
    // Exception: b" becomes "a b", and "FormatException: bad" becomes "Formatbad". Without the
    // blank there is no match, so "Exception:x" stays whole.
    void failureTextDropsEveryException_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("shown");
        QTest::newRow("in front") << "Exception: Invalid code"
                                  << "Invalid code";
        QTest::newRow("twice") << "Exception: a Exception: b"
                               << "a b";
        QTest::newRow("inside a word") << "FormatException: bad"
                                       << "Formatbad";
        QTest::newRow("without a blank") << "Exception:x"
                                         << "Exception:x";
        QTest::newRow("none") << "plain"
                              << "plain";
    }
    void failureTextDropsEveryException() {
        QFETCH(QString, what);
        QFETCH(QString, shown);
        QCOMPARE(AccountDeletionScreen::failureText(std::runtime_error(what.toStdString())), shown);
    }

    void aCodeOfTheWrongLengthOpensNoDialog() {
        requestCode();
        QVERIFY(codeField());
        codeField()->setText(QStringLiteral("12345"));
        QTest::mouseClick(button("deleteAccountButton"), Qt::LeftButton);
        // The length is checked before the question is asked, so five characters open no dialog
        // and send nothing.
        QVERIFY(!AppDialog::current(f->root()));
        QCOMPARE(errorShown(), QStringLiteral("Please enter the 6-digit code"));
        QCOMPARE(confirmations(), 0);
        // The field takes no more than six characters.
        QVERIFY(codeField());
        // Emptied first, because the five characters already there would leave room for only one
        // more.
        codeField()->clear();
        QTest::keyClicks(codeField(), QStringLiteral("1234567"));
        QCOMPARE(codeField()->text(), QStringLiteral("123456"));
    }

    // Enter in the code asks the last question, as the delete button does.
    void enterInTheCodeAsksTheLastQuestion() {
        requestCode();
        // Key focus needs an active window, which a test run does not get by itself on every
        // platform.
        QApplication::setActiveWindow(f->root());
        QVERIFY(codeField());
        codeField()->setFocus();
        QTest::keyClicks(codeField(), QStringLiteral("123456"));
        QTest::keyClick(codeField(), Qt::Key_Return);
        QTRY_VERIFY(AppDialog::current(f->root()));
        // Enter only opens the question; the deletion is not sent before it is answered.
        QCOMPARE(confirmations(), 0);
    }

    // The "code sent" message leaves the line that names the number in sight.
    void theCodeSentMessageKeepsOffTheNumber() {
        requestCode();
        QFrame* bar = nullptr;
        // The message may appear a little after the code, so the lookup is repeated, and the
        // assignment inside the condition keeps the bar that was found last.
        QTRY_VERIFY((bar = ScaffoldMessenger::of(screen)->currentBar()) && bar->isVisible());
        auto* sentTo = screen->findChild<QLabel*>(QStringLiteral("sentToLabel"));
        QVERIFY(sentTo && sentTo->isVisible());
        // Lets pending layout work finish, so that the positions compared below are final.
        QCoreApplication::processEvents();
        QWidget* window = bar->window();
        // The label sits inside the page, so its corner is mapped to the window before its
        // rectangle is compared with the bar's.
        const QRect line(sentTo->mapTo(window, QPoint(0, 0)), sentTo->size());
        QVERIFY2(
            !bar->geometry().intersects(line),
            qPrintable(
                QStringLiteral("bar at %1, line at %2").arg(bar->geometry().y()).arg(line.y())));
    }

    // The code " a b1 " is six characters long: three blanks, two letters and a digit. It passes
    // the length check, and the request must carry it neither trimmed nor cut down to digits.
    void sixCharactersOfAnyKindAreSentAsTyped() {
        requestCode();
        f->server.injectFault(
            "POST", QStringLiteral("/account/confirm-deletion"),
            Fault::withStatus(422, Json{{"message", "The code is invalid or has expired."}}));
        confirmWith(QStringLiteral(" a b1 "), QStringLiteral("yesDeleteButton"));
        QTRY_COMPARE(confirmations(), 1);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(body(f->server.lastRequest("POST", QStringLiteral("/account/confirm-deletion"))),
                 QStringLiteral(R"({"code":" a b1 "})"));
        // Only the end is compared, so the box may put words of its own in front of the backend's
        // message.
        QVERIFY(errorShown().endsWith(
            QStringLiteral("The code is invalid or has expired. (status 422)")));
        // The page stays as it was: the code, the step and the countdown.
        QVERIFY(codeField());
        QCOMPARE(codeField()->text(), QStringLiteral(" a b1 "));
        QVERIFY(isShown(screen, QStringLiteral("stepTwo")));
        // No beat was given, so the time must still be the full 300 seconds.
        QCOMPARE(screen->remainingSeconds(), 300);
        // The one message comes from the code request; the failure shows in the error box and adds
        // none.
        QVERIFY(snackTexts().size() == 1);
    }

    void aDismissedWarningChangesNothing_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("give up") << "giveUpButton";
        QTest::newRow("outside tap") << "outside";
    }
    void aDismissedWarningChangesNothing() {
        QFETCH(QString, answer);
        requestCode();
        QVERIFY(codeField());
        // One character is too short and fills the error box first, so that the end of the test
        // can tell whether a dismissed dialog empties it.
        codeField()->setText(QStringLiteral("1"));
        QTest::mouseClick(button("deleteAccountButton"), Qt::LeftButton);
        QCOMPARE(errorShown(), QStringLiteral("Please enter the 6-digit code"));
        // Replaces the short code with one of the right length, which is what lets the dialog
        // open.
        confirmWith(QStringLiteral("123456"), answer);
        QTRY_VERIFY(!AppDialog::current(f->root()));
        QCOMPARE(confirmations(), 0);
        QVERIFY(!screen->isLoading());
        // The error box keeps what it showed.
        QCOMPARE(errorShown(), QStringLiteral("Please enter the 6-digit code"));
    }

    void theLastWarningReadsItsTexts() {
        requestCode();
        // The empty answer leaves the dialog open, so that its texts can be read.
        confirmWith(QStringLiteral("123456"), QString());
        AppDialog* dialog = AppDialog::current(f->root());
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, QStringLiteral("dialogTitle")), QStringLiteral("Last Warning"));
        QCOMPARE(
            labelText(dialog, QStringLiteral("dialogMessage")),
            QStringLiteral(
                "This action cannot be undone! All your data will be permanently deleted.\n\nAre "
                "you sure you want to continue?"));
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("giveUpButton")));
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("giveUpButton"))->text(),
                 QStringLiteral("Cancel"));
        QVERIFY(dialog->findChild<QPushButton*>(QStringLiteral("yesDeleteButton")));
        QCOMPARE(dialog->findChild<QPushButton*>(QStringLiteral("yesDeleteButton"))->text(),
                 QStringLiteral("Yes, Delete"));
        dialog->close();
    }

    void whileConfirmingEveryButtonIsOff() {
        requestCode();
        beat();
        // Holds the answer back for 200 ms, so that the loading state can be observed.
        f->server.injectFault("POST", QStringLiteral("/account/confirm-deletion"),
                              Fault::delayed(200));
        confirmWith(QStringLiteral("000000"), QStringLiteral("yesDeleteButton"));
        QTRY_VERIFY(screen->isLoading());
        QVERIFY(qobject_cast<BusyButton*>(button("deleteAccountButton")));
        // Busy and disabled are checked apart: the first is the button's own running state, the
        // second keeps it from being pressed again.
        QVERIFY(qobject_cast<BusyButton*>(button("deleteAccountButton"))->isBusy());
        QVERIFY(button("deleteAccountButton"));
        QVERIFY(!button("deleteAccountButton")->isEnabled());
        QVERIFY(button("resendButton"));
        QVERIFY(!button("resendButton")->isEnabled());
        QTRY_VERIFY(!screen->isLoading());
        // The page stays after this answer, so the button has to come back for another try.
        QVERIFY(button("deleteAccountButton")->isEnabled());
    }

    void aConfirmedDeletionSignsOutForGood_data() {
        QTest::addColumn<bool>("withMessage");
        QTest::newRow("the backend's message") << true;
        QTest::newRow("no message") << false;
    }
    void aConfirmedDeletionSignsOutForGood() {
        QFETCH(bool, withMessage);
        // Put in by hand, so that their absence at the end shows that signing out removed them and
        // not that they were never there.
        f->secureStore.values.insert(QStringLiteral("user_role"), QStringLiteral("admin"));
        f->secureStore.values.insert(QStringLiteral("user_data"), QStringLiteral("{}"));
        requestCode();
        // The code that the backend itself issued, as a made-up one would not be accepted in the
        // row where the backend answers on its own.
        const QString code = f->server.lastCode(QStringLiteral("905550000001"));
        if (!withMessage) {
            // The backend deletes, and answers without a message.
            f->server.injectFault("POST", QStringLiteral("/account/confirm-deletion"),
                                  Fault::withStatus(200, Json::object()));
        }
        confirmWith(code, QStringLiteral("yesDeleteButton"));
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
        // Without a message from the backend the bar shows a built-in text, expected here in
        // Turkish although the fixture runs in English.
        QCOMPARE(snackTexts().last(), withMessage ? QStringLiteral("Your account has been deleted.")
                                                  : QStringLiteral("Hesap silindi"));
        // The message about the sent code came earlier, so the last one is that of the deletion.
        const SnackBar& bar = ScaffoldMessenger::shownForTests().last();
        QCOMPARE(bar.durationMs, 3000);
        QCOMPARE(bar.background, QColor(0x10, 0xB9, 0x81));
        // The bar is the root's, so it stays while the sign-in screen shows.
        QVERIFY(ScaffoldMessenger::rootMessenger() &&
                ScaffoldMessenger::rootMessenger()->currentBar());
        // Checked without waiting: the stored sign-in must be gone by the time the sign-in page is
        // reached.
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("auth_token")));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("user_role")));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("user_data")));
        // No page may be left below the sign-in, or going back would lead into the deleted
        // account.
        QVERIFY(!AppRouter::router()->canPop());
        QTRY_VERIFY(!screen);
        if (withMessage) {
            // That account no longer signs in.
            QVERIFY(!f->server.store().restaurant(1));
            QCOMPARE(f->server.store().userByPhone(QStringLiteral("905550000001")), nullptr);
        }
    }

    // The page is closed while its request is still open, once in each step. The late answer must
    // then show no message and change no page, but a confirmed deletion must still clear the
    // stored sign-in.
    void leavingWhileARequestRunsShowsNothing_data() {
        QTest::addColumn<bool>("confirming");
        QTest::newRow("code request") << false;
        QTest::newRow("confirmation") << true;
    }
    void leavingWhileARequestRunsShowsNothing() {
        QFETCH(bool, confirming);
        const QString path = confirming ? QStringLiteral("/account/confirm-deletion")
                                        : QStringLiteral("/account/request-deletion");
        // A confirmation needs a code, so the code request runs normally before the hold is set on
        // the second path.
        if (confirming) {
            requestCode();
            f->server.injectFault("POST", path, Fault::heldAnswer());
            confirmWith(f->server.lastCode(QStringLiteral("905550000001")),
                        QStringLiteral("yesDeleteButton"));
        } else {
            f->server.injectFault("POST", path, Fault::heldAnswer());
            QVERIFY(click(screen, QStringLiteral("sendCodeButton")));
        }
        // The answer waits until the screen is gone, however long leaving takes.
        QTRY_COMPARE(f->server.heldAnswerCount(), 1);
        // Counted just before leaving, so that the message of an earlier code request is not taken
        // for one caused by the late answer.
        const int bars = snackTexts().size();
        AppRouter::router()->pop();
        QTRY_VERIFY(!screen);
        f->releaseHeldAnswers();
        // The late answer was a success, so a missing message is due to the closed page and not to
        // a failed request.
        QVERIFY(f->server.lastRequest("POST", path) &&
                f->server.lastRequest("POST", path)->status == 200);
        QCOMPARE(snackTexts().size(), bars);
        QCOMPARE(f->location(), QStringLiteral("/admin"));
        if (confirming) {
            // The account is gone all the same: its sign-in does not stay on the device.
            QTRY_VERIFY(!f->secureStore.values.contains(QStringLiteral("auth_token")));
        }
    }
};

// The metronome and the test class both carry Q_OBJECT in this source file, and the generated code
// included below serves both.
QTEST_MAIN(TestAccountDeletion)
#include "tst_account_deletion.moc"

/*
 * Drives the one-time-code screen through real key presses and clicks and checks what it shows,
 * sends and stores. Opening goes through the router with the phone in the route's extra data,
 * after which the widgets are looked up by object name under the current page. Results are read
 * from the fixture's server, its secure store and the router location. The countdown tick is
 * static state of the screen, so a test that wants a fast countdown must set it before opening the
 * page.
 */
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "app_fixture.h"
#include "auth_test_support.h"
#include "features/auth/presentation/screens/otp_screen.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "router/app_router.h"
#include "ui/busy_button.h"
#include "ui/localization_scope.h"
#include "ui/snack_bar.h"

using namespace authtest;
using devserver::Fault;

namespace {
const QString kAdminPhone = QStringLiteral("905550000001");
const QString kKitchenPhone = QStringLiteral("905550000004");
}  // namespace

class TestOtpScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;
    // A QPointer, so it turns null by itself when the page widget is destroyed, for instance after
    // a successful verification has moved the app to another route.
    QPointer<QWidget> page;

    // Builds a fresh fixture, so no stored value or recorded request carries over from an earlier
    // opening. The pending events are processed before the router is asked for its current page.
    // Expected texts in Turkish rely on the default language here.
    void open(const QVariant& extra, const QString& language = QStringLiteral("tr")) {
        f = std::make_unique<AppFixture>(language);
        f->root();
        AppRouter::router()->go(QStringLiteral("/otp"), extra);
        QCoreApplication::processEvents();
        takePage<OtpScreen>(*f, page, AppRouter::router()->currentPage());
    }
    void openFor(const QString& phone, const QString& language = QStringLiteral("tr")) {
        QVariantMap extra;
        extra.insert(QStringLiteral("phone"), phone);
        open(extra, language);
    }
    OtpScreen* screen() const { return qobject_cast<OtpScreen*>(page.data()); }
    // Boxes are numbered from 0, so the six names run from otpBox0 to otpBox5.
    QLineEdit* box(int i) const { return field(page, QStringLiteral("otpBox%1").arg(i)); }
    QPushButton* resend() const { return find<QPushButton>(page, QStringLiteral("resendButton")); }
    BusyButton* verify() const { return find<BusyButton>(page, QStringLiteral("verifyButton")); }
    QLabel* errorBox() const { return find<QLabel>(page, QStringLiteral("errorBox")); }
    int verifyRequests() const { return postCount(f->server, QStringLiteral("/verify-otp")); }

    // Types digits as a person does: into whichever box has the focus.
    void typeDigits(const QString& digits) {
        // The focus widget is asked for again at each digit because the screen moves the focus on
        // as a box fills. Typing "12" from the first box therefore lands in box 0 and then box 1.
        for (const QChar d : digits) QTest::keyClick(QApplication::focusWidget(), d.toLatin1());
    }

private Q_SLOTS:
    // Runs before each test and each data row. One second per tick keeps the countdown practically
    // still for tests that don't speed it up.
    void init() { OtpScreen::setCountdownTickForTests(std::chrono::milliseconds(1000)); }
    // The fixture goes first, while the tick it ran with is still in place. The reset then keeps a
    // 5 ms or 50 ms tick from leaking into the next test.
    void cleanup() {
        f.reset();
        OtpScreen::setCountdownTickForTests(std::chrono::milliseconds(1000));
    }

    void opensWithThePhoneAndACountdown() {
        openFor(kAdminPhone);
        QCOMPARE(find<QLabel>(page, QStringLiteral("phoneLabel"))->text(),
                 QStringLiteral("+905550000001"));
        QCOMPARE(find<QLabel>(page, QStringLiteral("titleLabel"))->text(),
                 QStringLiteral("Doğrulama Kodu"));
        // Pointers are verified before use throughout: QVERIFY returns from the test on failure,
        // so a missing widget is reported instead of being dereferenced.
        QVERIFY(resend());
        QCOMPARE(resend()->text(), QStringLiteral("Yeniden gönder (60 sn)"));
        QVERIFY(!resend()->isEnabled());
        QCOMPARE(screen()->secondsLeft(), 60);
        QVERIFY(errorBox());
        QVERIFY(errorBox()->isHidden());
        // Focus arrives through the event loop, hence the retrying checks instead of plain ones.
        QTRY_VERIFY(box(0));
        QTRY_VERIFY(box(0)->hasFocus());
        for (int i = 0; i < 6; ++i) QCOMPARE(box(i)->size(), QSize(48, 56));
        // No code is asked for on opening.
        QVERIFY(f->server.requests("POST", QStringLiteral("/request-otp")).isEmpty());
    }

    // The route can be opened with no extra data. The phone is then an empty string and the label
    // shows just the plus sign it puts in front of the number.
    void withoutExtraThePhoneIsEmpty() {
        open(QVariant());
        QCOMPARE(screen()->phone(), QString());
        QCOMPARE(find<QLabel>(page, QStringLiteral("phoneLabel"))->text(), QStringLiteral("+"));
    }

    // The sixth digit sends the request by itself; the verify button isn't pressed in this test.
    void sixDigitsInARowVerifyAndLand() {
        DebugConsole console;
        openFor(kAdminPhone);
        QTRY_VERIFY(box(0));
        QTRY_VERIFY(box(0)->hasFocus());
        // Five digits walk the focus from box 0 to box 5. The count after the loop proves that an
        // incomplete code sends nothing.
        for (int i = 0; i < 5; ++i) {
            typeDigits(QStringLiteral("1"));
            QVERIFY(box(i + 1));
            QVERIFY2(box(i + 1)->hasFocus(), qPrintable(QStringLiteral("box %1").arg(i + 1)));
        }
        QCOMPARE(verifyRequests(), 0);
        typeDigits(QStringLiteral("1"));
        QTRY_COMPARE(f->location(), QStringLiteral("/admin"));
        QCOMPARE(verifyRequests(), 1);
        // The body is compared as text, so the key order matters as well: phone first, then code.
        QCOMPARE(QString::fromStdString(
                     f->server.lastRequest("POST", QStringLiteral("/verify-otp"))->json().dump()),
                 QStringLiteral(R"({"phone":"905550000001","code":"111111"})"));
        const QString token = f->secureStore.values.value(QStringLiteral("auth_token"));
        // Looking the token up on the server shows that the stored value is the one issued to user
        // 1, not just some non-empty text.
        QCOMPARE(f->server.store().userForToken(token), qint64(1));
        QCOMPARE(f->secureStore.values.value(QStringLiteral("user_role")), QStringLiteral("admin"));
        // The log may show the status but must contain neither the token nor the code that was
        // typed.
        QVERIFY(!console.contains(token));
        QVERIFY(!console.contains(QStringLiteral("111111")));
        QVERIFY(console.contains(QStringLiteral("200")));
        QVERIFY(!console.contains(QStringLiteral("Verification successful")));
    }

    // Box i receives the character '1' + i, so box 5 gets 6, box 3 gets 4 and box 1 gets 2.
    // Whatever the order of filling, the joined code must read 123456.
    void codeIsJoinedInBoxOrder() {
        openFor(kKitchenPhone);
        f->server.store().setOtp(kKitchenPhone, QStringLiteral("123456"));
        // Filled out of order by clicking into the boxes: the code still reads box 0 to 5.
        for (int i : {5, 3, 1}) {
            QVERIFY(box(i));
            box(i)->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(box(i), char('1' + i));
        }
        for (int i : {0, 2}) {
            box(i)->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(box(i), char('1' + i));
        }
        // Five boxes are full here, the last one among them. Reaching box 5 is thus not what
        // triggers the request.
        QCOMPARE(verifyRequests(), 0);
        QVERIFY(box(4));
        // Box 4 is the last gap. Filling it completes the code and sends it, although the box is
        // not the last in the row.
        box(4)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box(4), '5');
        QTRY_COMPARE(f->location(), QStringLiteral("/kitchen"));
        QCOMPARE(
            QString::fromStdString(f->server.lastRequest("POST", QStringLiteral("/verify-otp"))
                                       ->json()["code"]
                                       .get<std::string>()),
            QStringLiteral("123456"));
        QCOMPARE(f->secureStore.values.value(QStringLiteral("user_role")),
                 QStringLiteral("kitchen"));
    }

    // Emptying a box moves the focus one box back, except in box 0, which has nothing before it
    // and keeps the focus.
    void clearingWalksTheFocusBack() {
        openFor(kAdminPhone);
        typeDigits(QStringLiteral("1234"));
        QVERIFY(box(4));
        QVERIFY(box(4)->hasFocus());
        QVERIFY(box(3));
        box(3)->setFocus(Qt::MouseFocusReason);
        // End places the cursor behind the digit, so that Backspace has something to delete.
        QTest::keyClick(box(3), Qt::Key_End);
        QTest::keyClick(box(3), Qt::Key_Backspace);
        QCOMPARE(box(3)->text(), QString());
        QVERIFY(box(2));
        QVERIFY(box(2)->hasFocus());
        QVERIFY(box(0));
        box(0)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box(0), Qt::Key_End);
        QTest::keyClick(box(0), Qt::Key_Backspace);
        QCOMPARE(box(0)->text(), QString());
        QVERIFY(box(0)->hasFocus());
        // Of 1234, boxes 3 and 0 are now empty. The code joins what is left in boxes 1 and 2
        // without marking the gaps, which gives 23.
        QCOMPARE(screen()->_otpCode(), QStringLiteral("23"));
    }

    // A letter is refused and leaves the focus where it is, and a second digit doesn't replace the
    // first.
    void boxesTakeOneDigitOnly() {
        openFor(kAdminPhone);
        QVERIFY(box(0));
        box(0)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box(0), 'a');
        QCOMPARE(box(0)->text(), QString());
        QVERIFY(box(0)->hasFocus());
        QTest::keyClick(box(0), '7');
        QVERIFY(box(0));
        // The accepted 7 may have moved the focus on, so box 0 is focused again. With the cursor
        // behind the 7, the 8 would have to be appended, and a full box refuses it.
        box(0)->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box(0), Qt::Key_End);
        QTest::keyClick(box(0), '8');
        QCOMPARE(box(0)->text(), QStringLiteral("7"));
    }

    // Pressing the button with five digits shows the message at once and stays on the client: no
    // request goes out and the screen doesn't turn busy.
    void fiveDigitsAskForTheWholeCode() {
        openFor(kAdminPhone);
        typeDigits(QStringLiteral("11111"));
        QTest::mouseClick(verify(), Qt::LeftButton);
        QVERIFY(errorBox());
        QVERIFY(!errorBox()->isHidden());
        QCOMPARE(errorBox()->text(), QStringLiteral("Lütfen 6 haneli kodu girin"));
        // Gives a request sent by mistake time to reach the server before the count is read.
        QTest::qWait(50);
        QCOMPARE(verifyRequests(), 0);
        QVERIFY(!screen()->isBusy());
    }

    // After a rejected code the digits stay in the boxes, nothing is stored and the route doesn't
    // change, so the user can correct the code and press the button.
    void wrongCodeShowsTheErrorAndKeepsTheDigits() {
        openFor(kAdminPhone);
        typeDigits(QStringLiteral("999999"));
        QTRY_VERIFY(errorBox());
        QTRY_VERIFY(!errorBox()->isHidden());
        QCOMPARE(errorBox()->text(), l10n()->codeInvalidOrExpired());
        QVERIFY(!screen()->isBusy());
        QCOMPARE(screen()->_otpCode(), QStringLiteral("999999"));
        QVERIFY(f->secureStore.values.isEmpty());
        QCOMPARE(f->location(), QStringLiteral("/otp"));
        // Verifying again with the button, now right: the error goes.
        for (int i = 0; i < 6; ++i) box(i)->setText(QStringLiteral("1"));
        QTest::mouseClick(verify(), Qt::LeftButton);
        QVERIFY(errorBox());
        // Checked without waiting: the old error must disappear on the press itself, not when the
        // answer arrives.
        QVERIFY(errorBox()->isHidden());
        QTRY_COMPARE(f->location(), QStringLiteral("/admin"));
    }

    // Each row is a 200 answer that still has to end in the error. The token is stored only in
    // rows whose user is an object, so a missing or malformed user is caught before anything is
    // written. A bad role is noticed after the token write, and that write isn't undone.
    void answersThatFailTheVerification_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<QString>("userRoleAfter");
        QTest::newRow("no token") << R"({"user":{"role":"admin"}})" << false << "old";
        QTest::newRow("token not a text")
            << R"({"token":7,"user":{"role":"admin"}})" << false << "old";
        QTest::newRow("no user") << R"({"token":"tok-1"})" << false << "old";
        QTest::newRow("user not an object")
            << R"({"token":"tok-1","user":"admin"})" << false << "old";
        // A missing role deletes the stored one, whereas a role of the wrong type, in the next
        // row, leaves the old value in place.
        QTest::newRow("no role removes the stored one")
            << R"({"token":"tok-1","user":{"id":1}})" << true << "";
        QTest::newRow("role not a text")
            << R"({"token":"tok-1","user":{"role":1}})" << true << "old";
    }
    void answersThatFailTheVerification() {
        QFETCH(QString, body);
        QFETCH(bool, tokenStored);
        QFETCH(QString, userRoleAfter);
        openFor(kAdminPhone);
        // Planted after opening, because opening creates a new fixture with its own store. The old
        // value makes "left alone" and "removed" distinguishable.
        f->secureStore.values.insert(QStringLiteral("user_role"), QStringLiteral("old"));
        f->server.injectFault("POST", QStringLiteral("/verify-otp"),
                              Fault::withStatus(200, Json::parse(body.toStdString())));
        typeDigits(QStringLiteral("111111"));
        QTRY_VERIFY(errorBox());
        QTRY_VERIFY(!errorBox()->isHidden());
        QCOMPARE(errorBox()->text(), l10n()->codeInvalidOrExpired());
        QVERIFY(!screen()->isBusy());
        QCOMPARE(f->location(), QStringLiteral("/otp"));
        // Lets a late write finish before the store is inspected.
        QTest::qWait(50);
        QCOMPARE(f->secureStore.values.value(QStringLiteral("auth_token")),
                 tokenStored ? QStringLiteral("tok-1") : QString());
        QCOMPARE(f->secureStore.values.value(QStringLiteral("user_role")), userRoleAfter);
        // Reading an absent key gives an empty string too, so the presence of the key is checked
        // separately.
        QCOMPARE(f->secureStore.values.contains(QStringLiteral("user_role")),
                 !userRoleAfter.isEmpty());
    }

    // A role that has no home route of its own still signs in: the word is stored as received and
    // the app lands on the root path.
    void roleOutsideTheFourOpensTheScanner() {
        openFor(kAdminPhone);
        f->server.injectFault(
            "POST", QStringLiteral("/verify-otp"),
            Fault::withStatus(200, Json::parse(R"({"token":"tok-2","user":{"role":"owner"}})")));
        typeDigits(QStringLiteral("111111"));
        QTRY_COMPARE(f->location(), QStringLiteral("/"));
        QCOMPARE(f->secureStore.values.value(QStringLiteral("user_role")), QStringLiteral("owner"));
        QCOMPARE(f->secureStore.values.value(QStringLiteral("auth_token")),
                 QStringLiteral("tok-2"));
    }

    // Sixty steps of 5 ms take about 300 ms, well inside the limit of 3000 ms.
    void countdownEndsInTheResendButton() {
        OtpScreen::setCountdownTickForTests(std::chrono::milliseconds(5));
        openFor(kAdminPhone);
        QTRY_COMPARE_WITH_TIMEOUT(screen()->secondsLeft(), 0, 3000);
        QVERIFY(resend());
        QCOMPARE(resend()->text(), QStringLiteral("Kodu tekrar gönder"));
        QVERIFY(resend()->isEnabled());
    }

    void countdownShowsTheSecondsLeft() {
        OtpScreen::setCountdownTickForTests(std::chrono::milliseconds(50));
        openFor(kAdminPhone, QStringLiteral("en"));
        QTRY_VERIFY(screen()->secondsLeft() < 60);
        // The value is read once and the label is compared with no event processing in between, so
        // a tick can't come between the number and the text.
        const int left = screen()->secondsLeft();
        QVERIFY(left > 0);
        QVERIFY(resend());
        QCOMPARE(resend()->text(), QStringLiteral("Resend code (%1s)").arg(left));
        QVERIFY(!resend()->isEnabled());
    }

    void resendAsksForANewCodeAndRestartsTheCountdown() {
        OtpScreen::setCountdownTickForTests(std::chrono::milliseconds(5));
        openFor(kAdminPhone);
        QTRY_VERIFY(resend());
        QTRY_VERIFY_WITH_TIMEOUT(resend()->isEnabled(), 3000);
        // Back to the slow tick before the press. At 5 ms the restarted countdown would have run
        // down noticeably before the checks below.
        OtpScreen::setCountdownTickForTests(std::chrono::milliseconds(1000));
        QTest::mouseClick(resend(), Qt::LeftButton);
        QVERIFY(screen()->isBusy());
        QTRY_VERIFY(!screen()->isBusy());
        QCOMPARE(QString::fromStdString(
                     f->server.lastRequest("POST", QStringLiteral("/request-otp"))->json().dump()),
                 QStringLiteral(R"({"phone":"905550000001"})"));
        QVERIFY(!f->server.lastCode(kAdminPhone).isEmpty());
        const SnackBar last = ScaffoldMessenger::shownForTests().last();
        QCOMPARE(last.text, QStringLiteral("Yeni kod gönderildi"));
        QCOMPARE(last.background, QColor::fromRgba(0xFF10B981));
        // One tick may pass while the answer is awaited, so 59 is accepted next to 60.
        QVERIFY(screen()->secondsLeft() >= 59);
        QVERIFY(resend());
        QVERIFY(!resend()->isEnabled());

        // The code that came with the new request signs in.
        typeDigits(f->server.lastCode(kAdminPhone));
        QTRY_COMPARE(f->location(), QStringLiteral("/admin"));
    }

    // A failed request for a new code must not start another wait: the count stays at 0 and the
    // button can be pressed again right away.
    void failedResendLeavesTheButtonActive() {
        OtpScreen::setCountdownTickForTests(std::chrono::milliseconds(5));
        openFor(kAdminPhone);
        QTRY_VERIFY(resend());
        QTRY_VERIFY_WITH_TIMEOUT(resend()->isEnabled(), 3000);
        f->server.injectFault("POST", QStringLiteral("/request-otp"), Fault::withStatus(500));
        QTest::mouseClick(resend(), Qt::LeftButton);
        QTRY_VERIFY(!screen()->isBusy());
        const SnackBar last = ScaffoldMessenger::shownForTests().last();
        QCOMPARE(last.text, QStringLiteral("Kod gönderilemedi"));
        QCOMPARE(last.background, QColor(0xF4, 0x43, 0x36));
        QCOMPARE(screen()->secondsLeft(), 0);
        QVERIFY(resend());
        QVERIFY(resend()->isEnabled());
    }

    // The sixth digit has started a request whose answer is held for 300 ms. The press on the
    // button falls into that time and must not add a second one.
    void busyVerifyButtonTakesNoPress() {
        openFor(kAdminPhone);
        Fault slow = Fault::withStatus(422, Json::parse(R"({"message":"x"})"));
        slow.delayMs = 300;
        f->server.injectFault("POST", QStringLiteral("/verify-otp"), slow);
        typeDigits(QStringLiteral("999999"));
        QVERIFY(screen()->isBusy());
        QVERIFY(verify()->isBusy());
        QTest::mouseClick(verify(), Qt::LeftButton);
        QTRY_VERIFY(!screen()->isBusy());
        QCOMPARE(verifyRequests(), 1);
    }

    // The delay keeps the request open while the app moves to the phone sign-in. The code is a
    // valid one, so an answer that was still acted on would sign the user in.
    void leavingDuringVerificationDropsTheAnswer() {
        openFor(kAdminPhone);
        Fault slow = Fault::delayed(300);
        f->server.injectFault("POST", QStringLiteral("/verify-otp"), slow);
        typeDigits(QStringLiteral("111111"));
        leaveBeforeTheAnswer(*f, page, QStringLiteral("/verify-otp"),
                             QStringLiteral("/phone-login"));
    }

    void backArrowLeavesTheScreen() {
        openFor(kAdminPhone);
        QTest::mouseClick(find<QToolButton>(page, QStringLiteral("backButton")), Qt::LeftButton);
        QCOMPARE(f->location(), QStringLiteral("/phone-login"));
    }

    // No digit is typed, so the focus moves by Tab alone: five presses reach box 5 and a sixth
    // leaves the row for the verify button.
    void tabRunsDownTheBoxes() {
        openFor(kAdminPhone);
        QTRY_VERIFY(box(0));
        QTRY_VERIFY(box(0)->hasFocus());
        for (int i = 1; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(box(i));
            QVERIFY(box(i)->hasFocus());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(verify()->hasFocus());
    }

    void screenshots_data() { addLanguageRows(); }
    // Runs once per language row. Two digits are too few, so the button brings up the error
    // without a request and the second picture needs no wait.
    void screenshots() {
        QFETCH(QString, language);
        openFor(kAdminPhone, language);
        typeDigits(QStringLiteral("12"));
        AppFixture::screenshot(page, QStringLiteral("otp_%1").arg(language));
        QTest::mouseClick(verify(), Qt::LeftButton);
        QVERIFY(errorBox());
        QVERIFY(!errorBox()->isHidden());
        AppFixture::screenshot(page, QStringLiteral("otp_%1_error").arg(language));
        // The boxes keep left-to-right order and sit inside the column.
        QVERIFY(box(0));
        QVERIFY(box(5));
        // Both positions are mapped to the page, which makes them comparable whatever parents the
        // boxes have.
        QVERIFY(box(0)->mapTo(page, QPoint()).x() < box(5)->mapTo(page, QPoint()).x());
        // A wrapped text needs more height in a narrow box; heightForWidth tells how much, so a
        // smaller box would cut the message off.
        QVERIFY(errorBox()->height() >= errorBox()->heightForWidth(errorBox()->width()));
        QVERIFY(resend());
        QVERIFY(resend()->width() >= resend()->sizeHint().width());
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc include below
// is needed because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestOtpScreen)
#include "tst_otp_screen.moc"

/*
 * Tests the phone and password sign-in from typed input to the landing route, along with
 * validation, remember-me, demo accounts, keyboard use and layout. A test opens the screen on a
 * fresh fixture, fills it and presses the button, then looks at the requests the server recorded,
 * the secure store, the saved preferences, the snack bars and the route. Answers other than the
 * server's normal ones are injected before the button is pressed. Demo accounts come from an
 * environment variable that has to be set before the screen is opened.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

#include <engine/messenger.h>

#include "app_fixture.h"
#include "auth_test_support.h"
#include "await.h"
#include "core/storage/secure_storage.h"
#include "features/auth/presentation/screens/phone_login_screen.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "router/app_router.h"
#include "ui/auth_text_field.h"
#include "ui/busy_button.h"
#include "ui/localization_scope.h"
#include "ui/snack_bar.h"
#include "ui/widgets.h"

using namespace authtest;
using devserver::Fault;

namespace {
// Entries are separated by semicolons and hold role, phone and password separated by bars. Their
// order differs from the order the list must show, and the blank before "admin" has to be
// tolerated by the reader.
const char* kDemoSetting =
    "editor|905550000002|editor123; admin|905550000001|admin123;waiter|905550000003|waiter123;"
    "kitchen|905550000004|kitchen123";

Json answer(const char* text) {
    return Json::parse(text);
}
}  // namespace

class TestPhoneLoginScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;
    // Cleared by Qt when the widget is destroyed, so a test can't go on using a page that a route
    // change has deleted.
    QPointer<QWidget> page;

    // Starts from a new fixture on the sign-in route. Anything planted in the server or the store
    // belongs to that fixture, so tests do their planting after this call; environment settings go
    // before it.
    void open(const QString& language = QStringLiteral("tr")) {
        f = std::make_unique<AppFixture>(language);
        takePage<PhoneLoginScreen>(*f, page, f->go(QStringLiteral("/phone-login")));
    }
    PhoneLoginScreen* screen() const { return qobject_cast<PhoneLoginScreen*>(page.data()); }
    // Returned as the decorated type because the tests also read its prefix, which is kept apart
    // from the text.
    DecoratedLineEdit* phone() const {
        return find<DecoratedLineEdit>(page, QStringLiteral("phoneField"));
    }
    QLineEdit* password() const { return field(page, QStringLiteral("passwordField")); }
    BusyButton* loginButton() const {
        return find<BusyButton>(page, QStringLiteral("loginButton"));
    }
    ErrorBox* errorBox() const { return find<ErrorBox>(page, QStringLiteral("errorBox")); }

    // Returns right after the click without waiting for an answer. Callers can thus check the busy
    // state first and then wait with the QTRY macros.
    void signInWith(const QString& typedPhone, const QString& typedPassword) {
        type(phone(), typedPhone);
        type(password(), typedPassword);
        QTest::mouseClick(loginButton(), Qt::LeftButton);
    }
    // Counts what reached the server, which tells a blocked press from one whose answer merely
    // hasn't come yet.
    int loginRequests() const { return postCount(f->server, QStringLiteral("/login-phone")); }

private Q_SLOTS:
    // The variable belongs to the process, so a value set in the developer's shell would otherwise
    // make the demo box appear in tests that expect none.
    void init() { qunsetenv("DAVAVI_DEMO_ACCOUNTS"); }
    void cleanup() {
        // The fixture is taken down before the variable is cleared, so the screen's surroundings
        // don't change while it exists.
        f.reset();
        qunsetenv("DAVAVI_DEMO_ACCOUNTS");
    }

    // The prefix is shown beside the input and isn't part of its text: the field counts as empty
    // although "+90 " is visible.
    void startsEmptyWithFocusInThePhoneField() {
        open();
        QVERIFY(phone());
        QVERIFY(phone()->text().isEmpty());
        QVERIFY(password());
        QVERIFY(password()->text().isEmpty());
        QCOMPARE(password()->echoMode(), QLineEdit::Password);
        QVERIFY(find<QCheckBox>(page, QStringLiteral("rememberCheckBox"))->isChecked());
        QVERIFY(errorBox());
        QVERIFY(errorBox()->isHidden());
        QTRY_VERIFY(phone());
        QTRY_VERIFY(phone()->hasFocus());
        QCOMPARE(phone()->prefixText(), QStringLiteral("+90 "));
        QVERIFY(find<QLabel>(phone(), QStringLiteral("prefixLabel"))->isVisible());
        QCOMPARE(find<QLabel>(page, QStringLiteral("titleLabel"))->text(),
                 QStringLiteral("RO Zedo"));
        QCOMPARE(find<QLabel>(page, QStringLiteral("subtitleLabel"))->text(),
                 QStringLiteral("Personel Girişi"));
    }

    void thePrefixReadsTheSameInARightToLeftWindow() {
        // "+90 " before the digits, in that order, also where the window reads right to left.
        auto prefix = [this](const QString& language) {
            // The old fixture is destroyed first. Assigning a new one in open() would build it
            // while the old one still existed.
            f.reset();
            open(language);
            return find<QLabel>(phone(), QStringLiteral("prefixLabel"));
        };
        // The picture is copied into a QImage at once, because the next call of the lambda
        // destroys the label it was taken from.
        const QImage leftToRight = prefix(QStringLiteral("tr"))->grab().toImage();
        QLabel* inArabic = prefix(QStringLiteral("ar"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(inArabic->text(), QStringLiteral("+90 "));
        // Equal text doesn't prove equal display, since a right-to-left layout could move the plus
        // sign to the other end. Comparing the pixels does.
        QCOMPARE(inArabic->grab().toImage(), leftToRight);
    }

    // The former address leads to the same screen, and the router reports the new location rather
    // than the one that was asked for.
    void theOldPathOpensTheSignIn() {
        f = std::make_unique<AppFixture>();
        QVERIFY(qobject_cast<PhoneLoginScreen*>(f->go(QStringLiteral("/login"))));
        QCOMPARE(f->location(), QStringLiteral("/phone-login"));
    }

    void emptyFieldsShowTheirMessagesAndSendNothing() {
        open();
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        QCOMPARE(fieldError(page, QStringLiteral("phoneField")), l10n()->enterPhoneNumber());
        QCOMPARE(fieldError(page, QStringLiteral("passwordField")), l10n()->enterPassword());
        // The "signing in" bar appears even though validation stops the attempt, so it is shown
        // without regard to the outcome of validation. It is the one bar expected here.
        const QList<SnackBar>& bars = ScaffoldMessenger::shownForTests();
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first().text, QStringLiteral("Giriş yapılıyor..."));
        QCOMPARE(bars.first().durationMs, 1000);
        // Leaves time for a request sent by mistake to arrive before the count is read.
        QTest::qWait(50);
        QCOMPARE(loginRequests(), 0);
        QVERIFY(!screen()->isBusy());
    }

    // The rows sit on both sides of the limits: nine digits fail and ten pass, five password
    // characters fail and six pass. An empty message column means that the field must show no
    // error.
    void validation_data() {
        QTest::addColumn<QString>("typedPhone");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<QString>("phoneMessage");
        QTest::addColumn<QString>("passwordMessage");
        QTest::addColumn<bool>("sent");
        QTest::newRow("nine digits") << "555000000"
                                     << "admin123"
                                     << "Geçerli bir telefon numarası giriniz"
                                     << "" << false;
        QTest::newRow("five characters") << "5550000001"
                                         << "abcde"
                                         << ""
                                         << "Şifre en az 6 karakter olmalıdır" << false;
        QTest::newRow("six characters pass") << "5550000001"
                                             << "abcdef"
                                             << ""
                                             << "" << true;
        // A ten-digit number needn't start with 5 to be valid; what is checked is the length.
        QTest::newRow("ten digits pass") << "4441234567"
                                         << "abcdef"
                                         << ""
                                         << "" << true;
    }
    void validation() {
        QFETCH(QString, typedPhone);
        QFETCH(QString, typedPassword);
        QFETCH(QString, phoneMessage);
        QFETCH(QString, passwordMessage);
        QFETCH(bool, sent);
        open();
        signInWith(typedPhone, typedPassword);
        QCOMPARE(fieldError(page, QStringLiteral("phoneField")), phoneMessage);
        QCOMPARE(fieldError(page, QStringLiteral("passwordField")), passwordMessage);
        if (sent)
            QTRY_COMPARE(loginRequests(), 1);
        else
            QCOMPARE(loginRequests(), 0);
        // Waits for the attempt to finish, so that the fixture isn't taken down in the middle of a
        // request.
        QTRY_VERIFY(!screen()->isBusy());
    }

    // Two steps are covered: what the field accepts while typing and what is then sent. The 90 is
    // put in front only in the rows where the field holds ten digits starting with 5.
    void phoneIsNormalised_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("inField");
        QTest::addColumn<QString>("sent");
        QTest::newRow("ten digits starting with 5") << "5550000001"
                                                    << "5550000001"
                                                    << "905550000001";
        // Eleven digits are sent unchanged; the leading 0 is neither removed nor replaced by 90.
        QTest::newRow("eleven digits with a leading 0") << "05550000001"
                                                        << "05550000001"
                                                        << "05550000001";
        QTest::newRow("ten digits starting with 4") << "4441234567"
                                                    << "4441234567"
                                                    << "4441234567";
        // Dropping the blanks and letters leaves 555, 000, 00 and 01, which is 5550000001. That
        // has ten digits and starts with 5, so it goes out with 90 in front.
        QTest::newRow("letters and blanks are not taken") << "555 000 ab00 01"
                                                          << "5550000001"
                                                          << "905550000001";
        // The typed number has twelve digits and the field stops at eleven, so the final 1 is
        // lost. What remains is sent as it is.
        QTest::newRow("no more than eleven digits") << "905550000001"
                                                    << "90555000000"
                                                    << "90555000000";
    }
    void phoneIsNormalised() {
        QFETCH(QString, typed);
        QFETCH(QString, inField);
        QFETCH(QString, sent);
        open();
        // A wrong password keeps the app on this screen, while the request still carries the
        // normalised phone.
        signInWith(typed, QStringLiteral("wrong-password"));
        QVERIFY(phone());
        QCOMPARE(phone()->text(), inField);
        QTRY_COMPARE(loginRequests(), 1);
        const Json body = f->server.lastRequest("POST", QStringLiteral("/login-phone"))->json();
        // Compared as text, so the body must hold these two keys and no others, with phone first.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"phone":"%1","password":"wrong-password"})").arg(sent));
        // Calls the formatter directly with the field's content and ties its result to the number
        // that was really sent.
        QCOMPARE(PhoneLoginScreen::_formatPhoneNumber(inField), sent);
    }

    // The complete path with an account the server already knows: request, token, remembered
    // phone, landing route and log.
    void seededAdminSignsIn() {
        DebugConsole console;
        open();
        signInWith(QStringLiteral("5550000001"), QStringLiteral("admin123"));
        QTRY_COMPARE(f->location(), QStringLiteral("/admin"));

        const QString token = f->secureStore.values.value(QStringLiteral("auth_token"));
        // The token is looked up on the server, which proves that it was issued to user 1 and
        // stored unchanged.
        QCOMPARE(f->server.store().userForToken(token), qint64(1));
        // The phone is remembered as it stands in the field, without the 90 that was added for the
        // request.
        QCOMPARE(savedString(QStringLiteral("saved_phone")),
                 std::optional<QString>(QStringLiteral("5550000001")));
        QCOMPARE(savedBool(QStringLiteral("remember_me")), std::optional<bool>(true));
        // The password is never stored anywhere.
        QVERIFY(!QFile(SharedPreferences::filePath()).exists() ||
                !QFile(SharedPreferences::filePath()).open(QIODevice::ReadOnly) ||
                !QFile(SharedPreferences::filePath()).readAll().contains("admin123"));
        for (const QString& v : f->secureStore.values)
            QVERIFY(!v.contains(QStringLiteral("admin123")));

        // The desktop has no push token: nothing goes to the backend, one line says why.
        QVERIFY(f->server.requests("POST", QStringLiteral("/fcm-token")).isEmpty());
        QVERIFY(console.contains(QStringLiteral("⚠️ FCM token not available: ")));

        // The log is expected to name the phone, the status and the role, while the password and
        // the token must stay out of it.
        QVERIFY(console.contains(QStringLiteral("905550000001")));
        QVERIFY(console.contains(QStringLiteral("200")));
        QVERIFY(console.contains(QStringLiteral("admin")));
        QVERIFY(!console.contains(QStringLiteral("admin123")));
        QVERIFY(!console.contains(token));
        QVERIFY(!console.contains(QStringLiteral("Login successful")));
    }

    // The role is matched exactly, so "Admin" isn't "admin". Anything outside the four known
    // words, a missing role and a role that isn't text all land on the root path. The code screen
    // differs here: there a missing or non-text role makes the verification fail.
    void landingFollowsTheRole_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("path");
        QTest::newRow("editor") << R"({"role":"editor"})"
                                << "/editor";
        QTest::newRow("waiter") << R"({"role":"waiter"})"
                                << "/waiter";
        QTest::newRow("kitchen") << R"({"role":"kitchen"})"
                                 << "/kitchen";
        QTest::newRow("admin") << R"({"role":"admin"})"
                               << "/admin";
        QTest::newRow("capitals are another word") << R"({"role":"Admin"})"
                                                   << "/";
        QTest::newRow("unknown word") << R"({"role":"manager"})"
                                      << "/";
        QTest::newRow("no role") << R"({"id":1})"
                                 << "/";
        QTest::newRow("role not a text") << R"({"role":3})"
                                         << "/";
    }
    void landingFollowsTheRole() {
        QFETCH(QString, user);
        QFETCH(QString, path);
        open();
        // A token the backend knows, so the home screen that opens can use it.
        const QString token = f->server.store().issueToken(1);
        Json body = Json::object();
        body["token"] = token.toStdString();
        body["user"] = Json::parse(user.toStdString());
        // The injected answer replaces the server's own check, which is why any password long
        // enough to pass validation will do below.
        f->server.injectFault("POST", QStringLiteral("/login-phone"), Fault::withStatus(200, body));
        signInWith(QStringLiteral("5550000001"), QStringLiteral("whatever"));
        QTRY_COMPARE(f->location(), path);
        QCOMPARE(f->secureStore.values.value(QStringLiteral("auth_token")), token);
    }

    // A 201 is treated neither as success nor as an error. Although the body holds a token and a
    // role, nothing is stored, no message appears and the button is ready again.
    void anotherSuccessStatusEndsQuietly() {
        open();
        f->server.injectFault(
            "POST", QStringLiteral("/login-phone"),
            Fault::withStatus(201, answer(R"({"token":"tok-201","user":{"role":"admin"}})")));
        signInWith(QStringLiteral("5550000001"), QStringLiteral("admin123"));
        QTRY_COMPARE(loginRequests(), 1);
        QTRY_VERIFY(!screen()->isBusy());
        // The busy state has ended, but a late route change or write would still need a moment to
        // show.
        QTest::qWait(50);
        QCOMPARE(f->location(), QStringLiteral("/phone-login"));
        QVERIFY(errorBox());
        QVERIFY(errorBox()->isHidden());
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("auth_token")));
        // An absent preference comes back as an empty optional, so this means that remember_me was
        // not written at all, which is different from a stored false.
        QVERIFY(!savedBool(QStringLiteral("remember_me")));
        QCOMPARE(snackTexts(), QStringList{l10n()->loggingIn()});
        QVERIFY(loginButton());
        QCOMPARE(loginButton()->text(), l10n()->login());
    }

    void wrongPasswordShowsTheConnectionError() {
        DebugConsole console;
        open();
        signInWith(QStringLiteral("5550000001"), QStringLiteral("not-the-password"));
        QTRY_VERIFY(errorBox());
        QTRY_VERIFY(!errorBox()->isHidden());
        // The server's own sentence and the status are wrapped into the translated connection
        // message, here with 401 at the end.
        QCOMPARE(errorBox()->message(), l10n()->connectionErrorMsg(QStringLiteral(
                                            "Invalid phone number or password. (durum 401)")));
        QVERIFY(!screen()->isBusy());
        QVERIFY(phone());
        QCOMPARE(phone()->text(), QStringLiteral("5550000001"));
        QVERIFY(password());
        QCOMPARE(password()->text(), QStringLiteral("not-the-password"));
        QCOMPARE(f->location(), QStringLiteral("/phone-login"));
        QVERIFY(!console.contains(QStringLiteral("not-the-password")));
        // The server's sentence is meant for the user on the screen and must not be copied into
        // the log.
        QVERIFY(!console.contains(QStringLiteral("Invalid phone number or password.")));
    }

    void droppedConnectionShowsTheConnectionError() {
        open();
        f->server.injectFault("POST", QStringLiteral("/login-phone"), Fault::droppedConnection());
        signInWith(QStringLiteral("5550000001"), QStringLiteral("admin123"));
        QTRY_VERIFY(errorBox());
        QTRY_VERIFY(!errorBox()->isHidden());
        // Just the translated beginning is compared, because the rest describes the transport
        // error and its wording isn't fixed here.
        QVERIFY(errorBox()->message().startsWith(QStringLiteral("Bağlantı hatası: ")));
        QVERIFY(!screen()->isBusy());
    }

    // The token is a number instead of text. This counts as a failed sign-in, not as a connection
    // error, and the message has to mention the token.
    void answerWithoutTokenFailsTheSignIn() {
        open();
        f->server.injectFault(
            "POST", QStringLiteral("/login-phone"),
            Fault::withStatus(200, answer(R"({"token":42,"user":{"role":"admin"}})")));
        signInWith(QStringLiteral("5550000001"), QStringLiteral("admin123"));
        QTRY_VERIFY(errorBox());
        QTRY_VERIFY(!errorBox()->isHidden());
        QVERIFY(errorBox()->message().startsWith(QStringLiteral("Giriş başarısız: ")));
        QVERIFY(errorBox()->message().contains(QStringLiteral("token")));
        QVERIFY(!screen()->isBusy());
        QCOMPARE(f->location(), QStringLiteral("/phone-login"));
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("auth_token")));
    }

    void failedTokenStoreFailsTheSignInAfterRememberMe() {
        open();
        // Reading works (the request goes out), writing the token fails.
        engine::Messenger::instance().setMethodCallHandler(
            QString::fromLatin1(SecureStorage::channel),
            [](QString method, QVariant) -> QCoro::Task<QVariant> {
                // A throw inside this coroutine doesn't leave the call itself; it is kept in the
                // task and surfaces where the screen's code awaits the result. Methods other than
                // "write" answer with an empty value.
                if (method == QLatin1String("write"))
                    throw engine::ChannelError(QStringLiteral("keyring"),
                                               QStringLiteral("the keyring is locked"));
                co_return QVariant();
            });
        signInWith(QStringLiteral("5550000001"), QStringLiteral("admin123"));
        QTRY_VERIFY(errorBox());
        QTRY_VERIFY(!errorBox()->isHidden());
        QVERIFY(errorBox()->message().startsWith(QStringLiteral("Giriş başarısız: ")));
        QVERIFY(errorBox()->message().contains(QStringLiteral("the keyring is locked")));
        QCOMPARE(f->location(), QStringLiteral("/phone-login"));
        // The phone was saved although the sign-in failed, which shows that remember-me is written
        // before the token.
        QCOMPARE(savedString(QStringLiteral("saved_phone")),
                 std::optional<QString>(QStringLiteral("5550000001")));
        QVERIFY(!screen()->isBusy());
    }

    void rememberMeOffForgetsThePhone() {
        open();
        QTRY_VERIFY(SharedPreferences::instanceNow());
        // An older phone is stored first. Without it, the empty value checked later would prove
        // nothing about removal.
        testing::await(SharedPreferences::instanceNow()->setString(QStringLiteral("saved_phone"),
                                                                   QStringLiteral("5559999999")));
        auto* remember = find<QCheckBox>(page, QStringLiteral("rememberCheckBox"));
        // Clicks 8 pixels from the left edge at mid height, which is the check mark itself and not
        // the text beside it.
        QTest::mouseClick(remember, Qt::LeftButton, {}, QPoint(8, remember->height() / 2));
        QVERIFY(!screen()->rememberMe());
        signInWith(QStringLiteral("5550000003"), QStringLiteral("waiter123"));
        QTRY_COMPARE(f->location(), QStringLiteral("/waiter"));
        QVERIFY(!savedString(QStringLiteral("saved_phone")));
        // Switching remember-me off removes the phone but stores the flag as false.
        QCOMPARE(savedBool(QStringLiteral("remember_me")), std::optional<bool>(false));

        // Nothing is read back: a new sign-in screen starts empty with remember-me on.
        page = f->go(QStringLiteral("/phone-login"));
        QVERIFY(phone());
        QVERIFY(phone()->text().isEmpty());
        QVERIFY(find<QCheckBox>(page, QStringLiteral("rememberCheckBox"))->isChecked());
    }

    // The label belongs to the check box, so a click on it counts as well: the first one switches
    // the flag off and the second switches it on again.
    void rememberTextFlipsTheFlag() {
        open();
        auto* remember = find<QCheckBox>(page, QStringLiteral("rememberCheckBox"));
        QCOMPARE(remember->text(), QStringLiteral("Beni Hatırla"));
        // A click on the text, well to the end of the box.
        QTest::mouseClick(remember, Qt::LeftButton, {},
                          QPoint(remember->width() / 2, remember->height() / 2));
        QVERIFY(!screen()->rememberMe());
        QTest::mouseClick(remember, Qt::LeftButton, {},
                          QPoint(remember->width() / 2, remember->height() / 2));
        QVERIFY(screen()->rememberMe());
    }

    // The error is cleared by an attempt that gets past validation, not by any press of the
    // button. The first half provokes the error, the second shows both cases.
    void aValidAttemptClearsTheErrorBox() {
        open();
        signInWith(QStringLiteral("5550000001"), QStringLiteral("not-the-password"));
        QTRY_VERIFY(errorBox());
        QTRY_VERIFY(!errorBox()->isHidden());
        // An attempt that fails validation keeps the box.
        QVERIFY(password());
        // An empty password is the simplest way to make the next attempt fail validation.
        password()->clear();
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        QVERIFY(errorBox());
        QVERIFY(!errorBox()->isHidden());
        // One that passes clears it while its request runs.
        f->server.injectFault("POST", QStringLiteral("/login-phone"), Fault::delayed(400));
        type(password(), QStringLiteral("admin123"));
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        QVERIFY(errorBox());
        // The request is held for 400 ms, so the box must already be hidden while the answer is
        // still on its way.
        QVERIFY(errorBox()->isHidden());
        QVERIFY(screen()->isBusy());
        QTRY_COMPARE(f->location(), QStringLiteral("/admin"));
    }

    // While a request runs, neither a click nor Return in the password field may start another
    // one.
    void busyButtonTakesNoSecondPress() {
        open();
        f->server.injectFault("POST", QStringLiteral("/login-phone"), Fault::delayed(400));
        signInWith(QStringLiteral("5550000001"), QStringLiteral("not-the-password"));
        QVERIFY(screen()->isBusy());
        QVERIFY(loginButton());
        QVERIFY(loginButton()->isBusy());
        QVERIFY(loginButton()->text().isEmpty());  // the progress circle stands in its place
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        QTest::keyClick(password(), Qt::Key_Return);
        QTRY_VERIFY(!screen()->isBusy());
        // Counted after the busy state has ended, when a second request would have had time to
        // arrive. The button then shows its text again.
        QCOMPARE(loginRequests(), 1);
        QVERIFY(loginButton());
        QCOMPARE(loginButton()->text(), l10n()->login());
    }

    // The answer held back is a success with a token and a role, so a screen that still acted on
    // it would leave visible traces: a stored token or a jump to the admin route.
    void leavingDuringTheRequestDropsTheAnswer() {
        open();
        Fault slow =
            Fault::withStatus(200, answer(R"({"token":"tok-late","user":{"role":"admin"}})"));
        // Status and delay are combined in one fault: the body is set on creation and the waiting
        // time is added here.
        slow.delayMs = 300;
        f->server.injectFault("POST", QStringLiteral("/login-phone"), slow);
        signInWith(QStringLiteral("5550000001"), QStringLiteral("admin123"));
        // Makes sure that the request is really running before the screen is left; otherwise the
        // test would prove nothing.
        QVERIFY(screen()->isBusy());
        leaveBeforeTheAnswer(*f, page, QStringLiteral("/login-phone"), QStringLiteral("/register"));
    }

    // The Tab order is phone, password, eye button, remember-me, sign-in button and register link.
    // Moving through it must not send anything, and Return in the password field finally does.
    void keyboardRunsTheForm() {
        open();
        QTRY_VERIFY(phone());
        QTRY_VERIFY(phone()->hasFocus());
        QTest::keyClicks(phone(), QStringLiteral("5550000004"));
        QTest::keyClick(phone(), Qt::Key_Tab);
        QVERIFY(password());
        QVERIFY(password()->hasFocus());
        QTest::keyClicks(password(), QStringLiteral("kitchen123"));
        QTest::keyClick(password(), Qt::Key_Tab);
        QVERIFY(find<QToolButton>(page, QStringLiteral("passwordVisibilityButton"))->hasFocus());
        // From here on the key goes to whatever has the focus, as it would for a user, so a wrong
        // stop shows up in the next check.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(find<QCheckBox>(page, QStringLiteral("rememberCheckBox"))->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(loginButton());
        QVERIFY(loginButton()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(find<QPushButton>(page, QStringLiteral("registerLinkButton"))->hasFocus());
        // Enter in the password field signs in.
        QVERIFY(password());
        // The focus has moved on to the register link and has to be brought back before Return is
        // tried.
        password()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(password(), Qt::Key_Return);
        QTRY_COMPARE(f->location(), QStringLiteral("/kitchen"));
    }

    // Return in the phone field acts like Tab: it leads to the password instead of submitting a
    // half-filled form.
    void enterInThePhoneFieldMovesOn() {
        open();
        QTest::keyClicks(phone(), QStringLiteral("5550000004"));
        QTest::keyClick(phone(), Qt::Key_Return);
        QVERIFY(password());
        QVERIFY(password()->hasFocus());
        QCOMPARE(loginRequests(), 0);
    }

    // The button toggles between hidden and readable text, so a second press must restore the
    // password mode.
    void eyeButtonShowsThePassword() {
        open();
        type(password(), QStringLiteral("secret1"));
        auto* eye = find<QToolButton>(page, QStringLiteral("passwordVisibilityButton"));
        QVERIFY(eye->isVisible());
        QTest::mouseClick(eye, Qt::LeftButton);
        QVERIFY(password());
        QCOMPARE(password()->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(password()->echoMode(), QLineEdit::Password);
    }

    // Both the route and the widget tree are checked, so a changed address without the sign-up
    // screen behind it would fail.
    void registerLinkOpensTheSignUp() {
        open();
        auto* link = find<QPushButton>(page, QStringLiteral("registerLinkButton"));
        QCOMPARE(link->text(), QStringLiteral("Kayıt Olun"));
        QCOMPARE(find<QLabel>(page, QStringLiteral("noAccountLabel"))->text(),
                 QStringLiteral("Hesabınız yok mu? "));
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(f->location(), QStringLiteral("/register"));
        QVERIFY(f->root()->findChild<QWidget*>(QStringLiteral("registerScreen")));
    }

    // The plain findChild is used because a null result is exactly what is expected here.
    void demoBoxIsHiddenWithoutAccounts() {
        open();
        QVERIFY(!page->findChild<QWidget*>(QStringLiteral("demoBox")));
        QVERIFY(!page->findChild<QComboBox*>(QStringLiteral("demoAccountCombo")));
    }

    // The list has its own fixed order of admin, waiter, kitchen and editor, whatever the order in
    // the setting. Nothing is selected at first, so index -1 makes the placeholder text visible.
    void demoAccountsAreListedInRoleOrder() {
        qputenv("DAVAVI_DEMO_ACCOUNTS", kDemoSetting);
        open();
        auto* combo = find<QComboBox>(page, QStringLiteral("demoAccountCombo"));
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->placeholderText(), QStringLiteral("Kullanıcı Seç"));
        QCOMPARE(combo->itemText(0), QStringLiteral("👑 Admin - 905550000001"));
        QCOMPARE(combo->itemText(1), QStringLiteral("🍽️ Garson - 905550000003"));
        QCOMPARE(combo->itemText(2), QStringLiteral("👨🍳 Mutfak - 905550000004"));
        QCOMPARE(combo->itemText(3), QStringLiteral("✏️ Editör - 905550000002"));
        QCOMPARE(find<QLabel>(page, QStringLiteral("demoTitleLabel"))->text(),
                 QStringLiteral("Demo Giriş"));
    }

    // The steps column is the number of presses of the Down key. The list starts at -1, so two
    // presses end on index 1, the waiter, and four on index 3, the editor.
    void choosingADemoAccountFillsTheFields_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::newRow("waiter") << "tr" << 2 << "5550000003"
                                << "waiter123"
                                << "Garson bilgileri dolduruldu";
        QTest::newRow("editor in Turkish") << "tr" << 4 << "5550000002"
                                           << "editor123"
                                           << "Editör bilgileri dolduruldu";
        QTest::newRow("editor in English") << "en" << 4 << "5550000002"
                                           << "editor123"
                                           << "Editor credentials filled";
        // The sentence follows the app language, but the role word for the kitchen doesn't, in
        // contrast to the editor's in the row above.
        QTest::newRow("kitchen word stays Turkish") << "en" << 3 << "5550000004"
                                                    << "kitchen123"
                                                    << "Mutfak credentials filled";
    }
    void choosingADemoAccountFillsTheFields() {
        QFETCH(QString, language);
        QFETCH(int, steps);
        QFETCH(QString, phone);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        qputenv("DAVAVI_DEMO_ACCOUNTS", kDemoSetting);
        open(language);
        auto* combo = find<QComboBox>(page, QStringLiteral("demoAccountCombo"));
        combo->setFocus(Qt::TabFocusReason);
        // Each press moves the selection by one and fills the fields again, so what counts below
        // is the account reached last.
        for (int i = 0; i < steps; ++i) QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentIndex(), steps - 1);
        // The fetched columns are called phone and password too and hide the methods of the same
        // name, hence the explicit this.
        QVERIFY(this->phone());
        // The setting holds 905550000003 for the waiter while the field must show 5550000003: the
        // 90 is dropped because the prefix already displays it.
        QCOMPARE(this->phone()->text(), phone);
        QVERIFY(this->password());
        QCOMPARE(this->password()->text(), password);
        const SnackBar last = ScaffoldMessenger::shownForTests().last();
        QCOMPARE(last.text, confirmation);
        QCOMPARE(last.background, QColor::fromRgba(0xFF10B981));
        QCOMPARE(last.durationMs, 1000);
        QCOMPARE(loginRequests(), 0);  // choosing does not sign in
    }

    // One press of Down selects index 0, the admin. The field drops the 90 from the account's
    // phone and the request must have it again.
    void demoAccountSignsInWithTheButton() {
        qputenv("DAVAVI_DEMO_ACCOUNTS", kDemoSetting);
        open();
        auto* combo = find<QComboBox>(page, QStringLiteral("demoAccountCombo"));
        combo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        QTRY_COMPARE(f->location(), QStringLiteral("/admin"));
        QCOMPARE(
            QString::fromStdString(f->server.lastRequest("POST", QStringLiteral("/login-phone"))
                                       ->json()["phone"]
                                       .get<std::string>()),
            QStringLiteral("905550000001"));
    }

    // Messages already on the screen have to change with the language, without another press of
    // the button.
    void languageChangeRetranslatesShownMessages() {
        open();
        QTest::mouseClick(loginButton(), Qt::LeftButton);
        QCOMPARE(fieldError(page, QStringLiteral("phoneField")),
                 QStringLiteral("Telefon numarası giriniz"));
        LocalizationScope::setLocale(QStringLiteral("en"));
        // The new texts arrive through the event loop, so the first check retries. Once it has
        // passed, the other texts are compared directly.
        QTRY_COMPARE(fieldError(page, QStringLiteral("phoneField")),
                     QStringLiteral("Enter phone number"));
        QVERIFY(loginButton());
        QCOMPARE(loginButton()->text(), QStringLiteral("Login"));
        QCOMPARE(find<QLabel>(page, QStringLiteral("titleLabel"))->text(),
                 QStringLiteral("QR Menu"));
    }

    void screenshots_data() { addLanguageRows(); }
    // Takes three pictures per language: the untouched form, the validation messages and the error
    // box. Six digits and a three-letter password are both too short, so the second picture needs
    // no request.
    void screenshots() {
        QFETCH(QString, language);
        qputenv("DAVAVI_DEMO_ACCOUNTS", kDemoSetting);
        open(language);
        AppFixture::screenshot(page, QStringLiteral("phone_login_%1").arg(language));
        signInWith(QStringLiteral("555000"), QStringLiteral("abc"));
        AppFixture::screenshot(page, QStringLiteral("phone_login_%1_validation").arg(language));
        QVERIFY(phone());
        // The fields are emptied before the next attempt, which has to pass validation to reach
        // the server and bring back the error.
        phone()->clear();
        QVERIFY(password());
        password()->clear();
        signInWith(QStringLiteral("5550000001"), QStringLiteral("not-the-password"));
        QTRY_VERIFY(errorBox());
        QTRY_VERIFY(!errorBox()->isHidden());
        AppFixture::screenshot(page, QStringLiteral("phone_login_%1_error").arg(language));
        // Laid out as a centred card no wider than 400 pixels, nothing cut off.
        auto* card = find<QWidget>(page, QStringLiteral("loginCard"));
        QVERIFY(card->width() <= 400);
        auto* viewport = find<QScrollArea>(page, QStringLiteral("phoneLoginScroll"))->viewport();
        // The centre of the card is mapped to the visible part of the scroll area so that both are
        // measured from the same origin. Two pixels of difference are allowed for rounding.
        const QPoint cardCentre = card->mapTo(viewport, card->rect().center());
        QVERIFY(qAbs(cardCentre.x() - viewport->width() / 2) <= 2);
        // The box has just been shown: its layout settles on the next passes of the loop.
        QTRY_VERIFY(errorBox());
        QTRY_VERIFY(errorBox()->width() > 300);
        QTRY_VERIFY(errorBox()->findChild<QLabel*>(QStringLiteral("errorText")));
        // The label must be at least as high as its wrapped text needs at the present width,
        // otherwise the last lines would be cut off.
        QTRY_VERIFY(errorBox()->findChild<QLabel*>(QStringLiteral("errorText"))->height() >=
                    errorBox()
                        ->findChild<QLabel*>(QStringLiteral("errorText"))
                        ->heightForWidth(
                            errorBox()->findChild<QLabel*>(QStringLiteral("errorText"))->width()));
        // Of the languages tested, Arabic is the one that must turn the page from right to left.
        QCOMPARE(page->layoutDirection(),
                 language == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    }
};

// Generates main() and runs the private slots in the order of their declaration, with init and
// cleanup around each one. Slots ending in _data supply the rows for the test of the same name.
QTEST_MAIN(TestPhoneLoginScreen)
#include "tst_phone_login_screen.moc"

/*
 * Drives the sign-up form with simulated typing, clicks and key presses against the fixture's
 * development server, then checks what the user sees, what reached the server and where the router
 * ended up. Each test calls open() before it touches the page, because open() builds the fixture
 * and the page that the lookup helpers read. Most tests then fill the fields, submit, and wait for
 * an outcome such as a request count, a snack bar or a new location. Faults are injected after
 * open() and before the submit, since the server belongs to the fixture.
 */
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "app_fixture.h"
#include "auth_test_support.h"
#include "features/auth/presentation/screens/register_screen.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "router/app_router.h"
#include "ui/busy_button.h"
#include "ui/localization_scope.h"
#include "ui/snack_bar.h"

using namespace authtest;
using devserver::Fault;

namespace {
// Builds the body of a successful sign-up answer around a fixed user, leaving role and token to
// the caller. A plain sign-up in these tests lands on /admin, so the other roles need an answer
// made by hand.
Json signedUpAs(const char* role, const QString& token) {
    Json body = Json::parse(R"({"message":"ok","user":{"id":9,"name":"Ayşe","email":"a@b.test"}})");
    body["token"] = token.toStdString();
    body["user"]["role"] = role;
    return body;
}
}  // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table first, and its
// partner then runs once per row with QFETCH reading the columns by name.
class TestRegisterScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;
    // A QPointer turns null when its widget is destroyed, so a page removed by navigation leaves
    // no dangling pointer here.
    QPointer<QWidget> page;

    // Turkish is the default, which is why many tests can compare literal Turkish texts. Calling
    // this again replaces the fixture, and with it the server and its recorded requests.
    void open(const QString& language = QStringLiteral("tr")) {
        f = std::make_unique<AppFixture>(language);
        takePage<RegisterScreen>(*f, page, f->go(QStringLiteral("/register")));
    }
    RegisterScreen* screen() const { return qobject_cast<RegisterScreen*>(page.data()); }
    QLineEdit* edit(const char* name) const { return field(page, QString::fromLatin1(name)); }
    BusyButton* button() const { return find<BusyButton>(page, QStringLiteral("registerButton")); }
    int registerRequests() const { return postCount(f->server, QStringLiteral("/register")); }
    // Dereferences the last recorded request at once, so call it only after a wait has shown that
    // a POST to /register arrived.
    Json lastBody() const {
        return f->server.lastRequest("POST", QStringLiteral("/register"))->json();
    }

    void fill(const QString& restaurant, const QString& name, const QString& phone,
              const QString& password) {
        type(edit("restaurantNameField"), restaurant);
        type(edit("nameField"), name);
        type(edit("phoneField"), phone);
        type(edit("passwordField"), password);
    }

private Q_SLOTS:
    // Runs after every test and every data row, also after a failed one. Dropping the fixture here
    // means the old one is gone before the next open() constructs its own; plain reassignment
    // would build the new one first.
    void cleanup() { f.reset(); }

    void opensWithFocusInTheFirstField() {
        open();
        QTRY_VERIFY(edit("restaurantNameField"));
        // Focus arrives through the event loop once the window is active, so it is polled instead
        // of checked once.
        QTRY_VERIFY(edit("restaurantNameField")->hasFocus());
        QCOMPARE(find<QLabel>(page, QStringLiteral("titleLabel"))->text(),
                 QStringLiteral("Kayıt Ol"));
        QVERIFY(edit("phoneField"));
        QCOMPARE(edit("phoneField")->placeholderText(), QStringLiteral("5XX XXX XX XX"));
        QVERIFY(edit("passwordField"));
        QCOMPARE(edit("passwordField")->echoMode(), QLineEdit::Password);
        QVERIFY(button());
        QCOMPARE(button()->text(), QStringLiteral("Kayıt Olun"));
    }

    void emptyFormShowsEveryMessage() {
        open();
        // The messages are compared straight after the click without waiting, so validation has to
        // finish inside the click handler.
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(fieldError(page, QStringLiteral("restaurantNameField")),
                 QStringLiteral("Restoran adı gerekli"));
        QCOMPARE(fieldError(page, QStringLiteral("nameField")), QStringLiteral("İsim gerekli"));
        QCOMPARE(fieldError(page, QStringLiteral("phoneField")),
                 QStringLiteral("Telefon numarası gerekli"));
        QCOMPARE(fieldError(page, QStringLiteral("passwordField")),
                 QStringLiteral("Şifre gerekli"));
        // Runs the event loop briefly so that a request sent by mistake has time to be counted;
        // without the wait, a count of 0 would prove little.
        QTest::qWait(50);
        QCOMPARE(registerRequests(), 0);
    }

    // Both values fall just short: the phone holds nine digits (555123456) and the password five
    // characters. The filled name must stay without an error, which shows that fields are judged
    // one by one.
    void shortPhoneAndPassword() {
        open();
        fill(QStringLiteral("Lezzet"), QStringLiteral("Ayşe"), QStringLiteral("555 123 45 6"),
             QStringLiteral("12345"));
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(fieldError(page, QStringLiteral("phoneField")), l10n()->validPhoneNumber());
        QCOMPARE(fieldError(page, QStringLiteral("passwordField")), l10n()->passwordMinLength());
        QCOMPARE(fieldError(page, QStringLiteral("nameField")), QString());
        QTest::qWait(50);
        QCOMPARE(registerRequests(), 0);
    }

    // Only digits survive, and 90 is put in front just when ten digits starting with 5 remain.
    // "(555) 123-45-67" becomes 5551234567 and is sent as 905551234567, while "0555 123 45 67"
    // already has eleven digits and keeps its leading 0.
    void phoneIsNormalised_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("blanks and a leading 0") << "0555 123 45 67"
                                                << "05551234567";
        QTest::newRow("ten digits starting with 5") << "555 123 45 67"
                                                    << "905551234567";
        QTest::newRow("dashes and brackets") << "(555) 123-45-67"
                                             << "905551234567";
        QTest::newRow("with the country code") << "+90 555 123 45 67"
                                               << "905551234567";
    }
    void phoneIsNormalised() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        open();
        fill(QStringLiteral("Lezzet"), QStringLiteral("Ayşe"), typed, QStringLiteral("secret1"));
        QTest::mouseClick(button(), Qt::LeftButton);
        // Waits for the request before lastBody() reads it.
        QTRY_COMPARE(registerRequests(), 1);
        QCOMPARE(QString::fromStdString(lastBody()["phone"].get<std::string>()), sent);
    }

    void signUpSendsTheFormAndLands() {
        // Created before open() so that it exists during the whole sign-up; the last checks search
        // it for the password and the token.
        DebugConsole console;
        open();
        fill(QStringLiteral("  Lezzet Durağı  "), QStringLiteral("  Ayşe Kaya "),
             QStringLiteral("0555 123 45 67"), QStringLiteral(" pass 12 "));
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(f->location(), QStringLiteral("/admin"));
        // Compares the whole dumped body, so key order counts as well as values. Restaurant and
        // person names lose their outer blanks, but the password keeps them, since trimming would
        // change the secret the user chose.
        QCOMPARE(QString::fromStdString(lastBody().dump()),
                 QStringLiteral(
                     R"({"name":"Ayşe Kaya","phone":"05551234567","password":" pass 12 ",)"
                     R"("password_confirmation":" pass 12 ","restaurant_name":"Lezzet Durağı"})"));
        const QString token = f->secureStore.values.value(QStringLiteral("auth_token"));
        // A stored token alone is not enough: it must also belong to a user in the server's store,
        // where 0 stands for no user.
        QVERIFY(f->server.store().userForToken(token) != 0);
        QVERIFY(!console.contains(QStringLiteral(" pass 12 ")));
        QVERIFY(!console.contains(token));
    }

    // Three blanks pass the form's own check, unlike an empty field, yet are trimmed to an empty
    // string on sending. The refusal therefore comes from the backend, and the typed values must
    // survive it.
    void blankNameIsSentEmpty() {
        open();
        fill(QStringLiteral("Lezzet"), QStringLiteral("   "), QStringLiteral("5551234567"),
             QStringLiteral("secret1"));
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(fieldError(page, QStringLiteral("nameField")), QString());
        QTRY_COMPARE(registerRequests(), 1);
        QCOMPARE(QString::fromStdString(lastBody()["name"].get<std::string>()), QString());
        // The backend refuses it; its first field error shows in red and the form stays.
        QTRY_COMPARE(snackTexts().value(0), QStringLiteral("The name field is required."));
        QCOMPARE(ScaffoldMessenger::shownForTests().first().background, QColor(0xF4, 0x43, 0x36));
        QCOMPARE(f->location(), QStringLiteral("/register"));
        QVERIFY(edit("restaurantNameField"));
        QCOMPARE(edit("restaurantNameField")->text(), QStringLiteral("Lezzet"));
        QVERIFY(button());
        QVERIFY(!button()->isBusy());
    }

    // The typed number is sent as 905550000001, which the fresh server already knows without any
    // earlier sign-up in this test.
    void takenPhoneShowsTheBackendsWords() {
        open();
        fill(QStringLiteral("Lezzet"), QStringLiteral("Ayşe"), QStringLiteral("5550000001"),
             QStringLiteral("secret1"));
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(snackTexts().value(0), QStringLiteral("The phone has already been taken."));
        QVERIFY(button());
        QVERIFY(!button()->isBusy());
        QCOMPARE(button()->text(), l10n()->register_());
    }

    // The injected answers carry only a status, so the app has to supply the text. The page is
    // opened in English but Turkish is expected, which pins these texts as independent of the
    // chosen language.
    void failuresWithoutWordsShowTheFixedTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("401") << 401 << "Telefon veya şifre hatalı";
        QTest::newRow("500") << 500 << "Bir hata oluştu. Lütfen tekrar deneyin.";
    }
    void failuresWithoutWordsShowTheFixedTexts() {
        QFETCH(int, status);
        QFETCH(QString, shown);
        open(QStringLiteral("en"));
        f->server.injectFault("POST", QStringLiteral("/register"), Fault::withStatus(status));
        fill(QStringLiteral("Lezzet"), QStringLiteral("Ayşe"), QStringLiteral("5551234567"),
             QStringLiteral("secret1"));
        // Submits with Return in the password field, covering the keyboard route next to the
        // button.
        QTest::keyClick(edit("passwordField"), Qt::Key_Return);
        QTRY_COMPARE(snackTexts().value(0), shown);
    }

    void landingFollowsTheRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("path");
        QTest::newRow("kitchen") << "kitchen"
                                 << "/kitchen";
        QTest::newRow("editor") << "editor"
                                << "/editor";
        QTest::newRow("waiter") << "waiter"
                                << "/waiter";
        // The path differs from what an unknown role gives in the bare landing rule: "chef" is
        // read as waiter before the path is chosen, so it leads to /waiter.
        QTest::newRow("unknown word reads as waiter") << "chef"
                                                      << "/waiter";
    }
    void landingFollowsTheRole() {
        QFETCH(QString, role);
        QFETCH(QString, path);
        open();
        // A token the backend knows, so the home screen that opens can use it.
        const QString token = f->server.store().issueToken(1);
        // The temporary UTF-8 buffer behind constData() lives until the end of this full
        // statement, and signedUpAs() has copied the role by then.
        f->server.injectFault("POST", QStringLiteral("/register"),
                              Fault::withStatus(201, signedUpAs(role.toUtf8().constData(), token)));
        fill(QStringLiteral("Lezzet"), QStringLiteral("Ayşe"), QStringLiteral("5551234567"),
             QStringLiteral("secret1"));
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(f->location(), path);
        QCOMPARE(f->secureStore.values.value(QStringLiteral("auth_token")), token);
    }

    void busyButtonTakesNoSecondPress() {
        open();
        Fault slow = Fault::withStatus(422, Json::parse(R"({"message":"Nope"})"));
        // Holds the answer back for 300 ms, long enough to press again while the first request is
        // still pending.
        slow.delayMs = 300;
        f->server.injectFault("POST", QStringLiteral("/register"), slow);
        fill(QStringLiteral("Lezzet"), QStringLiteral("Ayşe"), QStringLiteral("5551234567"),
             QStringLiteral("secret1"));
        QTest::mouseClick(button(), Qt::LeftButton);
        QVERIFY(button());
        QVERIFY(button()->isBusy());
        // Both ways of submitting are tried during the wait; the count must remain 1, so the guard
        // has to cover Return as well as the button.
        QTest::mouseClick(button(), Qt::LeftButton);
        QTest::keyClick(edit("passwordField"), Qt::Key_Return);
        QTRY_VERIFY(!button()->isBusy());
        QCOMPARE(registerRequests(), 1);
        QCOMPARE(snackTexts().value(0), QStringLiteral("Nope"));
        // Active again: a second try goes out.
        f->server.clearFaults();
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(f->location(), QStringLiteral("/admin"));
    }

    void backAndSignInReturnToTheSignIn_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("back arrow") << "backButton";
        QTest::newRow("sign-in link") << "signInButton";
    }
    // Only the restaurant name is filled, so leaving must work without a valid form and without
    // sending anything. The lookup uses QAbstractButton because one test body serves both
    // controls.
    void backAndSignInReturnToTheSignIn() {
        QFETCH(QString, control);
        open();
        fill(QStringLiteral("Lezzet"), QString(), QString(), QString());
        QTest::mouseClick(find<QAbstractButton>(page, control), Qt::LeftButton);
        QCOMPARE(f->location(), QStringLiteral("/phone-login"));
        QCOMPARE(registerRequests(), 0);
    }

    void tabRunsDownTheForm() {
        open();
        QTRY_VERIFY(edit("restaurantNameField"));
        // The first Tab goes to whichever widget has focus, so the walk must not start before the
        // first field holds it.
        QTRY_VERIFY(edit("restaurantNameField")->hasFocus());
        for (const char* next : {"nameField", "phoneField", "passwordField"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(edit(next));
            QVERIFY2(edit(next)->hasFocus(), next);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The visibility toggle is a stop of its own between the password field and the submit
        // button.
        QVERIFY(find<QToolButton>(page, QStringLiteral("passwordVisibilityButton"))->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(button());
        QVERIFY(button()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(find<QPushButton>(page, QStringLiteral("signInButton"))->hasFocus());
    }

    // The shared helper has to supply the "language" column that the test fetches.
    void screenshots_data() { addLanguageRows(); }
    void screenshots() {
        QFETCH(QString, language);
        open(language);
        AppFixture::screenshot(page, QStringLiteral("register_%1").arg(language));
        // Two fields stay empty and two get values that are too short, so all four error labels
        // appear in the second picture.
        type(edit("phoneField"), QStringLiteral("555"));
        type(edit("passwordField"), QStringLiteral("abc"));
        QTest::mouseClick(button(), Qt::LeftButton);
        AppFixture::screenshot(page, QStringLiteral("register_%1_validation").arg(language));
        for (const char* name :
             {"restaurantNameField", "nameField", "phoneField", "passwordField"}) {
            auto* error = find<QLabel>(page, QString::fromLatin1(name) + QStringLiteral("Error"));
            QVERIFY2(error->isVisible(), name);
            // heightForWidth() gives the height the text needs at the label's present width. A
            // smaller label would cut off a translation that wraps onto more lines.
            QVERIFY2(error->height() >= error->heightForWidth(error->width()), name);
        }
    }
};

// The class is declared in a .cpp file, so the generated moc code has to be included below it,
// where the full declaration is visible.
QTEST_MAIN(TestRegisterScreen)
#include "tst_register_screen.moc"

// The staff screen against the in-process devserver: the list, the form for a new and an
// existing account, the temporary password, deletion and failures.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "features/admin/restaurant/presentation/staff_form_sheet.h"
#include "features/admin/restaurant/presentation/staff_management_screen.h"
#include "l10n/app_localizations.h"
#include "profile_test_support.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_button.h"
#include "ui/dialog.h"
#include "ui/localization_scope.h"
#include "ui/pull_to_refresh.h"

using namespace profiletest;
using devserver::Json;

// Works the staff screen through its cards, form sheet and dialogs, and checks each action in the
// widgets, the server's request log and its account store. Cards are found by the name they show,
// and the sheet comes from screen->form(), which turns null once a save has finished. Faults are
// set per route before the step that should meet them. Where an answer is lost, the tests also
// count reads of the list, because the screen reads it again to learn what happened. The
// declaration here lets a Fault be a column of test data.
Q_DECLARE_METATYPE(devserver::Fault)

class TestStaffScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;
    // Turns null when the page is deleted, which is what the test of the back button waits for.
    QPointer<StaffManagementScreen> screen;

    // Looks the texts up through the screen, so it follows the screen's current language and needs
    // the page to be open.
    const AppLocalizations* l10n() const { return AppLocalizations::of(screen); }

    // Returns once loading has ended, also after a failed read. Opening reads the list once, so a
    // later count of 2 list requests means one reload, unless the log was cleared in between.
    void open() {
        screen = openAboveHome<StaffManagementScreen>(*f);
        QTRY_VERIFY(screen && !screen->isLoading());
        QCoreApplication::processEvents();  // the new content is shown on the next turn
    }

    // Writes straight to the store, with no request to the server, and returns the new account's
    // id. Accounts added before open are in the list from its first read.
    qint64 addUser(const Json& fields) {
        Json user = fields;
        user["restaurant_id"] = 1;
        return f->server.store().createUser(user, QStringLiteral("secret123"));
    }

    // Compares the whole shown text and returns the first match. Null means that no visible card
    // has the name, and several tests use it in that sense, to prove that an account is gone or
    // was not made.
    QWidget* cardOf(const QString& name) {
        for (QWidget* card : visible<QWidget>(screen, QStringLiteral("staffCard"))) {
            auto* label = card->findChild<QLabel*>(QStringLiteral("staffNameLabel"));
            if (label && label->text() == name) return card;
        }
        return nullptr;
    }

    // With a card it opens the form of that account, without one the form for a new account. The
    // sheet is expected right after the click, so nothing is waited for, and callers check the
    // result for null.
    [[nodiscard]] StaffFormSheet* openForm(QWidget* card = nullptr) {
        if (card)
            QTest::mouseClick(card->findChild<QToolButton*>(QStringLiteral("editStaffButton")),
                              Qt::LeftButton);
        else
            QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("newStaffButton")),
                              Qt::LeftButton);
        return screen->form();
    }

    // Only clicks. Callers wait for the sheet to close, for a message or for a request, depending
    // on the outcome they expect.
    void save(StaffFormSheet* form) {
        QTest::mouseClick(form->findChild<BusyButton*>(QStringLiteral("saveButton")),
                          Qt::LeftButton);
    }

    // Clears both fields first, because the form of an existing account opens with its values
    // filled in. The texts are typed as key events, the way a user enters them. A failed check in
    // here ends only this helper, not the test that called it.
    void fill(StaffFormSheet* form, const QString& name, const QString& phone) {
        auto* nameField = form->findChild<QLineEdit*>(QStringLiteral("fullNameField"));
        QVERIFY(nameField);
        auto* phoneField = form->findChild<QLineEdit*>(QStringLiteral("phoneField"));
        QVERIFY(phoneField);
        nameField->clear();
        QTest::keyClicks(nameField, name);
        phoneField->clear();
        QTest::keyClicks(phoneField, phone);
    }

private Q_SLOTS:
    // Every test starts from a new fixture, so the tests can rely on the same starting accounts
    // and ids, such as 3 for Ali Demir and 4 for Zeynep Şahin.
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("tr")); }

    // An account without an id has no address on the backend: it is listed, with no
    // actions that would look usable and do nothing; the others keep theirs.
    void anAccountWithoutAnIdHasNoActions() {
        Json users = Json::array();
        users.push_back(Json{{"name", "Kimliksiz"}, {"phone", "5550000000"}, {"role", "waiter"}});
        users.push_back(
            Json{{"id", 2}, {"name", "Ayşe"}, {"phone", "5551112233"}, {"role", "kitchen"}});
        // The fault serves here to replace the answer and not to fail the request: status 200 with
        // a list written by hand, in which one account has no id.
        f->server.injectFault("GET", QStringLiteral("/users"),
                              Fault::withStatus(200, Json{{"users", users}}));
        open();
        QWidget* without = cardOf(QStringLiteral("Kimliksiz"));
        QWidget* with = cardOf(QStringLiteral("Ayşe"));
        QVERIFY(without && with);
        for (const char* action : {"editStaffButton", "deleteStaffButton"}) {
            // The action's name is passed as the message, so a failure tells which of the two
            // buttons was wrong.
            QVERIFY2(!without->findChild<QToolButton*>(QString::fromLatin1(action)), action);
            QVERIFY(with->findChild<QToolButton*>(QString::fromLatin1(action)));
            QVERIFY2(with->findChild<QToolButton*>(QString::fromLatin1(action))->isEnabled(),
                     action);
        }
    }
    // The timeouts are set through a static function and would outlast the test that shortened
    // them, so they are put back here, where it happens after a failure too.
    void cleanup() {
        restoreTimeouts();
        f.reset();
    }

    void listsEveryAccount() {
        addUser(Json{{"phone", "905551110001"}, {"role", "waiter"}});                 // no name
        addUser(Json{{"name", ""}, {"phone", "905551110002"}, {"role", "kitchen"}});  // empty name
        addUser(Json{{"name", "<b>Deniz</b>"}, {"phone", "905551110003"}, {"role", "manager"}});
        open();
        QCOMPARE(f->server.requests("GET", QStringLiteral("/users")).size(), 1);
        const auto cards = visible<QWidget>(screen, QStringLiteral("staffCard"));
        // Four accounts from the starting store and the three added above.
        QCOMPARE(cards.size(), 7);
        QCOMPARE(shownTexts(screen, QStringLiteral("staffNameLabel")).first(),
                 QStringLiteral("Ayşe Yılmaz"));
        // A missing name and an empty one both give a question mark, and the name that looks like
        // markup gives its first character, the angle bracket.
        QCOMPARE(shownTexts(screen, QStringLiteral("staffAvatar")),
                 (QStringList{"A", "M", "A", "Z", "?", "?", "<"}));
        // The four known roles appear translated; a role outside them appears as the text the
        // backend sent.
        QCOMPARE(shownTexts(screen, QStringLiteral("roleChip")),
                 (QStringList{l10n()->adminRole(), l10n()->editorRole(), l10n()->waiterRole(),
                              l10n()->kitchenRole(), l10n()->waiterRole(), l10n()->kitchenRole(),
                              QStringLiteral("manager")}));
        // A name from the backend is never markup, and an unknown role is grey.
        QWidget* deniz = cardOf(QStringLiteral("<b>Deniz</b>"));
        QVERIFY(deniz);
        QVERIFY(deniz->findChild<QLabel*>(QStringLiteral("staffNameLabel")));
        QCOMPARE(deniz->findChild<QLabel*>(QStringLiteral("staffNameLabel"))->textFormat(),
                 Qt::PlainText);
        QCOMPARE(StaffManagementScreen::roleColor(QStringLiteral("manager")),
                 QColor::fromRgba(0xFF9E9E9E));
        QCOMPARE(shownTexts(screen, QStringLiteral("staffPhoneLabel")).first(),
                 QStringLiteral("905550000001"));
    }

    void newAccountIsAWaiterAndItsPasswordSignsIn() {
        open();
        StaffFormSheet* form = openForm();
        QVERIFY(form);
        QVERIFY(form->findChild<QLabel*>(QStringLiteral("staffFormTitle")));
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("staffFormTitle"))->text(),
                 l10n()->newStaff());
        // The box for sending a new password belongs to the form of an existing account; a new one
        // gets its password in any case.
        QVERIFY(!form->findChild<QCheckBox*>(QStringLiteral("sendNewPasswordCheckBox")));
        QVERIFY(form->findChild<QComboBox*>(QStringLiteral("roleCombo")));
        QCOMPARE(form->findChild<QComboBox*>(QStringLiteral("roleCombo"))->currentText(),
                 l10n()->waiterRole());
        fill(form, QStringLiteral("Can Öz"), QStringLiteral("555 123 45 67"));
        // Drops the read made by open, so that the single list request expected after the save is
        // the reload.
        f->server.clearLog();
        save(form);
        QTRY_VERIFY(!screen->form());
        const auto post = f->server.lastRequest("POST", QStringLiteral("/users"));
        QVERIFY(post);
        // The phone goes out as it was typed, spaces included, and the role is the one the form
        // had preselected.
        QCOMPARE(post->json(),
                 (Json{{"name", "Can Öz"}, {"phone", "555 123 45 67"}, {"role", "waiter"}}));
        QTRY_COMPARE(f->server.requests("GET", QStringLiteral("/users")).size(), 1);
        QTRY_VERIFY(cardOf(QStringLiteral("Can Öz")));

        const SnackBar bar = snackBars().last();
        QCOMPARE(bar.durationMs, 5000);
        QCOMPARE(bar.background, QColor::fromRgba(0xFF10B981));
        // With an empty argument the message is just the words before the password, so whatever
        // follows that prefix in the shown text is the password. This holds as long as the
        // translation puts the password last.
        const QString prefix = l10n()->staffAdded(QString());
        QVERIFY(bar.text.startsWith(prefix));
        const QString password = bar.text.mid(prefix.size());
        QVERIFY(password.size() >= 6);

        // The waiter signs in with it on the sign-in screen.
        QWidget* login = f->go(QStringLiteral("/phone-login"));
        QVERIFY(login);
        auto* phone = login->findChild<QLineEdit*>(QStringLiteral("phoneField"));
        auto* secret = login->findChild<QLineEdit*>(QStringLiteral("passwordField"));
        QVERIFY(phone && secret);
        // Typed without the spaces used in the form and without the country code. The request
        // checked below carries 905551234567, and the sign-in succeeds with it.
        QTest::keyClicks(phone, QStringLiteral("5551234567"));
        QTest::keyClicks(secret, password);
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("loginButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(f->location(), QStringLiteral("/waiter"));
        QCOMPARE(f->server.lastRequest("POST", QStringLiteral("/login-phone"))->json()["phone"],
                 Json("905551234567"));
    }

    void editSendsANewPasswordOnlyWhenTicked_data() {
        QTest::addColumn<bool>("tick");
        QTest::newRow("box untouched") << false;
        QTest::newRow("box ticked") << true;
    }
    void editSendsANewPasswordOnlyWhenTicked() {
        QFETCH(bool, tick);
        open();
        StaffFormSheet* form = openForm(cardOf(QStringLiteral("Ali Demir")));
        QVERIFY(form);
        QVERIFY(form->findChild<QLabel*>(QStringLiteral("staffFormTitle")));
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("staffFormTitle"))->text(),
                 l10n()->edit());
        auto* box = form->findChild<QCheckBox*>(QStringLiteral("sendNewPasswordCheckBox"));
        QVERIFY(box && box->isVisible());
        QVERIFY(!box->isChecked());
        // Clicks near the left edge, on the indicator. A QCheckBox takes clicks only on its
        // indicator and text, so the middle of a box wider than its text could miss.
        if (tick) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QCOMPARE(box->isChecked(), tick);
        QVERIFY(form->findChild<QComboBox*>(QStringLiteral("roleCombo")));
        form->findChild<QComboBox*>(QStringLiteral("roleCombo"))->setCurrentIndex(3);  // kitchen
        save(form);
        QTRY_VERIFY(!screen->form());
        const Json sent = f->server.lastRequest("PUT", QStringLiteral("/users/3"))->json();
        Json expected{{"name", "Ali Demir"}, {"phone", "905550000003"}, {"role", "kitchen"}};
        // The key is expected only when the box was ticked. Since whole bodies are compared,
        // sending it as false would fail the other row.
        if (tick) expected["reset_password"] = true;
        QCOMPARE(sent, expected);
        QCOMPARE(lastSnack(),
                 QStringLiteral("✅ ") + (tick ? l10n()->savedAndPasswordSent() : l10n()->saved()));
        // The old password has to stop working exactly when a new one was asked for: ticked, the
        // store must reject waiter123; untouched, it must still accept it.
        QCOMPARE(f->server.store().checkPassword(3, QStringLiteral("waiter123")), !tick);
        QTRY_COMPARE(f->server.requests("GET", QStringLiteral("/users")).size(), 2);
    }

    // The account was made, but its password reached nobody: the person could not sign in
    // and the administrator would not know why.
    void createWithoutTemporaryPasswordSaysSo_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("no password") << QByteArray(R"({"message":"Created","user":{"id":99}})");
        QTest::newRow("password not text")
            << QByteArray(R"({"message":"Created","temp_password":123456})");
    }
    void createWithoutTemporaryPasswordSaysSo() {
        QFETCH(QByteArray, answer);
        open();
        // Set after open and only for POST, so the list still loads as usual. Status 201 says that
        // the account was made, while the body has no password that can be read as text.
        f->server.injectFault("POST", QStringLiteral("/users"),
                              Fault::withStatus(201, Json::parse(answer.toStdString())));
        StaffFormSheet* form = openForm();
        QVERIFY(form);
        fill(form, QStringLiteral("Eda"), QStringLiteral("5557654321"));
        save(form);
        QTRY_VERIFY(!screen->form());
        QCOMPARE(lastSnack(), l10n()->staffCreatedPasswordUnread());
        // The success message is green, so this one must have another colour: the account exists,
        // but there is still something to do.
        QVERIFY(snackBars().last().background != QColor::fromRgba(0xFF10B981));
        // Listed again, so that its form can send it a password.
        QTRY_COMPARE(f->server.requests("GET", QStringLiteral("/users")).size(), 2);
        // The missing password must not lead to a second attempt to create the account.
        QCOMPARE(f->server.requests("POST", QStringLiteral("/users")).size(), 1);
    }

    void roleOutsideTheFourIsKept() {
        const qint64 id =
            addUser(Json{{"name", "Deniz"}, {"phone", "905551110003"}, {"role", "manager"}});
        open();
        StaffFormSheet* form = openForm(cardOf(QStringLiteral("Deniz")));
        QVERIFY(form);
        auto* role = form->findChild<QComboBox*>(QStringLiteral("roleCombo"));
        QVERIFY(role);
        // The four known roles and the account's own. Without the extra entry the combo box could
        // not show manager, and saving an unchanged form would give the account another role.
        QCOMPARE(role->count(), 5);
        QCOMPARE(role->currentText(), QStringLiteral("manager"));
        save(form);
        QTRY_VERIFY(!screen->form());
        const auto put = f->server.lastRequest("PUT", QStringLiteral("/users/%1").arg(id));
        QVERIFY(put);
        QCOMPARE(put->json()["role"], Json("manager"));
        QCOMPARE(f->server.store().user(id)->value("role", std::string()), "manager");
    }

    void saveIgnoresTapsWhileItRuns() {
        open();
        // Holds the answer back for 300 ms, so the save is still running when the second click and
        // the key press arrive.
        f->server.injectFault("POST", QStringLiteral("/users"), Fault::delayed(300));
        StaffFormSheet* form = openForm();
        QVERIFY(form);
        fill(form, QStringLiteral("Eda"), QStringLiteral("5557654321"));
        auto* button = form->findChild<BusyButton*>(QStringLiteral("saveButton"));
        QVERIFY(button);
        save(form);
        QVERIFY(button->isBusy());
        save(form);
        form->setProperty("unused", true);
        // Space presses a button from the keyboard, a second way to start a save that has to be
        // ignored as well.
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_VERIFY(!screen->form());
        QCOMPARE(f->server.requests("POST", QStringLiteral("/users")).size(), 1);
    }

    void refusedSaveKeepsTheSheet() {
        open();
        StaffFormSheet* form = openForm();
        QVERIFY(form);
        // The store keeps this number as 905550000003. Typed without the 90 it is still refused,
        // so the two forms count as the same phone.
        fill(form, QStringLiteral("Eda"), QStringLiteral("5550000003"));  // the waiter's phone
        save(form);
        QTRY_VERIFY(lastSnack().startsWith(l10n()->error() + QStringLiteral(": ")));
        // Only an accepted save closes the sheet; here it has to stay open, filled in and ready
        // for another try.
        QVERIFY(screen->form());
        QVERIFY(form->findChild<QLineEdit*>(QStringLiteral("fullNameField")));
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("fullNameField"))->text(),
                 QStringLiteral("Eda"));
        QVERIFY(!form->isBusy());
    }

    // A new account whose answer never came may exist with a password nobody saw. Once the
    // list shows it, the form that would only try to make it again goes, and the account is
    // given a password from its own form; one not listed keeps the form for another try.
    void aCreateWhoseAnswerIsLostIsNotSentBlindly_data() {
        // The listed column says whether the account exists after the failed answer. The first two
        // faults let the server make it, while the third answers with a web page in its place, so
        // there is nothing to find.
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("listed");
        QTest::newRow("answer lost") << Fault::lostAnswer() << true;
        QTest::newRow("answer late") << Fault::lateAnswer(1500) << true;
        QTest::newRow("maintenance page, not made") << [] {
            Fault page = Fault::withStatus(200);
            page.body = "<html><body>Bakımdayız</body></html>";
            page.contentType = "text/html";
            return page;
        }() << false;
    }
    void aCreateWhoseAnswerIsLostIsNotSentBlindly() {
        QFETCH(Fault, fault);
        QFETCH(bool, listed);
        // The late answer comes after 1500 ms, past the shorter limit of 250 ms, so the client
        // gives up first. cleanup restores the usual limits.
        ApiClient::setTimeouts(std::chrono::milliseconds(2000), std::chrono::milliseconds(250));
        open();
        StaffFormSheet* form = openForm();
        QVERIFY(form);
        fill(form, QStringLiteral("Eda Kaya"), QStringLiteral("555 765 43 21"));
        f->server.injectFault("POST", QStringLiteral("/users"), fault);
        // Both counts are taken before the save, so the checks below measure only what the save
        // caused: one more read of the list and, where the account was made, exactly one more
        // account.
        const int accountsBefore = int(f->server.store().collection("users").size());
        const int listsBefore = int(f->server.requests("GET", QStringLiteral("/users")).size());
        save(form);
        // Waits for the new read of the list first, since the message and the fate of the sheet
        // depend on what that read shows.
        QTRY_COMPARE(int(f->server.requests("GET", QStringLiteral("/users")).size()),
                     listsBefore + 1);
        if (listed) {
            QTRY_COMPARE(lastSnack(), l10n()->staffCreatedPasswordUnread());
            QTRY_VERIFY(!screen->form());
            QTRY_VERIFY(cardOf(QStringLiteral("Eda Kaya")));
            QCOMPARE(int(f->server.store().collection("users").size()), accountsBefore + 1);
        } else {
            QTRY_COMPARE(lastSnack(), l10n()->saveOutcomeUnknown());
            // With the account not in the list, trying again is reasonable, so the sheet stays
            // with its inputs and the button is free.
            QVERIFY(screen->form());
            QVERIFY(form->findChild<QLineEdit*>(QStringLiteral("fullNameField")));
            QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("fullNameField"))->text(),
                     QStringLiteral("Eda Kaya"));
            QVERIFY(!form->isBusy());
            QVERIFY(!cardOf(QStringLiteral("Eda Kaya")));
        }
        // Whatever the outcome, the screen itself sends the create only once; sending it again is
        // left to the user.
        QCOMPARE(f->server.requests("POST", QStringLiteral("/users")).size(), 1);
    }

    // An edit whose answer was lost may have been saved: the list is read again, and the
    // message says it was reloaded only when that read succeeded.
    void anUncertainEditSaysReloadedOnlyAfterAReload_data() {
        QTest::addColumn<bool>("rereadFails");
        QTest::newRow("the list read again") << false;
        QTest::newRow("the list not read again") << true;
    }
    void anUncertainEditSaysReloadedOnlyAfterAReload() {
        QFETCH(bool, rereadFails);
        ApiClient::setTimeouts(std::chrono::milliseconds(2000), std::chrono::milliseconds(250));
        open();
        StaffFormSheet* form = openForm(cardOf(QStringLiteral("Ali Demir")));
        QVERIFY(form);
        fill(form, QStringLiteral("Ali Demirci"), QStringLiteral("555 000 00 03"));
        // Faults are set for the route pattern with its id placeholder, while the log below is
        // searched by the real path, /users/3.
        f->server.injectFault("PUT", QStringLiteral("/users/<id>"), Fault::lostAnswer());
        // Set after open, so the first load succeeds and only the read that follows the edit
        // fails.
        if (rereadFails)
            f->server.injectFault("GET", QStringLiteral("/users"), Fault::withStatus(500));
        const int listsBefore = int(f->server.requests("GET", QStringLiteral("/users")).size());
        save(form);
        // The log counts a request even when it is answered with 500, so one more read is expected
        // in both rows.
        QTRY_COMPARE(int(f->server.requests("GET", QStringLiteral("/users")).size()),
                     listsBefore + 1);
        QTRY_COMPARE(lastSnack(),
                     rereadFails ? QStringLiteral("Yanıt okunamadı; değişiklik yapılmış olabilir "
                                                  "ve yeniden okunamadı: tekrar göndermeden önce "
                                                  "kontrol edin")
                                 : QStringLiteral("Yanıt okunamadı; liste yeniden yüklendi: "
                                                  "tekrar kaydetmeden önce kaydedilip "
                                                  "kaydedilmediğini kontrol edin"));
        // The sheet keeps what was typed, and nothing is sent again.
        QVERIFY(screen->form());
        // The old sheet pointer can still be used, because an uncertain edit leaves the same sheet
        // open.
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("fullNameField"))->text(),
                 QStringLiteral("Ali Demirci"));
        QCOMPARE(f->server.requests("PUT", QStringLiteral("/users/3")).size(), 1);
        // The lost answer's change stands on the backend; a list read again shows it.
        QCOMPARE(cardOf(QStringLiteral("Ali Demirci")) != nullptr, !rereadFails);
    }

    void deleteAsksFirst() {
        open();
        QTest::mouseClick(cardOf(QStringLiteral("Zeynep Şahin"))
                              ->findChild<QToolButton*>(QStringLiteral("deleteStaffButton")),
                          Qt::LeftButton);
        // The dialog is expected straight after the click, before any request is made for the
        // deletion.
        AppDialog* dialog = AppDialog::current(screen);
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage")));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
                 l10n()->deleteStaffConfirm());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!AppDialog::current(screen));
        // Checked after the dialog has gone, so that a deletion sent on closing would be seen too.
        QCOMPARE(f->server.requests("DELETE", QStringLiteral("/users/4")).size(), 0);

        QTest::mouseClick(cardOf(QStringLiteral("Zeynep Şahin"))
                              ->findChild<QToolButton*>(QStringLiteral("deleteStaffButton")),
                          Qt::LeftButton);
        QVERIFY(AppDialog::current(screen));
        QTest::mouseClick(
            AppDialog::current(screen)->findChild<QPushButton*>(QStringLiteral("confirmButton")),
            Qt::LeftButton);
        // The card leaves after the server has answered, hence the wait. The request log and the
        // store then confirm that the deletion reached the backend.
        QTRY_VERIFY(!cardOf(QStringLiteral("Zeynep Şahin")));
        QCOMPARE(f->server.requests("DELETE", QStringLiteral("/users/4")).size(), 1);
        QVERIFY(!f->server.store().user(4));
    }

    void failuresLeaveTheScreenUsable_data() { addFailureRows(); }
    void failuresLeaveTheScreenUsable() {
        QFETCH(QString, failure);
        f->server.injectFault("GET", QStringLiteral("/users"), failureFault(failure));
        open();
        // Compares just the beginning, as what follows depends on the failure: the length of the
        // error word plus 2 covers the colon and the space.
        QCOMPARE(lastSnack().left(l10n()->error().size() + 2),
                 l10n()->error() + QStringLiteral(": "));
        QCOMPARE(visible<QWidget>(screen, QStringLiteral("staffCard")).size(), 0);
        // A pull reloads.
        f->server.clearFaults();
        auto* list = screen->findChild<PullToRefreshArea*>(QStringLiteral("staffList"));
        QVERIFY(list);
        // Starts the reload directly on the list area, without acting out the drag.
        list->refresh();
        QTRY_VERIFY(!list->isRefreshing());
        // The starting accounts are back, although the first load had failed and left no cards.
        QTRY_COMPARE(visible<QWidget>(screen, QStringLiteral("staffCard")).size(), 4);

        // A failed save keeps the sheet and its inputs, and the button takes taps again. A
        // save whose answer never came may have made the account: the list is read again and
        // the user told to check; an account not listed keeps the sheet too.
        const bool uncertain = failure != QLatin1String("5xx");
        f->server.injectFault("POST", QStringLiteral("/users"), failureFault(failure));
        StaffFormSheet* form = openForm();
        QVERIFY(form);
        fill(form, QStringLiteral("Eda"), QStringLiteral("5557654321"));
        // The message of the failed load is still the last one and begins with the same error
        // word. Without waiting for the number of messages to grow, the check below could pass on
        // that old message.
        const int shownBefore = snackBars().size();
        save(form);
        QTRY_VERIFY(snackBars().size() > shownBefore);
        // A save that went out and got no answer may have been made: the screen says so.
        if (uncertain)
            QTRY_COMPARE(lastSnack(), l10n()->saveOutcomeUnknown());
        else
            QVERIFY(lastSnack().startsWith(l10n()->error() + QStringLiteral(": ")));
        QCOMPARE(f->server.requests("POST", QStringLiteral("/users")).size(), 1);
        QTRY_VERIFY(!form->isBusy());
        QVERIFY(screen->form());
        // The late route makes the account after the client stopped waiting: a second save
        // would be refused, the phone being taken.
        if (failure == QLatin1String("time-out")) return;
        f->server.clearFaults();
        // Saves the same sheet again without typing anything, which works only if it kept its
        // inputs after the failure.
        save(form);
        QTRY_VERIFY(!screen->form());
        QVERIFY(lastSnack().startsWith(l10n()->staffAdded(QString())));
    }

    void deleteFailureKeepsTheList_data() { addFailureRows(); }
    void deleteFailureKeepsTheList() {
        QFETCH(QString, failure);
        open();
        // Set after open and only for DELETE, so the list is shown before the deletion fails.
        f->server.injectFault("DELETE", QStringLiteral("/users/<id>"), failureFault(failure));
        QTest::mouseClick(cardOf(QStringLiteral("Mehmet Kaya"))
                              ->findChild<QToolButton*>(QStringLiteral("deleteStaffButton")),
                          Qt::LeftButton);
        QVERIFY(AppDialog::current(screen));
        QTest::mouseClick(
            AppDialog::current(screen)->findChild<QPushButton*>(QStringLiteral("confirmButton")),
            Qt::LeftButton);
        // A delete whose answer never came may have been made: the list is read again.
        const auto deletions = [this] {
            // Goes through the whole log by method and not by path, so a deletion sent to another
            // address would be counted too. Each comparison adds 1 or 0.
            int sent = 0;
            for (const auto& request : f->server.requests()) sent += request.method == "DELETE";
            return sent;
        };
        // In these rows the account may or may not still exist, so the test ends without looking
        // for its card. Only a refusal, handled below, guarantees that the card stays.
        if (failure != QLatin1String("5xx")) {
            QTRY_COMPARE(lastSnack(), l10n()->saveOutcomeUnknown());
            QCOMPARE(deletions(), 1);
            return;
        }
        QTRY_VERIFY(lastSnack().startsWith(l10n()->error() + QStringLiteral(": ")));
        QCOMPARE(deletions(), 1);
        QTRY_VERIFY(cardOf(QStringLiteral("Mehmet Kaya")));
    }

    void followsALanguageChange() {
        open();
        // Opened before the language changes, so the checks below cover a sheet that is already on
        // screen and not one built in the new language.
        StaffFormSheet* form = openForm(cardOf(QStringLiteral("Ali Demir")));
        QVERIFY(form);
        LocalizationScope::setLocale(QStringLiteral("en"));
        QTRY_VERIFY(screen->findChild<QLabel*>(QStringLiteral("appBarTitle")));
        QTRY_COMPARE(screen->findChild<QLabel*>(QStringLiteral("appBarTitle"))->text(),
                     QStringLiteral("Staff Management"));
        QTRY_COMPARE(shownTexts(screen, QStringLiteral("roleChip")).value(0),
                     QStringLiteral("Admin"));
        QCOMPARE(shownTexts(screen, QStringLiteral("roleChip")).value(1), QStringLiteral("Editor"));
        QVERIFY(form->findChild<QComboBox*>(QStringLiteral("roleCombo")));
        // The selection has to survive the change: the account is still a waiter, now named in
        // English.
        QCOMPARE(form->findChild<QComboBox*>(QStringLiteral("roleCombo"))->currentText(),
                 QStringLiteral("Waiter"));
        QVERIFY(form->findChild<QCheckBox*>(QStringLiteral("sendNewPasswordCheckBox")));
        QCOMPARE(form->findChild<QCheckBox*>(QStringLiteral("sendNewPasswordCheckBox"))->text(),
                 QStringLiteral("Send new password"));
    }

    void backPops() {
        open();
        QTest::mouseClick(screen->findChild<QToolButton*>(QStringLiteral("backButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!screen);
        // The screen was opened above the home page, so removing it must bring that page back and
        // not leave the router empty.
        QVERIFY(AppRouter::router()->currentPage());
        QCOMPARE(AppRouter::router()->currentPage()->objectName(),
                 QStringLiteral("adminHomeScreen"));
    }
};

QTEST_MAIN(TestStaffScreen)
#include "tst_staff_screen.moc"

/*
 * Clicks through the list of QR menus as a user would, then compares what the widgets show with
 * what the in-process server logged and stored. init() gives each run its own signed-in app and
 * server, and openList() has to come before any helper that reads the list, because it sets the
 * screen pointer they share. Records and faults meant for the first load must be in place before
 * openList(). The helpers search for their widgets on each call, so tests can poll them while
 * sheets, dialogs and cards come and go.
 */
#include <QtTest>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/network/api_client.h"
#include "features/admin/qr/presentation/qr_code_form.h"
#include "features/admin/qr/presentation/qr_codes_screen.h"
#include "features/admin/qr/presentation/qr_detail_screen.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "settings_menu_support.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_button.h"
#include "ui/dialog.h"
#include "ui/localization_scope.h"
#include "ui/pull_to_refresh.h"

using namespace settingstest;
using devserver::Fault;

namespace {
// The app runs in Turkish here, and failures() compares this text with the message on the screen
// word for word. A change to the translated sentence has to be repeated here.
const QString kSaveOutcomeUnknown = QStringLiteral(
    "Yanıt okunamadı; liste yeniden yüklendi: tekrar kaydetmeden önce kaydedilip "
    "kaydedilmediğini kontrol edin");
}  // namespace

// The QR menus list against the in-process backend, opened from the settings menu: the
// cards, the form sheet for both types, deletion, and failures of every request.
class TestQrCodesScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // Does not own the screen, which belongs to the app. The pointer turns null by itself if the
    // page is destroyed, and it is null until openList() has run.
    QPointer<QrCodesScreen> screen;

    // Reaches the server's data directly, without a request, so seeding and counting records leave
    // no trace in the request log that the tests check.
    devserver::DataStore& store() { return f->server.store(); }

    // Takes the user's way from the admin home through the settings menu. It waits for the home
    // page to finish loading before the click, and for the list to finish before it returns, so
    // callers can read the cards at once.
    void openList() {
        auto* home = qobject_cast<AdminHomeScreen*>(f->go(QStringLiteral("/admin")));
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading(), 5000);
        QVERIFY(click(home, QStringLiteral("settingsNavButton")));
        QTest::mouseClick(entry(home, QStringLiteral("qrCodes")), Qt::LeftButton);
        // Read straight after the click, without polling: the menu entry has to open its page at
        // once.
        screen = qobject_cast<QrCodesScreen*>(currentPage());
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 5000);
    }

    QList<QWidget*> cards() { return visible<QWidget>(screen, QStringLiteral("qrCard")); }
    QStringList cardNames() {
        QStringList names;
        for (QWidget* card : cards()) names << labelText(card, QStringLiteral("qrNameLabel"));
        return names;
    }
    // Finds a card by the exact text of its name label and returns the first match, or null if
    // there is none. A test that seeds a record should give it a name of its own.
    QWidget* card(const QString& name) {
        for (QWidget* c : cards())
            if (labelText(c, QStringLiteral("qrNameLabel")) == name) return c;
        return nullptr;
    }

    // Null means that no form is open. Tests rely on this to wait for the sheet to open and, after
    // a save, to close.
    QrCodeForm* form() { return f->root()->findChild<QrCodeForm*>(); }
    AppDialog* dialog() { return AppDialog::current(f->root()); }
    // Allows for a form that is gone, so it can be polled while the sheet closes.
    BusyButton* saveButton() {
        return form() ? form()->findChild<BusyButton*>(QStringLiteral("saveButton")) : nullptr;
    }
    // Counts visible chips alone. For a general menu the list is empty, although the form still
    // remembers which categories were chosen.
    QList<QPushButton*> chips() {
        return form() ? visible<QPushButton>(form(), QStringLiteral("categoryChip"))
                      : QList<QPushButton*>();
    }
    QPushButton* chip(const QString& name) {
        for (QPushButton* c : chips())
            if (c->text() == name) return c;
        return nullptr;
    }
    // Gives the names in the order in which chips() finds them, which says nothing about the order
    // of the taps. That order shows in the body of the request.
    QStringList chosenChips() {
        QStringList names;
        for (QPushButton* c : chips())
            if (c->isChecked()) names << c->text();
        return names;
    }
    // Clears the field and then types with key events, as a user would. QTest::keyClicks() passes
    // each character on as Latin-1, so a letter such as "ş" would be lost; the names typed through
    // here are plain ASCII.
    void setName(const QString& name) {
        auto* field = form()->findChild<QLineEdit*>(QStringLiteral("nameField"));
        QVERIFY(field);
        field->clear();
        QTest::keyClicks(field, name);
    }
    void choose(const char* typeButton) { QVERIFY(click(form(), QString::fromLatin1(typeButton))); }

    // The count runs from the start of the server, so a single value says little. Tests note it
    // before an action and wait for it to grow, which shows that the list was read again.
    int listLoads() { return requestCount(f->server, "GET", QStringLiteral("/qr-codes")); }
    // Gives an empty Json when no such request was made, so the comparison in the test fails with
    // a readable difference.
    Json lastBody(const char* method, const QString& path) {
        const auto request = f->server.lastRequest(method, path);
        return request ? request->json() : Json();
    }

private Q_SLOTS:
    // Runs before each test and before each row of a table. The messages recorded for tests are
    // static and would outlive the app of the previous run, so they are cleared first; otherwise a
    // check on snackTexts() could pass on an old message.
    void init() {
        ScaffoldMessenger::shownForTests().clear();
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("admin"));
    }
    void cleanup() {
        // The timeouts are static, so the short ones set in failures() would carry over into the
        // next run. Resetting them here works even when a test stops halfway.
        ApiClient::setTimeouts(std::chrono::seconds(30), std::chrono::seconds(30));
        screen.clear();
        f.reset();
    }

    void cardsShowTheMenus() {
        openList();
        QCOMPARE(cardNames(), (QStringList{"Masa 1", "Masa 2", "Bahçe 1", "Tatlı ve İçecek"}));
        QWidget* general = card(QStringLiteral("Masa 1"));
        QVERIFY(general);
        // "Masa 1" stands for the general menus: it carries the full-menu subtitle and mark and
        // shows no category chips. "Tatlı ve İçecek" below is the opposite case, with a count of 2
        // and a chip for each of its two categories.
        QCOMPARE(labelText(general, QStringLiteral("qrSubtitleLabel")), QStringLiteral("Tam Menü"));
        QVERIFY(general->findChild<QLabel*>(QStringLiteral("generalMark")));
        QCOMPARE(labelText(general, QStringLiteral("qrCodeLabel")), QStringLiteral("masa-1"));
        QVERIFY(visible<QLabel>(general, QStringLiteral("qrCategoryChip")).isEmpty());
        QWidget* category = card(QStringLiteral("Tatlı ve İçecek"));
        QVERIFY(category);
        QCOMPARE(labelText(category, QStringLiteral("qrSubtitleLabel")),
                 QStringLiteral("2 kategori"));
        QVERIFY(category->findChild<QLabel*>(QStringLiteral("categoryMark")));
        QCOMPARE(labelTexts(category, QStringLiteral("qrCategoryChip")),
                 (QStringList{"Tatlılar", "İçecekler"}));
        QCOMPARE(screen->restaurantName(), QStringLiteral("Demo Restoran"));
        QCOMPARE(screen->restaurantLogo(), std::optional<QString>("logos/demo-restoran.png"));
        // The names are the restaurant's own text, never markup.
        QVERIFY(general->findChild<QLabel*>(QStringLiteral("qrNameLabel")));
        QCOMPARE(general->findChild<QLabel*>(QStringLiteral("qrNameLabel"))->textFormat(),
                 Qt::PlainText);
    }

    // Just the type "general" makes a general menu. Any other value, or none, has to fall on the
    // category side, here with no categories and so a count of 0.
    void unknownTypeShowsAsACategoryMenu_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("other type") << QByteArray(R"({"type":"table"})");
        QTest::newRow("no type") << QByteArray(R"({})");
    }
    void unknownTypeShowsAsACategoryMenu() {
        QFETCH(QByteArray, record);
        Json stored = Json::parse(record.constData());
        stored["restaurant_id"] = 1;
        // The tags are there on purpose: the card is looked up by this very text, so the name must
        // reach the label with its tags unchanged.
        stored["name"] = "<b>Bar</b>";
        stored["code"] = "bar";
        store().insert("qr_codes", stored);
        openList();
        QWidget* odd = card(QStringLiteral("<b>Bar</b>"));
        QVERIFY(odd);
        QCOMPARE(labelText(odd, QStringLiteral("qrSubtitleLabel")), QStringLiteral("0 kategori"));
        QVERIFY(odd->findChild<QLabel*>(QStringLiteral("categoryMark")));
        QVERIFY(visible<QLabel>(odd, QStringLiteral("qrCategoryChip")).isEmpty());
    }

    // A menu without "id" has no address on the backend: its card is shown, but it cannot
    // be edited or deleted (that went to "/qr-codes/0" before).
    void aMenuWithoutAnIdCannotBeChanged() {
        Json stored = Json::parse(R"({"restaurant_id":1,"name":"Kimliksiz","type":"general",
                                      "code":"kimliksiz","category_ids":[]})");
        // Appended to the collection itself instead of going through insert(), so the record stays
        // exactly as parsed, without an "id".
        store().collection("qr_codes").push_back(stored);
        openList();
        // Four menus come with the demo data and the seeded one makes five. The loop then checks
        // both ways: buttons are off for the menu without an id and on for the four others.
        QCOMPARE(cards().size(), 5);
        for (QWidget* c : cards()) {
            const bool known = labelText(c, QStringLiteral("qrNameLabel")) != "Kimliksiz";
            QVERIFY(c->findChild<QToolButton*>(QStringLiteral("editQrButton")));
            QCOMPARE(c->findChild<QToolButton*>(QStringLiteral("editQrButton"))->isEnabled(),
                     known);
            QVERIFY(c->findChild<QToolButton*>(QStringLiteral("deleteQrButton")));
            QCOMPARE(c->findChild<QToolButton*>(QStringLiteral("deleteQrButton"))->isEnabled(),
                     known);
        }
        QTest::mouseClick(card(QStringLiteral("Kimliksiz"))
                              ->findChild<QToolButton*>(QStringLiteral("deleteQrButton")),
                          Qt::LeftButton);
        // Gives a dialog that would open through the event loop the chance to appear. Without this
        // step the check below could pass too early.
        QCoreApplication::processEvents();
        QVERIFY(!dialog());
        // Goes through the whole log instead of looking for a DELETE, so a change sent to any path
        // is caught, and the path is printed.
        for (const devserver::LoggedRequest& request : f->server.requests())
            QVERIFY2(request.method == "GET", qPrintable(request.path));
    }

    void answersWithoutTheirLists() {
        // Both answers have status 200 but do not hold the lists that the screen reads: here
        // "data" is a bare empty array, and in the next one it is missing. This has to count as
        // "nothing there", with the empty-list label and no error message.
        f->server.injectFault("GET", QStringLiteral("/qr-codes"),
                              Fault::withStatus(200, Json::parse(R"({"data":[]})")));
        f->server.injectFault("GET", QStringLiteral("/categories"),
                              Fault::withStatus(200, Json::parse(R"({"message":"ok"})")));
        openList();
        QVERIFY(cards().isEmpty());
        QCOMPARE(labelText(screen, QStringLiteral("noQrCodesLabel")),
                 QStringLiteral("Henüz RO zedo yok"));
        QVERIFY(snackTexts().isEmpty());
        QVERIFY(click(screen, QStringLiteral("addQrButton")));
        QTRY_VERIFY(form());
        // The heading of the categories stays even though there are no chips to show under it.
        choose("categoryTypeButton");
        QVERIFY(chips().isEmpty());
        QCOMPARE(labelText(form(), QStringLiteral("categoriesLabel")),
                 QStringLiteral("Kategoriler"));
    }

    void createAGeneralMenu() {
        openList();
        // Noted before the save, so that the wait further down sees just the loads that follow it.
        const int loads = listLoads();
        QVERIFY(click(screen, QStringLiteral("addQrButton")));
        QTRY_VERIFY(form());
        QCOMPARE(labelText(form(), QStringLiteral("qrFormTitle")), QStringLiteral("Yeni RO Zedo"));
        QVERIFY(form()->findChild<QLineEdit*>(QStringLiteral("nameField")));
        QVERIFY(form()->findChild<QLineEdit*>(QStringLiteral("nameField"))->hasFocus());
        QCOMPARE(form()->type(), QStringLiteral("general"));
        QVERIFY(chips().isEmpty());  // shown only for a category menu
        setName(QStringLiteral("Teras"));
        QVERIFY(click(form(), QStringLiteral("saveButton")));
        QTRY_VERIFY(!form());
        // A general menu is sent without "category_ids", the same body that
        // QrCodeModel::requestBody() gives for this type.
        QCOMPARE(lastBody("POST", QStringLiteral("/qr-codes")),
                 Json::parse(R"({"name":"Teras","type":"general"})"));
        // The form closes on its own, so the new card is awaited separately: first the new read of
        // the list, then the fifth name, which comes last.
        QTRY_VERIFY(listLoads() > loads);
        QTRY_COMPARE(cardNames().size(), 5);
        QCOMPARE(cardNames().last(), QStringLiteral("Teras"));
    }

    void categoryChoices_data() {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QString>("finalType");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("no chip") << QStringList{} << "category"
                                 << QByteArray(
                                        R"({"name":"Yeni","type":"category","category_ids":[]})");
        // Ids are sent in the order of the taps, not in the order of the chips: "Tatlılar" is 4
        // and "Başlangıçlar" is 1, so the body holds [4,1].
        QTest::newRow("in tap order")
            << QStringList{"Tatlılar", "Başlangıçlar"} << "category"
            << QByteArray(R"({"name":"Yeni","type":"category","category_ids":[4,1]})");
        // A second tap takes the category out again: 4 is added, 1 is added, 4 is removed, and [1]
        // remains.
        QTest::newRow("untapped again")
            << QStringList{"Tatlılar", "Başlangıçlar", "Tatlılar"} << "category"
            << QByteArray(R"({"name":"Yeni","type":"category","category_ids":[1]})");
        QTest::newRow("switched to general") << QStringList{"Tatlılar"} << "general"
                                             << QByteArray(R"({"name":"Yeni","type":"general"})");
    }
    void categoryChoices() {
        QFETCH(QStringList, taps);
        QFETCH(QString, finalType);
        QFETCH(QByteArray, sent);
        openList();
        QVERIFY(click(screen, QStringLiteral("addQrButton")));
        QTRY_VERIFY(form());
        setName(QStringLiteral("Yeni"));
        choose("categoryTypeButton");
        // One chip for each category of the demo restaurant. A category added to the demo data
        // changes this number.
        QCOMPARE(chips().size(), 6);
        for (const QString& name : taps) QTest::mouseClick(chip(name), Qt::LeftButton);
        // Switching to general hides the chips but does not forget them. The way back to category
        // shows the old choice, and after the last switch the body must still leave the ids out.
        if (finalType == QLatin1String("general")) {
            choose("generalTypeButton");
            QVERIFY(chips().isEmpty());
            // The choice survives the way back and forth.
            choose("categoryTypeButton");
            QCOMPARE(chosenChips(), QStringList{"Tatlılar"});
            choose("generalTypeButton");
        }
        QVERIFY(click(form(), QStringLiteral("saveButton")));
        QTRY_VERIFY(!form());
        QCOMPARE(lastBody("POST", QStringLiteral("/qr-codes")), Json::parse(sent.constData()));
    }

    void editKeepsTheChosenCategories() {
        openList();
        QVERIFY(click(card(QStringLiteral("Tatlı ve İçecek")), QStringLiteral("editQrButton")));
        QTRY_VERIFY(form());
        QCOMPARE(labelText(form(), QStringLiteral("qrFormTitle")), QStringLiteral("Düzenle"));
        QVERIFY(form()->findChild<QLineEdit*>(QStringLiteral("nameField")));
        QCOMPARE(form()->findChild<QLineEdit*>(QStringLiteral("nameField"))->text(),
                 QStringLiteral("Tatlı ve İçecek"));
        QCOMPARE(form()->type(), QStringLiteral("category"));
        QCOMPARE(chosenChips(), (QStringList{"Tatlılar", "İçecekler"}));
        // The menu starts with categories 4 and 5. The tap adds 6 at the end, which gives the
        // [4,5,6] expected below.
        QTest::mouseClick(chip(QStringLiteral("Kahvaltı")), Qt::LeftButton);
        QVERIFY(click(form(), QStringLiteral("saveButton")));
        QTRY_VERIFY(!form());
        QCOMPARE(
            lastBody("PUT", QStringLiteral("/qr-codes/4")),
            Json::parse(R"({"name":"Tatlı ve İçecek","type":"category","category_ids":[4,5,6]})"));
        // Polled because the form can be gone before the card is redrawn; the count goes from 2 to
        // 3.
        QTRY_COMPARE(
            labelText(card(QStringLiteral("Tatlı ve İçecek")), QStringLiteral("qrSubtitleLabel")),
            QStringLiteral("3 kategori"));
    }

    void emptyAndBlankNames() {
        openList();
        QVERIFY(click(screen, QStringLiteral("addQrButton")));
        QTRY_VERIFY(form());
        // Empty: warned in a dialog, nothing sent, the form stays.
        QVERIFY(click(form(), QStringLiteral("saveButton")));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->objectName(), QStringLiteral("nameWarningDialog"));
        QCOMPARE(labelText(dialog(), QStringLiteral("dialogTitle")), QStringLiteral("Uyarı"));
        QCOMPARE(labelText(dialog(), QStringLiteral("dialogMessage")),
                 QStringLiteral("Lütfen RO zedo için bir isim girin."));
        QVERIFY(click(dialog(), QStringLiteral("okButton")));
        QTRY_VERIFY(!dialog());
        QVERIFY(form());
        // An empty name is stopped in the form, so the backend must not have seen a request at
        // all.
        QCOMPARE(requestCount(f->server, "POST", QStringLiteral("/qr-codes")), 0);

        // Blanks are sent as typed; the backend's refusal shows over the sheet, which keeps
        // what was typed.
        setName(QStringLiteral("   "));
        QVERIFY(click(form(), QStringLiteral("saveButton")));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->objectName(), QStringLiteral("saveErrorDialog"));
        QCOMPARE(lastBody("POST", QStringLiteral("/qr-codes")),
                 Json::parse(R"({"name":"   ","type":"general"})"));
        QVERIFY(labelText(dialog(), QStringLiteral("dialogMessage"))
                    .startsWith(QStringLiteral("Hata: ")));
        QVERIFY(click(dialog(), QStringLiteral("okButton")));
        QTRY_VERIFY(!dialog());
        QVERIFY(form());
        QVERIFY(form()->findChild<QLineEdit*>(QStringLiteral("nameField")));
        QCOMPARE(form()->findChild<QLineEdit*>(QStringLiteral("nameField"))->text(),
                 QStringLiteral("   "));
        // After the refusal the button has to be free again, or the user could not correct the
        // name and retry.
        QVERIFY(saveButton());
        QVERIFY(!saveButton()->isBusy());
        // The refused name left nothing behind: the four demo menus are still the only records.
        QCOMPARE(store().collection("qr_codes").size(), size_t(4));
    }

    void doubleClickSavesOnce() {
        openList();
        QVERIFY(click(screen, QStringLiteral("addQrButton")));
        QTRY_VERIFY(form());
        setName(QStringLiteral("Bir kez"));
        // Holds the answer back for 300 ms, so the second click and the Return key below arrive
        // while the first save is still under way. Without the delay the form might be closed
        // already.
        f->server.injectFault("POST", QStringLiteral("/qr-codes"), Fault::delayed(300));
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QVERIFY(saveButton());
        QVERIFY(saveButton()->isBusy());
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QVERIFY(form());
        // Return in the name field is a second way to ask for a save, and the busy state has to
        // hold it back just like the click.
        QTest::keyClick(form()->findChild<QLineEdit*>(QStringLiteral("nameField")), Qt::Key_Return);
        QTRY_VERIFY(!form());
        // Checked on both sides: one request in the log, and one record more than the four of the
        // demo data.
        QCOMPARE(requestCount(f->server, "POST", QStringLiteral("/qr-codes")), 1);
        QCOMPARE(store().collection("qr_codes").size(), size_t(5));
    }

    // Asks three times for the same menu: dismissed, cancelled and confirmed. Only the last may
    // send the DELETE, and the count is checked after each of the first two, so a failure shows
    // which answer was misread.
    void deleteAfterTheQuestion() {
        openList();
        QVERIFY(click(card(QStringLiteral("Masa 2")), QStringLiteral("deleteQrButton")));
        QTRY_VERIFY(dialog());
        QCOMPARE(labelText(dialog(), QStringLiteral("dialogTitle")), QStringLiteral("Sil"));
        dialog()->close();  // dismissed: no
        QTRY_VERIFY(!dialog());
        QCOMPARE(requestCount(f->server, "DELETE", QStringLiteral("/qr-codes/2")), 0);

        QVERIFY(click(card(QStringLiteral("Masa 2")), QStringLiteral("deleteQrButton")));
        QTRY_VERIFY(dialog());
        QVERIFY(click(dialog(), QStringLiteral("cancelButton")));
        QTRY_VERIFY(!dialog());
        QCOMPARE(requestCount(f->server, "DELETE", QStringLiteral("/qr-codes/2")), 0);

        // Taken just before the confirmed deletion, so a later, higher count proves that the list
        // was read again after it.
        const int loads = listLoads();
        QVERIFY(click(card(QStringLiteral("Masa 2")), QStringLiteral("deleteQrButton")));
        QTRY_VERIFY(dialog());
        QVERIFY(click(dialog(), QStringLiteral("confirmButton")));
        QTRY_COMPARE(requestCount(f->server, "DELETE", QStringLiteral("/qr-codes/2")), 1);
        QTRY_VERIFY(listLoads() > loads);
        QTRY_COMPARE(cardNames(), (QStringList{"Masa 1", "Bahçe 1", "Tatlı ve İçecek"}));
    }

    void cardOpensTheDetail_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("card") << "card";
        QTest::newRow("view button") << "viewQrButton";
    }
    void cardOpensTheDetail() {
        QFETCH(QString, how);
        openList();
        QWidget* target = card(QStringLiteral("Bahçe 1"));
        QVERIFY(target);
        // The click goes to the name label inside the card, not to the card's own surface, so the
        // card must also react to clicks on its children.
        if (how == QLatin1String("card"))
            QTest::mouseClick(target->findChild<QLabel*>(QStringLiteral("qrNameLabel")),
                              Qt::LeftButton);
        else
            QVERIFY(click(target, how));
        auto* detail = qobject_cast<QrDetailScreen*>(currentPage());
        QVERIFY(detail);
        QCOMPARE(labelText(detail, QStringLiteral("appBarTitle")), QStringLiteral("Bahçe 1"));
        QVERIFY(click(detail, QStringLiteral("backButton")));
        // Compares pointers: going back has to return to the very screen that was left, not to a
        // new one.
        QTRY_COMPARE(currentPage(), static_cast<QWidget*>(screen));
    }

    // A new QR menu whose answer was lost was made: the list read again holds it, so the
    // form closes and says it was saved, and nothing is sent again.
    void aNewMenuWithALostAnswerIsFoundSaved() {
        openList();
        // With this fault the server carries out the request but the client gets no answer. The
        // first attempt alone therefore creates the menu, and a second one would create a
        // duplicate.
        f->server.injectFault("POST", QStringLiteral("/qr-codes"), Fault::lostAnswer());
        const int loads = listLoads();
        QVERIFY(click(screen, QStringLiteral("addQrButton")));
        QTRY_VERIFY(form());
        setName(QStringLiteral("Bahce"));
        QVERIFY(click(form(), QStringLiteral("saveButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!snackTexts().isEmpty(), 5000);
        // The wording tells this case from the unknown outcome in failures(): the list read again
        // contains the new name, so the save is certain.
        QCOMPARE(snackTexts().last(), LocalizationScope::current()->savedAfterReread());
        QTRY_VERIFY(!form());
        QVERIFY(listLoads() > loads);
        // Not polled: by the time the form has closed, the list must already show the new menu.
        QVERIFY(cardNames().contains(QStringLiteral("Bahce")));
        QCOMPARE(f->server.requests("POST", QStringLiteral("/qr-codes")).size(), 1);
    }

    // A time-out, a 5xx and a dropped connection leave each request's screen usable.
    void failures_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");  // 0 time-out, 1 server error, 2 dropped
        // Each kind is combined with four requests, which makes twelve rows. The same number picks
        // the word for the row's name and later the fault.
        for (int kind = 0; kind < 3; ++kind) {
            const char* name[] = {"time-out", "5xx", "dropped"};
            QTest::addRow("load %s", name[kind]) << QByteArray("GET") << "/qr-codes" << kind;
            QTest::addRow("restaurant %s", name[kind])
                << QByteArray("GET") << "/restaurant" << kind;
            QTest::addRow("save %s", name[kind]) << QByteArray("POST") << "/qr-codes" << kind;
            // The path is the pattern of the route, not a real address, so the fault applies to
            // whichever menu is deleted. The log holds the real path, "/qr-codes/1" for "Masa 1".
            QTest::addRow("delete %s", name[kind])
                << QByteArray("DELETE") << "/qr-codes/<id>" << kind;
        }
    }
    // Opens the list while all is well, then breaks one request and checks what the user sees. The
    // expected result depends on whether the request was a read and whether an answer came back.
    void failures() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, kind);
        openList();
        // The second limit makes the time-out row work: 300 ms is far below the delay of 1500 ms,
        // while the 5 seconds of the first limit would not run out. Set after openList(), so the
        // first load keeps the usual limits.
        ApiClient::setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(300));
        const Fault fault = kind == 0   ? Fault::delayed(1500)
                            : kind == 1 ? Fault::withStatus(500)
                                        : Fault::droppedConnection();
        // Until cleared: the network layer sends a read again once on a connection that
        // closed under it.
        f->server.injectFault(method, path, fault);
        const QStringList before = cardNames();

        if (method == "GET") {
            QVERIFY(screen->findChild<PullToRefreshArea*>(QStringLiteral("qrCodesList")));
            // One refresh serves both kinds of GET row, as it asks for the list and for the
            // restaurant. If either fails, an error is shown and the cards already there stay.
            screen->findChild<PullToRefreshArea*>(QStringLiteral("qrCodesList"))->refresh();
            QTRY_VERIFY_WITH_TIMEOUT(!snackTexts().isEmpty(), 5000);
            QVERIFY(snackTexts().last().startsWith(QStringLiteral("Hata: ")));
            QCOMPARE(cardNames(), before);
            QTRY_VERIFY(screen->findChild<PullToRefreshArea*>());
            // The refresh indicator has to stop after a failure too, not just after a good answer.
            QTRY_VERIFY(!screen->findChild<PullToRefreshArea*>()->isRefreshing());
        } else if (kind != 1) {
            // A change that went out and got no answer may have been made: the screen says so
            // and reads the list again instead of reporting a failure.
            const int loads = listLoads();
            if (method == "POST") {
                QVERIFY(click(screen, QStringLiteral("addQrButton")));
                QTRY_VERIFY(form());
                setName(QStringLiteral("Deneme"));
                QVERIFY(click(form(), QStringLiteral("saveButton")));
            } else {
                QVERIFY(click(card(QStringLiteral("Masa 1")), QStringLiteral("deleteQrButton")));
                QTRY_VERIFY(dialog());
                QVERIFY(click(dialog(), QStringLiteral("confirmButton")));
            }
            QTRY_VERIFY_WITH_TIMEOUT(!snackTexts().isEmpty(), 5000);
            QCOMPARE(snackTexts().last(), kSaveOutcomeUnknown);
            QTRY_VERIFY_WITH_TIMEOUT(listLoads() > loads, 5000);
            // The change must be in the log exactly once. Sending it again without knowing the
            // outcome could create the menu twice.
            QCOMPARE(f->server
                         .requests(method, method == "POST" ? QStringLiteral("/qr-codes")
                                                            : QStringLiteral("/qr-codes/1"))
                         .size(),
                     1);
        } else if (method == "POST") {
            QVERIFY(click(screen, QStringLiteral("addQrButton")));
            QTRY_VERIFY(form());
            setName(QStringLiteral("Deneme"));
            QVERIFY(click(form(), QStringLiteral("saveButton")));
            if (kind == 1) {
                // A 500 is an answer, so this counts as a plain failure: a dialog over the form,
                // which keeps what was typed.
                QTRY_VERIFY_WITH_TIMEOUT(dialog(), 5000);
                QVERIFY(dialog());
                QCOMPARE(dialog()->objectName(), QStringLiteral("saveErrorDialog"));
                QVERIFY(saveButton());
                QVERIFY(!saveButton()->isBusy());
                QVERIFY(click(dialog(), QStringLiteral("okButton")));
                QTRY_VERIFY(!dialog());
            } else {
                // The request went out and its answer never came: it may have been saved.
                // The form stays, the list is read again, and the user is told to check.
                QTRY_VERIFY_WITH_TIMEOUT(!snackTexts().isEmpty(), 5000);
                QCOMPARE(snackTexts().last(), LocalizationScope::current()->saveOutcomeUnknown());
                QTRY_VERIFY(saveButton());
                QTRY_VERIFY(!saveButton()->isBusy());
                QVERIFY(form());
                // The late route makes the menu after the client stopped waiting.
                if (kind == 0) return;
            }
            // The same form saves once the backend answers again.
            f->server.clearFaults();
            // Sent from the form that has just failed, with the name still in it, so a retry needs
            // no new input.
            QVERIFY(click(form(), QStringLiteral("saveButton")));
            QTRY_VERIFY_WITH_TIMEOUT(!form(), 5000);
        } else {
            // A delete refused with a 500 has no form to return to: the error comes as a short
            // message and the cards stay as they were.
            QVERIFY(click(card(QStringLiteral("Masa 1")), QStringLiteral("deleteQrButton")));
            QTRY_VERIFY(dialog());
            QVERIFY(click(dialog(), QStringLiteral("confirmButton")));
            QTRY_VERIFY_WITH_TIMEOUT(!snackTexts().isEmpty(), 5000);
            if (kind == 1) {
                QVERIFY(snackTexts().last().startsWith(QStringLiteral("Hata: ")));
                QCOMPARE(cardNames(), before);
            } else {
                // A delete whose answer never came may have been made: the list is read again.
                QCOMPARE(snackTexts().last(), LocalizationScope::current()->saveOutcomeUnknown());
                if (kind == 0) return;
            }
        }
        // Still usable: a refresh reads the list again.
        f->server.clearFaults();
        // Counted anew, because the steps above may have read the list already and an older number
        // would let the wait end at once.
        const int loads = listLoads();
        QVERIFY(screen->findChild<PullToRefreshArea*>(QStringLiteral("qrCodesList")));
        screen->findChild<PullToRefreshArea*>(QStringLiteral("qrCodesList"))->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(listLoads() > loads, 5000);
        QTRY_VERIFY(screen->findChild<PullToRefreshArea*>());
        QTRY_VERIFY(!screen->findChild<PullToRefreshArea*>()->isRefreshing());
        // The demo data has four menus and a row removes one at most, so an empty list here would
        // mean that the screen did not recover.
        QVERIFY(!cards().isEmpty());
    }
};

// Creates a full QApplication, which the widgets, focus and mouse events of these tests need.
QTEST_MAIN(TestQrCodesScreen)
#include "tst_qr_codes_screen.moc"

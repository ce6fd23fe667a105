// The custom domain screen against the devserver: the validator, each status word, the
// request, the edit dialog and leaving while a load runs.

#include <QtTest>

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "app_fixture.h"
#include "debug_console.h"
#include "features/admin/custom_domain/presentation/domain_settings_screen.h"
#include "finders.h"
#include "l10n/app_localizations.h"
#include "requests.h"
#include "router/app_router.h"
#include "ui/dialog.h"
#include "ui/localization_scope.h"

using devserver::Fault;
using devserver::Json;
using namespace testing;

// Drives the domain screen in the running app and checks its widgets, the requests it sends and
// the devserver's record. A test first stores a record or injects a fault, then calls open, which
// pushes the screen and waits for its first load; what is set up later can only affect later
// requests. From there it clicks by object name and waits for the next idle state. Counts of the
// status requests tell whether the screen loaded again. The declaration on this line lets a Fault
// travel as a column of a test table.
Q_DECLARE_METATYPE(devserver::Fault)

class TestDomainSettingsScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // The router shows and removes the screen, so this pointer must notice its deletion. It turns
    // null by itself, which cleanup relies on and the last test waits for.
    QPointer<DomainSettingsScreen> screen;

    const AppLocalizations* l10n() { return LocalizationScope::current(); }

    // approved_at and is_active follow from the status, and only the exact word "active" sets
    // them. Restaurant 1 is the one the signed-in admin manages.
    void storeRecord(const std::string& domain, const std::string& status) {
        Json record = Json::object();
        record["restaurant_id"] = 1;
        record["domain"] = domain;
        record["status"] = status;
        record["approved_at"] = status == "active" ? Json("2024-05-01T12:00:00.000Z") : Json();
        record["is_active"] = status == "active";
        record["admin_notes"] = nullptr;
        f->server.store().insert("domain_records", record);
    }

    // Loading starts with the push, so records and faults have to be in place before this call.
    void open() {
        f->go(QStringLiteral("/admin"));
        screen = new DomainSettingsScreen;
        AppRouter::router()->push(screen);
        QTRY_VERIFY(!screen->isLoading());
    }

    // Finds the field even while the form is hidden, so its text can be checked in states that
    // show no form.
    QLineEdit* domainField() {
        return screen->findChild<QLineEdit*>(QStringLiteral("domainField"));
    }
    // Asks for a visible widget: a form that exists but is hidden counts as not shown.
    bool formShown() {
        return visibleOne<QWidget>(screen, QStringLiteral("requestForm")) != nullptr;
    }
    bool cardShown() {
        return visibleOne<QWidget>(screen, QStringLiteral("statusCard")) != nullptr;
    }
    QString fieldError() { return shownText(screen, QStringLiteral("domainFieldError")); }

    // Null when there is no edit button to click. Otherwise the dialog is looked up at once, so
    // the click itself has to open it.
    AppDialog* openEditDialog() {
        if (!click(screen, QStringLiteral("editDomainButton"))) return nullptr;
        return AppDialog::current(screen);
    }

private Q_SLOTS:
    void init() {
        f = std::make_unique<AppFixture>();
        f->signIn(QStringLiteral("admin"));
    }
    void cleanup() {
        // The screen goes before the fixture, because it uses the app and the server that the
        // fixture holds. If the router has already deleted it, the pointer is null and delete does
        // nothing.
        delete screen;
        f.reset();
    }

    void validator_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // "" valid, "required", "invalid"
        QTest::newRow("plain") << "menu.example.com"
                               << "";
        // Capitals are valid and are not changed, so the name is later compared exactly as typed.
        QTest::newRow("capitals") << "Menu.Example.COM"
                                  << "";
        QTest::newRow("one label") << "restoranim"
                                   << "";
        QTest::newRow("digits and inner hyphens") << "qr-1.cafe-9.com"
                                                  << "";
        QTest::newRow("empty") << ""
                               << "required";
        // Spaces around the name are an error and are not trimmed away.
        QTest::newRow("leading space") << " menu.example.com"
                                       << "invalid";
        QTest::newRow("trailing space") << "menu.example.com "
                                        << "invalid";
        // Not "required": the emptiness test looks at the text as it stands, and three spaces are
        // not empty.
        QTest::newRow("spaces only") << "   "
                                     << "invalid";
        QTest::newRow("leading hyphen") << "-menu.example.com"
                                        << "invalid";
        QTest::newRow("label ending in a hyphen") << "menu-.example.com"
                                                  << "invalid";
        QTest::newRow("a..b") << "a..b"
                              << "invalid";
        QTest::newRow("leading dot") << ".example.com"
                                     << "invalid";
        QTest::newRow("trailing dot") << "menu.example.com."
                                      << "invalid";
        QTest::newRow("scheme") << "https://menu.example.com"
                                << "invalid";
        QTest::newRow("path") << "example.com/menu"
                              << "invalid";
        QTest::newRow("underscore") << "my_menu.example.com"
                                    << "invalid";
        // In an ordinary string the compiler turns the escape into the character itself. Under
        // Unicode case folding this one equals an s and the next row's equals a k, so a pattern
        // that ignores case could accept them.
        QTest::newRow("long s") << QStringLiteral("menu.exampl\u017F.com") << "invalid";
        QTest::newRow("Kelvin sign") << QStringLiteral("\u212Aebap.com") << "invalid";
        // The capital of the dotless i is the plain I, so a check that goes through capitals would
        // take it for an ordinary i.
        QTest::newRow("dotless i") << QStringLiteral("men\u0131.com") << "invalid";
        // A pattern ending in "$" may match before a last line break; the validator must not be
        // fooled by that.
        QTest::newRow("trailing line break") << "menu.example.com\n"
                                             << "invalid";
        QTest::newRow("inner line break") << "menu\nexample.com"
                                          << "invalid";
    }
    // Each text is judged twice: by the validator alone, and by the form, which must show the same
    // message or send the request.
    void validator() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        open();
        const QString message = expected == "required"  ? l10n()->domainRequired()
                                : expected == "invalid" ? l10n()->invalidDomain()
                                                        : QString();
        // A valid text gives no value. It is turned into an empty string here to match the empty
        // message of the valid rows.
        QCOMPARE(screen->validateDomain(text).value_or(QString()), message);

        // Through the form, for the texts a line field can hold.
        QVERIFY(domainField());
        domainField()->setText(text);
        // If the field altered the text on entry, the form cannot show this case and the direct
        // check above has to do.
        if (domainField()->text() != text) return;
        QVERIFY(click(screen, QStringLiteral("requestDomainButton")));
        if (!message.isEmpty()) {
            QCOMPARE(fieldError(), message);
            // A text with an error is stopped on the screen; nothing may reach the backend.
            QCOMPARE(requestCount(f->server, "POST", "/domain/request"), 0);
            QVERIFY(formShown());
            return;
        }
        // Sent as typed: a valid text has nothing to trim, and its capitals stay.
        QTRY_VERIFY(f->server.lastRequest("POST", "/domain/request"));
        QCOMPARE(f->server.lastRequest("POST", "/domain/request")->json(),
                 Json({{"domain", text.toStdString()}}));
        // Waits for the card as well as for the end of loading, since the screen is idle before
        // its work begins too.
        QTRY_VERIFY(!screen->isLoading() && cardShown());
        QCOMPARE(shownText(screen, QStringLiteral("statusLabel")), l10n()->pendingApproval());
        QCOMPARE(shownText(screen, QStringLiteral("statusDomainLabel")), text);
        QVERIFY(!formShown());
    }

    // The labels are written out in Turkish, the language the fixture starts in, and not taken
    // from l10n(). Two translations mixed up with each other would therefore be caught.
    void eachStatusWord_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("form");
        QTest::newRow("active") << "active"
                                << "Aktif"
                                << "check_circle" << false;
        QTest::newRow("pending") << "pending_approval"
                                 << "Onay Bekliyor"
                                 << "hourglass_empty" << false;
        // An expired or rejected domain is closed, so the form for a new request stands below the
        // card. The open states show the card alone.
        QTest::newRow("expired") << "expired"
                                 << "Süresi Doldu"
                                 << "timer_off" << true;
        QTest::newRow("rejected") << "rejected"
                                  << "Reddedildi"
                                  << "cancel" << true;
        // A word the screen does not know is shown as it came, with the help icon and without the
        // form.
        QTest::newRow("other word") << "suspended"
                                    << "suspended"
                                    << "help" << false;
        // Status words are compared exactly: "Active" is not "active" and is treated as unknown.
        QTest::newRow("letter case counts") << "Active"
                                            << "Active"
                                            << "help" << false;
        // By default a QLabel guesses whether its text is markup and would draw this one in bold,
        // without the tags.
        QTest::newRow("markup stays text") << "<b>on hold</b>"
                                           << "<b>on hold</b>"
                                           << "help" << false;
    }
    void eachStatusWord() {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QFETCH(bool, form);
        storeRecord("menu.lezzet.example", status.toStdString());
        open();
        QVERIFY(cardShown());
        QWidget* card = visibleOne<QWidget>(screen, QStringLiteral("statusCard"));
        QCOMPARE(shownText(card, QStringLiteral("statusLabel")), label);
        QVERIFY(visibleOne<QLabel>(card, QStringLiteral("statusLabel")));
        // The comparison of the text cannot show this: QLabel returns the same string whether it
        // draws it as markup or not.
        QCOMPARE(visibleOne<QLabel>(card, QStringLiteral("statusLabel"))->textFormat(),
                 Qt::PlainText);
        QCOMPARE(shownText(card, QStringLiteral("statusDomainLabel")), "menu.lezzet.example");
        // An icon's label is named after the icon, for example "check_circleIcon", so finding it
        // proves which icon is shown.
        QVERIFY(visibleOne<QLabel>(card, icon + QStringLiteral("Icon")));
        QVERIFY(visibleOne<QWidget>(card, QStringLiteral("editDomainButton")));
        QCOMPARE(formShown(), form);
        // The form offers the previous domain for a new request.
        QVERIFY(domainField());
        QCOMPARE(domainField()->text(), "menu.lezzet.example");
        // Four examples in every row, also in those without the form, so the examples do not
        // belong to the form.
        QCOMPARE(visible<QLabel>(screen, QStringLiteral("exampleDomainLabel")).size(), 4);
    }

    // The texts must change in place, while the domain in the card and in the field stays as it
    // was.
    void aLanguageChangeRedrawsTheTexts() {
        storeRecord("menu.lezzet.example", "expired");
        open();
        LocalizationScope::setLocale(QStringLiteral("en"));
        // The words are redrawn through the event loop, so this waits; the checks after it can
        // then read at once.
        QTRY_COMPARE(shownText(screen, QStringLiteral("statusLabel")), "Expired");
        QCOMPARE(shownText(screen, QStringLiteral("statusDomainLabel")), "menu.lezzet.example");
        QCOMPARE(shownText(screen, QStringLiteral("domainHelperText")),
                 "Enter only the domain name (without http://)");
        QVERIFY(domainField());
        QCOMPARE(domainField()->text(), "menu.lezzet.example");
    }

    // The examples' pointers face the names they stand before, in either direction, also
    // after a change of language.
    void theExamplePointersFollowTheDirection_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("icon");
        QTest::newRow("Turkish") << "tr"
                                 << "arrow_right";
        QTest::newRow("Arabic") << "ar"
                                << "arrow_left";
    }
    void theExamplePointersFollowTheDirection() {
        QFETCH(QString, language);
        QFETCH(QString, icon);
        // init has already built a fixture in the default language. It is released first so that
        // two never exist together, and the new one needs its own sign-in.
        f.reset();
        f = std::make_unique<AppFixture>(language);
        f->signIn(QStringLiteral("admin"));
        open();
        // Collects the labels anew at each call, so it never holds on to one that a change of
        // language has replaced.
        const auto pointers = [this] {
            QStringList names;
            for (QLabel* label : visible<QLabel>(screen, QStringLiteral("examplePointer")))
                names << label->property("iconName").toString();
            return names;
        };
        // Compares all four at once: one pointer turned the wrong way, or a missing one, fails.
        QCOMPARE(pointers(), QStringList(4, icon));
        // The pointer stands before the name, on the side the text starts from.
        QLabel* pointer = visible<QLabel>(screen, QStringLiteral("examplePointer")).first();
        QLabel* name = visible<QLabel>(screen, QStringLiteral("exampleDomainLabel")).first();
        // Both positions are mapped to the screen, because x values measured in different parents
        // could not be compared.
        const int pointerX = pointer->mapTo(screen, QPoint(0, 0)).x();
        const int nameX = name->mapTo(screen, QPoint(0, 0)).x();
        // Arabic starts on the right, so there the pointer has the larger x; in Turkish it has the
        // smaller one.
        QVERIFY(language == QLatin1String("ar") ? pointerX > nameX : pointerX < nameX);
        // Switches the open screen to the opposite direction. Icons chosen only when the screen
        // was built would keep pointing the old way.
        LocalizationScope::setLocale(language == QLatin1String("ar") ? QStringLiteral("tr")
                                                                     : QStringLiteral("ar"));
        QTRY_COMPARE(pointers(), QStringList(4, language == QLatin1String("ar")
                                                    ? QStringLiteral("arrow_right")
                                                    : QStringLiteral("arrow_left")));
    }

    void noRecordShowsTheEmptyForm() {
        open();
        QVERIFY(!cardShown());
        QVERIFY(formShown());
        QVERIFY(domainField());
        // Without a record there is no previous name to offer, so the field starts empty.
        QVERIFY(domainField()->text().isEmpty());
        QStringList hosts;
        for (QLabel* label : visible<QLabel>(screen, QStringLiteral("exampleDomainLabel")))
            hosts << label->text();
        // Compared as lists, so the order counts as well.
        QCOMPARE(hosts, DomainSettingsScreen::exampleHosts());
        for (const QString& host : hosts) {
            // The last label of the host: "menu.lezzet.example" gives "example". The four names
            // allowed below are reserved and cannot be registered, so no example can point to
            // somebody's real site.
            const QString tld = host.section(QLatin1Char('.'), -1);
            QVERIFY2(QStringList({"example", "test", "invalid", "localhost"}).contains(tld),
                     qPrintable(host));
        }
    }

    // A restaurant without a record (404) is offered the request form.
    void aMissingStatusIsTheForm() {
        f->server.injectFault("GET", "/domain/status", Fault::withStatus(404));
        open();
        QVERIFY(formShown());
        QVERIFY(!cardShown());
        // For the screen a 404 is an answer and not a failure, so there is neither a retry button
        // nor a message.
        QVERIFY(!visibleOne<QWidget>(screen, QStringLiteral("retryButton")));
        QVERIFY(snackBars().isEmpty());
    }

    // A status that could not be read is no answer that there is no domain: the form would
    // ask for a second one. The failure is shown with a retry instead.
    void anUnreadStatusIsNoForm_data() {
        QTest::addColumn<Fault>("fault");
        // Three ways of not knowing: an error status, a body that breaks off, and a page that is
        // not JSON at all.
        QTest::newRow("500") << Fault::withStatus(500, Json{{"message", "Server Error"}});
        QTest::newRow("cut body") << Fault::malformedBody();
        // The status is 200 here, so the screen cannot rely on the HTTP status alone and has to
        // notice that the body is no answer.
        Fault page = Fault::withStatus(200);
        page.body = "<!DOCTYPE html><html><body>Bak\xc4\xb1mday\xc4\xb1z</body></html>";
        page.contentType = "text/html";
        QTest::newRow("maintenance page") << page;
    }
    void anUnreadStatusIsNoForm() {
        QFETCH(Fault, fault);
        f->server.injectFault("GET", "/domain/status", fault);
        open();
        QVERIFY(!formShown());
        QVERIFY(!cardShown());
        auto* retry = visibleOne<QPushButton>(screen, QStringLiteral("retryButton"));
        QVERIFY(retry);
        // With the fault gone the retry reaches the real route. No record was stored, so it is
        // told that there is no domain and shows the form.
        f->server.clearFaults();
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(formShown());
        QVERIFY(!visibleOne<QWidget>(screen, QStringLiteral("retryButton")));
    }

    // A refused request keeps the form with what was typed and says why.
    void aRefusedRequestShowsTheFormAgainWithItsMessage() {
        // A rejected record shows the form with the old name in it, so the test can tell the typed
        // name from a restored one.
        storeRecord("old.example.com", "rejected");
        open();
        f->server.injectFault(
            "POST", "/domain/request",
            Fault::withStatus(422, Json{{"message", "Bu alan adı zaten kayıtlı"}}));
        QVERIFY(domainField());
        domainField()->setText(QStringLiteral("yeni.example.com"));
        QVERIFY(click(screen, QStringLiteral("requestDomainButton")));
        // The request is awaited first. The screen is also idle before it starts, so waiting only
        // for the end of loading could pass too early.
        QTRY_VERIFY(f->server.lastRequest("POST", "/domain/request"));
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(formShown());
        QVERIFY(!cardShown());
        QVERIFY(domainField());
        // The typed name stays for correction and is not replaced by the name of the stored
        // record.
        QCOMPARE(domainField()->text(), "yeni.example.com");
        QTRY_COMPARE(snackBars().size(), 1);
        // The message is put together from the error word, the backend's own text and the HTTP
        // status in brackets.
        QCOMPARE(snackBars().last().text,
                 l10n()->error() + ": Bu alan adı zaten kayıtlı (durum 422)");
    }

    // A request the backend took but whose answer cannot be read may have been recorded:
    // the status is read again and the user is told to check.
    void anUnreadableAnswerToARequestReloadsTheStatus() {
        open();
        // The load on opening is the first status request; the one that must follow the unreadable
        // answer is the second.
        QCOMPARE(requestCount(f->server, "GET", "/domain/status"), 1);
        // Only the answer is spoiled: the route still runs and stores the request, which is what
        // makes the outcome uncertain.
        f->server.injectFault("POST", "/domain/request", Fault::malformedBody());
        QVERIFY(domainField());
        domainField()->setText(QStringLiteral("yeni.example.com"));
        QVERIFY(click(screen, QStringLiteral("requestDomainButton")));
        QTRY_COMPARE(requestCount(f->server, "GET", "/domain/status"), 2);
        QTRY_VERIFY(!snackBars().isEmpty());
        // Neither "saved" nor an error: the text says that the outcome is unknown, because
        // claiming either could be wrong.
        QCOMPARE(snackBars().last().text, l10n()->saveOutcomeUnknown());
        // The backend did record it: the reload shows the pending request.
        QTRY_VERIFY(cardShown());
        QCOMPARE(shownText(screen, QStringLiteral("statusDomainLabel")), "yeni.example.com");
    }

    void aRejectedDomainIsRequestedAgain() {
        storeRecord("old.example.com", "rejected");
        open();
        // Nothing is typed: the form already holds the rejected name, so one click asks for it
        // again.
        QVERIFY(click(screen, QStringLiteral("requestDomainButton")));
        QTRY_VERIFY(!screen->isLoading() && !formShown());
        QCOMPARE(f->server.lastRequest("POST", "/domain/request")->json()["domain"],
                 "old.example.com");
        // The new request takes the place of the rejected record, so the card now shows it as
        // pending.
        QCOMPARE(shownText(screen, QStringLiteral("statusLabel")), l10n()->pendingApproval());
    }

    void editDialog_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("fault");  // "", "422", "refused", "refused silently"
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("outcome");  // "saved", "error" or "" (nothing)
        // An empty field makes the save button do nothing but close the dialog, without a message.
        QTest::newRow("empty sends nothing") << "" << QByteArray() << false << "";
        // Three spaces are not empty, so the dialog sends them as they are. No fault is set for
        // this row: the devserver itself refuses the name.
        QTest::newRow("blank is sent unchanged") << "   " << QByteArray() << true << "error";
        QTest::newRow("422") << "yeni.example.com" << QByteArray("422") << true << "error";
        // HTTP 200 with success false is a refusal too, and must not be taken for a saved change.
        QTest::newRow("success false")
            << "yeni.example.com" << QByteArray("refused") << true << "error";
        QTest::newRow("success false without a message")
            << "yeni.example.com" << QByteArray("refused silently") << true << "error";
        // The capitals show that the name is sent, stored and shown again without being
        // lower-cased.
        QTest::newRow("saved") << "Yeni.Example.com" << QByteArray() << true << "saved";
    }
    void editDialog() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, fault);
        QFETCH(bool, sent);
        QFETCH(QString, outcome);
        storeRecord("menu.lezzet.example", "active");
        open();
        // The faults are set after open and only for PUT, so the status was loaded normally and an
        // active domain stands on the card.
        if (fault == "422")
            f->server.injectFault(
                "PUT", "/domain/update",
                Fault::withStatus(422, Json::parse(R"({"success":false,"message":"Geçersiz",
                                                                         "errors":{"domain":["Geçersiz"]}})")));
        if (fault == "refused")
            f->server.injectFault("PUT", "/domain/update",
                                  Fault::withStatus(200, Json::parse(R"({"success":false,
                                                                         "message":"Bu alan adı kullanımda"})")));
        if (fault == "refused silently")
            f->server.injectFault("PUT", "/domain/update",
                                  Fault::withStatus(200, Json::parse(R"({"success":false})")));
        AppDialog* dialog = openEditDialog();
        QVERIFY(dialog);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("editDomainField"));
        QVERIFY(field);
        // The dialog starts from the present name. It is cleared before typing, so that only the
        // row's text is sent.
        QCOMPARE(field->text(), "menu.lezzet.example");
        field->clear();
        QTest::keyClicks(field, typed);
        // A dialog that closes may be deleted soon after. From here on its fate is asked of this
        // pointer, and the plain pointers are used again only where the dialog is known to be
        // open.
        QPointer<AppDialog> guard(dialog);
        QVERIFY(click(dialog, QStringLiteral("saveButton")));
        // A failed save keeps the dialog with what was typed.
        if (outcome != QLatin1String("error")) QTRY_VERIFY(!guard || guard->isClosed());

        if (!sent) {
            // Gives a request that was wrongly started the chance to leave before the count is
            // taken.
            QCoreApplication::processEvents();
            QCOMPARE(requestCount(f->server, "PUT", "/domain/update"), 0);
            QVERIFY(!screen->isLoading());
            QVERIFY(snackBars().isEmpty());
            QCOMPARE(shownText(screen, QStringLiteral("statusDomainLabel")), "menu.lezzet.example");
            return;
        }
        // The server notes a request before it has answered it, so a status other than 0 is
        // awaited as well.
        QTRY_VERIFY(f->server.lastRequest("PUT", "/domain/update") &&
                    f->server.lastRequest("PUT", "/domain/update")->status != 0);
        QCOMPARE(f->server.lastRequest("PUT", "/domain/update")->json(),
                 Json({{"domain", typed.toStdString()}}));
        // Waits for the message too, since the screen may be idle at a moment when the outcome has
        // not been shown yet.
        QTRY_VERIFY(!screen->isLoading() && !snackBars().isEmpty());
        QTRY_VERIFY(!screen->isLoading());
        const SnackBar bar = snackBars().last();
        if (outcome == "saved") {
            QCOMPARE(bar.text, l10n()->saved() + "!");
            // fromRgba reads the number as alpha, red, green and blue, so this is an opaque
            // colour. The error rows below only require that theirs is a different one.
            QCOMPARE(bar.background, QColor::fromRgba(0xFF10B981));
            // The reload shows what the backend now holds.
            QTRY_COMPARE(shownText(screen, QStringLiteral("statusDomainLabel")), typed);
            QCOMPARE(shownText(screen, QStringLiteral("statusLabel")), l10n()->pendingApproval());
            // One load on opening and one after the save: the card shows what the backend holds
            // and not what was typed.
            QCOMPARE(requestCount(f->server, "GET", "/domain/status"), 2);
            return;
        }
        if (fault == "refused silently") {
            // Without the backend's words the error word stands alone, with nothing after it.
            QCOMPARE(bar.text, l10n()->error());
        } else {
            QVERIFY2(bar.text.startsWith(l10n()->error() + ": "), qPrintable(bar.text));
            // The 2 stands for the colon and the space, so some text must follow them.
            QVERIFY(bar.text.size() > l10n()->error().size() + 2);
        }
        // A refusal at HTTP 200 shows the backend's words alone; the 422 in the next line has its
        // status added to them.
        if (fault == "refused") QCOMPARE(bar.text, l10n()->error() + ": Bu alan adı kullanımda");
        if (fault == "422") QCOMPARE(bar.text, l10n()->error() + ": Geçersiz (durum 422)");
        QVERIFY(bar.background != QColor::fromRgba(0xFF10B981));
        // The previous content returns, without a reload.
        QCOMPARE(shownText(screen, QStringLiteral("statusDomainLabel")), "menu.lezzet.example");
        QCOMPARE(shownText(screen, QStringLiteral("statusLabel")), l10n()->active());
        // Still only the load from opening: a clear refusal changed nothing, so there is nothing
        // to read again.
        QCOMPARE(requestCount(f->server, "GET", "/domain/status"), 1);
        QCOMPARE(f->server.store().collection("domain_records")[0]["domain"],
                 "menu.lezzet.example");
        // Checked before the field is read, because the field lives inside the dialog and would be
        // gone with it.
        QVERIFY(guard && !guard->isClosed());
        QCOMPARE(field->text(), typed);
        QTRY_VERIFY(guard->findChild<QPushButton*>(QStringLiteral("saveButton")));
        // The button must work again, or the user could correct the name but not send it. It is
        // looked up by name at each try and not kept from before the save.
        QTRY_VERIFY(guard->findChild<QPushButton*>(QStringLiteral("saveButton"))->isEnabled());
        // The failed save has left the dialog open, so the test closes it itself before cleanup
        // deletes the screen.
        guard->close();
    }

    void cancellingTheDialogSendsNothing() {
        storeRecord("menu.lezzet.example", "pending_approval");
        open();
        AppDialog* dialog = openEditDialog();
        QVERIFY(dialog);
        // The text is changed first, so that a cancel which saved after all would have something
        // to send.
        dialog->findChild<QLineEdit*>(QStringLiteral("editDomainField"))
            ->setText(QStringLiteral("x.example.com"));
        QVERIFY(click(dialog, QStringLiteral("cancelButton")));
        // Sending may need a turn of the event loop, so one is given before the count is trusted
        // to be 0.
        QCoreApplication::processEvents();
        QCOMPARE(requestCount(f->server, "PUT", "/domain/update"), 0);
        QVERIFY(!screen->isLoading());
        // The back key does what cancel does.
        dialog = openEditDialog();
        QVERIFY(dialog);
        QPointer<AppDialog> guard(dialog);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("editDomainField"));
        QVERIFY(field);
        field->setText(QStringLiteral("y.example.com"));
        // Sent to the field, where the user's cursor would be: Escape has to find its way from
        // there to the dialog.
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(!guard || guard->isClosed());
        QCoreApplication::processEvents();
        QCOMPARE(requestCount(f->server, "PUT", "/domain/update"), 0);
    }

    void leavingWhileTheStatusLoads() {
        // The server keeps the answer back, so the screen can be left while its load is certainly
        // still open.
        f->server.injectFault("GET", "/domain/status", Fault::heldAnswer());
        f->go(QStringLiteral("/admin"));
        // open() is not used here, because it waits for the end of a load that cannot end yet.
        screen = new DomainSettingsScreen;
        AppRouter::router()->push(screen);
        QVERIFY(screen->isLoading());
        // The request must have reached the server before the page is left. Otherwise there would
        // be no late answer to test.
        QTRY_COMPARE(f->server.heldAnswerCount(), 1);
        AppRouter::router()->pop();
        // The pointer turning null shows that the screen is really deleted and not merely hidden.
        QTRY_VERIFY(!screen);
        // Now the answer arrives for a screen that no longer exists. Its handler must not touch
        // the deleted object.
        f->releaseHeldAnswers();
        // Shows that the answer did go out, so the quiet checks after it are not passed for want
        // of one.
        QCOMPARE(f->server.lastRequest("GET", "/domain/status")->status, 200);
        QVERIFY(snackBars().isEmpty());
        QCOMPARE(AppRouter::router()->location(), "/admin");
    }
};

QTEST_MAIN(TestDomainSettingsScreen)
#include "tst_domain_settings_screen.moc"

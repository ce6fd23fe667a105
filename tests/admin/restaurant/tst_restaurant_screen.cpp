// The restaurant profile screen against the in-process devserver: the stored profile, the
// customer-order switch, the logo picked and cropped in the window, the JSON and the
// multipart save, and failures.

#include <QtTest>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "features/admin/restaurant/presentation/logo_avatar.h"
#include "features/admin/restaurant/presentation/restaurant_settings_screen.h"
#include "in_view.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "photo_pick.h"
#include "profile_test_support.h"
#include "ui/busy_button.h"
#include "ui/switch.h"

using namespace profiletest;
using devserver::Json;

// Clicks and types through the restaurant profile screen, then judges the outcome by the widgets,
// the requests the in-process server logged and the record in its store. Each test gets its own
// fixture; open loads the screen above the home page, and save clicks its button. The page closes
// after a successful save, so the tests wait for the screen pointer to turn null. While no new
// logo is picked a save goes out as a JSON PUT; with one it is a multipart POST. Changes to the
// stored profile have to be made before open, because the screen reads it while opening.
class TestRestaurantScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> f;
    // Turns null by itself when the screen is deleted, which is how the tests see that a save
    // closed the page. A plain pointer would be left dangling at that point.
    QPointer<RestaurantSettingsScreen> screen;
    // Belongs to the test object and not to the fixture, so the pictures written here stay on disk
    // until the whole run is over.
    QTemporaryDir pictures;

    // Finds the texts through the screen, so it is for use while the page is open. Once a save has
    // closed it, the texts are looked up through the root widget instead.
    const AppLocalizations* l10n() const { return AppLocalizations::of(screen); }
    // Gives the store's own record by reference: a change made before open decides what the server
    // serves, and a read after a save shows what was stored.
    Json& restaurant() { return *f->server.store().restaurant(1); }

    // Waits until loading has ended, whether the profile arrived or the read failed, so the
    // failure tests can use it as well. The screen pointer is replaced each time, which lets one
    // test open the page twice.
    void open() {
        screen = openAboveHome<RestaurantSettingsScreen>(*f);
        QTRY_VERIFY(screen && !screen->isLoading());
        QCoreApplication::processEvents();  // the new content is shown on the next turn
    }
    // Looks the field up again at each call, because a retry puts the form where the failure
    // stood. The result can be null, so the tests check it before using it.
    QLineEdit* field(const char* name) {
        return visibleOne<QLineEdit>(screen, QString::fromLatin1(name));
    }
    ToggleSwitch* allowSwitch() {
        return visibleOne<ToggleSwitch>(screen, QStringLiteral("customerCanOrderSwitch"));
    }
    // Only clicks. The answer comes later, so callers wait for the page to close, or for isSaving
    // to end when the save is expected to fail.
    void save() {
        QTest::mouseClick(visibleOne<BusyButton>(screen, QStringLiteral("saveButton")),
                          Qt::LeftButton);
    }
    // The answer to the file dialog has to be in place before the click that opens the dialog. The
    // picture is 900 x 500, so a square result can only come from the crop. With confirmCrop false
    // the file is chosen but the crop is cancelled.
    bool pickLogo(bool confirmCrop = true) {
        testing::answerFileDialog(
            testing::writePicture(pictures, QStringLiteral("wide.png"), QSize(900, 500)));
        QTest::mouseClick(visibleOne<LogoAvatar>(screen, QStringLiteral("logoAvatar")),
                          Qt::LeftButton);
        return testing::finishCrop(screen, confirmCrop);
    }
    // The text fields and file names of the last multipart save.
    QMap<QString, QString> sentForm(QString* fileName = nullptr, QByteArray* file = nullptr) {
        QMap<QString, QString> fields;
        const auto post = f->server.lastRequest("POST", QStringLiteral("/restaurant?_method=PUT"));
        // With no multipart save in the log the map stays empty and the out parameters keep their
        // values, so a later comparison fails without a null request being read.
        if (!post) return fields;
        for (const devserver::FormPart& part :
             devserver::parseMultipart(post->header("Content-Type"), post->body)) {
            if (part.isFile()) {
                // Joins the part's field name and file name, so that one comparison checks both,
                // as in logo=logo.jpg.
                if (fileName) *fileName = QString::fromUtf8(part.name + '=' + part.fileName);
                if (file) *file = part.data;
            } else {
                fields.insert(QString::fromUtf8(part.name), QString::fromUtf8(part.data));
            }
        }
        return fields;
    }

private Q_SLOTS:
    // At 1280 x 720 the save button is in view without scrolling, whatever the form holds.
    void saveButtonStaysInView_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Turkish") << "tr";
        QTest::newRow("Arabic") << "ar";
    }
    void saveButtonStaysInView() {
        QFETCH(QString, language);
        // init has already built a Turkish fixture. It is destroyed first, because the assignment
        // alone would build the new one while the old one still existed.
        f.reset();
        f = std::make_unique<AppFixture>(language);
        // The in-view check below means something only at this window size, so the size is checked
        // first.
        QCOMPARE(f->root()->size(), QSize(1280, 720));
        open();
        auto* button = visibleOne<BusyButton>(screen, QStringLiteral("saveButton"));
        QVERIFY(button);
        QVERIFY(testing::wholeInView(button));
    }
    // Runs once, before the first init, so the selector is registered before a test builds its
    // fixture or opens a file dialog.
    void initTestCase() { testing::registerFileSelector(); }
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("tr")); }
    // Qt Test runs this after a failed test too, so neither changed timeouts nor a fixture carry
    // over to the next one.
    void cleanup() {
        restoreTimeouts();
        f.reset();
    }

    void showsAndSavesTheProfileAsJson() {
        open();
        QVERIFY(field("restaurantNameField"));
        QCOMPARE(field("restaurantNameField")->text(), QStringLiteral("Demo Restoran"));
        QVERIFY(field("addressField"));
        QCOMPARE(field("addressField")->text(),
                 QStringLiteral("Bağdat Caddesi No: 12, Kadıköy, İstanbul"));
        QVERIFY(field("phoneField"));
        QCOMPARE(field("phoneField")->text(), QStringLiteral("902161234567"));
        QVERIFY(field("emailField"));
        QCOMPARE(field("emailField")->text(), QStringLiteral("info@demo-restoran.test"));
        QCOMPARE(field("addressField")->layoutDirection(), Qt::LeftToRight);
        QVERIFY(allowSwitch());
        QVERIFY(allowSwitch()->isChecked());
        QTRY_VERIFY(visibleOne<LogoAvatar>(screen, QStringLiteral("logoAvatar")));
        // The picture can arrive later than the form's texts, so this waits for it where a single
        // check could come too early.
        QTRY_VERIFY(
            !visibleOne<LogoAvatar>(screen, QStringLiteral("logoAvatar"))->showsPlaceholder());
        QVERIFY(field("addressField"));
        field("addressField")->setText(QStringLiteral("Moda Cd. 5"));
        save();
        QTRY_VERIFY(!screen);
        const auto put = f->server.lastRequest("PUT", QStringLiteral("/restaurant"));
        QVERIFY(put);
        // Compares the whole body, so an extra key fails the test as well: without a new logo only
        // the four texts and the switch are sent.
        QCOMPARE(put->json(), (Json{{"name", "Demo Restoran"},
                                    {"address", "Moda Cd. 5"},
                                    {"phone", "902161234567"},
                                    {"email", "info@demo-restoran.test"},
                                    {"allow_customer_orders", true}}));
        QCOMPARE(requestCount(f->server, "POST", QStringLiteral("/restaurant?_method=PUT")), 0);
        QCOMPARE(lastSnack(), AppLocalizations::of(f->root())->saved());
        QCOMPARE(restaurant()["address"], Json("Moda Cd. 5"));
        // The working hours in the settings stay as they were.
        QVERIFY(restaurant()["settings"].contains("working_hours"));
    }

    void customerOrdersSwitch_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("missing") << "" << true;
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
    }
    // Saves what is shown and then its opposite. For the row with the key missing, the switch
    // shows on, the first save sends true, the page is opened again, and after one click the
    // second save sends false.
    void customerOrdersSwitch() {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        if (stored.isEmpty())
            restaurant().erase("allow_customer_orders");
        else
            restaurant()["allow_customer_orders"] = Json::parse(stored.toStdString());
        open();
        QVERIFY(allowSwitch());
        QCOMPARE(allowSwitch()->isChecked(), shown);
        save();
        QTRY_VERIFY(!screen);
        QCOMPARE(f->server.lastRequest("PUT", QStringLiteral("/restaurant"))
                     ->json()["allow_customer_orders"],
                 Json(shown));

        // Flipped, the next save sends the other value.
        open();
        QTest::mouseClick(allowSwitch(), Qt::LeftButton);
        QCOMPARE(screen->allowCustomerOrders(), !shown);
        QCOMPARE(requestCount(f->server, "PUT", QStringLiteral("/restaurant")),
                 1);  // nothing sent yet
        save();
        QTRY_VERIFY(!screen);
        QCOMPARE(f->server.lastRequest("PUT", QStringLiteral("/restaurant"))
                     ->json()["allow_customer_orders"],
                 Json(!shown));
    }

    // A backend that keeps the switch as 0 or 1: the texts that were read are shown with
    // the failure, the switch at its default and no stored logo; the form can be saved.
    void aSwitchOfAnotherKindShowsTheTextsWithTheFailure_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("1") << "1";
        QTest::newRow("0") << "0";
        QTest::newRow("a text") << "\"1\"";
    }
    // The row texts are parsed as JSON, so the profile holds the number 1, the number 0 or a
    // string. None of them is a boolean, and the switch therefore shows its default, on, even for
    // 0.
    void aSwitchOfAnotherKindShowsTheTextsWithTheFailure() {
        QFETCH(QString, stored);
        restaurant()["allow_customer_orders"] = Json::parse(stored.toStdString());
        open();
        QVERIFY(lastSnack().startsWith(l10n()->error() + QStringLiteral(": ")));
        QTRY_VERIFY(field("restaurantNameField"));
        QCOMPARE(field("restaurantNameField")->text(), QStringLiteral("Demo Restoran"));
        auto* failure = visibleOne<QLabel>(screen, QStringLiteral("loadFailureText"));
        QVERIFY(failure);
        QCOMPARE(failure->text(), lastSnack());
        // The failure text is shown as it is; rich text would let markup inside a message change
        // how it looks.
        QCOMPARE(failure->textFormat(), Qt::PlainText);
        QVERIFY(allowSwitch());
        QVERIFY(allowSwitch()->isChecked());
        QVERIFY(!screen->logo());
        QVERIFY(visibleOne<BusyButton>(screen, QStringLiteral("saveButton")));
    }

    void unreadableProfileOffersNoForm_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("time-out") << "time-out";
        QTest::newRow("server error") << "5xx";
        QTest::newRow("dropped connection") << "dropped";
    }
    void unreadableProfileOffersNoForm() {
        QFETCH(QString, cause);
        const bool shape = cause.startsWith(QLatin1Char('1')) || cause.startsWith(QLatin1Char('"'));
        if (shape)
            restaurant()["allow_customer_orders"] = Json::parse(cause.toStdString());
        else
            f->server.injectFault("GET", QStringLiteral("/restaurant"), failureFault(cause));
        open();
        QVERIFY(lastSnack().startsWith(l10n()->error() + QStringLiteral(": ")));
        QCOMPARE(snackBars().last().background, QColor(0xF4, 0x43, 0x36));
        // In place of the form: the failure and retry; nothing can be saved over the profile.
        QVERIFY(!visibleOne<BusyButton>(screen, QStringLiteral("saveButton")));
        QVERIFY(!visibleOne<QLineEdit>(screen, QStringLiteral("restaurantNameField")));
        QVERIFY(!visibleOne<LogoAvatar>(screen, QStringLiteral("logoAvatar")));
        auto* retry = visibleOne<QPushButton>(screen, QStringLiteral("retryButton"));
        QVERIFY(retry);
        QCOMPARE(retry->text(), l10n()->retry());

        f->server.clearFaults();
        // Stored as false before the retry because the switch is on by default: only a form filled
        // from the new read can show it off.
        restaurant()["allow_customer_orders"] = false;
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(field("restaurantNameField"));
        QVERIFY(allowSwitch());
        QVERIFY(!allowSwitch()->isChecked());
        QCOMPARE(field("restaurantNameField")->text(), QStringLiteral("Demo Restoran"));
        QCOMPARE(requestCount(f->server, "PUT", QStringLiteral("/restaurant")), 0);
    }

    void newLogoGoesAsMultipart_data() {
        QTest::addColumn<bool>("allow");
        QTest::newRow("allowed") << true;
        QTest::newRow("not allowed") << false;
    }
    void newLogoGoesAsMultipart() {
        QFETCH(bool, allow);
        restaurant()["allow_customer_orders"] = allow;
        // Taken as a copy before the save, since the save replaces the value in the same record.
        const std::string oldLogo = restaurant()["logo"].get<std::string>();
        open();
        QVERIFY(pickLogo());
        QTRY_VERIFY(screen->pickedLogo());
        auto* avatar = visibleOne<LogoAvatar>(screen, QStringLiteral("logoAvatar"));
        QVERIFY(avatar);
        // The avatar shows the cropped picture at once, before anything is sent; the request count
        // below confirms that picking alone does not save.
        QCOMPARE(avatar->source(), *screen->pickedLogo());
        QVERIFY(!avatar->showsPlaceholder());
        QCOMPARE(f->server.requests("POST", QStringLiteral("/restaurant?_method=PUT")).size(),
                 0);  // not yet
        save();
        QTRY_VERIFY(!screen);
        QString file;
        QByteArray bytes;
        const QMap<QString, QString> sent = sentForm(&file, &bytes);
        // A form part carries text, so the switch goes as 1 or 0 here, where the JSON save sends
        // true or false.
        QCOMPARE(sent.value(QStringLiteral("allow_customer_orders")),
                 allow ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(sent.value(QStringLiteral("name")), QStringLiteral("Demo Restoran"));
        QCOMPARE(sent.value(QStringLiteral("phone")), QStringLiteral("902161234567"));
        // Counts the text parts only; sentForm reports the logo through its out parameters and not
        // in the map.
        QCOMPARE(sent.size(), 5);
        QCOMPARE(file, QStringLiteral("logo=logo.jpg"));
        const QImage logo = QImage::fromData(bytes);
        QVERIFY(!logo.isNull());
        QCOMPARE(logo.width(), logo.height());  // cropped square
        QVERIFY(logo.width() <= 800);
        QCOMPARE(requestCount(f->server, "PUT", QStringLiteral("/restaurant")), 0);
        QVERIFY(restaurant()["logo"].get<std::string>() != oldLogo);
        QCOMPARE(restaurant()["allow_customer_orders"], Json(allow));
    }

    void cancelledPickKeepsTheLogo_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("picker") << "picker";
        QTest::newRow("cropper") << "cropper";
    }
    void cancelledPickKeepsTheLogo() {
        QFETCH(QString, step);
        open();
        auto* avatar = visibleOne<LogoAvatar>(screen, QStringLiteral("logoAvatar"));
        QVERIFY(avatar);
        const QString stored = avatar->source();
        // The picker row closes the file dialog without a file; the cropper row chooses a file and
        // cancels the crop. Both must leave the same state, so they share the checks below.
        if (step == QLatin1String("picker")) {
            testing::answerFileDialog(std::nullopt);
            QTest::mouseClick(avatar, Qt::LeftButton);
        } else {
            QVERIFY(pickLogo(false));
        }
        QTRY_VERIFY(!ImageCropper::current(screen));
        QVERIFY(!screen->pickedLogo());
        QCOMPARE(avatar->source(), stored);
        save();
        QTRY_VERIFY(!screen);
        QVERIFY(f->server.lastRequest("PUT", QStringLiteral("/restaurant")));
        // A kept logo is left out of the body altogether, not sent again with its old value.
        QVERIFY(
            !f->server.lastRequest("PUT", QStringLiteral("/restaurant"))->json().contains("logo"));
        QCOMPARE(requestCount(f->server, "POST", QStringLiteral("/restaurant?_method=PUT")), 0);
    }

    void emptyNameBlocksTheSave() {
        open();
        QVERIFY(field("restaurantNameField"));
        field("restaurantNameField")->clear();
        save();
        QCOMPARE(shownTexts(screen, QStringLiteral("restaurantNameError")),
                 QStringList{l10n()->requiredField()});
        QCOMPARE(requestCount(f->server, "PUT", QStringLiteral("/restaurant")), 0);
        // Blanks are not empty: they are sent, and the backend refuses them.
        QTest::keyClicks(field("restaurantNameField"), QStringLiteral("   "));
        // The message goes as soon as something is typed, without another attempt to save.
        QVERIFY(shownTexts(screen, QStringLiteral("restaurantNameError")).isEmpty());
        save();
        // Waits for the save to end and not for the page to close, because a refused save leaves
        // the page open.
        QTRY_VERIFY(!screen->isSaving());
        QCOMPARE(f->server.lastRequest("PUT", QStringLiteral("/restaurant"))->json()["name"],
                 Json("   "));
        QVERIFY(lastSnack().startsWith(l10n()->error() + QStringLiteral(": ")));
        QVERIFY(screen);
    }

    void failedSaveKeepsEverything_data() { addFailureRows(); }
    void failedSaveKeepsEverything() {
        QFETCH(QString, failure);
        open();
        QVERIFY(pickLogo());
        QTRY_VERIFY(screen->pickedLogo());
        QVERIFY(field("emailField"));
        field("emailField")->setText(QStringLiteral("yeni@demo.test"));
        // The fault is set for POST because a logo has been picked; a save without one would go
        // out as PUT and miss it.
        f->server.injectFault("POST", QStringLiteral("/restaurant"), failureFault(failure));
        save();
        QVERIFY(screen->isSaving());
        save();  // ignored while the save runs
        QTRY_VERIFY(!screen->isSaving());
        // A save whose answer never came may have been made, and says so; a refusal says why.
        if (failure == QLatin1String("5xx"))
            QVERIFY(lastSnack().startsWith(l10n()->error() + QStringLiteral(": ")));
        else
            QCOMPARE(lastSnack(), l10n()->changeMayHaveBeenMade());
        QVERIFY(screen && screen->pickedLogo());
        QVERIFY(field("emailField"));
        QCOMPARE(field("emailField")->text(), QStringLiteral("yeni@demo.test"));
        QVERIFY(visibleOne<BusyButton>(screen, QStringLiteral("saveButton")));
        QVERIFY(!visibleOne<BusyButton>(screen, QStringLiteral("saveButton"))->isBusy());
        f->server.clearFaults();
        // Empties the log so that the form read below can only come from the second save, which
        // has to carry the edited email without it being typed again.
        f->server.clearLog();
        save();
        QTRY_VERIFY(!screen);
        QCOMPARE(sentForm().value(QStringLiteral("email")), QStringLiteral("yeni@demo.test"));
        QCOMPARE(restaurant()["email"], Json("yeni@demo.test"));
    }
};

// Supplies main with the application object that widgets need. The moc file included after it
// holds the meta-object code for a Q_OBJECT class defined in a .cpp file; without it the test
// would not link.
QTEST_MAIN(TestRestaurantScreen)
#include "tst_restaurant_screen.moc"

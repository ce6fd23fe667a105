/*
 * Signs in to the app as admin against an in-process backend and checks what a QR menu's detail
 * page shows, copies and saves. Tests put their records in the backend's store first, because the
 * page asks for the domain as it opens. The walk from the admin home through settings to a card
 * then fills list and detail, which the reading helpers depend on. Saved pictures go to the
 * documents folder, which init clears, so a file found there comes from the running test. Some
 * tests decode the picture again and compare it with the address on the page.
 */
#include <QtTest>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

#include "contrast.h"
#include "core/images/network_image_cache.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "features/admin/qr/presentation/qr_code_view.h"
#include "features/admin/qr/presentation/qr_codes_screen.h"
#include "features/admin/qr/presentation/qr_detail_screen.h"
#include "features/customer/domain/menu_code.h"
#include "features/customer/presentation/screens/menu_screen.h"
#include "in_view.h"
#include "look_contrast.h"
#include "main.h"
#include "scanner/qr_frame_decoder.h"
#include "settings_menu_support.h"
#include "ui/styling.h"

using namespace settingstest;
using devserver::Fault;

// One QR menu's code against the in-process backend: the host its address uses, the
// address itself, copying it, and the saved image, which a scanner reads back.
class TestQrDetailScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;
    // The app owns its pages. A QPointer turns null when its page is destroyed, so a page that
    // closes leaves no dangling pointer here.
    QPointer<QrCodesScreen> list;
    QPointer<QrDetailScreen> detail;

    // Looks the store up through f on each call, because one test replaces the fixture midway.
    // Don't keep the reference across a reset of f.
    devserver::DataStore& store() { return f->server.store(); }

    // init deletes this path with its content, and the tests look for the export's files in it, so
    // it has to resolve to the same folder the page saves to.
    static QString documents() {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }

    // Works on a copy and ties it to restaurant 1, the one the signed-in admin belongs to. Call it
    // before the detail opens, since the lookup runs once at that point.
    void addDomain(const Json& record) {
        Json stored = record;
        stored["restaurant_id"] = 1;
        store().insert("domain_records", stored);
    }

    // Gets to the list the way a user does, by clicks, and takes whatever page is then current.
    // The casts double as checks: a wrong page gives null and fails the QVERIFY.
    void openList() {
        auto* home = qobject_cast<AdminHomeScreen*>(f->go(QStringLiteral("/admin")));
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading(), 5000);
        QVERIFY(click(home, QStringLiteral("settingsNavButton")));
        QTest::mouseClick(entry(home, QStringLiteral("qrCodes")), Qt::LeftButton);
        list = qobject_cast<QrCodesScreen*>(currentPage());
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 5000);
    }

    // Opens the detail of the card with that name and waits for the domain lookup.
    void openDetail(const QString& name) {
        openList();
        // The loop does not stop at a match, so with two cards of the same name the last one would
        // be opened.
        QWidget* target = nullptr;
        for (QWidget* card : visible<QWidget>(list, QStringLiteral("qrCard")))
            if (labelText(card, QStringLiteral("qrNameLabel")) == name) target = card;
        // Prints the name that was looked for when no card carries it.
        QVERIFY2(target, qPrintable(name));
        QVERIFY(click(target, QStringLiteral("viewQrButton")));
        detail = qobject_cast<QrDetailScreen*>(currentPage());
        QVERIFY(detail);
        // isLoading() stays true while the domain request is pending, so after this wait the
        // address has its final host.
        QTRY_VERIFY_WITH_TIMEOUT(!detail->isLoading(), 5000);
    }

    QString shownAddress() {
        auto* label = detail->findChild<QLabel*>(QStringLiteral("qrAddressLabel"));
        return label ? label->property("fullText").toString() : QStringLiteral("<none>");
    }
    bool badgeShown() {
        return !visible<QWidget>(detail, QStringLiteral("customDomainBadge")).isEmpty();
    }
    // Null while the lookup runs, as the page has no code view until then; whileLoading checks
    // exactly that.
    QrCodeView* codeView() { return detail->findChild<QrCodeView*>(); }

    // The files in the documents folder, named as the export names them.
    QStringList savedFiles() {
        // A folder that does not exist gives an empty list, so this can be called before anything
        // has been saved.
        return QDir(documents()).entryList({QStringLiteral("qr_*.png")}, QDir::Files);
    }

private Q_SLOTS:
    // Runs once, before init builds the first fixture. The tables below expect this host wherever
    // the custom domain is not used.
    void initTestCase() { qputenv("DAVAVI_MENU_WEB_HOST", "menu.rozedo.test"); }
    // Runs before each data row too. The snack bar log and the image cache outlive a fixture, so
    // they are reset here; otherwise last() or isEmpty() could see a message from an earlier test.
    void init() {
        ScaffoldMessenger::shownForTests().clear();
        NetworkImageCache::resetForTests();
        // The Turkish texts expected throughout this class follow from this language.
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("admin"));
        // Two removals, because the path can be either thing: removeRecursively() clears a folder,
        // and the second call clears the plain file that writeFailureIsShown puts in its place.
        QDir(documents()).removeRecursively();
        QFile::remove(documents());
    }
    // Runs after a failed test as well, which is why the process-wide settings, the dark look and
    // the time-outs, are put back here and not at the end of the tests that change them.
    void cleanup() {
        SystemThemeSource::instance().setDark(false);
        ApiClient::setTimeouts(std::chrono::seconds(30), std::chrono::seconds(30));
        QFile::remove(documents());
        detail.clear();
        list.clear();
        f.reset();
    }

    // The custom host is taken when the whole record can be read, is_active is the boolean true
    // and the domain is a bare host name. Each other row breaks one of these and expects the
    // default host without a badge.
    void hostOfTheAddress_data() {
        QTest::addColumn<QByteArray>("record");  // empty: no domain record
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("badge");
        const QByteArray active =
            "{\"domain\":\"menu.demo-restoran.com\",\"status\":\"active\",\"is_active\":true}";
        QTest::newRow("no domain") << QByteArray() << "menu.rozedo.test" << false;
        QTest::newRow("inactive")
            << QByteArray(
                   "{\"domain\":\"menu.demo-restoran.com\",\"status\":\"pending_approval\","
                   "\"is_active\":false}")
            << "menu.rozedo.test" << false;
        // A missing is_active counts as false, even though the status says active.
        QTest::newRow("no is_active")
            << QByteArray("{\"domain\":\"menu.demo-restoran.com\",\"status\":\"active\"}")
            << "menu.rozedo.test" << false;
        QTest::newRow("active") << active << "menu.demo-restoran.com" << true;
        // One field that cannot be read discards the whole record: the domain and the flag are
        // fine here, but the date is not.
        QTest::newRow("unreadable: approved_at")
            << QByteArray(
                   "{\"approved_at\":\"yesterday\",\"domain\":\"menu.demo-restoran.com\","
                   "\"status\":\"active\","
                   "\"is_active\":true}")
            << "menu.rozedo.test" << false;
        // The number 1 is not accepted as true.
        QTest::newRow("unreadable: is_active 1")
            << QByteArray(
                   "{\"domain\":\"menu.demo-restoran.com\",\"status\":\"active\",\"is_active\":1}")
            << "menu.rozedo.test" << false;
        QTest::newRow("not a host: path")
            << QByteArray(
                   "{\"domain\":\"menu.demo-restoran.com/x\",\"status\":\"active\","
                   "\"is_active\":true}")
            << "menu.rozedo.test" << false;
        QTest::newRow("not a host: scheme")
            << QByteArray(
                   "{\"domain\":\"https://evil.example\",\"status\":\"active\",\"is_active\":true}")
            << "menu.rozedo.test" << false;
        // In a URL the part before the @ would be a user name and only menu.demo the host, so such
        // a value is not a bare host.
        QTest::newRow("not a host: user")
            << QByteArray(
                   "{\"domain\":\"evil.example@menu.demo\",\"status\":\"active\","
                   "\"is_active\":true}")
            << "menu.rozedo.test" << false;
    }
    void hostOfTheAddress() {
        QFETCH(QByteArray, record);
        QFETCH(QString, host);
        QFETCH(bool, badge);
        if (!record.isEmpty()) addDomain(Json::parse(record.constData()));
        openDetail(QStringLiteral("Bahçe 1"));
        // Opening the page asks for the domain exactly once.
        QCOMPARE(requestCount(f->server, "GET", QStringLiteral("/domain/status")), 1);
        const QString address = QStringLiteral("https://%1/menu/bahce-1").arg(host);
        QCOMPARE(detail->_qrUrl(), address);
        QCOMPARE(shownAddress(), address);
        QVERIFY(codeView());
        // The getter, the label and the drawn code are compared with the same string, so the code
        // cannot lead anywhere other than the address printed beside it.
        QCOMPARE(codeView()->text(), address);
        QCOMPARE(badgeShown(), badge);
        if (badge)
            QCOMPARE(labelText(detail, QStringLiteral("customDomainActiveLabel")),
                     QStringLiteral("Özel Web Adresi Aktif"));
    }

    void lookupFailuresFallBack_data() {
        QTest::addColumn<int>("kind");  // 0 time-out, 1 server error, 2 dropped, 3 not found
        QTest::newRow("time-out") << 0;
        QTest::newRow("5xx") << 1;
        QTest::newRow("dropped") << 2;
        QTest::newRow("404") << 3;
    }
    void lookupFailuresFallBack() {
        QFETCH(int, kind);
        // The store holds a usable domain, so the default host below can only come from the failed
        // lookup. Without this record the test would pass even if the fault did nothing.
        addDomain(Json::parse(
            "{\"domain\":\"menu.demo-restoran.com\",\"status\":\"active\",\"is_active\":true}"));
        // The 300 ms limit is shorter than the 1500 ms delay, so the first row ends by time-out.
        // If the client waited instead, the answer would arrive within openDetail's 5000 ms and
        // bring the custom host, failing the address check.
        ApiClient::setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(300));
        const Fault fault = kind == 0   ? Fault::delayed(1500)
                            : kind == 1 ? Fault::withStatus(503)
                            : kind == 2 ? Fault::droppedConnection()
                                        : Fault::withStatus(404);
        // Has to be in place before the page opens, because the request is sent then.
        f->server.injectFault("GET", QStringLiteral("/domain/status"), fault);
        openDetail(QStringLiteral("Masa 1"));
        QCOMPARE(detail->_qrUrl(), QStringLiteral("https://menu.rozedo.test/menu/masa-1"));
        QVERIFY(!badgeShown());
        QVERIFY(snackTexts().isEmpty());  // silently
        // Usable: the save action is there and saves.
        auto* action = detail->findChild<QToolButton*>(QStringLiteral("saveActionButton"));
        QVERIFY(action);
        QVERIFY(action->isVisible());
        QTest::mouseClick(action, Qt::LeftButton);
        // Counted straight after the click without waiting, so the save must be finished when the
        // click returns.
        QCOMPARE(savedFiles().size(), 1);
    }

    // Opens the card by hand, since openDetail would wait until the state under test is over. The
    // 300 ms delay keeps the lookup pending long enough to look at the page.
    void whileLoading() {
        f->server.injectFault("GET", QStringLiteral("/domain/status"), Fault::delayed(300));
        openList();
        QVERIFY(click(visible<QWidget>(list, QStringLiteral("qrCard")).first(),
                      QStringLiteral("viewQrButton")));
        detail = qobject_cast<QrDetailScreen*>(currentPage());
        QVERIFY(detail->isLoading());
        QVERIFY(detail->findChild<QToolButton*>(QStringLiteral("saveActionButton")));
        // The two are held back differently: the save action exists but is hidden, while the code
        // view is not there at all.
        QVERIFY(!detail->findChild<QToolButton*>(QStringLiteral("saveActionButton"))->isVisible());
        QVERIFY(!codeView());
        QTRY_VERIFY(!detail->isLoading());
        QVERIFY(detail->findChild<QToolButton*>(QStringLiteral("saveActionButton"))->isVisible());
        QVERIFY(detail->findChild<QToolButton*>(QStringLiteral("saveActionButton")));
        QCOMPARE(detail->findChild<QToolButton*>(QStringLiteral("saveActionButton"))->toolTip(),
                 QStringLiteral("Kaydet"));
    }

    void titlesAndHeader_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("type");
        QTest::newRow("general") << QByteArray(
                                        "{\"name\":\"Teras\",\"type\":\"general\",\"code\":\"t\"}")
                                 << "Teras"
                                 << "Tam Menü";
        QTest::newRow("category")
            << QByteArray("{\"name\":\"Tatlı\",\"type\":\"category\",\"code\":\"t2\"}") << "Tatlı"
            << "Kategori Menüsü";
        // A record without a name gets a fixed title, and one without a type is labelled as a
        // category menu.
        QTest::newRow("no name, no type") << QByteArray("{\"code\":\"t3\"}") << "RO Zedo"
                                          << "Kategori Menüsü";
        QTest::newRow("markup name")
            << QByteArray("{\"name\":\"<i>Bar</i>\",\"type\":\"general\",\"code\":\"t4\"}")
            << "<i>Bar</i>"
            << "Tam Menü";
    }
    void titlesAndHeader() {
        QFETCH(QByteArray, record);
        QFETCH(QString, title);
        QFETCH(QString, type);
        Json stored = Json::parse(record.constData());
        stored["restaurant_id"] = 1;
        store().insert("qr_codes", stored);
        openList();
        // The card is found by position, as one row has no name to search for. The inserted record
        // is expected at the end of the list.
        QVERIFY(click(visible<QWidget>(list, QStringLiteral("qrCard")).last(),
                      QStringLiteral("viewQrButton")));
        detail = qobject_cast<QrDetailScreen*>(currentPage());
        QTRY_VERIFY(!detail->isLoading());
        auto* titleLabel = detail->findChild<QLabel*>(QStringLiteral("appBarTitle"));
        QVERIFY(titleLabel);
        QCOMPARE(titleLabel->text(), title);
        // text() returns the same string in either format, so this is the check that makes
        // "<i>Bar</i>" appear as typed and not as italic text.
        QCOMPARE(titleLabel->textFormat(), Qt::PlainText);
        QCOMPARE(labelText(detail, QStringLiteral("qrTypeLabel")), type);
        QCOMPARE(labelText(detail, QStringLiteral("restaurantNameLabel")),
                 QStringLiteral("Demo Restoran"));
        QCOMPARE(labelText(detail, QStringLiteral("scanToViewMenuLabel")),
                 QStringLiteral("Menüyü görüntülemek için taratın"));
    }

    // At 1280 x 720 the save button is in view without scrolling, below the code.
    void saveButtonStaysInView() {
        // The claim holds for this window size, so a different fixture size should fail here and
        // not as a puzzling layout error further down.
        QCOMPARE(f->root()->size(), QSize(1280, 720));
        // With the custom domain's badge, the tallest the page gets.
        addDomain(
            Json{{"domain", "menu.demo-restoran.com"}, {"status", "active"}, {"is_active", true}});
        openDetail(QStringLiteral("Tatlı ve İçecek"));
        QTRY_VERIFY(badgeShown());
        QPushButton* save = nullptr;
        // More than one button may carry this name; the visible one is the one to measure.
        for (QPushButton* button : detail->findChildren<QPushButton*>(QStringLiteral("saveButton")))
            if (button->isVisible()) save = button;
        QVERIFY(testing::wholeInView(save));
    }

    // The expected address is written out in full, so a wrong address on the page cannot pass by
    // agreeing with itself.
    void copyTheAddress() {
        openDetail(QStringLiteral("Masa 2"));
        QVERIFY(click(detail, QStringLiteral("copyButton")));
        const QString address = QStringLiteral("https://menu.rozedo.test/menu/masa-2");
        QCOMPARE(QGuiApplication::clipboard()->text(), address);
        QCOMPARE(snackTexts().last(), QStringLiteral("Kopyalandı: ") + address);
    }

    void savedImageReadsBackToTheMenu() {
        openDetail(QStringLiteral("Tatlı ve İçecek"));
        // The restaurant's logo is drawn in the middle of the code.
        QTRY_VERIFY(codeView());
        // The logo can arrive after the page has loaded. Waiting for it makes the saved picture
        // the harder case, in which the middle of the code is covered and a scanner still has to
        // read it.
        QTRY_VERIFY_WITH_TIMEOUT(codeView()->hasLogo(), 5000);
        // The two times enclose the click, so the stamp in the file name must lie between them,
        // ends included.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(click(detail, QStringLiteral("saveButton")));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(!detail->isSaving());

        const QStringList files = savedFiles();
        QCOMPARE(files.size(), 1);
        const QString name = files.first();
        QVERIFY(name.startsWith(QStringLiteral("qr_tatli-icecek_")));
        // "qr_tatli-icecek_" has 16 characters and ".png" has 4, so what lies between is the time
        // in milliseconds. A 33-character name leaves 13 digits. Text that is not a number
        // converts to 0 and fails the range check below.
        const qint64 stamp = name.mid(16, name.size() - 16 - 4).toLongLong();
        QVERIFY(stamp >= before && stamp <= after);
        // The snack bar names the file alone, in green.
        QCOMPARE(snackTexts().last(), QStringLiteral("QR kod kaydedildi: ") + name);
        QCOMPARE(ScaffoldMessenger::shownForTests().last().background,
                 QColor::fromRgba(AppTheme::successGreen));

        QImage image(QDir(documents()).filePath(name));
        QVERIFY(!image.isNull());
        auto* area = detail->findChild<QWidget*>(QStringLiteral("qrCaptureArea"));
        QVERIFY(area);
        // The picture is saved at three times the area's size: an area of 300 x 400 would give 900
        // x 1200 pixels.
        QCOMPARE(image.size(), area->size() * 3);
        const BarcodeCapture capture = QrFrameDecoder::decode(image);
        QCOMPARE(capture.barcodes.size(), 1);
        QCOMPARE(capture.barcodes.first().rawValue.value_or(QString()), shownAddress());

        // The guest's scanner cuts the code out and opens that menu with only its categories.
        const std::optional<QString> code = firstMenuCode(capture);
        // This must come before *code is used below, because an empty optional would fail here.
        QCOMPARE(code, std::optional<QString>(QStringLiteral("tatli-icecek")));
        auto* menu = qobject_cast<MenuScreen*>(f->go(QStringLiteral("/menu/") + *code));
        QVERIFY(menu);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isLoading(), 5000);
        QCOMPARE(labelTexts(menu, QStringLiteral("categoryNameLabel")),
                 (QStringList{"Tatlılar", "İçecekler"}));
    }

    // The card that is printed for the table is dark ink on white in every look: on screen,
    // and in the saved picture, its name and caption read at 4.5:1 at least.
    void printedCardReadsInEveryLook_data() {
        QTest::addColumn<bool>("startDark");
        QTest::addColumn<bool>("switchTo");  // the look switched to once the card shows
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << true;
        QTest::newRow("light, switched to dark") << false << true;
        QTest::newRow("dark, switched to light") << true << false;
    }
    void printedCardReadsInEveryLook() {
        QFETCH(bool, startDark);
        QFETCH(bool, switchTo);
        // init has already built an app in the light look. It is dropped and a new one built after
        // setDark, so that the app starts in startDark and does not merely switch to it.
        f.reset();
        SystemThemeSource::instance().setDark(startDark);
        f = std::make_unique<AppFixture>(QStringLiteral("tr"));
        f->signIn(QStringLiteral("admin"));
        openDetail(QStringLiteral("Masa 1"));
        // In the first two rows this sets the value already in force; in the last two the look
        // changes while the card is on screen.
        SystemThemeSource::instance().setDark(switchTo);
        // Lets queued events run, so the page has taken up the new look before it is measured and
        // saved.
        QCoreApplication::processEvents();
        QCOMPARE(styling::theme().dark, switchTo);
        auto* area = detail->findChild<QWidget*>(QStringLiteral("qrCaptureArea"));
        QVERIFY(area);
        QVERIFY(click(detail, QStringLiteral("saveButton")));
        const QStringList files = savedFiles();
        QCOMPARE(files.size(), 1);
        // Both pictures are brought to the same opaque pixel format before their colours are
        // compared.
        const QImage saved =
            QImage(QDir(documents()).filePath(files.first())).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(saved.size(), area->size() * 3);
        const QImage shown = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // grab() follows the screen's pixel ratio, so the scale is worked out from the widths: 600
        // pixels for a 300 wide area gives 2.
        const qreal shownScale = shown.width() / qreal(area->width());
        for (const char* name : {"captureRestaurantNameLabel", "scanToViewMenuLabel"}) {
            auto* label = area->findChild<QLabel*>(QString::fromLatin1(name));
            QVERIFY(label);
            // The label's text area in the capture area's coordinates, because both pictures start
            // at that area's top left corner.
            const QRect r(label->mapTo(area, label->contentsRect().topLeft()),
                          label->contentsRect().size());
            for (const auto& [picture, scale, where] :
                 {std::tuple{saved, 3.0, "saved"}, std::tuple{shown, shownScale, "shown"}}) {
                // A label at x 10 and 100 wide is looked for at x 30 and 300 wide in the saved
                // picture, where the scale is 3.
                const QRect inPicture(qRound(r.x() * scale), qRound(r.y() * scale),
                                      qRound(r.width() * scale), qRound(r.height() * scale));
                QColor back;
                QColor ink;
                QVERIFY(testing::contrastdetail::measure(picture, inPicture, {}, back, ink));
                const QString said =
                    QStringLiteral("%1 %2: %3 on %4")
                        .arg(QLatin1String(where), QLatin1String(name), ink.name(), back.name());
                // Contrast alone would also accept light text on a dark card, so the paper is
                // required to be exactly white.
                QCOMPARE(back, QColor(Qt::white));
                QVERIFY2(testing::contrast(ink, back) >= 4.5, qPrintable(said));
            }
        }
    }

    void codeWithSlashesAndDots() {
        Json stored = Json::object();
        stored["name"] = "Garip";
        stored["type"] = "general";
        // The code itself reads ../x/..\y, since the doubled backslash is C++ escaping. In the
        // address both kinds of slash are percent-encoded and the dots stay, which keeps the code
        // a single path segment.
        stored["code"] = "../x/..\\y";
        stored["restaurant_id"] = 1;
        store().insert("qr_codes", stored);
        openDetail(QStringLiteral("Garip"));
        const QString address = QStringLiteral("https://menu.rozedo.test/menu/..%2Fx%2F..%5Cy");
        QCOMPARE(shownAddress(), address);
        QVERIFY(click(detail, QStringLiteral("saveButton")));
        // Saved inside the documents folder, under a name of its own.
        const QStringList files = savedFiles();
        QCOMPARE(files.size(), 1);
        // Dots and slashes each become an underscore: ../x/..\y turns into ___x____y, and with
        // "qr_" before it and "_" before the time that gives this prefix.
        QVERIFY2(files.first().startsWith(QStringLiteral("qr____x____y_")),
                 qPrintable(files.first()));
        // Lists folders as well as files, so a subfolder or a second file left by the slashes
        // would make the lists differ.
        QCOMPARE(QDir(documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), files);
        const BarcodeCapture capture =
            QrFrameDecoder::decode(QImage(QDir(documents()).filePath(files.first())));
        QCOMPARE(capture.barcodes.value(0).rawValue.value_or(QString()), address);
    }

    void documentsFolderIsCreated() {
        // init removed the folder. Without this check the test could pass on a folder that was
        // already there.
        QVERIFY(!QFileInfo::exists(documents()));
        openDetail(QStringLiteral("Masa 1"));
        QTest::mouseClick(detail->findChild<QToolButton*>(QStringLiteral("saveActionButton")),
                          Qt::LeftButton);
        QCOMPARE(savedFiles().size(), 1);
    }

    void writeFailureIsShown() {
        // Where the documents folder should be, a file stands: nothing can be saved.
        QDir().mkpath(QFileInfo(documents()).path());
        QFile blocker(documents());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        openDetail(QStringLiteral("Masa 1"));
        QVERIFY(click(detail, QStringLiteral("saveButton")));
        // Only the start is compared, as the rest of the message is left open.
        QVERIFY(snackTexts().last().startsWith(QStringLiteral("Hata: ")));
        QCOMPARE(ScaffoldMessenger::shownForTests().last().background, QColor(0xF4, 0x43, 0x36));
        // A failed save must also end the saving state and leave the action enabled, so that the
        // user can try again.
        QVERIFY(!detail->isSaving());
        auto* action = detail->findChild<QToolButton*>(QStringLiteral("saveActionButton"));
        QVERIFY(action);
        QVERIFY(action->isVisible() && action->isEnabled());
        // The blocking file is still there, so the export did not replace it with a folder.
        QVERIFY(QFileInfo(documents()).isFile());
    }
};

QTEST_MAIN(TestQrDetailScreen)
#include "tst_qr_detail_screen.moc"

// The guest's QR scanner on "/", through the real root view and router.

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include "app_fixture.h"
#include "data_rows.h"
#include "fake_camera.h"
#include "features/customer/presentation/screens/menu_screen.h"
#include "qr_image.h"
#include "router/app_router.h"
#include "scanner/scanner_controller.h"
#include "scanner/scanner_screen.h"

namespace {

// The order of the texts is kept, since the screen takes the first menu code it meets.
BarcodeCapture capture(const QStringList& texts) {
    BarcodeCapture c;
    for (const QString& text : texts) {
        // "<none>" stands for a code without text content.
        c.barcodes.append(text == QLatin1String("<none>") ? Barcode{} : Barcode{text});
    }
    return c;
}

}  // namespace

// Drives the scanner page inside the running app: a capture reaches the screen, the first menu
// code in it becomes an address, and the router swaps the page. Most tests hand a capture straight
// to _onDetect, where the effect is immediate. The others show a picture to the fake camera and
// wait, because it passes through the decoder's thread first. The camera factory and the
// FakeCamera flags are static, so they must be set before openScanner() builds the screen whose
// controller uses them.
class TestGuestScanner : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    // The cast gives null when another page is shown, so callers check the result before using it.
    // Pending events are handled once so that the screen has settled before a test measures or
    // clicks it.
    [[nodiscard]] ScannerScreen* openScanner() {
        auto* screen = qobject_cast<ScannerScreen*>(f->go(QStringLiteral("/")));
        if (screen) QCoreApplication::processEvents();
        return screen;
    }

private Q_SLOTS:
    // The factory is in place before the fixture exists, so no scanner page can get the device's
    // camera by accident. The language is fixed because some tests compare English texts.
    void init() {
        FakeCamera::withTorch = false;
        FakeCamera::failToStart = false;
        ScannerController::setCameraFactory([] { return new FakeCamera; });
        f = std::make_unique<AppFixture>(QStringLiteral("en"));
    }
    // The fixture goes first, taking the pages and their controllers with it while the fake
    // factory is still set.
    void cleanup() {
        f.reset();
        ScannerController::setCameraFactory({});
    }

    void detectionOpensTheMenuOfTheCode_data() {
        // These rows follow a capture through to the address; the finer cutting rules are covered
        // on menuCodeFromText itself.
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("location");
        QTest::newRow("menu address")
            << QStringList{"https://menu.example.test/menu/masa-1"} << "/menu/masa-1";
        QTest::newRow("plain text first, menu second")
            << QStringList{"Wi-Fi: misafir", "https://menu.example.test/menu/masa-2"}
            << "/menu/masa-2";
        // An entry without text must be passed over, not end the search.
        QTest::newRow("code without text first")
            << QStringList{"<none>", "https://x.test/menu/bahce-1"} << "/menu/bahce-1";
        QTest::newRow("first of two menus")
            << QStringList{"https://x.test/menu/masa-1", "https://x.test/menu/masa-2"}
            << "/menu/masa-1";
        QTest::newRow("query after the code")
            << QStringList{"https://menu.example.test/menu/masa-1?lang=tr"} << "/menu/masa-1";
        QTest::newRow("menu twice")
            << QStringList{"https://a.test/menu/x/menu/masa-2"} << "/menu/masa-2";
    }
    void detectionOpensTheMenuOfTheCode() {
        QFETCH(QStringList, codes);
        QFETCH(QString, location);
        ScannerScreen* screen = openScanner();
        QVERIFY(screen);
        // Calling the handler directly leaves out camera and decoder, so the address can be
        // compared at once without waiting.
        screen->_onDetect(capture(codes));
        QCOMPARE(f->location(), location);
        auto* menu = qobject_cast<MenuScreen*>(AppRouter::router()->currentPage());
        QVERIFY(menu);
        // "/menu/" has 6 characters, so "/menu/masa-1" leaves "masa-1", the code the page must
        // have received.
        QCOMPARE(menu->qrCode, location.mid(int(qstrlen("/menu/"))));
    }

    void codesWithoutAMenuAreSkipped() {
        ScannerScreen* screen = openScanner();
        QVERIFY(screen);
        screen->_onDetect(capture({"Wi-Fi: misafir", "<none>", "https://a.test/other/masa-1"}));
        screen->_onDetect(BarcodeCapture{});
        QCOMPARE(f->location(), QStringLiteral("/"));
        // The processing flag blocks further captures once a menu was found. Setting it for a
        // capture without a menu would leave the scanner deaf to the one that follows.
        QVERIFY(!screen->isProcessing());
        // Scanning goes on: a menu code in a later frame still opens it.
        screen->_onDetect(capture({"https://a.test/menu/masa-1"}));
        QCOMPARE(f->location(), QStringLiteral("/menu/masa-1"));
    }

    void sameCodeInManyFramesNavigatesOnce() {
        ScannerScreen* screen = openScanner();
        QVERIFY(screen);
        // The spy starts after the scanner is open, so the way to "/" is not counted.
        QSignalSpy went(AppRouter::router(), &GoRouter::locationChanged);
        // The calls follow each other without a turn of the event loop, like frames that were
        // already on their way when the first one led to the menu.
        for (int i = 0; i < 5; ++i) screen->_onDetect(capture({"https://a.test/menu/masa-1"}));
        // A different code right after is ignored too: the first one won.
        screen->_onDetect(capture({"https://a.test/menu/masa-2"}));
        QCOMPARE(went.count(), 1);
        QCOMPARE(f->location(), QStringLiteral("/menu/masa-1"));
    }

    // The code "masa-1/extra" is not shortened, so the address gets one segment more than the menu
    // route takes. The router keeps that address and shows the error page, which names it for the
    // guest.
    void aFurtherSlashLeadsToTheErrorPage() {
        ScannerScreen* screen = openScanner();
        QVERIFY(screen);
        screen->_onDetect(capture({"https://a.test/menu/masa-1/extra"}));
        QCOMPARE(f->location(), QStringLiteral("/menu/masa-1/extra"));
        QWidget* page = AppRouter::router()->currentPage();
        QVERIFY(page);
        QCOMPARE(page->objectName(), QStringLiteral("errorPage"));
        auto* text = page->findChild<QLabel*>(QStringLiteral("pageNotFoundLabel"));
        QVERIFY(text && text->text().contains(QStringLiteral("/menu/masa-1/extra")));
    }

    // The whole way in one test: picture, decoder thread, detection, router, menu page and the
    // request to the server.
    void aPrintedCodeSeenByTheCameraOpensItsMenu() {
        ScannerScreen* screen = openScanner();
        QVERIFY(screen);
        QVERIFY(FakeCamera::last);
        QCOMPARE(screen->controller()->state(), ScannerController::State::Running);
        // What the camera sees for a few frames: nothing, then the table's printed code.
        QImage empty(640, 480, QImage::Format_RGB32);
        empty.fill(QColor(0x30, 0x30, 0x30));
        // A frame without a code must not stop the scanning or lead anywhere.
        FakeCamera::last->show(empty);
        FakeCamera::last->show(qrPicture(QStringLiteral("https://menu.davavi.test/menu/masa-1")));
        // Decoding happens on another thread, so the address changes some time after show()
        // returns.
        QTRY_COMPARE(f->location(), QStringLiteral("/menu/masa-1"));
        auto* menu = qobject_cast<MenuScreen*>(AppRouter::router()->currentPage());
        QVERIFY(menu);
        // The request is looked up after loading has ended, since before that it may not have an
        // answer yet.
        QTRY_VERIFY(!menu->isLoading());
        QCOMPARE(f->server.lastRequest("GET", QStringLiteral("/menu/masa-1"))->status, 200);
    }

    void theCameraPictureIsShown() {
        ScannerScreen* screen = openScanner();
        QVERIFY(screen);
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(QColor(0x33, 0x66, 0x99));
        FakeCamera::last->show(picture);
        auto* view = screen->findChild<QWidget*>(QStringLiteral("scannerView"));
        QVERIFY(view);
        // The camera view fills the whole screen, with the other parts lying on top of it.
        QCOMPARE(view->geometry(), screen->rect());
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("scannerErrorDisplay")));
        // The error display is there from the start and stays hidden while the camera runs.
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("scannerErrorDisplay"))->isVisible());
        // The picture covers the screen, under the half-dark layer (black at alpha 128).
        const QImage shot = screen->grab().toImage();
        // The point is near the left edge, away from the scan frame in the middle, so it shows the
        // picture through the dark layer.
        const QColor seen = shot.pixelColor(10, shot.height() / 2);
        // Black at alpha 128 leaves about half of each colour: blue 0x99 is 153 and drops to 76,
        // red 0x33 is 51 and drops to 25. The 3 steps of tolerance cover rounding.
        QVERIFY2(qAbs(seen.blue() - 0x99 / 2) <= 3 && qAbs(seen.red() - 0x33 / 2) <= 3,
                 qPrintable(seen.name()));
    }

    void torchButtonSwitchesTheTorch() {
        // Set before the screen is opened, because the torch button has to be visible for the
        // clicks below.
        FakeCamera::withTorch = true;
        ScannerScreen* screen = openScanner();
        QVERIFY(screen);
        auto* torch = screen->findChild<QToolButton*>(QStringLiteral("torchButton"));
        QVERIFY(torch && torch->isVisible());
        QTest::mouseClick(torch, Qt::LeftButton);
        QTest::mouseClick(torch, Qt::LeftButton);
        QCOMPARE(FakeCamera::last->torch, (QList<bool>{true, false}));
    }

    void withoutACameraTheErrorShowsAndStaffCanSignIn() {
        // The device's own camera: this machine has none.
        ScannerController::setCameraFactory({});
        ScannerScreen* screen = openScanner();
        QVERIFY(screen);
        // A real device may report its failure later than start(), so the state is waited for.
        QTRY_COMPARE(screen->controller()->state(), ScannerController::State::Failed);
        auto* display = screen->findChild<QWidget*>(QStringLiteral("scannerErrorDisplay"));
        QVERIFY(display && display->isVisible());
        auto* reason = display->findChild<QLabel*>(QStringLiteral("scannerErrorText"));
        QVERIFY(reason);
        QCOMPARE(reason->text(), screen->controller()->errorText());
        // The words depend on the platform's camera support, so the test asks for some text and
        // for the same text as the controller's, not for a fixed sentence.
        QVERIFY(!reason->text().isEmpty());

        // The rest of the screen is there and works.
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("scanQrTitle")));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("scanQrTitle"))->text(),
                 QStringLiteral("Scan QR Code"));
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("scanQrAlignLabel")));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("scanQrAlignLabel"))->text(),
                 QStringLiteral("Align the menu QR code\nwithin the frame"));
        // With the camera failed, a press on the torch must pass without effect; the steps after
        // it show that the screen still works.
        QTest::mouseClick(screen->findChild<QToolButton*>(QStringLiteral("torchButton")),
                          Qt::LeftButton);
        auto* staff = screen->findChild<QPushButton*>(QStringLiteral("staffLoginButton"));
        QVERIFY(staff && staff->isVisible());
        QCOMPARE(staff->text(), QStringLiteral("Staff Login"));
        AppFixture::screenshot(screen, QStringLiteral("scanner-no-camera-en"));
        QTest::mouseClick(staff, Qt::LeftButton);
        QCOMPARE(f->location(), QStringLiteral("/phone-login"));
    }

    void theControllerGoesWithTheScreen() {
        ScannerScreen* screen = openScanner();
        QVERIFY(screen);
        // The pointers turn null on destruction, which is how the test sees what went with the
        // screen.
        QPointer<ScannerController> controller = screen->controller();
        QPointer<QThread> thread = controller->decoderThread();
        QPointer<FakeCamera> camera = FakeCamera::last;
        const int stops = FakeCamera::stopCount;
        f->go(QStringLiteral("/phone-login"));
        // The old page is removed once the event loop runs, so this is waited for. The thread and
        // the camera end together with the controller and need no wait of their own.
        QTRY_VERIFY(!controller);
        QVERIFY(!thread);
        QVERIFY(!camera);
        // One stop in total: leaving the page must not stop the camera twice.
        QCOMPARE(FakeCamera::stopCount, stops + 1);

        // Coming back makes a new state with a new controller, processing off.
        ScannerScreen* again = openScanner();
        QVERIFY(again);
        QVERIFY(again->controller());
        QVERIFY(!again->isProcessing());
    }

    void layoutFollowsTheDesign() {
        ScannerScreen* screen = openScanner();
        QVERIFY(screen);
        const QRect area = screen->rect();
        QWidget* frame = screen->findChild<QWidget*>(QStringLiteral("scannerFrame"));
        QVERIFY(frame);
        // The frame keeps a fixed size and sits in the middle, whatever the size of the screen.
        QCOMPARE(frame->size(), QSize(280, 280));
        QCOMPARE(frame->geometry().center(), area.center());
        auto* staff = screen->findChild<QPushButton*>(QStringLiteral("staffLoginButton"));
        QVERIFY(staff);
        QCOMPARE(staff->geometry().left(), 24);
        // QRect::right() is the last pixel inside, for both rectangles, so their difference is the
        // exact margin. In a screen 400 wide, 399 - 375 gives 24.
        QCOMPARE(area.right() - staff->geometry().right(), 24);
        QCOMPARE(area.bottom() - staff->geometry().bottom(), 40);
        auto* align = screen->findChild<QLabel*>(QStringLiteral("scanQrAlignLabel"));
        QVERIFY(align);
        // The hint ends 120 above the lower edge and the button's lower edge is at 40; the next
        // check makes sure that a taller button does not reach the hint.
        QCOMPARE(area.bottom() - align->geometry().bottom(), 120);
        QVERIFY(align->geometry().bottom() < staff->geometry().top());
    }

    void screenshots_data() { testing::addLanguageRows(); }
    void screenshots() {
        QFETCH(QString, language);
        // init() has already built an English fixture. It is ended before the one for this
        // language is made, so the two never exist side by side.
        f.reset();
        f = std::make_unique<AppFixture>(language);
        ScannerScreen* screen = openScanner();
        // A stand-in camera picture: a table with its printed code, off centre.
        QImage picture(1280, 720, QImage::Format_RGB32);
        picture.fill(QColor(0x8D, 0x6E, 0x63));
        QPainter p(&picture);
        // The code in the picture holds no menu address on purpose: a menu code would take the app
        // to the menu page before the screenshot.
        p.drawImage(700, 260,
                    qrPicture(QStringLiteral("Wi-Fi: misafir"), QSize(220, 220), 5, QPoint(0, 0)));
        p.end();
        FakeCamera::last->show(picture);
        AppFixture::screenshot(screen, QStringLiteral("scanner-") + language);
        // From here on new controllers use the device's camera. The open screen keeps its old one,
        // so the test leaves for another page and comes back to get a new screen.
        ScannerController::setCameraFactory({});
        screen = qobject_cast<ScannerScreen*>(f->go(QStringLiteral("/phone-login")));
        screen = openScanner();
        QVERIFY(screen);
        // The picture is taken after the failure is known, or it could show the screen without its
        // error text.
        QTRY_COMPARE(screen->controller()->state(), ScannerController::State::Failed);
        AppFixture::screenshot(screen, QStringLiteral("scanner-no-camera-") + language);
        if (language == QLatin1String("ar")) {
            QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
            // Right to left the torch sits at the left end of the top bar.
            auto* torch = screen->findChild<QToolButton*>(QStringLiteral("torchButton"));
            QVERIFY(torch);
            // The position is mapped to the screen because the button may sit inside another
            // widget, where its own x would say nothing about the side.
            QVERIFY(torch->mapTo(screen, QPoint(0, 0)).x() < screen->width() / 2);
        }
    }
};

QTEST_MAIN(TestGuestScanner)
#include "tst_guest_scanner.moc"

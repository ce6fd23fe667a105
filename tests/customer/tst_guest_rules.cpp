// The guest's rules that need no window: the menu code in a scanned text, the cart, the
// reading of the public menu, QR decoding of camera frames and the scanner controller.

#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cstring>

#include "core/models/order_model.h"
#include "fake_camera.h"
#include "features/customer/domain/guest_cart.h"
#include "features/customer/domain/menu_code.h"
#include "features/customer/domain/menu_response.h"
#include "qr_image.h"
#include "scanner/qr_frame_decoder.h"
#include "scanner/scanner_controller.h"

namespace {

// Json::parse throws on malformed text, so a slip in a literal stops the test right there instead
// of handing on a null value.
Json parse(const char* text) {
    return Json::parse(text);
}

// Builds a detection that has text, read as UTF-8. A code without text is written Barcode{} in the
// tests, which leaves rawValue without a value.
Barcode code(const char* text) {
    return Barcode{QString::fromUtf8(text)};
}

QStringList texts(const BarcodeCapture& capture) {
    QStringList out;
    for (const Barcode& b : capture.barcodes) out << b.rawValue.value_or(QStringLiteral("<none>"));
    out.sort();
    return out;
}

// A frame in a YUV layout with the picture's brightness as luma and flat chroma.
QVideoFrame yuvFrame(const QImage& picture, QVideoFrameFormat::PixelFormat format) {
    // Grayscale8 holds one byte per pixel, the same shape as a luma plane, so rows can be copied
    // over without conversion.
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QVideoFrame frame(QVideoFrameFormat(gray.size(), format));
    // A frame that cannot be mapped comes back as an invalid one, which the caller catches with
    // isValid().
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    for (int y = 0; y < gray.height(); ++y) {
        // Rows are found through bytesPerLine and not the width, because a frame may pad its rows.
        uchar* row = frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0);
        const uchar* luma = gray.constScanLine(y);
        // YUYV has a single plane with luma and chroma taking turns. Pixel 3, for example, has its
        // luma in byte 6 and a chroma byte in byte 7.
        if (format == QVideoFrameFormat::Format_YUYV) {
            for (int x = 0; x < gray.width(); ++x) {
                row[2 * x] = luma[x];
                row[2 * x + 1] = 128;
            }
        } else {
            // NV12 and YUV420P keep luma alone in plane 0. Copying just the width leaves any
            // padding at the row's end alone.
            std::memcpy(row, luma, size_t(gray.width()));
        }
    }
    // NV12 has one further plane and YUV420P has two, while YUYV has none and skips the loop. The
    // value 128 is the middle of the chroma range, meaning no colour.
    for (int plane = 1; plane < frame.planeCount(); ++plane)
        std::memset(frame.bits(plane), 128, size_t(frame.mappedBytes(plane)));
    // The write mapping has to end before the decoder can map the frame for reading.
    frame.unmap();
    return frame;
}

}  // namespace

// Checks the guest's logic in the order a visit runs: text to menu code, menu body to products,
// products to cart lines, then camera pictures to detections. The first groups call plain
// functions and values with no state between them. The controller tests push pictures into
// FakeCamera::last and wait for signals, since decoding runs on a thread of its own. What the
// tests share is static: the FakeCamera flags and the camera factory, so init() sets them before a
// controller exists and a test changes a flag before calling start().
class TestGuestRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The flags are static and some
    // tests turn them on, so without the reset the result would depend on the order of the tests.
    void init() {
        FakeCamera::withTorch = false;
        FakeCamera::failToStart = false;
        ScannerController::setCameraFactory([] { return new FakeCamera; });
    }
    // Runs after a failed test as well, so the fake factory does not outlive the test that needed
    // it.
    void cleanup() { ScannerController::setCameraFactory({}); }

    // ---- the menu code of a scanned text

    void menuCodeIsCutFromTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");  // "<none>": the text is not a menu code
        QTest::newRow("menu address") << "https://menu.example.test/menu/masa-1"
                                      << "masa-1";
        // The code ends at the first question mark, so the parameters do not become part of it.
        QTest::newRow("query after the code") << "https://menu.example.test/menu/masa-1?lang=tr&x=1"
                                              << "masa-1";
        // The last marker counts. Cutting at the first one would give "old/menu/masa-2".
        QTest::newRow("menu twice") << "https://a.test/menu/old/menu/masa-2"
                                    << "masa-2";
        // A slash does not end the code; whether such a code leads anywhere is left to the router.
        QTest::newRow("further slash kept") << "https://a.test/menu/masa-1/extra"
                                            << "masa-1/extra";
        QTest::newRow("any host, no scheme") << "/menu/bahce-1"
                                             << "bahce-1";
        QTest::newRow("query before the marker") << "https://a.test/?next=/menu/abc"
                                                 << "abc";
        // The marker with nothing behind it gives an empty code, which is a different result from
        // having no code.
        QTest::newRow("empty code") << "https://a.test/menu/"
                                    << "";
        QTest::newRow("only a query") << "https://a.test/menu/?x"
                                      << "";
        // Only the question mark ends a code here, so the fragment stays part of it.
        QTest::newRow("fragment stays") << "https://a.test/menu/abc#top"
                                        << "abc#top";
        QTest::newRow("unicode code") << "https://a.test/menu/bahçe-1"
                                      << "bahçe-1";
        QTest::newRow("plain text") << "Wi-Fi: misafir"
                                    << "<none>";
        QTest::newRow("no leading slash") << "menu/abc"
                                          << "<none>";
        // The marker is compared with its case, so MENU does not count.
        QTest::newRow("other case") << "https://a.test/MENU/abc"
                                    << "<none>";
        QTest::newRow("empty") << ""
                               << "<none>";
    }
    void menuCodeIsCutFromTheText() {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(menuCodeFromText(text).value_or(QStringLiteral("<none>")), code);
    }

    void firstMenuCodeTakesTheFirstMatchingCode() {
        BarcodeCapture capture;
        // The search passes over a text that is no menu address and an entry without any text,
        // then stops at masa-2 although masa-3 would match too.
        capture.barcodes = {code("Wi-Fi: misafir"), Barcode{}, code("https://a.test/menu/masa-2"),
                            code("https://a.test/menu/masa-3")};
        QCOMPARE(firstMenuCode(capture).value_or(QString()), QStringLiteral("masa-2"));

        // Three ways to miss: no text, plain text, and an address whose path lacks the marker. The
        // empty capture below must give the same answer.
        capture.barcodes = {Barcode{}, code("plain"), code("https://a.test/other/x")};
        QVERIFY(!firstMenuCode(capture));
        QVERIFY(!firstMenuCode(BarcodeCapture{}));
    }

    // ---- the cart

    void sameProductThreeTimesIsOneLine() {
        GuestCart cart;
        // The extra key is one the cart has no use for, so finding it in the line later shows that
        // the whole product map was kept.
        const Json tea = parse(R"({"id": 14, "name": "Çay", "price": 12.5, "extra": {"a": 1}})");
        cart.add(tea);
        cart.add(tea);
        cart.add(tea);
        QCOMPARE(cart.lineCount(), 1);
        QCOMPARE(cart.itemCount(), 3);
        // Three times 12.5.
        QCOMPARE(cart.total(), 37.5);
        // The line is the product's map with every key, plus the quantity.
        const Json& line = cart.lines().first();
        QCOMPARE(line["extra"]["a"].get<int>(), 1);
        QCOMPARE(line["quantity"].get<int>(), 3);
        QCOMPARE(line["price"], Json(12.5));
    }

    // Adding id 9 again raises the quantity of its line without moving it behind id 7. The total
    // is 2 × 20 + 5 = 45.
    void linesKeepTheOrderOfFirstAddition() {
        GuestCart cart;
        cart.add(parse(R"({"id": 9, "name": "B", "price": 20})"));
        cart.add(parse(R"({"id": 7, "name": "A", "price": 5})"));
        cart.add(parse(R"({"id": 9, "name": "B", "price": 20})"));
        QCOMPARE(cart.lineCount(), 2);
        QCOMPARE(cart.lines()[0]["id"].get<int>(), 9);
        QCOMPARE(cart.lines()[1]["id"].get<int>(), 7);
        QCOMPARE(cart.itemCount(), 3);
        QCOMPARE(cart.total(), 45.0);
    }

    void minusLowersThenRemoves() {
        GuestCart cart;
        const Json p = parse(R"({"id": 1, "name": "A", "price": 10})");
        cart.add(p);
        cart.add(p);
        // The argument is the position of the line, not the product's id. The quantity goes from 2
        // to 1 and the line stays.
        cart.decrement(0);
        QCOMPARE(cart.itemCount(), 1);
        QCOMPARE(cart.lineCount(), 1);
        // From 1 the quantity would reach 0, so the line itself goes; a line with quantity 0 never
        // shows here.
        cart.decrement(0);
        QVERIFY(cart.isEmpty());
        QCOMPARE(cart.total(), 0.0);
        cart.decrement(0);  // nothing left to lower
        // A position past the end is ignored, for raising as for lowering, so a late tap on a
        // removed line does no harm.
        cart.increment(3);
        QVERIFY(cart.isEmpty());
    }

    // Comparing the serialized text pins the key names, their order and the order of the lines. It
    // also shows that name, price and description stay out of the body.
    void orderItemsAreTheExactBody() {
        GuestCart cart;
        cart.add(parse(R"({"id": 7, "name": "A", "price": 10, "description": "x"})"));
        cart.add(parse(R"({"id": 7, "name": "A", "price": 10, "description": "x"})"));
        cart.add(parse(R"({"id": 9, "name": "B", "price": 3.5})"));
        QCOMPARE(
            QString::fromStdString(cart.orderItems().dump()),
            QStringLiteral(R"([{"product_id":7,"quantity":2},{"product_id":9,"quantity":1}])"));
    }

    void totalsAndPricesAsShown() {
        GuestCart cart;
        const Json tea = parse(R"({"id": 14, "name": "Çay", "price": 12.5})");
        const Json water = parse(R"({"id": 16, "name": "Su", "price": 20})");
        cart.add(tea);
        cart.add(tea);
        cart.add(water);
        // 2 × 12.5 + 20 = 45, written with two decimals even when they are zero.
        QCOMPARE(formatMoneyTwoDecimals(cart.total()), QStringLiteral("₺45.00"));
        // The whole-number format rounds a half upwards, so 12.5 is shown as 13.
        QCOMPARE(formatMoney(menu::productPrice(tea)), QStringLiteral("₺13"));
        QCOMPARE(formatMoneyAsReceived(tea["price"]), QStringLiteral("₺12.5"));
        // The text follows the kind of JSON number: the floating 45.0 keeps its decimal, while the
        // integer 45 on the next line has none.
        QCOMPARE(formatMoneyAsReceived(Json(45.0)), QStringLiteral("₺45.0"));
        QCOMPARE(formatMoneyAsReceived(Json(45)), QStringLiteral("₺45"));
        // The binary sum is slightly above 0.3, and rounding to two decimals hides that.
        QCOMPARE(formatMoneyTwoDecimals(0.1 + 0.2), QStringLiteral("₺0.30"));
        // Large amounts get no thousands separator, and 0.891 is rounded to 0.89.
        QCOMPARE(formatMoneyTwoDecimals(1234567.891), QStringLiteral("₺1234567.89"));
    }

    // ---- reading the public menu

    void menuWithoutRestaurantOrTableFails_data() {
        QTest::addColumn<QString>("body");
        QTest::newRow("no restaurant") << R"({"table": {"name": "Masa 1"}, "categories": []})";
        // A key that is present but null counts the same as a missing one.
        QTest::newRow("restaurant null") << R"({"restaurant": null, "table": {"name": "Masa 1"}})";
        QTest::newRow("restaurant a text")
            << R"({"restaurant": "Demo", "table": {"name": "Masa 1"}})";
        QTest::newRow("no table") << R"({"restaurant": {"name": "Demo"}, "categories": []})";
        // An empty list is not an empty object: "table": {} is accepted in menuDefaults, [] is
        // not.
        QTest::newRow("table a list") << R"({"restaurant": {"name": "Demo"}, "table": []})";
    }
    // The type of the exception matters. An error raised by the JSON library for a wrong type
    // would not be a MenuFormatError and would fail the row.
    void menuWithoutRestaurantOrTableFails() {
        QFETCH(QString, body);
        QVERIFY_THROWS_EXCEPTION(MenuFormatError,
                                 MenuResponse::fromJson(Json::parse(body.toStdString())));
    }

    void menuDefaults() {
        // Both objects must be there, but they may be empty: names become empty strings, ordering
        // is off and there are no categories.
        const MenuResponse m = MenuResponse::fromJson(parse(R"({"restaurant": {}, "table": {}})"));
        QCOMPARE(m.restaurantName, QString());
        QCOMPARE(m.tableName, QString());
        QVERIFY(!m.allowCustomerOrders);
        QVERIFY(m.categories.empty());

        // The 5 in the list is no category and is dropped, so three entries give two categories
        // and the one with the pizza icon moves to position 1.
        const MenuResponse n = MenuResponse::fromJson(parse(
            R"({"restaurant": {"name": "Demo", "allow_customer_orders": true}, "table": {"name": "Masa 1"},
                "categories": [{"name": "A"}, 5, {"icon": "🍕", "products": [{"id": 1}]}]})"));
        QCOMPARE(n.restaurantName, QStringLiteral("Demo"));
        QCOMPARE(n.tableName, QStringLiteral("Masa 1"));
        QVERIFY(n.allowCustomerOrders);
        QCOMPARE(int(n.categories.size()), 2);
        // A category without an icon gets the plate as its default.
        QCOMPARE(menu::categoryIcon(n.categories[0]), QStringLiteral("🍽️"));
        QCOMPARE(menu::categoryIcon(n.categories[1]), QStringLiteral("🍕"));
        QCOMPARE(menu::categoryName(n.categories[1]), QString());
        QVERIFY(menu::categoryProducts(n.categories[0]).empty());
        QCOMPARE(int(menu::categoryProducts(n.categories[1]).size()), 1);
    }

    void productReading_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("description");
        QTest::newRow("plain") << R"({"price": 45, "description": "Günün çorbası"})" << true
                               << "₺45"
                               << "Günün çorbası";
        // The price is rounded for display, a half going up: 12.5 becomes 13.
        QTest::newRow("half up") << R"({"price": 12.5, "is_available": true})" << true << "₺13"
                                 << "<none>";
        QTest::newRow("unavailable") << R"({"price": 70, "is_available": false})" << false << "₺70"
                                     << "<none>";
        // A flag sent as a number is understood, 0 meaning not available.
        QTest::newRow("flag as number") << R"({"price": 70, "is_available": 0})" << false << "₺70"
                                        << "<none>";
        // Three defaults in one row: a missing price is 0, a missing flag means available, and an
        // empty description counts as none.
        QTest::newRow("no price") << R"({"description": ""})" << true << "₺0"
                                  << "<none>";
        // A price sent as text is read as a number first, then rounded: "24.50" is 24.5 and shows
        // as 25.
        QTest::newRow("price as text") << R"({"price": "24.50"})" << true << "₺25"
                                       << "<none>";
    }
    void productReading() {
        QFETCH(QString, product);
        QFETCH(bool, available);
        QFETCH(QString, price);
        QFETCH(QString, description);
        const Json p = Json::parse(product.toStdString());
        QCOMPARE(menu::productIsAvailable(p), available);
        QCOMPARE(formatMoney(menu::productPrice(p)), price);
        QCOMPARE(menu::productDescription(p).value_or(QStringLiteral("<none>")), description);
    }

    // ---- decoding

    void decodesAPrintedCode() {
        const QImage picture = qrPicture(QStringLiteral("https://menu.example.test/menu/masa-1"));
        // The image goes to the decoder without a video frame around it, so a failure here points
        // at the decoding and not at a pixel format.
        QCOMPARE(texts(QrFrameDecoder::decode(picture)),
                 QStringList{"https://menu.example.test/menu/masa-1"});
    }

    void decodesFramesOfTheCameraFormats_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("RGBA") << int(QVideoFrameFormat::Format_RGBA8888);
        QTest::newRow("NV12") << int(QVideoFrameFormat::Format_NV12);
        QTest::newRow("YUV420P") << int(QVideoFrameFormat::Format_YUV420P);
        QTest::newRow("YUYV") << int(QVideoFrameFormat::Format_YUYV);
    }
    void decodesFramesOfTheCameraFormats() {
        QFETCH(int, format);
        // The ç and the query show that the decoder hands on the text unchanged; cutting it down
        // to a code is the work of menuCodeFromText.
        const QString text = QStringLiteral("https://menu.example.test/menu/bahçe-1?t=2");
        const QImage picture = qrPicture(text);
        const auto pixelFormat = QVideoFrameFormat::PixelFormat(format);
        // The RGBA frame comes from the decoder's own helper, the YUV ones from yuvFrame above.
        const QVideoFrame frame = pixelFormat == QVideoFrameFormat::Format_RGBA8888
                                      ? QrFrameDecoder::videoFrameFromImage(picture)
                                      : yuvFrame(picture, pixelFormat);
        QVERIFY(frame.isValid());
        // Makes sure the frame really has the layout of this row; otherwise a pass would say
        // nothing about that format.
        QCOMPARE(frame.pixelFormat(), pixelFormat);
        QCOMPARE(texts(QrFrameDecoder::decode(frame)), QStringList{text});
    }

    void decodesEveryCodeOfAFrame() {
        // Two squares of 400 fit side by side: one spans x 20 to 420, the other 480 to 880, with a
        // white gap of 60 between them.
        QImage picture(900, 480, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter p(&picture);
        p.drawImage(20, 40,
                    qrPicture(QStringLiteral("Wi-Fi: misafir"), QSize(400, 400), 6, QPoint(0, 0)));
        p.drawImage(480, 40,
                    qrPicture(QStringLiteral("https://a.test/menu/masa-2"), QSize(400, 400), 6,
                              QPoint(0, 0)));
        // The painter must let go of the image before it is turned into a frame.
        p.end();
        QCOMPARE(texts(QrFrameDecoder::decode(QrFrameDecoder::videoFrameFromImage(picture))),
                 (QStringList{"Wi-Fi: misafir", "https://a.test/menu/masa-2"}));
    }

    void aFrameWithoutCodesHasNone() {
        QImage blank(320, 240, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(
            QrFrameDecoder::decode(QrFrameDecoder::videoFrameFromImage(blank)).barcodes.isEmpty());
        // A default frame is invalid and gives an empty capture instead of an error.
        QVERIFY(QrFrameDecoder::decode(QVideoFrame()).barcodes.isEmpty());
    }

    // ---- the controller

    void detectionsArriveOnTheOwnersThread() {
        ScannerController controller;
        QSignalSpy states(&controller, &ScannerController::stateChanged);
        controller.start();
        QCOMPARE(controller.state(), ScannerController::State::Running);
        QVERIFY(controller.decoderThread()->isRunning());
        // Decoding must not block the thread that draws the window.
        QVERIFY(controller.decoderThread() != QThread::currentThread());

        QList<QThread*> threads;
        QStringList seen;
        connect(&controller, &ScannerController::detected, this,
                [&](const BarcodeCapture& capture) {
                    threads << QThread::currentThread();
                    seen << texts(capture);
                });
        FakeCamera::last->show(qrPicture(QStringLiteral("https://a.test/menu/masa-1")));
        // The result is posted from the decoder's thread, so the event loop has to run before it
        // can arrive; QTRY_COMPARE does that while it waits.
        QTRY_COMPARE(seen, QStringList{"https://a.test/menu/masa-1"});
        // One entry, so the single frame was reported once, and on the thread that owns the
        // controller.
        QCOMPARE(threads, QList<QThread*>{QThread::currentThread()});
    }

    void framesWithoutCodesReportNothing() {
        ScannerController controller;
        controller.start();
        QSignalSpy detected(&controller, &ScannerController::detected);
        QSignalSpy frames(&controller, &ScannerController::frameChanged);
        QImage blank(320, 240, QImage::Format_RGB32);
        blank.fill(Qt::white);
        for (int i = 0; i < 3; ++i) FakeCamera::last->show(blank);
        // All three are counted before the event loop runs again, so frameChanged is emitted
        // within show() and does not wait for decoding.
        QCOMPARE(frames.count(), 3);
        // That something stays away cannot be polled for, so the decoder gets a fixed time in
        // which a wrong detection would turn up.
        QTest::qWait(200);
        QCOMPARE(detected.count(), 0);
    }

    void aBusyDecoderKeepsOnlyTheNewestFrame() {
        ScannerController controller;
        controller.start();
        QStringList seen;
        connect(&controller, &ScannerController::detected, this,
                [&](const BarcodeCapture& capture) { seen << texts(capture); });
        QList<QImage> pictures;
        for (int i = 0; i < 30; ++i)
            pictures << qrPicture(QStringLiteral("https://a.test/menu/t-%1").arg(i));
        // The decoder is held busy while thirty frames arrive: each new one replaces the one
        // waiting, so only the newest is decoded once it is free again.
        QSemaphore holding, release;
        // Made without a parent, because an object with a parent cannot be moved to another
        // thread.
        auto* onDecoderThread = new QObject;
        onDecoderThread->moveToThread(controller.decoderThread());
        QMetaObject::invokeMethod(
            onDecoderThread,
            [&holding, &release, onDecoderThread] {
                // The first semaphore tells the test that the decoder's thread has arrived here;
                // the second keeps it here until all frames are shown.
                holding.release();
                release.acquire();
                // The helper lives on the decoder's thread, so that thread's event loop must
                // delete it.
                onDecoderThread->deleteLater();
            },
            Qt::QueuedConnection);
        // Without this wait the first frames could be decoded before the thread is held, and the
        // count would depend on timing.
        holding.acquire();
        for (const QImage& picture : pictures) FakeCamera::last->show(picture);
        release.release();
        QTRY_VERIFY(!seen.isEmpty());
        // The pictures are numbered 0 to 29. Had an older frame been decoded, its text would stand
        // first in the list.
        QCOMPARE(seen, QStringList{QStringLiteral("https://a.test/menu/t-29")});
    }

    void aCameraThatFailsGivesItsReason() {
        // Must be set before start(), which is where the camera fails.
        FakeCamera::failToStart = true;
        ScannerController controller;
        controller.start();
        QCOMPARE(controller.state(), ScannerController::State::Failed);
        QCOMPARE(controller.errorText(), QStringLiteral("The camera could not be started: busy"));
        QCOMPARE(controller.error(), CameraSource::Error::StartFailed);
    }

    void torchSwitchesOnlyWhereThereIsOne() {
        {
            // The inner scope ends this controller before the next one starts, so FakeCamera::last
            // is not shared between two living controllers.
            ScannerController controller;
            controller.start();
            controller.toggleTorch();
            QVERIFY(!controller.torchOn());
            QVERIFY(FakeCamera::last->torch.isEmpty());
        }
        FakeCamera::withTorch = true;
        ScannerController controller;
        controller.start();
        QSignalSpy changed(&controller, &ScannerController::torchChanged);
        controller.toggleTorch();
        controller.toggleTorch();
        // The fake records each switch it is told to make. Two presses give on, then off, and one
        // signal for each.
        QCOMPARE(FakeCamera::last->torch, (QList<bool>{true, false}));
        QCOMPARE(changed.count(), 2);
    }

    void goingAwayStopsTheCameraAndTheDecoder() {
        auto* controller = new ScannerController;
        controller->start();
        // A QPointer turns null when its object is destroyed, so the checks below can ask about
        // the camera and the thread without owning them.
        QPointer<FakeCamera> camera = FakeCamera::last;
        QPointer<QThread> thread = controller->decoderThread();
        int detections = 0;
        connect(controller, &ScannerController::detected, this, [&] { ++detections; });
        // A frame still being decoded when the controller goes is dropped with it.
        camera->show(qrPicture(QStringLiteral("https://a.test/menu/masa-1")));
        // stopCount is static and runs on across tests, so the difference is compared and not the
        // value.
        const int stopsBefore = FakeCamera::stopCount;
        delete controller;
        QCOMPARE(FakeCamera::stopCount, stopsBefore + 1);
        QVERIFY(!camera);  // the camera went with it
        QVERIFY(!thread);  // so did the decoder's thread, after it ended
        // The event loop has not run since show(), so a detection still queued would be delivered
        // during this wait.
        QTest::qWait(100);
        QCOMPARE(detections, 0);
    }
};

QTEST_MAIN(TestGuestRules)
#include "tst_guest_rules.moc"

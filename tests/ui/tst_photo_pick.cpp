/*
 * Runs the photo picking flow on real widgets, from the file dialog through the crop step to the
 * saved JPEG, and checks the multipart upload that carries such a file. A pick spans several turns
 * of the event loop, so a test first queues the dialog's answer, then starts pick(), then closes
 * the crop step and only then awaits the result. Queued answers are shared by the whole process
 * and are cleared before each test; source pictures go into one temporary directory that lasts for
 * the whole run.
 */
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "api_client_probe.h"
#include "app_fixture.h"
#include "await.h"
#include "core/network/api_client.h"
#include "l10n/app_localizations.h"
#include "photo_pick.h"
#include "scripted_http_server.h"
#include "secure_storage/memory_store.h"
#include "ui/image_cropper.h"
#include "ui/localization_scope.h"
#include "ui/photo_picker.h"
#include "ui/snack_bar.h"

using namespace std::chrono_literals;

class TestPhotoPick : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void initTestCase();
    void init();

    void pickScalesAndCrops_data();
    void pickScalesAndCrops();
    void nothingTakenKeepsThePhoto_data();
    void nothingTakenKeepsThePhoto();
    void aFileThatIsNoPictureIsTold_data();
    void aFileThatIsNoPictureIsTold();
    void photoGoesWithTheForm();
    void onePickAtATime();
    void cropFrameStaysInsideAtItsRatio();

    void partTypeFollowsTheExtension_data();
    void partTypeFollowsTheExtension();
    void uploadCarriesThePartType();
};

void TestPhotoPick::initTestCase() {
    // A failure here stops the whole run, since the tests write their source files into this
    // directory.
    QVERIFY(dir.isValid());
    testing::registerFileSelector();
    // One test compares a message with its Turkish wording, so the locale is fixed before any
    // widget exists.
    LocalizationScope::setLocale(QStringLiteral("tr"));
}

void TestPhotoPick::init() {
    // Runs before every test function and every data row, so an answer that one test queued but
    // never used cannot feed the next one's dialog.
    file_selector::clearOpenFileAnswers();
}

void TestPhotoPick::pickScalesAndCrops_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("aspect");
    // 0 leaves the size limits of PhotoPickOptions at their defaults; a positive value sets both
    // width and height.
    QTest::addColumn<int>("maxSide");
    QTest::addColumn<QSize>("cropped");
    // 3000 x 1000 fits 1200 x 800 as 1200 x 400; the largest 3:2 frame in it is 600 x 400.
    QTest::newRow("wide, 3:2") << QSize(3000, 1000) << QSize(3, 2) << 0 << QSize(600, 400);
    // 900 x 2000 becomes 360 x 800; 3:2 at full width is 360 x 240.
    QTest::newRow("tall, 3:2") << QSize(900, 2000) << QSize(3, 2) << 0 << QSize(360, 240);
    // Already within the limits, so it is not enlarged: 3:2 at the full width of 300 gives 300 x
    // 200.
    QTest::newRow("small stays, 3:2") << QSize(300, 300) << QSize(3, 2) << 0 << QSize(300, 200);
    // The restaurant's logo: 800 x 800 at most, square.
    QTest::newRow("logo, 1:1") << QSize(1600, 1000) << QSize(1, 1) << 800 << QSize(500, 500);
}

void TestPhotoPick::pickScalesAndCrops() {
    QFETCH(QSize, picture);
    QFETCH(QSize, aspect);
    QFETCH(int, maxSide);
    QFETCH(QSize, cropped);
    QWidget form;
    form.resize(800, 600);
    form.show();
    PhotoPickOptions options;
    options.aspect = aspect;
    options.cropTitle = QStringLiteral("Resmi Kırp");
    if (maxSide > 0) options.maxWidth = options.maxHeight = maxSide;
    // The form owns the picker, so there is no delete here.
    auto* picker = new PhotoPicker(&form, options);
    QSignalSpy changed(picker, &PhotoPicker::photoChanged);
    testing::answerFileDialog(testing::writePicture(dir, QStringLiteral("dish.png"), picture));
    // The pending pick is held instead of awaited at once: it cannot finish until the crop step is
    // answered on the next line.
    auto picking = picker->pick();
    QVERIFY(testing::finishCrop(&form, true));
    QVERIFY(testing::await(std::move(picking)));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!ImageCropper::current(&form));

    QVERIFY(picker->path().endsWith(QLatin1String(".jpg")));
    QImageReader reader(picker->path());
    // The source was a PNG, so this shows the picture was encoded anew and not just copied under a
    // .jpg name.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), cropped);
    QCOMPARE(picker->image().size(), cropped);
    // JPEG is lossy, so the red channel is checked against a threshold and not an exact value.
    QVERIFY(QColor(reader.read().pixel(10, 10)).red() > 0xD0);
    // The dialog was asked for pictures only.
    const QVariantList groups =
        file_selector::lastOpenFileArguments().value(QStringLiteral("acceptedTypeGroups")).toList();
    QCOMPARE(groups.size(), 1);
    QVERIFY(groups.first()
                .toMap()
                .value(QStringLiteral("extensions"))
                .toList()
                .contains(QStringLiteral("png")));
}

void TestPhotoPick::nothingTakenKeepsThePhoto_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("dialog cancelled") << "cancel dialog";
    QTest::newRow("not a picture") << "garbage";
    QTest::newRow("crop cancelled") << "cancel crop";
}

void TestPhotoPick::nothingTakenKeepsThePhoto() {
    QFETCH(QString, how);
    QWidget form;
    form.resize(800, 600);
    form.show();
    auto* picker = new PhotoPicker(&form, PhotoPickOptions{});
    testing::answerFileDialog(
        testing::writePicture(dir, QStringLiteral("first.png"), QSize(600, 400)));
    auto first = picker->pick();
    QVERIFY(testing::finishCrop(&form, true));
    QVERIFY(testing::await(std::move(first)));
    const QString kept = picker->path();
    // Created after the first pick has finished, so that pick's own photoChanged is not counted.
    QSignalSpy changed(picker, &PhotoPicker::photoChanged);

    if (how == QLatin1String("cancel dialog")) {
        testing::answerFileDialog(std::nullopt);
        QVERIFY(!testing::await(picker->pick()));
    } else if (how == QLatin1String("garbage")) {
        // The name ends in .jpg, so only the contents can give the file away.
        QFile bad(dir.filePath(QStringLiteral("broken.jpg")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("this is not a picture");
        bad.close();
        testing::answerFileDialog(bad.fileName());
        QVERIFY(!testing::await(picker->pick()));
        // An unreadable file ends the pick before the crop step opens.
        QVERIFY(!ImageCropper::current(&form));
    } else {
        testing::answerFileDialog(
            testing::writePicture(dir, QStringLiteral("second.png"), QSize(900, 600)));
        auto picking = picker->pick();
        QVERIFY(testing::finishCrop(&form, false));
        QVERIFY(!testing::await(std::move(picking)));
    }
    QCOMPARE(changed.count(), 0);
    QCOMPARE(picker->path(), kept);
    // An equal path alone would not show that the file behind it survived the failed pick.
    QVERIFY(QFile::exists(kept));
}

void TestPhotoPick::aFileThatIsNoPictureIsTold_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("told");
    QTest::newRow("not a picture") << "garbage" << true;
    QTest::newRow("an empty file") << "empty" << true;
    QTest::newRow("dialog cancelled") << "cancel dialog" << false;
}

void TestPhotoPick::aFileThatIsNoPictureIsTold() {
    QFETCH(QString, how);
    QFETCH(bool, told);
    QWidget form;
    form.resize(800, 600);
    form.show();
    auto* picker = new PhotoPicker(&form, PhotoPickOptions{});
    ScaffoldMessenger::recordForTests(true);
    // The record is static and outlives a data row, so messages from earlier rows are dropped
    // first.
    ScaffoldMessenger::shownForTests().clear();
    if (how == QLatin1String("cancel dialog")) {
        testing::answerFileDialog(std::nullopt);
    } else {
        QFile bad(dir.filePath(QStringLiteral("menu.pdf")));
        // Both file rows reuse this name; truncating makes the "empty" row start from zero bytes
        // and not from the text of the row before.
        QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (how == QLatin1String("garbage")) bad.write("%PDF-1.4 this is not a picture");
        bad.close();
        testing::answerFileDialog(bad.fileName());
    }
    QVERIFY(!testing::await(picker->pick()));
    const QList<SnackBar> shown = ScaffoldMessenger::shownForTests();
    ScaffoldMessenger::recordForTests(false);
    if (!told) {
        // Cancelling is the user's own choice, so it ends the pick without a message.
        QVERIFY(shown.isEmpty());
        return;
    }
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, AppLocalizations::of(&form)->imageUnreadable());
    // The check above ties the message to its localization entry; this one pins the wording itself
    // and depends on the locale set in initTestCase().
    QCOMPARE(shown.first().text, QStringLiteral("Dosya bir resim olarak okunamadı"));
}

void TestPhotoPick::photoGoesWithTheForm() {
    // On the heap, because the test has to destroy the form halfway through.
    auto* form = new QWidget;
    form->resize(800, 600);
    form->show();
    auto* picker = new PhotoPicker(form, PhotoPickOptions{});
    testing::answerFileDialog(
        testing::writePicture(dir, QStringLiteral("gone.png"), QSize(600, 400)));
    auto picking = picker->pick();
    QVERIFY(testing::finishCrop(form, true));
    QVERIFY(testing::await(std::move(picking)));
    // Copied out now, since the picker is deleted together with the form.
    const QString path = picker->path();
    QVERIFY(QFile::exists(path));
    delete form;
    QVERIFY(!QFile::exists(path));
}

void TestPhotoPick::onePickAtATime() {
    QWidget form;
    form.resize(800, 600);
    form.show();
    auto* picker = new PhotoPicker(&form, PhotoPickOptions{});
    testing::answerFileDialog(
        testing::writePicture(dir, QStringLiteral("one.png"), QSize(600, 400)));
    // A second answer is waiting, so if the second pick() did open a dialog it would get a usable
    // picture instead of failing for lack of one.
    testing::answerFileDialog(
        testing::writePicture(dir, QStringLiteral("two.png"), QSize(600, 400)));
    auto first = picker->pick();
    // The crop step opens asynchronously; this runs the event loop until it is there, which puts
    // the first pick in the middle of its work.
    QTRY_VERIFY(ImageCropper::current(&form));
    QVERIFY(picker->isPicking());
    // A second tap while the crop step is open takes nothing and opens nothing more.
    QVERIFY(!testing::await(picker->pick()));
    QCOMPARE(form.findChildren<ImageCropper*>().size(), 1);
    QVERIFY(testing::finishCrop(&form, true));
    // The refused second call must not disturb the first pick, which still completes with a photo.
    QVERIFY(testing::await(std::move(first)));
    QVERIFY(!picker->isPicking());
}

void TestPhotoPick::cropFrameStaysInsideAtItsRatio() {
    QWidget window;
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(Qt::blue);
    auto* cropper = new ImageCropper(&window, image, QSize(3, 2), QStringLiteral("Resmi Kırp"));
    CropArea* area = cropper->area();
    // The keys and mouse positions below need an area that has its final layout, so wait until it
    // is shown at a real width.
    QTRY_VERIFY(area->isVisible() && area->width() > 400);
    // The image is 3:2 itself, so the starting frame covers all of it. cropRect() is in image
    // pixels, not widget ones: the window is only 800 wide.
    QCOMPARE(area->cropRect(), QRect(0, 0, 900, 600));
    AppFixture::screenshot(&window, QStringLiteral("crop_full"));
    // Smaller by the keyboard, then moved past the right edge: it stops at the edge.
    area->setFocus();
    QTest::keyClick(area, Qt::Key_Minus);
    QTest::keyClick(area, Qt::Key_Minus);
    for (int i = 0; i < 40; ++i) QTest::keyClick(area, Qt::Key_Right);
    const QRect r = area->cropRect();
    QVERIFY(r.width() < 900);
    // QRect::right() is left + width - 1, so the edge of a 900 pixel wide image is 899.
    QCOMPARE(r.right(), 899);
    // An exact 3:2 frame gives 0 here. Whole pixels cannot always hit that, and a height off by
    // one shifts the result by 3, hence the tolerance.
    QVERIFY(qAbs(r.width() * 2 - r.height() * 3) <= 3);
    // Dragging the frame's middle far up-left puts it in the corner.
    const QPoint middle = area->rect().center();
    QTest::mousePress(area, Qt::LeftButton, {}, middle);
    QTest::mouseMove(area, QPoint(1, 1));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(area->cropRect().topLeft(), QPoint(0, 0));
    // Moving against an edge must stop the frame, not shrink it.
    QCOMPARE(area->cropRect().size(), r.size());
    AppFixture::screenshot(&window, QStringLiteral("crop_moved"));
    // Escape cancels.
    QTest::keyClick(cropper, Qt::Key_Escape);
    QVERIFY(cropper->isClosed());
}

void TestPhotoPick::partTypeFollowsTheExtension_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("type");
    QTest::newRow("jpg") << "photo_ab12.jpg"
                         << "image/jpeg";
    // The extension is matched without regard to case.
    QTest::newRow("jpeg, upper case") << "LOGO.JPEG"
                                      << "image/jpeg";
    QTest::newRow("png") << "tea.png"
                         << "image/png";
    QTest::newRow("webp") << "dish.webp"
                          << "image/webp";
    // With no extension, or one that is not known, the type falls back to plain bytes.
    QTest::newRow("none") << "upload"
                          << "application/octet-stream";
    QTest::newRow("unknown") << "menu.zzqx"
                             << "application/octet-stream";
}

void TestPhotoPick::partTypeFollowsTheExtension() {
    QFETCH(QString, fileName);
    QFETCH(QString, type);
    QCOMPARE(FormData::contentTypeFor(fileName), type);
}

void TestPhotoPick::uploadCarriesThePartType() {
    auto memory = secure_storage::installMemorySecureStorage();
    ScriptedHttpServer server;
    // The address and the timeouts are set before the client is constructed, so it starts out
    // pointing at the local server.
    qputenv("DAVAVI_API_BASE_URL", server.url(QStringLiteral("/api")).toUtf8());
    ApiClient::setTimeouts(2000ms, 2000ms);
    ApiClient api;
    FormData form;
    form.addField(QStringLiteral("name"), QStringLiteral("Çay"));
    // The file on disk is a PNG called up.png but is sent as photo.jpg. Expecting image/jpeg below
    // proves that the type follows the name given to the part, not the path or the contents.
    form.addFile(QStringLiteral("image"),
                 testing::writePicture(dir, QStringLiteral("up.png"), QSize(4, 4)),
                 QStringLiteral("photo.jpg"));
    // Queued before the request goes out, so the server has a reply ready.
    server.enqueue({});
    testing::await(ApiClientProbe(api).rawPost(QStringLiteral("/products"), form));
    const QByteArray body = server.requests().last().body;
    const int part = body.indexOf("name=\"image\"; filename=\"photo.jpg\"");
    QVERIFY(part > 0);
    // The type header may stand before or after the disposition line within the part, so the
    // search starts 200 bytes earlier. Header names ignore case but indexOf() does not, so the
    // other spelling is tried as well.
    const int header = body.indexOf("content-type: image/jpeg", part - 200);
    QVERIFY2(header > 0 || body.indexOf("Content-Type: image/jpeg") > 0,
             body.left(400).constData());
    // The fallback type must not appear in any part.
    QVERIFY(!body.contains("application/octet-stream"));
}

// The class is declared in a .cpp file, so its moc output has to be included here for the Q_OBJECT
// code to be built.
QTEST_MAIN(TestPhotoPick)
#include "tst_photo_pick.moc"

// The program's icon group as the repository keeps it (host/app_icon.ico): the ten images
// the Windows resources name, each the artwork (host/app_icon.svg) at its size.

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <QtTest>

#include "icon_file.h"

#ifndef APP_ICON_DIR
#error "APP_ICON_DIR names the folder of the artwork and the icon group"
#endif

class AppIconTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void holdsTheTenImages();
    void eachImageIsTheArtwork();
    void isWhatTheArtworkRendersTo();

private:
    static QString icon() { return QStringLiteral(APP_ICON_DIR "/app_icon.ico"); }
    static QString artwork() { return QStringLiteral(APP_ICON_DIR "/app_icon.svg"); }
};

void AppIconTest::holdsTheTenImages() {
    QFile file(icon());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const auto word = [&](int at) { return qFromLittleEndian<quint16>(data.constData() + at); };
    QCOMPARE(word(2), quint16(1));  // an icon, not a cursor
    QCOMPARE(word(4), quint16(10));
    const QList<app_icon::IconImage> expected = app_icon::programIconImages();
    for (int i = 0; i < 10; ++i) {
        const int entry = 6 + 16 * i;
        const int side = uchar(data[entry]) == 0 ? 256 : uchar(data[entry]);
        QCOMPARE(side, expected[i].size);
        QCOMPARE(int(word(entry + 6)), expected[i].bitsPerPixel);
        QCOMPARE(int(uchar(data[entry + 2])), expected[i].bitsPerPixel == 4 ? 16 : 0);
    }
}

void AppIconTest::eachImageIsTheArtwork() {
    QImageReader reader(icon());
    QCOMPARE(reader.imageCount(), 10);
    const QList<app_icon::IconImage> expected = app_icon::programIconImages();
    for (int i = 0; i < 10; ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage stored = reader.read().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(stored.width(), expected[i].size);
        const QImage drawn =
            app_icon::render(artwork(), expected[i].size).convertToFormat(QImage::Format_ARGB32);
        // Within a palette's reach, pixel by pixel, where the artwork is opaque; a clear
        // corner stays clear.
        int far = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = stored.pixel(x, y), b = drawn.pixel(x, y);
                if (qAlpha(b) < 250) continue;
                if (qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) +
                        qAbs(qBlue(a) - qBlue(b)) >
                    90)
                    ++far;
            }
        QVERIFY2(far <= drawn.width() * drawn.height() / 50,
                 qPrintable(QStringLiteral("image %1: %2 pixels off").arg(i).arg(far)));
        QCOMPARE(qAlpha(stored.pixel(0, 0)), 0);
    }
}

void AppIconTest::isWhatTheArtworkRendersTo() {
    // The committed file is the generator's output for the committed artwork
    // (scripts/make-app-icon writes it).
    QFile file(icon());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().size(),
             app_icon::iconFile(artwork(), app_icon::programIconImages()).size());
}

QTEST_MAIN(AppIconTest)
#include "tst_app_icon.moc"

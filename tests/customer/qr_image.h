#pragma once

#include <QImage>
#include <QPainter>
#include <QString>

#include <qrencode.h>

// A QR code of the text as a camera would see it printed: black modules on white with the
// quiet zone, scaled up, placed on a grey background of the given size.
inline QImage qrPicture(const QString& text, QSize frame = QSize(640, 480), int moduleSize = 6,
                        QPoint offset = QPoint(-1, -1)) {
    const QByteArray utf8 = text.toUtf8();
    QRcode* code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
    if (!code) return {};
    const int quiet = 4;
    const int side = (code->width + 2 * quiet) * moduleSize;
    QImage symbol(side, side, QImage::Format_RGB32);
    symbol.fill(Qt::white);
    QPainter p(&symbol);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            if (code->data[y * code->width + x] & 1)
                p.fillRect((x + quiet) * moduleSize, (y + quiet) * moduleSize, moduleSize,
                           moduleSize, Qt::black);
        }
    }
    p.end();
    QRcode_free(code);

    QImage picture(frame, QImage::Format_RGB32);
    picture.fill(QColor(0x80, 0x80, 0x80));
    QPainter q(&picture);
    const QPoint at =
        offset.x() >= 0 ? offset : QPoint((frame.width() - side) / 2, (frame.height() - side) / 2);
    q.drawImage(at, symbol);
    return picture;
}

/*
 * Paints a label over a diagonal gradient in memory and returns the picture encoded as PNG bytes.
 */
#include "devserver/tiles.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace devserver {

QByteArray renderTile(const QString& label, const QSize& size) {
    // The same label always gets the same colour, so a picture is recognisable across runs.
    const QByteArray digest = QCryptographicHash::hash(label.toUtf8(), QCryptographicHash::Md5);
    // The first two digest bytes form a number from 0 to 65535, folded into the hue range 0 to
    // 359: bytes 0x12 and 0x34 give 4660, so hue 340.
    const int hue = (uchar(digest[0]) << 8 | uchar(digest[1])) % 360;
    const QColor base = QColor::fromHsv(hue, 150, 210);

    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, base.lighter(120));
    gradient.setColorAt(1, base.darker(140));
    painter.fillRect(image.rect(), gradient);

    QFont font = painter.font();
    font.setBold(true);
    // The text scales with the tile but never drops below 12 pixels: a height of 360 gives 40, a
    // height of 90 gives 12 rather than 10.
    font.setPixelSize(std::max(12, size.height() / 9));
    painter.setFont(font);
    painter.setPen(Qt::white);
    const int margin = size.width() / 12;
    painter.drawText(image.rect().adjusted(margin, margin, -margin, -margin),
                     Qt::AlignCenter | Qt::TextWordWrap, label);
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace devserver

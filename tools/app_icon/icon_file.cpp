/*
 * Draws an SVG at several sizes and packs the drawings into one icon container in memory. iconFile
 * renders each requested size afresh, turns the drawing into a bitmap entry, and writes the
 * directory only afterwards, because the directory records the length and offset of each entry.
 * Entries of 4 or 8 bits take a palette from their own drawing, so two sizes of the same artwork
 * may have different palettes. The functions share no state, and one failed drawing makes the
 * whole result empty.
 */
#include "icon_file.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <algorithm>

namespace app_icon {

namespace {

void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Pixels at least half covered count as drawn; the rest is the mask's transparency.
bool opaque(QRgb pixel) {
    return qAlpha(pixel) >= 128;
}

int distance(QRgb a, QRgb b) {
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

// The artwork's most frequent colours, each kept apart from those already chosen, so that a
// small palette still holds the circle, the strokes and their edges.
QList<QRgb> paletteOf(const QImage& image, int count) {
    // Alpha is dropped from the counted colour, so edge pixels that differ only in how far they
    // are covered count together.
    QHash<QRgb, int> frequency;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb pixel = image.pixel(x, y); opaque(pixel))
                ++frequency[qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel))];
    QList<QPair<int, QRgb>> ranked;
    for (auto it = frequency.cbegin(); it != frequency.cend(); ++it)
        ranked.append({it.value(), it.key()});
    // Equal counts fall back to the colour value, since the hash gives no dependable order; the
    // same picture thus yields the same palette.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    QList<QRgb> palette;
    // Spacings are squared distances, relaxed round by round so that colours passed over earlier
    // can fill free places. The greys 100 and 110 are 3 * 10 * 10 = 300 apart: the second fails at
    // 1200 and at 300, and enters at 60.
    for (int spacing : {1200, 300, 60, 0}) {
        for (const auto& [uses, colour] : ranked) {
            if (palette.size() == count) break;
            const bool apart = std::all_of(palette.cbegin(), palette.cend(), [&](QRgb chosen) {
                return distance(chosen, colour) > spacing;
            });
            if (apart && !palette.contains(colour)) palette.append(colour);
        }
    }
    while (palette.size() < count) palette.append(qRgb(0, 0, 0));
    // Exactly count colours are returned, black filling any places left over.
    return palette;
}

// On a tie the lower index wins. The palette must not be empty, as index 0 is the starting guess.
int nearest(const QList<QRgb>& palette, QRgb pixel) {
    int best = 0;
    for (int i = 1; i < palette.size(); ++i)
        if (distance(palette[i], pixel) < distance(palette[best], pixel)) best = i;
    return best;
}

// A device-independent bitmap as icons store it: the header with twice the height, the
// palette, the colour rows and the mask rows, both bottom-up and padded to four bytes.
QByteArray bitmapEntry(const QImage& premultiplied, int bitsPerPixel) {
    // Undoes the premultiplication, so a half-covered edge pixel is stored with its own colour and
    // not a darkened one.
    const QImage image = premultiplied.convertToFormat(QImage::Format_ARGB32);
    const int side = image.width();
    // Rows are rounded up to whole 32-bit words: 48 pixels at 4 bits are 192 bits or 24 bytes,
    // while their 48 mask bits grow to 64, or 8 bytes.
    const int colourStride = ((side * bitsPerPixel + 31) / 32) * 4;
    const int maskStride = ((side + 31) / 32) * 4;
    QList<QRgb> palette;
    if (bitsPerPixel < 32) palette = paletteOf(image, 1 << bitsPerPixel);

    QByteArray out;
    put32(out, 40);
    put32(out, quint32(side));
    put32(out, quint32(side * 2));
    put16(out, 1);
    put16(out, quint16(bitsPerPixel));
    put32(out, 0);  // no compression
    put32(out, quint32((colourStride + maskStride) * side));
    put32(out, 0);
    put32(out, 0);
    put32(out, quint32(palette.size()));
    put32(out, 0);
    for (QRgb colour : palette) {
        out.append(char(qBlue(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qRed(colour)));
        out.append(char(0));
    }
    for (int y = side - 1; y >= 0; --y) {
        QByteArray row(colourStride, '\0');
        for (int x = 0; x < side; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (bitsPerPixel == 32) {
                row[x * 4] = char(qBlue(pixel));
                row[x * 4 + 1] = char(qGreen(pixel));
                row[x * 4 + 2] = char(qRed(pixel));
                row[x * 4 + 3] = char(qAlpha(pixel));
                continue;
            }
            // Transparent pixels skip the search and take index 0; the mask below marks them.
            const int index = opaque(pixel) ? nearest(palette, pixel) : 0;
            if (bitsPerPixel == 8) {
                row[x] = char(index);
            } else {
                // Two pixels share a byte, the left one in the high half: indexes 3 and 10 give
                // 0x3A.
                const int shift = (x % 2 == 0) ? 4 : 0;
                row[x / 2] = char(uchar(row[x / 2]) | (index << shift));
            }
        }
        out.append(row);
    }
    for (int y = side - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        // A set bit means transparent, and the leftmost pixel has the highest bit: x = 10 sets
        // 0x20 in byte 1.
        for (int x = 0; x < side; ++x)
            if (!opaque(image.pixel(x, y)))
                row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

}  // namespace

QList<IconImage> programIconImages() {
    return {{256, 32}, {48, 4},  {48, 8}, {48, 32}, {32, 4},
            {32, 8},   {32, 32}, {16, 4}, {16, 8},  {16, 32}};
}

QImage render(const QString& svgPath, int size) {
    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return image;
}

QByteArray iconFile(const QString& svgPath, const QList<IconImage>& images) {
    QList<QByteArray> entries;
    for (const IconImage& wanted : images) {
        const QImage image = render(svgPath, wanted.size);
        if (image.isNull()) return {};
        entries.append(bitmapEntry(image, wanted.bitsPerPixel));
    }
    QByteArray out;
    put16(out, 0);
    put16(out, 1);  // an icon
    put16(out, quint16(images.size()));
    // The data starts after the 6-byte header and one 16-byte record per image, at 166 for ten
    // images.
    quint32 offset = quint32(6 + 16 * images.size());
    for (int i = 0; i < images.size(); ++i) {
        const IconImage& image = images[i];
        // Width and height have one byte each, so 256 is written as 0.
        out.append(char(image.size >= 256 ? 0 : image.size));
        out.append(char(image.size >= 256 ? 0 : image.size));
        out.append(char(image.bitsPerPixel == 4 ? 16 : 0));
        out.append(char(0));
        put16(out, 1);
        put16(out, quint16(image.bitsPerPixel));
        put32(out, quint32(entries[i].size()));
        put32(out, offset);
        offset += quint32(entries[i].size());
    }
    // The entries must follow in directory order, since the offsets were summed that way.
    for (const QByteArray& entry : entries) out.append(entry);
    return out;
}

}  // namespace app_icon

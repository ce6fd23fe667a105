#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace app_icon {

// One image of an icon group: its side in pixels and its colour depth (4, 8 or 32 bits).
struct IconImage {
    int size;
    int bitsPerPixel;
};

// The program's ten: 256 at 32 bits; 48, 32 and 16 pixels at 4, 8 and 32 bits each.
QList<IconImage> programIconImages();

// The artwork drawn at one size, with transparency (premultiplied ARGB). Null when the file
// cannot be read as SVG.
QImage render(const QString& svgPath, int size);

// An .ico file holding the given images of the artwork, in the given order, each a bitmap
// with a transparency mask (the 256-pixel one too, which every reader of the format takes),
// the 4- and 8-bit ones with a palette of the artwork's own colours. Empty on failure.
QByteArray iconFile(const QString& svgPath, const QList<IconImage>& images);

}  // namespace app_icon

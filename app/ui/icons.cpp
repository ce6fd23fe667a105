#include "ui/icons.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QRawFont>
#include <QResource>

#include "core/theme/app_theme.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace icons {

namespace {

const QString kFontFile = QStringLiteral(":/fonts/MaterialIcons-Regular.ttf");

struct CodePoint {
    const char* name;
    char32_t value;
};

// Sorted by name.
constexpr CodePoint kCodePoints[] = {
#include "icon_codepoints.inc"
};

// The glyph's code point for an icon name; 0 for a name the table does not know.
char32_t codePointOf(const QString& name) {
    const QByteArray key = name.toLatin1();
    const auto found = std::lower_bound(std::begin(kCodePoints), std::end(kCodePoints), key,
                                        [](const CodePoint& entry, const QByteArray& wanted) {
                                            return std::strcmp(entry.name, wanted.constData()) < 0;
                                        });
    if (found == std::end(kCodePoints) || key != found->name) return 0;
    return found->value;
}

// The shipped icon font, read straight from the application's resources. It is used as it
// is, outside the font database, so a system copy of the same family (which may be a
// compressed web font, slow to open) is never chosen in its place.
const QRawFont& rawFont() {
    static const QRawFont font = [] {
        const QResource resource(kFontFile);
        if (!resource.isValid()) return QRawFont();
        // Stored uncompressed, the font is used where it lies in the library, not copied.
        const QByteArray data =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                          qsizetype(resource.size()))
                : resource.uncompressedData();
        return QRawFont(data, 24);
    }();
    return font;
}

// Draws the icon's glyph centred in a size × size square, as a line of text in the icon font
// would be; false when the glyph cannot be drawn this way.
bool drawGlyph(QPainter& painter, const QString& name, int size) {
    const char32_t codePoint = codePointOf(name);
    if (!codePoint || !rawFont().isValid()) return false;
    QRawFont font = rawFont();
    font.setPixelSize(size);
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
    if (glyphs.size() != 1 || glyphs.first() == 0) return false;
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    const qreal width = advances.value(0).x();
    const qreal height = font.ascent() + font.descent();
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(0, 0)});
    painter.drawGlyphRun(QPointF((size - width) / 2, (size - height) / 2 + font.ascent()), run);
    return true;
}

// What each picture and icon handed out was drawn from, by its cache key, so that it can be
// drawn again in another colour.
struct Drawn {
    QString name;
    int size = 0;
    ColourRole role = nullptr;
    qreal devicePixelRatio = 1;
    bool sameWhenDisabled = false;
};

// A role's place among the roles, for the caches' keys.
int indexOf(ColourRole role) {
    static const ColourRoles probe;
    return int(
        (reinterpret_cast<const char*>(&(probe.*role)) - reinterpret_cast<const char*>(&probe)) /
        qsizetype(sizeof(QColor)));
}

QColor colourOf(ColourRole role) {
    return AppTheme::shown().colours.*role;
}

QHash<qint64, Drawn>& drawnPixmaps() {
    static QHash<qint64, Drawn> table;
    return table;
}

QHash<qint64, Drawn>& drawnIcons() {
    static QHash<qint64, Drawn> table;
    return table;
}

}  // namespace

QString fontFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(kFontFile);
        const QString name =
            id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
        return name.isEmpty() ? QStringLiteral("Material Icons") : name;
    }();
    return family;
}

namespace {

QPixmap draw(const QString& name, int size, const QColor& color, qreal devicePixelRatio,
             ColourRole role) {
    // Lists draw the same few icons on every row: each is drawn once.
    const QString key = QStringLiteral("icons/%1/%2/%3/%4/%5")
                            .arg(name)
                            .arg(size)
                            .arg(color.rgba(), 0, 16)
                            .arg(devicePixelRatio)
                            .arg(role ? indexOf(role) : -1);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm)) return pm;
    pm = QPixmap(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setPen(color);
        if (!drawGlyph(p, name, size)) {
            // A name outside the table: the font turns it into its glyph by a ligature.
            QFont f(fontFamily());
            f.setPixelSize(size);
            p.setFont(f);
            p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
        }
    }
    QPixmapCache::insert(key, pm);
    if (role) drawnPixmaps().insert(pm.cacheKey(), {name, size, role, devicePixelRatio});
    return pm;
}

QIcon make(const QString& name, const QColor& color, int size, bool sameWhenDisabled,
           ColourRole role) {
    // One icon for each name, colour and size, as for the pictures.
    static QHash<QString, QIcon> made;
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                            .arg(name)
                            .arg(size)
                            .arg(color.rgba(), 0, 16)
                            .arg(sameWhenDisabled)
                            .arg(role ? indexOf(role) : -1);
    if (const auto found = made.constFind(key); found != made.constEnd()) return *found;
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        result.addPixmap(draw(name, size, color, ratio, role));
        if (sameWhenDisabled)
            result.addPixmap(draw(name, size, color, ratio, role), QIcon::Disabled);
    }
    made.insert(key, result);
    if (role) drawnIcons().insert(result.cacheKey(), {name, size, role, 1.0, sameWhenDisabled});
    return result;
}

}  // namespace

QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    return draw(name, size, color, devicePixelRatio, nullptr);
}

QPixmap pixmap(const QString& name, int size, ColourRole role, qreal devicePixelRatio) {
    return draw(name, size, colourOf(role), devicePixelRatio, role);
}

QIcon icon(const QString& name, const QColor& color, int size, bool sameWhenDisabled) {
    return make(name, color, size, sameWhenDisabled, nullptr);
}

QIcon icon(const QString& name, ColourRole role, int size, bool sameWhenDisabled) {
    return make(name, colourOf(role), size, sameWhenDisabled, role);
}

void recolour(QWidget* widget) {
    if (auto* l = qobject_cast<QLabel*>(widget)) {
        const QPixmap shown = l->pixmap();
        if (shown.isNull()) return;
        const auto found = drawnPixmaps().constFind(shown.cacheKey());
        if (found == drawnPixmaps().constEnd()) return;
        const Drawn d = *found;
        l->setPixmap(pixmap(d.name, d.size, d.role, d.devicePixelRatio));
    } else if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
        const QIcon shown = b->icon();
        if (shown.isNull()) return;
        const auto found = drawnIcons().constFind(shown.cacheKey());
        if (found == drawnIcons().constEnd()) return;
        const Drawn d = *found;
        b->setIcon(icon(d.name, d.role, d.size, d.sameWhenDisabled));
    }
}

QLabel* label(const QString& name, int size, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name + QStringLiteral("Icon"));
    l->setPixmap(pixmap(name, size, color, l->devicePixelRatioF()));
    l->setFixedSize(size, size);
    return l;
}

QLabel* label(const QString& name, int size, ColourRole role, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name + QStringLiteral("Icon"));
    l->setPixmap(pixmap(name, size, role, l->devicePixelRatioF()));
    l->setFixedSize(size, size);
    return l;
}

}  // namespace icons

// The small pictures the theme's style sheet draws (the tick of a ticked box, the drop-down's
// arrow), painted from their outlines at the size and scale they are shown. A style sheet
// names one by its resource, `image: url(:/app/<name>.shape)`. Qt turns the url into an icon
// through the icon engine for the file's suffix, and reads the picture's own size through the
// image plug-in for it: both are compiled in here. An SVG's engine and image plug-in would
// load Qt SVG for the first ticked box, and any other picture file has its reader ask every
// image plug-in in turn, loading each.
#define QT_STATICPLUGIN

#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QIconEnginePlugin>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QtPlugin>

namespace {

// An outline in a square of `viewBox` units, scaled to the size asked for; its own size is
// that square.
struct Shape {
    const char* name;
    int viewBox;
    QPainterPath (*outline)();
    QColor fill;    // none when invalid
    QColor stroke;  // none when invalid
    qreal strokeWidth;
};

QPainterPath tickOutline() {
    QPainterPath path;
    path.moveTo(3.5, 9.5);
    path.lineTo(7.2, 13);
    path.lineTo(14.5, 5);
    return path;
}

QPainterPath arrowOutline() {
    QPainterPath path;
    path.moveTo(7, 10);
    path.lineTo(12, 15);
    path.lineTo(17, 10);
    path.closeSubpath();
    return path;
}

const Shape kShapes[] = {
    {"check", 18, tickOutline, QColor(), QColor(0xFF, 0xFF, 0xFF), 2.4},
    {"arrow_drop_down_light", 24, arrowOutline, QColor(0x64, 0x74, 0x8B), QColor(), 0},
    {"arrow_drop_down_dark", 24, arrowOutline, QColor(0xCB, 0xD5, 0xE1), QColor(), 0},
};

const Shape* shapeOfFile(const QString& fileName) {
    const QString name = QFileInfo(fileName).completeBaseName();
    for (const Shape& shape : kShapes)
        if (name == QLatin1String(shape.name)) return &shape;
    return nullptr;
}

// Drawn as a vector picture is: into a transparent image of the size asked for, the outline
// scaled from its square, antialiased.
QImage render(const Shape& shape, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(size.width() / qreal(shape.viewBox), size.height() / qreal(shape.viewBox));
    if (shape.stroke.isValid())
        painter.setPen(
            QPen(shape.stroke, shape.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush());
    painter.drawPath(shape.outline());
    return image;
}

class ShapeIconEngine : public QIconEngine {
public:
    explicit ShapeIconEngine(const Shape* shape) : m_shape(shape) {}

    QIconEngine* clone() const override { return new ShapeIconEngine(m_shape); }
    QString key() const override { return QStringLiteral("shape"); }
    bool isNull() override { return !m_shape; }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        QSize size = rect.size();
        if (painter->device()) size *= painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(size, mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (!m_shape || size.isEmpty()) return QPixmap();
        const QString key = QStringLiteral("shape/%1/%2x%3")
                                .arg(QLatin1String(m_shape->name))
                                .arg(size.width())
                                .arg(size.height());
        QPixmap cached;
        if (QPixmapCache::find(key, &cached)) return cached;
        const QPixmap drawn = QPixmap::fromImage(render(*m_shape, size));
        QPixmapCache::insert(key, drawn);
        return drawn;
    }

private:
    const Shape* m_shape;
};

class ShapeImageHandler : public QImageIOHandler {
public:
    bool canRead() const override { return shape(); }

    bool read(QImage* image) override {
        const Shape* found = shape();
        if (!found) return false;
        *image = render(*found, QSize(found->viewBox, found->viewBox));
        return true;
    }

    bool supportsOption(ImageOption option) const override { return option == Size; }

    QVariant option(ImageOption option) const override {
        const Shape* found = shape();
        if (option != Size || !found) return QVariant();
        return QSize(found->viewBox, found->viewBox);
    }

private:
    const Shape* shape() const {
        const auto* file = qobject_cast<QFile*>(device());
        return file ? shapeOfFile(file->fileName()) : nullptr;
    }
};

}  // namespace

class ShapeIconEnginePlugin : public QIconEnginePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QIconEngineFactoryInterface_iid FILE "style_shapes.json")

public:
    QIconEngine* create(const QString& fileName) override {
        return new ShapeIconEngine(shapeOfFile(fileName));
    }
};

class ShapeImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "style_shapes.json")

public:
    Capabilities capabilities(QIODevice*, const QByteArray& format) const override {
        return format == "shape" ? CanRead : Capabilities();
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
        auto* handler = new ShapeImageHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

Q_IMPORT_PLUGIN(ShapeIconEnginePlugin)
Q_IMPORT_PLUGIN(ShapeImagePlugin)

#include "style_shapes.moc"

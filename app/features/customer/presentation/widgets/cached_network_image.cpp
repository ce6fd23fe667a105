/*
 * Paints a picture from a web address, cropped to fill a rounded box, with an icon on a grey box
 * until there is one. The constructor takes the picture straight from the shared cache if it is
 * there. Otherwise the first paint calls request(), and the loaded picture reaches setImage(),
 * which asks for a repaint. The scaled copy in m_scaled is made while painting and kept for later
 * paints.
 */
#include "features/customer/presentation/widgets/cached_network_image.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "core/images/network_image_cache.h"
#include "core/theme/app_theme.h"
#include "ui/icons.h"

namespace {
// Every placeholder of one size looks the same; a menu has many of them.
const QPixmap& placeholderIcon(int size, qreal ratio) {
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1@%2").arg(size).arg(ratio);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(
            key, icons::pixmap(QStringLiteral("image"), size, &ColourRoles::mutedText, ratio));
    // This reference points into the hash, so use it before the next call, which may insert and
    // move the entries.
    return *it;
}
}  // namespace

CachedNetworkImage::CachedNetworkImage(const QUrl& url, QSize size, int radius, QWidget* parent)
    : QWidget(parent), m_url(url), m_radius(radius) {
    setObjectName(QStringLiteral("productImage"));
    setFixedSize(size);
    const QImage cached = NetworkImageCache::instance()->cached(url);
    if (!cached.isNull()) {
        m_requested = true;
        m_image = cached;
    }
}

void CachedNetworkImage::request() {
    if (m_requested) return;
    // Set before loading, so repaints during the download start no second one; a failed picture is
    // not asked for again.
    m_requested = true;
    QPointer<CachedNetworkImage> self(this);
    NetworkImageCache::instance()->load(m_url, this, [self](const QImage& image) {
        if (self) self->setImage(image);
    });
}

void CachedNetworkImage::setImage(const QImage& image) {
    if (image.isNull()) return;  // the placeholder stays
    m_image = image;
    // The size check in paintEvent() would not notice a new picture of the same target size, so
    // the old copy is dropped here.
    m_scaled = QPixmap();
    update();
}

void CachedNetworkImage::paintEvent(QPaintEvent*) {
    request();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    if (m_image.isNull()) {
        painter.fillPath(clip, AppTheme::colours().surfacePicture);
        const int iconSize = qMin(width(), height()) / 2;
        const QPixmap& icon = placeholderIcon(iconSize, devicePixelRatioF());
        painter.drawPixmap((width() - iconSize) / 2, (height() - iconSize) / 2, icon);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * ratio).toSize();
    if (m_scaled.isNull() || m_scaled.size() != target) {
        // Expanding fills the target and leaves an overhang to crop evenly: a 400x200 picture for
        // a 100x100 target becomes 200x100, and the crop starts at x = 50.
        const QImage cover =
            m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect crop((cover.width() - target.width()) / 2,
                         (cover.height() - target.height()) / 2, target.width(), target.height());
        m_scaled = QPixmap::fromImage(cover.copy(crop));
        m_scaled.setDevicePixelRatio(ratio);
    }
    painter.setClipPath(clip);
    painter.drawPixmap(0, 0, m_scaled);
}

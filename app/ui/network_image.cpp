/*
 * Shows a square picture loaded by URL, with an icon in its place until it arrives. The
 * constructor draws the icon and asks the shared cache for the image; setImage() takes the result,
 * and finished() reports either outcome.
 */
#include "ui/network_image.h"

#include <QPixmap>
#include <QUrl>

#include "core/images/network_image_cache.h"
#include "core/theme/app_theme.h"
#include "ui/icons.h"

NetworkImage::NetworkImage(const QString& url, int size, const QString& fallbackIcon,
                           QWidget* parent)
    : QLabel(parent), m_url(url), m_size(size), m_fallbackIcon(fallbackIcon) {
    setObjectName(QStringLiteral("networkImage"));
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
    showFallback();
    NetworkImageCache::instance()->load(QUrl(url), this,
                                        [this](const QImage& image) { setImage(image); });
}

void NetworkImage::showFallback() {
    setPixmap(icons::pixmap(m_fallbackIcon, m_size * 3 / 5, &ColourRoles::mutedText,
                            devicePixelRatioF()));
}

void NetworkImage::setImage(const QImage& image) {
    // A null image means failure: the fallback icon already showing stays.
    if (image.isNull()) {
        m_failed = true;
        Q_EMIT finished(false);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Filled and cut to the square, as a cover picture.
    const QSize side = QSize(m_size, m_size) * ratio;
    // Worked in device pixels: for size 40 at ratio 2, a 200x100 image becomes 160x80, and the
    // copy starts at x = 40 to keep the middle 80x80.
    QImage scaled = image.scaled(side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    scaled = scaled.copy((scaled.width() - side.width()) / 2, (scaled.height() - side.height()) / 2,
                         side.width(), side.height());
    QPixmap pixmap = QPixmap::fromImage(scaled);
    // Without the ratio the pixmap would count as 80 wide and overflow the label.
    pixmap.setDevicePixelRatio(ratio);
    setPixmap(pixmap);
    m_loaded = true;
    Q_EMIT finished(true);
}

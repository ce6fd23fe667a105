/*
 * Paints a round, clickable logo with a ring and a camera badge, and reports a click or a key
 * press through tapped() without changing the picture itself. The owner then supplies a picture
 * from a file or an address. Both paths record their source and replace the image, and painting
 * falls back to the placeholder while the image is null. The recorded source also decides whether
 * a download that finishes late may still be shown.
 */
#include "features/admin/restaurant/presentation/logo_avatar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "core/images/network_image_cache.h"
#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/icons.h"
#include "ui/styling.h"

namespace {
constexpr int kDiameter = 120;
constexpr int kRing = 3;
constexpr int kBadge = 36;
}  // namespace

LogoAvatar::LogoAvatar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logoAvatar"));
    // Four pixels of margin on each side, matching the circle's offset in paintEvent(); the focus
    // outline, two pixels outside the circle, needs this room.
    setFixedSize(kDiameter + 8, kDiameter + 8);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ui::setActionText(this, &AppLocalizations::addLogo);
    ui::markAsButton(this);
}

void LogoAvatar::showFile(const QString& path) {
    m_source = path;
    // A file that cannot be read gives a null image, which brings the placeholder back.
    m_image = QImage(path);
    update();
}

void LogoAvatar::showAddress(const QString& url) {
    m_source = url;
    // Cleared at once, so the previous logo is not shown under the new address while the load
    // runs.
    m_image = QImage();
    update();
    NetworkImageCache::instance()->load(QUrl(url), this, [this, url](const QImage& image) {
        if (m_source != url) return;  // a picked logo came in the meantime
        m_image = image;
        update();
    });
}

void LogoAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const ColourRoles& colours = styling::theme().colours;
    const QRectF circle(4, 4, kDiameter, kDiameter);
    QPainterPath clip;
    clip.addEllipse(circle);
    p.save();
    p.setClipPath(clip);
    if (!m_image.isNull()) {
        // Filled and cut to the circle, as a cover picture.
        const QSize side = (circle.size() * devicePixelRatioF()).toSize();
        // Scaled in device pixels to stay sharp on dense screens. At a ratio of 2 the side is 240:
        // a 400x200 picture becomes 480x240, and the source rectangle starts at x = 120 to keep
        // the middle.
        const QImage scaled =
            m_image.scaled(side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QRect source((scaled.width() - side.width()) / 2,
                           (scaled.height() - side.height()) / 2, side.width(), side.height());
        p.drawImage(circle, scaled, source);
    } else {
        p.fillRect(circle, colours.surfaceFillSlate);
        const QPixmap icon = icons::pixmap(QStringLiteral("restaurant"), 40,
                                           &ColourRoles::mutedIcon, devicePixelRatioF());
        p.drawPixmap(QPointF(circle.center().x() - 20, circle.top() + 28), icon);
        p.setPen(colours.mutedIcon);
        p.setFont(AppTheme::font(14, 600));
        // The placeholder's own fixed word.
        p.drawText(QRectF(circle.left(), circle.top() + 72, circle.width(), 20), Qt::AlignCenter,
                   QStringLiteral("Logo"));
    }
    // Ends the circular clip before the ring and the badge are drawn; the badge reaches past the
    // circle's edge and would be cut.
    p.restore();
    p.setPen(QPen(colours.accent, kRing));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the ellipse is inset by half the ring's width, 1.5, to keep
    // the ring's outer edge on the circle.
    p.drawEllipse(circle.adjusted(kRing / 2.0, kRing / 2.0, -kRing / 2.0, -kRing / 2.0));

    // The camera badge at the lower corner on the trailing side.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal x = rtl ? circle.left() : circle.right() - kBadge;
    const QRectF badge(x, circle.bottom() - kBadge, kBadge, kBadge);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(colours.accent);
    p.drawEllipse(badge);
    const QPixmap camera = icons::pixmap(QStringLiteral("camera_alt"), 18, &ColourRoles::onColour,
                                         devicePixelRatioF());
    p.drawPixmap(QPointF(badge.center().x() - 9, badge.center().y() - 9), camera);
    if (hasFocus()) {
        p.setPen(QPen(colours.accent.lighter(130), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle.adjusted(-2, -2, 2, 2));
    }
}

void LogoAvatar::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the widget cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}

void LogoAvatar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        Q_EMIT tapped();
        // Handled here, so the key is not passed on to the base class.
        return;
    }
    QWidget::keyPressEvent(event);
}

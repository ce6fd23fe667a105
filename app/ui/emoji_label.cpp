#include "ui/emoji_label.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

void EmojiLabel::paintEvent(QPaintEvent* event) {
    if (text().isEmpty()) {
        PlainLabel::paintEvent(event);
        return;
    }
    // Whatever changes the drawing is in the key: the same emoji in another size, colour,
    // place or state is another picture.
    const qreal scale = devicePixelRatioF();
    const QMargins margins = contentsMargins();
    const QString key =
        QStringLiteral("emojiLabel/%1/%2/%3x%4/%5/%6/%7/%8,%9,%10,%11/%12/%13")
            .arg(text(), font().key())
            .arg(width())
            .arg(height())
            .arg(scale)
            .arg(palette().color(foregroundRole()).rgba())
            .arg(int(alignment()) | (isEnabled() ? 0x10000000 : 0) |
                 (layoutDirection() == Qt::RightToLeft ? 0x20000000 : 0))
            .arg(margins.left())
            .arg(margins.top())
            .arg(margins.right())
            .arg(margins.bottom())
            .arg(margin())
            .arg(indent());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(size() * scale);
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        // The label's own drawing, without what lies behind it.
        m_picture = &picture;
        PlainLabel::paintEvent(event);
        m_picture = nullptr;
        QPixmapCache::insert(key, picture);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture);
}

QPaintDevice* EmojiLabel::redirected(QPoint* offset) const {
    if (m_picture) {
        if (offset) *offset = QPoint();
        return m_picture;
    }
    return PlainLabel::redirected(offset);
}

QPainter* EmojiLabel::sharedPainter() const {
    return m_picture ? nullptr : PlainLabel::sharedPainter();
}

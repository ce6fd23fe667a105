/*
 * Paints a label's text through a picture in the application-wide QPixmapCache, so labels that
 * look alike share one rendering. On a miss, paintEvent points m_picture at a new pixmap and runs
 * the base painting, which redirected() and sharedPainter() steer into that pixmap. Hit or miss,
 * the picture is then copied onto the label.
 */
#include "ui/emoji_label.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStringList>

void EmojiLabel::paintEvent(QPaintEvent* event) {
    if (text().isEmpty()) {
        PlainLabel::paintEvent(event);
        return;
    }
    // Whatever changes the drawing is in the key: the same emoji in another size, colour,
    // place or state is another picture.
    const qreal scale = devicePixelRatioF();
    const QMargins margins = contentsMargins();
    // One bit for each yes/no input: an enabled, left-to-right label that wraps gives 1 + 4 = 5.
    const int state = (isEnabled() ? 1 : 0) | (layoutDirection() == Qt::RightToLeft ? 2 : 0) |
                      (wordWrap() ? 4 : 0);
    const QString key = QStringList{QStringLiteral("emojiLabel"),
                                    text(),
                                    font().key(),
                                    QString::number(width()),
                                    QString::number(height()),
                                    QString::number(scale),
                                    QString::number(palette().color(foregroundRole()).rgba()),
                                    QString::number(int(alignment())),
                                    QString::number(state),
                                    QString::number(frameStyle()),
                                    QString::number(lineWidth()),
                                    QString::number(midLineWidth()),
                                    QString::number(margin()),
                                    QString::number(indent()),
                                    QString::number(margins.left()),
                                    QString::number(margins.top()),
                                    QString::number(margins.right()),
                                    QString::number(margins.bottom())}
                            .join(QLatin1Char('/'));
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // Sized in device pixels: a 20 x 20 label at scale 1.5 gets 30 x 30, and the ratio set
        // next keeps the painting in the label's own coordinates.
        picture = QPixmap(size() * scale);
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        // The label's own drawing, without what lies behind it.
        m_picture = &picture;
        PlainLabel::paintEvent(event);
        // Cleared before the painter below opens, or that painter would draw the picture into
        // itself.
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
    // QPainter asks for a shared painter before it asks redirected(); without the null it would
    // join the one open on the window and miss the picture.
    return m_picture ? nullptr : PlainLabel::sharedPainter();
}

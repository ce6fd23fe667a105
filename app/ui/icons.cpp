#include "ui/icons.h"

#include <QFontDatabase>
#include <QPainter>

namespace icons {

QString fontFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QString name = id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QString();
        return name.isEmpty() ? QStringLiteral("Material Icons") : name;
    }();
    return family;
}

QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f(fontFamily());
    f.setPixelSize(size);
    p.setFont(f);
    p.setPen(color);
    // The font turns the icon's name into its glyph by a ligature.
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, name);
    return pm;
}

QIcon icon(const QString& name, const QColor& color, int size) {
    QIcon result;
    result.addPixmap(pixmap(name, size, color, 1.0));
    result.addPixmap(pixmap(name, size, color, 2.0));
    return result;
}

QLabel* label(const QString& name, int size, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name + QStringLiteral("Icon"));
    l->setPixmap(pixmap(name, size, color, l->devicePixelRatioF()));
    l->setFixedSize(size, size);
    return l;
}

}  // namespace icons

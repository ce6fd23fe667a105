#include "core/widgets/admin_widgets.h"

#include <QLabel>

#include "ui/icons.h"

namespace adminwidgets {

QLabel* textLabel(const QString& text, QWidget* parent, int size, int weight,
                  const QString& objectName) {
    auto* label = new QLabel(text, parent);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    label->setFont(AppTheme::font(size, weight));
    // A name in another script than the interface (a Turkish table name under Arabic) still
    // starts at the leading edge of the screen's direction, not at the one of its own text.
    label->setAlignment(
        Qt::AlignAbsolute | Qt::AlignVCenter |
        (label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    return label;
}

QLabel* iconCircle(const QString& icon, int diameter, const QColor& color, QWidget* parent,
                   double backgroundAlpha) {
    auto* circle = new QLabel(parent);
    circle->setFixedSize(diameter, diameter);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(icons::pixmap(icon, diameter / 2, color, parent->devicePixelRatioF()));
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                              .arg(rgba(color, backgroundAlpha))
                              .arg(diameter / 2));
    return circle;
}

}  // namespace adminwidgets

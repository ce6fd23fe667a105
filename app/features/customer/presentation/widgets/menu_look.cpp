#include "features/customer/presentation/widgets/menu_look.h"

#include <QHash>
#include <QLabel>
#include <QToolButton>

#include "core/theme/app_theme.h"
#include "ui/icons.h"
#include "ui/labels.h"

namespace guestlook {

QColor primaryColor() {
    return AppTheme::colours().accent;
}

QIcon cachedIcon(const QString& name, const QColor& color, int size) {
    static QHash<QString, QIcon> cache;
    const QString key =
        name + QLatin1Char('/') + color.name() + QLatin1Char('/') + QString::number(size);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, icons::icon(name, color, size));
    return *it;
}

void alignToStart(QLabel* label) {
    label->setProperty("alignStart", true);
    ui::alignToLeadingEdge(label);
}

void realignToStart(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->property("alignStart").toBool()) ui::alignToLeadingEdge(label);
    }
}

QToolButton* iconButton(const QString& icon, const QColor& color, int size,
                        const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(cachedIcon(icon, color, size));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(size + 16, size + 16);
    return button;
}

const ThemeData& currentTheme(const QWidget* widget) {
    return widget->palette().color(QPalette::Window).lightness() < 128 ? AppTheme::darkTheme()
                                                                       : AppTheme::lightTheme();
}

}  // namespace guestlook

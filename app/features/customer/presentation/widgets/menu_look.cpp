/*
 * Small helpers that give the guest menu's widgets one look: the accent, flat icon buttons, the
 * choice of theme, and labels aligned to the side where lines start.
 */
#include "features/customer/presentation/widgets/menu_look.h"

#include <QLabel>
#include <QToolButton>

#include "core/theme/app_theme.h"
#include "ui/icons.h"
#include "ui/labels.h"

namespace guestlook {

QColor primaryColor() {
    return AppTheme::colours().accent;
}

void alignToStart(QLabel* label) {
    // This mark is how realignToStart() later finds the label; labels without it keep their own
    // alignment.
    label->setProperty("alignStart", true);
    ui::alignToLeadingEdge(label);
}

void realignToStart(QWidget* root) {
    // Searches children at every depth, but not `root` itself.
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->property("alignStart").toBool()) ui::alignToLeadingEdge(label);
    }
}

QToolButton* iconButton(const QString& icon, ColourRole role, int size, const QString& objectName,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(icons::icon(icon, role, size));
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Leaves 8 pixels on each side of the icon: a 26-pixel icon gets a 42-pixel button.
    button->setFixedSize(size + 16, size + 16);
    return button;
}

const ThemeData& currentTheme(const QWidget* widget) {
    // Lightness runs from 0 to 255, so the darker half counts as the dark theme.
    return widget->palette().color(QPalette::Window).lightness() < 128 ? AppTheme::darkTheme()
                                                                       : AppTheme::lightTheme();
}

}  // namespace guestlook

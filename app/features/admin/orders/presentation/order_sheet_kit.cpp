/*
 * Supplies the shared colours and small styled widgets from which the sheet's other pieces are put
 * together. The factories set look, size and object name but connect nothing; the caller connects
 * the clicks and adds the widget to a layout. colours() builds a fresh set from the current theme
 * at each call, so a copy kept by a caller does not follow a later theme.
 */
#include "features/admin/orders/presentation/order_sheet_kit.h"

#include <QLabel>
#include <QPushButton>

#include "core/theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"

namespace ordersheet {

Colours colours() {
    const ThemeData& theme = styling::theme();
    Colours c;
    c.card = theme.cardColor;
    c.lineCard = theme.background;
    c.secondary = theme.textSecondary;
    c.border = theme.textSecondary;
    // Only the border becomes translucent; `secondary` is a separate copy and keeps its alpha.
    // QColor::name() drops alpha by default, so callers pass alphaF() on when they write this
    // colour into a style sheet.
    c.border.setAlphaF(0.25);
    c.muted = theme.palette.color(QPalette::PlaceholderText);
    return c;
}

QLabel* pill(const QString& text, const QColor& color, QWidget* parent, const QString& objectName) {
    auto* label = ui::label(text, parent, 12, 600, {}, objectName);
    // Qt leaves a corner square when its radius exceeds half the height: keep it below.
    styling::setStyleSheet(label, [=] {
        return QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 3px 10px;")
            .arg(rgba(color, 0.15), color.name());
    });
    return label;
}

QPushButton* filledButton(const QString& text, const QColor& color, const QString& objectName,
                          QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setFont(AppTheme::font(14, 600));
    // The first arg() call fills %1 to %3 and the chained one the lowest marker left, %4.
    styling::setStyleSheet(button, [=] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %4; border: none; border-radius: 8px;"
                   " padding: 10px 12px; }"
                   "QPushButton:disabled { background: %2; color: %3; }")
            .arg(color.name(), rgba(colours().secondary, 0.2), colours().muted.name())
            .arg(AppTheme::colours().onColour.name());
    });
    return button;
}

QPushButton* roundButton(const QString& icon, const QColor& iconColor, const QString& background,
                         const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    // The radius of 16 below is half this size, which makes the button round; change both
    // together.
    button->setFixedSize(32, 32);
    button->setIcon(icons::icon(icon, iconColor, 18));
    button->setIconSize(QSize(18, 18));
    styling::setStyleSheet(button, [=] {
        return QStringLiteral(
                   "QPushButton { background: %1; border: none; border-radius: 16px; }"
                   "QPushButton:disabled { background: %2; }")
            .arg(background, rgba(colours().secondary, 0.2));
    });
    return button;
}

// Searches the whole tree below the widget, not just direct children. Children added after the
// call are not covered, so call it once the content is complete.
void passClicksThrough(QWidget* widget) {
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace ordersheet

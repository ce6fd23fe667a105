#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QString>

#include "core/theme/colour_roles.h"

// Material icons, drawn from the icon font the application ships. Names are the icon
// font's ligature names ("error_outline", "notifications_active", ...).
namespace icons {

QString fontFamily();
QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
// With `sameWhenDisabled`, a button that cannot be used shows it as it is rather than greyed.
QIcon icon(const QString& name, const QColor& color, int size = 24, bool sameWhenDisabled = false);
// A label showing the icon; its object name is the icon's name followed by "Icon".
QLabel* label(const QString& name, int size, const QColor& color, QWidget* parent = nullptr);

// The same in a role's colour: drawn again in that role's colour of each new look.
QPixmap pixmap(const QString& name, int size, ColourRole role, qreal devicePixelRatio = 1.0);
QIcon icon(const QString& name, ColourRole role, int size = 24, bool sameWhenDisabled = false);
QLabel* label(const QString& name, int size, ColourRole role, QWidget* parent = nullptr);

// Draws again, in its role's colour of the look now shown, the icon in a role that `widget`
// shows (a label's picture, a button's icon); nothing for anything else. The look's change
// uses it.
void recolour(QWidget* widget);

}  // namespace icons

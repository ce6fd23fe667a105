#pragma once

#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QString>

#include <functional>

// Material icons, drawn from the icon font the application ships. Names are the icon
// font's ligature names ("error_outline", "notifications_active", ...).
namespace icons {

QString fontFamily();
QPixmap pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
// With `sameWhenDisabled`, a button that cannot be used shows it as it is rather than greyed.
QIcon icon(const QString& name, const QColor& color, int size = 24, bool sameWhenDisabled = false);
// A label showing the icon; its object name is the icon's name followed by "Icon".
QLabel* label(const QString& name, int size, const QColor& color, QWidget* parent = nullptr);

// Draws again, in the colour `recoloured` gives for the one it has, the icon this module drew
// that `widget` shows (a label's picture, a button's icon); nothing for anything else. The
// look's change uses it.
void recolour(QWidget* widget, const std::function<QColor(const QColor&)>& recoloured);

}  // namespace icons

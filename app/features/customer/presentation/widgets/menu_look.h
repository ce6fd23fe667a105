#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include "core/theme/colour_roles.h"

class QLabel;
class QToolButton;
class QWidget;
struct ThemeData;

// What the guest menu's parts share of its look: its accent, its icons, and labels that
// keep to the side where the language's lines start.
namespace guestlook {

QColor primaryColor();

// A label's text sits at the side where the screen's lines start, and moves with the
// language's direction (realignToStart, for every such label under `root`).
void alignToStart(QLabel* label);
void realignToStart(QWidget* root);

// A flat round icon button of `size` pixels with room around it.
// Drawn in the role's colour of each look (the icon kit keeps the few a menu draws many times).
QToolButton* iconButton(const QString& icon, ColourRole role, int size, const QString& objectName,
                        QWidget* parent);

// The look of the current theme, told by the page colour the root view gave the palette.
const ThemeData& currentTheme(const QWidget* widget);

}  // namespace guestlook

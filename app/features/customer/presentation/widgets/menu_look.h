#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QLabel;
class QToolButton;
class QWidget;
struct ThemeData;

// What the guest menu's parts share of its look: its accent, its icons, and labels that
// keep to the side where the language's lines start.
namespace guestlook {

QColor primaryColor();

// Icons are drawn from the icon font; a menu draws the same few many times.
QIcon cachedIcon(const QString& name, const QColor& color, int size);

// A label's text sits at the side where the screen's lines start, and moves with the
// language's direction (realignToStart, for every such label under `root`).
void alignToStart(QLabel* label);
void realignToStart(QWidget* root);

// A flat round icon button of `size` pixels with room around it.
QToolButton* iconButton(const QString& icon, const QColor& color, int size,
                        const QString& objectName, QWidget* parent);

// The look of the current theme, told by the page colour the root view gave the palette.
const ThemeData& currentTheme(const QWidget* widget);

}  // namespace guestlook

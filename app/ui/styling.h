#pragma once

#include <QString>

struct ThemeData;
class QWidget;

// Where the look's style sheet goes. It is set on the pages and layers that use it rather
// than on the application: under an application-wide sheet every widget is polished by the
// style-sheet style, even one no rule names, and that is most of what a widget costs to
// show. A widget with no sheet among its parents (the kitchen's cards) is drawn by the plain
// style, with its colours in palettes.
//
//   auto* page = new QWidget(parent);
//   styling::apply(page);  // before the page builds its children
namespace styling {

// The look the application shows (the light one until the root view sets one).
const ThemeData& theme();

// Makes `theme` the look: every widget given the style sheet by apply() gets the new one.
// The palette is the application's own, set beside it.
void setTheme(const ThemeData& theme);

// Gives `root` and everything it holds the look's style sheet, followed by `rules` of its
// own (a widget has one style sheet: a screen's own rules go here rather than to
// setStyleSheet(), which would drop the look). Call it before `root` builds its children: a
// sheet set later styles them again.
void apply(QWidget* root, const QString& rules = {});

}  // namespace styling

#pragma once

#include <QString>

#include <functional>

struct ThemeData;
class QObject;
class QWidget;

// Where the look's style sheet goes, and how what is drawn from the look's roles follows a
// change of the look. The sheet is set on the pages and layers that use it rather than on
// the application: under an application-wide sheet every widget is polished by the
// style-sheet style, even one no rule names, and that is most of what a widget costs to
// show. A widget with no sheet among its parents (the kitchen's cards) is drawn by the plain
// style, with its colours in palettes.
//
// As retranslate() gives a screen its texts again in a new language, a new look builds again
// whatever was built from the roles: each sheet, palette and icon is given as the function
// that makes it from the current roles, run when it is made and again on every change of the
// look while its widget lives.
//
//   auto* page = new QWidget(parent);
//   styling::apply(page);  // before the page builds its children
//   styling::setStyleSheet(badge, [] {
//       return QStringLiteral("color: %1;").arg(AppTheme::colours().accent.name());
//   });
namespace styling {

// The look the application shows (the light one until the root view sets one).
const ThemeData& theme();

// Makes `theme` the look: every style sheet, palette and icon made through this module (and
// icons:: and setTextColor() with a role) is built again from the new look's roles.
void setTheme(const ThemeData& theme);

// A widget's own rules, made from the current roles.
using Rules = std::function<QString()>;

// Gives `root` and everything it holds the look's style sheet, followed by the rules `rules`
// makes (a widget has one style sheet: a screen's own rules go here rather than to
// setStyleSheet(), which would drop the look). Call it before `root` builds its children: a
// sheet set later styles them again.
void apply(QWidget* root, Rules rules = {});

// Gives `widget` the style sheet `rules` makes, now and again in every new look, until a
// later call gives it other rules.
void setStyleSheet(QWidget* widget, Rules rules);

// What else a widget draws from the roles, kept apart so that one does not replace another.
enum class Part { ownColours, textColour };

// Runs `restyle` now and again in every new look while `owner` lives (a palette, a colour a
// widget paints with, a picture): one for each part of an owner, a later one replacing it.
void restyle(QObject* owner, std::function<void()> restyle, Part part = Part::ownColours);

// Runs `rebuild` on every change of the look while `owner` lives, not now: for a part made
// from its records in a look's colours (an open sheet's lines), built again where it stands.
void rebuildOnNewLook(QObject* owner, std::function<void()> rebuild);

}  // namespace styling

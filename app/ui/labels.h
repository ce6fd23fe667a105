#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/theme/colour_roles.h"

class QLabel;
class QWidget;

// The labels of the screens. Every label is plain text, so a name from the backend or a
// person is never read as markup, in the theme's font, starting at the leading edge.
//
//   auto* hint = ui::label(tr.hint, card, 13, 400, styling::theme().colours.mutedTextSecondary);
namespace ui {

// A label of `size` pixels and `weight`, coloured through its palette when `colour` is
// valid (otherwise the text colour of where it lies).
QLabel* label(const QString& text, QWidget* parent, int size, int weight = 400,
              const QColor& colour = {}, const QString& objectName = {});
// Coloured in a role: the role's colour in each look.
QLabel* label(const QString& text, QWidget* parent, int size, int weight, ColourRole role,
              const QString& objectName = {});

// Aligns the label's text to the leading edge of the screen's direction, whatever the
// direction of the text itself (a Turkish name under Arabic starts at the right).
void alignToLeadingEdge(QLabel* label);

// A small rounded tag tinted in `colour`.
QLabel* chip(const QString& text, const QColor& colour, QWidget* parent, const QString& objectName);
QLabel* chip(const QString& text, ColourRole role, QWidget* parent, const QString& objectName);
// Tinted in the colour `colour` gives, asked again in every new look.
QLabel* chip(const QString& text, std::function<QColor()> colour, QWidget* parent,
             const QString& objectName);

// An icon centred in a circle of its own colour, faded to `backgroundAlpha`.
QLabel* iconCircle(const QString& icon, int diameter, const QColor& colour, QWidget* parent,
                   double backgroundAlpha = 0.12);
QLabel* iconCircle(const QString& icon, int diameter, ColourRole role, QWidget* parent,
                   double backgroundAlpha = 0.12);
// The same in a colour the look gives that is no role of its own (a menu entry's tint):
// `colour` is asked again in every new look.
QLabel* iconCircle(const QString& icon, int diameter, std::function<QColor()> colour,
                   QWidget* parent, double backgroundAlpha = 0.12);

// A large faded icon over one or more centred lines: the first is the message, the others
// explain it.
QWidget* emptyState(const QString& icon, const QStringList& texts, const QStringList& objectNames,
                    QWidget* parent);

}  // namespace ui

#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/theme/colour_roles.h"

class QPushButton;
class QTabBar;
class QToolButton;
class QWidget;

// The buttons and bars the screens share, so that all of them speak with one voice.
namespace ui {

// A flat round button showing only an icon (edit, delete on a row). `action` says what it does:
// its tool tip and the name a screen reader says (ui::setActionText).
QToolButton* iconButton(const QString& icon, const QColor& colour, const QString& objectName,
                        QWidget* parent, const QString& action);
// In a role's colour, which follows a change of the look.
QToolButton* iconButton(const QString& icon, ColourRole role, const QString& objectName,
                        QWidget* parent, const QString& action);

// A filled button in `colour` with an optional icon before white text.
QPushButton* raisedButton(const QString& text, const QString& icon, const QColor& colour,
                          const QString& objectName, QWidget* parent);
QPushButton* raisedButton(const QString& text, const QString& icon, ColourRole role,
                          const QString& objectName, QWidget* parent);

// The tab bar inside a destination (active/closed orders, tables/categories).
QTabBar* innerTabBar(const QString& objectName, QWidget* parent);

// One destination of a home's bottom bar: icon over its label, filling its share of the row;
// a screen reader hears a page tab, selected while it is the one shown.
QToolButton* navButton(const QString& objectName, QWidget* parent);
// Shows the bottom bar's destinations with their labels and icons, the selected one marked.
void showNavButtons(const QList<QToolButton*>& buttons, int selected, const QStringList& labels,
                    const QStringList& iconNames);

}  // namespace ui

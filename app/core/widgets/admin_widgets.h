/*
 * Gathers widget factories and fixed colours under one namespace. Names whose form is the same are
 * taken over by using-declarations, while textLabel, greyLabel and scrollColumn are wrapped
 * because their parameters or result type differ from those in ui.
 */
#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/theme/app_theme.h"
#include "ui/buttons.h"
#include "ui/labels.h"
#include "ui/pull_to_refresh.h"
#include "ui/scroll_column.h"

class QPushButton;
class QScrollArea;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Being replaced by ui/labels, ui/buttons, ui/scroll_column and the theme's colour roles
// (`ColourRoles`): these names forward to them until their callers have moved.
namespace adminwidgets {

// fromRgba reads the top byte as opacity, so the FF that starts the values written out below makes
// them opaque. They do not follow a change of look.
inline const QColor kIndigo = QColor::fromRgba(AppTheme::accentIndigo);
inline const QColor kGreen = QColor::fromRgba(AppTheme::successGreen);
inline const QColor kAmber = QColor::fromRgba(0xFFF59E0B);
inline const QColor kOrange = QColor::fromRgba(0xFFFF9800);
inline const QColor kBlue = QColor::fromRgba(0xFF2196F3);
inline const QColor kRed = QColor::fromRgba(0xFFF44336);
inline const QColor kGrey = QColor::fromRgba(0xFF9E9E9E);
inline const QColor kSlate = QColor::fromRgba(0xFF64748B);

using ui::kMaxContentWidth;

inline QLabel* textLabel(const QString& text, QWidget* parent, int size, int weight,
                         const QString& objectName = {}) {
    return ui::label(text, parent, size, weight, {}, objectName);
}

using ui::alignToLeadingEdge;

// Secondary text in slate, coloured by a style sheet of its own.
inline QLabel* greyLabel(const QString& text, QWidget* parent, int size,
                         const QString& objectName) {
    QLabel* label = ui::label(text, parent, size, 400, {}, objectName);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kSlate.name()));
    return label;
}

using ui::chip;
using ui::emptyState;
using ui::iconButton;
using ui::iconCircle;
using ui::innerTabBar;
using ui::navButton;
using ui::raisedButton;
using ui::showNavButtons;

// The struct owns neither widget nor layout: copying or dropping it leaves both as they are.
struct ScrollColumn {
    QScrollArea* area;
    QVBoxLayout* column;
};
inline ScrollColumn scrollColumn(const QString& objectName, PullToRefreshArea::Reload reload = {}) {
    // Moving reload hands the callback on without a copy; the two pointers are then repacked in
    // this namespace's type.
    const ui::ScrollColumn made = ui::scrollColumn(objectName, std::move(reload));
    return {made.area, made.column};
}

}  // namespace adminwidgets

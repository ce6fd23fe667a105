#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/theme/app_theme.h"
#include "ui/pull_to_refresh.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The colours and small pieces that the administrator's screens and their sheets share, so
// that all of them speak with one voice.
namespace adminwidgets {

inline const QColor kIndigo = QColor::fromRgba(AppTheme::accentIndigo);
inline const QColor kGreen = QColor::fromRgba(AppTheme::successGreen);
inline const QColor kAmber = QColor::fromRgba(0xFFF59E0B);
inline const QColor kOrange = QColor::fromRgba(0xFFFF9800);
inline const QColor kBlue = QColor::fromRgba(0xFF2196F3);
inline const QColor kRed = QColor::fromRgba(0xFFF44336);
inline const QColor kGrey = QColor::fromRgba(0xFF9E9E9E);
inline const QColor kSlate = QColor::fromRgba(0xFF64748B);

// Lists and forms stay readable on a wide window.
inline constexpr int kMaxContentWidth = 900;

// A label in the theme's font that starts at the leading edge of the screen's direction.
// Its text is plain: the rows show names from the backend with it.
QLabel* textLabel(const QString& text, QWidget* parent, int size, int weight,
                  const QString& objectName = {});

// Aligns the label's text to the leading edge of the screen's direction, whatever the
// direction of the text itself (a Turkish name under Arabic starts at the right).
void alignToLeadingEdge(QLabel* label);

// A label of secondary text in slate.
QLabel* greyLabel(const QString& text, QWidget* parent, int size, const QString& objectName);

// A small rounded tag tinted in `color`.
QLabel* chip(const QString& text, const QColor& color, QWidget* parent, const QString& objectName);

// An icon centred in a circle of its own colour, faded to `backgroundAlpha`.
QLabel* iconCircle(const QString& icon, int diameter, const QColor& color, QWidget* parent,
                   double backgroundAlpha = 0.12);

// A flat round button showing only an icon (edit, delete on a row).
QToolButton* iconButton(const QString& icon, const QColor& color, const QString& objectName,
                        QWidget* parent);

// A filled button in `color` with an optional icon before white text.
QPushButton* raisedButton(const QString& text, const QString& icon, const QColor& color,
                          const QString& objectName, QWidget* parent);

// A scrolling column, centred and no wider than a comfortable reading width. With a reload,
// the column is a pull-to-refresh area that runs it (a pull, the wheel past the top, F5).
struct ScrollColumn {
    QScrollArea* area;
    QVBoxLayout* column;
};
ScrollColumn scrollColumn(const QString& objectName, PullToRefreshArea::Reload reload = {});

// A large faded icon over one or more centred lines: the first is the message, the others
// explain it.
QWidget* emptyState(const QString& icon, const QStringList& texts, const QStringList& objectNames,
                    QWidget* parent);

// The tab bar inside a destination (active/closed orders, tables/categories).
QTabBar* innerTabBar(const QString& objectName, QWidget* parent);

// One destination of a home's bottom bar: icon over its label, filling its share of the row.
QToolButton* navButton(const QString& objectName, QWidget* parent);
// Shows the bottom bar's destinations with their labels and icons, the selected one marked.
void showNavButtons(const QList<QToolButton*>& buttons, int selected, const QStringList& labels,
                    const QStringList& iconNames);

}  // namespace adminwidgets

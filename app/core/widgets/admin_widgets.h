#pragma once

#include <QColor>
#include <QString>

#include "core/theme/app_theme.h"

class QLabel;
class QWidget;

// The colours and small pieces that the administrator's home and its order sheet share, so
// that both speak with one voice.
namespace adminwidgets {

inline const QColor kIndigo = QColor::fromRgba(AppTheme::accentIndigo);
inline const QColor kGreen = QColor::fromRgba(AppTheme::successGreen);
inline const QColor kAmber = QColor::fromRgba(0xFFF59E0B);
inline const QColor kOrange = QColor::fromRgba(0xFFFF9800);
inline const QColor kBlue = QColor::fromRgba(0xFF2196F3);
inline const QColor kRed = QColor::fromRgba(0xFFF44336);
inline const QColor kGrey = QColor::fromRgba(0xFF9E9E9E);

// A label in the theme's font that starts at the leading edge of the screen's direction.
QLabel* textLabel(const QString& text, QWidget* parent, int size, int weight,
                  const QString& objectName = {});

// An icon centred in a circle of its own colour, faded to `backgroundAlpha`.
QLabel* iconCircle(const QString& icon, int diameter, const QColor& color, QWidget* parent,
                   double backgroundAlpha = 0.12);

}  // namespace adminwidgets

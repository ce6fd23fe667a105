#pragma once

#include <QColor>
#include <QFont>
#include <QObject>

#include <QPalette>
#include <QString>
#include <optional>

#include "core/theme/colour_roles.h"

// The application's two looks. Both share the indigo, violet and amber palette and the
// Inter typeface; a look is a palette plus a style sheet for the widgets.
struct ThemeData {
    bool dark = false;
    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor error;
    QColor onPrimary;
    QColor surface;
    QColor onSurface;
    QColor background;  // page background
    QColor cardColor;
    QColor appBarBackground;
    QColor appBarForeground;
    QColor textPrimary;    // body large, titles
    QColor textSecondary;  // body medium
    // The ring around the control the keyboard is on: 3:1 at least against every surface of
    // the look (page, sheet, card).
    QColor focusRing;
    // The colours with a meaning (muted text, success, danger, the accents).
    ColourRoles colours;
    QPalette palette;
    QString styleSheet;
};

enum class TextStyleRole {
    displayLarge,
    displayMedium,
    headlineLarge,
    headlineMedium,
    titleLarge,
    titleMedium,
    bodyLarge,
    bodyMedium,
    labelLarge
};

class AppTheme {
public:
    static const ThemeData& lightTheme();
    static const ThemeData& darkTheme();

    // Colours with a meaning that several screens share (the same as `colours.success` and
    // `colours.accent`).
    static constexpr QRgb successGreen = 0xFF10B981;
    static constexpr QRgb accentIndigo = 0xFF6366F1;
    // The roles of the look the application shows (the light one until one is shown), for
    // code without a look at hand (a model's status colour).
    static const ColourRoles& colours();
    // The look the application shows, and the one it shows from now on (the root view's
    // choice; `styling::setTheme` passes it on).
    static const ThemeData& shown();
    static void setShown(const ThemeData& theme);

    // `colour` for text on a pale tint of itself: darkened by `factor` (as QColor::darker) in
    // the light look; in the dark one, where the tint is dark, the colour itself.
    static QColor onTintOf(const QColor& colour, int factor);

    // The ink that reads on `background`: white, or the look's darkest slate, whichever
    // stands out more (a message's text on its colour).
    static QColor inkOn(const QColor& background);

    // The Inter family name once the shipped fonts are loaded (loads them on first use).
    static QString fontFamily();
    static QFont font(int pixelSize, int weight = 400);
    static QFont textStyle(TextStyleRole role);
    static QColor textStyleColor(TextStyleRole role, const ThemeData& theme);
};

// A colour at a given opacity (0 to 1) as a style sheet writes it: "rgba(r, g, b, a)". The
// colour's own alpha is ignored.
QString rgba(const QColor& color, double alpha);

// The operating system's light or dark setting. The root view follows it; tests set it.
class SystemThemeSource : public QObject {
    Q_OBJECT
public:
    static SystemThemeSource& instance();

    bool isDark() const { return m_dark; }
    // Tests and the desktop watcher report the setting here.
    void setDark(bool dark);
    // The setting where it is known without asking the desktop: DAVAVI_COLOR_SCHEME, the GTK
    // theme, and on Windows the user's registry value. Nothing when only the desktop knows.
    static std::optional<bool> knownSetting();
    // Follows the desktop's change notices from now on.
    void startWatching();
    // Asks the desktop (GNOME's color-scheme) without waiting for it, and follows the key
    // while the application runs; the answer arrives as changed(). Meant for after the first
    // frame: asking starts helper processes and may start the session bus.
    void askDesktop();

Q_SIGNALS:
    void changed(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SystemThemeSource();
    bool m_dark = false;
    bool m_watching = false;
    bool m_asked = false;
};

/*
 * Builds the light and dark looks, remembers which one is shown, and supplies fonts, readable text
 * colours and the desktop's light or dark setting. Each look is built on first use and then kept,
 * with its palette and style sheet derived from one set of colours. Until setShown() is called,
 * the light look is the shown one. SystemThemeSource holds a single dark flag, fed by the
 * environment, platform events or gsettings; it emits changed() when the flag flips and leaves
 * switching the look to whoever listens.
 */
#include "core/theme/app_theme.h"

#include "core/theme/tied_process.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>

namespace {

// Needs the colours and the palette of the theme already filled in. The material form has boxed
// fields, the other has filled fields with a line below. Colours are written with name(), which
// gives #RRGGBB and drops any transparency.
QString styleSheetFor(const ThemeData& t, bool material) {
    // Selectors name what the ui kit builds: pages, top bars, cards, raised buttons, fields.
    QString s;
    s += QStringLiteral("QWidget#page, QStackedWidget#navigator { background: %1; }\n")
             .arg(t.background.name());
    s += QStringLiteral(
             "QFrame#appBar { background: %1; border: none; }\n"
             "QFrame#appBar QLabel#appBarTitle { color: %2; font-size: 18px; font-weight: 600; }\n"
             "QFrame#appBar QToolButton { color: %2; border: none; }\n")
             .arg(t.appBarBackground.name(), t.appBarForeground.name());
    s += QStringLiteral("Card { background: %1; border: none; border-radius: 12px; }\n")
             .arg(t.cardColor.name());
    if (material) {
        s += QStringLiteral(
                 "QPushButton[raised=\"true\"] { background: %1; color: white; border: none; "
                 "border-radius: 8px;"
                 " padding: 14px 24px; font-size: 16px; font-weight: 600; }\n"
                 "QPushButton[raised=\"true\"]:disabled { background: %2; color: %3; }\n"
                 // The keyboard's button a shade darker, where white reads at 4.5:1.
                 "QPushButton[raised=\"true\"]:focus { background: %4; }\n")
                 .arg(t.primary.name(), QColor(0xE0, 0xE0, 0xE0).name(),
                      QColor(0x9E, 0x9E, 0x9E).name(), t.palette.color(QPalette::Highlight).name());
        // The focused border is one pixel thicker and its padding one pixel smaller, so the text
        // stays put: 1 + 14 equals 2 + 13 vertically, and 1 + 16 equals 2 + 15 sideways. The error
        // rule comes last and weighs the same as the focus rule, so a focused field with an error
        // keeps the thin red border; it restates the padding to match.
        s += QStringLiteral(
                 "QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
                 " background: #FAFAFA; border: 1px solid #EEEEEE; border-radius: 8px; padding: "
                 "14px 16px; color: %1; }\n"
                 "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, "
                 "QDoubleSpinBox:focus,"
                 " QComboBox:focus { border: 2px solid %2; padding: 13px 15px; }\n"
                 "QLineEdit[error=\"true\"] { border: 1px solid %3; padding: 14px 16px; }\n")
                 .arg(t.textPrimary.name(), t.primary.name(), t.error.name());
    } else {
        // Here too the error rule follows the focus rule, so the error line wins while the field
        // has focus.
        s += QStringLiteral(
                 "QPushButton[raised=\"true\"] { background: %1; color: %2; border: none; "
                 "border-radius: 20px;"
                 " padding: 10px 24px; font-weight: 500; }\n"
                 "QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {"
                 " background: #232E42; border: none; border-bottom: 1px solid #94A3B8; padding: "
                 "14px 16px; color: white; }\n"
                 "QLineEdit:focus { border-bottom: 2px solid %1; }\n"
                 "QLineEdit[error=\"true\"] { border-bottom: 1px solid %3; }\n")
                 .arg(t.primary.name(), QColor(Qt::black).name(), t.error.name());
    }
    // A tick on the filled box, so that a ticked box is told from an empty one at a glance
    // whatever colour a screen gives the fill; the drop-down's arrow is the theme's, on the
    // field's own background rather than a boxed native edge.
    const QString box = QStringLiteral("#94A3B8");
    // Rule order matters: the disabled rule follows the checked one and greys its border, and the
    // combined rule greys the fill. The tick still comes from the checked rule, so a disabled
    // ticked box remains recognisable.
    s += QStringLiteral(
             "QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid %1;"
             " border-radius: 4px; background: %2; }\n"
             "QCheckBox::indicator:checked { background: %3; border-color: %3;"
             " image: url(:/app/check.shape); }\n"
             "QCheckBox::indicator:disabled { border-color: %4; }\n"
             "QCheckBox::indicator:checked:disabled { background: %4; }\n")
             .arg(box, t.dark ? QStringLiteral("transparent") : QStringLiteral("#FFFFFF"),
                  t.primary.name(), t.dark ? QStringLiteral("#475569") : QStringLiteral("#CBD5E1"));
    // The theme's name completes the resource path, so the dark look loads
    // arrow_drop_down_dark.shape; both files must exist among the resources.
    s += QStringLiteral(
             "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right;"
             " width: 28px; border: none; background: transparent; }\n"
             "QComboBox::down-arrow { image: url(:/app/arrow_drop_down_%1.shape); width: 24px;"
             " height: 24px; }\n")
             .arg(t.dark ? QStringLiteral("dark") : QStringLiteral("light"));
    return s;
}

ThemeData buildLight() {
    ThemeData t;
    t.colours = ColourRoles::standard();
    t.dark = false;
    // These values are read as alpha, red, green, blue; the leading FF makes the colour opaque.
    t.primary = QColor::fromRgba(0xFF6366F1);
    t.secondary = QColor::fromRgba(0xFF8B5CF6);
    t.tertiary = QColor::fromRgba(0xFFF59E0B);
    t.error = QColor::fromRgba(0xFFEF4444);
    t.onPrimary = Qt::white;
    t.surface = Qt::white;
    t.onSurface = Qt::black;
    t.background = QColor::fromRgba(0xFFF8FAFC);
    t.cardColor = Qt::white;
    t.appBarBackground = Qt::white;
    t.appBarForeground = QColor::fromRgba(0xFF1E293B);
    t.textPrimary = QColor::fromRgba(0xFF1E293B);
    t.textSecondary = QColor::fromRgba(0xFF64748B);
    t.focusRing = QColor::fromRgba(0xFF4338CA);
    QPalette p;
    p.setColor(QPalette::Window, t.background);
    p.setColor(QPalette::WindowText, t.textPrimary);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xFA, 0xFA, 0xFA));
    p.setColor(QPalette::Text, t.textPrimary);
    p.setColor(QPalette::Button, Qt::white);
    p.setColor(QPalette::ButtonText, t.primary);
    // A shade under the primary, so that white reads on a highlighted item at 4.5:1.
    p.setColor(QPalette::Highlight, QColor::fromRgba(0xFF4F46E5));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x9E, 0x9E, 0x9E));
    p.setColor(QPalette::ToolTipBase, QColor(0x61, 0x61, 0x61));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Link, t.primary);
    t.palette = p;
    // Comes last because the style sheet reads the fields set above and the palette's highlight
    // colour.
    t.styleSheet = styleSheetFor(t, true);
    return t;
}

// Fills the same fields as buildLight(), so a field added to one needs a value in the other. The
// primary, secondary, tertiary and error colours are equal in both looks; surfaces and texts
// differ.
ThemeData buildDark() {
    ThemeData t;
    t.colours = ColourRoles::night();
    t.dark = true;
    t.primary = QColor::fromRgba(0xFF6366F1);
    t.secondary = QColor::fromRgba(0xFF8B5CF6);
    t.tertiary = QColor::fromRgba(0xFFF59E0B);
    t.error = QColor::fromRgba(0xFFEF4444);
    t.onPrimary = Qt::black;
    t.surface = QColor::fromRgba(0xFF1E293B);
    t.onSurface = Qt::white;
    t.background = QColor::fromRgba(0xFF0F172A);
    t.cardColor = QColor::fromRgba(0xFF334155);
    t.appBarBackground = QColor::fromRgba(0xFF1E293B);
    t.appBarForeground = QColor::fromRgba(0xFFF1F5F9);
    t.textPrimary = Qt::white;
    t.textSecondary = QColor(0xCB, 0xD5, 0xE1);
    t.focusRing = QColor::fromRgba(0xFFA5B4FC);
    QPalette p;
    p.setColor(QPalette::Window, t.background);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, t.surface);
    p.setColor(QPalette::AlternateBase, QColor::fromRgba(0xFF334155));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, t.surface);
    // Lighter than the primary so that it reads on the dark surface: about 8.6:1, where the
    // primary would reach about 3.3:1.
    p.setColor(QPalette::ButtonText, QColor(0xC0, 0xC1, 0xFF));
    // A shade under the primary, so that white reads on a highlighted item at 4.5:1.
    p.setColor(QPalette::Highlight, QColor::fromRgba(0xFF4F46E5));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // Light enough to read on a card (0xFF334155) in thin strokes too.
    p.setColor(QPalette::PlaceholderText, t.colours.mutedTextPlaceholder);
    p.setColor(QPalette::ToolTipBase, QColor(0xE2, 0xE8, 0xF0));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Link, QColor(0xC0, 0xC1, 0xFF));
    t.palette = p;
    t.styleSheet = styleSheetFor(t, false);
    return t;
}

}  // namespace

const ThemeData& AppTheme::lightTheme() {
    // Built on the first call and kept until the process ends, so the address may be handed to
    // setShown().
    static const ThemeData theme = buildLight();
    return theme;
}

namespace {
// Not owned; null means that no look has been chosen yet.
const ThemeData* shownTheme = nullptr;
}  // namespace

const ColourRoles& AppTheme::colours() {
    return shown().colours;
}

// The factor works as in QColor::darker(): 200 halves the brightness, and values above 100 darken.
// It has no effect in the dark look.
QColor AppTheme::onTintOf(const QColor& colour, int factor) {
    // In the dark look the tint is dark, and the colour itself is the lighter one.
    return shown().dark ? colour : colour.darker(factor);
}

namespace {
// The relative luminance of sRGB colours, as the accessibility guidelines measure it.
double luminance(const QColor& colour) {
    // Undoes the sRGB encoding of one channel, with a straight line near black and a power curve
    // above it. The weights below add up to 1, so black gives 0 and white gives 1.
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The order of the arguments does not matter. Equal colours give 1, and black against white gives
// 1.05 / 0.05 = 21.
double contrastBetween(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}
}  // namespace

// Returns whichever of white and a near-black contrasts more with the background, white on a tie.
// The amber 0xFFF59E0B gets the dark ink, at about 8.3:1 against 2.1:1 for white. Transparency is
// ignored, so pass the colour as it finally appears.
QColor AppTheme::inkOn(const QColor& background) {
    const QColor light = Qt::white;
    const QColor dark = QColor::fromRgba(0xFF0F172A);
    return contrastBetween(light, background) >= contrastBetween(dark, background) ? light : dark;
}

const ThemeData& AppTheme::shown() {
    return shownTheme ? *shownTheme : lightTheme();
}

void AppTheme::setShown(const ThemeData& theme) {
    // Keeps only the address, so the theme must outlive its use; the two built here do, a
    // temporary would not.
    shownTheme = &theme;
}

const ThemeData& AppTheme::darkTheme() {
    static const ThemeData theme = buildDark();
    return theme;
}

QString AppTheme::fontFamily() {
    // Runs once and keeps its answer, so it must not be called before the application object
    // exists, which the font database needs.
    static const QString family = [] {
        // An installed Inter is the same face as the shipped one, and the one fontconfig picks
        // anyway: registering the shipped copies would only read and parse four fonts more.
        if (QFontDatabase::families().contains(QStringLiteral("Inter")))
            return QStringLiteral("Inter");
        QString name;
        for (const char* file : {":/fonts/Inter-Regular.otf", ":/fonts/Inter-Medium.otf",
                                 ":/fonts/Inter-SemiBold.otf", ":/fonts/Inter-Bold.otf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            // A file that cannot be registered gives a negative id and is passed over. The first
            // family name found is used, and the remaining files are still registered to make
            // their weights available.
            if (id >= 0 && name.isEmpty())
                name = QFontDatabase::applicationFontFamilies(id).value(0);
        }
        // Without the shipped files (a logic test without the app's resources) the system's
        // Inter, then its fallbacks, stand in.
        return name.isEmpty() ? QStringLiteral("Inter") : name;
    }();
    return family;
}

QFont AppTheme::font(int pixelSize, int weight) {
    QFont f(fontFamily());
    // Scripts Inter lacks (Arabic, Devanagari, CJK, ...) fall back to Noto.
    f.setFamilies({fontFamily(), QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Arabic"),
                   QStringLiteral("Noto Sans Hebrew"), QStringLiteral("Noto Sans CJK SC")});
    // Sizes are in pixels, so they do not follow the screen's dots per inch as point sizes would;
    // the value must be above zero.
    f.setPixelSize(pixelSize);
    // The number is used directly on Qt's weight scale, where 400 is normal and 700 is bold.
    f.setWeight(QFont::Weight(weight));
    return f;
}

QFont AppTheme::textStyle(TextStyleRole role) {
    switch (role) {
        case TextStyleRole::displayLarge:
            return font(32, 700);
        case TextStyleRole::displayMedium:
            return font(28, 700);
        case TextStyleRole::headlineLarge:
            return font(24, 600);
        case TextStyleRole::headlineMedium:
            return font(20, 600);
        case TextStyleRole::titleLarge:
            return font(18, 600);
        case TextStyleRole::titleMedium:
            return font(16, 500);
        case TextStyleRole::bodyLarge:
            return font(16, 400);
        case TextStyleRole::bodyMedium:
            return font(14, 400);
        case TextStyleRole::labelLarge:
            return font(14, 600);
    }
    // Reached only by a value outside the listed roles. Leaving out a default case lets the
    // compiler warn when a new role is not handled.
    return font(14);
}

QColor AppTheme::textStyleColor(TextStyleRole role, const ThemeData& theme) {
    if (theme.dark)
        return role == TextStyleRole::bodyMedium ? theme.textSecondary : theme.textPrimary;
    // The light colours repeat textSecondary and textPrimary from buildLight(), so a change there
    // has to be made here as well.
    return role == TextStyleRole::bodyMedium ? QColor::fromRgba(0xFF64748B)
                                             : QColor::fromRgba(0xFF1E293B);
}

// Writes a colour as style sheet text: 0xFF6366F1 with 0.5 becomes "rgba(99, 102, 241, 0.50)". The
// colour's own alpha is ignored in favour of the argument.
QString rgba(const QColor& color, double alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha, 0, 'f', 2);
}

SystemThemeSource& SystemThemeSource::instance() {
    static SystemThemeSource source;
    return source;
}

// An unknown setting starts as light until an event or the desktop's answer says otherwise.
SystemThemeSource::SystemThemeSource() : m_dark(knownSetting().value_or(false)) {}

void SystemThemeSource::setDark(bool dark) {
    // Repeated reports of the same setting stop here, so listeners do not rebuild the look for
    // nothing.
    if (dark == m_dark) return;
    m_dark = dark;
    Q_EMIT changed(dark);
}

void SystemThemeSource::startWatching() {
    // A call before the application object exists leaves m_watching false, so a later call can
    // still install the filter.
    if (m_watching || !QCoreApplication::instance()) return;
    m_watching = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void SystemThemeSource::askDesktop() {
#if !defined(Q_OS_WIN)
    // A setting already known from the environment takes precedence, so the desktop is not asked.
    // These early returns leave m_asked false, and a later call may try again.
    if (m_asked || !QCoreApplication::instance() || knownSetting()) return;
    m_asked = true;
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty()) {
        // Said once a run; the look stays as it is.
        qInfo("The desktop's light or dark setting cannot be read: no gsettings");
        return;
    }
    const QStringList key = {QStringLiteral("org.gnome.desktop.interface"),
                             QStringLiteral("color-scheme")};
    auto* query = new TiedProcess;
    // Both steps run without blocking: the current value is fetched first, and its end starts the
    // process that reports changes. The handler is connected before the start so that the result
    // cannot be missed.
    connect(query, &QProcess::finished, this,
            [this, query, key](int exitCode, QProcess::ExitStatus status) {
                query->deleteLater();
                // gsettings prints the value in quotes with a line break, hence the search rather
                // than a comparison. A failed query leaves the flag as it was, and the monitor is
                // started all the same.
                if (status == QProcess::NormalExit && exitCode == 0)
                    setDark(query->readAllStandardOutput().contains("prefer-dark"));
                // Then the changes, for as long as the application runs.
                auto* monitor = new TiedProcess;
                connect(monitor, &QProcess::readyReadStandardOutput, this, [this, monitor] {
                    const QByteArray line = monitor->readAllStandardOutput();
                    // Output that does not name the key is ignored; otherwise it would be taken as
                    // a change to light.
                    if (line.contains("color-scheme")) setDark(line.contains("prefer-dark"));
                });
                monitor->start(QStringLiteral("gsettings"),
                               QStringList{QStringLiteral("monitor")} + key);
            });
    query->start(QStringLiteral("gsettings"), QStringList{QStringLiteral("get")} + key);
#endif
}

bool SystemThemeSource::eventFilter(QObject* watched, QEvent* event) {
    // The platform reports a change of the desktop's theme (on Windows the apps' light/dark
    // choice); our own palette changes arrive as other events and are not read back.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ThemeChange)
        if (const std::optional<bool> known = knownSetting()) setDark(*known);
    // The event is passed on, not consumed, so the application still handles the theme change
    // itself.
    return QObject::eventFilter(watched, event);
}

// The environment variable is checked first and overrides the platform. An empty result means
// unknown, which is different from light: it lets askDesktop() go on and makes eventFilter() leave
// the flag alone.
std::optional<bool> SystemThemeSource::knownSetting() {
    const QByteArray forced = qgetenv("DAVAVI_COLOR_SCHEME");
    if (forced == "dark") return true;
    if (forced == "light") return false;
#if defined(Q_OS_WIN)
    // Windows keeps the apps' light/dark choice in the user's Personalize key.
    QSettings personalize(
        QStringLiteral(
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    // A missing entry reads as 1, which means light.
    return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
#else
    // A value such as "Adwaita:dark" settles the question. Without that ending the answer stays
    // unknown, since a theme's name alone does not prove a light look.
    if (qgetenv("GTK_THEME").endsWith(":dark")) return true;
    return std::nullopt;
#endif
}

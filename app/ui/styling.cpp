#include "ui/styling.h"

#include <QApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

#include "core/theme/app_theme.h"
#include "ui/desktop_input.h"
#include "ui/icons.h"
#include "ui/widgets.h"

namespace {

// Marks the widgets that carry the look's style sheet, so that a new look reaches them, and
// keeps the rules of their own that follow it.
constexpr char kStyled[] = "_stylingRoot";
constexpr char kOwnRules[] = "_stylingRules";

QString sheetWith(const ThemeData& theme, const QString& rules) {
    return rules.isEmpty() ? theme.styleSheet : theme.styleSheet + QLatin1Char('\n') + rules;
}

// A style sheet written in the look `from`, in the look `to`: each colour of a declaration
// becomes its role's colour there, as the ground behind things for the backgrounds and as
// ink for the rest.
QString translatedSheet(const QString& sheet, const ThemeData& from, const ThemeData& to) {
    if (sheet.isEmpty()) return sheet;
    static const QRegularExpression declaration(QStringLiteral("([a-z-]+)\\s*:\\s*([^;{}]+)"));
    static const QRegularExpression colour(
        QStringLiteral("#([0-9a-fA-F]{6})\\b|rgba?\\(\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"));
    QString out;
    qsizetype done = 0;
    auto declarations = declaration.globalMatch(sheet);
    while (declarations.hasNext()) {
        const QRegularExpressionMatch d = declarations.next();
        const AppTheme::ColourUse use = d.captured(1).contains(QLatin1String("background"))
                                            ? AppTheme::ColourUse::fill
                                            : AppTheme::ColourUse::ink;
        const QString value = d.captured(2);
        QString translated;
        qsizetype at = 0;
        auto colours = colour.globalMatch(value);
        while (colours.hasNext()) {
            const QRegularExpressionMatch c = colours.next();
            translated += value.mid(at, c.capturedStart() - at);
            if (!c.captured(1).isEmpty()) {
                const QColor was(QLatin1Char('#') + c.captured(1));
                translated += AppTheme::translate(was, from, to, use).name();
            } else {
                const QColor was(c.captured(2).toInt(), c.captured(3).toInt(),
                                 c.captured(4).toInt());
                // A see-through white or black lightens or darkens whatever lies under it
                // (a badge on a coloured header) in either look: it is no role's colour.
                static const QRegularExpression alpha(
                    QStringLiteral("^\\s*,\\s*([0-9]*\\.?[0-9]+)"));
                const QRegularExpressionMatch a = alpha.match(value.mid(c.capturedEnd()));
                const bool overlay = a.hasMatch() && a.captured(1).toDouble() < 1.0 &&
                                     (was == QColor(Qt::white) || was == QColor(Qt::black));
                const QColor now = overlay ? was : AppTheme::translate(was, from, to, use);
                translated +=
                    c.captured(0).left(c.captured(0).indexOf(QLatin1Char('(')) + 1) +
                    QStringLiteral("%1, %2, %3").arg(now.red()).arg(now.green()).arg(now.blue());
            }
            at = c.capturedEnd();
        }
        if (at == 0) continue;
        translated += value.mid(at);
        out += sheet.mid(done, d.capturedStart(2) - done) + translated;
        done = d.capturedEnd(2);
    }
    if (done == 0) return sheet;
    return out + sheet.mid(done);
}

}  // namespace

namespace styling {

const ThemeData& theme() {
    return AppTheme::shown();
}

void setTheme(const ThemeData& next) {
    const ThemeData& was = theme();
    AppTheme::setShown(next);
    if (&was == &next) return;
    // Every screen, sheet and dialog that is open takes the new look where it stands: the
    // colours its widgets were given in the old one become their roles' colours in the new
    // one, in the style sheets, the palettes of their own and the icons.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (widget->property(kStyled).toBool()) {
            const QString rules =
                translatedSheet(widget->property(kOwnRules).toString(), was, next);
            widget->setProperty(kOwnRules, rules.isEmpty() ? QVariant() : QVariant(rules));
            widget->setStyleSheet(sheetWith(next, rules));
        } else if (!widget->styleSheet().isEmpty()) {
            const QString sheet = translatedSheet(widget->styleSheet(), was, next);
            if (sheet != widget->styleSheet()) widget->setStyleSheet(sheet);
        }
        icons::recolour(widget, [&was, &next](const QColor& colour) {
            return AppTheme::translate(colour, was, next, AppTheme::ColourUse::ink);
        });
        widget->update();
    }
    // The text colours given in palettes, once the style sheets above have set theirs.
    for (QWidget* widget : widgets) {
        const QVariant colour = widget->property("_textColour");
        if (colour.isValid())
            setTextColor(widget, AppTheme::translate(colour.value<QColor>(), was, next,
                                                     AppTheme::ColourUse::ink));
    }
}

void apply(QWidget* root, const QString& rules) {
    // Every page and layer is made through here: the desktop's input conventions are in
    // force before the first of them shows.
    desktopinput::install();
    root->setProperty(kStyled, true);
    root->setProperty(kOwnRules, rules.isEmpty() ? QVariant() : QVariant(rules));
    root->setStyleSheet(sheetWith(theme(), rules));
}

}  // namespace styling

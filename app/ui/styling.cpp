#include "ui/styling.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include "core/theme/app_theme.h"
#include "ui/desktop_input.h"

namespace {

const ThemeData* shownTheme = nullptr;

// Marks the widgets that carry the look's style sheet, so that a new look reaches them, and
// keeps the rules of their own that follow it.
constexpr char kStyled[] = "_stylingRoot";
constexpr char kOwnRules[] = "_stylingRules";

QString sheetWith(const ThemeData& theme, const QString& rules) {
    return rules.isEmpty() ? theme.styleSheet : theme.styleSheet + QLatin1Char('\n') + rules;
}

}  // namespace

namespace styling {

const ThemeData& theme() {
    return shownTheme ? *shownTheme : AppTheme::lightTheme();
}

void setTheme(const ThemeData& next) {
    const bool changed = &theme() != &next;
    shownTheme = &next;
    if (!changed) return;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (widget->property(kStyled).toBool())
            widget->setStyleSheet(sheetWith(next, widget->property(kOwnRules).toString()));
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

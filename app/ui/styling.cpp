#include "ui/styling.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include "core/theme/app_theme.h"
#include "ui/desktop_input.h"
#include "ui/icons.h"

namespace {

// What one object builds from the roles. The style sheets go first on a change of the look:
// a sheet polishes its widget and its children again, and the palettes set after it stay.
struct Builders {
    bool root = false;
    styling::Rules rules;
    std::function<void()> ownColours;
    std::function<void()> textColour;
    std::function<void()> rebuild;
};

QHash<QObject*, Builders>& builders() {
    static QHash<QObject*, Builders> table;
    return table;
}

Builders& buildersOf(QObject* owner) {
    auto found = builders().find(owner);
    if (found == builders().end()) {
        found = builders().insert(owner, {});
        QObject::connect(owner, &QObject::destroyed, [owner] { builders().remove(owner); });
    }
    return *found;
}

QString sheetOf(const Builders& b) {
    const QString own = b.rules ? b.rules() : QString();
    if (!b.root) return own;
    const QString& look = styling::theme().styleSheet;
    return own.isEmpty() ? look : look + QLatin1Char('\n') + own;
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
    // Every screen, sheet and dialog that is open takes the new look where it stands, each
    // part made again from its roles: the style sheets first, then the palettes and the
    // colours of their own, then the icons.
    const auto owners = builders().keys();
    for (QObject* owner : owners) {
        const auto found = builders().constFind(owner);
        if (found == builders().constEnd() || (!found->root && !found->rules)) continue;
        if (auto* widget = qobject_cast<QWidget*>(owner)) widget->setStyleSheet(sheetOf(*found));
    }
    for (QObject* owner : owners) {
        const auto found = builders().constFind(owner);
        if (found == builders().constEnd()) continue;
        // Copies: a builder may set itself again.
        if (const auto text = found->textColour) text();
    }
    for (QObject* owner : owners) {
        const auto found = builders().constFind(owner);
        if (found == builders().constEnd()) continue;
        if (const auto own = found->ownColours) own();
    }
    for (QObject* owner : owners) {
        const auto found = builders().constFind(owner);
        if (found == builders().constEnd()) continue;
        if (const auto rebuild = found->rebuild) rebuild();
    }
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        icons::recolour(widget);
        widget->update();
    }
}

void apply(QWidget* root, Rules rules) {
    // Every page and layer is made through here: the desktop's input conventions are in
    // force before the first of them shows.
    desktopinput::install();
    Builders& b = buildersOf(root);
    b.root = true;
    b.rules = std::move(rules);
    root->setStyleSheet(sheetOf(b));
}

void setStyleSheet(QWidget* widget, Rules rules) {
    Builders& b = buildersOf(widget);
    b.rules = std::move(rules);
    widget->setStyleSheet(sheetOf(b));
}

void restyle(QObject* owner, std::function<void()> restyle, Part part) {
    Builders& b = buildersOf(owner);
    (part == Part::textColour ? b.textColour : b.ownColours) = restyle;
    restyle();
}

void rebuildOnNewLook(QObject* owner, std::function<void()> rebuild) {
    buildersOf(owner).rebuild = std::move(rebuild);
}

}  // namespace styling

/*
 * Builds the buttons and bars that screens share, each created under the given parent and returned
 * for the caller to connect. The overloads for a fixed colour and for a ColourRole meet in one
 * builder per kind, iconButtonShowing() and raised(). Style sheets are passed on as functions that
 * look up the theme's colours when they run. navButton() makes a destination without text or icon;
 * showNavButtons() fills these in and has to be called again when the selection changes.
 */
#include "ui/buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <functional>

#include "core/theme/app_theme.h"
#include "ui/accessible_names.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/styling.h"

namespace ui {

namespace {
// Takes the finished icon, so the two public overloads differ only in how the icon gets its
// colour.
QToolButton* iconButtonShowing(const QIcon& shown, const QString& objectName, QWidget* parent,
                               const QString& action) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    setActionText(button, action);
    button->setIcon(shown);
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    return button;
}

// Declared here because the public overloads call it ahead of its definition; the unnamed
// namespace reopened below is the same one.
QPushButton* raised(const QString& text, const QString& icon, const std::function<QColor()>& colour,
                    const QString& objectName, QWidget* parent);
}  // namespace

QToolButton* iconButton(const QString& icon, const QColor& colour, const QString& objectName,
                        QWidget* parent, const QString& action) {
    return iconButtonShowing(icons::icon(icon, colour, 22), objectName, parent, action);
}

QToolButton* iconButton(const QString& icon, ColourRole role, const QString& objectName,
                        QWidget* parent, const QString& action) {
    return iconButtonShowing(icons::icon(icon, role, 22), objectName, parent, action);
}

QPushButton* raisedButton(const QString& text, const QString& icon, const QColor& colour,
                          const QString& objectName, QWidget* parent) {
    return raised(
        text, icon, [colour] { return colour; }, objectName, parent);
}

QPushButton* raisedButton(const QString& text, const QString& icon, ColourRole role,
                          const QString& objectName, QWidget* parent) {
    // The role is a pointer to a member of the colour set, looked up on each run, so the fill
    // comes from the theme in force at that time.
    return raised(
        text, icon, [role] { return styling::theme().colours.*role; }, objectName, parent);
}

namespace {

QPushButton* raised(const QString& text, const QString& icon, const std::function<QColor()>& colour,
                    const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    // The button's own text stays empty, as a label draws it, so screen readers need the name set
    // here.
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    // Icon and text are laid out by the button's own row, so they stay together and in
    // order in both writing directions.
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    row->addStretch(1);
    if (!icon.isEmpty()) row->addWidget(icons::label(icon, 20, &ColourRoles::onColour, button));
    auto* label = new PlainLabel(text, button);
    label->setObjectName(QStringLiteral("buttonText"));
    label->setFont(AppTheme::font(14, 600));
    styling::setStyleSheet(label, [=] {
        return QStringLiteral("color: %1; background: transparent;")
            .arg(AppTheme::colours().onColour.name());
    });
    row->addWidget(label);
    row->addStretch(1);
    // The labels would otherwise take the hover and clicks meant for the button. This has to come
    // after the row is filled, as it reaches only the children that exist by now.
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Capturing by value copies the function behind the colour reference, so the style can still
    // call it after raised() has returned.
    styling::setStyleSheet(button, [=] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                   " padding: 10px 16px; }")
            .arg(colour().name())
            .arg(AppTheme::colours().onColour.name());
    });
    return button;
}
}  // namespace

QTabBar* innerTabBar(const QString& objectName, QWidget* parent) {
    auto* tabs = new QTabBar(parent);
    tabs->setObjectName(objectName);
    tabs->setExpanding(true);
    tabs->setDrawBase(false);
    tabs->setFont(AppTheme::font(14, 600));
    // Unselected tabs carry an underline of the same 2px, so selecting one changes its colours
    // without moving its text.
    styling::setStyleSheet(tabs, [=] {
        return QStringLiteral(
                   "QTabBar::tab { padding: 12px 16px; color: %2; border: none;"
                   " border-bottom: 2px solid %3; }"
                   "QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; }")
            .arg(AppTheme::colours().accent.name(), AppTheme::colours().mutedTextSecondary.name(),
                 AppTheme::colours().outlineSlate.name());
    });
    return tabs;
}

QToolButton* navButton(const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(56);
    button->setIconSize(QSize(24, 24));
    button->setFont(AppTheme::font(12, 600));
    markAsPageTab(button);
    return button;
}

void showNavButtons(const QList<QToolButton*>& buttons, int selected, const QStringList& labels,
                    const QStringList& iconNames) {
    // A selected of -1 leaves every button unchecked. value() returns an empty string past the end
    // of a list, so too few labels leave the last buttons without text instead of reading out of
    // range.
    for (int i = 0; i < buttons.size(); ++i) {
        QToolButton* button = buttons[i];
        const bool isSelected = i == selected;
        const ColourRole colour =
            isSelected ? &ColourRoles::accent : &ColourRoles::mutedTextSecondary;
        button->setText(labels.value(i));
        button->setIcon(icons::icon(iconNames.value(i), colour, 24));
        // Compared before setChecked(), which makes both sides equal; the notice goes out after
        // it, when the new state can already be read.
        const bool changed = button->isChecked() != isSelected;
        button->setChecked(isSelected);
        if (changed) notifyPageTabSelection(button);
        // Set again on each call, since the text colour depends on the selection this call brings.
        styling::setStyleSheet(button, [=] {
            return QStringLiteral(
                       "QToolButton { color: %1; border: none; border-radius: 12px; padding: 4px; }"
                       "QToolButton:checked { background: %2; }")
                .arg((AppTheme::colours().*colour).name(), rgba(AppTheme::colours().accent, 0.10));
        });
    }
}

}  // namespace ui

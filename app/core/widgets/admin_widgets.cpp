/*
 * Builds small styled widgets for pages: labels, chips, buttons, a scrolling column, an empty-page
 * box and bars of tabs or navigation buttons. The factories create a widget, style it and return
 * it, and connecting its signals is left to the caller. textLabel is the base of greyLabel and
 * chip, and emptyState builds its lines with greyLabel. showNavButtons differs: it restyles
 * buttons that exist already, so it is called again whenever the selection, the texts or the
 * language change.
 */
#include "core/widgets/admin_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/icons.h"
#include "ui/plain_label.h"

namespace adminwidgets {

// The alignment is worked out once, here, from the direction the label has under its parent. If
// the direction changes later, alignToLeadingEdge has to be called again.
QLabel* textLabel(const QString& text, QWidget* parent, int size, int weight,
                  const QString& objectName) {
    auto* label = new PlainLabel(text, parent);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    label->setFont(AppTheme::font(size, weight));
    alignToLeadingEdge(label);
    return label;
}

// AlignAbsolute stops Qt from mirroring left and right under a right-to-left layout; without it
// AlignRight would end up on the left there.
void alignToLeadingEdge(QLabel* label) {
    // A name in another script than the interface (a Turkish table name under Arabic) still
    // starts at the leading edge of the screen's direction, not at the one of its own text.
    label->setAlignment(
        Qt::AlignAbsolute | Qt::AlignVCenter |
        (label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

// The colour is the label's whole style sheet, so a caller that sets another sheet loses the slate
// unless it repeats it.
QLabel* greyLabel(const QString& text, QWidget* parent, int size, const QString& objectName) {
    auto* label = textLabel(text, parent, size, 400, objectName);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kSlate.name()));
    return label;
}

// The chip's text is the given colour darkened by a factor of 1.3, so a brightness of 200 becomes
// about 154 and stays readable on the 15 percent tint of the same colour.
QLabel* chip(const QString& text, const QColor& color, QWidget* parent, const QString& objectName) {
    auto* label = textLabel(text, parent, 11, 600, objectName);
    label->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 2px 8px;")
            .arg(rgba(color, 0.15), color.darker(130).name()));
    // As tall as its text wherever a row puts it.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

// The parent must not be null, since the screen's pixel ratio is read from it. Only the background
// takes backgroundAlpha; the icon keeps the full colour.
QLabel* iconCircle(const QString& icon, int diameter, const QColor& color, QWidget* parent,
                   double backgroundAlpha) {
    auto* circle = new QLabel(parent);
    circle->setFixedSize(diameter, diameter);
    circle->setAlignment(Qt::AlignCenter);
    // The icon takes half the diameter: a circle of 48 holds an icon of 24, and its corner radius
    // is 24 too.
    circle->setPixmap(icons::pixmap(icon, diameter / 2, color, parent->devicePixelRatioF()));
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                              .arg(rgba(color, backgroundAlpha))
                              .arg(diameter / 2));
    return circle;
}

// The button is larger than its icon to give a finger room: 40 less 22 leaves 9 pixels on each
// side.
QToolButton* iconButton(const QString& icon, const QColor& color, const QString& objectName,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(icons::icon(icon, color, 22));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    return button;
}

QPushButton* raisedButton(const QString& text, const QString& icon, const QColor& color,
                          const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    // The button itself has no text, as a child label draws it, so the name for screen readers has
    // to be set here.
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    // Icon and text are laid out by the button's own row, so they stay together and in
    // order in both writing directions.
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    row->addStretch(1);
    if (!icon.isEmpty()) row->addWidget(icons::label(icon, 20, Qt::white, button));
    auto* label = new PlainLabel(text, button);
    label->setObjectName(QStringLiteral("buttonText"));
    label->setFont(AppTheme::font(14, 600));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(label);
    row->addStretch(1);
    // Presses over the icon and text go to the button. The loop finds the children that exist now,
    // so it has to follow the last addWidget.
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
            " padding: 10px 16px; }")
            .arg(color.name()));
    return button;
}

// The area comes back without a parent, so the caller has to place it somewhere that will own it.
// An empty reload gives a plain area that cannot be pulled to refresh.
ScrollColumn scrollColumn(const QString& objectName, PullToRefreshArea::Reload reload) {
    QScrollArea* area = reload ? new PullToRefreshArea(std::move(reload)) : new QScrollArea;
    area->setObjectName(objectName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // See-through down to the page, so the lists sit on the theme's background.
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    auto* inner = new QWidget;
    inner->setObjectName(objectName + QStringLiteral("Content"));
    // The rule names the content widget by its id, so widgets placed inside keep their own
    // backgrounds. With the name "orders" it reads QWidget#ordersContent.
    inner->setStyleSheet(
        QStringLiteral("QWidget#%1Content { background: transparent; }").arg(objectName));
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(16, 16, 16, 16);
    auto* holder = new QWidget(inner);
    holder->setMaximumWidth(kMaxContentWidth);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The holder alone has a stretch: it takes the width up to its maximum, and the empty ends
    // share what remains, which centres it.
    row->addStretch(0);
    row->addWidget(holder, 1);
    row->addStretch(0);
    area->setWidget(inner);
    area->viewport()->setAutoFillBackground(false);
    return {area, column};
}

// Texts and names are paired by position. Fewer names than texts is allowed: value(i) gives an
// empty name past the end, and textLabel then sets none.
QWidget* emptyState(const QString& icon, const QStringList& texts, const QStringList& objectNames,
                    QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 48, 0, 48);
    column->setSpacing(8);
    column->addWidget(icons::label(icon, 56, QColor(0xCB, 0xD5, 0xE1), box), 0, Qt::AlignHCenter);
    for (int i = 0; i < texts.size(); ++i) {
        auto* label = greyLabel(texts[i], box, i == 0 ? 16 : 13, objectNames.value(i));
        // Replaces the leading-edge alignment that textLabel has set, so it must come after the
        // label is made.
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    return box;
}

QTabBar* innerTabBar(const QString& objectName, QWidget* parent) {
    auto* tabs = new QTabBar(parent);
    tabs->setObjectName(objectName);
    tabs->setExpanding(true);
    tabs->setDrawBase(false);
    tabs->setFont(AppTheme::font(14, 600));
    // Selected and unselected tabs both have a bottom border of 2 pixels, so the text does not
    // move when the selection changes.
    tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 12px 16px; color: #64748B; border: none;"
                       " border-bottom: 2px solid #E2E8F0; }"
                       "QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; }")
            .arg(kIndigo.name()));
    return tabs;
}

// The button has neither text nor icon until showNavButtons gives it both.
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
    return button;
}

void showNavButtons(const QList<QToolButton*>& buttons, int selected, const QStringList& labels,
                    const QStringList& iconNames) {
    // Texts and icons are matched by position, and a missing entry becomes an empty string. A
    // selected index outside the list, such as -1, leaves the buttons all unchecked.
    for (int i = 0; i < buttons.size(); ++i) {
        QToolButton* button = buttons[i];
        const bool isSelected = i == selected;
        const QColor color = isSelected ? kIndigo : kSlate;
        button->setText(labels.value(i));
        button->setIcon(icons::icon(iconNames.value(i), color, 24));
        // A checkable button toggles itself when clicked, so its state is set again from the
        // selection.
        button->setChecked(isSelected);
        button->setStyleSheet(
            QStringLiteral(
                "QToolButton { color: %1; border: none; border-radius: 12px; padding: 4px; }"
                "QToolButton:checked { background: %2; }")
                .arg(color.name(), rgba(kIndigo, 0.10)));
    }
}

}  // namespace adminwidgets

/*
 * Builds the ready-styled labels that screens are put together from: text lines, tinted tags,
 * icons in circles and the empty-list panel. Text lines and tags go through the first label(),
 * which sets font, alignment and colour, and the chip() overloads differ only in how they hand a
 * colour to tintedChip(). Style sheets are passed as functions, so a colour looked up inside one
 * is read afresh on each run, while a captured QColor stays as it was.
 */
#include "ui/labels.h"

#include <QLabel>
#include <QVBoxLayout>

#include <functional>

#include "core/theme/app_theme.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace ui {

QLabel* label(const QString& text, QWidget* parent, int size, int weight, const QColor& colour,
              const QString& objectName) {
    auto* made = new PlainLabel(text, parent);
    if (!objectName.isEmpty()) made->setObjectName(objectName);
    made->setFont(AppTheme::font(size, weight));
    alignToLeadingEdge(made);
    // An invalid colour leaves the palette alone, so the label keeps the text colour it inherits.
    if (colour.isValid()) setTextColor(made, colour);
    return made;
}

QLabel* label(const QString& text, QWidget* parent, int size, int weight, ColourRole role,
              const QString& objectName) {
    // The invalid QColor() keeps the other overload from setting a fixed colour before the role is
    // applied; a null role leaves the inherited one.
    QLabel* made = label(text, parent, size, weight, QColor(), objectName);
    if (role) setTextColor(made, role);
    return made;
}

// AlignAbsolute stops Qt from mirroring the flag: under a right-to-left layout a plain AlignRight
// would be flipped back to the left. The direction is read at the moment of the call.
void alignToLeadingEdge(QLabel* label) {
    // A name in another script than the interface (a Turkish table name under Arabic) still
    // starts at the leading edge of the screen's direction, not at the one of its own text.
    label->setAlignment(
        Qt::AlignAbsolute | Qt::AlignVCenter |
        (label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

namespace {
QLabel* tintedChip(const QString& text, const std::function<QColor()>& colour, QWidget* parent,
                   const QString& objectName) {
    QLabel* made = label(text, parent, 11, 600, {}, objectName);
    // The function object is captured by value because the style callback can outlive this call.
    styling::setStyleSheet(made, [colour] {
        return QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 2px 8px;")
            .arg(rgba(colour(), 0.15),
                 // On a dark card the colour itself is the lighter one.
                 AppTheme::onTintOf(colour(), 130).name());
    });
    // As tall as its text wherever a row puts it.
    made->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return made;
}
}  // namespace

QLabel* chip(const QString& text, const QColor& colour, QWidget* parent,
             const QString& objectName) {
    // Wraps the fixed colour in a function that gives the same answer each time, so a new look
    // does not change the tint.
    return tintedChip(
        text, [colour] { return colour; }, parent, objectName);
}

QLabel* chip(const QString& text, std::function<QColor()> colour, QWidget* parent,
             const QString& objectName) {
    return tintedChip(text, std::move(colour), parent, objectName);
}

QLabel* chip(const QString& text, ColourRole role, QWidget* parent, const QString& objectName) {
    return tintedChip(
        text, [role] { return styling::theme().colours.*role; }, parent, objectName);
}

QLabel* iconCircle(const QString& icon, int diameter, const QColor& colour, QWidget* parent,
                   double backgroundAlpha) {
    auto* circle = new QLabel(parent);
    circle->setFixedSize(diameter, diameter);
    circle->setAlignment(Qt::AlignCenter);
    // The icon takes half the diameter: a circle of 40 gets a 20 pixel icon and, below, a 20px
    // radius that makes the square round. The pixel ratio comes from the parent, which therefore
    // must not be null.
    circle->setPixmap(icons::pixmap(icon, diameter / 2, colour, parent->devicePixelRatioF()));
    styling::setStyleSheet(circle, [=] {
        return QStringLiteral("background: %1; border-radius: %2px;")
            .arg(rgba(colour, backgroundAlpha))
            .arg(diameter / 2);
    });
    return circle;
}

QLabel* iconCircle(const QString& icon, int diameter, std::function<QColor()> colour,
                   QWidget* parent, double backgroundAlpha) {
    auto* circle = new QLabel(parent);
    circle->setFixedSize(diameter, diameter);
    circle->setAlignment(Qt::AlignCenter);
    // The icon's colour is drawn into its pixels, where a style sheet cannot reach it, so the
    // pixmap needs a callback of its own beside the one for the background.
    styling::restyle(circle, [circle, icon, diameter, colour] {
        circle->setPixmap(icons::pixmap(icon, diameter / 2, colour(), circle->devicePixelRatioF()));
    });
    styling::setStyleSheet(circle, [colour, diameter, backgroundAlpha] {
        return QStringLiteral("background: %1; border-radius: %2px;")
            .arg(rgba(colour(), backgroundAlpha))
            .arg(diameter / 2);
    });
    return circle;
}

QLabel* iconCircle(const QString& icon, int diameter, ColourRole role, QWidget* parent,
                   double backgroundAlpha) {
    auto* circle = new QLabel(parent);
    circle->setFixedSize(diameter, diameter);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(icons::pixmap(icon, diameter / 2, role, parent->devicePixelRatioF()));
    styling::setStyleSheet(circle, [role, diameter, backgroundAlpha] {
        return QStringLiteral("background: %1; border-radius: %2px;")
            .arg(rgba(styling::theme().colours.*role, backgroundAlpha))
            .arg(diameter / 2);
    });
    return circle;
}

QWidget* emptyState(const QString& icon, const QStringList& texts, const QStringList& objectNames,
                    QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 48, 0, 48);
    column->setSpacing(8);
    column->addWidget(icons::label(icon, 56, &ColourRoles::mutedIconEmpty, box), 0,
                      Qt::AlignHCenter);
    for (int i = 0; i < texts.size(); ++i) {
        // value(i) gives an empty name past the end of the list, so fewer names than texts is fine
        // and label() then sets none.
        QLabel* line = label(texts[i], box, i == 0 ? 16 : 13, 400, {}, objectNames.value(i));
        styling::setStyleSheet(line, [] {
            return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextSecondary.name());
        });
        // Has to follow label(), which has already aligned the text to the leading edge.
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    return box;
}

}  // namespace ui

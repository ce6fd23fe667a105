/*
 * Provides small styled pieces for building pages: a clickable card, an add button that floats
 * over its page, and factories for labels and a wide button. The floating button sits in no
 * layout, so it watches its page's events and moves itself. The factories create and style a
 * widget; connecting its signals and placing it in a layout is left to the caller.
 */
#include "features/admin/presentation/widgets/menu_widgets.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "core/theme/app_theme.h"
#include "ui/busy_button.h"
#include "ui/icons.h"

namespace menuwidgets {

TapCard::TapCard(std::function<void()> onTap, QWidget* parent)
    : Card(parent, 1), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
}

// Lets the card handle the release first, then runs the callback for a left release inside the
// card, so dragging off before letting go cancels the tap. An empty callback is allowed and does
// nothing.
void TapCard::mouseReleaseEvent(QMouseEvent* event) {
    Card::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_onTap)
        m_onTap();
}

FloatingAddButton::FloatingAddButton(QWidget* page) : QToolButton(page) {
    setObjectName(QStringLiteral("addFloatingButton"));
    setIcon(icons::icon(QStringLiteral("add"), Qt::white, 28));
    setIconSize(QSize(28, 28));
    setFixedSize(56, 56);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }")
            .arg(QColor::fromRgba(AppTheme::accentIndigo).name()));
    page->installEventFilter(this);
    // The filter sees later events only, so the first position is set here.
    place();
    raise();
}

// A child added later would be stacked above the button, so that event counts as well as a resize
// or a change of direction. The event is passed on, not swallowed, and the page still handles it.
bool FloatingAddButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange ||
         event->type() == QEvent::ChildAdded))
        place();
    return QToolButton::eventFilter(watched, event);
}

void FloatingAddButton::place() {
    QWidget* page = parentWidget();
    if (!page) return;
    const int margin = 16;
    // On a 400 x 600 page the 56 px button lands at x = 400 - 56 - 16 = 328 and y = 600 - 56 - 16
    // = 528; right to left, x is the margin, 16.
    const int x =
        page->layoutDirection() == Qt::RightToLeft ? margin : page->width() - width() - margin;
    move(x, page->height() - height() - margin);
    raise();
}

QLabel* emptyText(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(AppTheme::font(15));
    label->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    return label;
}

BusyButton* wideButton(const QString& text, const QColor& color, const QString& objectName,
                       QWidget* parent) {
    auto* button = new BusyButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(48);
    button->setFont(AppTheme::font(15, 600));
    // name() gives the #rrggbb form, so an alpha value in `color` has no effect.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 12px; padding: 12px 16px; }")
                              .arg(color.name()));
    return button;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    label->setFont(AppTheme::font(13, 500));
    label->setStyleSheet(QStringLiteral("color: #475569;"));
    return label;
}

}  // namespace menuwidgets

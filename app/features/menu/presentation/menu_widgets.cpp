/*
 * Draws small shared controls for the menu screens and keeps an add button pinned to its page,
 * which it watches through an event filter. Button styles are callbacks that read the colours when
 * they run; the slider style is a finished string with the colours of the moment it was asked for.
 */
#include "features/menu/presentation/menu_widgets.h"

#include <QEvent>
#include <QPushButton>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/busy_button.h"
#include "ui/icons.h"
#include "ui/styling.h"

namespace menuwidgets {

FloatingAddButton::FloatingAddButton(QWidget* page) : QToolButton(page) {
    setObjectName(QStringLiteral("addFloatingButton"));
    setIcon(icons::icon(QStringLiteral("add"), &ColourRoles::onColour, 28));
    setIconSize(QSize(28, 28));
    setFixedSize(56, 56);
    setCursor(Qt::PointingHandCursor);
    ui::setActionText(this, &AppLocalizations::add);
    styling::setStyleSheet(this, [=, this] {
        return QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }")
            .arg(styling::theme().colours.accent.name());
    });
    // A child gets no resize events of its parent, so the button listens on the page; without this
    // it would stay where the page's first size put it.
    page->installEventFilter(this);
    place();
    raise();
}

// A child added later is stacked above the button, so ChildAdded also leads to place(), which
// raises it again.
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
    // On a page 400 wide, x is 400 - 56 - 16 = 328, or 16 in a right-to-left layout.
    const int x =
        page->layoutDirection() == Qt::RightToLeft ? margin : page->width() - width() - margin;
    move(x, page->height() - height() - margin);
    raise();
}

QString leftToRight(const QString& text) {
    // Between two left-to-right marks the signs and digits keep their written order.
    return QChar(0x200E) + text + QChar(0x200E);
}

BusyButton* wideButton(const QString& text, ColourRole colour, const QString& objectName,
                       QWidget* parent) {
    auto* button = new BusyButton(text, parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(48);
    button->setFont(AppTheme::font(15, 600));
    styling::setStyleSheet(button, [=] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: none;"
                   " border-radius: 12px; padding: 12px 16px; }")
            .arg((AppTheme::colours().*colour).name())
            .arg(AppTheme::colours().onColour.name());
    });
    return button;
}

// The thumb reaches 7 pixels past the 4-pixel groove above and below, so it is 18 by 18, and the
// radius of 9 makes it round.
QString sliderStyle(const QColor& color) {
    return QStringLiteral(
               "QSlider::groove:horizontal { height: 4px; background: %2; border-radius: 2px; }"
               "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
               "QSlider::add-page:horizontal { background: %2; border-radius: 2px; }"
               "QSlider::handle:horizontal { background: %1; width: 18px; margin: -7px 0;"
               " border-radius: 9px; }")
        .arg(color.name(), styling::theme().colours.outlineSlate.name());
}

}  // namespace menuwidgets

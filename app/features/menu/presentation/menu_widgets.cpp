#include "features/menu/presentation/menu_widgets.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "core/theme/app_theme.h"
#include "ui/busy_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"

namespace menuwidgets {

TapCard::TapCard(std::function<void()> onTap, QWidget* parent)
    : Card(parent, 1), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
}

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
    place();
    raise();
}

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
    const int x =
        page->layoutDirection() == Qt::RightToLeft ? margin : page->width() - width() - margin;
    move(x, page->height() - height() - margin);
    raise();
}

PlainLabel* leadingLabel(const QString& text, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    alignLeading(label);
    return label;
}

void alignLeading(QLabel* label) {
    label->setAlignment(
        Qt::AlignAbsolute | Qt::AlignVCenter |
        (label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

QString leftToRight(const QString& text) {
    // Between two left-to-right marks the signs and digits keep their written order.
    return QChar(0x200E) + text + QChar(0x200E);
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
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 12px; padding: 12px 16px; }")
                              .arg(color.name()));
    return button;
}

QString sliderStyle(const QColor& color) {
    return QStringLiteral(
               "QSlider::groove:horizontal { height: 4px; background: #E2E8F0; border-radius: 2px; "
               "}"
               "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
               "QSlider::add-page:horizontal { background: #E2E8F0; border-radius: 2px; }"
               "QSlider::handle:horizontal { background: %1; width: 18px; margin: -7px 0;"
               " border-radius: 9px; }")
        .arg(color.name());
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    alignLeading(label);
    label->setFont(AppTheme::font(13, 500));
    label->setStyleSheet(QStringLiteral("color: #475569;"));
    return label;
}

}  // namespace menuwidgets

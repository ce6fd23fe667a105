#include "features/editor/presentation/widgets/editor_card_parts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidgetAction>

#include "ui/icons.h"

TappableCard::TappableCard(QWidget* parent) : Card(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void TappableCard::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TappableCard::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = m_pressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap) Q_EMIT tapped();
}

void TappableCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        return;
    }
    Card::keyPressEvent(event);
}

void alignLeading(QLabel* label) {
    label->setAlignment(
        Qt::AlignAbsolute | Qt::AlignVCenter |
        (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
}

QToolButton* editDeleteMenu(QWidget* parent, const QString& objectName, const QString& editText,
                            const QString& deleteText, std::function<void()> onEdit,
                            std::function<void()> onDelete) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(icons::icon(QStringLiteral("more_vert"), QColor(0x75, 0x75, 0x75)));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("cardMenu"));
    QAction* edit = menu->addAction(editText);
    edit->setObjectName(QStringLiteral("editAction"));
    edit->setData(QStringLiteral("edit"));
    // A menu entry cannot colour its own text, so the red "delete" entry is a widget.
    auto* remove = new QWidgetAction(menu);
    remove->setObjectName(QStringLiteral("deleteAction"));
    remove->setData(QStringLiteral("delete"));
    remove->setText(deleteText);
    auto* label = new QPushButton(deleteText);
    label->setObjectName(QStringLiteral("deleteEntry"));
    label->setFlat(true);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral(
        "QPushButton { color: #F44336; text-align: left; border: none;"
        " background: transparent; padding: 6px 24px 6px 12px; }"
        "QPushButton:hover, QPushButton:focus { background: rgba(0, 0, 0, 0.06); }"));
    QObject::connect(label, &QPushButton::clicked, menu, [menu, remove] {
        menu->close();
        remove->trigger();
    });
    remove->setDefaultWidget(label);
    menu->addAction(remove);
    menu->setStyleSheet(QStringLiteral("QMenu::item { padding: 6px 24px 6px 12px; }"));
    QObject::connect(edit, &QAction::triggered, button, [onEdit] { onEdit(); });
    QObject::connect(remove, &QAction::triggered, button, [onDelete] { onDelete(); });
    button->setMenu(menu);
    return button;
}

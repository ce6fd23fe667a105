/*
 * Builds the three-dot button whose popup offers "edit" and "delete" and hands the choice to two
 * callbacks given at construction. The popup does not exist until a press, an activation key, a
 * click from code or a direct call to cardMenu() needs it. The event handlers make it before
 * QToolButton handles the event, because the base class opens only a menu that is already
 * attached. From then on the attached menu is reused.
 */
#include "features/editor/presentation/widgets/editor_card_parts.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QWidgetAction>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/icons.h"
#include "ui/styling.h"

CardMenuButton::CardMenuButton(const QString& editText, const QString& deleteText,
                               std::function<void()> onEdit, std::function<void()> onDelete,
                               QWidget* parent)
    : QToolButton(parent),
      m_editText(editText),
      m_deleteText(deleteText),
      m_onEdit(std::move(onEdit)),
      m_onDelete(std::move(onDelete)) {
    setIcon(icons::icon(QStringLiteral("more_vert"), &ColourRoles::mutedTextSubtle));
    setIconSize(QSize(22, 22));
    setAutoRaise(true);
    // Opens the menu on the press itself, not on release, so the menu has to be attached before
    // the base class sees the press.
    setPopupMode(QToolButton::InstantPopup);
    // Before its name is set: a screen reader may read it from then on.
    ui::markAsMenuButton(this, "cardMenu");
    ui::setActionText(this, &AppLocalizations::moreOptions);
    // Enter on the focused button, or a click from code, presses it without a key or mouse
    // event: the menu is made then and opened as a press would have opened it.
    connect(this, &QToolButton::clicked, this, [this] {
        // With a menu attached the press has already opened it, so this branch runs only the first
        // time.
        if (!menu()) {
            cardMenu();
            showMenu();
        }
    });
}

QMenu* CardMenuButton::cardMenu() {
    if (QMenu* made = menu()) return made;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("cardMenu"));
    QAction* edit = menu->addAction(m_editText);
    edit->setObjectName(QStringLiteral("editAction"));
    edit->setData(QStringLiteral("edit"));
    // A menu entry cannot colour its own text, so the red "delete" entry is a widget.
    auto* remove = new QWidgetAction(menu);
    remove->setObjectName(QStringLiteral("deleteAction"));
    remove->setData(QStringLiteral("delete"));
    remove->setText(m_deleteText);
    auto* label = new QPushButton(m_deleteText);
    label->setObjectName(QStringLiteral("deleteEntry"));
    label->setFlat(true);
    label->setCursor(Qt::PointingHandCursor);
    // The colour is read from the theme whenever this function runs, not fixed when the menu is
    // made.
    styling::setStyleSheet(label, [=] {
        return QStringLiteral(
                   "QPushButton { color: %1; text-align: left; border: none;"
                   " background: transparent; padding: 6px 24px 6px 12px; }"
                   "QPushButton:hover, QPushButton:focus { background: rgba(0, 0, 0, 0.06); }")
            .arg(styling::theme().colours.danger.name());
    });
    // A click on an embedded button does not trigger the action around it, so both steps are done
    // by hand. The menu closes first, so that the delete callback does not start under an open
    // popup.
    QObject::connect(label, &QPushButton::clicked, menu, [menu, remove] {
        menu->close();
        remove->trigger();
    });
    remove->setDefaultWidget(label);
    menu->addAction(remove);
    // The same padding as the delete button above, so the two entries line up.
    menu->setStyleSheet(QStringLiteral("QMenu::item { padding: 6px 24px 6px 12px; }"));
    connect(edit, &QAction::triggered, this, [this] { m_onEdit(); });
    connect(remove, &QAction::triggered, this, [this] { m_onDelete(); });
    // setMenu() does not take ownership: the menu lives as long as this button because it is its
    // child.
    setMenu(menu);
    return menu;
}

void CardMenuButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) cardMenu();
    QToolButton::mousePressEvent(event);
}

void CardMenuButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter)
        cardMenu();
    QToolButton::keyPressEvent(event);
}

void CardMenuButton::initStyleOption(QStyleOptionToolButton* option) const {
    QToolButton::initStyleOption(option);
    // QToolButton sets this flag once a menu is attached, so without the line the button would
    // change its look after its first opening.
    option->features &= ~QStyleOptionToolButton::HasMenu;
}

CardMenuButton* editDeleteMenu(QWidget* parent, const QString& objectName, const QString& editText,
                               const QString& deleteText, std::function<void()> onEdit,
                               std::function<void()> onDelete) {
    auto* button =
        new CardMenuButton(editText, deleteText, std::move(onEdit), std::move(onDelete), parent);
    button->setObjectName(objectName);
    return button;
}

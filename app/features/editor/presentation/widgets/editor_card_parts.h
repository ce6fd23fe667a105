#pragma once

#include <QFrame>
#include <QString>
#include <QToolButton>

#include <functional>

class QMenu;
class QStyleOptionToolButton;

// The three-dot button of a card with its two entries, "edit" and "delete" (red). The menu
// is made when it first opens: a long list has one per card, and most are never opened.
class CardMenuButton : public QToolButton {
    Q_OBJECT
public:
    CardMenuButton(const QString& editText, const QString& deleteText, std::function<void()> onEdit,
                   std::function<void()> onDelete, QWidget* parent = nullptr);

    // The menu, made now if it was not yet (also when a screen reader asks for it).
    Q_INVOKABLE QMenu* cardMenu();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // No arrow beside the dots.
    void initStyleOption(QStyleOptionToolButton* option) const override;

private:
    QString m_editText;
    QString m_deleteText;
    std::function<void()> m_onEdit;
    std::function<void()> m_onDelete;
};

CardMenuButton* editDeleteMenu(QWidget* parent, const QString& objectName, const QString& editText,
                               const QString& deleteText, std::function<void()> onEdit,
                               std::function<void()> onDelete);

#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

#include "ui/overlay.h"

class QVBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

// A modal dialog drawn inside the window (so tests and screens never block in a nested
// event loop): a card with a title, content and a row of buttons.
class AppDialog : public Overlay {
    Q_OBJECT
public:
    explicit AppDialog(QWidget* context, const QString& title = {});

    // The body goes under the title.
    void setContent(QWidget* content);
    void setMessage(const QString& message);
    // The label setMessage() made, or null before it.
    QLabel* messageLabel() const { return m_message; }
    // A button closes the dialog with its result.
    QPushButton* addButton(const QString& text, QVariant result, const QString& objectName,
                           bool primary = false, std::function<QColor()> color = {});
    // The button of an answer that cannot be taken back (a deletion), red, filled or as
    // text. It is never what Enter gives: the dialog's default becomes its safe answer, the
    // other button (cancel), and the red one takes a click, or Tab to it and Enter or Space.
    QPushButton* addDestructiveButton(const QString& text, QVariant result,
                                      const QString& objectName, bool filled = true);
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    // It asks before something that cannot be taken back (it has a destructive button).
    bool asksToDelete() const { return m_asksToDelete; }
    QFrame* card() const { return m_card; }

    // Completes with the result of the button pressed (invalid when dismissed).
    QCoro::Task<QVariant> exec() { return result(); }

    // The dialog open in the window of `context`, if any (tests).
    static AppDialog* current(QWidget* context);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Sizes the card to what it holds and centres it.
    void place();

private:
    QFrame* m_card;
    QLabel* m_message = nullptr;
    QVBoxLayout* m_body;
    QHBoxLayout* m_buttons;
    bool m_dismissible = true;
    bool m_asksToDelete = false;
    QList<QPushButton*> m_destructive;
};

// A yes/no question; Enter gives the confirm button. A destructive confirmation (a deletion)
// colours it red and gives Enter to the cancel button instead (AppDialog::addDestructiveButton).
QCoro::Task<bool> showConfirmDialog(QWidget* context, QString title, QString message,
                                    QString confirmText, QString cancelText,
                                    bool destructive = false);

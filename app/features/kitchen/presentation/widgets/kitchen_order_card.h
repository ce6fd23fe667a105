#pragma once

#include <QList>
#include <QString>

#include "core/json/json.h"
#include "features/floor/presentation/widgets/pill_label.h"

class QHBoxLayout;
class QPushButton;
class QSpacerItem;

// One order on the kitchen's board: the table with its category and the status chip, a
// divider, one row per line (a done mark, "2x Adana Kebap", the note's icon) and the one
// button that moves the order a step forward.
//
// A busy evening puts hundreds of these on the board, so a card is cheap to build: it is
// made in its place on the board (no re-styling when it is moved in), no style sheet reaches
// it (its colours are palettes, and it paints its button), its fonts and icons are made once
// for every card, and the table icon and the divider are painted by the card itself.
class KitchenOrderCard : public TintedCard {
    Q_OBJECT
public:
    explicit KitchenOrderCard(const Json& order, QWidget* parent = nullptr);

    // The forward button; null when the order's status has no next step.
    QPushButton* forwardButton() const { return m_button; }
    // Sets the button's text in the current language.
    void retranslate();
    // While the order's change is out its button shows it (the board ignores its taps).
    void setBusy(bool busy);
    bool isBusy() const { return m_busy != nullptr; }

Q_SIGNALS:
    // The forward button was pressed: the order is to move to `status`.
    void forwardRequested(const QString& status);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _buildStatusChip(const QString& status);
    QList<QPushButton*> _buildActionButtons(const QString& status);

    QPushButton* m_button = nullptr;
    QWidget* m_busy = nullptr;
    QHBoxLayout* m_actionRow = nullptr;
    // Where the card paints its table icon and its divider.
    QSpacerItem* m_tableIcon = nullptr;
    QSpacerItem* m_divider = nullptr;
};

#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/json/json.h"

class QLabel;
class QPushButton;
class QToolButton;

// The waiter's next steps from the sheet, run after the sheet has closed.
struct WaiterTableSheetActions {
    std::function<void(qint64 tableId)> createOrder;
    std::function<void(const Json& order)> showProducts;
    std::function<void(const Json& table, const Json& order)> showBill;
};

// The table sheet: a table with its open order (lines and total) as they were when the
// card was tapped, and the waiter's next step: open an order, or add and remove products
// and show the bill. Every button closes the sheet before it acts.
class WaiterTableSheet : public QWidget {
    Q_OBJECT
public:
    WaiterTableSheet(Json table, std::optional<Json> order, WaiterTableSheetActions actions,
                     QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void closeSheet();

    WaiterTableSheetActions m_actions;
    Json m_table;
    std::optional<Json> m_order;

    QLabel* m_subtitle;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyHint = nullptr;
    QList<QLabel*> m_unnamedLines;
    QPushButton* m_mainButton;
    QPushButton* m_billButton = nullptr;
    QToolButton* m_closeButton;
};

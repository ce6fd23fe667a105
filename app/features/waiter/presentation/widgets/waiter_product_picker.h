#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/json/json.h"
#include "ui/focus_return.h"

class QLabel;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

// What the picker shows, read afresh at every redraw: the menu and the open orders as the
// waiter's home holds them after its latest load.
struct WaiterPickerSource {
    std::function<QList<Json>()> menuCategories;
    std::function<QList<Json>()> products;
    std::function<QList<Json>()> activeOrders;
};

// What the picker's buttons do: the waiter's home sends each change and reloads its lists;
// the picker shows the control busy meanwhile, waits for it and then draws again.
struct WaiterPickerActions {
    std::function<QCoro::Task<void>(qint64 orderId, qint64 productId)> addItem;
    std::function<QCoro::Task<void>(qint64 orderId, qint64 itemId, qint64 quantity)> updateQuantity;
    std::function<QCoro::Task<void>(qint64 orderId, qint64 itemId)> removeItem;
};

// The product picker of an open order: the order's first lines with steppers, and the
// available products by menu category with their quantity in the order. It stays open
// across changes; after each one it draws the order again as the waiter's reloaded list
// now holds it (falling back to the record it was opened with).
class WaiterProductPicker : public QWidget {
    Q_OBJECT
public:
    WaiterProductPicker(WaiterPickerSource source, WaiterPickerActions actions, qint64 orderId,
                        Json order, QWidget* parent = nullptr);

    qint64 orderId() const { return m_orderId; }
    // The order as the picker shows it now.
    Json currentOrder() const;
    // Draws the order box and the product pages again.
    void redraw();

    // Lines listed in the order box; the rest are only counted.
    static constexpr int listedLines = 5;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void buildTabs();
    void buildOrderBox(const Json& order);
    QWidget* buildCategoryPage(const Json& category, const Json& order);
    QWidget* buildProductCard(const Json& product, const Json& order);
    // `busy`: a change of this line or product is out; the stepper shows it (its taps are
    // ignored by runChange).
    QWidget* buildStepper(qint64 quantity, std::function<void()> minus, std::function<void()> plus,
                          const QString& prefix, bool busy);
    void addItem(qint64 orderId, qint64 productId);
    void updateQuantity(qint64 orderId, qint64 itemId, qint64 quantity);
    void removeItem(qint64 orderId, qint64 itemId);
    // A change is out for this product (its additions) or this line (its quantity).
    bool isPending(std::optional<qint64> productId, std::optional<qint64> itemId) const;
    // Runs a change of `key` (a product's or a line's) unless one is out for it already:
    // its controls show it busy until its outcome, then the picker draws again.
    void runChange(const QString& key, std::function<QCoro::Task<void>()> change);
    QCoro::Task<void> runThenRedraw(QString key, focusreturn::Mark mark, QCoro::Task<void> change);

    WaiterPickerSource m_source;
    WaiterPickerActions m_actions;
    qint64 m_orderId;
    Json m_openedWith;
    Json m_tabCategories;
    // The products and lines with a change out ("product:<id>", "line:<id>").
    QSet<QString> m_pending;

    QLabel* m_title;
    QWidget* m_orderBox;
    QVBoxLayout* m_orderBoxLayout;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages;
    QLabel* m_noCategories;
};

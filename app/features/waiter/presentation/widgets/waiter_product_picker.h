#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/json/json.h"

class QLabel;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class WaiterHomeScreen;

// The product picker of an open order: the order's first lines with steppers, and the
// available products by menu category with their quantity in the order. It stays open
// across changes; after each one it draws the order again as the waiter's reloaded list
// now holds it (falling back to the record it was opened with).
class WaiterProductPicker : public QWidget {
    Q_OBJECT
public:
    WaiterProductPicker(WaiterHomeScreen* screen, qint64 orderId, Json order,
                        QWidget* parent = nullptr);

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
    QWidget* buildStepper(qint64 quantity, std::function<void()> minus, std::function<void()> plus,
                          const QString& prefix);
    // Runs a change and draws again once it is over, whatever its outcome.
    QCoro::Task<void> runThenRedraw(QCoro::Task<void> change);

    QPointer<WaiterHomeScreen> m_screen;
    qint64 m_orderId;
    Json m_openedWith;
    Json m_tabCategories;

    QLabel* m_title;
    QWidget* m_orderBox;
    QVBoxLayout* m_orderBoxLayout;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages;
    QLabel* m_noCategories;
};

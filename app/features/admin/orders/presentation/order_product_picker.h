#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "core/json/json.h"

// What the order sheet's picker shows: the menu, loaded once as the sheet opens, and the
// order's lines of the last refresh.
struct OrderPickerSource {
    const Json* categories = nullptr;
    const Json* products = nullptr;
    const Json* lines = nullptr;
    // Until the menu has arrived (and has a category) the picker shows only its progress.
    bool menuReady = false;
    // Why the menu did not come, when its load failed: shown with a retry instead.
    std::optional<QString> failure;
    int selectedTab = 0;
};

// What the picker's taps do. The sheet sends each change and draws the picker again.
struct OrderPickerActions {
    std::function<void(const Json& product)> add;
    std::function<void()> done;
    std::function<void(int tab)> tabChanged;
    // The quantity the order holds of a product; 0 for none.
    std::function<qint64(qint64 productId)> quantityOf;
    // While the sheet is busy the cards ignore taps.
    std::function<bool()> busy;
    // Loads the menu again after a failed load.
    std::function<void()> retry;
};

// The order sheet's product picker: a summary of the order, one tab per menu category and
// under it the category's products in two columns; a tap on a product adds one unit.
class OrderProductPicker : public QWidget {
    Q_OBJECT
public:
    OrderProductPicker(const OrderPickerSource& source, OrderPickerActions actions,
                       QWidget* parent = nullptr);

private:
    QWidget* _buildSummary(const Json& lines);
    QWidget* _buildPages(const OrderPickerSource& source, QWidget* tabsOwner);
    QWidget* _buildProductCard(const Json& product, QWidget* parent);

    OrderPickerActions m_actions;
};

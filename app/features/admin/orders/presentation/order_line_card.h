#pragma once

#include <QFrame>

#include <functional>

#include "core/json/json.h"

// One line of the order in its sheet: the product, its unit price times the quantity and the
// line's total; while the order is editable, a minus button, the quantity and a plus button.
// The card sends nothing itself: its buttons run the callbacks.
class OrderLineCard : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> increment;
        std::function<void()> decrement;
    };

    // `busy` disables the buttons; without `editable` there are none.
    OrderLineCard(const Json& line, bool editable, bool busy, Actions actions,
                  QWidget* parent = nullptr);
};

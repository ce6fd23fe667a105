#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

#include "core/json/json.h"

class QWidget;

// The order sheet's header and footer, built afresh at every redraw of the sheet.
namespace ordersheet {

// How the sheet shows a status word.
struct StatusLook {
    QString label;
    QColor color;
    QString icon;
};

// The order's table, its category and waiter, and its status pill.
QWidget* orderHeader(const Json& order, const StatusLook& status, QWidget* context);

// The picker's title bar: a back button and the title.
QWidget* pickerHeader(std::function<void()> back, QWidget* context);

// The full-width bar that opens the picker.
QWidget* addProductsBar(std::function<void()> open, QWidget* parent);

// The basket icon and the empty-order text, in place of the lines.
QWidget* emptyBasket(QWidget* parent);

struct FooterActions {
    std::function<void(const QString& status)> changeTo;
    std::function<void()> closeBill;
    // When set, the order could not be read: this text and a retry stand in for the actions.
    std::optional<QString> readFailure;
    std::function<void()> retry;
};

// The order's total and, by its status, the actions; a progress indicator while busy.
QWidget* footer(const QString& status, double total, bool busy, FooterActions actions,
                QWidget* context);

}  // namespace ordersheet

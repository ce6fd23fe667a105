#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

#include "core/json/json.h"

// The rules of the waiter's floor, apart from its widgets: which tables a category shows,
// which order a table is working on, what the product picker offers and counts.
namespace waiter {

// The tables of a table category ("table_category_id" equal to its "id"), or all tables
// when none is chosen; in the order of the answer.
QList<Json> tablesOfCategory(const QList<Json>& tables, const std::optional<Json>& categoryId);
// The same tables as their places in `tables`, so a long floor is shown without copies.
QList<qsizetype> indicesOfCategory(const QList<Json>& tables,
                                   const std::optional<Json>& categoryId);
int countInCategory(const QList<Json>& tables, const Json& categoryId);

// The open order of a table: the first active order with that "table_id" that is neither
// closed nor cancelled (an order without status is open). Null when there is none.
const Json* openOrderForTable(const QList<Json>& orders, const Json& tableId);

// The order with that "id" in the active orders, or null.
const Json* orderWithId(const QList<Json>& orders, qint64 orderId);

// The products the picker offers in a category: those of the category whose
// "is_available" is true (missing or anything else hides them), in list order.
QList<Json> availableProducts(const QList<Json>& products, const Json& categoryId);

// The first line of the order for a product, or null. Further lines of the same product
// are left alone by the picker.
const Json* firstLineOf(const Json& order, const Json& productId);
// The quantity the picker shows for a product: that first line's "quantity" (a whole
// number, also as a text), 0 when it has none or one that cannot be read, and when there is
// no such line.
qint64 quantityInOrder(const Json& order, const Json& productId);

// A unit price as a real number (numbers unchanged, numeric texts parsed, anything else 0).
double parsePrice(const Json* value);
// The sum of quantity times unit price over the order's lines.
double orderTotal(const Json& order);
// Quantity (1 when missing) times the unit price of one line.
double lineAmount(const Json& line);

// The product name a line shows; nullopt when it carries none (the screen's own word).
std::optional<QString> lineProductName(const Json& line);

// The status badge of a table card.
struct StatusBadge {
    enum class Text { Pending, Confirmed, Preparing, Ready, Served, Word };
    Text text;
    QString icon;  // icon font name
    QColor color;
    bool filled;  // ready: filled in the colour with white text
};
StatusBadge statusBadge(const QString& status);

}  // namespace waiter

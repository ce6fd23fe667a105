#pragma once

#include <QList>

#include "core/json/json.h"

// The guest's cart: copies of product maps with every key the menu sent, each with its
// "quantity" (at least 1), in the order of first addition. It lives only as long as the menu
// screen; nothing stores it.
class GuestCart {
public:
    const QList<Json>& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    int lineCount() const { return int(m_lines.size()); }

    // One more unit of the product: its line's quantity goes up, or a new line is appended.
    void add(const Json& product);
    void increment(int line);
    // One unit less; the line goes when it had one.
    void decrement(int line);
    void clear() { m_lines.clear(); }

    static qint64 quantityOf(const Json& line);
    // The sum of the quantities.
    qint64 itemCount() const;
    // The sum of price x quantity, as a real number.
    double total() const;
    // The order's items: {"product_id": the line's "id", "quantity"} per line, in cart order.
    Json orderItems() const;

private:
    QList<Json> m_lines;
};

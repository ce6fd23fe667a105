/*
 * Keeps the cart as a list of JSON lines and works out sums and order items from it on each call,
 * so no stored total can go stale. add() finds its line by product id, but increment() and
 * decrement() take a position, which shifts when an earlier line is removed.
 */
#include "features/customer/domain/guest_cart.h"

#include "features/customer/domain/menu_response.h"

namespace {
Json idOf(const Json& map) {
    return map.is_object() && map.contains("id") ? map.at("id") : Json();
}
}  // namespace

qint64 GuestCart::quantityOf(const Json& line) {
    // A quantity that is missing or not readable as an integer counts as 1.
    return json::integer(line, "quantity").value_or(1);
}

void GuestCart::add(const Json& product) {
    const Json id = idOf(product);
    for (Json& line : m_lines) {
        if (idOf(line) == id) {
            // Only the quantity changes; name and price stay as first added.
            line["quantity"] = quantityOf(line) + 1;
            return;
        }
    }
    Json line = product;
    line["quantity"] = qint64(1);
    m_lines.append(std::move(line));
}

void GuestCart::increment(int line) {
    if (line < 0 || line >= m_lines.size()) return;
    m_lines[line]["quantity"] = quantityOf(m_lines[line]) + 1;
}

void GuestCart::decrement(int line) {
    if (line < 0 || line >= m_lines.size()) return;
    const qint64 quantity = quantityOf(m_lines[line]);
    if (quantity > 1)
        m_lines[line]["quantity"] = quantity - 1;
    else
        m_lines.removeAt(line);
}

qint64 GuestCart::itemCount() const {
    qint64 count = 0;
    for (const Json& line : m_lines) count += quantityOf(line);
    return count;
}

double GuestCart::total() const {
    double total = 0.0;
    // Two at 12.5 and one at 4 give 29.
    for (const Json& line : m_lines) total += menu::productPrice(line) * double(quantityOf(line));
    return total;
}

Json GuestCart::orderItems() const {
    Json items = Json::array();
    for (const Json& line : m_lines) {
        Json item = Json::object();
        item["product_id"] = idOf(line);
        item["quantity"] = quantityOf(line);
        items.push_back(std::move(item));
    }
    return items;
}

/*
 * Answers the waiter screen's questions about tables, orders and products by scanning the JSON
 * records it is handed; nothing is stored between calls. The filters and lookups share one member
 * comparison, so a record lacking the key is passed over. The order lookups return pointers into
 * the caller's list, which hold only while that list lives unchanged. Prices, totals and status
 * colours are delegated to the shared order functions.
 */
#include "features/waiter/domain/waiter_floor.h"

#include "core/models/menu_models.h"
#include "core/models/order_model.h"

namespace waiter {

namespace {
// Compares JSON values, not their text: an id of 3 does not match "3".
bool memberEquals(const Json& record, const char* key, const Json& value) {
    const Json* member = json::member(record, key);
    return member && *member == value;
}
}  // namespace

QList<Json> tablesOfCategory(const QList<Json>& tables, const std::optional<Json>& categoryId) {
    if (!categoryId) return tables;
    QList<Json> shown;
    for (const qsizetype index : indicesOfCategory(tables, categoryId)) shown.append(tables[index]);
    return shown;
}

// Places come out in ascending order: with table categories 1, 2, 1 and category 1 chosen, the
// result is 0 and 2.
QList<qsizetype> indicesOfCategory(const QList<Json>& tables,
                                   const std::optional<Json>& categoryId) {
    QList<qsizetype> shown;
    shown.reserve(tables.size());
    for (qsizetype i = 0; i < tables.size(); ++i)
        if (!categoryId || memberEquals(tables[i], "table_category_id", *categoryId))
            shown.append(i);
    return shown;
}

// Uses the same test as indicesOfCategory, so a chip's number agrees with the cards its category
// shows.
int countInCategory(const QList<Json>& tables, const Json& categoryId) {
    int count = 0;
    for (const Json& table : tables)
        if (memberEquals(table, "table_category_id", categoryId)) ++count;
    return count;
}

const Json* openOrderForTable(const QList<Json>& orders, const Json& tableId) {
    for (const Json& order : orders)
        if (memberEquals(order, "table_id", tableId) && isOpenStatus(orderStatus(order)))
            return &order;
    return nullptr;
}

const Json* orderWithId(const QList<Json>& orders, qint64 orderId) {
    // An order whose id cannot be read yields an empty optional, which equals no number, not even
    // 0.
    for (const Json& order : orders)
        if (json::integer(order, "id") == orderId) return &order;
    return nullptr;
}

QList<Json> availableProducts(const QList<Json>& products, const Json& categoryId) {
    QList<Json> offered;
    for (const Json& product : products)
        if (memberEquals(product, "category_id", categoryId) &&
            ProductModel(product).isAvailable() == true)
            offered.append(product);
    return offered;
}

const Json* firstLineOf(const Json& order, const Json& productId) {
    for (const Json& line : orderItems(order))
        if (memberEquals(line, "product_id", productId)) return &line;
    return nullptr;
}

qint64 quantityInOrder(const Json& order, const Json& productId) {
    const Json* line = firstLineOf(order, productId);
    // A missing quantity is settled as 0 before readableQuantity is asked, although lineAmount
    // prices such a line as one unit.
    if (!line || !json::member(*line, "quantity")) return 0;
    return readableQuantity(*line).value_or(0);
}

double parsePrice(const Json* value) {
    return readUnitPrice(value);
}

double orderTotal(const Json& order) {
    // The leading :: is needed: without it this function would call itself without end.
    return ::orderTotal(order);
}

double lineAmount(const Json& line) {
    return lineTotal(line);
}

std::optional<QString> lineProductName(const Json& line) {
    const Json* product = json::member(line, "product");
    return product ? json::string(*product, "name") : std::nullopt;
}

// Only ready gives a filled badge. A status such as "cancelled" falls through to Word with the
// info icon, and differs from served in text and icon but not in colour.
StatusBadge statusBadge(const QString& status) {
    using T = StatusBadge::Text;
    if (status == OrderStatus::pending)
        return {T::Pending, QStringLiteral("hourglass_empty"), orderStatusColor(status), false};
    if (status == OrderStatus::confirmed)
        return {T::Confirmed, QStringLiteral("check_circle_outline"), orderStatusColor(status),
                false};
    if (status == OrderStatus::preparing)
        return {T::Preparing, QStringLiteral("restaurant"), orderStatusColor(status), false};
    if (status == OrderStatus::ready)
        return {T::Ready, QStringLiteral("notifications_active"), orderStatusColor(status), true};
    if (status == OrderStatus::served)
        return {T::Served, QStringLiteral("done_all"), orderStatusColor(status), false};
    // Any other word, a closed or cancelled order's too, is shown in the neutral grey.
    return {T::Word, QStringLiteral("info"), orderStatusColor(OrderStatus::served), false};
}

}  // namespace waiter

/*
 * Takes lists out of the backend's JSON answers and counts the records in them that match a
 * condition. A missing or null list becomes an empty array, so the counters then give 0, while any
 * other value that is not a list throws ListShapeError.
 */
#include "features/admin/domain/admin_home_rules.h"

#include "shared/models/order_model.h"
#include "shared/models/table_model.h"

namespace adminhome {

namespace {

const char* typeName(const Json& value) {
    return value.type_name();
}

}  // namespace

Json listFrom(const Json& answer, const char* key) {
    if (!answer.is_object())
        throw ListShapeError(std::string("the answer is ") + typeName(answer) + ", not an object");
    const auto it = answer.find(key);
    if (it == answer.end() || it->is_null()) return Json::array();
    if (!it->is_array())
        throw ListShapeError(std::string("\"") + key + "\" is " + typeName(*it) + ", not a list");
    return *it;
}

Json orderListFrom(const Json& answer) {
    if (answer.is_object()) {
        const auto it = answer.find("orders");
        // Paginated form: {"orders": {"data": [...]}} yields the inner list. An "orders" that is a
        // list, null or missing falls through to the plain reading below, which also rejects an
        // answer that is no object.
        if (it != answer.end() && it->is_object()) return listFrom(*it, "data");
    }
    return listFrom(answer, "orders");
}

int occupiedTableCount(const Json& tables) {
    int count = 0;
    for (const Json& table : tables) {
        if (TableModel(table).isOccupied()) ++count;
    }
    return count;
}

int countOrdersWithStatus(const Json& orders, const QString& status) {
    int count = 0;
    for (const Json& order : orders) {
        if (orderStatus(order) == status) ++count;
    }
    return count;
}

int tablesInCategory(const Json& tables, qint64 categoryId) {
    int count = 0;
    for (const Json& table : tables) {
        if (TableModel(table).tableCategoryId() == categoryId) ++count;
    }
    return count;
}

}  // namespace adminhome

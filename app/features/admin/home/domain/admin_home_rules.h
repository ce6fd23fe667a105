#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <stdexcept>

#include "core/json/answer_list.h"

// How the administrator's home reads its four lists and what its counters count. No
// widgets: the screen only lays these numbers out.
namespace adminhome {

// An answer held something other than a list where the home expects one; the load fails.
using ListShapeError = json::ShapeError;

// The home's four lists are read with json::listFrom.
using json::listFrom;

// "orders" of an order-list answer, which the backend sends either as the list or as a
// paginated map with the list under "data" (missing or null: no orders). Throws
// ListShapeError for any other shape.
Json orderListFrom(const Json& answer);
Json orderListFrom(Json&& answer);

// A list the home took from an answer, shared read-only with the tabs that show it, so a
// tab building its cards as they scroll in reads the home's records without a copy.
using SharedList = std::shared_ptr<const Json>;
SharedList sharedList(Json list);

// Tables whose "status" is "occupied"; a table without one counts as free.
int occupiedTableCount(const Json& tables);
// Orders whose status word is exactly `status` (a missing status reads as "pending").
int countOrdersWithStatus(const Json& orders, const QString& status);
// The same for every status word at once, in one pass over the orders.
QHash<QString, int> countOrdersByStatus(const Json& orders);
// Tables whose "table_category_id" is the category's id; a table without one is in none.
int tablesInCategory(const Json& tables, qint64 categoryId);

// The dashboard shows no more than this many active orders.
inline constexpr int dashboardOrderLimit = 10;

}  // namespace adminhome

#include "features/admin/home/domain/admin_home_rules.h"

#include <map>
#include <string_view>

#include "shared/models/order_model.h"
#include "shared/models/table_model.h"

namespace adminhome {

namespace {

const char* typeName(const Json& value) {
    return value.type_name();
}

// The list under `key`, or null when the key is missing or null; throws for any other
// shape. `J` is Json or const Json, so the caller may copy or take the list.
template <typename J>
J* checkedList(J& answer, const char* key) {
    if (!answer.is_object())
        throw ListShapeError(std::string("the answer is ") + typeName(answer) + ", not an object");
    const auto it = answer.find(key);
    if (it == answer.end() || it->is_null()) return nullptr;
    if (!it->is_array())
        throw ListShapeError(std::string("\"") + key + "\" is " + typeName(*it) + ", not a list");
    return &*it;
}

template <typename J>
J* checkedOrderList(J& answer) {
    if (answer.is_object()) {
        const auto it = answer.find("orders");
        if (it != answer.end() && it->is_object()) return checkedList(*it, "data");
    }
    return checkedList(answer, "orders");
}

// A copy recurses once per level, so a list is copied only when it nests within bounds.
const Json& copyable(const Json& list, const char* key) {
    if (json::nestedDeeperThan(list))
        throw ListShapeError(std::string("\"") + key + "\" nests too deep");
    return list;
}

}  // namespace

Json listFrom(const Json& answer, const char* key) {
    const Json* list = checkedList(answer, key);
    return list ? copyable(*list, key) : Json::array();
}

Json listFrom(Json&& answer, const char* key) {
    Json* list = checkedList(answer, key);
    return list ? std::move(*list) : Json::array();
}

Json orderListFrom(const Json& answer) {
    const Json* list = checkedOrderList(answer);
    return list ? copyable(*list, "orders") : Json::array();
}

Json orderListFrom(Json&& answer) {
    Json* list = checkedOrderList(answer);
    return list ? std::move(*list) : Json::array();
}

SharedList sharedList(Json list) {
    return std::make_shared<const Json>(std::move(list));
}

// The counters read each record in place, by the model's keys and defaults: a model made
// for each of a long list's records would copy every one of them.
int occupiedTableCount(const Json& tables) {
    int count = 0;
    for (const Json& table : tables) {
        const QString status =
            json::string(table, TableModel::keyStatus).value_or(TableModel::statusAvailable);
        if (status == TableModel::statusOccupied) ++count;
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

QHash<QString, int> countOrdersByStatus(const Json& orders) {
    // Counted by the words as they came; only the few distinct words become texts.
    static const std::string pending = OrderStatus::pending.toStdString();
    std::map<std::string_view, int> words;
    for (const Json& order : orders) {
        const Json* status = json::member(order, OrderModel::keyStatus);
        ++words[status && status->is_string()
                    ? std::string_view(status->get_ref<const std::string&>())
                    : std::string_view(pending)];
    }
    QHash<QString, int> counts;
    for (const auto& [word, count] : words)
        counts[QString::fromUtf8(word.data(), qsizetype(word.size()))] += count;
    return counts;
}

int tablesInCategory(const Json& tables, qint64 categoryId) {
    int count = 0;
    for (const Json& table : tables) {
        if (json::integer(table, TableModel::keyTableCategoryId) == categoryId) ++count;
    }
    return count;
}

}  // namespace adminhome

#include "features/admin/home/domain/admin_home_rules.h"

#include <map>
#include <string_view>

#include "core/models/order_model.h"
#include "core/models/table_model.h"

namespace adminhome {

namespace {

template <typename J>
J* checkedOrderList(J& answer) {
    if (answer.is_object()) {
        const auto it = answer.find("orders");
        if (it != answer.end() && it->is_object()) return json::checkedList(*it, "data");
    }
    return json::checkedList(answer, "orders");
}

}  // namespace

Json orderListFrom(const Json& answer) {
    const Json* list = checkedOrderList(answer);
    return list ? json::copyableList(*list, "orders") : Json::array();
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

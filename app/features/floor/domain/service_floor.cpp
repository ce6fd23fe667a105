/*
 * Reads lists of records out of the backend's answers and puts failures and table names into
 * words. The public readers find a value with `present`, then pass it to `recordsOf`, which checks
 * its shape and copies or moves the records out. A missing or null value gives an empty list,
 * while a wrong shape throws AnswerFormatError, so a caller can tell "none" from "unreadable".
 */
#include "features/floor/domain/service_floor.h"

#include "core/models/table_model.h"
#include "core/network/api_client.h"
#include "l10n/fixed_turkish.h"

AnswerFormatError::AnswerFormatError(const QString& text) : UnreadableAnswer(text.toStdString()) {}

QString AnswerFormatError::text() const {
    return QString::fromStdString(what());
}

QString failureText(const std::exception& failure) {
    return describeFailure(failure);
}

namespace {

// One bad record fails the whole list; a shortened list is never returned.
QList<Json> recordsOf(const Json& list, const QString& what) {
    if (!list.is_array()) throw AnswerFormatError(QStringLiteral("\"%1\" is not a list").arg(what));
    QList<Json> records;
    records.reserve(qsizetype(list.size()));
    for (const Json& record : list) {
        if (!record.is_object())
            throw AnswerFormatError(
                QStringLiteral("\"%1\" holds a value that is not a record").arg(what));
        // A copy recurses once per level.
        if (json::nestedDeeperThan(record))
            throw AnswerFormatError(
                QStringLiteral("\"%1\" holds a record nested too deep").arg(what));
        records.append(record);
    }
    return records;
}

// Moving a record does not walk its levels, so the depth check of the copying version is not
// needed. All records are checked before the first is moved, so a throw leaves the list whole.
QList<Json> recordsOf(Json&& list, const QString& what) {
    if (!list.is_array()) throw AnswerFormatError(QStringLiteral("\"%1\" is not a list").arg(what));
    for (const Json& record : list)
        if (!record.is_object())
            throw AnswerFormatError(
                QStringLiteral("\"%1\" holds a value that is not a record").arg(what));
    QList<Json> records;
    records.reserve(qsizetype(list.size()));
    for (Json& record : list) records.append(std::move(record));
    return records;
}

// The pointer leads into `answer` and is good only while that lives unchanged. A null answer
// counts as an empty one; any other value that is not a map throws.
const Json* present(const Json& answer, const char* key) {
    if (!answer.is_object()) {
        if (answer.is_null()) return nullptr;
        throw AnswerFormatError(QStringLiteral("the answer is not a map"));
    }
    const auto it = answer.find(key);
    return it == answer.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

QList<Json> recordList(const Json& answer, const char* key) {
    const Json* value = present(answer, key);
    if (!value) return {};
    return recordsOf(*value, QString::fromLatin1(key));
}

QList<Json> orderList(const Json& answer) {
    const Json* orders = present(answer, "orders");
    if (!orders) return {};
    // With {"orders": {"data": [a, b]}} the result is a and b, and an error about the inner list
    // names "data".
    if (orders->is_object()) return recordList(*orders, "data");
    return recordsOf(*orders, QStringLiteral("orders"));
}

// Chosen when the caller passes a temporary or a moved answer, whose records are used up
// afterwards.
QList<Json> orderList(Json&& answer) {
    // The same lookups as above; `answer` is not const, so neither is what they find.
    auto* orders = const_cast<Json*>(present(answer, "orders"));
    if (!orders) return {};
    QString what = QStringLiteral("orders");
    if (orders->is_object()) {
        orders = const_cast<Json*>(present(*orders, "data"));
        if (!orders) return {};
        what = QStringLiteral("data");
    }
    return recordsOf(std::move(*orders), what);
}

QString floorTableTitle(const Json* table) {
    // Checked before the model is made, so that TableModel is only given a record.
    if (!table || !table->is_object()) return FIXED_TURKISH("Masa ?");
    const TableModel model(*table);
    if (const std::optional<QString> name = model.name()) return *name;
    return FIXED_TURKISH("Masa ") + model.number().value_or(QStringLiteral("?"));
}

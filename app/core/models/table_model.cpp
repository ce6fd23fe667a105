/*
 * Reads tables and table categories from their JSON maps, orders table lists, and builds what the
 * table screens send. Sorting works on the raw maps: sortTables() hands pairs to tableOrderLess(),
 * which takes each name through tableSortName() and its number through tableNameNumber(). The
 * bulk-add range corrects itself in its setters, so its two ends stay in order whichever is set
 * first.
 */
#include "core/models/table_model.h"

#include <algorithm>
#include <limits>

#include "core/theme/app_theme.h"

// --- TableModel

TableModel::TableModel(Json map) : m_map(std::move(map)) {}

std::optional<qint64> TableModel::id() const {
    return json::integer(m_map, keyId);
}

std::optional<QString> TableModel::name() const {
    return json::string(m_map, keyName);
}

std::optional<QString> TableModel::number() const {
    const Json* v = json::member(m_map, keyNumber);
    // An explicit null counts as missing, so json::display() never gets one to write out.
    if (!v || v->is_null()) return std::nullopt;
    return json::display(*v);
}

std::optional<qint64> TableModel::tableCategoryId() const {
    return json::integer(m_map, keyTableCategoryId);
}

const Json* TableModel::category() const {
    return json::objectMember(m_map, keyCategory);
}

std::optional<QString> TableModel::categoryName() const {
    const Json* c = category();
    return c ? json::string(*c, "name") : std::nullopt;
}

QString TableModel::status() const {
    return json::string(m_map, keyStatus).value_or(statusAvailable);
}

bool TableModel::isOccupied() const {
    return status() == statusOccupied;
}

QString TableModel::path(qint64 id) {
    return QStringLiteral("/tables/%1").arg(id);
}

// --- TableCategoryModel

TableCategoryModel::TableCategoryModel(Json map) : m_map(std::move(map)) {}

std::optional<qint64> TableCategoryModel::id() const {
    return json::integer(m_map, keyId);
}

std::optional<QString> TableCategoryModel::name() const {
    return json::string(m_map, keyName);
}

QString TableCategoryModel::path(qint64 id) {
    return QStringLiteral("/table-categories/%1").arg(id);
}

// --- table order

qint64 tableNameNumber(const QString& name) {
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    bool any = false;
    for (const QChar c : name) {
        // Digits from separate places run together: "Masa 2-10" reads as 210.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
        any = true;
        const int digit = c.unicode() - '0';
        // Tested before multiplying, since signed overflow is undefined. With 922337203685477580
        // read so far, a 7 still fits and gives the maximum, while an 8 returns 0.
        if (value > (max - digit) / 10) return 0;  // beyond 64 bits: no usable number
        value = value * 10 + digit;
    }
    return any ? value : 0;
}

QString tableSortName(const Json& table) {
    const Json* v = json::member(table, TableModel::keyName);
    if (!v || v->is_null()) return QString();
    return json::display(*v);
}

bool tableOrderLess(const Json& a, const Json& b) {
    const QString nameA = tableSortName(a);
    const QString nameB = tableSortName(b);
    const qint64 numberA = tableNameNumber(nameA);
    const qint64 numberB = tableNameNumber(nameB);
    // The number decides first; the name only breaks ties, so "Bar 2" comes before "Masa 2", and
    // both before "Bar 10".
    if (numberA != numberB) return numberA < numberB;
    return QString::compare(nameA, nameB, Qt::CaseSensitive) < 0;
}

void sortTables(Json& tables) {
    // Anything but an array is left as it is.
    if (!tables.is_array()) return;
    std::stable_sort(tables.begin(), tables.end(), tableOrderLess);
}

// --- request bodies

Json TableRequest::toJson() const {
    Json body = Json::object();
    body["name"] = json::toStd(name);
    if (tableCategoryId)
        body["table_category_id"] = *tableCategoryId;
    else
        body["table_category_id"] = nullptr;
    return body;
}

Json TableCategoryRequest::toJson() const {
    Json body = Json::object();
    body["name"] = json::toStd(name);
    return body;
}

// --- bulk add

void BulkTableRange::setStart(int start) {
    m_start = std::clamp(start, minNumber, maxNumber);
    // From the initial 1 to 10, setStart(20) gives 20 to 20. The clamp comes first, so the end is
    // only ever pulled to a number within the limits.
    if (m_start > m_end) m_end = m_start;
}

void BulkTableRange::setEnd(int end) {
    m_end = std::clamp(end, minNumber, maxNumber);
    if (m_end < m_start) m_start = m_end;
}

QString bulkTableName(const QString& tableWord, int number) {
    return tableWord + QLatin1Char(' ') + QString::number(number);
}

QColor tableCategoryBadgeColor(int index) {
    const ColourRoles& colours = AppTheme::colours();
    const QColor cycle[] = {colours.accent, colours.success, colours.warningAmber,
                            colours.warningAmber};
    // In C++ the remainder of a negative number is not positive, so 4 is added before the second
    // remainder: -1 becomes 3, and 5 becomes 1.
    const int i = ((index % 4) + 4) % 4;
    return cycle[i];
}

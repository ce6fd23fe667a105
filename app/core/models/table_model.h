#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include "core/json/json.h"

// Tables and table categories stay the backend's JSON maps; these classes only read them
// with the defaults the screens agree on.

class TableModel {
public:
    static constexpr const char* keyId = "id";
    static constexpr const char* keyName = "name";
    static constexpr const char* keyNumber = "number";
    static constexpr const char* keyTableCategoryId = "table_category_id";
    static constexpr const char* keyCategory = "category";
    static constexpr const char* keyStatus = "status";

    static inline const QString statusOccupied = QStringLiteral("occupied");
    static inline const QString statusAvailable = QStringLiteral("available");

    explicit TableModel(Json map);

    const Json& json() const { return m_map; }

    std::optional<qint64> id() const;
    std::optional<QString> name() const;
    // Any value the backend sends, written as text; absent when missing or null.
    std::optional<QString> number() const;
    std::optional<qint64> tableCategoryId() const;
    // The category map shown in the row, or null: no category.
    const Json* category() const;
    std::optional<QString> categoryName() const;
    // "available" when missing: a table nobody marked is free.
    QString status() const;
    bool isOccupied() const;

    // "/tables/7": update and deletion go to the table's own path.
    static QString path(qint64 id);

private:
    Json m_map;
};

class TableCategoryModel {
public:
    static constexpr const char* keyId = "id";
    static constexpr const char* keyName = "name";

    explicit TableCategoryModel(Json map);

    const Json& json() const { return m_map; }

    std::optional<qint64> id() const;
    std::optional<QString> name() const;

    // "/table-categories/3".
    static QString path(qint64 id);

private:
    Json m_map;
};

// The administrator lists tables by the number in their names, so "Masa 2" comes before
// "Masa 10": every character but the ASCII digits is dropped and the rest read as a decimal
// number (nothing left, or too large for 64 bits, counts as 0). Equal numbers fall back to
// the whole name in plain code-unit order.
qint64 tableNameNumber(const QString& name);
// The name the order reads: the text itself, another value written as received, "" when
// missing or null.
QString tableSortName(const Json& table);
bool tableOrderLess(const Json& a, const Json& b);
// Sorts a list of table maps in place, keeping tables that compare equal in their order.
void sortTables(Json& tables);

// Body of creating and updating a table: the trimmed name and the category, null for none
// (the key is always sent).
struct TableRequest {
    QString name;
    std::optional<qint64> tableCategoryId;
    Json toJson() const;
};

struct TableCategoryRequest {
    QString name;
    Json toJson() const;
};

// The numbered run of the bulk-add dialog: start and end between 1 and 300, the start never
// above the end, so a run always holds 1 to 300 tables.
class BulkTableRange {
public:
    static constexpr int minNumber = 1;
    static constexpr int maxNumber = 300;

    int start() const { return m_start; }
    int end() const { return m_end; }
    int count() const { return m_end - m_start + 1; }

    // A start above the end pulls the end up with it; an end below the start pulls the
    // start down.
    void setStart(int start);
    void setEnd(int end);

private:
    int m_start = 1;
    int m_end = 10;
};

// A bulk-created table's name: the table word of the interface language, a space, the
// number.
QString bulkTableName(const QString& tableWord, int number);

// The category list's badge colours, by the row's zero-based index: indigo, green, amber
// and amber again.
QColor tableCategoryBadgeColor(int index);

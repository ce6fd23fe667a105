#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

#include "core/json/json.h"
#include "features/admin/home/presentation/admin_list_tab.h"

class AdminTableCategoriesTab;
class QTabBar;
class RecordCards;

// The home's tables destination: the tables and the table categories under a tab bar. The
// tables page adds one table, a numbered run of tables, edits and deletes them; every
// change ends in a reload of the home. A refresh remakes only the rows of changed tables
// and categories, and the inner tab stays where it was.
class AdminTablesTab : public AdminListTab {
    Q_OBJECT
public:
    AdminTablesTab(const Json& tables, const Json& categories, Reload reload,
                   QWidget* parent = nullptr);
    ~AdminTablesTab() override;

    void showLists(const Json& tables, const Json& categories);

private:
    QWidget* _buildTablesList();
    QWidget* _buildTableRow(const Json& table, QWidget* parent);

    QCoro::Task<void> _showAddTableDialog();
    QCoro::Task<void> _showEditTableDialog(Json table);
    QCoro::Task<void> _deleteTable(qint64 id);
    QCoro::Task<void> _showBulkAddTableDialog();
    QCoro::Task<void> _createBulkTables(int start, int end, std::optional<qint64> categoryId);

    Json _tables;
    Json _categories;
    QTabBar* m_tabs = nullptr;
    QWidget* m_noTables = nullptr;
    std::unique_ptr<RecordCards> m_rows;
    AdminTableCategoriesTab* m_categoriesPage = nullptr;
};

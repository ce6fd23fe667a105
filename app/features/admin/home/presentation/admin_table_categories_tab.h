#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

#include "core/json/json.h"
#include "features/admin/home/presentation/admin_list_tab.h"

class RecordCards;

// The table categories page of the home's tables destination: a numbered badge and the
// count of tables per category, with add, rename and delete; every change ends in a reload
// of the home. A refresh remakes only the rows whose category, place or count changed.
class AdminTableCategoriesTab : public AdminListTab {
    Q_OBJECT
public:
    AdminTableCategoriesTab(const Json& tables, const Json& categories, Reload reload,
                            QWidget* parent = nullptr);
    ~AdminTableCategoriesTab() override;

    void showLists(const Json& tables, const Json& categories);

private:
    // `row`: the category under "category", its place under "index", its tables under
    // "tables", its id under "id".
    QWidget* _buildRow(const Json& row, QWidget* parent);
    QCoro::Task<void> _showAddCategoryDialog();
    QCoro::Task<void> _showEditCategoryDialog(Json category);
    QCoro::Task<void> _deleteCategory(qint64 id);

    // The categories shown, to find a new one in after an uncertain create.
    Json _categories;
    QWidget* m_empty = nullptr;
    std::unique_ptr<RecordCards> m_rows;
};

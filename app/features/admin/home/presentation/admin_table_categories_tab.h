#pragma once

#include <QCoroTask>
#include <QString>

#include "core/json/json.h"
#include "features/admin/home/presentation/admin_list_tab.h"

// The table categories page of the home's tables destination: a numbered badge and the
// count of tables per category, with add, rename and delete; every change ends in a reload
// of the home.
class AdminTableCategoriesTab : public AdminListTab {
    Q_OBJECT
public:
    AdminTableCategoriesTab(const Json& tables, const Json& categories, Reload reload,
                            QWidget* parent = nullptr);

private:
    QCoro::Task<void> _showAddCategoryDialog();
    QCoro::Task<void> _showEditCategoryDialog(Json category);
    QCoro::Task<void> _deleteCategory(qint64 id);
};

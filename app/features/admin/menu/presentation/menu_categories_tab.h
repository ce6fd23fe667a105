#pragma once

#include <QWidget>

#include <functional>

#include "core/json/json.h"

class ReorderableList;

// Menu management's categories: one draggable row per category with its position badge,
// name and product count, and buttons to edit or delete it. The screen holds the records
// and decides what a move or a button does.
class MenuCategoriesTab : public QWidget {
    Q_OBJECT
public:
    explicit MenuCategoriesTab(QWidget* parent = nullptr);

    // Builds the rows afresh: those in view and a screen ahead, the rest as they come.
    void setCategories(const Json& categories);
    // Moves one row as it is, badge included (positions after the move).
    void moveRow(int from, int to);
    ReorderableList* list() const { return m_list; }

    std::function<void(int oldIndex, int newIndex)> onMove;
    std::function<void(const Json& category)> onEdit;
    std::function<void(const Json& category)> onDelete;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildRow(const Json& category, int position, QWidget* parent);

    ReorderableList* m_list;
    Json m_categories = Json::array();
};

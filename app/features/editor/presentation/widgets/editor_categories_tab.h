#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "core/json/json.h"
#include "features/editor/domain/editor_rules.h"

class QLabel;
class QStackedWidget;
class ReorderableList;
class ToggleSwitch;

// The editor's categories tab: one card per category in the order received, put in another
// order by its drag handle (or Ctrl+Up and Ctrl+Down), with its active switch and a menu
// to edit or delete it; a tap on the card edits it. The tab only shows and reports: the
// editor's home holds the lists and does the work.
class EditorCategoriesTab : public QWidget {
    Q_OBJECT
public:
    explicit EditorCategoriesTab(QWidget* parent = nullptr);

    // Builds the cards of `categories`, each with its count of products: those in view and a
    // screen ahead, the rest as the list scrolls. The cards' product counts are localized:
    // the owner builds them again when the language changes.
    // `keepUnchanged`: the cards built so far whose category and count are the same stay.
    void showCategories(const Json& categories, const editor::ProductCounts& counts,
                        bool keepUnchanged = true);
    // Moves a card, both positions counted in the list as it is.
    void moveCard(int from, int to);
    // Puts a category's switch in a position without reporting it.
    void setActiveShown(const Json& id, bool on);

    ReorderableList* list() const { return m_list; }

Q_SIGNALS:
    // The card at `oldIndex` was dropped into the gap `newIndex`, counted in the list before
    // it was taken out (see ReorderableList).
    void moveRequested(int oldIndex, int newIndex);
    void activeToggled(Json id, bool value);
    void editRequested(Json category);
    void deleteRequested(Json id);

private:
    QWidget* buildCard(const Json& category, QWidget* parent);
    void remember(const Json& id, bool on);

    QStackedWidget* m_pages;
    QLabel* m_emptyText;
    ReorderableList* m_list;
    Json m_categories = Json::array();
    editor::ProductCounts m_counts;
};

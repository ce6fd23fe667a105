#pragma once

#include <QSet>
#include <QWidget>

#include <memory>

#include "core/json/json.h"

class LazyColumn;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The editor's products tab: one card per product in the order received, with its
// picture, its category's name, its price as received, its availability switch and a menu
// to edit or delete it; a tap on the card edits it. It only shows and reports: the editor's
// home holds the lists and does the work.
class EditorProductsTab : public QWidget {
    Q_OBJECT
public:
    explicit EditorProductsTab(QWidget* parent = nullptr);
    ~EditorProductsTab() override;

    // The cards in view and a screen ahead are built, the rest as the list scrolls, from
    // `products`, which the tab keeps and shares with its owner. A reload gives a new list:
    // the tab compares it with the one it has to keep the cards that did not change.
    void showProducts(std::shared_ptr<Json> products, const Json& categories);
    // Puts a product's switch in a position, and whether it takes taps, without reporting.
    void setAvailabilityShown(const Json& id, bool on, bool busy);

Q_SIGNALS:
    void availabilityToggled(Json id, bool value);
    void editRequested(Json product);
    void deleteRequested(Json id);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildCard(const Json& product, const Json& categories, QWidget* parent);

    QStackedWidget* m_pages;
    QLabel* m_emptyText;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    std::shared_ptr<Json> m_products = std::make_shared<Json>(Json::array());
    Json m_categories = Json::array();
    // Products whose switch waits for an answer (by "id" as received).
    QSet<QString> m_busy;
    std::unique_ptr<LazyColumn> m_lazy;
};

// The picture of a product in its card: 50 x 50, the stored photo when there is one (a grey
// image icon when it cannot be loaded), a light grey square with the icon without one.
QWidget* productThumbnail(const Json& product, QWidget* parent);

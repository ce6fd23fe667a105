#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;

// The header above the guest menu: 180 pixels when the page is at its top, shrinking as the
// guest scrolls until only the 56-pixel bar with the restaurant's name is left, which stays.
class MenuHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int expanded = 180;
    static constexpr int collapsed = 56;

    MenuHeader(const QString& restaurantName, const QString& tableName, QWidget* parent);

    // The header's height follows the scroll position.
    void setExtent(int height);
    int extent() const { return m_extent; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layOut();

    QLabel* m_title;
    QWidget* m_background;
    QGraphicsOpacityEffect* m_opacity;
    int m_extent = expanded;
};

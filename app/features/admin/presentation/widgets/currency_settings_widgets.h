#pragma once

#include <QFrame>
#include <QLayout>
#include <QList>

#include <functional>

class QKeyEvent;
class QMouseEvent;

namespace currencywidgets {

// Lays its items out in rows, wrapping to the next row when one is full; mirrored right to
// left. The currency chips sit in one.
class WrapLayout : public QLayout {
public:
    WrapLayout(QWidget* parent, int spacing);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_gap;
};

// A list row that does something when tapped (or activated with Return or Space): a currency
// of the enabled list, which opens its prices.
class TapRow : public QFrame {
public:
    explicit TapRow(std::function<void()> onTap);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onTap;
};

}  // namespace currencywidgets

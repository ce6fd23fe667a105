#pragma once

#include <QFrame>
#include <QLayout>
#include <QList>

#include <functional>

class QKeyEvent;
class QMouseEvent;

namespace currencywidgets {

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

#pragma once

#include <QColor>
#include <QString>

#include <functional>

#include "core/json/json.h"
#include "ui/widgets.h"

class QLabel;

// The colour and fixed Turkish label the card shows for a status word.
struct StatusInfo {
    QColor color;
    QString label;
};

// One order in the administrator's lists: where it is, how many lines, what it costs and
// how far it has come. A tap anywhere hands over to the owner, which opens the order sheet.
// The card keeps no state of its own and talks to no backend.
class OrderCard : public Card {
    Q_OBJECT
public:
    OrderCard(Json order, std::function<void()> onTap, QWidget* parent = nullptr);

    const Json& order() const { return m_order; }

    // An unlisted word is shown as it came, in grey; a missing status reads as "pending".
    static StatusInfo _getStatusInfo(const QString& status);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Json m_order;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

/*
 * Makes a plain frame work like a button: mouse and keyboard both end in the one callback given at
 * construction.
 */
#include "features/admin/currency/presentation/currency_settings_widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QWidget>

namespace currencywidgets {

TapRow::TapRow(std::function<void()> onTap) : m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// Accepting the press keeps it from passing to the parent, and the matching release then comes to
// this row.
void TapRow::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void TapRow::mouseReleaseEvent(QMouseEvent* event) {
    // Sliding off the row before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
}

void TapRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space)
        m_onTap();
    else
        QFrame::keyPressEvent(event);
}

}  // namespace currencywidgets

/*
 * Shows a modal panel at the bottom edge of a window, over a dimmed page. show() builds the sheet
 * on the context's window; the constructor moves the content into the panel, settles the keyboard
 * focus and calls layoutPanel(), which turns m_size or the content's own height into a geometry.
 * Mouse events on the handle arrive in eventFilter(), which, depending on the options, resizes the
 * sheet through setSize() or closes it.
 */
#include "ui/bottom_sheet.h"

#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/accessible_names.h"
#include "ui/styling.h"

BottomSheet* BottomSheet::show(QWidget* context, QWidget* content, BottomSheetOptions options) {
    return new BottomSheet(context->window(), content, options);
}

// Walks up from the widget itself, so a sheet passed in is returned as it is, the nearest one wins
// when sheets are nested, and null gives null.
BottomSheet* BottomSheet::of(QWidget* inside) {
    for (QWidget* w = inside; w; w = w->parentWidget()) {
        if (auto* sheet = qobject_cast<BottomSheet*>(w)) return sheet;
    }
    return nullptr;
}

BottomSheet::BottomSheet(QWidget* host, QWidget* content, BottomSheetOptions options)
    : Overlay(host, QColor(0, 0, 0, 138)),
      m_content(content),
      m_options(options),
      m_size(options.initialSize) {
    setObjectName(QStringLiteral("bottomSheet"));
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setAutoFillBackground(true);
    // The selector names the panel, so its background and rounded corners do not spread to frames
    // inside the content.
    styling::setStyleSheet(m_panel, [this, options] {
        return QStringLiteral("QFrame#bottomSheetPanel { background: %1; %2 }")
            .arg(
                AppTheme::colours().surfaceSheet.name(),
                options.roundedTop
                    ? QStringLiteral("border-top-left-radius: 20px; border-top-right-radius: 20px;")
                    : QString());
    });
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (options.draggable || options.dismissHandle) {
        m_handle = new QFrame(m_panel);
        m_handle->setObjectName(QStringLiteral("bottomSheetHandle"));
        m_handle->setFixedHeight(24);
        m_handle->setCursor(Qt::SizeVerCursor);
        auto* bar = new QFrame(m_handle);
        bar->setFixedSize(40, 4);
        styling::setStyleSheet(bar, [=] {
            return QStringLiteral("background: %1; border-radius: 2px;")
                .arg(AppTheme::colours().mutedIconEmpty.name());
        });
        auto* hl = new QHBoxLayout(m_handle);
        hl->addWidget(bar, 0, Qt::AlignCenter);
        m_handle->installEventFilter(this);
        layout->addWidget(m_handle);
    }
    // A form focuses its first field while it is still on its own; moving it into the panel
    // drops that focus, so it is given back once the sheet is up.
    const QPointer<QWidget> wantedFocus = content->focusWidget();
    // A form made on its opener's page took the keyboard from the opener as it focused its
    // field (and dropped it when it moved into its holder): the keyboard goes back to the
    // opener.
    if (QWidget* marked = focusBefore().widget; !marked || content->isAncestorOf(marked)) {
        // The previous mark is used only if it lies in this window and outside the content: a
        // widget inside the content goes away with the sheet and could not take the keyboard back.
        const focusreturn::Mark opener = focusreturn::previous();
        if (opener.widget && opener.window == host && !content->isAncestorOf(opener.widget))
            setFocusBefore(opener);
    }
    // setParent() hides a widget, hence the explicit show() further down; it also makes the panel
    // the content's owner.
    content->setParent(m_panel);
    layout->addWidget(content, 1);
    connect(this, &Overlay::scrimClicked, this, [this] {
        if (m_options.dismissible) close();
    });
    layoutPanel();
    m_panel->show();
    content->show();
    if (wantedFocus && content->isAncestorOf(wantedFocus)) wantedFocus->setFocus();
}

void BottomSheet::resizeEvent(QResizeEvent* event) {
    Overlay::resizeEvent(event);
    layoutPanel();
}

void BottomSheet::setSize(double fraction) {
    m_size = qBound(0.1, fraction, 1.0);
    layoutPanel();
}

void BottomSheet::layoutPanel() {
    const int h = height();
    int panelHeight = int(h * m_size);
    // The hint is that of the whole panel, handle included. In a window 800 high with maxSize 0.9,
    // a hint of 300 gives 300 and one of 900 gives 720. Once the content is deleted, the fraction
    // in m_size applies.
    if (m_options.fitContent && m_content) {
        const int wanted = m_panel->layout()->sizeHint().height();
        panelHeight = qMin(wanted, int(h * m_options.maxSize));
    }
    const int panelWidth = m_options.maxWidth > 0 ? qMin(width(), m_options.maxWidth) : width();
    m_panel->setGeometry((width() - panelWidth) / 2, h - panelHeight, panelWidth, panelHeight);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_handle && !m_options.draggable) {
        // Only a dismissing handle: the sheet keeps its size and goes once dragged well down.
        constexpr int kDismissDistance = 80;
        if (event->type() == QEvent::MouseButtonPress) {
            m_dragStartY = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_dragStartY >= 0) {
            const int dy =
                static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - m_dragStartY;
            m_dragStartY = -1;
            if (dy > kDismissDistance && m_options.dismissible) close();
            return true;
        }
        if (event->type() == QEvent::MouseMove) return true;
    }
    if (watched == m_handle) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Global coordinates, because the handle moves with the panel during the drag and a
            // position relative to it would shift under the pointer.
            m_dragStartY = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
            m_dragStartSize = m_size;
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_dragStartY >= 0) {
            const int dy =
                static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - m_dragStartY;
            // Measured from the start of the drag, so rounding does not add up over many moves.
            // Upwards is negative: at height 800, starting from 0.5, a dy of -80 gives 0.6. qMax
            // prevents a division by zero.
            setSize(qBound(m_options.minDragSize, m_dragStartSize - double(dy) / qMax(1, height()),
                           m_options.maxDragSize));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_dragStartY >= 0) {
            m_dragStartY = -1;
            // snapSizes must be in ascending order, since its first entry stands for the smallest.
            // With 0.5 and 0.9, a release at 0.6 settles at 0.5 and one at 0.2 closes a
            // dismissible sheet. With an empty list the sheet stays where it was let go.
            if (!m_options.snapSizes.isEmpty()) {
                double best = m_options.snapSizes.first();
                for (double s : m_options.snapSizes)
                    if (qAbs(s - m_size) < qAbs(best - m_size)) best = s;
                // Dragged well below the smallest size: the sheet goes away.
                if (m_size < m_options.snapSizes.first() / 2 && m_options.dismissible)
                    close();
                else
                    setSize(best);
            }
            return true;
        }
    }
    return Overlay::eventFilter(watched, event);
}

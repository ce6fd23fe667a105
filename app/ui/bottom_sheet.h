#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QVariant>

#include "ui/overlay.h"

struct BottomSheetOptions {
    // Height as a fraction of the window; a draggable sheet snaps to one of snapSizes.
    double initialSize = 0.5;
    bool draggable = false;
    QList<double> snapSizes;
    // How far a drag may take a draggable sheet, as fractions of the window.
    double minDragSize = 0.1;
    double maxDragSize = 1.0;
    // Content sized to its own height hint (up to maxSize) instead of a fraction.
    bool fitContent = false;
    double maxSize = 0.9;
    bool dismissible = true;  // a tap on the scrim closes the sheet
    bool roundedTop = true;
    // The widest the sheet grows, centred with the scrim beside it; 0: the window's width.
    int maxWidth = 0;
    // A handle on top of a sheet that is not draggable: dragged well down, it dismisses the
    // sheet (when dismissible).
    bool dismissHandle = false;
};

// A modal sheet rising from the bottom of the window over a dimmed page. The sheet owns its
// content and deletes itself when closed.
class BottomSheet : public Overlay {
    Q_OBJECT
public:
    static BottomSheet* show(QWidget* context, QWidget* content, BottomSheetOptions options = {});
    // The sheet that holds a widget, or null.
    static BottomSheet* of(QWidget* inside);

    QWidget* content() const { return m_content; }
    // The raised panel that holds the content (a sheet of its own colour restyles it).
    QFrame* panel() const { return m_panel; }
    double size() const { return m_size; }
    void setSize(double fraction);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BottomSheet(QWidget* host, QWidget* content, BottomSheetOptions options);
    void layoutPanel();

    QFrame* m_panel;
    QFrame* m_handle = nullptr;
    QPointer<QWidget> m_content;
    BottomSheetOptions m_options;
    double m_size;
    int m_dragStartY = -1;
    double m_dragStartSize = 0;
};

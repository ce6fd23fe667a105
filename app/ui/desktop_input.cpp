#include "ui/desktop_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QWheelEvent>

namespace {

class DesktopInputFilter : public QObject {
public:
    using QObject::QObject;

private:
    // Hands the turn to the widgets around the drop-down, nearest first, until one takes it
    // (the scrolling area of the form).
    static void passToParents(QWidget* from, QWheelEvent* wheel) {
        const QPointF global = wheel->globalPosition();
        for (QWidget* w = from->parentWidget(); w; w = w->parentWidget()) {
            QWheelEvent copy(w->mapFromGlobal(global), global, wheel->pixelDelta(),
                             wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                             wheel->phase(), wheel->inverted(), wheel->source(),
                             wheel->pointingDevice());
            copy.setTimestamp(wheel->timestamp());
            copy.ignore();
            QCoreApplication::sendEvent(w, &copy);
            if (copy.isAccepted() || w->isWindow()) break;
        }
        wheel->accept();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Polish:
                if (auto* combo = qobject_cast<QComboBox*>(watched)) {
                    // The wheel does not take the focus to a drop-down it passes over.
                    if (combo->focusPolicy() == Qt::WheelFocus)
                        combo->setFocusPolicy(Qt::StrongFocus);
                }
                break;
            case QEvent::Wheel:
                if (auto* combo = qobject_cast<QComboBox*>(watched)) {
                    if (!combo->view() || !combo->view()->isVisible()) {
                        passToParents(combo, static_cast<QWheelEvent*>(event));
                        return true;
                    }
                }
                break;
            default:
                break;
        }
        return false;
    }
};

}  // namespace

namespace desktopinput {

void install() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new DesktopInputFilter(qApp));
}

}  // namespace desktopinput

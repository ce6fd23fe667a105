#include "ui/desktop_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include "core/theme/app_theme.h"
#include "ui/focus_ring.h"
#include "ui/overlay.h"
#include "ui/styling.h"

namespace {

constexpr char kSearchField[] = "_searchField";

// The open layer `widget` lies in, or null.
Overlay* layerOf(const QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* layer = qobject_cast<Overlay*>(w)) return layer;
    return nullptr;
}

bool plainEnter(const QKeyEvent* key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Rows a drop-down's list may show before it scrolls, when the window has room for them.
constexpr int kListRows = 40;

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

    // A popup opened from a control (a card's menu, a drop-down's list) lies inside the
    // window that opened it: below or above its control, wherever there is room, and as
    // tall as the room allows.
    static void keepInsideWindow(QWidget* popup) {
        QWidget* opener = popup->parentWidget();
        QWidget* window = opener ? opener->window() : nullptr;
        if (!window || window == popup) return;
        const QRect room(window->mapToGlobal(QPoint(0, 0)), window->size());
        QRect shown = popup->geometry();
        if (auto* combo = qobject_cast<QComboBox*>(opener)) {
            // The list goes under the field or over it, on the side with the most room.
            const QRect field(combo->mapToGlobal(QPoint(0, 0)), combo->size());
            const int below = room.bottom() - field.bottom();
            const int above = field.top() - room.top();
            const int wanted = shown.height();
            if (wanted <= below || below >= above) {
                shown.setHeight(qMin(wanted, below));
                shown.moveTop(field.bottom() + 1);
            } else {
                shown.setHeight(qMin(wanted, above));
                shown.moveBottom(field.top() - 1);
            }
        }
        shown.setHeight(qMin(shown.height(), room.height()));
        shown.setWidth(qMin(shown.width(), room.width()));
        if (shown.right() > room.right()) shown.moveRight(room.right());
        if (shown.left() < room.left()) shown.moveLeft(room.left());
        if (shown.bottom() > room.bottom()) shown.moveBottom(room.bottom());
        if (shown.top() < room.top()) shown.moveTop(room.top());
        if (shown != popup->geometry()) popup->setGeometry(shown);
    }

    // The height a one-line field draws its text in: inside its frame or its style's border
    // and padding, and its text margins.
    static int textRoom(const QLineEdit* edit) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(
                                                  QStyle::PM_DefaultFrameWidth, &option, edit)
                                            : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        if (edit->isReadOnly()) option.state |= QStyle::State_ReadOnly;
        option.features = QStyleOptionFrame::None;
        const QRect contents =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        return contents.height() - margins.top() - margins.bottom();
    }

    // A one-line field centres the box of the letters it holds, and an Arabic word or an
    // emoji drawn from a fallback font has a taller box than the field's own font: centred,
    // "Teras طاولة" rises and loses its tops. A field of its natural height draws its text
    // from the top of its room instead, which is where centring puts a text of its own font,
    // so every script stands on the same line. A taller field keeps its text centred, and so
    // does one squeezed below a whole line of its font (a big number in a crowded dialog):
    // drawn from the top, such a text would lose all that does not fit at its bottom, where
    // centred it loses only the empty edges of its line.
    static void keepBaseline(QLineEdit* edit) {
        const Qt::Alignment vertical = edit->alignment() & Qt::AlignVertical_Mask;
        if (vertical != Qt::AlignVCenter && vertical != Qt::AlignTop) return;
        const bool natural = edit->height() <= edit->sizeHint().height();
        const Qt::Alignment wanted = natural && textRoom(edit) >= edit->fontMetrics().height()
                                         ? Qt::AlignTop
                                         : Qt::AlignVCenter;
        if (vertical != wanted)
            edit->setAlignment((edit->alignment() & ~Qt::AlignVertical_Mask) | wanted);
    }

    // Enter on a button of a page does what Space does there (a layer answers Enter on its
    // own buttons itself): the press and the release, so a button with a menu opens it.
    static bool enterOnButton(QWidget* watched, QKeyEvent* key) {
        if (!plainEnter(key) || !watched->hasFocus()) return false;
        if (!qobject_cast<QPushButton*>(watched) && !qobject_cast<QToolButton*>(watched))
            return false;
        if (layerOf(watched)) return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        if (key->isAutoRepeat() || !button->isEnabled()) return true;
        const QPointer<QAbstractButton> alive(button);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(button, &press);
        if (!alive) return true;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(button, &release);
        return true;
    }

    // Find goes to the search field of the top layer, or of the page when no layer is up.
    static bool find(QWidget* watched, QKeyEvent* key) {
        if (!key->matches(QKeySequence::Find)) return false;
        QWidget* window = watched->window();
        Overlay* layer = Overlay::top(window);
        QWidget* within = layer ? static_cast<QWidget*>(layer) : window;
        const auto fields = within->findChildren<QLineEdit*>();
        for (QLineEdit* field : fields) {
            if (!field->property(kSearchField).toBool() || !field->isVisible() ||
                !field->isEnabled() || layerOf(field) != layer)
                continue;
            field->setFocus(Qt::ShortcutFocusReason);
            field->selectAll();
            key->accept();
            return true;
        }
        return false;
    }

    // A style sheet that gives a field its text colour draws the hint in that colour at half
    // strength, which on the dark look's fields is too faint to read: there the hint takes the
    // look's own hint colour. The style sheet sets the field's palette afresh each time it
    // polishes it, so the light look keeps its hints as they were.
    static void keepPlaceholderReadable(QObject* watched) {
        if (!styling::theme().dark || !watched->isWidgetType()) return;
        if (!qobject_cast<QLineEdit*>(watched) && !qobject_cast<QTextEdit*>(watched) &&
            !qobject_cast<QPlainTextEdit*>(watched))
            return;
        auto* field = static_cast<QWidget*>(watched);
        const QColor hint = styling::theme().palette.color(QPalette::PlaceholderText);
        QPalette palette = field->palette();
        if (palette.color(QPalette::PlaceholderText) == hint) return;
        palette.setColor(QPalette::PlaceholderText, hint);
        field->setPalette(palette);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (watched->isWidgetType()) {
                    auto* widget = static_cast<QWidget*>(watched);
                    auto* key = static_cast<QKeyEvent*>(event);
                    if (enterOnButton(widget, key) || find(widget, key)) return true;
                }
                break;
            case QEvent::Polish:
                keepPlaceholderReadable(watched);
                if (auto* combo = qobject_cast<QComboBox*>(watched)) {
                    // The wheel does not take the focus to a drop-down it passes over.
                    if (combo->focusPolicy() == Qt::WheelFocus)
                        combo->setFocusPolicy(Qt::StrongFocus);
                    // Its list shows as many rows as the window has room for (see
                    // keepInsideWindow), not a handful that scroll.
                    combo->setMaxVisibleItems(qMax(combo->maxVisibleItems(), kListRows));
                }
                break;
            case QEvent::Resize:
            case QEvent::FontChange:
            case QEvent::StyleChange:
                if (auto* edit = qobject_cast<QLineEdit*>(watched)) keepBaseline(edit);
                if (event->type() == QEvent::StyleChange) keepPlaceholderReadable(watched);
                break;
            case QEvent::PaletteChange:
                // A style sheet set above the field later gives it its palette again.
                keepPlaceholderReadable(watched);
                break;
            case QEvent::Show:
                if (watched->isWidgetType() &&
                    static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
                    keepInsideWindow(static_cast<QWidget*>(watched));
                break;
            case QEvent::Wheel:
                if (auto* combo = qobject_cast<QComboBox*>(watched)) {
                    if (!combo->view() || !combo->view()->isVisible()) {
                        passToParents(combo, static_cast<QWheelEvent*>(event));
                        return true;
                    }
                }
                break;
            case QEvent::FocusIn:
                if (watched->isWidgetType()) {
                    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                        FocusRing::follow(static_cast<QWidget*>(watched));
                    else if (reason != Qt::ActiveWindowFocusReason)
                        FocusRing::follow(nullptr);
                }
                break;
            case QEvent::FocusOut:
                // A drop-down's list or a window coming back keeps the ring where it was.
                if (watched == FocusRing::shownAround()) {
                    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                        FocusRing::follow(nullptr);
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

void markSearchField(QLineEdit* field) {
    field->setProperty(kSearchField, true);
}

}  // namespace desktopinput

#include "ui/snack_bar.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/icons.h"
#include "ui/overlay.h"
#include "ui/plain_label.h"
#include "ui/styling.h"

namespace {
QPointer<QWidget> g_rootHost;
QPointer<ScaffoldMessenger> g_rootMessenger;
bool g_recordForTests = false;
constexpr char kKeepClear[] = "_keepClearOfMessages";
constexpr char kMessage[] = "_isMessage";
constexpr char kAlert[] = "_messageIsAlert";
// More that fade by themselves than this at once, and the oldest of them goes.
constexpr int kMostFading = 3;

ColourRole roleOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::plain:
            return &ColourRoles::surfaceMessage;
        case MessageKind::success:
            return &ColourRoles::success;
        case MessageKind::error:
            return &ColourRoles::danger;
        case MessageKind::warning:
            return &ColourRoles::warning;
        case MessageKind::info:
            return &ColourRoles::info;
    }
    return &ColourRoles::surfaceMessage;
}

// A message reads to a screen reader as it shows: an alert when it tells of a failure or a
// warning or carries what must be copied, a notification otherwise. Its text is its name.
QAccessibleInterface* messageInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType() || className != QLatin1String("QFrame") ||
        !object->property(kMessage).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), object->property(kAlert).toBool()
                                                                    ? QAccessible::AlertMessage
                                                                    : QAccessible::Notification);
}

// A message that a later one replaces: it asks nothing of the person.
bool givesWay(const SnackBar& bar) {
    return !bar.keepInView && !bar.toCopy && !isAlert(bar);
}

bool isMessageFrame(const QWidget* widget) {
    return widget && widget->property(kMessage).toBool();
}

// What a person may be about to press or type into; a message is placed off them.
bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTabBar*>(widget) || widget->property(kKeepClear).toBool();
}

// The part of `widget` that the widgets holding it leave in view, in the coordinates of
// `window`. What lies above it does not count: a message over a control still has to move.
QRect shownPart(const QWidget* widget, const QWidget* window) {
    QRect part(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        part &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
    return part;
}

// The controls of `layer` that show, in the coordinates of `window`.
QList<QRect> controlsShownIn(QWidget* layer, QWidget* window) {
    QList<QRect> rects;
    const auto widgets = layer->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!isControl(widget) || !widget->isVisible() || ScaffoldMessenger::isInMessage(widget))
            continue;
        // A control inside another (a combo box's line edit) is counted with it.
        if (widget->parentWidget() && isControl(widget->parentWidget())) continue;
        const QRect shown = shownPart(widget, window);
        if (!shown.isEmpty()) rects.append(shown);
    }
    return rects;
}

bool tabStop(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible();
}

// Qt keeps a widget's Tab step to itself; the messages hand Tab on to the screen the keyboard
// came from, as if it had been pressed there.
struct FocusStep : QWidget {
    static bool run(QWidget* widget, bool next) {
        return (widget->*(&FocusStep::focusNextPrevChild))(next);
    }
};
}  // namespace

// One message on the screen. Escape on it dismisses it; Tab goes round its controls and the
// other messages' and then back into the screen.
class MessageFrame : public QFrame {
public:
    MessageFrame(ScaffoldMessenger* messenger, QWidget* parent)
        : QFrame(parent), m_messenger(messenger) {}

protected:
    bool event(QEvent* event) override {
        // Escape stays with the message that has the keyboard, before a page's shortcut.
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            event->accept();
            return true;
        }
        return QFrame::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel) && m_messenger) {
            m_messenger->remove(this);
            return;
        }
        QFrame::keyPressEvent(event);
    }
    bool focusNextPrevChild(bool next) override {
        if (!m_messenger) return QFrame::focusNextPrevChild(next);
        const QList<QWidget*> stops = ScaffoldMessenger::tabStops(window());
        const qsizetype at = stops.indexOf(QApplication::focusWidget());
        const qsizetype to = at + (next ? 1 : -1);
        if (at >= 0 && to >= 0 && to < stops.size()) {
            stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        m_messenger->stepOut(next);
        return true;
    }

private:
    QPointer<ScaffoldMessenger> m_messenger;
};

bool isAlert(const SnackBar& bar) {
    if (bar.alert || bar.toCopy || bar.kind == MessageKind::error ||
        bar.kind == MessageKind::warning)
        return true;
    // A failure drawn in a red of its own (the guest menu's, a receipt that did not print).
    if (bar.kind != MessageKind::plain) return false;
    for (const ColourRoles& look : {ColourRoles::standard(), ColourRoles::night()})
        if (bar.background == look.danger || bar.background == look.dangerReceipt) return true;
    return false;
}

QColor messageBackground(const SnackBar& bar) {
    return bar.kind == MessageKind::plain ? bar.background : AppTheme::colours().*roleOf(bar.kind);
}

QColor messageInk(const SnackBar& bar) {
    return bar.foreground.isValid() ? bar.foreground : AppTheme::inkOn(messageBackground(bar));
}

void ScaffoldMessenger::keepClear(QWidget* widget) {
    widget->setProperty(kKeepClear, true);
}

void ScaffoldMessenger::recordForTests(bool on) {
    g_recordForTests = on;
    if (!on) shownForTests().clear();
}

QList<SnackBar>& ScaffoldMessenger::shownForTests() {
    static QList<SnackBar> shown;
    return shown;
}

void ScaffoldMessenger::setRootHost(QWidget* host) {
    g_rootHost = host;
    delete g_rootMessenger;
    g_rootMessenger = host ? new ScaffoldMessenger(host) : nullptr;
}

ScaffoldMessenger* ScaffoldMessenger::rootMessenger() {
    return g_rootMessenger;
}

ScaffoldMessenger* ScaffoldMessenger::of(QWidget* context) {
    if (g_rootMessenger) return g_rootMessenger;
    QWidget* window = context ? context->window() : nullptr;
    if (!window) return nullptr;
    auto* messenger = window->findChild<ScaffoldMessenger*>(QString(), Qt::FindDirectChildrenOnly);
    return messenger ? messenger : new ScaffoldMessenger(window);
}

bool ScaffoldMessenger::isInMessage(const QWidget* widget) {
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (isMessageFrame(w)) return true;
    return false;
}

QList<QWidget*> ScaffoldMessenger::tabStops(const QWidget* window) {
    if (!window) return {};
    // Each message's controls in the order the window's focus chain has them (the order they
    // were made), the messages from the top of the window down.
    QList<std::pair<QWidget*, QList<QWidget*>>> frames;
    for (QObject* child : window->children())
        if (child->isWidgetType() && isMessageFrame(static_cast<QWidget*>(child)) &&
            static_cast<QWidget*>(child)->isVisible())
            frames.append(std::pair(static_cast<QWidget*>(child), QList<QWidget*>()));
    if (frames.isEmpty()) return {};
    std::stable_sort(frames.begin(), frames.end(),
                     [](const auto& a, const auto& b) { return a.first->y() < b.first->y(); });
    auto* start = const_cast<QWidget*>(window);
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (!tabStop(w)) continue;
        for (auto& [frame, stops] : frames)
            if (frame->isAncestorOf(w)) stops.append(w);
    }
    QList<QWidget*> stops;
    for (const auto& frame : std::as_const(frames)) stops += frame.second;
    return stops;
}

ScaffoldMessenger::ScaffoldMessenger(QWidget* host) : QObject(host), m_host(host) {
    host->installEventFilter(this);
    // Where the keyboard was before it came to a message: it goes back there when the message
    // goes, and Tab goes on from there when it leaves the messages.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && isInMessage(now) && old && !isInMessage(old) && m_host &&
            old->window() == m_host->window())
            m_cameFrom = old;
    });
}

ScaffoldMessenger::~ScaffoldMessenger() {
    // The host and its window may be going too (the root view ends with the window): nothing
    // of theirs is touched; what a strip took from a host that stays is given back by
    // clearSnackBars().
    for (const Shown& shown : std::as_const(m_shown))
        if (shown.frame) shown.frame->deleteLater();
}

QFrame* ScaffoldMessenger::currentBar() const {
    for (auto it = m_shown.crbegin(); it != m_shown.crend(); ++it)
        if (it->frame) return it->frame;
    return nullptr;
}

QList<QFrame*> ScaffoldMessenger::bars() const {
    QList<QFrame*> frames;
    for (const Shown& shown : m_shown)
        if (shown.frame) frames.append(shown.frame);
    return frames;
}

void ScaffoldMessenger::watchControls(bool on) {
    if (on == m_watching) return;
    m_watching = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool ScaffoldMessenger::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_host && type == QEvent::Resize) place();
    // The text of a message to copy is taken whole: selected as the keyboard reaches it.
    if (type == QEvent::FocusIn && watched != m_host) {
        auto* label = qobject_cast<QLabel*>(watched);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (label && isInMessage(label) &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
            QTimer::singleShot(0, label,
                               [label] { label->setSelection(0, int(label->text().size())); });
    }
    // While a message floats, the controls under it may move (a page scrolls a new step into
    // view, a field appears): it is placed again once they have settled, so it never comes to
    // lie on a button that moved under it.
    if (m_watching && !m_placeSoon &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
         type == QEvent::Hide) &&
        watched->isWidgetType() && m_host) {
        auto* widget = static_cast<QWidget*>(watched);
        if (!isInMessage(widget) && widget->window() == m_host->window()) {
            m_placeSoon = true;
            QTimer::singleShot(0, this, [this] {
                m_placeSoon = false;
                place();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void ScaffoldMessenger::remove(QFrame* frame) {
    const qsizetype at = std::find_if(m_shown.cbegin(), m_shown.cend(),
                                      [frame](const Shown& s) { return s.frame == frame; }) -
                         m_shown.cbegin();
    if (at >= m_shown.size()) return;
    m_shown.removeAt(at);
    QWidget* focused = QApplication::focusWidget();
    const bool hadKeyboard = frame && focused && (frame == focused || frame->isAncestorOf(focused));
    // The keyboard goes back where it came from before the message hides, so that Qt does
    // not pass it on to a control of its own choosing first.
    if (hadKeyboard) {
        if (m_cameFrom && m_cameFrom->isVisible() && m_cameFrom->isEnabled())
            m_cameFrom->setFocus(Qt::OtherFocusReason);
        else if (Overlay* layer = Overlay::top(m_host))
            layer->setFocus(Qt::OtherFocusReason);
        else if (m_host)
            m_host->setFocus(Qt::OtherFocusReason);
    }
    if (frame) {
        frame->hide();
        frame->deleteLater();
    }
    place();
}

void ScaffoldMessenger::hideCurrentSnackBar() {
    remove(currentBar());
}

void ScaffoldMessenger::clearSnackBars() {
    while (QFrame* bar = currentBar()) remove(bar);
    m_shown.clear();
    place();
}

void ScaffoldMessenger::clearSnackBarsToCopy() {
    QList<QFrame*> kept;
    for (const Shown& shown : std::as_const(m_shown))
        if (shown.spec.toCopy) kept.append(shown.frame);
    for (QFrame* frame : std::as_const(kept)) remove(frame);
}

void ScaffoldMessenger::stepOut(bool next) {
    QWidget* from = m_cameFrom;
    if (!from || !from->isVisible()) from = Overlay::top(m_host);
    if (!from && m_host) from = m_host->window();
    if (from) FocusStep::run(from, next);
}

void ScaffoldMessenger::showSnackBar(const SnackBar& bar) {
    if (g_recordForTests) {
        // As it is shown: a message of a kind in its kind's colour.
        SnackBar seen = bar;
        if (bar.kind != MessageKind::plain) seen.background = messageBackground(bar);
        shownForTests().append(seen);
    }
    if (!m_host) return;
    // The one before gives way when it asks for nothing, and so does the same message shown
    // again (a load that fails once more); the others stay beside the new one.
    int fading = bar.toCopy ? 0 : 1;
    for (qsizetype i = m_shown.size() - 1; i >= 0; --i) {
        const Shown& shown = m_shown[i];
        const bool same = shown.spec.text == bar.text && shown.spec.kind == bar.kind &&
                          shown.spec.toCopy == bar.toCopy;
        if (!shown.spec.toCopy && (givesWay(shown.spec) || same || ++fading > kMostFading))
            remove(shown.frame);
    }
    QFrame* frame = makeBar(bar);
    m_shown.append({frame, bar});
    frame->show();
    Overlay::keepAboveLayers(frame);
    place();
    if (isAlert(bar)) {
        QAccessibleEvent shown(frame, QAccessible::Alert);
        QAccessible::updateAccessibility(&shown);
    }
    // One to copy goes only when the person has taken what it says.
    if (!bar.toCopy) {
        QPointer<QFrame> timed(frame);
        QTimer::singleShot(bar.durationMs, Qt::PreciseTimer, this, [this, timed] {
            if (timed) remove(timed);
        });
    }
}

QFrame* ScaffoldMessenger::makeBar(const SnackBar& bar) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&messageInterface);
        return true;
    }();
    (void)factoryInstalled;
    auto* frame = new MessageFrame(this, m_host->window());
    frame->setObjectName(QStringLiteral("snackBar"));
    frame->setProperty(kMessage, true);
    frame->setProperty(kAlert, isAlert(bar));
    frame->setAccessibleName(bar.text);
    frame->setAccessibleDescription(bar.subtitle);
    // Without an action the bar only tells: presses go through it to what lies under it. One
    // to copy takes them, for its text and its close button.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents, bar.actionLabel.isEmpty() && !bar.toCopy);
    frame->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(frame, [bar] {
        return QStringLiteral("QFrame#snackBar { background: %1; border-radius: %2px; }")
            .arg(messageBackground(bar).name(QColor::HexArgb))
            .arg(bar.floating ? bar.radius : 0);
    });
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 14, bar.actionLabel.isEmpty() && !bar.toCopy ? 16 : 8, 14);
    row->setSpacing(8);
    if (bar.content) {
        row->addWidget(bar.content(), 1);
    } else {
        if (!bar.icon.isEmpty()) {
            auto* icon = new QLabel(frame);
            icon->setObjectName(bar.icon + QStringLiteral("Icon"));
            icon->setFixedSize(20, 20);
            styling::restyle(icon, [icon, bar] {
                icon->setPixmap(
                    icons::pixmap(bar.icon, 20, messageInk(bar), icon->devicePixelRatioF()));
            });
            row->addWidget(icon);
        }
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        const auto inkRule = [bar] {
            return QStringLiteral("color: %1;").arg(messageInk(bar).name());
        };
        // Messages carry names and the backend's failure texts: shown as they are. The text
        // of one to copy is selected whole as Tab reaches it, ready for Ctrl+C.
        const auto addText = [&](const QString& text, int size) {
            auto* label = new PlainLabel(text, frame);
            label->setWordWrap(true);
            label->setFont(size == 14 ? fontForCodes(AppTheme::font(size), text)
                                      : AppTheme::font(size));
            styling::setStyleSheet(label, inkRule);
            if (bar.toCopy) {
                label->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                               Qt::TextSelectableByKeyboard);
                // A label selectable by keyboard takes only clicks by itself: Tab reaches it.
                label->setFocusPolicy(Qt::StrongFocus);
                label->installEventFilter(this);
            }
            column->addWidget(label);
            return label;
        };
        addText(bar.text, 14)->setObjectName(QStringLiteral("snackBarText"));
        if (!bar.subtitle.isEmpty())
            addText(bar.subtitle, 13)->setObjectName(QStringLiteral("snackBarSubtitle"));
        row->addLayout(column, 1);
    }
    if (!bar.actionLabel.isEmpty()) {
        auto* action = new QPushButton(bar.actionLabel, frame);
        action->setObjectName(QStringLiteral("snackBarActionButton"));
        action->setFlat(true);
        action->setCursor(Qt::PointingHandCursor);
        styling::setStyleSheet(action, [bar] {
            // On the look's own bar its action colour; on a coloured one the text's.
            const QColor colour = bar.actionColor.isValid() ? bar.actionColor
                                  : messageBackground(bar) == AppTheme::colours().surfaceMessage
                                      ? AppTheme::colours().accentMessageAction
                                      : messageInk(bar);
            return QStringLiteral(
                       "QPushButton { color: %1; border: none; padding: 8px; font-weight: 600; }")
                .arg(colour.name());
        });
        auto onAction = bar.onAction;
        QPointer<QFrame> owner(frame);
        connect(action, &QPushButton::clicked, this, [this, onAction, owner] {
            if (onAction) onAction();
            remove(owner);
        });
        row->addWidget(action);
    }
    if (bar.toCopy) {
        auto* close = new QToolButton(frame);
        close->setObjectName(QStringLiteral("snackBarCloseButton"));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setIconSize(QSize(20, 20));
        close->setFocusPolicy(Qt::StrongFocus);
        ui::setActionText(close, &AppLocalizations::close);
        styling::restyle(close, [close, bar] {
            close->setIcon(icons::icon(QStringLiteral("close"), messageInk(bar), 20));
        });
        QPointer<QFrame> owner(frame);
        connect(close, &QToolButton::clicked, this, [this, owner] { remove(owner); });
        row->addWidget(close, 0, Qt::AlignTop);
    }
    return frame;
}

void ScaffoldMessenger::reserveStrip(int height) {
    if (height == m_strip || !m_host) return;
    if (m_strip == 0) m_hostMargins = m_host->contentsMargins();
    m_strip = height;
    m_host->setContentsMargins(m_hostMargins + QMargins(0, 0, 0, height));
    QWidget* window = m_host->window();
    const int hostBottom = m_host->mapTo(window, QPoint(0, m_host->height())).y();
    Overlay::setReservedBottom(window, height > 0 ? window->height() - hostBottom + height : 0);
}

void ScaffoldMessenger::place() {
    if (!m_host) return;
    QWidget* window = m_host->window();
    const QRect area(m_host->mapTo(window, QPoint(0, 0)), m_host->size());
    const auto marginsOf = [](const SnackBar& bar) {
        return bar.floating ? bar.margin : QMargins();
    };
    const auto widthOf = [&](const Shown* shown) {
        const QMargins m = marginsOf(shown->spec);
        return qMax(0, area.width() - m.left() - m.right());
    };
    const auto heightOf = [&](const Shown* shown) {
        const int forWidth = shown->frame->heightForWidth(widthOf(shown));
        return forWidth > 0 ? forWidth : shown->frame->sizeHint().height();
    };
    const auto heightOfAll = [&](const QList<Shown*>& bars) {
        int height = 0;
        for (const Shown* shown : bars)
            height +=
                heightOf(shown) + marginsOf(shown->spec).top() + marginsOf(shown->spec).bottom();
        return height;
    };
    // Lays `bars` out upwards from `bottom`, the newest lowest; gives the top they reach.
    const auto stack = [&](const QList<Shown*>& bars, int bottom) {
        for (auto it = bars.crbegin(); it != bars.crend(); ++it) {
            const QMargins m = marginsOf((*it)->spec);
            const int height = heightOf(*it);
            bottom -= m.bottom();
            (*it)->frame->setGeometry(area.left() + m.left(), bottom - height, widthOf(*it),
                                      height);
            bottom -= height + m.top();
        }
        return bottom;
    };

    // The messages to copy lie in the strip taken from the bottom of the host, and above them
    // those that found no free place: the strip covers nothing.
    QList<Shown*> kept;
    QList<Shown*> inStrip;
    QList<Shown*> floating;
    for (Shown& shown : m_shown)
        if (shown.frame)
            (shown.spec.toCopy ? kept : shown.inStrip ? inStrip : floating).append(&shown);
    const int lowest = area.bottom() + 1 - heightOfAll(kept) - heightOfAll(inStrip);

    // The others float above the strip, the newest lowest: at its top, unless that covers a
    // control of the layer in use (a sheet's Save, the bottom bar, a row's actions); then just
    // above the controls they would cover. When no such place is left, they join the strip
    // until they go, so that a page full of controls is never covered either.
    int floatBottom = lowest;
    if (!floating.isEmpty()) {
        const int block = heightOfAll(floating);
        QWidget* layer = Overlay::top(window);
        const QList<QRect> controls = controlsShownIn(layer ? layer : m_host.data(), window);
        for (;;) {
            const QRect spot(area.left(), floatBottom - block, area.width(), block);
            if (spot.top() < area.top()) {
                for (Shown* shown : floating) shown->inStrip = true;
                inStrip += floating;
                floating.clear();
                break;
            }
            int highest = floatBottom;
            for (const QRect& control : controls)
                if (control.intersects(spot)) highest = qMin(highest, control.top() - 8);
            if (highest == floatBottom) break;
            floatBottom = highest;
        }
    }
    const int stripTop = stack(inStrip, stack(kept, area.bottom() + 1));
    reserveStrip(area.bottom() + 1 - stripTop);
    stack(floating, floatBottom);
    watchControls(!floating.isEmpty());
    Overlay::restack(window);
}

void showSnackBar(QWidget* context, const SnackBar& bar) {
    if (auto* messenger = ScaffoldMessenger::of(context)) messenger->showSnackBar(bar);
}

namespace {
void showKind(QWidget* context, const QString& text, MessageKind kind, int durationMs) {
    SnackBar bar;
    bar.text = text;
    bar.kind = kind;
    bar.durationMs = durationMs;
    showSnackBar(context, bar);
}
}  // namespace

void showErrorSnackBar(QWidget* context, const QString& text, int durationMs) {
    showKind(context, text, MessageKind::error, durationMs);
}

void showPlainFailure(QWidget* context, const QString& text, int durationMs) {
    SnackBar bar;
    bar.text = text;
    bar.durationMs = durationMs;
    bar.alert = true;
    showSnackBar(context, bar);
}

void showWarningSnackBar(QWidget* context, const QString& text, int durationMs) {
    showKind(context, text, MessageKind::warning, durationMs);
}

void showSuccessSnackBar(QWidget* context, const QString& text) {
    showKind(context, text, MessageKind::success, 4000);
}

#include "ui/snack_bar.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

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
constexpr char kAlert[] = "_messageIsAlert";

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

// A message that must be copied reads to a screen reader as an alert, announced as it shows.
QAccessibleInterface* alertInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType() || className != QLatin1String("QFrame") ||
        !object->property(kAlert).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::AlertMessage);
}

bool waitsForNothing(const SnackBar& bar) {
    return !bar.keepInView && !bar.toCopy;
}

// What a person may be about to press or type into; a message is placed off them.
bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTabBar*>(widget) || widget->property(kKeepClear).toBool();
}

// The parts of the controls of `layer` that show, in the coordinates of `window`.
QList<QRect> controlsShownIn(QWidget* layer, QWidget* window) {
    QList<QRect> rects;
    const auto widgets = layer->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!isControl(widget) || !widget->isVisible()) continue;
        // A control inside another (a combo box's line edit) is counted with it.
        if (widget->parentWidget() && isControl(widget->parentWidget())) continue;
        const QRect shown = widget->visibleRegion().boundingRect();
        if (shown.isEmpty()) continue;
        rects.append(QRect(widget->mapTo(window, shown.topLeft()), shown.size()));
    }
    return rects;
}
}  // namespace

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

ScaffoldMessenger::ScaffoldMessenger(QWidget* host) : QObject(host), m_host(host) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ScaffoldMessenger::hideCurrentSnackBar);
    host->installEventFilter(this);
}

bool ScaffoldMessenger::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize) place();
    // While a message shows, the controls under it may move (a page scrolls a new step into
    // view, a field appears): it is placed again once they have settled, so it never comes
    // to lie on a button that moved under it.
    const QEvent::Type type = event->type();
    if (m_current && !m_placeSoon &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
         type == QEvent::Hide) &&
        watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != m_current && !m_current->isAncestorOf(widget) &&
            widget->window() == m_current->window()) {
            m_placeSoon = true;
            QTimer::singleShot(0, this, [this] {
                m_placeSoon = false;
                place();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

QWidget* ScaffoldMessenger::barParent() const {
    // The bar lies on the window, with the sheets and dialogs, and above them: a message
    // about what is done in a sheet is seen over the sheet, not dimmed under its scrim.
    return m_host ? m_host->window() : nullptr;
}

void ScaffoldMessenger::dropCurrent() {
    m_timer.stop();
    qApp->removeEventFilter(this);
    if (m_current) m_current->deleteLater();
    m_current = nullptr;
}

void ScaffoldMessenger::hideCurrentSnackBar() {
    dropCurrent();
    if (m_waiting) {
        const SnackBar next = *m_waiting;
        m_waiting.reset();
        showSnackBar(next);
    }
}

void ScaffoldMessenger::showSnackBar(const SnackBar& bar) {
    if (m_current && !waitsForNothing(m_currentSpec) && waitsForNothing(bar)) {
        m_waiting = bar;
        return;
    }
    if (g_recordForTests) {
        // As it is shown: a message of a kind in its kind's colour.
        SnackBar seen = bar;
        if (bar.kind != MessageKind::plain) seen.background = messageBackground(bar);
        shownForTests().append(seen);
    }
    if (!m_host) return;
    dropCurrent();
    m_currentSpec = bar;

    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&alertInterface);
        return true;
    }();
    (void)factoryInstalled;
    auto* frame = new QFrame(barParent());
    frame->setObjectName(QStringLiteral("snackBar"));
    frame->setProperty(kAlert, bar.toCopy);
    if (bar.toCopy) frame->setAccessibleName(bar.text);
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
    row->setContentsMargins(16, 14, bar.actionLabel.isEmpty() ? 16 : 8, 14);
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
        // Messages carry names and the backend's failure texts: shown as they are.
        auto* text = new PlainLabel(bar.text, frame);
        text->setObjectName(QStringLiteral("snackBarText"));
        text->setWordWrap(true);
        text->setFont(fontForCodes(AppTheme::font(14), bar.text));
        styling::setStyleSheet(text, inkRule);
        if (bar.toCopy)
            text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(text);
        if (!bar.subtitle.isEmpty()) {
            auto* sub = new PlainLabel(bar.subtitle, frame);
            sub->setWordWrap(true);
            sub->setFont(AppTheme::font(13));
            styling::setStyleSheet(sub, inkRule);
            if (bar.toCopy)
                sub->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                             Qt::TextSelectableByKeyboard);
            column->addWidget(sub);
        }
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
        connect(action, &QPushButton::clicked, this, [this, onAction] {
            if (onAction) onAction();
            hideCurrentSnackBar();
        });
        row->addWidget(action);
    }
    if (bar.toCopy) {
        // It goes only when the person has taken what it says.
        auto* close = new QToolButton(frame);
        close->setObjectName(QStringLiteral("snackBarCloseButton"));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        close->setIconSize(QSize(20, 20));
        ui::setActionText(close, &AppLocalizations::close);
        styling::restyle(close, [close, bar] {
            close->setIcon(icons::icon(QStringLiteral("close"), messageInk(bar), 20));
        });
        connect(close, &QToolButton::clicked, this, &ScaffoldMessenger::hideCurrentSnackBar);
        row->addWidget(close, 0, Qt::AlignTop);
    }
    m_current = frame;
    frame->show();
    Overlay::keepAboveLayers(frame);
    place();
    qApp->installEventFilter(this);
    if (bar.toCopy) {
        QAccessibleEvent shown(frame, QAccessible::Alert);
        QAccessible::updateAccessibility(&shown);
    } else {
        m_timer.start(bar.durationMs);
    }
}

void ScaffoldMessenger::place() {
    if (!m_current || !m_host) return;
    QWidget* window = barParent();
    const QRect area(m_host->mapTo(window, QPoint(0, 0)), m_host->size());
    const QMargins m = m_currentSpec.floating ? m_currentSpec.margin : QMargins();
    const int maxWidth =
        m_currentSpec.floating ? area.width() - m.left() - m.right() : area.width();
    const int width = qMax(0, maxWidth);
    const int height = m_current->heightForWidth(width) > 0 ? m_current->heightForWidth(width)
                                                            : m_current->sizeHint().height();
    // At the bottom, unless that covers a control of the layer in use (a sheet's Save, the
    // bottom bar, a row's actions): then just above the controls it would cover, and at the
    // bottom after all when no such place is left.
    QWidget* layer = Overlay::top(window);
    const QList<QRect> controls = controlsShownIn(layer ? layer : m_host.data(), window);
    const int lowest = area.bottom() + 1 - m.bottom();
    int bottom = lowest;
    for (;;) {
        const QRect spot(area.left() + m.left(), bottom - height, width, height);
        if (spot.top() < area.top()) {
            bottom = lowest;
            break;
        }
        int highest = bottom;
        for (const QRect& control : controls)
            if (control.intersects(spot)) highest = qMin(highest, control.top() - 8);
        if (highest == bottom) break;
        bottom = highest;
    }
    m_current->setGeometry(area.left() + m.left(), bottom - height, width, height);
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

void showWarningSnackBar(QWidget* context, const QString& text, int durationMs) {
    showKind(context, text, MessageKind::warning, durationMs);
}

void showSuccessSnackBar(QWidget* context, const QString& text) {
    showKind(context, text, MessageKind::success, 4000);
}

void showInfoSnackBar(QWidget* context, const QString& text, int durationMs) {
    showKind(context, text, MessageKind::info, durationMs);
}

#include "ui/snack_bar.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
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
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/icons.h"
#include "ui/overlay.h"
#include "ui/plain_label.h"
#include "ui/styling.h"

namespace {
QPointer<QWidget> g_rootHost;
QPointer<ScaffoldMessenger> g_rootMessenger;
bool g_recordForTests = false;
constexpr char kKeepClear[] = "_keepClearOfMessages";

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
    if (m_current && m_currentSpec.keepInView && !bar.keepInView) {
        m_waiting = bar;
        return;
    }
    if (g_recordForTests) shownForTests().append(bar);
    if (!m_host) return;
    dropCurrent();
    m_currentSpec = bar;

    auto* frame = new QFrame(barParent());
    frame->setObjectName(QStringLiteral("snackBar"));
    // Without an action the bar only tells: presses go through it to what lies under it.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents, bar.actionLabel.isEmpty());
    frame->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(frame, [=] {
        return QStringLiteral("QFrame#snackBar { background: %1; border-radius: %2px; }")
            .arg(bar.background.name(QColor::HexArgb))
            .arg(bar.floating ? bar.radius : 0);
    });
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 14, bar.actionLabel.isEmpty() ? 16 : 8, 14);
    row->setSpacing(8);
    if (bar.content) {
        row->addWidget(bar.content(), 1);
    } else {
        if (!bar.icon.isEmpty()) row->addWidget(icons::label(bar.icon, 20, bar.foreground, frame));
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        // Messages carry names and the backend's failure texts: shown as they are.
        auto* text = new PlainLabel(bar.text, frame);
        text->setObjectName(QStringLiteral("snackBarText"));
        text->setWordWrap(true);
        text->setFont(fontForCodes(AppTheme::font(14), bar.text));
        styling::setStyleSheet(
            text, [=] { return QStringLiteral("color: %1;").arg(bar.foreground.name()); });
        column->addWidget(text);
        if (!bar.subtitle.isEmpty()) {
            auto* sub = new PlainLabel(bar.subtitle, frame);
            sub->setWordWrap(true);
            sub->setFont(AppTheme::font(13));
            styling::setStyleSheet(
                sub, [=] { return QStringLiteral("color: %1;").arg(bar.foreground.name()); });
            column->addWidget(sub);
        }
        row->addLayout(column, 1);
    }
    if (!bar.actionLabel.isEmpty()) {
        auto* action = new QPushButton(bar.actionLabel, frame);
        action->setObjectName(QStringLiteral("snackBarActionButton"));
        action->setFlat(true);
        action->setCursor(Qt::PointingHandCursor);
        styling::setStyleSheet(action, [=] {
            return QStringLiteral(
                       "QPushButton { color: %1; border: none; padding: 8px; font-weight: 600; }")
                .arg(bar.actionColor.name());
        });
        auto onAction = bar.onAction;
        connect(action, &QPushButton::clicked, this, [this, onAction] {
            if (onAction) onAction();
            hideCurrentSnackBar();
        });
        row->addWidget(action);
    }
    m_current = frame;
    frame->show();
    Overlay::keepAboveLayers(frame);
    place();
    qApp->installEventFilter(this);
    m_timer.start(bar.durationMs);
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

void showErrorSnackBar(QWidget* context, const QString& text, int durationMs) {
    SnackBar bar;
    bar.text = text;
    bar.durationMs = durationMs;
    bar.background = AppTheme::colours().danger;
    bar.foreground = AppTheme::colours().onColour;
    showSnackBar(context, bar);
}

void showWarningSnackBar(QWidget* context, const QString& text, int durationMs) {
    SnackBar bar;
    bar.text = text;
    bar.durationMs = durationMs;
    bar.background = AppTheme::colours().warning;
    bar.foreground = AppTheme::colours().onColour;
    showSnackBar(context, bar);
}

void showSuccessSnackBar(QWidget* context, const QString& text) {
    SnackBar bar;
    bar.text = text;
    bar.background = AppTheme::colours().success;
    bar.foreground = AppTheme::colours().onColour;
    showSnackBar(context, bar);
}

#include "ui/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/icons.h"
#include "ui/plain_label.h"

namespace {
QPointer<QWidget> g_rootHost;
QPointer<ScaffoldMessenger> g_rootMessenger;
}  // namespace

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
    return QObject::eventFilter(watched, event);
}

void ScaffoldMessenger::hideCurrentSnackBar() {
    m_timer.stop();
    if (m_current) m_current->deleteLater();
    m_current = nullptr;
}

void ScaffoldMessenger::showSnackBar(const SnackBar& bar) {
    shownForTests().append(bar);
    if (!m_host) return;
    hideCurrentSnackBar();
    m_currentSpec = bar;

    auto* frame = new QFrame(m_host);
    frame->setObjectName(QStringLiteral("snackBar"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(QStringLiteral("QFrame#snackBar { background: %1; border-radius: %2px; }")
                             .arg(bar.background.name(QColor::HexArgb))
                             .arg(bar.floating ? bar.radius : 0));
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
        text->setFont(AppTheme::font(14));
        text->setStyleSheet(QStringLiteral("color: %1;").arg(bar.foreground.name()));
        column->addWidget(text);
        if (!bar.subtitle.isEmpty()) {
            auto* sub = new PlainLabel(bar.subtitle, frame);
            sub->setWordWrap(true);
            sub->setFont(AppTheme::font(13));
            sub->setStyleSheet(QStringLiteral("color: %1;").arg(bar.foreground.name()));
            column->addWidget(sub);
        }
        row->addLayout(column, 1);
    }
    if (!bar.actionLabel.isEmpty()) {
        auto* action = new QPushButton(bar.actionLabel, frame);
        action->setObjectName(QStringLiteral("snackBarActionButton"));
        action->setFlat(true);
        action->setCursor(Qt::PointingHandCursor);
        action->setStyleSheet(
            QStringLiteral(
                "QPushButton { color: %1; border: none; padding: 8px; font-weight: 600; }")
                .arg(bar.actionColor.name()));
        auto onAction = bar.onAction;
        connect(action, &QPushButton::clicked, this, [this, onAction] {
            if (onAction) onAction();
            hideCurrentSnackBar();
        });
        row->addWidget(action);
    }
    m_current = frame;
    place();
    frame->show();
    frame->raise();
    m_timer.start(bar.durationMs);
}

void ScaffoldMessenger::place() {
    if (!m_current || !m_host) return;
    const QRect area = m_host->rect();
    const QMargins m = m_currentSpec.floating ? m_currentSpec.margin : QMargins();
    const int maxWidth =
        m_currentSpec.floating ? area.width() - m.left() - m.right() : area.width();
    const int width = qMax(0, maxWidth);
    const int height = m_current->heightForWidth(width) > 0 ? m_current->heightForWidth(width)
                                                            : m_current->sizeHint().height();
    m_current->setGeometry(area.left() + m.left(), area.bottom() + 1 - m.bottom() - height, width,
                           height);
    m_current->raise();
}

void showSnackBar(QWidget* context, const SnackBar& bar) {
    if (auto* messenger = ScaffoldMessenger::of(context)) messenger->showSnackBar(bar);
}

void showErrorSnackBar(QWidget* context, const QString& text) {
    SnackBar bar;
    bar.text = text;
    bar.background = QColor(0xF4, 0x43, 0x36);  // Material red
    showSnackBar(context, bar);
}

void showSuccessSnackBar(QWidget* context, const QString& text) {
    SnackBar bar;
    bar.text = text;
    bar.background = QColor::fromRgba(AppTheme::successGreen);
    showSnackBar(context, bar);
}

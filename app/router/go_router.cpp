#include "router/go_router.h"

#include <QApplication>

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QUrl>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/icons.h"
#include "ui/styling.h"
#include "ui/widgets.h"

GoRouter::GoRouter(QList<GoRoute> routes, QString initialLocation,
                   std::function<QWidget*(const RouteState&)> errorBuilder)
    : m_routes(std::move(routes)),
      m_initialLocation(std::move(initialLocation)),
      m_errorBuilder(std::move(errorBuilder)) {}

GoRouter::~GoRouter() {
    delete m_navigator;
}

QStackedWidget* GoRouter::navigator(QWidget* host) {
    if (!m_navigator) {
        m_navigator = new QStackedWidget(host);
        m_navigator->setObjectName(QStringLiteral("navigator"));
        // The stack's own background is the page colour of the look's palette.
        m_navigator->setAutoFillBackground(true);
        m_navigator->installEventFilter(this);
        go(m_initialLocation);
    }
    return m_navigator;
}

static QString pathOf(const QString& location) {
    QString path = location;
    const auto cut = std::find_if(path.cbegin(), path.cend(), [](QChar c) {
        return c == QLatin1Char('?') || c == QLatin1Char('#');
    });
    path.truncate(cut - path.cbegin());
    return path.isEmpty() ? QStringLiteral("/") : path;
}

const GoRoute* GoRouter::match(const QString& path, QMap<QString, QString>* parameters) const {
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const GoRoute& route : m_routes) {
        const QStringList pattern = route.path.split(QLatin1Char('/'));
        if (pattern.size() != segments.size()) continue;
        QMap<QString, QString> found;
        bool ok = true;
        for (int i = 0; i < pattern.size() && ok; ++i) {
            if (pattern[i].startsWith(QLatin1Char(':'))) {
                if (segments[i].isEmpty())
                    ok = false;  // an empty segment does not match
                else
                    found.insert(pattern[i].mid(1),
                                 QUrl::fromPercentEncoding(segments[i].toUtf8()));
            } else {
                ok = pattern[i] == segments[i];
            }
        }
        if (!ok) continue;
        if (parameters) *parameters = found;
        return &route;
    }
    return nullptr;
}

void GoRouter::go(const QString& requested, const QVariant& extra) {
    navigator();
    QString location = requested;
    RouteState state;
    const GoRoute* route = nullptr;
    // Follow redirects, with a bound so a loop in the table cannot hang the application.
    for (int i = 0; i < 10; ++i) {
        state = RouteState{location, pathOf(location), {}, extra, m_navigator};
        route = match(state.path, &state.pathParameters);
        if (!route || !route->redirect) break;
        const QString target = route->redirect(state);
        if (target.isEmpty() || target == location) break;
        location = target;
    }
    QWidget* page = nullptr;
    if (route && route->builder) {
        const QScopedValueRollback<bool> styleAsTheRoute(m_stylePages, route->styled);
        page = route->builder(state);
    } else {
        page = m_errorBuilder(state);
    }

    // Going replaces the whole stack: the previous screens are discarded.
    m_openers.clear();
    while (m_navigator->count() > 0) {
        QWidget* old = m_navigator->widget(0);
        m_navigator->removeWidget(old);
        old->deleteLater();
    }
    m_navigator->addWidget(page);
    m_navigator->setCurrentWidget(page);
    // Focus given to the page stack (the window coming to the front) goes to the page, and
    // from there to the field the page names as its first.
    m_navigator->setFocusProxy(page);
    focusreturn::startOn(page);
    m_location = location;
    Q_EMIT locationChanged(m_location);
}

void GoRouter::push(QWidget* page) {
    navigator();
    m_openers.insert(page, focusreturn::current(m_navigator));
    m_navigator->addWidget(page);
    m_navigator->setCurrentWidget(page);
    m_navigator->setFocusProxy(page);
    focusreturn::startOn(page);
}

bool GoRouter::canPop() const {
    return m_navigator && m_navigator->count() > 1;
}

void GoRouter::pop() {
    if (!canPop()) return;
    QWidget* top = m_navigator->widget(m_navigator->count() - 1);
    const focusreturn::Mark opener = m_openers.take(top);
    // The keyboard goes straight back to the control that opened the page, not through the
    // control the stack or the window's chain would hand it to as the page goes.
    if (QWidget* had = QApplication::focusWidget(); had && top->isAncestorOf(had))
        had->clearFocus();
    m_navigator->setCurrentIndex(m_navigator->count() - 2);
    m_navigator->removeWidget(top);
    top->deleteLater();
    m_navigator->setFocusProxy(m_navigator->currentWidget());
    if (!focusreturn::restore(opener)) focusreturn::startOn(m_navigator->currentWidget());
}

void GoRouter::pop(QWidget* page) {
    if (page && currentPage() == page) pop();
}

bool GoRouter::eventFilter(QObject* watched, QEvent* event) {
    // A page made on the stack gets the look as it is made: the stack hears of its new child
    // while the child is still being constructed, before it builds anything of its own, so
    // its widgets are styled once. A page built elsewhere gets it as it moves here.
    // Only the stack is watched. It is not compared with `watched`: the stack's events also
    // come while it is being destroyed, when it is no longer a QStackedWidget.
    if (event->type() == QEvent::ChildAdded && m_stylePages) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) styling::apply(static_cast<QWidget*>(child));
    }
    return QObject::eventFilter(watched, event);
}

QWidget* GoRouter::currentPage() const {
    return m_navigator ? m_navigator->currentWidget() : nullptr;
}

ErrorPage::ErrorPage(QString path, QWidget* parent) : QWidget(parent), m_path(std::move(path)) {
    setObjectName(QStringLiteral("errorPage"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(icons::label(QStringLiteral("error_outline"), 64, &ColourRoles::danger, this),
                      0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("pageNotFoundLabel"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setFont(AppTheme::font(14));
    column->addWidget(m_text);
    column->addSpacing(16);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("goToHomeButton"));
    m_button->setProperty("raised", true);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_button, &QPushButton::clicked, this, &ErrorPage::homeRequested);
    retranslate();
}

void ErrorPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void ErrorPage::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    m_text->setText(l10n->pageNotFound(m_path));
    m_button->setText(l10n->goToHome());
}

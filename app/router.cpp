#include "router.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QUrl>
#include <QVBoxLayout>

#include "core/services/stored_sign_in.h"
#include "core/theme/app_theme.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/auth/presentation/screens/otp_screen.h"
#include "features/auth/presentation/screens/phone_login_screen.h"
#include "features/auth/presentation/screens/register_screen.h"
#include "features/customer/presentation/screens/menu_screen.h"
#include "features/editor/presentation/screens/editor_home_screen.h"
#include "features/kitchen/presentation/screens/kitchen_home_screen.h"
#include "features/waiter/presentation/screens/waiter_home_screen.h"
#include "l10n/app_localizations.h"
#include "scanner_module.h"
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
    page->setFocus();
    m_location = location;
    Q_EMIT locationChanged(m_location);
}

void GoRouter::push(QWidget* page) {
    navigator();
    m_navigator->addWidget(page);
    m_navigator->setCurrentWidget(page);
    m_navigator->setFocusProxy(page);
    page->setFocus();
}

bool GoRouter::canPop() const {
    return m_navigator && m_navigator->count() > 1;
}

void GoRouter::pop() {
    if (!canPop()) return;
    QWidget* top = m_navigator->widget(m_navigator->count() - 1);
    m_navigator->removeWidget(top);
    top->deleteLater();
    m_navigator->setCurrentIndex(m_navigator->count() - 1);
    m_navigator->setFocusProxy(m_navigator->currentWidget());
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
    column->addWidget(
        icons::label(QStringLiteral("error_outline"), 64, AppTheme::colours().danger, this), 0,
        Qt::AlignHCenter);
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
    connect(m_button, &QPushButton::clicked, this,
            [] { AppRouter::router()->go(QStringLiteral("/")); });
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

namespace {
GoRouter* g_router = nullptr;

// The builder of a route whose screen takes nothing but its parent.
template <class Screen>
QWidget* buildInStack(const RouteState& state) {
    return new Screen(state.parent);
}

QList<GoRoute> appRoutes() {
    QList<GoRoute> routes;
    routes.append({QStringLiteral("/login"), QStringLiteral("login"), nullptr,
                   [](const RouteState&) { return QStringLiteral("/phone-login"); }});
    routes.append({QStringLiteral("/register"), QStringLiteral("register"),
                   &buildInStack<RegisterScreen>, nullptr});
    routes.append({QStringLiteral("/phone-login"), QStringLiteral("phone-login"),
                   &buildInStack<PhoneLoginScreen>, nullptr});
    routes.append(
        {QStringLiteral("/otp"), QStringLiteral("otp"),
         [](const RouteState& state) -> QWidget* {
             // The phone comes with the navigation as {"phone": <text>}; without it the
             // screen verifies an empty number.
             const QVariantMap extra = state.extra.toMap();
             Q_ASSERT_X(!state.extra.isValid() || state.extra.canConvert<QVariantMap>(), "/otp",
                        "the extra value must be a map");
             Q_ASSERT_X(!extra.contains(QStringLiteral("phone")) ||
                            extra.value(QStringLiteral("phone")).typeId() == QMetaType::QString,
                        "/otp", "the phone must be a text");
             return new OtpScreen(extra.value(QStringLiteral("phone")).toString(), state.parent);
         },
         nullptr});
    routes.append({QStringLiteral("/"), QStringLiteral("scanner"),
                   [](const RouteState& state) -> QWidget* {
                       if (QWidget* scanner = scanner_module::createScreen(state.parent))
                           return scanner;
                       return new ErrorPage(state.path, state.parent);
                   },
                   nullptr});
    routes.append({QStringLiteral("/menu/:qrCode"), QStringLiteral("menu"),
                   [](const RouteState& state) -> QWidget* {
                       return new MenuScreen(state.pathParameters.value(QStringLiteral("qrCode")),
                                             state.parent);
                   },
                   nullptr});
    routes.append({QStringLiteral("/admin"), QStringLiteral("admin"),
                   &buildInStack<AdminHomeScreen>, nullptr});
    routes.append({QStringLiteral("/waiter"), QStringLiteral("waiter"),
                   &buildInStack<WaiterHomeScreen>, nullptr});
    routes.append({QStringLiteral("/kitchen"), QStringLiteral("kitchen"),
                   &buildInStack<KitchenHomeScreen>, nullptr, /*styled=*/false});
    routes.append({QStringLiteral("/editor"), QStringLiteral("editor"),
                   &buildInStack<EditorHomeScreen>, nullptr});
    // Screens join the table as they are built; until then their paths show the error page.
    return routes;
}

// Signing out anywhere leads to the sign-in screen of this table.
const bool g_signInShowerInstalled = [] {
    setSignInScreenShower([] { AppRouter::router()->go(QStringLiteral("/phone-login")); });
    return true;
}();

}  // namespace

GoRouter* AppRouter::router() {
    if (!g_router)
        g_router = new GoRouter(
            appRoutes(), QStringLiteral("/phone-login"),
            [](const RouteState& state) { return new ErrorPage(state.path, state.parent); });
    return g_router;
}

void AppRouter::resetForTests() {
    delete g_router;
    g_router = nullptr;
}

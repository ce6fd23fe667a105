#include "router/app_router.h"

#include <QUrl>

#include "core/services/stored_sign_in.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "features/auth/presentation/screens/otp_screen.h"
#include "features/auth/presentation/screens/phone_login_screen.h"
#include "features/auth/presentation/screens/register_screen.h"
#include "features/customer/presentation/screens/menu_screen.h"
#include "features/editor/presentation/screens/editor_home_screen.h"
#include "features/kitchen/presentation/screens/kitchen_home_screen.h"
#include "features/waiter/presentation/screens/waiter_home_screen.h"
#include "scanner/scanner_module.h"
#include "ui/overlay.h"
#include "ui/settings_page.h"
#include "ui/snack_bar.h"

namespace {
GoRouter* g_router = nullptr;

// The error page, whose button goes to the start.
QWidget* errorPage(const RouteState& state) {
    auto* page = new ErrorPage(state.path, state.parent);
    QObject::connect(page, &ErrorPage::homeRequested, page,
                     [] { AppRouter::router()->go(QStringLiteral("/")); });
    return page;
}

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
                   [](const RouteState& state) -> QWidget* {
                       auto* screen = new PhoneLoginScreen(state.parent);
                       // {"signInEnded": true}: the backend ended the session.
                       if (state.extra.toMap().value(QStringLiteral("signInEnded")).toBool())
                           screen->showSignInEnded();
                       return screen;
                   },
                   nullptr});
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
                       return errorPage(state);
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

// Screens without a session: signing in, and the guest's.
bool isSessionless(const QString& path) {
    return path == QLatin1String("/phone-login") || path == QLatin1String("/otp") ||
           path == QLatin1String("/register") || path == QLatin1String("/login") ||
           path == QLatin1String("/") || path.startsWith(QLatin1String("/menu/"));
}

// What a message to copy carries (a new account's password) is the ended session's: it does
// not stay on the sign-in screen.
void forgetSessionMessages() {
    if (ScaffoldMessenger* messenger = ScaffoldMessenger::rootMessenger())
        messenger->clearSnackBarsToCopy();
}

// Signing out anywhere leads to the sign-in screen of this table; so does a session the
// backend ended, closing every sheet and dialog on the way.
const bool g_signInShowerInstalled = [] {
    setSignInScreenShower([] {
        forgetSessionMessages();
        AppRouter::router()->go(QStringLiteral("/phone-login"));
    });
    setRefusedSignInHandler([] {
        GoRouter* router = AppRouter::router();
        // Later, from the event loop: the refused call reports its failure first, on a screen
        // that is still there, and the calls refused together end the session once. Queued
        // on the router, so a table replaced meanwhile drops it.
        static const char* const kEnding = "endingRefusedSession";
        if (router->property(kEnding).toBool()) return;
        router->setProperty(kEnding, true);
        QMetaObject::invokeMethod(
            router,
            [router] {
                router->setProperty(kEnding, false);
                // Nothing shown yet, or nobody signed in on what is shown.
                const QString path = QUrl(router->location()).path();
                if (path.isEmpty() || isSessionless(path)) return;
                QStackedWidget* pages = router->navigator();
                while (Overlay* layer = Overlay::top(pages)) layer->close();
                forgetSessionMessages();
                router->go(QStringLiteral("/phone-login"),
                           QVariantMap{{QStringLiteral("signInEnded"), true}});
            },
            Qt::QueuedConnection);
    });
    return true;
}();
}  // namespace

GoRouter* AppRouter::router() {
    if (!g_router) g_router = new GoRouter(appRoutes(), QStringLiteral("/phone-login"), &errorPage);
    return g_router;
}

void AppRouter::resetForTests() {
    delete g_router;
    g_router = nullptr;
}

void pushSettingsPage(SettingsPage* page) {
    QObject::connect(page, &SettingsPage::closeRequested, page,
                     [page] { AppRouter::router()->pop(page); });
    AppRouter::router()->push(page);
}

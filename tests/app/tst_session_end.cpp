// A session the backend ended (a 401 to a signed-in request): whatever is open, the program
// shows the sign-in screen, saying why, and nothing keeps asking the backend in the
// background.

#include <QtTest>

#include <functional>

#include <QLabel>

#include "app_fixture.h"
#include "await.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "features/admin/app_settings/presentation/theme_settings_screen.h"
#include "features/auth/presentation/screens/phone_login_screen.h"
#include "features/kitchen/presentation/screens/kitchen_home_screen.h"
#include "router/app_router.h"
#include "ui/overlay.h"
#include "ui/widgets.h"

using namespace std::chrono_literals;

namespace {

const QString kEnded = QStringLiteral("Oturumunuz sona erdi; lütfen yeniden giriş yapın");

using Step = std::function<void(AppFixture&)>;

Step nothing() {
    return [](AppFixture&) {};
}

Step route(const QString& location) {
    return [location](AppFixture& f) { f.go(location); };
}

// Waits until the backend answered `path` for the signed-in screen.
Step loaded(const QString& location, const QString& path) {
    return [location, path](AppFixture& f) {
        f.go(location);
        QTRY_VERIFY(!f.server.requests("GET", path).isEmpty() &&
                    f.server.requests("GET", path).last().status == 200);
    };
}

// The text the sign-in screen shows in its error box, empty when it is not shown.
QString signInNotice(AppFixture& f) {
    auto* screen = qobject_cast<PhoneLoginScreen*>(AppRouter::router()->currentPage());
    if (!screen) return {};
    auto* box = screen->findChild<ErrorBox*>();
    return box && box->isVisible() ? box->message() : QString();
}

}  // namespace

Q_DECLARE_METATYPE(Step)

class TestSessionEnd : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<AppFixture>(); }
    void cleanup() {
        f.reset();
        KitchenHomeScreen::resetDefaultTiming();
    }

    // The session ends while (`before`) or as (`open`) a screen loads; its request is refused
    // because the backend no longer knows the token.
    void refusedSignInLeadsToTheSignInScreen_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<Step>("before");
        QTest::addColumn<Step>("open");

        QTest::newRow("admin's home") << "admin" << nothing() << route(QStringLiteral("/admin"));
        QTest::newRow("editor's home") << "editor" << nothing() << route(QStringLiteral("/editor"));
        QTest::newRow("waiter's home") << "waiter" << nothing() << route(QStringLiteral("/waiter"));
        QTest::newRow("kitchen's board")
            << "kitchen" << nothing() << route(QStringLiteral("/kitchen"));
        QTest::newRow("theme settings above the admin's home")
            << "admin" << loaded(QStringLiteral("/admin"), QStringLiteral("/tables"))
            << Step([](AppFixture&) { AppRouter::router()->push(new ThemeSettingsScreen); });
    }
    void refusedSignInLeadsToTheSignInScreen() {
        QFETCH(QString, role);
        QFETCH(Step, before);
        QFETCH(Step, open);

        const QString token = f->signIn(role);
        f->root();
        before(*f);
        if (QTest::currentTestFailed()) return;
        f->server.store().revokeToken(token);
        open(*f);

        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
        QTRY_COMPARE(signInNotice(*f), kEnded);
        QVERIFY(!f->secureStore.values.contains(QStringLiteral("auth_token")));
        // The pages of the session are gone, not merely covered.
        QCOMPARE(AppRouter::router()->navigator()->count(), 1);
    }

    // Refused while a sheet is open over the page: the sheet goes too, and the sign-in screen
    // takes the keyboard.
    void refusedSignInClosesOpenLayers() {
        const QString token = f->signIn(QStringLiteral("admin"));
        f->root();
        loaded(QStringLiteral("/admin"), QStringLiteral("/tables"))(*f);
        QWidget* window = AppRouter::router()->navigator()->window();
        auto* layer = new Overlay(window, QColor(0, 0, 0, 80));
        layer->show();
        QCOMPARE(Overlay::top(window), layer);

        f->server.store().revokeToken(token);
        try {
            testing::await(getIt.get<ApiClient>()->get(QStringLiteral("/users")));
            QFAIL("the refused request succeeded");
        } catch (const ApiException& e) {
            QCOMPARE(e.response()->statusCode, 401);
        }
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
        QTRY_VERIFY(!Overlay::top(window));
        QCOMPARE(signInNotice(*f), kEnded);
    }

    // The board refreshes by itself; once its session ended it stops asking.
    void kitchenBoardStopsRefreshing() {
        KitchenTiming timing = KitchenTiming::standard();
        timing.refreshPeriod = 150ms;
        KitchenHomeScreen::setDefaultTiming(timing);
        const QString token = f->signIn(QStringLiteral("kitchen"));
        f->root();
        QPointer<KitchenHomeScreen> board =
            qobject_cast<KitchenHomeScreen*>(f->go(QStringLiteral("/kitchen")));
        QVERIFY(board);
        // It refreshes while the session lasts.
        QTRY_VERIFY(f->server.requests("GET", "/orders").size() >= 2);

        f->server.store().revokeToken(token);
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
        QTRY_VERIFY(!board);
        const qsizetype asked = f->server.requests("GET", "/orders").size();
        QTest::qWait(600);
        QCOMPARE(f->server.requests("GET", "/orders").size(), asked);
        QCOMPARE(signInNotice(*f), kEnded);
    }

    // Several requests refused together lead to one sign-in screen, and a refusal that comes
    // while someone signs in leaves what they typed alone.
    void refusalsTogetherEndTheSessionOnce() {
        const QString token = f->signIn(QStringLiteral("admin"));
        f->root();
        loaded(QStringLiteral("/admin"), QStringLiteral("/tables"))(*f);
        f->server.store().revokeToken(token);
        int shown = 0;
        connect(AppRouter::router(), &GoRouter::locationChanged, this, [&](const QString& at) {
            if (at == QLatin1String("/phone-login")) ++shown;
        });
        const auto api = getIt.get<ApiClient>();
        auto first = api->get(QStringLiteral("/users"));
        auto second = api->get(QStringLiteral("/tables"));
        for (auto* call : {&first, &second}) {
            try {
                testing::await(std::move(*call));
            } catch (const ApiException&) {
            }
        }
        QTRY_COMPARE(f->location(), QStringLiteral("/phone-login"));
        QTest::qWait(100);
        QCOMPARE(shown, 1);

        // Someone types on the sign-in screen while a late refusal of the old session lands.
        auto* screen = qobject_cast<PhoneLoginScreen*>(AppRouter::router()->currentPage());
        QVERIFY(screen);
        const QString stale = f->server.store().issueToken(1);
        f->secureStore.values.insert(QStringLiteral("auth_token"), stale);
        f->server.store().revokeToken(stale);
        try {
            testing::await(api->get(QStringLiteral("/users")));
        } catch (const ApiException&) {
        }
        QTest::qWait(100);
        QCOMPARE(AppRouter::router()->currentPage(), screen);
        QCOMPARE(shown, 1);
    }
};

QTEST_MAIN(TestSessionEnd)
#include "tst_session_end.moc"

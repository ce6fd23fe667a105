/*
 * Builds a complete application around a local backend, an in-memory secure store and a local cash
 * register, and takes it down again. The constructor starts the servers and stores their addresses
 * before it sets up the services; the window itself is only created by the first root() or go(). A
 * test that needs a signed-in user calls signIn() before that, so the token is already in the
 * store when the window appears.
 */
#include "app_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "await.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/storage/preferences.h"
#include "main.h"
#include "router/app_router.h"
#include "ui/localization_scope.h"
#include "ui/snack_bar.h"

// secureStore refers to the object m_secureStore owns, so m_secureStore has to stay declared first
// in the class.
AppFixture::AppFixture(const QString& language)
    : m_secureStore(secure_storage::installMemorySecureStorage()), secureStore(*m_secureStore) {
    const quint16 port = server.start();
    Q_ASSERT(port != 0);
    qputenv("DAVAVI_API_BASE_URL", server.baseUrl().toUtf8());
    QFile::remove(SharedPreferences::filePath());
    SharedPreferences::resetForTests();
    if (!QCoro::waitFor(
            SharedPreferences::instanceNow()->setString(QStringLiteral("app_locale"), language)))
        qFatal("the fixture could not store the app's language");
    // Called outside the assertion because Q_ASSERT does not evaluate its condition in release
    // builds. It also has to come before port() is read below.
    const bool registerListens = cashRegister.listen();
    Q_ASSERT(registerListens);
    Q_UNUSED(registerListens);
    if (!QCoro::waitFor(SharedPreferences::instanceNow()->setString(
            QStringLiteral("fiscal_config"),
            QStringLiteral("127.0.0.1|%1|10|true|2").arg(cashRegister.port()))))
        qFatal("the fixture could not store the cash register's address");
    getIt.reset();
    AppRouter::resetForTests();
    ScaffoldMessenger::shownForTests().clear();
    ScaffoldMessenger::recordForTests(true);
    testing::await(setupDependencies());
    LocalizationScope::setLocale(language);
}

AppFixture::~AppFixture() {
    // The window goes first, while the router and the services its widgets may use still exist.
    // Deleting is harmless when root() was never called.
    delete m_root;
    AppRouter::resetForTests();
    getIt.reset();
    ScaffoldMessenger::setRootHost(nullptr);
}

QString AppFixture::signIn(const QString& role) {
    const auto& users = server.store().collection("users");
    for (const auto& user : users) {
        // The first account with the role wins; an unknown role returns an empty string and leaves
        // the store untouched.
        if (user.value("role", std::string()) == role.toStdString()) {
            const QString token = server.store().issueToken(user["id"].get<qint64>());
            secureStore.values.insert(QStringLiteral("auth_token"), token);
            return token;
        }
    }
    return {};
}

DAVaviApp* AppFixture::root() {
    if (!m_root) {
        m_root = new DAVaviApp;
        m_root->resize(1280, 720);
        m_root->show();
        if (!QTest::qWaitForWindowExposed(m_root)) qWarning("the app's window was not exposed");
    }
    return m_root;
}

QWidget* AppFixture::go(const QString& location) {
    // Makes sure the window exists before the router is told to navigate.
    root();
    AppRouter::router()->go(location);
    QCoreApplication::processEvents();
    return AppRouter::router()->currentPage();
}

QString AppFixture::location() const {
    return AppRouter::router()->location();
}

void AppFixture::screenshot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("DAVAVI_SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget) return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    widget->window()->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void AppFixture::releaseHeldAnswers() {
    server.releaseHeldAnswers();
    try {
        // This request is sent after the release, so waiting for its end gives the event loop time
        // to deliver the earlier answers. A failure or time-out is swallowed as well.
        testing::await(getIt.get<ApiClient>()->get(QStringLiteral("/menu/masa-1")));
    } catch (...) {
        // Only the round trip counts, not its answer.
    }
}

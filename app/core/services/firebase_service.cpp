/*
 * Starts the push service over a messenger channel, fetches the device token and posts it to the
 * backend. One shared instance holds the started flag and the token. initialize() has to succeed
 * before a token can be fetched; saveFcmTokenAfterLogin() fetches one only when none is held, then
 * sends it. A failed start or fetch ends as a log line, while the permission calls let their
 * failures reach the caller.
 */
#include "core/services/firebase_service.h"

#include <engine/messenger.h>

#include <stdexcept>

#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/services/debug_log.h"
#include "core/services/firebase_options.h"

namespace {
const QString kChannel = QStringLiteral("davavi/push_core");

// Starts the push service's app on the core plug-in with the platform's options.
QCoro::Task<void> initializeApp(QVariantMap options) {
    co_await engine::Messenger::instance().invokeMethod(kChannel, QStringLiteral("initializeApp"),
                                                        options);
}
}  // namespace

FirebaseService& FirebaseService::_instance() {
    static FirebaseService instance;
    return instance;
}

QCoro::Task<void> FirebaseService::initialize() {
    // The flag is set only after a successful start, so a failed one can be tried again by calling
    // this once more.
    if (m_initialized) co_return;
    QString failure;
    const std::optional<QVariantMap> options = DefaultFirebaseOptions::currentPlatform(&failure);
    if (!options) {
        debugPrint(QStringLiteral("❌ Firebase initialization error: ") + failure);
        co_return;
    }
    try {
        co_await initializeApp(*options);
        m_initialized = true;
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("❌ Firebase initialization error: ") + describeFailure(e));
    }
}

QCoro::Task<void> FirebaseService::saveFcmTokenAfterLogin() {
    if (!m_fcmToken) co_await _updateFcmToken();
    // The fetch logs its failure and returns normally, so the token itself has to be tested again.
    if (!m_fcmToken) co_return;
    co_await _sendTokenToServer(*m_fcmToken);
}

QCoro::Task<void> FirebaseService::_updateFcmToken() {
    try {
        // Thrown into the catch below, so a service that was not started is logged like a failed
        // fetch.
        if (!m_initialized)
            throw std::runtime_error("[core/no-app] No Firebase App '[DEFAULT]' has been created");
        const QVariant token = co_await engine::Messenger::instance().invokeMethod(
            kChannel, QStringLiteral("getToken"));
        // An invalid QVariant is an answer without a token; the one held before stays.
        if (token.isValid()) m_fcmToken = token.toString();
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("⚠️ FCM token not available: ") + describeFailure(e));
    }
}

QCoro::Task<QString> FirebaseService::notificationPermission() {
    const QVariant status = co_await engine::Messenger::instance().invokeMethod(
        kChannel, QStringLiteral("getNotificationSettings"));
    co_return status.toString();
}

QCoro::Task<void> FirebaseService::requestPermission() {
    co_await engine::Messenger::instance().invokeMethod(kChannel,
                                                        QStringLiteral("requestPermission"));
}

QCoro::Task<void> FirebaseService::_sendTokenToServer(QString token) {
    Json body = Json::object();
    body["fcm_token"] = token.toStdString();
    // The shared pointer keeps the client alive while the request is suspended.
    const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
    const QString path = QStringLiteral("/fcm-token");
    const ChangeOutcome outcome = co_await api->post(path, body);
    // The token is sent again on the next sign-in, and sending it twice stores it once: no
    // end asks for more than a line in the log.
    const auto failed = [](const auto& end) {
        debugPrint(QStringLiteral("❌ Failed to send FCM token: ") + end.description());
    };
    outcome.match(
        [](const ApiResponse&) { debugPrint(QStringLiteral("✅ FCM token sent to server")); },
        failed, failed);
}

QCoro::Task<void> _firebaseMessagingBackgroundHandler(QVariantMap message) {
    Q_UNUSED(message);
    QString failure;
    const std::optional<QVariantMap> options = DefaultFirebaseOptions::currentPlatform(&failure);
    // Unlike initialize(), this hands the failure to whoever awaits it, and it leaves the
    // service's started flag alone.
    if (!options) throw std::runtime_error(failure.toStdString());
    co_await initializeApp(*options);
}

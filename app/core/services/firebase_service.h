#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

// Push messaging: started at application start, its device token sent after a staff sign-in.
// On the desktop the start fails and every step only logs.
class FirebaseService {
public:
    static FirebaseService& _instance();

    QCoro::Task<void> initialize();
    QCoro::Task<void> saveFcmTokenAfterLogin();
    const std::optional<QString>& fcmToken() const { return m_fcmToken; }

    // The device's permission to show notifications, as the push service words it. Fails
    // where there is no push messaging (the desktop).
    QCoro::Task<QString> notificationPermission();
    // Asks the user for that permission; fails where there is no push messaging.
    QCoro::Task<void> requestPermission();

    // Tests give the service the token a device would have fetched.
    void setFcmTokenForTests(std::optional<QString> token) { m_fcmToken = std::move(token); }

    QCoro::Task<void> _updateFcmToken();
    QCoro::Task<void> _sendTokenToServer(QString token);

private:
    FirebaseService() = default;
    bool m_initialized = false;
    std::optional<QString> m_fcmToken;
};

// Handler for push messages arriving while the application is in the background. Named by
// the design; nothing calls it yet.
QCoro::Task<void> _firebaseMessagingBackgroundHandler(QVariantMap message);

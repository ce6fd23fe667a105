/*
 * Keeps three notification switches in the local preferences and sends them to the backend
 * together. Each public setter passes its key to set(), which stores the value and then calls
 * _syncToBackend(); that reads all three back through the getters and puts them in one request.
 * init() has to finish first, because it fetches the store that both reading and writing depend
 * on.
 */
#include "core/services/notification_preferences_service.h"

#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/services/debug_log.h"
#include "core/storage/preferences.h"

namespace {
constexpr const char* kOrder = "notification_order_enabled";
constexpr const char* kSound = "notification_sound_enabled";
constexpr const char* kBadge = "notification_badge_enabled";
}  // namespace

QCoro::Task<void> NotificationPreferencesService::init() {
    _prefs = co_await SharedPreferences::getInstance();
}

// A switch that was never stored counts as on, and so does every switch while init() has not yet
// supplied the store.
bool NotificationPreferencesService::read(const char* key) const {
    if (!_prefs) return true;
    return _prefs->getBool(QString::fromLatin1(key)).value_or(true);
}

bool NotificationPreferencesService::orderNotificationsEnabled() const {
    return read(kOrder);
}
bool NotificationPreferencesService::soundEnabled() const {
    return read(kSound);
}
bool NotificationPreferencesService::badgeEnabled() const {
    return read(kBadge);
}

// The write must come before the sync, because the request body is read back from the store and
// would otherwise carry the old value.
QCoro::Task<void> NotificationPreferencesService::set(const char* key, bool value) {
    if (_prefs) co_await _prefs->setBool(QString::fromLatin1(key), value);
    co_await _syncToBackend();
}

QCoro::Task<void> NotificationPreferencesService::setOrderNotificationsEnabled(bool value) {
    co_await set(kOrder, value);
}
QCoro::Task<void> NotificationPreferencesService::setSoundEnabled(bool value) {
    co_await set(kSound, value);
}
QCoro::Task<void> NotificationPreferencesService::setBadgeEnabled(bool value) {
    co_await set(kBadge, value);
}

QCoro::Task<void> NotificationPreferencesService::_syncToBackend() {
    auto api = getIt.get<ApiClient>();
    // Turning off only the sound, with the others never touched, sends order_notifications true,
    // sound_enabled false and badge_enabled true.
    Json body = Json::object();
    body["order_notifications"] = orderNotificationsEnabled();
    body["sound_enabled"] = soundEnabled();
    body["badge_enabled"] = badgeEnabled();
    const QString path = QStringLiteral("/notification-settings");
    const ChangeOutcome outcome = co_await api->put(path, body);
    // The choices are kept on the device either way, and the whole set is sent with the next
    // change: a lost answer needs no check, as sending the same set again changes nothing.
    outcome.match(
        [](const ApiResponse&) {
            debugPrint(QStringLiteral("✅ Notification settings synced to backend"));
        },
        [](const auto& refusal) {
            debugPrint(QStringLiteral("⚠️ Failed to sync notification settings: ") +
                       refusal.description());
        },
        [](const auto& uncertain) {
            debugPrint(QStringLiteral("⚠️ Notification settings may not have been synced: ") +
                       uncertain.detail());
        });
}

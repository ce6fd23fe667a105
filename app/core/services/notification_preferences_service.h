#pragma once

#include <QCoroTask>
#include <QString>

class SharedPreferences;

// Three on/off preferences of this device, kept locally and copied to the backend after
// every change.
class NotificationPreferencesService {
public:
    QCoro::Task<void> init();

    bool orderNotificationsEnabled() const;
    bool soundEnabled() const;
    bool badgeEnabled() const;

    QCoro::Task<void> setOrderNotificationsEnabled(bool value);
    QCoro::Task<void> setSoundEnabled(bool value);
    QCoro::Task<void> setBadgeEnabled(bool value);

    QCoro::Task<void> _syncToBackend();

private:
    bool read(const char* key) const;
    QCoro::Task<void> set(const char* key, bool value);

    SharedPreferences* _prefs = nullptr;
};

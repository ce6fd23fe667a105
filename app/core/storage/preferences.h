#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

// The persistent key-value store of the user's choices (texts and booleans). On Linux it is
// $XDG_CONFIG_HOME/davavi/app.ini, on Windows %APPDATA%\davavi\app.ini.
class SharedPreferences {
public:
    // Opens the store once per process and hands out the same instance afterwards. A store
    // that cannot be opened is logged once and replaced by an empty in-memory one, so the
    // application starts with its defaults.
    static QCoro::Task<SharedPreferences*> getInstance();
    static SharedPreferences* instanceNow();

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    bool containsKey(const QString& key) const;

    QCoro::Task<bool> setString(const QString& key, const QString& value);
    QCoro::Task<bool> setBool(const QString& key, bool value);
    QCoro::Task<bool> remove(const QString& key);

    // Where the store lives on this machine.
    static QString filePath();

    // Tests: forget the open instance so the next getInstance reads the file again.
    static void resetForTests();

    ~SharedPreferences();

private:
    SharedPreferences();
    bool write(const QString& key, const QVariant& value);

    std::unique_ptr<QSettings> m_settings;  // null when the file could not be used
    QVariantMap m_memory;                   // used instead of the file in that case
};

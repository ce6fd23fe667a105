/*
 * Stores texts and booleans in an ini file, or in a map in memory when the file cannot be used.
 * The constructor makes that choice once: a null m_settings sends every later read and write to
 * the map. All setters and remove() go through write(), which syncs the file after each change,
 * and one instance serves the whole process.
 */
#include "core/storage/preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcPreferences, "davavi.preferences")

namespace {
std::unique_ptr<SharedPreferences>& holder() {
    static std::unique_ptr<SharedPreferences> instance;
    return instance;
}
}  // namespace

SharedPreferences::SharedPreferences() {
    auto settings = std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
    QFileInfo info(settings->fileName());
    // The folder is created first because a file that does not exist yet is judged by whether its
    // folder is writable.
    QDir().mkpath(info.absolutePath());
    const bool readable = !info.exists() || info.isReadable();
    const bool writable =
        info.exists() ? info.isWritable() : QFileInfo(info.absolutePath()).isWritable();
    if (settings->status() != QSettings::NoError || info.isDir() || !readable || !writable) {
        qCWarning(lcPreferences).noquote()
            << "❌ Preferences store" << settings->fileName()
            << "could not be opened; starting with the defaults and keeping changes in memory";
        return;
    }
    m_settings = std::move(settings);
}

SharedPreferences::~SharedPreferences() = default;

QString SharedPreferences::filePath() {
    // This object is built only to learn the path QSettings would choose; nothing is read from or
    // written to it.
    const QSettings probe(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("davavi"),
                          QStringLiteral("app"));
    return probe.fileName();
}

QCoro::Task<SharedPreferences*> SharedPreferences::getInstance() {
    co_return instanceNow();
}

SharedPreferences* SharedPreferences::instanceNow() {
    auto& instance = holder();
    // The constructor is private, so std::make_unique could not call it.
    if (!instance) instance.reset(new SharedPreferences());
    return instance.get();
}

void SharedPreferences::resetForTests() {
    // Destroys the instance, so pointers handed out earlier must not be used afterwards.
    holder().reset();
}

std::optional<QString> SharedPreferences::getString(const QString& key) const {
    const QVariant v = m_settings ? m_settings->value(key) : m_memory.value(key);
    // A value held as a boolean is not offered as text, and a missing key differs from a stored
    // empty text.
    if (!v.isValid() || v.typeId() == QMetaType::Bool) return std::nullopt;
    return v.toString();
}

std::optional<bool> SharedPreferences::getBool(const QString& key) const {
    const QVariant v = m_settings ? m_settings->value(key) : m_memory.value(key);
    if (!v.isValid()) return std::nullopt;
    // QSettings gives booleans back from the ini file as the texts "true" and "false".
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    const QString s = v.toString();
    if (s == QLatin1String("true")) return true;
    if (s == QLatin1String("false")) return false;
    return std::nullopt;
}

bool SharedPreferences::containsKey(const QString& key) const {
    return m_settings ? m_settings->contains(key) : m_memory.contains(key);
}

// An invalid value means removal, which is how remove() uses it. In memory mode the result is true
// although nothing outlasts the process.
bool SharedPreferences::write(const QString& key, const QVariant& value) {
    if (!m_settings) {
        if (value.isValid())
            m_memory.insert(key, value);
        else
            m_memory.remove(key);
        return true;
    }
    if (value.isValid())
        m_settings->setValue(key, value);
    else
        m_settings->remove(key);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QCoro::Task<bool> SharedPreferences::setString(const QString& key, const QString& value) {
    co_return write(key, value);
}

QCoro::Task<bool> SharedPreferences::setBool(const QString& key, bool value) {
    co_return write(key, value);
}

QCoro::Task<bool> SharedPreferences::remove(const QString& key) {
    co_return write(key, QVariant());
}

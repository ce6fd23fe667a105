/*
 * Picks, stores and announces the language of the user interface. At start a stored code wins;
 * without one the device's locale is matched against the supported languages, with Turkish as the
 * fallback. Later changes go through setLocale(), which updates the value in memory, calls the
 * listeners and then writes the code to the preferences. Languages are compared by canonical code,
 * so two spellings of one language count as equal.
 */
#include "core/services/locale_service.h"

#include <QLocale>

#include "core/storage/preferences.h"
#include "l10n/app_localizations.h"

namespace {
const QString kKey = QStringLiteral("app_locale");

// Accepts both separators and drops an encoding suffix: "en_US.UTF-8" gives en and US, while
// "zh-Hans-CN" skips the four-letter part and gives zh and CN. Empty text leaves both fields
// empty.
AppLocale parse(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char('-'), QLatin1Char('_'));
    const int dot = s.indexOf(QLatin1Char('.'));  // "en_US.UTF-8"
    if (dot >= 0) s.truncate(dot);
    const QStringList parts = s.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    AppLocale locale;
    if (!parts.isEmpty()) locale.languageCode = parts.first();
    for (int i = 1; i < parts.size(); ++i) {
        // A script subtag has four letters; the country is the first two-letter or
        // three-digit part after the language.
        if (parts[i].size() == 2 || (parts[i].size() == 3 && parts[i][0].isDigit())) {
            locale.countryCode = parts[i];
            break;
        }
    }
    return locale;
}
}  // namespace

QString AppLocale::toString() const {
    return countryCode.isEmpty() ? languageCode : languageCode + QLatin1Char('_') + countryCode;
}

LocaleService::LocaleService(DeviceLocale deviceLocale)
    : m_deviceLocale(deviceLocale ? std::move(deviceLocale)
                                  : DeviceLocale(&LocaleService::systemLocale)) {}

QString LocaleService::systemLocale() {
    // uiLanguages keeps the code the system reports; QLocale::name() would rename some.
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QLocale::system().name() : languages.first();
}

QCoro::Task<void> LocaleService::initialize() {
    if (m_initialized) co_return;
    SharedPreferences* prefs = co_await SharedPreferences::getInstance();
    if (const auto stored = prefs->getString(kKey))
        m_locale = AppLocale{*stored, QString()};
    else
        m_locale = _findBestLocale(m_deviceLocale());
    // Set before the listeners run, so one that asks isInitialized() gets true.
    m_initialized = true;
    notifyListeners();
}

AppLocale LocaleService::_findBestLocale(const QString& deviceLocale) {
    const QString language = canonicalLanguageCode(parse(deviceLocale).languageCode);
    for (const QString& code : AppLocalizations::supportedLanguageCodes()) {
        if (code == language) return AppLocale{code, QString()};
    }
    return AppLocale{QStringLiteral("tr"), QStringLiteral("TR")};
}

QCoro::Task<void> LocaleService::setLocale(AppLocale locale) {
    // Choosing the language already in use returns here: nothing is stored and no listener is
    // called.
    if (canonicalLanguageCode(locale.languageCode) == canonicalLanguageCode(m_locale.languageCode))
        co_return;
    m_locale = locale;
    // The listeners run before the write, so the interface changes without waiting for the store.
    notifyListeners();
    SharedPreferences* prefs = co_await SharedPreferences::getInstance();
    const QString code = canonicalLanguageCode(locale.languageCode);
    co_await prefs->setString(kKey, code);
}

QCoro::Task<void> LocaleService::setLocaleByCode(QString code) {
    AppLocale locale{code, QString()};
    co_await setLocale(locale);
}

bool LocaleService::isTurkish() const {
    return canonicalLanguageCode(m_locale.languageCode) == QLatin1String("tr");
}

int LocaleService::addListener(Listener listener) {
    const int id = ++m_nextListener;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void LocaleService::removeListener(int id) {
    m_listeners.erase(id);
}

void LocaleService::notifyListeners() {
    // Iterates over a copy, so a listener may add or remove listeners while it runs; one removed
    // during the round is still called in that round.
    auto listeners = m_listeners;
    for (auto& [id, listener] : listeners) listener();
}

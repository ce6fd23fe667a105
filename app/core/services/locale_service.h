#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <map>

// A UI locale: a language code and an optional country code.
struct AppLocale {
    QString languageCode;
    QString countryCode;
    QString toString() const;  // "tr_TR", "en"
    bool operator==(const AppLocale&) const = default;
};

// The language of the user interface: chosen once at start, changed by the language sheet,
// stored under "app_locale", and reported to the listeners (the root view) on every change.
class LocaleService {
public:
    using Listener = std::function<void()>;
    // The device's preferred locale as "ll", "ll_CC" or "ll-CC".
    using DeviceLocale = std::function<QString()>;

    explicit LocaleService(DeviceLocale deviceLocale = {});

    QCoro::Task<void> initialize();
    const AppLocale& locale() const { return m_locale; }
    QCoro::Task<void> setLocale(AppLocale locale);
    QCoro::Task<void> setLocaleByCode(QString code);
    bool isTurkish() const;
    bool isInitialized() const { return m_initialized; }

    int addListener(Listener listener);
    void removeListener(int id);

    static AppLocale _findBestLocale(const QString& deviceLocale);
    static QString systemLocale();

private:
    void notifyListeners();

    AppLocale m_locale{QStringLiteral("tr"), QStringLiteral("TR")};
    bool m_initialized = false;
    DeviceLocale m_deviceLocale;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 0;
};

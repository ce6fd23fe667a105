#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class QWidget;
class AppLocalizations;
struct AppLocale;

// Answers the view's three questions about the application's texts. A locale is given as a
// name ("de", "pt_BR", "zh-Hant-TW", "sr_Latn") or as the UI-language service's AppLocale.
class AppLocalizationsDelegate {
public:
    // True when the locale's language, in canonical form, has a table; country and script
    // never matter.
    bool isSupported(const AppLocale& locale) const;
    bool isSupported(const QString& localeName) const;
    // The table of the locale's language, built at once: there is nothing to wait for.
    std::unique_ptr<AppLocalizations> load(const AppLocale& locale) const;
    std::unique_ptr<AppLocalizations> load(const QString& localeName) const;
    // Tables hold no state, so a new delegate never asks for the texts to be loaded again.
    bool shouldReload(const AppLocalizationsDelegate& old) const;
};

// The texts of the user interface: one member per text key. Plain keys give a constant
// text; keys with arguments insert them into their text (integers in plain decimal, texts
// unchanged). One table per supported language implements it (AppLocalizationsAr ...
// AppLocalizationsZh, generated from app/l10n/data); Turkish is the template language, and
// a text that a language has not translated is the Turkish one.
class AppLocalizations {
public:
    virtual ~AppLocalizations();

    // The tables of the localization scope the widget is shown in; null before the root view
    // has set a language (a programming error for every caller). Defined with the scope in
    // ui/localization_scope.cpp, as it belongs to the widget side.
    static const AppLocalizations* of(const QWidget* widget);

    static constexpr AppLocalizationsDelegate delegate{};

    // The 42 language codes with a table, "ar" first and "zh" last; the order of the
    // language lists and of the lookup.
    static const QStringList& supportedLanguageCodes();

#include "l10n/app_localizations_keys.inc"

protected:
    AppLocalizations() = default;
};

// Raised by lookupAppLocalizations for a language without a table. The delegate's
// isSupported keeps the view from asking for one, so it means a caller skipped that test.
class UnsupportedLocaleError : public std::runtime_error {
public:
    explicit UnsupportedLocaleError(const QString& message);
    QString message() const;
};

// The language code as the lookup compares it: lower case, with a deprecated code of the
// IANA language subtag registry replaced by its preferred value ("iw" -> "he", "in" -> "id",
// "mo" -> "ro"). Nothing else is renamed: "no", "nb" and "tl" stay what they are.
QString canonicalLanguageCode(const QString& code);

// The canonical language code of a locale name: "pt_BR" -> "pt", "iw" -> "he",
// "zh-Hant-TW" -> "zh".
QString localeLanguageCode(const QString& localeName);

// A new table for the locale's language; country and script are ignored. Throws
// UnsupportedLocaleError when the language has no table.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale);
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& localeName);

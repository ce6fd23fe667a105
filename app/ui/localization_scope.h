#pragma once

#include <QString>

class AppLocalizations;
struct AppLocale;

// The localization scope of the root view. The application has one view tree, so there is
// one scope for the whole process: it holds the tables of the current UI language, and every
// widget reads its texts through AppLocalizations::of(this).
//
// Screens set their texts in retranslate(), called from the constructor and again from
// changeEvent() on QEvent::LanguageChange, which setLocale() sends to every widget. A screen
// asks AppLocalizations::of(this) inside retranslate() each time instead of keeping the
// tables, so a change of language shows on every screen that is open.
class LocalizationScope {
public:
    // Makes the locale's language the UI language: builds its tables, loads Qt's own
    // translations of the toolkit's texts (standard dialog buttons, the text field menu)
    // where Qt has them, lays the whole application out right to left for Arabic, Persian,
    // Hebrew and Urdu, and sends QEvent::LanguageChange to every widget. A language without
    // a table (a stored choice from another version, say) gets the Turkish tables, the
    // default language. Called by the root view whenever the UI-language service reports a
    // change; UI thread only.
    static void setLocale(const QString& localeName);
    static void setLocale(const AppLocale& locale);

    // The current tables; null until setLocale() has run once.
    static const AppLocalizations* current();
    // The canonical code of the current language; empty until setLocale() has run once.
    static QString languageCode();
    // True for the languages written right to left: "ar", "fa", "he", "ur".
    static bool isRightToLeft(const QString& languageCode);
};

/*
 * Turns a locale, given as a name or as an AppLocale, into a new table of texts for its language.
 * Names are first split by parseLocaleName; both forms then meet in lookup, which brings the
 * language code to canonical form and searches appLocalizationsTables for it. The support test
 * uses the same canonical form and the same tables, so a locale it accepts does not make load
 * throw UnsupportedLocaleError. The country serves only the error's text.
 */
#include "l10n/app_localizations.h"

#include "core/services/locale_service.h"
#include "l10n/app_localizations_tables.h"

namespace {

// Deprecated language subtags of the IANA language subtag registry that carry a preferred
// value. Most are rare three-letter codes; they are kept so that the stored canonical code
// of any language is its current one.
struct Replacement {
    const char* deprecated;
    const char* preferred;
};
// Keys are lower case, as canonicalLanguageCode lowers its input before comparing. It replaces a
// code once and does not look up the result, so no preferred value may itself stand in the left
// column. Several old codes may share one value: "ktr", "kzj", "kzt" and "tdu" all give "dtp".
constexpr Replacement kDeprecatedLanguages[] = {
    {"aam", "aas"}, {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"},
    {"ccq", "rki"}, {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"},
    {"drh", "khk"}, {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"},
    {"guv", "duz"}, {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"in", "id"},   {"iw", "he"},
    {"jeg", "oyb"}, {"ji", "yi"},   {"jw", "jv"},   {"kgc", "tdf"}, {"kgh", "kml"}, {"koj", "kwv"},
    {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"}, {"kxe", "tvd"}, {"kzj", "dtp"},
    {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mo", "ro"},   {"mst", "mry"},
    {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"},
    {"oun", "vaj"}, {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"},
    {"pry", "prt"}, {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
    {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"},
    {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"}, {"xia", "acn"}, {"xkh", "waw"},
    {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
};

struct LocaleParts {
    // As written in the name, neither lowered nor replaced yet.
    QString language;
    // Upper case, or empty when the name has none.
    QString country;
};

// True for an empty view as well, so callers check the length too.
bool isAsciiLetters(QStringView s) {
    for (QChar c : s)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
    return true;
}

bool isAsciiDigits(QStringView s) {
    for (QChar c : s)
        if (!(c >= u'0' && c <= u'9')) return false;
    return true;
}

// Reads "ll", "ll_CC", "ll-Scrp-CC", "ll_CC.UTF-8" and the like. Read here rather than by
// QLocale, which renames some languages ("no" becomes "nb", "tl" becomes "fil").
LocaleParts parseLocaleName(const QString& name) {
    QStringView rest(name);
    // Drops an encoding or modifier first: "pt_BR.UTF-8" becomes "pt_BR", and "sr_RS@latin"
    // becomes "sr_RS".
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'.' || rest[i] == u'@') {
            rest = rest.left(i);
            break;
        }
    }
    LocaleParts parts;
    bool first = true;
    qsizetype start = 0;
    // Runs one step past the last character, so that the end of the name closes the final subtag
    // just as a separator would.
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] != u'_' && rest[i] != u'-') continue;
        const QStringView subtag = rest.mid(start, i - start);
        start = i + 1;
        if (first) {  // "_XX" has no language
            parts.language = subtag.toString();
            first = false;
            continue;
        }
        if (subtag.isEmpty()) continue;
        // Without this stop, "de-u-co-phonebk" would take "co" for a country and yield "CO".
        if (subtag.size() == 1) break;  // an extension ("-u-..."): nothing more to read
        // Two letters or three digits make a country, as in "BR" or "419". Other lengths are
        // passed over: in "zh-Hant-TW" the script "Hant" is skipped and "TW" is found next.
        if ((subtag.size() == 2 && isAsciiLetters(subtag)) ||
            (subtag.size() == 3 && isAsciiDigits(subtag))) {
            parts.country = subtag.toString().toUpper();
            break;
        }
    }
    return parts;
}

// The locale as the lookup's error names it: the language code, then "_" and the country.
QString localeText(const QString& language, const QString& country) {
    return country.isEmpty() ? language : language + QLatin1Char('_') + country;
}

std::unique_ptr<AppLocalizations> lookup(const QString& language, const QString& country) {
    const QString code = canonicalLanguageCode(language);
    for (const AppLocalizationsTable& table : appLocalizationsTables) {
        // An exact comparison, so a table's code must be in canonical form to be found.
        if (code == QLatin1String(table.code)) return table.create();
    }
    // The message names the canonical code, not the one passed in, so an old code appears as its
    // replacement.
    throw UnsupportedLocaleError(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") +
        localeText(code, country) +
        QStringLiteral("\". This is likely an issue with the localizations generation tool. "
                       "Please file an issue with a reproducible sample app and the l10n_gen "
                       "configuration that was used."));
}

bool supported(const QString& language) {
    return AppLocalizations::supportedLanguageCodes().contains(canonicalLanguageCode(language));
}

}  // namespace

AppLocalizations::~AppLocalizations() = default;

const QStringList& AppLocalizations::supportedLanguageCodes() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid; the order is that of the tables.
    static const QStringList codes = [] {
        QStringList list;
        for (const AppLocalizationsTable& table : appLocalizationsTables)
            list.append(QLatin1String(table.code));
        return list;
    }();
    return codes;
}

bool AppLocalizationsDelegate::isSupported(const AppLocale& locale) const {
    return supported(locale.languageCode);
}

bool AppLocalizationsDelegate::isSupported(const QString& localeName) const {
    return supported(parseLocaleName(localeName).language);
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const AppLocale& locale) const {
    return lookupAppLocalizations(locale);
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QString& localeName) const {
    return lookupAppLocalizations(localeName);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate&) const {
    return false;
}

UnsupportedLocaleError::UnsupportedLocaleError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

QString UnsupportedLocaleError::message() const {
    return QString::fromUtf8(what());
}

QString canonicalLanguageCode(const QString& code) {
    // QString's toLower ignores the system locale, so "IN" becomes "in" and then "id" even on a
    // Turkish system, where a locale-aware conversion would give a dotless i.
    const QString lower = code.toLower();
    for (const Replacement& r : kDeprecatedLanguages) {
        if (lower == QLatin1String(r.deprecated)) return QLatin1String(r.preferred);
    }
    return lower;
}

QString localeLanguageCode(const QString& localeName) {
    return canonicalLanguageCode(parseLocaleName(localeName).language);
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale& locale) {
    // The fields are used as they are, without parsing; only the language is brought to canonical
    // form.
    return lookup(locale.languageCode, locale.countryCode);
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString& localeName) {
    const LocaleParts parts = parseLocaleName(localeName);
    return lookup(parts.language, parts.country);
}

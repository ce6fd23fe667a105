/*
 * Chooses the text tables for code without a widget, falling back to Turkish when the language
 * service is absent or its language is unsupported.
 */
#include "core/services/ui_texts.h"

#include <map>
#include <memory>

#include "core/di/injection.h"
#include "core/services/locale_service.h"
#include "l10n/app_localizations.h"

namespace ui_texts {

QString languageCode() {
    QString code = QStringLiteral("tr");
    if (getIt.isRegistered<LocaleService>()) {
        if (const std::shared_ptr<LocaleService> locale = getIt.get<LocaleService>())
            code = canonicalLanguageCode(locale->locale().languageCode);
    }
    return AppLocalizations::delegate.isSupported(code) ? code : QStringLiteral("tr");
}

const AppLocalizations& current() {
    static std::map<QString, std::unique_ptr<AppLocalizations>> tables;
    const QString code = languageCode();
    // Tables are never removed, so a returned reference stays valid after the language changes.
    std::unique_ptr<AppLocalizations>& table = tables[code];
    if (!table) table = lookupAppLocalizations(code);
    return *table;
}

}  // namespace ui_texts

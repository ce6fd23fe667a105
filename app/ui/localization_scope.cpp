#include "ui/localization_scope.h"

#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>
#include <vector>

#include "core/services/locale_service.h"
#include "l10n/app_localizations.h"

namespace {

const QString kDefaultLanguage = QStringLiteral("tr");

// Qt's translations of the toolkit's own texts, behind one translator that stays installed.
// Swapping catalogues inside it sends no event of its own, so a change of language reaches
// each widget as exactly one LanguageChange, the one setLocale() sends.
class ToolkitTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    void setCatalogue(std::unique_ptr<QTranslator> catalogue) {
        m_catalogue = std::move(catalogue);
    }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        return m_catalogue ? m_catalogue->translate(context, sourceText, disambiguation, n)
                           : QString();
    }

    bool isEmpty() const override { return !m_catalogue || m_catalogue->isEmpty(); }

private:
    std::unique_ptr<QTranslator> m_catalogue;
};

struct ScopeState {
    std::unique_ptr<AppLocalizations> tables;
    // Tables handed out before a change of language. A sheet or dialog may keep its opener's
    // tables while the language changes under it (the language sheet does exactly that), so
    // they are kept rather than freed; a table is one pointer in size and languages change
    // only when the user picks another one.
    std::vector<std::unique_ptr<AppLocalizations>> replaced;
    QString languageCode;
    QPointer<ToolkitTranslator> toolkitTranslator;
};

ScopeState& state() {
    static ScopeState s;
    return s;
}

// Qt names a few of its catalogues by country: Simplified Chinese is zh_CN, Portuguese
// pt_BR (and pt_PT in the older, complete catalogue).
QStringList toolkitCatalogueNames(const QString& code) {
    if (code == QLatin1String("zh")) return {QStringLiteral("zh_CN")};
    if (code == QLatin1String("pt")) return {QStringLiteral("pt_BR"), QStringLiteral("pt_PT")};
    return {code};
}

// Qt's catalogue of its own texts for the language, or null when Qt has none. qtbase holds
// the widgets' texts; the older complete "qt_" catalogue covers the languages that have no
// qtbase one (Swedish).
std::unique_ptr<QTranslator> loadToolkitCatalogue(const QString& code) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto catalogue = std::make_unique<QTranslator>();
    for (const QString& name : toolkitCatalogueNames(code)) {
        for (const char* prefix : {"qtbase_", "qt_"}) {
            // load() with a file name and a folder would fall back to shorter names ("qt")
            // when the exact one is missing; only the language's own catalogue is wanted.
            const QString file =
                folder + QLatin1Char('/') + QLatin1String(prefix) + name + QLatin1String(".qm");
            if (QFile::exists(file) && catalogue->load(file)) return catalogue;
        }
    }
    return nullptr;
}

void useToolkitCatalogue(ScopeState& s, const QString& code) {
    if (!s.toolkitTranslator) {
        s.toolkitTranslator = new ToolkitTranslator(QCoreApplication::instance());
        QCoreApplication::installTranslator(s.toolkitTranslator);
    }
    s.toolkitTranslator->setCatalogue(loadToolkitCatalogue(code));
}

}  // namespace

const AppLocalizations* AppLocalizations::of(const QWidget*) {
    // Every widget of the application is below the root view, whose scope this is.
    return state().tables.get();
}

void LocalizationScope::setLocale(const QString& localeName) {
    ScopeState& s = state();
    std::unique_ptr<AppLocalizations> tables;
    QString code;
    if (AppLocalizations::delegate.isSupported(localeName)) {
        tables = AppLocalizations::delegate.load(localeName);
        code = localeLanguageCode(localeName);
    } else {
        qWarning().noquote() << "Language" << localeName
                             << "has no texts; the interface is shown in Turkish";
        tables = AppLocalizations::delegate.load(kDefaultLanguage);
        code = kDefaultLanguage;
    }
    if (s.tables) s.replaced.push_back(std::move(s.tables));
    s.tables = std::move(tables);
    s.languageCode = code;

    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;  // no view yet
    useToolkitCatalogue(s, code);
    // Set explicitly, so that it holds for Urdu too, which Qt has no translation for.
    QGuiApplication::setLayoutDirection(isRightToLeft(code) ? Qt::RightToLeft : Qt::LeftToRight);
    // The application passes LanguageChange on to every top-level window and widget, and a
    // widget to its children: every widget gets it once.
    QEvent languageChange(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &languageChange);
}

void LocalizationScope::setLocale(const AppLocale& locale) {
    setLocale(locale.toString());
}

const AppLocalizations* LocalizationScope::current() {
    return state().tables.get();
}

QString LocalizationScope::languageCode() {
    return state().languageCode;
}

bool LocalizationScope::isRightToLeft(const QString& languageCode) {
    static const QStringList rightToLeft = {QStringLiteral("ar"), QStringLiteral("fa"),
                                            QStringLiteral("he"), QStringLiteral("ur")};
    return rightToLeft.contains(canonicalLanguageCode(languageCode));
}

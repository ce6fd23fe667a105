#include "features/menu/presentation/template_menu_screen.h"

#include "features/menu/presentation/template_menu_body.h"
#include "l10n/app_localizations.h"

namespace {

// The browser without pull-to-refresh: the page is opened anew to see new templates.
class TemplatePageBody : public TemplateMenuView {
public:
    explicit TemplatePageBody(QWidget* parent) : TemplateMenuView(false, parent) {}
};

}  // namespace

TemplateMenuScreen::TemplateMenuScreen(QWidget* parent) : SettingsPage(parent) {
    setObjectName(QStringLiteral("templateMenuScreen"));
    // The browser shows its own loading, failure and retry, as it does in menu management's
    // tab; the page gives it the body at once.
    m_body = new TemplatePageBody(this);
    showContent(addContent(m_body));
    start();
}

void TemplateMenuScreen::retranslate() {
    if (const AppLocalizations* l10n = AppLocalizations::of(this)) setTitle(l10n->templateMenus());
}

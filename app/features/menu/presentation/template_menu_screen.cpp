#include "features/menu/presentation/template_menu_screen.h"

#include <QEvent>
#include <QVBoxLayout>

#include "features/menu/presentation/template_menu_body.h"
#include "l10n/app_localizations.h"
#include "ui/widgets.h"

namespace {

// The browser without pull-to-refresh: the page is opened anew to see new templates.
class TemplatePageBody : public TemplateMenuView {
public:
    explicit TemplatePageBody(QWidget* parent) : TemplateMenuView(false, parent) {}
};

}  // namespace

TemplateMenuScreen::TemplateMenuScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("templateMenuScreen"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_appBar = new AppBar(QString(), this);
    m_appBar->addBackButton();
    connect(m_appBar, &AppBar::backClicked, this, &TemplateMenuScreen::closeRequested);
    column->addWidget(m_appBar);
    m_body = new TemplatePageBody(this);
    column->addWidget(m_body, 1);
    retranslate();
}

void TemplateMenuScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void TemplateMenuScreen::retranslate() {
    if (const AppLocalizations* l10n = AppLocalizations::of(this))
        m_appBar->setTitle(l10n->templateMenus());
}

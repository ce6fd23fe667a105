/*
 * Builds the common frame of a settings page and the pinned footer and card that such pages use.
 * The constructor stacks the bar over the state pages; a subclass then adds its content and calls
 * start(), which sets the texts before loading. Back and Escape both end in closeRequested(), and
 * a language change runs the same text path as start().
 */
#include "ui/settings_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/widgets.h"

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBar(QString(), this);
    m_backButton = m_bar->addBackButton();
    connect(m_bar, &AppBar::backClicked, this, &SettingsPage::closeRequested);
    column->addWidget(m_bar);
    auto* body = new QStackedWidget(this);
    body->setObjectName(QStringLiteral("pageBody"));
    m_states = LoadStatePages::addTo(body);
    // load() is virtual and looked up at the click, so retry runs the subclass's own. The task is
    // dropped, as a QCoro task starts at once and runs on without it.
    connect(m_states.retryButton, &QPushButton::clicked, this, [this] { load(); });
    column->addWidget(body, 1);
}

void SettingsPage::setTitle(const QString& title) {
    m_bar->setTitle(title);
}

QWidget* SettingsPage::addContent(QWidget* content) const {
    m_states.body->addWidget(content);
    return content;
}

void SettingsPage::showContent(QWidget* content) const {
    m_states.body->setCurrentWidget(content);
}

void SettingsPage::setErrorLook(const LoadStatePages::ErrorLook& look) {
    m_states.setErrorLook(look);
}

// Called from the subclass's constructor, the virtual calls reach its overrides; from this class's
// constructor they would run the empty ones here.
void SettingsPage::start() {
    retranslateAll();
    load();
}

QCoro::Task<void> SettingsPage::load() {
    co_return;
}

void SettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslateAll();
    QWidget::changeEvent(event);
}

// With the bar shown but its back button hidden, Escape goes on to QWidget, as does Escape with a
// modifier.
void SettingsPage::keyPressEvent(QKeyEvent* event) {
    // A page that hides the bar draws a header of its own, with its own back control.
    const bool canGoBack = m_backButton->isVisibleTo(this) || !m_bar->isVisibleTo(this);
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && canGoBack) {
        event->accept();
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsPage::retranslateAll() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // Without localizations the texts stay as they were, and retranslate() is not called.
    if (!l10n) return;
    m_states.retryButton->setText(l10n->retry());
    retranslate();
}

PinnedFooterPage pinnedFooterPage(QScrollArea* area, int width, const QString& objectName) {
    PinnedFooterPage pinned;
    pinned.page = new QWidget;
    pinned.page->setObjectName(objectName);
    auto* pageColumn = new QVBoxLayout(pinned.page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    // The stretch gives spare height to the scrolling area, so the footer keeps its own. The page
    // has no parent yet: the caller places it.
    pageColumn->addWidget(area, 1);
    auto* footer = new QWidget(pinned.page);
    footer->setObjectName(QStringLiteral("saveFooter"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 8, 16, 16);
    pinned.footerHolder = new QWidget(footer);
    // In a 1000 pixel wide page the margins leave 968, and a `width` of 720 caps the holder there.
    pinned.footerHolder->setMaximumWidth(width);
    pinned.footerColumn = new QVBoxLayout(pinned.footerHolder);
    pinned.footerColumn->setContentsMargins(0, 0, 0, 0);
    footerRow->addWidget(pinned.footerHolder, 1);
    pageColumn->addWidget(footer);
    return pinned;
}

// The box takes over `content` and is itself returned without a parent, for the caller to place.
QWidget* card(QWidget* content, const QString& objectName) {
    auto* box = new Card;
    box->setObjectName(objectName);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    content->setParent(box);
    column->addWidget(content);
    return box;
}

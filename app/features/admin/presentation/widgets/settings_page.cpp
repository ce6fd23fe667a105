/*
 * Lays out a page as an app bar over a stack of state pages and content, and offers a scrolling
 * column to use as that content. create() comes first, since addContent() and showContent() work
 * on the stack it fills in, and content has to be added before it is shown. The back button leaves
 * through the router.
 */
#include "features/admin/presentation/widgets/settings_page.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "router.h"
#include "ui/widgets.h"

namespace {
constexpr int kMaxContentWidth = 720;
}

SettingsPage SettingsPage::create(QWidget* screen) {
    SettingsPage page;
    screen->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    page.bar = new AppBar(QString(), screen);
    page.backButton = page.bar->addBackButton();
    // `screen` is also the context object, so the connection ends together with the page the
    // lambda points to.
    QObject::connect(page.bar, &AppBar::backClicked, screen, [screen] { closeSettingsPage(screen); });
    column->addWidget(page.bar);
    auto* body = new QStackedWidget(screen);
    body->setObjectName(QStringLiteral("pageBody"));
    page.states = LoadStatePages::addTo(body);
    column->addWidget(body, 1);
    return page;
}

QWidget* SettingsPage::addContent(QWidget* content) const {
    states.body->addWidget(content);
    return content;
}

void SettingsPage::showContent(QWidget* content) const { states.body->setCurrentWidget(content); }

void closeSettingsPage(QWidget* screen) {
    GoRouter* router = AppRouter::router();
    // Popping without this check would close another page that has since come to the top.
    if (router->currentPage() == screen) router->pop();
}

SettingsColumn settingsColumn(const QString& objectName) {
    // Has no parent yet: the caller puts the returned area into a layout or a stack, which then
    // owns it.
    auto* area = new QScrollArea;
    area->setObjectName(objectName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    auto* inner = new QWidget;
    inner->setObjectName(objectName + QStringLiteral("Content"));
    // Matched by object name, so the transparent background does not spread to the widgets inside.
    inner->setStyleSheet(
        QStringLiteral("QWidget#%1Content { background: transparent; }").arg(objectName));
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(16, 16, 16, 16);
    auto* holder = new QWidget(inner);
    // A viewport 400 wide leaves 400 - 32 = 368 for the holder; in one 1000 wide it stops at 720.
    holder->setMaximumWidth(kMaxContentWidth);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    row->addWidget(holder, 1);
    area->setWidget(inner);
    area->viewport()->setAutoFillBackground(false);
    return {area, column, holder};
}

/*
 * Builds the frame of a pushed settings page and the pieces its body is filled with: scrolling
 * columns, a pinned footer, labels and cards. A page calls create() first, which puts the state
 * pages into a stacked body; addContent() then appends the page's own widget to that same stack,
 * and showContent() brings it to the front. The column builders hand back pointers to the area,
 * layout or holder, and the caller adds its widgets there. The label helpers build on one another,
 * so a change in outsideText() reaches plainText() and greyText(), but not colouredLabel().
 */
#include "features/admin/widgets/settings_page.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "core/widgets/admin_widgets.h"
#include "router.h"
#include "ui/plain_label.h"
#include "ui/widgets.h"

SettingsPage SettingsPage::create(QWidget* screen) {
    SettingsPage page;
    screen->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    page.bar = new AppBar(QString(), screen);
    page.backButton = page.bar->addBackButton();
    // The screen is also the connection's context object, so the connection ends with it and the
    // captured pointer is not used after its destruction.
    QObject::connect(page.bar, &AppBar::backClicked, screen,
                     [screen] { closeSettingsPage(screen); });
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

// The widget must have gone through addContent() before, since a QStackedWidget can only switch to
// a page it holds.
void SettingsPage::showContent(QWidget* content) const {
    states.body->setCurrentWidget(content);
}

void closeSettingsPage(QWidget* screen) {
    GoRouter* router = AppRouter::router();
    // pop() names no page, so without this comparison a late call would close whatever page lies
    // on top instead.
    if (router->currentPage() == screen) router->pop();
}

PinnedFooterPage pinnedFooterPage(QScrollArea* area, int width, const QString& objectName) {
    PinnedFooterPage pinned;
    // The page has no parent yet: the caller has to place it somewhere that owns it. The area and
    // the footer become its children through the layout.
    pinned.page = new QWidget;
    pinned.page->setObjectName(objectName);
    auto* pageColumn = new QVBoxLayout(pinned.page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(area, 1);
    auto* footer = new QWidget(pinned.page);
    footer->setObjectName(QStringLiteral("saveFooter"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 8, 16, 16);
    pinned.footerHolder = new QWidget(footer);
    pinned.footerHolder->setMaximumWidth(width);
    pinned.footerColumn = new QVBoxLayout(pinned.footerHolder);
    pinned.footerColumn->setContentsMargins(0, 0, 0, 0);
    footerRow->addWidget(pinned.footerHolder, 1);
    pageColumn->addWidget(footer);
    return pinned;
}

SettingsColumn settingsColumn(const QString& objectName) {
    const adminwidgets::ScrollColumn scroll = adminwidgets::scrollColumn(objectName);
    return {scroll.area, scroll.column, scroll.column->parentWidget()};
}

SettingsColumn refreshingColumn(const QString& objectName, PullToRefreshArea::Reload reload) {
    const adminwidgets::ScrollColumn plain = adminwidgets::scrollColumn(objectName);
    // The column moves into the pull-to-refresh area, which takes the plain area's looks.
    auto* area = new PullToRefreshArea(std::move(reload));
    area->setObjectName(objectName);
    area->setFrameShape(plain.area->frameShape());
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(plain.area->horizontalScrollBarPolicy());
    area->setStyleSheet(plain.area->styleSheet());
    // takeWidget() gives up ownership, so the content and the column on it survive the deletion of
    // the plain area below. The looks have to be copied before that deletion too.
    area->setWidget(plain.area->takeWidget());
    area->viewport()->setAutoFillBackground(false);
    delete plain.area;
    return {area, plain.column, plain.column->parentWidget()};
}

QLabel* outsideText(const QString& text, QWidget* parent, int size, int weight,
                    const QString& objectName) {
    auto* label = new PlainLabel(text, parent);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    label->setFont(AppTheme::font(size, weight));
    // The side is already chosen by direction here, so AlignAbsolute keeps Qt from mirroring it;
    // without the flag AlignRight would turn back into left in a right-to-left label.
    label->setAlignment(
        Qt::AlignAbsolute | Qt::AlignVCenter |
        (label->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    return label;
}

QWidget* widthHolder(QWidget* content, int maxWidth, const QMargins& margins) {
    // The content must have no layout of its own yet, because Qt does not replace an existing one.
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(margins);
    auto* holder = new QWidget(content);
    // Space beyond the limit is left at both sides, which centres the holder: in a row 1000 wide
    // without margins, a limit of 720 leaves 140 on each side.
    holder->setMaximumWidth(maxWidth);
    row->addWidget(holder, 1);
    return holder;
}

QVBoxLayout* scrollingColumn(QWidget* page, QVBoxLayout* outer, const QString& objectName,
                             int maxWidth) {
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = makePage(scroll);
    auto* column = new QVBoxLayout(widthHolder(content, maxWidth));
    // This padding lies inside the width limit: with 640, the widgets get at most 640 - 24 - 24 =
    // 592 pixels.
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    return column;
}

QLabel* plainText(QWidget* parent, int size, int weight, const QString& objectName) {
    return outsideText(QString(), parent, size, weight, objectName);
}

QLabel* greyText(QWidget* parent, int size, const QColor& colour, const QString& objectName) {
    QLabel* label = plainText(parent, size, 400, objectName);
    label->setWordWrap(true);
    // name() writes the colour as #rrggbb, so an alpha value does not reach the style sheet.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return label;
}

QLabel* colouredLabel(QWidget* parent, int size, int weight, const QColor& colour,
                      const QString& objectName) {
    auto* label = adminwidgets::textLabel(QString(), parent, size, weight, objectName);
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(colour.name()));
    return label;
}

QWidget* card(QWidget* content, const QString& objectName) {
    // The card comes back without a parent and becomes the content's owner, so the caller places
    // the card and leaves the content's deletion to it.
    auto* box = new Card;
    box->setObjectName(objectName);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    content->setParent(box);
    column->addWidget(content);
    return box;
}

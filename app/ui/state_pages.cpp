/*
 * Builds the parts that loading screens share: a top bar with refresh and logout actions, and a
 * loading page and a failure page inside a QStackedWidget. The returned structs are only sets of
 * pointers, while the pages themselves belong to the stack they are added to. addTo() fills in the
 * pointers that setErrorLook(), showLoading() and showError() use, so it has to run first. The
 * retry button is created without text or a connection, and both are left to the screen.
 */
#include "ui/state_pages.h"

#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/styling.h"
#include "ui/widgets.h"

RefreshLogoutBar RefreshLogoutBar::create(QWidget* parent) {
    RefreshLogoutBar result;
    result.bar = new AppBar(QString(), parent);
    result.refreshButton = result.bar->addAction(QStringLiteral("refresh"), QString(),
                                                 QStringLiteral("refreshButton"));
    ui::setActionText(result.refreshButton, &AppLocalizations::refresh);
    result.logoutButton =
        result.bar->addAction(QStringLiteral("logout"), QString(), QStringLiteral("logoutButton"));
    ui::setActionText(result.logoutButton, &AppLocalizations::logout);
    return result;
}

LoadStatePages LoadStatePages::addTo(QStackedWidget* body, int progressDiameter,
                                     Background background) {
    LoadStatePages pages;
    pages.body = body;
    const auto page = [background] {
        // Made without a parent: addWidget() on the stack takes ownership of the page later.
        return background == PageBackground ? makePage() : new QWidget;
    };

    pages.loadingPage = page();
    auto* loading = new QVBoxLayout(pages.loadingPage);
    pages.progress = new ProgressCircle(pages.loadingPage, progressDiameter);
    loading->addWidget(pages.progress, 0, Qt::AlignCenter);
    body->addWidget(pages.loadingPage);

    pages.errorPage = page();
    auto* error = new QVBoxLayout(pages.errorPage);
    // Equal stretches above and below keep the text and button in the vertical middle.
    error->addStretch(1);
    // The failure as the backend or the connection put it: shown as it reads, never as markup.
    pages.errorText = new PlainLabel(pages.errorPage);
    pages.errorText->setObjectName(QStringLiteral("errorText"));
    pages.errorText->setAlignment(Qt::AlignCenter);
    pages.errorText->setWordWrap(true);
    pages.errorText->setFont(AppTheme::font(14));
    error->addWidget(pages.errorText);
    // Kept in the struct so that setErrorLook() can resize the gap; the layout owns the item.
    pages.retryGap = new QSpacerItem(0, 16, QSizePolicy::Minimum, QSizePolicy::Fixed);
    error->addSpacerItem(pages.retryGap);
    pages.retryButton = new QPushButton(pages.errorPage);
    pages.retryButton->setObjectName(QStringLiteral("retryButton"));
    pages.retryButton->setProperty("raised", true);
    error->addWidget(pages.retryButton, 0, Qt::AlignHCenter);
    error->addStretch(1);
    body->addWidget(pages.errorPage);

    return pages;
}

void LoadStatePages::setErrorLook(const ErrorLook& look) {
    // The cast holds because addTo() gives the failure page a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(errorPage->layout());
    column->setContentsMargins(look.margins);
    column->setSpacing(look.spacing);
    // Replaces the 16 pixels from addTo(), even with 0 when the look leaves the gap at its
    // default.
    retryGap->changeSize(0, look.gapAboveRetry, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Icon and title are each inserted at the text's current index, so the order is icon, title,
    // text: with the text at 1, the icon takes 1, the text moves to 2, and the title then takes 2.
    // A second call would insert them again.
    if (!look.icon.isEmpty() && look.iconColour)
        column->insertWidget(column->indexOf(errorText),
                             icons::label(look.icon, look.iconSize, look.iconColour, errorPage), 0,
                             Qt::AlignHCenter);
    if (look.title) {
        errorTitle = ui::label(QString(), errorPage, 20, 700, {}, QStringLiteral("errorTitle"));
        errorTitle->setAlignment(Qt::AlignCenter);
        column->insertWidget(column->indexOf(errorText), errorTitle);
    }
    errorText->setFont(AppTheme::font(look.textSize));
    // The role is captured, not the colour, so each run of the rules reads the look shown then.
    if (const ColourRole text = look.textColour)
        styling::setStyleSheet(errorText, [text] {
            return QStringLiteral("color: %1;").arg((AppTheme::colours().*text).name());
        });
    if (look.refreshIcon)
        retryButton->setIcon(icons::icon(QStringLiteral("refresh"), &ColourRoles::onColour, 20));
    retryButton->setCursor(Qt::PointingHandCursor);
    // A spacer resized while in a layout has no effect until the layout is invalidated.
    column->invalidate();
}

void LoadStatePages::showLoading() const {
    body->setCurrentWidget(loadingPage);
}

void LoadStatePages::showError(const QString& text) const {
    // Set before the page is raised, so an earlier failure's text does not show first.
    errorText->setText(text);
    body->setCurrentWidget(errorPage);
}

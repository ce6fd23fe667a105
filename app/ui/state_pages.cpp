#include "ui/state_pages.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/plain_label.h"
#include "ui/widgets.h"

RefreshLogoutBar RefreshLogoutBar::create(QWidget* parent) {
    RefreshLogoutBar result;
    result.bar = new AppBar(QString(), parent);
    result.refreshButton = result.bar->addAction(QStringLiteral("refresh"), QString(),
                                                 QStringLiteral("refreshButton"));
    result.logoutButton =
        result.bar->addAction(QStringLiteral("logout"), QString(), QStringLiteral("logoutButton"));
    return result;
}

LoadStatePages LoadStatePages::addTo(QStackedWidget* body) {
    LoadStatePages pages;
    pages.body = body;

    pages.loadingPage = makePage();
    auto* loading = new QVBoxLayout(pages.loadingPage);
    loading->addWidget(new ProgressCircle(pages.loadingPage), 0, Qt::AlignCenter);
    body->addWidget(pages.loadingPage);

    pages.errorPage = makePage();
    auto* error = new QVBoxLayout(pages.errorPage);
    error->addStretch(1);
    // The failure as the backend or the connection put it: shown as it reads, never as markup.
    pages.errorText = new PlainLabel(pages.errorPage);
    pages.errorText->setObjectName(QStringLiteral("errorText"));
    pages.errorText->setAlignment(Qt::AlignCenter);
    pages.errorText->setWordWrap(true);
    pages.errorText->setFont(AppTheme::font(14));
    error->addWidget(pages.errorText);
    error->addSpacing(16);
    pages.retryButton = new QPushButton(pages.errorPage);
    pages.retryButton->setObjectName(QStringLiteral("retryButton"));
    pages.retryButton->setProperty("raised", true);
    error->addWidget(pages.retryButton, 0, Qt::AlignHCenter);
    error->addStretch(1);
    body->addWidget(pages.errorPage);

    return pages;
}

void LoadStatePages::showLoading() const {
    body->setCurrentWidget(loadingPage);
}

void LoadStatePages::showError(const QString& text) const {
    errorText->setText(text);
    body->setCurrentWidget(errorPage);
}

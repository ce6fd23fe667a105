#include "features/admin/home/presentation/admin_home_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "core/di/injection.h"
#include "core/models/table_model.h"
#include "core/network/api_client.h"
#include "core/network/settled_request.h"
#include "core/services/stored_sign_in.h"
#include "core/theme/app_theme.h"
#include "features/admin/home/domain/admin_home_rules.h"
#include "features/admin/home/presentation/admin_dashboard_tab.h"
#include "features/admin/home/presentation/admin_orders_tab.h"
#include "features/admin/home/presentation/admin_settings_tab.h"
#include "features/admin/home/presentation/admin_tables_tab.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"
#include "ui/state_pages.h"
#include "ui/styling.h"
#include "ui/tab_order.h"
#include "ui/widgets.h"

using namespace ui;

namespace {

// What the tabs are handed must not outlive the home.
QCoro::Task<AdminListTab::Reloaded> reloadIfAlive(QPointer<AdminHomeScreen> home) {
    if (!home) co_return AdminListTab::Reloaded();
    const bool read = co_await home->_loadData();
    co_return AdminListTab::Reloaded{bool(home), home && read};
}

// A pull on a tab's list: the same load as the refresh button.
QCoro::Task<void> pullReload(QPointer<AdminHomeScreen> home) {
    if (home) co_await home->_loadData();
}

// A tab whose data never loaded: the failure where the data would be, over a retry.
QWidget* loadFailurePage(const QString& text, const QString& objectName, QWidget* parent,
                         const std::function<void()>& retry) {
    auto* page = new QStackedWidget(parent);
    page->setObjectName(objectName);
    const LoadStatePages states = LoadStatePages::addTo(page);
    states.retryButton->setText(AppLocalizations::of(parent)->retry());
    QObject::connect(states.retryButton, &QPushButton::clicked, page, retry);
    states.showError(text);
    return page;
}

}  // namespace

// ---- shell

AdminHomeScreen::AdminHomeScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("adminHomeScreen"));
    setAttribute(Qt::WA_StyledBackground);
    _apiClient = getIt.get<ApiClient>();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_appBar = new AppBar(QString(), this);
    m_refreshButton =
        m_appBar->addAction(QStringLiteral("refresh"), QString(), QStringLiteral("refreshButton"));
    ui::setActionText(m_refreshButton, &AppLocalizations::refresh);
    m_logoutButton =
        m_appBar->addAction(QStringLiteral("logout"), QString(), QStringLiteral("logoutButton"));
    ui::setActionText(m_logoutButton, &AppLocalizations::logout);
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { _loadData(); });
    connect(m_logoutButton, &QToolButton::clicked, this, [this] { _signOut(); });
    page->addWidget(m_appBar);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("adminBody"));
    // Of the state pages only the loading one shows: a failed load is told in each tab.
    m_states = LoadStatePages::addTo(m_body, 40);
    m_states.loadingPage->setObjectName(QStringLiteral("adminLoading"));
    m_tabViews = new QStackedWidget(m_body);
    m_tabViews->setObjectName(QStringLiteral("adminTabViews"));
    m_body->addWidget(m_tabViews);
    page->addWidget(m_body, 1);

    auto* nav = new QFrame(this);
    nav->setObjectName(QStringLiteral("bottomNavigationBar"));
    nav->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(nav, [=, this] {
        return QStringLiteral(
                   "QFrame#bottomNavigationBar { background: %1; border-top: 1px solid %2; }")
            .arg(AppTheme::colours().surfaceSheet.name(),
                 styling::theme().colours.outlineSlate.name());
    });
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(8, 6, 8, 6);
    navRow->setSpacing(4);
    const QStringList navNames = {
        QStringLiteral("dashboardNavButton"), QStringLiteral("tablesNavButton"),
        QStringLiteral("ordersNavButton"), QStringLiteral("settingsNavButton")};
    for (int i = 0; i < navNames.size(); ++i) {
        QToolButton* button = ui::navButton(navNames[i], nav);
        connect(button, &QToolButton::clicked, this, [this, i] { selectTab(i); });
        navRow->addWidget(button);
        m_navButtons.append(button);
    }
    page->addWidget(nav);

    retranslate();
    m_states.showLoading();
    _loadData();
}

AdminHomeScreen::~AdminHomeScreen() = default;

void AdminHomeScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Every text of the tabs is made again in the new language.
        if (m_tabViews->count() > 0) _rebuildTabs(true);
    }
    QWidget::changeEvent(event);
}

bool AdminHomeScreen::focusNextPrevChild(bool next) {
    QWidget* bar = m_navButtons.isEmpty() ? nullptr : m_navButtons.first()->parentWidget();
    return taborder::step(this, {bar}, next) || QWidget::focusNextPrevChild(next);
}

void AdminHomeScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    m_appBar->setTitle(l10n->adminPanel());
    m_logoutButton->setToolTip(l10n->logout());
    const QStringList labels = {l10n->dashboard(), l10n->tables(), l10n->orders(),
                                l10n->settings()};
    const QStringList iconNames = {QStringLiteral("dashboard"), QStringLiteral("table_restaurant"),
                                   QStringLiteral("receipt_long"), QStringLiteral("settings")};
    ui::showNavButtons(m_navButtons, _selectedIndex, labels, iconNames);
}

void AdminHomeScreen::selectTab(int index) {
    if (index < 0 || index >= m_navButtons.size()) return;
    _selectedIndex = index;
    if (m_tabViews->count() > index) m_tabViews->setCurrentIndex(index);
    retranslate();
}

int AdminHomeScreen::cardsBuilt() const {
    return m_cardsOfGoneTabs + (m_dashboard ? m_dashboard->cardsMade() : 0) +
           (m_ordersView ? m_ordersView->cardsMade() : 0);
}

void AdminHomeScreen::_replaceDataTabs(const QList<QWidget*>& views) {
    for (int i = 0; i < views.size(); ++i) {
        if (QWidget* old = m_tabViews->count() > i ? m_tabViews->widget(i) : nullptr) {
            m_tabViews->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
        m_tabViews->insertWidget(i, views[i]);
    }
    if (!m_settingsView) {
        m_settingsView = new AdminSettingsTab;
        m_tabViews->insertWidget(views.size(), m_settingsView);
    }
    m_tabViews->setCurrentIndex(_selectedIndex);
    m_body->setCurrentWidget(m_tabViews);
}

void AdminHomeScreen::_rebuildTabs(bool withSettings) {
    m_cardsOfGoneTabs = cardsBuilt();
    m_dashboard = nullptr;
    m_tablesView = nullptr;
    m_ordersView = nullptr;
    QPointer<AdminHomeScreen> self(this);
    const AdminListTab::Reload reload = [self] { return reloadIfAlive(self); };
    const std::function<void()> orderChanged = [reload] { reload(); };
    const PullToRefreshArea::Reload pulled = [self] { return pullReload(self); };
    if (withSettings && m_settingsView) {
        m_tabViews->removeWidget(m_settingsView);
        m_settingsView->hide();
        m_settingsView->deleteLater();
        m_settingsView = nullptr;
    }
    if (!_loaded) {
        // Before the lists were read, zeros and empty lists would tell of a restaurant
        // without tables or orders: each of their tabs shows the failure instead. The
        // settings need none of them.
        const std::function<void()> retry = [self] {
            if (self) self->_loadData();
        };
        QList<QWidget*> pages;
        for (const char* name : {"dashboardLoadFailure", "tablesLoadFailure", "ordersLoadFailure"})
            pages << loadFailurePage(_loadFailure, QString::fromLatin1(name), m_tabViews, retry);
        _replaceDataTabs(pages);
        return;
    }
    // The dashboard is made in its place: moved there after, its whole tree would be styled
    // again.
    m_dashboard = new AdminDashboardTab(_tables, _categories, _activeOrders, orderChanged, pulled,
                                        m_tabViews);
    m_tablesView = new AdminTablesTab(_tables, _categories, reload);
    m_ordersView = new AdminOrdersTab(_activeOrders, _closedOrders, orderChanged, pulled);
    _replaceDataTabs({m_dashboard, m_tablesView, m_ordersView});
}

void AdminHomeScreen::_showLists() {
    if (!_loaded || !m_dashboard || !m_tablesView || !m_ordersView || !m_settingsView) {
        _rebuildTabs(false);
        return;
    }
    m_dashboard->showLists(_tables, _categories, _activeOrders);
    m_tablesView->showLists(_tables, _categories);
    m_ordersView->showLists(_activeOrders, _closedOrders);
}

// ---- loading

QCoro::Task<bool> AdminHomeScreen::_loadData() {
    QPointer<AdminHomeScreen> self(this);
    // Only the first load shows the loading page; a refresh leaves the tabs on screen.
    _isLoading = true;
    if (m_tabViews->count() == 0) m_states.showLoading();
    const std::shared_ptr<ApiClient> api = _apiClient;
    QCoro::Task<Settled> tablesRequest = settle(api->get(QStringLiteral("/tables")));
    QCoro::Task<Settled> categoriesRequest = settle(api->get(QStringLiteral("/table-categories")));
    QCoro::Task<Settled> activeRequest = settle(api->get(QStringLiteral("/orders?active=true")));
    QCoro::Task<Settled> closedRequest = settle(api->get(QStringLiteral("/orders?status=closed")));
    Settled tables = co_await tablesRequest;
    Settled categories = co_await categoriesRequest;
    Settled active = co_await activeRequest;
    Settled closed = co_await closedRequest;
    if (!self) co_return false;

    QString failure;
    for (const Settled* answer : {&tables, &categories, &active, &closed}) {
        if (answer->failure) {
            failure = describeFailure(answer->failure);
            break;
        }
    }
    if (failure.isEmpty()) {
        // The lists are taken one after the other; a list of the wrong shape stops the load
        // there and the lists taken before it keep their new contents.
        try {
            Json tableList = adminhome::listFrom(tables.response->data, "tables");
            sortTables(tableList);
            self->_tables = std::move(tableList);
            self->_categories = adminhome::listFrom(categories.response->data, "categories");
            // The answers are not read again: their lists move into the home.
            self->_activeOrders =
                adminhome::sharedList(adminhome::orderListFrom(std::move(active.response->data)));
            self->_closedOrders =
                adminhome::sharedList(adminhome::orderListFrom(std::move(closed.response->data)));
        } catch (const std::exception& e) {
            failure = describeFailure(e);
        }
    }
    self->_isLoading = false;
    if (failure.isEmpty())
        self->_loaded = true;
    else
        self->_loadFailure = AppLocalizations::of(self)->dataLoadFailed(failure);
    // After a failed load the lists are as they were, or (a wrong-shaped answer) changed up to
    // where it stopped: the tabs show what they hold.
    self->_showLists();
    if (!failure.isEmpty()) {
        // The screen stays usable with what it had; the refresh button tries again.
        showErrorSnackBar(self, AppLocalizations::of(self)->dataLoadFailed(failure));
    }
    co_return failure.isEmpty();
}

QCoro::Task<void> AdminHomeScreen::_signOut() {
    QPointer<AdminHomeScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    // Leaving the administrator's home also forgets the sign-in on this machine, so the
    // next person at the desk cannot reach the backend with it.
    co_await forgetStoredSignIn(api);
    if (!self) co_return;
    showSignInScreen();
}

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

// The tabs are rebuilt by every load, so what they are handed must not outlive the home.
QCoro::Task<bool> reloadIfAlive(QPointer<AdminHomeScreen> home) {
    if (!home) co_return false;
    co_await home->_loadData();
    co_return bool(home);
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
    nav->setStyleSheet(
        QStringLiteral("QFrame#bottomNavigationBar { background: %1; border-top: 1px solid %2; }")
            .arg(palette().color(QPalette::Base).name(),
                 styling::theme().colours.borderSlate.name()));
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
    _showLoading();
    _loadData();
}

AdminHomeScreen::~AdminHomeScreen() = default;

void AdminHomeScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        if (!_isLoading) _rebuildTabs();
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

void AdminHomeScreen::_showLoading() {
    _isLoading = true;
    // The tab views go with every load and are built afresh when it ends.
    while (m_tabViews->count() > 0) {
        QWidget* view = m_tabViews->widget(0);
        m_tabViews->removeWidget(view);
        view->hide();
        view->deleteLater();
    }
    m_states.showLoading();
}

void AdminHomeScreen::_rebuildTabs() {
    while (m_tabViews->count() > 0) {
        QWidget* view = m_tabViews->widget(0);
        m_tabViews->removeWidget(view);
        view->hide();
        view->deleteLater();
    }
    QPointer<AdminHomeScreen> self(this);
    const AdminListTab::Reload reload = [self] { return reloadIfAlive(self); };
    const std::function<void()> orderChanged = [reload] { reload(); };
    const PullToRefreshArea::Reload pulled = [self] { return pullReload(self); };
    if (!_loaded) {
        // Before the lists were read, zeros and empty lists would tell of a restaurant
        // without tables or orders: each of their tabs shows the failure instead. The
        // settings need none of them.
        const std::function<void()> retry = [self] {
            if (self) self->_loadData();
        };
        for (const char* name : {"dashboardLoadFailure", "tablesLoadFailure", "ordersLoadFailure"})
            m_tabViews->addWidget(
                loadFailurePage(_loadFailure, QString::fromLatin1(name), m_tabViews, retry));
    } else {
        // The dashboard is made in its place: moved there after, its whole tree would be
        // styled again.
        m_tabViews->addWidget(new AdminDashboardTab(_tables, _categories, _activeOrders,
                                                    orderChanged, pulled, m_tabViews));
        m_tabViews->addWidget(new AdminTablesTab(_tables, _categories, reload));
        m_tabViews->addWidget(
            new AdminOrdersTab(_activeOrders, _closedOrders, orderChanged, pulled));
    }
    m_tabViews->addWidget(new AdminSettingsTab);
    m_tabViews->setCurrentIndex(_selectedIndex);
    m_body->setCurrentWidget(m_tabViews);
}

// ---- loading

QCoro::Task<void> AdminHomeScreen::_loadData() {
    QPointer<AdminHomeScreen> self(this);
    _showLoading();
    const std::shared_ptr<ApiClient> api = _apiClient;
    QCoro::Task<Settled> tablesRequest = settle(api->get(QStringLiteral("/tables")));
    QCoro::Task<Settled> categoriesRequest = settle(api->get(QStringLiteral("/table-categories")));
    QCoro::Task<Settled> activeRequest = settle(api->get(QStringLiteral("/orders?active=true")));
    QCoro::Task<Settled> closedRequest = settle(api->get(QStringLiteral("/orders?status=closed")));
    Settled tables = co_await tablesRequest;
    Settled categories = co_await categoriesRequest;
    Settled active = co_await activeRequest;
    Settled closed = co_await closedRequest;
    if (!self) co_return;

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
    self->_rebuildTabs();
    if (!failure.isEmpty()) {
        // The screen stays usable with what it had; the refresh button tries again.
        showErrorSnackBar(self, AppLocalizations::of(self)->dataLoadFailed(failure));
    }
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

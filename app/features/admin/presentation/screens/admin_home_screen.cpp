/*
 * Builds the administrator's home and runs its requests: a dashboard, the tables with their
 * categories, and the orders. _loadData fetches four lists together and stores them in the screen,
 * and _rebuildTabs then builds the three views from those lists, so a view is replaced and not
 * patched. A change runs from a dialog to a request and ends in a new load. The coroutines may
 * outlive the screen, so they hold a QPointer to it and test it after a wait before they touch the
 * screen again.
 */
#include "features/admin/presentation/screens/admin_home_screen.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/network/settled_request.h"
#include "core/services/stored_sign_in.h"
#include "core/theme/app_theme.h"
#include "core/widgets/admin_widgets.h"
#include "core/widgets/order_card.h"
#include "core/widgets/order_detail_modal.h"
#include "features/admin/domain/admin_home_rules.h"
#include "l10n/app_localizations.h"
#include "router.h"
#include "shared/models/order_model.h"
#include "shared/models/table_model.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/widgets.h"

namespace {

using namespace adminwidgets;

// The leading FF is the alpha byte, so the grey is opaque. innerTabBar spells the same grey out as
// #64748B in its style sheet; change both together.
const QColor kSlate = QColor::fromRgba(0xFF64748B);

// Lists and forms stay readable on a wide window.
constexpr int kMaxContentWidth = 900;

// The colour lives in the label's style sheet. A later setStyleSheet on the same label replaces
// it, so further styling has to repeat the colour.
QLabel* greyLabel(const QString& text, QWidget* parent, int size, const QString& objectName) {
    auto* label = textLabel(text, parent, size, 400, objectName);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kSlate.name()));
    return label;
}

// One colour gives both parts: a 15 % tint as the background and a darker shade as the text.
// darker(130) divides the brightness by 1.3, so a value of 195 becomes 150, which keeps the text
// legible on its own tint.
QLabel* chip(const QString& text, const QColor& color, QWidget* parent, const QString& objectName) {
    auto* label = textLabel(text, parent, 11, 600, objectName);
    label->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 2px 8px;")
            .arg(rgba(color, 0.15), color.darker(130).name()));
    return label;
}

// A 22 pixel icon in a 40 pixel square leaves 9 pixels on each side, so the target to hit is
// larger than the picture.
QToolButton* iconButton(const QString& icon, const QColor& color, const QString& objectName,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(icons::icon(icon, color, 22));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    return button;
}

// The button's own text stays empty, because a child label carries the words. That is why the
// accessible name is set by hand; a later setText on the button would paint a second text under
// the row.
QPushButton* raisedButton(const QString& text, const QString& icon, const QColor& color,
                          const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    // Icon and text are laid out by the button's own row, so they stay together and in
    // order in both writing directions.
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    row->addStretch(1);
    if (!icon.isEmpty()) row->addWidget(icons::label(icon, 20, Qt::white, button));
    auto* label = new QLabel(text, button);
    label->setObjectName(QStringLiteral("buttonText"));
    label->setFont(AppTheme::font(14, 600));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(label);
    row->addStretch(1);
    // This has to follow the last addWidget, since it reaches the children that exist now. Presses
    // and hovering over the icon or the text then belong to the button itself.
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
            " padding: 10px 16px; }")
            .arg(color.name()));
    return button;
}

// A scrolling column, centred and no wider than a comfortable reading width.
struct ScrollColumn {
    // `area` is what goes into a page and `column` is where the rows are added. The area has no
    // parent until a caller puts it into a layout or a stack.
    QScrollArea* area;
    QVBoxLayout* column;
};

// The nesting is area, inner widget, holder, column. Callers depend on it: column->parentWidget()
// is the holder, which they use as the parent of new rows, and one parent further up is the inner
// widget, whose margins they change. A further level in between would make them change the wrong
// layout.
ScrollColumn scrollColumn(const QString& objectName) {
    auto* area = new QScrollArea;
    area->setObjectName(objectName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // See-through down to the page, so the lists sit on the theme's background.
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    auto* inner = new QWidget;
    inner->setObjectName(objectName + QStringLiteral("Content"));
    // The rule names the inner widget by its object name, so the transparent background stays with
    // it and does not spread to the cards inside.
    inner->setStyleSheet(
        QStringLiteral("QWidget#%1Content { background: transparent; }").arg(objectName));
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(16, 16, 16, 16);
    auto* holder = new QWidget(inner);
    holder->setMaximumWidth(kMaxContentWidth);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The holder alone has a stretch factor, so it takes the width first, up to its maximum; what
    // is left goes to the two empty stretches and centres it. At 1200 pixels the margins leave
    // 1168, the holder takes 900, and 134 remain on each side.
    row->addStretch(0);
    row->addWidget(holder, 1);
    row->addStretch(0);
    area->setWidget(inner);
    // The viewport is a separate widget with a background of its own, which the rule for
    // QScrollArea does not reach.
    area->viewport()->setAutoFillBackground(false);
    return {area, column};
}

// The first text is the headline at size 16, the others follow at 13. Names are looked up with
// value(i), so a list of names shorter than the texts just leaves the later labels unnamed.
QWidget* emptyState(const QString& icon, const QStringList& texts, const QStringList& objectNames,
                    QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 48, 0, 48);
    column->setSpacing(8);
    column->addWidget(icons::label(icon, 56, QColor(0xCB, 0xD5, 0xE1), box), 0, Qt::AlignHCenter);
    for (int i = 0; i < texts.size(); ++i) {
        auto* label = greyLabel(texts[i], box, i == 0 ? 16 : 13, objectNames.value(i));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    return box;
}

// A bare tab bar has no pages. The caller adds the tabs and connects currentChanged to a
// QStackedWidget, so tabs and pages must be added in the same order.
QTabBar* innerTabBar(const QString& objectName, QWidget* parent) {
    auto* tabs = new QTabBar(parent);
    tabs->setObjectName(objectName);
    tabs->setExpanding(true);
    tabs->setDrawBase(false);
    tabs->setFont(AppTheme::font(14, 600));
    tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 12px 16px; color: #64748B; border: none;"
                       " border-bottom: 2px solid #E2E8F0; }"
                       "QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; }")
            .arg(kIndigo.name()));
    return tabs;
}

// A drop-down in the dialogs' font.
QComboBox* choice(QWidget* parent, const QString& objectName) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setFont(AppTheme::font(14));
    return combo;
}

// The name field and, for tables, the category choice of the table and category dialogs.
struct NameForm {
    // The widget owns both inputs. Copies of this struct copy the pointers, so they refer to the
    // same inputs and are valid as long as the widget lives.
    QWidget* widget = nullptr;
    QLineEdit* name = nullptr;
    // Stays null in the category dialogs, which is why closeWithName tests it.
    QComboBox* category = nullptr;
};

// The form has no parent yet; nameDialog hands it to the dialog as its content. An empty `text`
// starts a new entry, an edit passes the present name.
NameForm nameForm(const QString& label, const QString& hint, const QString& text) {
    NameForm form;
    form.widget = new QWidget;
    auto* column = new QVBoxLayout(form.widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(textLabel(label, form.widget, 13, 500, QStringLiteral("nameFieldLabel")));
    form.name = new QLineEdit(text, form.widget);
    form.name->setObjectName(QStringLiteral("nameField"));
    form.name->setFont(AppTheme::font(14));
    form.name->setPlaceholderText(hint);
    column->addWidget(form.name);
    return form;
}

// The category choice: "none" first, then the home's categories in their order.
QComboBox* addCategoryChoice(NameForm& form, const QString& label, const QString& noneText,
                             const Json& categories, std::optional<qint64> selected) {
    // Valid because nameForm gives the widget a QVBoxLayout. A different layout there would break
    // this cast without a compiler error.
    auto* column = static_cast<QVBoxLayout*>(form.widget->layout());
    column->addSpacing(8);
    column->addWidget(
        textLabel(label, form.widget, 13, 500, QStringLiteral("categoryChoiceLabel")));
    QComboBox* combo = choice(form.widget, QStringLiteral("categoryCombo"));
    // This item carries no data, so currentData() is an invalid variant for it. chosenCategory
    // reads that as "no category".
    combo->addItem(noneText);
    for (const Json& category : categories) {
        const std::optional<qint64> id = json::integer(category, "id");
        // Without an id there is nothing to send to the backend, so such a category is not
        // offered.
        if (!id) continue;
        combo->addItem(json::string(category, "name").value_or(QString()), QVariant(*id));
        // The item just added is the last one, hence count() - 1. If no id matches, or none was
        // asked for, the combo stays on its first item, "none".
        if (selected == id) combo->setCurrentIndex(combo->count() - 1);
    }
    column->addWidget(combo);
    form.category = combo;
    return combo;
}

// Keeps "no category" apart from a number: an invalid or null variant gives an empty optional,
// while a variant holding 7 gives 7. A missing map entry is invalid too and ends the same way.
std::optional<qint64> chosenCategory(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toLongLong();
}

// Turns a dialog's confirm button into one that closes only with a non-blank name.
void closeWithName(AppDialog* dialog, QPushButton* confirm, NameForm form) {
    // This drops the connections from the button's click to the dialog, so it must come before the
    // new one: that one also has the dialog as its receiver and would be removed with the rest.
    QObject::disconnect(confirm, &QPushButton::clicked, dialog, nullptr);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, form] {
        const QString name = form.name->text().trimmed();
        if (name.isEmpty()) return;  // blank: nothing happens, the dialog stays
        // The dialog's result is a map with the keys "name" and "category". The coroutines that
        // open these dialogs read it by the same keys, so a renamed key has to change in both
        // places.
        QVariantMap result;
        result.insert(QStringLiteral("name"), name);
        result.insert(QStringLiteral("category"),
                      form.category ? form.category->currentData() : QVariant());
        dialog->close(result);
    });
    // Enter in the field goes through the button's click, so a blank name is held back there as
    // well.
    QObject::connect(form.name, &QLineEdit::returnPressed, confirm, &QPushButton::click);
}

// The table and category dialogs: the form, then Cancel and the button that confirms a name.
AppDialog* nameDialog(QWidget* parent, const QString& title, const QString& objectName,
                      const NameForm& form, const QString& confirmText,
                      const QString& confirmName) {
    const AppLocalizations* l10n = AppLocalizations::of(parent);
    auto* dialog = new AppDialog(parent, title);
    dialog->setObjectName(objectName);
    dialog->setContent(form.widget);
    // Cancel closes with an invalid variant, the same result a dismissed dialog gives. The callers
    // therefore need one test, isValid(), for both.
    dialog->addButton(l10n->cancel(), QVariant(), QStringLiteral("cancelButton"));
    // The form is copied into the click handler here. It has to be complete by now, the category
    // choice included.
    closeWithName(dialog, dialog->addButton(confirmText, true, confirmName, true), form);
    return dialog;
}

}  // namespace

// ---- shell

AdminHomeScreen::AdminHomeScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("adminHomeScreen"));
    // A subclass of QWidget does not paint a style sheet's background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    _apiClient = getIt.get<ApiClient>();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Title and tool tip start empty; retranslate fills them in and does so again when the
    // language changes.
    m_appBar = new AppBar(QString(), this);
    m_refreshButton =
        m_appBar->addAction(QStringLiteral("refresh"), QString(), QStringLiteral("refreshButton"));
    m_logoutButton =
        m_appBar->addAction(QStringLiteral("logout"), QString(), QStringLiteral("logoutButton"));
    // The task that _loadData returns is dropped, and the coroutine carries on without it. Nobody
    // waits for its end or hears of an exception, so it has to report failures itself.
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { _loadData(); });
    connect(m_logoutButton, &QToolButton::clicked, this, [this] { _signOut(); });
    page->addWidget(m_appBar);

    // Page 0 is the progress circle and page 1 holds the tab views. _showLoading and _rebuildTabs
    // switch by these numbers, so the two pages must be added in this order.
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("adminBody"));
    auto* loading = makePage(m_body);
    loading->setObjectName(QStringLiteral("adminLoading"));
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressCircle(loading, 40), 0, Qt::AlignCenter);
    m_body->addWidget(loading);
    m_tabViews = new QStackedWidget(m_body);
    m_tabViews->setObjectName(QStringLiteral("adminTabViews"));
    m_body->addWidget(m_tabViews);
    page->addWidget(m_body, 1);

    auto* nav = new QFrame(this);
    nav->setObjectName(QStringLiteral("bottomNavigationBar"));
    nav->setAttribute(Qt::WA_StyledBackground);
    nav->setStyleSheet(
        QStringLiteral(
            "QFrame#bottomNavigationBar { background: %1; border-top: 1px solid #E2E8F0; }")
            .arg(palette().color(QPalette::Base).name()));
    auto* navRow = new QHBoxLayout(nav);
    navRow->setContentsMargins(8, 6, 8, 6);
    navRow->setSpacing(4);
    // The settings menu joins as the fourth destination with its own screen.
    const QStringList navNames = {QStringLiteral("dashboardNavButton"),
                                  QStringLiteral("tablesNavButton"),
                                  QStringLiteral("ordersNavButton")};
    // The position in this list is the destination's number. The labels and icons in retranslate
    // and the views in _rebuildTabs follow the same order, so a new destination has to be added in
    // all of them at the same place.
    for (int i = 0; i < navNames.size(); ++i) {
        auto* button = new QToolButton(nav);
        button->setObjectName(navNames[i]);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(56);
        button->setIconSize(QSize(24, 24));
        button->setFont(AppTheme::font(12, 600));
        // A checkable button flips its own state on a click, so a tap on the selected destination
        // would uncheck it. selectTab runs retranslate, which sets the checks again from the
        // selected index.
        connect(button, &QToolButton::clicked, this, [this, i] { selectTab(i); });
        navRow->addWidget(button);
        m_navButtons.append(button);
    }
    page->addWidget(nav);

    // Needs the app bar, the log-out button and the navigation buttons, so it runs once they all
    // exist.
    retranslate();
    _showLoading();
    _loadData();
}

AdminHomeScreen::~AdminHomeScreen() = default;

void AdminHomeScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // During a load there are no tab views to translate. The views built when it ends take
        // their texts in the language of that moment.
        if (!_isLoading) _rebuildTabs();
    }
    QWidget::changeEvent(event);
}

// Sets the language and also the look of the selected destination: colour, icon and check mark are
// derived from _selectedIndex. That is why selectTab calls it although no text changes.
void AdminHomeScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    m_appBar->setTitle(l10n->adminPanel());
    m_logoutButton->setToolTip(l10n->logout());
    const QStringList labels = {l10n->dashboard(), l10n->tables(), l10n->orders()};
    const QStringList iconNames = {QStringLiteral("dashboard"), QStringLiteral("table_restaurant"),
                                   QStringLiteral("receipt_long")};
    for (int i = 0; i < m_navButtons.size(); ++i) {
        QToolButton* button = m_navButtons[i];
        const bool selected = i == _selectedIndex;
        const QColor color = selected ? kIndigo : kSlate;
        button->setText(labels.value(i));
        button->setIcon(icons::icon(iconNames.value(i), color, 24));
        button->setChecked(selected);
        button->setStyleSheet(
            QStringLiteral(
                "QToolButton { color: %1; border: none; border-radius: 12px; padding: 4px; }"
                "QToolButton:checked { background: %2; }")
                .arg(color.name(), rgba(kIndigo, 0.10)));
    }
}

// During a load the stack is empty, so a tap just stores the index. Tapping the third destination
// then keeps 2 in _selectedIndex, and _rebuildTabs opens that page when the views are back.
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
        // Taking a view out of the stack does not delete it and leaves it a child widget, so it is
        // hidden first. deleteLater waits for the event loop, so a view is not destroyed while a
        // handler of one of its own widgets may still be running.
        QWidget* view = m_tabViews->widget(0);
        m_tabViews->removeWidget(view);
        view->hide();
        view->deleteLater();
    }
    m_body->setCurrentIndex(0);
}

void AdminHomeScreen::_rebuildTabs() {
    // A language change comes here without _showLoading, so the old views may still be in the
    // stack; after a load this loop finds nothing. The new views start at their first inner tab
    // and at the top of their lists.
    while (m_tabViews->count() > 0) {
        QWidget* view = m_tabViews->widget(0);
        m_tabViews->removeWidget(view);
        view->hide();
        view->deleteLater();
    }
    m_tabViews->addWidget(_buildDashboard());
    m_tabViews->addWidget(_buildTablesAndCategories());
    m_tabViews->addWidget(_buildOrders());
    // The first view added becomes the current one by itself, so the chosen destination is
    // restored after all three are in.
    m_tabViews->setCurrentIndex(_selectedIndex);
    m_body->setCurrentIndex(1);
}

// ---- loading

QCoro::Task<void> AdminHomeScreen::_loadData() {
    // Turns null when the screen is destroyed during a wait. `this` must not be used after the
    // first co_await until the pointer has been tested.
    QPointer<AdminHomeScreen> self(this);
    _showLoading();
    // A copy of its own keeps the client alive while the requests run, even if the screen goes
    // away in the meantime.
    const std::shared_ptr<ApiClient> api = _apiClient;
    // The four tasks are started before the first is awaited, so the requests overlap and the wait
    // is about that of the slowest. settle hands a failure back as a value, so one failed request
    // does not throw past the other three.
    QCoro::Task<Settled> tablesRequest = settle(api->get(QStringLiteral("/tables")));
    QCoro::Task<Settled> categoriesRequest = settle(api->get(QStringLiteral("/table-categories")));
    QCoro::Task<Settled> activeRequest = settle(api->get(QStringLiteral("/orders?active=true")));
    QCoro::Task<Settled> closedRequest = settle(api->get(QStringLiteral("/orders?status=closed")));
    const Settled tables = co_await tablesRequest;
    const Settled categories = co_await categoriesRequest;
    const Settled active = co_await activeRequest;
    const Settled closed = co_await closedRequest;
    if (!self) co_return;

    QString failure;
    // With several failures the user hears of one: the first in this order, not the first in time.
    for (const Settled* answer : {&tables, &categories, &active, &closed}) {
        if (answer->failure) {
            failure = describeFailure(answer->failure);
            break;
        }
    }
    // The stored lists are left alone unless all four requests succeeded, so the views do not mix
    // fresh lists with old ones because of a failed request.
    if (failure.isEmpty()) {
        // The lists are taken one after the other; a list of the wrong shape stops the load
        // there and the lists taken before it keep their new contents.
        try {
            Json tableList = adminhome::listFrom(tables.response->data, "tables");
            // Sorted before it is stored, as the tables tab shows the rows in stored order. The
            // work is done on a local list, so a throw up to here leaves the old tables in place.
            sortTables(tableList);
            self->_tables = std::move(tableList);
            self->_categories = adminhome::listFrom(categories.response->data, "categories");
            self->_activeOrders = adminhome::orderListFrom(active.response->data);
            self->_closedOrders = adminhome::orderListFrom(closed.response->data);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    self->_isLoading = false;
    // The views are rebuilt after a failure too, since _showLoading removed them. They then show
    // the lists the screen still holds.
    self->_rebuildTabs();
    if (!failure.isEmpty()) {
        // The screen stays usable with what it had; the refresh button tries again.
        showErrorSnackBar(self, AppLocalizations::of(self)->dataLoadFailed(failure));
    }
}

QCoro::Task<void> AdminHomeScreen::_signOut() {
    // The route changes after the stored sign-in has been dealt with, and not at all if the screen
    // went away during the wait.
    QPointer<AdminHomeScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    // Leaving the administrator's home also forgets the sign-in on this machine, so the
    // next person at the desk cannot reach the backend with it.
    co_await forgetStoredSignIn(api);
    if (!self) co_return;
    AppRouter::router()->go(QStringLiteral("/phone-login"));
}

// Puts the translated word for "error" before the reason. _sendAndReload uses it for a refused or
// failed change.
void AdminHomeScreen::_showError(const QString& failure) {
    showErrorSnackBar(this, AppLocalizations::of(this)->error() + QStringLiteral(": ") + failure);
}

void AdminHomeScreen::_showMessage(const QString& text) {
    // The tables tabs speak in the toolkit's plain bar.
    SnackBar bar;
    bar.text = text;
    showSnackBar(this, bar);
}

// ---- dashboard

QWidget* AdminHomeScreen::_buildOrderCard(const Json& order) {
    // The order is copied into the handler, because a reload replaces the lists that the reference
    // points into.
    return new OrderCard(order, [this, order] { _openOrder(order); });
}

void AdminHomeScreen::_openOrder(const Json& order) {
    QPointer<AdminHomeScreen> self(this);
    // The sheet can report a change after the screen has gone, so its callback goes through the
    // QPointer. A change there leads to a full load, which also brings the counters up to date.
    OrderDetailModal::open(this, order, [self] {
        if (self) self->_loadData();
    });
}

QWidget* AdminHomeScreen::_buildDashboard() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    ScrollColumn scroll = scrollColumn(QStringLiteral("dashboardView"));
    // The widget that the column lays out. It is given as parent to the new labels and cards, so
    // they are deleted together with the view.
    QWidget* holder = scroll.column->parentWidget();

    scroll.column->addWidget(textLabel(l10n->welcome() + QStringLiteral(" 👋"), holder, 24, 700,
                                       QStringLiteral("welcomeLabel")));

    // One row of the table below. The values are counted from the stored lists while the view is
    // built; a new load brings new numbers by building the view again.
    struct Stat {
        QString objectName;
        QString label;
        int value;
        QString icon;
        QColor color;
    };
    const Stat stats[] = {
        {QStringLiteral("totalTablesCard"), l10n->totalTables(), int(_tables.size()),
         QStringLiteral("table_restaurant"), kIndigo},
        {QStringLiteral("occupiedTablesCard"), l10n->occupiedTables(),
         adminhome::occupiedTableCount(_tables), QStringLiteral("event_seat"), kOrange},
        {QStringLiteral("activeOrdersCard"), l10n->activeOrders(), int(_activeOrders.size()),
         QStringLiteral("receipt_long"), kGreen},
        {QStringLiteral("categoriesCard"), l10n->categories(), int(_categories.size()),
         QStringLiteral("category"), kAmber},
    };
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    int index = 0;
    for (const Stat& stat : stats) {
        auto* card = new Card(holder, 1);
        card->setObjectName(stat.objectName);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(6);
        column->addWidget(iconCircle(stat.icon, 40, stat.color, card));
        auto* value =
            textLabel(QString::number(stat.value), card, 28, 700, QStringLiteral("statValue"));
        column->addWidget(value);
        auto* label = greyLabel(stat.label, card, 13, QStringLiteral("statLabel"));
        label->setWordWrap(true);
        column->addWidget(label);
        // Fills two columns row by row: index 0 and 1 make the first row, 2 and 3 the second.
        // Index 3 gives row 3 / 2 = 1 and column 3 % 2 = 1.
        grid->addWidget(card, index / 2, index % 2);
        ++index;
    }
    scroll.column->addLayout(grid);

    scroll.column->addSpacing(8);
    scroll.column->addWidget(
        textLabel(l10n->activeOrders(), holder, 18, 700, QStringLiteral("activeOrdersHeading")));
    if (_activeOrders.empty()) {
        auto* none =
            greyLabel(l10n->noActiveOrders(), holder, 14, QStringLiteral("noActiveOrdersLabel"));
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 24, 0, 24);
        scroll.column->addWidget(none);
    } else {
        int shown = 0;
        for (const Json& order : _activeOrders) {
            // The counter is compared before it is raised, so exactly the limit is shown: with a
            // limit of 3 the tests see 0, 1 and 2, and the fourth order meets 3 and ends the loop.
            if (shown++ >= adminhome::dashboardOrderLimit) break;
            scroll.column->addWidget(_buildOrderCard(order));
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of being spread over the
    // page.
    scroll.column->addStretch(1);
    return scroll.area;
}

// ---- orders tab

QWidget* AdminHomeScreen::_buildOrders() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("ordersView"));
    auto* outer = new QHBoxLayout(view);
    outer->setContentsMargins(16, 16, 16, 0);
    auto* holder = new QWidget(view);
    // The same width limit as in scrollColumn. It is set here as well because the header and the
    // tab bar stand outside the scrolling lists and stay in place while those move.
    holder->setMaximumWidth(kMaxContentWidth);
    outer->addWidget(holder, 1);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new Card(holder, 1);
    header->setObjectName(QStringLiteral("ordersHeaderCard"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 16, 16, 16);
    headerColumn->setSpacing(4);
    headerColumn->addWidget(textLabel(l10n->orderManagement(), header, 20, 700,
                                      QStringLiteral("orderManagementTitle")));
    headerColumn->addWidget(greyLabel(l10n->activeOrdersCount(qint64(_activeOrders.size())), header,
                                      13, QStringLiteral("activeOrdersCountLabel")));
    headerColumn->addSpacing(8);
    auto* counters = new QHBoxLayout;
    counters->setSpacing(8);
    struct Counter {
        QString objectName;
        QString status;
        QString label;
        QColor color;
    };
    // "confirmed" and unknown words count in the header's total only.
    const Counter list[] = {
        {QStringLiteral("pendingCounter"), OrderStatus::pending, l10n->statusWaiting(), kOrange},
        {QStringLiteral("preparingCounter"), OrderStatus::preparing, l10n->statusPreparing(),
         kAmber},
        {QStringLiteral("readyCounter"), OrderStatus::ready, l10n->statusReady(), kGreen},
        {QStringLiteral("servedCounter"), OrderStatus::served, l10n->statusServed(), kBlue},
    };
    for (const Counter& counter : list) {
        auto* box = new QFrame(header);
        box->setObjectName(counter.objectName);
        box->setAttribute(Qt::WA_StyledBackground);
        // The rule goes by object name because QLabel is itself a QFrame: a rule for plain QFrame
        // would also tint the number and the caption inside the box.
        box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 10px; }")
                               .arg(counter.objectName, rgba(counter.color, 0.10)));
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(8, 10, 8, 10);
        boxColumn->setSpacing(2);
        // Counted from the active orders alone; the closed ones appear in the second tab's title.
        auto* value = textLabel(
            QString::number(adminhome::countOrdersWithStatus(_activeOrders, counter.status)), box,
            22, 700, QStringLiteral("counterValue"));
        value->setAlignment(Qt::AlignCenter);
        value->setStyleSheet(QStringLiteral("color: %1;").arg(counter.color.darker(115).name()));
        boxColumn->addWidget(value);
        auto* label = textLabel(counter.label, box, 12, 500, QStringLiteral("counterLabel"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(kSlate.name()));
        boxColumn->addWidget(label);
        // Equal stretch factors give the counters equal widths, whatever the length of their
        // captions.
        counters->addWidget(box, 1);
    }
    headerColumn->addLayout(counters);
    column->addWidget(header);

    auto* tabs = innerTabBar(QStringLiteral("ordersTabBar"), holder);
    tabs->addTab(l10n->activeTab(qint64(_activeOrders.size())));
    tabs->addTab(l10n->closedTab(qint64(_closedOrders.size())));
    column->addWidget(tabs);
    auto* pages = new QStackedWidget(holder);
    pages->setObjectName(QStringLiteral("ordersPages"));
    // The pages follow the order of the tabs above, active first. The connection below passes the
    // tab's index straight on as the page's index.
    pages->addWidget(_buildOrdersList(_activeOrders, true));
    pages->addWidget(_buildOrdersList(_closedOrders, false));
    connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    column->addWidget(pages, 1);
    return view;
}

// Serves both order tabs. `active` decides the object name and the text for an empty list; the
// cards are built alike.
QWidget* AdminHomeScreen::_buildOrdersList(const Json& orders, bool active) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    ScrollColumn scroll = scrollColumn(active ? QStringLiteral("activeOrdersList")
                                              : QStringLiteral("closedOrdersList"));
    // Two parents up from the column is the inner widget of scrollColumn. Its side margins of 16
    // go to 0, because the orders view already has 16 on each side and the cards would otherwise
    // stand in by 32.
    scroll.column->parentWidget()->parentWidget()->layout()->setContentsMargins(0, 4, 0, 16);
    if (orders.empty()) {
        scroll.column->addWidget(emptyState(
            QStringLiteral("receipt_long"),
            {active ? l10n->noActiveOrdersMessage() : l10n->noClosedOrdersMessage(),
             l10n->newOrdersWillAppear()},
            {QStringLiteral("emptyOrdersLabel"), QStringLiteral("newOrdersWillAppearLabel")},
            scroll.column->parentWidget()));
    } else {
        for (const Json& order : orders) scroll.column->addWidget(_buildOrderCard(order));
    }
    // Added in both cases, so the empty text and a short list alike stay at the top.
    scroll.column->addStretch(1);
    return scroll.area;
}

// ---- tables and table categories

QWidget* AdminHomeScreen::_buildTablesAndCategories() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("tablesView"));
    auto* outer = new QHBoxLayout(view);
    outer->setContentsMargins(16, 8, 16, 0);
    auto* holder = new QWidget(view);
    holder->setMaximumWidth(kMaxContentWidth);
    outer->addWidget(holder, 1);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* tabs = innerTabBar(QStringLiteral("tablesTabBar"), holder);
    // The numbers in the titles are read while the view is built. They stay right because a change
    // ends in a load that builds the view again.
    tabs->addTab(l10n->tablesCount(qint64(_tables.size())));
    tabs->addTab(l10n->categoriesCount(qint64(_categories.size())));
    column->addWidget(tabs);
    auto* pages = new QStackedWidget(holder);
    pages->setObjectName(QStringLiteral("tablesPages"));
    // Tables first, then categories, as in the tab bar; the index is handed over unchanged.
    pages->addWidget(_buildTablesTab());
    pages->addWidget(_buildCategoriesTab());
    connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    column->addWidget(pages, 1);
    return view;
}

QWidget* AdminHomeScreen::_buildTablesTab() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tablesList"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* single = raisedButton(l10n->addSingle(), QStringLiteral("add"), kIndigo,
                                QStringLiteral("addSingleButton"), tab);
    auto* bulk = raisedButton(l10n->addBulk(), QStringLiteral("playlist_add"), kGreen,
                              QStringLiteral("addBulkButton"), tab);
    // Both buttons stand above the scroll area, so they stay within reach in a long list. The task
    // a dialog method returns is dropped, so it runs on by itself after the click.
    connect(single, &QPushButton::clicked, this, [this] { _showAddTableDialog(); });
    connect(bulk, &QPushButton::clicked, this, [this] { _showBulkAddTableDialog(); });
    buttons->addWidget(single, 1);
    buttons->addWidget(bulk, 1);
    column->addLayout(buttons);

    ScrollColumn scroll = scrollColumn(QStringLiteral("tablesScroll"));
    // Removes the side margins of the inner widget, as the surrounding view already sets them.
    scroll.column->parentWidget()->parentWidget()->layout()->setContentsMargins(0, 4, 0, 16);
    QWidget* holder = scroll.column->parentWidget();
    scroll.column->setSpacing(8);
    // No early return is needed: with no tables the loop below makes no rows, and the stretch
    // after it still holds the text at the top.
    if (_tables.empty()) {
        scroll.column->addWidget(emptyState(QStringLiteral("table_restaurant"), {l10n->noTables()},
                                            {QStringLiteral("noTablesLabel")}, holder));
    }
    for (const Json& table : _tables) {
        const TableModel model(table);
        auto* row = new Card(holder, 1);
        row->setObjectName(QStringLiteral("tableRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 8, 10);
        line->setSpacing(12);
        line->addWidget(iconCircle(QStringLiteral("table_restaurant"), 40, kIndigo, row));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(textLabel(model.name().value_or(QStringLiteral("Masa")), row, 15, 600,
                                   QStringLiteral("tableNameLabel")));
        // The row shows the category the backend nested; the edit dialog goes by the id.
        if (!model.category()) {
            texts->addWidget(
                greyLabel(l10n->uncategorized(), row, 12, QStringLiteral("uncategorizedLabel")));
        } else {
            auto* categoryChip = chip(model.categoryName().value_or(QString()), kIndigo, row,
                                      QStringLiteral("tableCategoryChip"));
            // Without an alignment the layout would stretch the chip over the whole row.
            // AlignLeading keeps it as wide as its text and at the side where reading starts.
            texts->addWidget(categoryChip, 0, Qt::AlignLeading);
        }
        line->addLayout(texts, 1);
        auto* edit =
            iconButton(QStringLiteral("edit"), kBlue, QStringLiteral("editTableButton"), row);
        auto* remove =
            iconButton(QStringLiteral("delete"), kRed, QStringLiteral("deleteTableButton"), row);
        // The whole record is copied into the handler, so the edit dialog opens with the values
        // shown in this row.
        connect(edit, &QToolButton::clicked, this, [this, table] { _showEditTableDialog(table); });
        const qint64 id = model.id().value_or(0);
        connect(remove, &QToolButton::clicked, this, [this, id] { _deleteTable(id); });
        line->addWidget(edit);
        line->addWidget(remove);
        scroll.column->addWidget(row);
    }
    scroll.column->addStretch(1);
    column->addWidget(scroll.area, 1);
    return tab;
}

QWidget* AdminHomeScreen::_buildCategoriesTab() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("categoriesList"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(8);
    auto* add = raisedButton(l10n->addNewCategory(), QStringLiteral("add"), kIndigo,
                             QStringLiteral("addNewCategoryButton"), tab);
    connect(add, &QPushButton::clicked, this, [this] { _showAddCategoryDialog(); });
    column->addWidget(add);

    ScrollColumn scroll = scrollColumn(QStringLiteral("categoriesScroll"));
    scroll.column->parentWidget()->parentWidget()->layout()->setContentsMargins(0, 4, 0, 16);
    QWidget* holder = scroll.column->parentWidget();
    scroll.column->setSpacing(8);
    if (_categories.empty()) {
        scroll.column->addWidget(emptyState(QStringLiteral("category"), {l10n->noCategories()},
                                            {QStringLiteral("noCategoriesLabel")}, holder));
    }
    int index = 0;
    for (const Json& category : _categories) {
        const TableCategoryModel model(category);
        // Colour and number come from the row's position and not from the category. The first row
        // has index 0 and shows 1; when a category is deleted, the ones after it move up and take
        // new numbers and colours.
        const QColor color = tableCategoryBadgeColor(index);
        auto* row = new Card(holder, 1);
        row->setObjectName(QStringLiteral("categoryRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 8, 10);
        line->setSpacing(12);
        auto* badge =
            textLabel(QString::number(index + 1), row, 16, 700, QStringLiteral("categoryBadge"));
        badge->setFixedSize(40, 40);
        badge->setAlignment(Qt::AlignCenter);
        // Also kept as a property, so the colour can be read back without taking the style sheet
        // apart.
        badge->setProperty("badgeColor", color.name());
        badge->setStyleSheet(
            QStringLiteral("background: %1; color: white; border-radius: 10px;").arg(color.name()));
        line->addWidget(badge);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(textLabel(model.name().value_or(l10n->categories()), row, 15, 600,
                                   QStringLiteral("categoryNameLabel")));
        // Counted from the tables of the last load, without a request of its own. A category
        // without an id cannot be matched to tables and shows 0.
        const int count = model.id() ? adminhome::tablesInCategory(_tables, *model.id()) : 0;
        auto* countChip =
            chip(l10n->tableCount(count), color, row, QStringLiteral("tableCountChip"));
        texts->addWidget(countChip, 0, Qt::AlignLeading);
        line->addLayout(texts, 1);
        auto* edit =
            iconButton(QStringLiteral("edit"), kBlue, QStringLiteral("editCategoryButton"), row);
        auto* remove =
            iconButton(QStringLiteral("delete"), kRed, QStringLiteral("deleteCategoryButton"), row);
        // As with the tables, the handler holds a copy of the record, independent of the stored
        // list.
        connect(edit, &QToolButton::clicked, this,
                [this, category] { _showEditCategoryDialog(category); });
        const qint64 id = model.id().value_or(0);
        connect(remove, &QToolButton::clicked, this, [this, id] { _deleteCategory(id); });
        line->addWidget(edit);
        line->addWidget(remove);
        scroll.column->addWidget(row);
        ++index;
    }
    scroll.column->addStretch(1);
    column->addWidget(scroll.area, 1);
    return tab;
}

// ---- table dialogs and requests

QCoro::Task<void> AdminHomeScreen::_showAddTableDialog() {
    QPointer<AdminHomeScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    NameForm form = nameForm(l10n->tableName(), l10n->tableHint(), QString());
    // Has to come before nameDialog. That call copies the form into the confirm handler, and a
    // category choice added later would be null in the copy, so the chosen category would be lost.
    addCategoryChoice(form, l10n->selectCategory(), l10n->noCategory(), _categories, std::nullopt);
    AppDialog* dialog = nameDialog(this, l10n->newTable(), QStringLiteral("newTableDialog"), form,
                                   l10n->add(), QStringLiteral("addButton"));
    form.name->setFocus();

    const QVariant result = co_await dialog->exec();
    // Invalid means cancelled or dismissed. Past this test the map holds a name that is trimmed
    // and not blank, because closeWithName lets nothing else through.
    if (!self || !result.isValid()) co_return;
    const QVariantMap values = result.toMap();
    co_await self->_createTable(values.value(QStringLiteral("name")).toString(),
                                chosenCategory(values.value(QStringLiteral("category"))));
}

// The parameters are taken by value since a coroutine keeps its own copies across a wait; a
// reference could point to something that has gone by then.
QCoro::Task<void> AdminHomeScreen::_createTable(QString name, std::optional<qint64> categoryId) {
    QPointer<AdminHomeScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const Json body = TableRequest{name, categoryId}.toJson();
    // The request is passed on as a function, so _sendAndReload starts it inside its own try
    // block. The function holds the client and the body by value and needs nothing of the screen.
    const Request send = [api, body] { return api->post(QStringLiteral("/tables"), body); };
    const bool done = co_await _sendAndReload(send);
    // The message comes after the reload, so it appears over the rebuilt views. A failed request
    // has been reported already.
    if (!self || !done) co_return;
    self->_showMessage(AppLocalizations::of(self)->tableCreated());
}

QCoro::Task<void> AdminHomeScreen::_showEditTableDialog(Json table) {
    QPointer<AdminHomeScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // `table` is this coroutine's own copy, so the id is still at hand after the dialog, even if
    // the stored list was replaced in the meantime.
    const TableModel model(table);
    NameForm form = nameForm(l10n->tableName(), QString(), model.name().value_or(QString()));
    // Preselects by the table's category id; a table without one opens on "none".
    addCategoryChoice(form, l10n->selectCategory(), l10n->noCategory(), _categories,
                      model.tableCategoryId());
    AppDialog* dialog = nameDialog(this, l10n->editTable(), QStringLiteral("editTableDialog"), form,
                                   l10n->save(), QStringLiteral("saveButton"));

    const QVariant result = co_await dialog->exec();
    if (!self || !result.isValid()) co_return;
    const QVariantMap values = result.toMap();
    co_await self->_updateTable(model.id().value_or(0),
                                values.value(QStringLiteral("name")).toString(),
                                chosenCategory(values.value(QStringLiteral("category"))));
}

QCoro::Task<void> AdminHomeScreen::_updateTable(qint64 id, QString name,
                                                std::optional<qint64> categoryId) {
    // An edit gives no success message: the reloaded list shows the new values, and a failure is
    // reported by _sendAndReload. With nothing left to do after the wait, no QPointer is needed
    // here.
    const std::shared_ptr<ApiClient> api = _apiClient;
    const Json body = TableRequest{name, categoryId}.toJson();
    const Request send = [api, id, body] { return api->put(TableModel::path(id), body); };
    co_await _sendAndReload(send);
}

QCoro::Task<void> AdminHomeScreen::_deleteTable(qint64 id) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // The texts and the path are all that differ between deleting a table and deleting a category;
    // the question and the request are shared.
    co_await _confirmAndDelete(l10n->deleteTable(), l10n->deleteTableConfirm(),
                               TableModel::path(id));
}

QCoro::Task<void> AdminHomeScreen::_showBulkAddTableDialog() {
    QPointer<AdminHomeScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* dialog = new AppDialog(this, l10n->bulkAddTables());
    dialog->setObjectName(QStringLiteral("bulkAddDialog"));
    // The range holds the chosen numbers and the two combos mirror it. It is shared because the
    // handlers outlive the block they are written in and must all see the same values.
    auto range = std::make_shared<BulkTableRange>();

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(8);
    // Captures by reference, which holds because it is called just twice and before the first
    // wait. An item's index is its number less minNumber: if the range began at 1, number 5 would
    // be at index 4.
    auto numberChoice = [&](const QString& label, const QString& objectName, int value) {
        auto* box = new QVBoxLayout;
        box->setSpacing(6);
        box->addWidget(textLabel(label, content, 13, 500));
        QComboBox* combo = choice(content, objectName);
        for (int n = BulkTableRange::minNumber; n <= BulkTableRange::maxNumber; ++n)
            combo->addItem(QString::number(n), n);
        combo->setCurrentIndex(value - BulkTableRange::minNumber);
        box->addWidget(combo);
        numbers->addLayout(box, 1);
        return combo;
    };
    QComboBox* start =
        numberChoice(l10n->startNumber(), QStringLiteral("startNumberCombo"), range->start());
    // The arrow leads from the first number to the last, so it turns round in a right-to-left
    // layout.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    numbers->addWidget(
        icons::label(rtl ? QStringLiteral("arrow_back") : QStringLiteral("arrow_forward"), 22,
                     kSlate, content),
        0, Qt::AlignBottom);
    QComboBox* end =
        numberChoice(l10n->endNumber(), QStringLiteral("endNumberCombo"), range->end());
    column->addLayout(numbers);

    column->addSpacing(4);
    column->addWidget(textLabel(l10n->categoryDropdownLabel(), content, 13, 500));
    QComboBox* category = choice(content, QStringLiteral("bulkCategoryCombo"));
    // Has no data, so currentData() is invalid and the tables are created without a category.
    category->addItem(l10n->uncategorizedAlt());
    for (const Json& entry : _categories) {
        if (const auto id = json::integer(entry, "id"))
            category->addItem(json::string(entry, "name").value_or(QString()), QVariant(*id));
    }
    column->addWidget(category);

    auto* info = new QLabel(content);
    info->setObjectName(QStringLiteral("bulkInfoLabel"));
    info->setWordWrap(true);
    info->setFont(AppTheme::font(13, 500));
    info->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 10px 12px;")
            .arg(rgba(kIndigo, 0.08), kIndigo.darker(130).name()));
    column->addWidget(info);
    dialog->setContent(content);

    dialog->addButton(l10n->cancel(), QVariant(), QStringLiteral("cancelButton"));
    QPushButton* confirm =
        dialog->addButton(QString(), true, QStringLiteral("addTablesButton"), true);
    // Clears the button's earlier connections to the dialog before the new one is made; afterwards
    // it would remove that one too.
    QObject::disconnect(confirm, &QPushButton::clicked, dialog, nullptr);
    connect(confirm, &QPushButton::clicked, dialog, [dialog, range, category] {
        QVariantMap values;
        // Read from the range and not from the combos, so the numbers sent are the ones announced
        // in the info text.
        values.insert(QStringLiteral("start"), range->start());
        values.insert(QStringLiteral("end"), range->end());
        values.insert(QStringLiteral("category"), category->currentData());
        dialog->close(values);
    });

    QPointer<AdminHomeScreen> screen(this);
    auto refresh = [range, start, end, info, confirm, screen] {
        // Translations are looked up through the screen, so nothing is refreshed once it has gone.
        if (!screen) return;
        const AppLocalizations* texts = AppLocalizations::of(screen);
        // Setting an index emits currentIndexChanged, whose handler would write to the range and
        // call this function again. Both combos stay silent until the function returns.
        const QSignalBlocker blockStart(start);
        const QSignalBlocker blockEnd(end);
        // Both combos are written back, not just the one that was touched, so they agree with the
        // range whatever it made of the new value.
        start->setCurrentIndex(range->start() - BulkTableRange::minNumber);
        end->setCurrentIndex(range->end() - BulkTableRange::minNumber);
        info->setText(texts->tablesWillBeAdded(range->count(), range->start(), range->end()));
        confirm->setText(texts->addTablesCount(range->count()));
    };
    // The range is updated first, then the display is drawn from it. The dialog as the receiver
    // ends the connection together with the dialog.
    connect(start, &QComboBox::currentIndexChanged, dialog, [range, start, refresh](int) {
        range->setStart(start->currentData().toInt());
        refresh();
    });
    connect(end, &QComboBox::currentIndexChanged, dialog, [range, end, refresh](int) {
        range->setEnd(end->currentData().toInt());
        refresh();
    });
    // Needed once by hand: the info label and the confirm button were created without text, and no
    // combo has changed yet.
    refresh();

    const QVariant result = co_await dialog->exec();
    if (!self || !result.isValid()) co_return;
    const QVariantMap values = result.toMap();
    co_await self->_createBulkTables(values.value(QStringLiteral("start")).toInt(),
                                     values.value(QStringLiteral("end")).toInt(),
                                     chosenCategory(values.value(QStringLiteral("category"))));
}

QCoro::Task<void> AdminHomeScreen::_createBulkTables(int start, int end,
                                                     std::optional<qint64> categoryId) {
    QPointer<AdminHomeScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    // The names follow the interface language of the moment: "Masa 1" in Turkish.
    const QString word = l10n->tableText();
    // Both ends count: 3 to 7 makes 5 tables.
    const int count = end - start + 1;

    // A QPointer, because the dialog may be destroyed while a request is under way; it is tested
    // before it is closed.
    QPointer<AppDialog> progress = new AppDialog(this);
    progress->setObjectName(QStringLiteral("bulkProgressDialog"));
    // The run cannot be cancelled, so the dialog does not let itself be dismissed while requests
    // are going out.
    progress->setDismissible(false);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(16);
    row->addWidget(new ProgressCircle(content, 32));
    row->addWidget(textLabel(l10n->tablesBeingAdded(count), content, 15, 500,
                             QStringLiteral("bulkProgressLabel")),
                   1);
    progress->setContent(content);

    // One request at a time, in ascending order; the first failure ends the run and keeps
    // the tables made so far.
    int created = 0;
    // The failure is kept outside the handler, because C++ allows no co_await inside a catch block
    // and a reload still has to follow.
    std::exception_ptr failure;
    for (int number = start; number <= end; ++number) {
        // The word and the client are local copies, so the loop touches nothing of the screen and
        // goes on if the screen is closed midway.
        const Json body = TableRequest{bulkTableName(word, number), categoryId}.toJson();
        try {
            co_await api->post(QStringLiteral("/tables"), body);
        } catch (...) {
            failure = std::current_exception();
            break;
        }
        // Counts finished requests alone. For 3 to 7 with a failure at 6 it ends at 3: the tables
        // 3, 4 and 5 were made.
        ++created;
    }
    // The progress dialog blocks the window, so it goes even when the home has gone.
    if (progress) progress->close();
    if (!self) co_return;
    if (!failure) {
        // The message waits for the reload, which can outlast the screen, hence the second test.
        co_await self->_loadData();
        if (!self) co_return;
        self->_showMessage(AppLocalizations::of(self)->tablesCreatedSuccess(created));
        co_return;
    }
    const AppLocalizations* texts = AppLocalizations::of(self);
    // Names the reason and adds the number of tables made before it in brackets, so the user knows
    // where to go on.
    showErrorSnackBar(self, texts->error() + QStringLiteral(": ") + describeFailure(failure) +
                                QStringLiteral(" (") + texts->tablesCreatedSuccess(created) +
                                QStringLiteral(")"));
    // Reloads after a failure as well, since the tables made before it exist on the backend and
    // belong in the list.
    co_await self->_loadData();
}

// ---- category dialogs and requests

QCoro::Task<void> AdminHomeScreen::_showAddCategoryDialog() {
    QPointer<AdminHomeScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // No category choice is added, so the form's `category` stays null and the result carries an
    // invalid value under that key. The name is the only part read below.
    NameForm form = nameForm(l10n->categoryName(), l10n->categoryHint(), QString());
    AppDialog* dialog = nameDialog(this, l10n->newCategory(), QStringLiteral("newCategoryDialog"),
                                   form, l10n->add(), QStringLiteral("addButton"));
    form.name->setFocus();

    const QVariant result = co_await dialog->exec();
    if (!self || !result.isValid()) co_return;
    co_await self->_createCategory(result.toMap().value(QStringLiteral("name")).toString());
}

QCoro::Task<void> AdminHomeScreen::_createCategory(QString name) {
    QPointer<AdminHomeScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const Json body = TableCategoryRequest{name}.toJson();
    // Wrapped in a function for the same reason as in _createTable: the call has to start inside
    // the try block of _sendAndReload.
    const Request send = [api, body] {
        return api->post(QStringLiteral("/table-categories"), body);
    };
    const bool done = co_await _sendAndReload(send);
    if (!self || !done) co_return;
    self->_showMessage(AppLocalizations::of(self)->categoryCreated());
}

QCoro::Task<void> AdminHomeScreen::_showEditCategoryDialog(Json category) {
    QPointer<AdminHomeScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // The model reads this coroutine's own copy of the record, so its id can still be used after
    // the dialog has closed.
    const TableCategoryModel model(category);
    NameForm form = nameForm(l10n->categoryName(), QString(), model.name().value_or(QString()));
    AppDialog* dialog = nameDialog(this, l10n->editCategory(), QStringLiteral("editCategoryDialog"),
                                   form, l10n->save(), QStringLiteral("saveButton"));
    form.name->setFocus();

    const QVariant result = co_await dialog->exec();
    if (!self || !result.isValid()) co_return;
    co_await self->_updateCategory(model.id().value_or(0),
                                   result.toMap().value(QStringLiteral("name")).toString());
}

QCoro::Task<void> AdminHomeScreen::_updateCategory(qint64 id, QString name) {
    const std::shared_ptr<ApiClient> api = _apiClient;
    const Json body = TableCategoryRequest{name}.toJson();
    // The id goes into the path and the name into the body. The result of the shared step is not
    // needed, as an edit shows no message of its own.
    const Request send = [api, id, body] { return api->put(TableCategoryModel::path(id), body); };
    co_await _sendAndReload(send);
}

QCoro::Task<void> AdminHomeScreen::_deleteCategory(qint64 id) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    co_await _confirmAndDelete(l10n->deleteCategoryAdmin(), l10n->deleteCategoryConfirmAdmin(),
                               TableCategoryModel::path(id));
}

// ---- shared request steps

QCoro::Task<bool> AdminHomeScreen::_sendAndReload(Request send) {
    // The common path of the single changes: send, report a failure, otherwise load everything
    // again. True means that the request succeeded and the screen still exists. It does not vouch
    // for the reload, which reports its own failure.
    QPointer<AdminHomeScreen> self(this);
    std::exception_ptr failure;
    try {
        co_await send();
    } catch (...) {
        // Stored and dealt with after the handler, where the screen can be tested first; a
        // co_await is not allowed inside the catch block.
        failure = std::current_exception();
    }
    if (!self) co_return false;
    // After a failure nothing is reloaded, so the views stay as they are, with their scroll
    // position and inner tab.
    if (failure) {
        self->_showError(describeFailure(failure));
        co_return false;
    }
    co_await self->_loadData();
    // Tested again, because the screen can also go away during the reload. The callers rely on it
    // before they show a message.
    co_return bool(self);
}

QCoro::Task<void> AdminHomeScreen::_confirmAndDelete(QString title, QString message, QString path) {
    QPointer<AdminHomeScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // Title, message and path are held by value, so they survive this wait. Nothing is sent before
    // the user has agreed.
    const bool confirmed =
        co_await showConfirmDialog(this, title, message, l10n->deleteBtn(), l10n->cancel(), true);
    if (!self || !confirmed) co_return;
    // Read through `self` after the test, since `this` may have been destroyed while the question
    // was open.
    const std::shared_ptr<ApiClient> api = self->_apiClient;
    const Request send = [api, path] { return api->delete_(path); };
    // The result is dropped: a deletion shows no message, the row is simply missing after the
    // reload, and a failure has been reported already.
    co_await self->_sendAndReload(send);
}

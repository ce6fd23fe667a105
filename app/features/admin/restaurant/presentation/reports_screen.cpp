/*
 * Fetches the dashboard and shows it as a column of figure cards followed by one card for each
 * staff member. Loading writes into _dashboard, and _rebuild() then recreates the whole column
 * from that shared state, as it also does after a language change. The flag _loaded records that
 * one load has succeeded: until then a failure takes over the page, afterwards it is only
 * announced and the cards stay. The occupied tables card opens a sheet filled from the same stored
 * answer, without another request.
 */
#include "features/admin/restaurant/presentation/reports_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/di/injection.h"
#include "core/models/order_model.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "features/admin/restaurant/domain/restaurant_answers.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/tap_card.h"
#include "ui/widgets.h"

using namespace ui;

ReportsScreen::ReportsScreen(QWidget* parent) : SettingsPage(parent) {
    setObjectName(QStringLiteral("reportsScreen"));
    _apiClient = getIt.get<ApiClient>();
    // The callback runs _load() and not load(), so it does not switch the page to its loading
    // state while figures are shown.
    ui::ScrollColumn scroll =
        ui::scrollColumn(QStringLiteral("reportsList"), [this] { return _load(); });
    m_content = scroll.area;
    m_holder = scroll.holder;
    m_column = scroll.column;
    addContent(m_content);
    // Last, once the client and the column that loading works with are set.
    start();
}

ReportsScreen::~ReportsScreen() = default;

// Before the first successful load there are no cards to translate, and rebuilding then would
// cover the loading or error state with cards full of zeros.
void ReportsScreen::changeEvent(QEvent* event) {
    SettingsPage::changeEvent(event);
    // The figures' labels are built with their texts.
    if (event->type() == QEvent::LanguageChange && _loaded) _rebuild();
}

void ReportsScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    setTitle(l10n->reports());
}

QCoro::Task<void> ReportsScreen::load() {
    // Only this entry shows the loading state; the fetch itself is shared with the scroll column's
    // callback.
    states().showLoading();
    return _load();
}

QCoro::Task<void> ReportsScreen::_load() {
    // The page may be destroyed while the request is awaited. The guard is tested after the wait,
    // before members are touched, and the local copy of the shared pointer keeps the client alive
    // until the coroutine ends.
    QPointer<ReportsScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    // An empty text stands for success in the tests below.
    QString failure;
    try {
        const ApiResponse answer = co_await api->get(QStringLiteral("/restaurant/dashboard"));
        if (!self) co_return;
        // Taken in order; a value of the wrong kind stops there and what came before stays.
        restaurantanswers::readDashboard(answer.data, self->_dashboard);
    } catch (...) {
        failure = describeFailure(std::current_exception());
    }
    if (!self) co_return;
    if (!failure.isEmpty()) {
        SnackBar bar;
        bar.text = AppLocalizations::of(this)->errorWithMessage(failure);
        bar.alert = true;
        showSnackBar(this, bar);
    }
    // Reached after success and failure alike, so a failed load does not leave the page marked as
    // loading.
    _loading = false;
    // Before any figures were read, zeros would tell of a day without sales: the failure
    // stays on the page, with a retry, instead.
    if (!failure.isEmpty() && !_loaded) {
        // Returns without rebuilding, so the error state is not replaced by the content.
        states().showError(AppLocalizations::of(this)->errorWithMessage(failure));
        co_return;
    }
    // Never reset here: after one success, a later failure still rebuilds from what _dashboard
    // holds. If "staff_stats" has the wrong kind on a reload, the cards show the new "stats"
    // beside the earlier staff list.
    if (failure.isEmpty()) _loaded = true;
    _rebuild();
}

void ReportsScreen::_rebuild() {
    // Empties the column before refilling it. deleteLater() removes a widget only when control
    // returns to the event loop, so each is hidden first to keep it from showing among the new
    // cards. The layout item belongs to the caller after takeAt() and is deleted directly;
    // spacings and stretches have no widget and need only that.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const AppLocalizations* l10n = AppLocalizations::of(this);
    struct Figure {
        const char* objectName;
        QString label;
        QString value;
        const char* icon;
        ColourRole colour;
        bool opensSheet;
    };
    // A figure absent from "stats" reads "0", so each card has a value even when the answer left
    // it out.
    const auto figure = [this](const char* key) {
        return restaurantanswers::figureText(_dashboard.stats, key);
    };
    // The order here is the order on the page. Today's revenue is the received text behind a
    // currency sign, not reformatted, unlike the staff revenue, which passes through
    // formatMoney().
    const Figure figures[] = {
        {"todayOrdersCard", l10n->todayOrders(), figure("today_orders"), "receipt",
         &ColourRoles::accent, false},
        {"todayRevenueCard", l10n->todayRevenue(), QStringLiteral("₺") + figure("today_revenue"),
         "payments", &ColourRoles::success, false},
        {"activeOrdersCard", l10n->activeOrders(), figure("active_orders"), "pending_actions",
         &ColourRoles::warning, false},
        {"totalTablesCard", l10n->totalTables(), figure("total_tables"), "table_restaurant",
         &ColourRoles::info, false},
        {"occupiedTablesCard", l10n->occupiedTables(), figure("occupied_tables"), "event_seat",
         &ColourRoles::accentPurple, true},
        {"totalCategoriesCard", l10n->totalCategories(), figure("total_categories"), "category",
         &ColourRoles::accentTeal, false},
        {"totalProductsCard", l10n->totalProducts(), figure("total_products"), "restaurant_menu",
         &ColourRoles::accentDeep, false},
    };
    for (const Figure& f : figures) {
        // Stays empty for cards that open nothing; _buildStatCard() takes an empty function as the
        // sign for a plain card.
        std::function<void()> onTap;
        if (f.opensSheet) onTap = [this] { _showOccupiedTables(); };
        m_column->addWidget(_buildStatCard(QString::fromLatin1(f.objectName), f.label, f.value,
                                           QString::fromLatin1(f.icon), f.colour, onTap, m_holder));
    }
    // The heading goes with the list, so without staff statistics neither appears.
    if (!_dashboard.staffStats.empty()) {
        m_column->addSpacing(8);
        m_column->addWidget(ui::label(l10n->staffPerformance(), m_holder, 18, 700, {},
                                      QStringLiteral("staffPerformanceLabel")));
        for (const Json& entry : _dashboard.staffStats)
            m_column->addWidget(_buildStaffCard(entry, m_holder));
    }
    // Takes up the spare height so that the cards stay at the top; the next rebuild removes it
    // with the rest.
    m_column->addStretch(1);
    // Replaces the loading or error state once the column is filled.
    showContent(m_content);
}

// Builds one row of icon, label and value. `colour` points to a member of the palette and is not a
// colour itself, so the style functions look it up in whichever theme is in force when they run.
QWidget* ReportsScreen::_buildStatCard(const QString& objectName, const QString& label,
                                       const QString& value, const QString& icon, ColourRole colour,
                                       std::function<void()> onTap, QWidget* parent) {
    // The tap function decides the kind of card, and further down also whether a chevron is added.
    Card* card = onTap ? new TapCard(onTap, parent, 1) : new Card(parent, 1);
    card->setObjectName(objectName);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(16);
    auto* square = new QLabel(card);
    square->setFixedSize(48, 48);
    square->setAlignment(Qt::AlignCenter);
    square->setPixmap(icons::pixmap(icon, 26, colour, devicePixelRatioF()));
    styling::setStyleSheet(square, [=] {
        QColor tint = AppTheme::colours().*colour;
        // 30 of 255 is about 12 percent opacity. The name must be written as HexArgb, because the
        // default form drops the alpha and would give a solid square.
        tint.setAlpha(30);
        return QStringLiteral("background: %1; border-radius: 12px;")
            .arg(tint.name(QColor::HexArgb));
    });
    row->addWidget(square);
    auto* labelText = ui::label(label, card, 14, 500, {}, QStringLiteral("statLabel"));
    // Long translations wrap instead of pushing the value out of the row.
    labelText->setWordWrap(true);
    styling::setStyleSheet(labelText, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().textFieldLabel.name());
    });
    row->addWidget(labelText, 1);
    auto* valueText = ui::label(value, card, 24, 700, {}, QStringLiteral("statValue"));
    // Keeps the currency sign in front of the digits in right-to-left languages too.
    valueText->setLayoutDirection(Qt::LeftToRight);
    styling::setStyleSheet(valueText, [=] {
        return QStringLiteral("color: %1;").arg((AppTheme::colours().*colour).name());
    });
    row->addWidget(valueText);
    if (onTap) {
        // The chevron points towards the trailing edge. The direction is read while building, so
        // the arrow is settled until the next rebuild.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        row->addWidget(
            icons::label(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 22,
                         &ColourRoles::mutedText, card));
    }
    return card;
}

// One figure of a staff card, the value above its caption. The caller chooses the object name,
// which tells the three figures of a card apart, while the inner labels share theirs.
QWidget* ReportsScreen::_buildMiniStat(const QString& objectName, const QString& label,
                                       const QString& value, ColourRole colour, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(objectName);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* valueText = new PlainLabel(value, box);
    valueText->setObjectName(QStringLiteral("miniStatValue"));
    valueText->setAlignment(Qt::AlignCenter);
    valueText->setFont(AppTheme::font(17, 700));
    styling::setStyleSheet(valueText, [=] {
        return QStringLiteral("color: %1;").arg((AppTheme::colours().*colour).name());
    });
    column->addWidget(valueText);
    auto* labelText = new QLabel(label, box);
    labelText->setObjectName(QStringLiteral("miniStatLabel"));
    labelText->setAlignment(Qt::AlignCenter);
    labelText->setFont(AppTheme::font(12));
    styling::setStyleSheet(labelText, [=] {
        return QStringLiteral("color: %1;").arg(styling::theme().colours.mutedIcon.name());
    });
    column->addWidget(labelText);
    return box;
}

// Builds the card from one entry of "staff_stats". The role picks the colour for both the avatar
// and the role text: danger for an admin, info for everyone else.
QWidget* ReportsScreen::_buildStaffCard(const Json& entry, QWidget* parent) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const restaurantanswers::StaffFigures stats = restaurantanswers::staffFigures(entry);
    // Only a missing name gets the general word for staff; an empty one is kept and leaves the
    // name label blank.
    const QString name = stats.name.value_or(l10n->staff());
    const bool admin = stats.admin;
    const ColourRole colour = admin ? &ColourRoles::danger : &ColourRoles::info;

    auto* card = new Card(parent, 1);
    card->setObjectName(QStringLiteral("staffStatsCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    // Trimmed before the first character is taken: "  deniz" gives "D", and a name of spaces alone
    // gives "?".
    const QString initial =
        name.trimmed().isEmpty() ? QStringLiteral("?") : name.trimmed().left(1).toUpper();
    auto* avatar = new PlainLabel(initial, card);
    avatar->setObjectName(QStringLiteral("staffAvatar"));
    // The style's radius of 22 is half this side, which makes the square a circle.
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFont(AppTheme::font(18, 700));
    styling::setStyleSheet(avatar, [=] {
        QColor tint = AppTheme::colours().*colour;
        tint.setAlpha(30);
        return QStringLiteral("background: %1; color: %2; border-radius: 22px;")
            .arg(tint.name(QColor::HexArgb), (AppTheme::colours().*colour).name());
    });
    top->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* nameLabel = ui::label(name, card, 15, 600, {}, QStringLiteral("staffNameLabel"));
    texts->addWidget(nameLabel);
    auto* role = ui::label(admin ? QStringLiteral("Admin") : l10n->waiter(), card, 12, 600, {},
                           QStringLiteral("staffRoleLabel"));
    styling::setStyleSheet(role, [=] {
        return QStringLiteral("color: %1;").arg((AppTheme::colours().*colour).name());
    });
    texts->addWidget(role);
    top->addLayout(texts, 1);
    column->addLayout(top);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(8);
    // Equal stretch gives the three figures the same width whatever the length of their texts.
    figures->addWidget(_buildMiniStat(QStringLiteral("todayMiniStat"), l10n->today(),
                                      stats.todayOrders, &ColourRoles::warning, card),
                       1);
    figures->addWidget(_buildMiniStat(QStringLiteral("totalMiniStat"), l10n->totalLabel(),
                                      stats.totalOrders, &ColourRoles::info, card),
                       1);
    // The order counts are shown as received, but revenue was parsed to a number, so a text that
    // is not one appears here as a formatted zero.
    figures->addWidget(_buildMiniStat(QStringLiteral("revenueMiniStat"), l10n->revenue(),
                                      formatMoney(stats.revenue), &ColourRoles::success, card),
                       1);
    column->addLayout(figures);
    return card;
}

// Copies the stored list into labels when opened, so a later reload does not change a sheet that
// is already showing.
void ReportsScreen::_showOccupiedTables() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // Created without a parent, since it is handed to BottomSheet::show() at the end.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("occupiedTablesSheet"));
    // The rows keep a comfortable width on a wide window.
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 4, 24, 24);
    auto* body = new QWidget(content);
    body->setMaximumWidth(640);
    // The body has the only positive stretch, so it takes the width up to its maximum and the side
    // stretches share the rest. In a content widget 1000 wide, 952 remain inside the margins: the
    // body gets 640 and each side 156.
    centre->addStretch(0);
    centre->addWidget(body, 1);
    centre->addStretch(0);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The heading counts the entries of the list, while the card on the page shows the separate
    // "occupied_tables" figure; the two can differ when the answer's own values do.
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(
        icons::label(QStringLiteral("event_seat"), 24, &ColourRoles::accentPurple, content));
    // The sheet's own fixed heading, counting the entries it lists.
    header->addWidget(
        ui::label(FIXED_TURKISH("Dolu Masalar (%1)").arg(_dashboard.occupiedTables.size()), content,
                  18, 700, {}, QStringLiteral("occupiedTablesHeader")),
        1);
    column->addLayout(header);
    // With no entries the loop below adds nothing, so this line keeps the sheet from being just a
    // heading.
    if (_dashboard.occupiedTables.empty()) {
        auto* none = ui::label(l10n->noOccupiedTables(), content, 14, 400, {},
                               QStringLiteral("noOccupiedTablesLabel"));
        styling::setStyleSheet(none, [=] {
            return QStringLiteral("color: %1;").arg(styling::theme().colours.mutedIcon.name());
        });
        column->addWidget(none);
    }
    for (const Json& table : _dashboard.occupiedTables) {
        auto* row = new QFrame(content);
        row->setObjectName(QStringLiteral("occupiedTableRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        line->setSpacing(12);
        line->addWidget(
            icons::label(QStringLiteral("table_restaurant"), 22, &ColourRoles::accentPurple, row));
        // A table without a name still gets its row, with an empty label, so the rows match the
        // count in the heading.
        auto* name = ui::label(json::string(table, "name").value_or(QString()), row, 15, 600, {},
                               QStringLiteral("tableNameLabel"));
        line->addWidget(name, 1);
        // A table without a category map gets no chip, and its name takes the full width.
        if (const Json* category = json::objectMember(table, "category")) {
            auto* chip = ui::label(json::string(*category, "name").value_or(QString()), row, 12,
                                   600, {}, QStringLiteral("tableCategoryLabel"));
            // The background is the warning colour at 15 percent opacity, and the text colour is
            // derived from the same warning colour; both are looked up when the function runs.
            styling::setStyleSheet(chip, [=] {
                return QStringLiteral(
                           "background: %1; color: %2; border-radius: 6px; padding: 2px 8px;")
                    .arg(rgba(AppTheme::colours().warning, 0.15),
                         AppTheme::onTintOf(AppTheme::colours().warning, 140).name());
            });
            line->addWidget(chip);
        }
        column->addWidget(row);
    }
    BottomSheetOptions options;
    // The sheet takes its height from the content, so a short list gives a low sheet.
    options.fitContent = true;
    options.draggable = true;
    BottomSheet::show(this, content, options);
}

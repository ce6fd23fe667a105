/*
 * Builds the settings menu as one scrolled column, a header card and then a titled block for each
 * section that has entries, and runs what an entry opens when it is tapped. The menu is data: a
 * table of keys, member pointers to the localised texts and to the theme's tints, and a callable,
 * so one path makes the widgets for all entries. The constructor stores the table first and then
 * builds from it. A tap sends the entry's key back to `_handleSettingsTap`, which finds the
 * callable in the stored table. The section list sets the order of the blocks, the entry table the
 * order inside a block.
 */
#include "features/admin/home/presentation/admin_settings_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <type_traits>

#include "core/theme/app_theme.h"
#include "features/admin/app_settings/presentation/about_screen.h"
#include "features/admin/app_settings/presentation/account_deletion_screen.h"
#include "features/admin/app_settings/presentation/language_bottom_sheet.h"
#include "features/admin/app_settings/presentation/notification_settings_screen.h"
#include "features/admin/app_settings/presentation/theme_settings_screen.h"
#include "features/admin/currency/presentation/currency_settings_screen.h"
#include "features/admin/custom_domain/presentation/domain_settings_screen.h"
#include "features/admin/menu/presentation/menu_management_screen.h"
#include "features/admin/qr/presentation/qr_codes_screen.h"
#include "features/admin/restaurant/presentation/reports_screen.h"
#include "features/admin/restaurant/presentation/restaurant_settings_screen.h"
#include "features/admin/restaurant/presentation/staff_management_screen.h"
#include "features/admin/restaurant/presentation/working_hours_screen.h"
#include "features/admin/translations/presentation/language_settings_screen.h"
#include "ui/buttons.h"
#include "ui/focus_return.h"
#include "ui/labels.h"
#include "ui/scroll_column.h"
#include "ui/settings_page.h"
// The staff screen's header keeps its form behind a QPointer, which needs the whole class.
#include "features/admin/restaurant/presentation/staff_form_sheet.h"
#include "l10n/app_localizations.h"
#include "router/app_router.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/widgets.h"

using namespace ui;

namespace {

using L = AppLocalizations;

// A tap that pushes a new `Screen` as a page above the home, built in the page stack.
template <class Screen>
AdminSettingsTab::Open pushes() {
    // Stops the build with this text when an entry names a class that is not a `SettingsPage`,
    // before the less readable errors of the call below.
    static_assert(std::is_base_of_v<SettingsPage, Screen>, "a settings entry opens a page");
    // The screen is made at the tap, not when the table is built, so filling the menu constructs
    // none of them. It is made under the navigator, so the tab handed in as context is not needed
    // here.
    return [](QWidget*) { pushSettingsPage(new Screen(AppRouter::router()->navigator())); };
}

}  // namespace

const QList<AdminSettingsTab::Section>& AdminSettingsTab::sections() {
    // Made on the first call and kept until the program ends, so the reference handed out stays
    // valid. The titles are pointers to methods, not texts, and therefore hold for whichever
    // language is shown.
    static const QList<Section> list = {
        {QStringLiteral("premium"), &L::premium},
        {QStringLiteral("restaurant"), &L::restaurant},
        {QStringLiteral("management"), &L::management},
        {QStringLiteral("tools"), &L::tools},
        {QStringLiteral("system"), &L::system},
        {QStringLiteral("dangerZone"), &L::dangerZone},
    };
    return list;
}

// One line per entry, at its place in the menu. An entry joins the menu once its screen is
// built; a section without entries is not shown.
QList<AdminSettingsTab::Entry> AdminSettingsTab::entries() {
    using T = ColourRoles::MenuTints;
    // The first word of a row must equal a key in `sections()`; an entry whose section is not
    // listed there appears nowhere, without an error. The second word must be unique, because a
    // tap runs the first entry that matches it. "language" is the one row that runs an action on
    // the tab itself instead of pushing a page.
    return {
        {"premium", "customDomain", &L::customDomain, &L::customDomainDesc, "public", &T::purple,
         pushes<DomainSettingsScreen>()},
        {"restaurant", "restaurantInfo", &L::restaurantInfo, &L::restaurantInfoDesc, "store",
         &T::blue, pushes<RestaurantSettingsScreen>()},
        {"restaurant", "workingHours", &L::workingHours, &L::workingHoursDesc, "schedule",
         &T::amber, pushes<WorkingHoursScreen>()},
        {"restaurant", "menuTheme", &L::menuTheme, &L::menuThemeDesc, "palette", &T::pink,
         pushes<ThemeSettingsScreen>()},
        {"restaurant", "currencySettings", &L::currencySettings, &L::currencySettingsDesc,
         "attach_money", &T::green, pushes<CurrencySettingsScreen>()},
        {"restaurant", "menuTranslationsAI", &L::menuTranslationsAI, &L::menuTranslationsAIDesc,
         "translate", &T::indigo, pushes<LanguageSettingsScreen>()},
        {"management", "staffManagement", &L::staffManagement, &L::staffManagementDesc, "people",
         &T::green, pushes<StaffManagementScreen>()},
        {"management", "menuManagement", &L::menuManagement, &L::menuManagementDesc,
         "restaurant_menu", &T::amber, pushes<MenuManagementScreen>()},
        {"tools", "qrCodes", &L::qrCodes, &L::qrCodesDesc, "qr_code_2", &T::teal,
         pushes<QrCodesScreen>()},
        {"tools", "reports", &L::reports, &L::reportsDesc, "bar_chart", &T::purple,
         pushes<ReportsScreen>()},
        {"system", "notifications", &L::notifications, &L::notificationsDesc, "notifications",
         &T::blue, pushes<NotificationSettingsScreen>()},
        {"system", "language", &L::language, &L::languageDesc, "language", &T::teal,
         [](QWidget* context) { showLanguageBottomSheet(context); }},
        {"system", "about", &L::about, &L::aboutDesc, "info", &T::slate, pushes<AboutScreen>()},
        {"dangerZone", "deleteAccount", &L::deleteAccount, &L::deleteAccountDesc, "delete_forever",
         &T::red, pushes<AccountDeletionScreen>()},
    };
}

AdminSettingsTab::AdminSettingsTab(QWidget* parent) : AdminSettingsTab(entries(), parent) {}

AdminSettingsTab::AdminSettingsTab(QList<Entry> entries, QWidget* parent)
    : QWidget(parent), _entries(std::move(entries)) {
    setObjectName(QStringLiteral("settingsView"));
    // Reads `_entries`, so it can run only after the initialiser list has filled it.
    _buildSettings();
}

void AdminSettingsTab::_buildSettings() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    ui::ScrollColumn scroll = ui::scrollColumn(QStringLiteral("settingsScroll"));
    // The widget the column's layout belongs to. The header needs it as its parent, because the
    // labels and the icon below are made under the header before it is put into the column.
    QWidget* holder = scroll.column->parentWidget();

    auto* header = new Card(holder, 1);
    header->setObjectName(QStringLiteral("settingsHeaderCard"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    headerRow->setSpacing(16);
    headerRow->addWidget(iconCircle(QStringLiteral("settings"), 56, &ColourRoles::accent, header));
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(4);
    headerTexts->addWidget(ui::label(l10n->settingsTitle(), header, 20, 700, {},
                                     QStringLiteral("settingsTitleLabel")));
    auto* subtitle =
        ui::label(l10n->settingsSubtitle(), header, 13, 400, &ColourRoles::mutedTextSecondary,
                  QStringLiteral("settingsSubtitleLabel"));
    subtitle->setWordWrap(true);
    headerTexts->addWidget(subtitle);
    headerRow->addLayout(headerTexts, 1);
    scroll.column->addWidget(header);

    for (const Section& section : sections()) {
        // Pointers into `_entries`. They are used up within this pass of the loop and `_entries`
        // does not change meanwhile; nothing built from them may keep one.
        QList<const Entry*> items;
        for (const Entry& entry : _entries) {
            if (entry.section == section.key) items.append(&entry);
        }
        // Tested before the spacing is added, so a section without entries leaves no gap either.
        if (items.isEmpty()) continue;
        scroll.column->addSpacing(4);
        scroll.column->addWidget(_buildSettingsSection(section, items));
    }
    // Takes up the spare height when the menu is shorter than the window; without it the blocks
    // would be spread over the whole height.
    scroll.column->addStretch(1);
    page->addWidget(scroll.area);
}

QWidget* AdminSettingsTab::_buildSettingsSection(const Section& section,
                                                 const QList<const Entry*>& items) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("settingsSection"));
    box->setProperty("sectionKey", section.key);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The table says which method to ask, and the text is fetched here, in the language of the
    // moment.
    auto* title = ui::label((l10n->*section.title)(), box, 12, 700, {},
                            QStringLiteral("settingsSectionTitle"));
    // The sheet is given as a function that reads the theme when it runs, not as a finished string
    // with one look's colour fixed in it.
    styling::setStyleSheet(title, [=] {
        return QStringLiteral("color: %1; padding: 0 4px;")
            .arg(styling::theme().colours.mutedTextSecondary.name());
    });
    column->addWidget(title);
    for (const Entry* item : items) column->addWidget(_buildSettingsItem(*item));
    return box;
}

// Makes the button of one entry: the tinted icon, the two texts that take the spare width, and the
// chevron. `item` is only borrowed for the call, so whatever a later callback needs is copied out
// of it first.
QWidget* AdminSettingsTab::_buildSettingsItem(const Entry& item) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QString titleText = (l10n->*item.title)();
    // Names one of the menu's tints rather than a colour. The icon's function applies it to the
    // current theme each time it runs, so the entry keeps its tint while the shade follows the
    // look.
    const auto tint = item.tint;

    // A flat button holds the card's row, so a tap, Enter or Space anywhere on it opens it.
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("settingsItemButton"));
    button->setProperty("settingsKey", item.key);
    // The menu is built again in a new language: the keyboard comes back to the same entry.
    focusreturn::setKey(button, item.key);
    button->setAccessibleName(titleText);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(72);
    // The places are filled by number, not by where they stand: %1 is the surface, %2 the accent
    // for hover and focus, %3 the outline at rest. The rules select by the object name set above,
    // so renaming the button without changing them would lose its look.
    styling::setStyleSheet(button, [=, this] {
        return QStringLiteral(
                   "QPushButton#settingsItemButton { background: %1; border: 1px solid "
                   "%3; border-radius: 14px; text-align: left; }"
                   "QPushButton#settingsItemButton:hover { border-color: %2; }"
                   "QPushButton#settingsItemButton:focus { border: 2px solid %2; }")
            .arg(AppTheme::colours().surfaceSheet.name(), styling::theme().colours.accent.name(),
                 styling::theme().colours.outlineSlate.name());
    });
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(14);
    row->addWidget(iconCircle(
        item.icon, 44, [tint] { return styling::theme().colours.menu.*tint; }, button));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = ui::label(titleText, button, 15, 600, {}, QStringLiteral("settingsItemTitle"));
    styling::setStyleSheet(title, [=, this] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().text.name());
    });
    texts->addWidget(title);
    // In the flat button that holds the row, a colour reaches the text by a style sheet only.
    auto* description = ui::label((l10n->*item.description)(), button, 12, 400, {},
                                  QStringLiteral("settingsItemDescription"));
    styling::setStyleSheet(description, [=] {
        return QStringLiteral("color: %1;").arg(styling::theme().colours.mutedTextSecondary.name());
    });
    description->setWordWrap(true);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    // The chevron points the way reading goes, so it faces left in a right-to-left layout.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    row->addWidget(
        icons::label(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 22,
                     &ColourRoles::mutedTextSecondary, button));
    // Mouse events pass through the icon and the texts to the button beneath, so hover and press
    // act on the card as a whole. This must stay after the last child is added: one added later
    // would not be covered.
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // A copy for the click, which comes long after the `item` reference has ended.
    const QString key = item.key;
    connect(button, &QPushButton::clicked, this,
            [this, key, titleText] { _handleSettingsTap(key, titleText); });
    return button;
}

// Runs the entry with this key, or shows a short notice carrying `title` when there is nothing to
// run.
void AdminSettingsTab::_handleSettingsTap(const QString& key, const QString& title) {
    // The key decides, never the title: two entries may read alike in some language.
    for (const Entry& entry : _entries) {
        // An entry with the right key but an empty `open` is passed over, so it ends in the notice
        // below just as an unknown key does.
        if (entry.key == key && entry.open) {
            entry.open(this);
            return;
        }
    }
    SnackBar bar;
    bar.text = title + QStringLiteral(" - ") + AppLocalizations::of(this)->comingSoon();
    bar.durationMs = 1000;
    showSnackBar(this, bar);
}

/*
 * Shows the administrator's notification preferences as three switches, along with a permission
 * card and a card for the device's push token. The constructor builds the widgets with empty
 * texts, retranslate() fills in the wording, and _refresh() brings switches, token and loading
 * state in line with the fields. A switch sends its new value to a setter, which updates the
 * field, refreshes the page and then stores the preference. The permission check runs as a
 * coroutine that puts the page in its loading state while it waits. Since _refresh() touches
 * widgets from every card, all of them must exist before the settings are loaded.
 */
#include "features/admin/app_settings/presentation/notification_settings_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/di/injection.h"
#include "core/services/firebase_service.h"
#include "core/services/notification_preferences_service.h"
#include "core/theme/app_theme.h"
#include "features/admin/widgets/collapsing_header.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/scroll_column.h"
#include "ui/settings_page.h"
#include "ui/styling.h"
#include "ui/switch.h"
#include "ui/widgets.h"

namespace {

using namespace ui;

// Header heights in pixels. The expanded one also sets the top margin of the column, so changing
// it moves the first card along with the header.
constexpr int kExpanded = 140;
constexpr int kCollapsed = 56;
// Number of leading characters of the token that are displayed. A token of 100 characters appears
// as its first 30 followed by three dots, 33 in all.
constexpr int kShownTokenLength = 30;

// A card with an icon tile, two lines of text and something at its end.
QFrame* rowCard(QWidget* parent, const QString& objectName) {
    // A null parent is accepted here: the card then gets its parent when it is added to the list's
    // layout.
    auto* card = new Card(parent, 1);
    card->setObjectName(objectName);
    return card;
}

}  // namespace

NotificationSettingsScreen::NotificationSettingsScreen(QWidget* parent)
    : SettingsPage(parent), _prefs(getIt.get<NotificationPreferencesService>()) {
    setObjectName(QStringLiteral("notificationSettingsScreen"));
    // The collapsing header over the column is this page's bar and back control.
    appBar()->hide();

    // The page always scrolls, even when what it shows would fit.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("notificationScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    showContent(addContent(scroll));

    // The header is a child of the page and not of the scrolled content, while the scroll area is
    // handed to it separately.
    m_header = new CollapsingHeader(scroll, kExpanded, kCollapsed, this);
    m_header->setGradient(&ColourRoles::warningAmber, &ColourRoles::warningOrange);
    auto* bell = new QWidget;
    auto* bellLayout = new QVBoxLayout(bell);
    bellLayout->setContentsMargins(0, 0, 0, 12);
    auto* tile = new QLabel(bell);
    tile->setFixedSize(56, 56);
    tile->setAlignment(Qt::AlignCenter);
    // The pixel ratio is read once, during construction. At a ratio of 2 the 32-pixel icon needs
    // 64 device pixels to look sharp.
    tile->setPixmap(icons::pixmap(QStringLiteral("notifications_active"), 32,
                                  &ColourRoles::onColour, devicePixelRatioF()));
    styling::setStyleSheet(tile, [=] {
        return QStringLiteral("background: rgba(255, 255, 255, 0.25); border-radius: 16px;");
    });
    bellLayout->addWidget(tile, 0, Qt::AlignCenter);
    m_header->setExpandedContent(bell);
    connect(m_header, &CollapsingHeader::backClicked, this, &SettingsPage::closeRequested);

    auto* content = makePage(scroll);
    QWidget* holder = ui::widthHolder(content, kAppSettingsPageWidth);
    auto* column = new QVBoxLayout(holder);
    // The top margin comes to 140 + 16 = 156 pixels, which keeps the first card 16 pixels below
    // the fully expanded header.
    column->setContentsMargins(16, kExpanded + 16, 16, 16);
    column->setSpacing(0);

    // The settings are read under the header, which stays as the page's bar meanwhile.
    m_body = new QStackedWidget(holder);
    // The loading state shares this stack with the settings list, so showing one hides the other
    // and the list's widgets live on while it is covered.
    m_bodyStates = LoadStatePages::addTo(m_body);

    m_shown = new QWidget(m_body);
    auto* list = new QVBoxLayout(m_shown);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    list->addWidget(_buildPermissionCard());
    list->addSpacing(24);
    m_preferencesTitle = _buildSectionTitle(QStringLiteral("preferencesTitle"));
    list->addWidget(m_preferencesTitle);
    list->addSpacing(12);
    // The addresses of the member pointers are passed so that the builder can fill them. They have
    // to be set before the connections further down use the switches.
    list->addWidget(_buildNotificationToggle(QStringLiteral("orderRow"),
                                             QStringLiteral("shopping_bag"), &m_orderSwitch,
                                             &m_orderTitle, &m_orderSubtitle));
    list->addSpacing(8);
    list->addWidget(_buildNotificationToggle(QStringLiteral("soundRow"),
                                             QStringLiteral("volume_up"), &m_soundSwitch,
                                             &m_soundTitle, &m_soundSubtitle));
    list->addSpacing(8);
    list->addWidget(_buildNotificationToggle(QStringLiteral("badgeRow"),
                                             QStringLiteral("circle_notifications"), &m_badgeSwitch,
                                             &m_badgeTitle, &m_badgeSubtitle));
    list->addSpacing(24);
    m_deviceTitle = _buildSectionTitle(QStringLiteral("deviceTitle"));
    list->addWidget(m_deviceTitle);
    list->addSpacing(12);
    list->addWidget(_buildInfoCard());
    // The stretch takes up spare height, so on a tall window the cards stay together at the top.
    list->addStretch(1);
    m_body->addWidget(m_shown);
    column->addWidget(m_body, 1);
    scroll->setWidget(content);

    // The task returned by the setter is dropped. A QCoro task starts at once and runs on without
    // its handle, so the preference is still written.
    connect(m_orderSwitch, &ToggleSwitch::switched, this,
            [this](bool on) { _setOrderNotifications(on); });
    connect(m_soundSwitch, &ToggleSwitch::switched, this,
            [this](bool on) { _setSoundEnabled(on); });
    connect(m_badgeSwitch, &ToggleSwitch::switched, this,
            [this](bool on) { _setBadgeEnabled(on); });

    // Must come after the whole page is built, because the permission check calls _refresh()
    // before its first wait and that reaches the switches, the chip and the token text.
    _loadSettings();
    start();
}

NotificationSettingsScreen::~NotificationSettingsScreen() = default;

// Returns a heading without text or parent: retranslate() supplies the words, and the layout it is
// added to supplies the parent.
QLabel* NotificationSettingsScreen::_buildSectionTitle(const QString& objectName) {
    auto* label = ui::label(QString(), nullptr, 13, 600, &ColourRoles::mutedTextHint, objectName);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

QWidget* NotificationSettingsScreen::_buildPermissionCard() {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("permissionCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one card. QLabel is itself a QFrame, so a plain QFrame rule would
    // also draw the border around the icon and both texts. The colours are read inside the
    // function, so each run uses the theme of that moment.
    styling::setStyleSheet(card, [=] {
        return QStringLiteral(
                   "QFrame#permissionCard { background: %1; border: 1px solid %2; "
                   "border-radius: 14px; }")
            .arg(rgba(AppTheme::colours().danger, 0.06), rgba(AppTheme::colours().danger, 0.25));
    });
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(12);
    row->addWidget(icons::label(QStringLiteral("warning_amber"), 28, &ColourRoles::danger, card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_permissionTitle = ui::label(QString(), card, 15, 600, &ColourRoles::danger,
                                  QStringLiteral("permissionTitle"));
    m_permissionHint = ui::label(QString(), card, 12, 400, &ColourRoles::mutedTextHint,
                                 QStringLiteral("permissionHint"));
    m_permissionHint->setWordWrap(true);
    texts->addWidget(m_permissionTitle);
    texts->addWidget(m_permissionHint);
    // The texts take the spare width and the hint wraps within it, so a long translation makes the
    // card taller instead of squeezing the button.
    row->addLayout(texts, 1);
    m_enableButton = new QPushButton(card);
    m_enableButton->setObjectName(QStringLiteral("enableButton"));
    m_enableButton->setFlat(true);
    m_enableButton->setCursor(Qt::PointingHandCursor);
    styling::setStyleSheet(m_enableButton, [=] {
        return QStringLiteral(
                   "QPushButton { color: %1; border: none; background: transparent; "
                   "font-weight: 600; padding: 8px; }")
            .arg(AppTheme::colours().accent.name());
    });
    connect(m_enableButton, &QPushButton::clicked, this, [this] { _requestPermission(); });
    row->addWidget(m_enableButton);
    ui::labelFor(m_permissionTitle, m_enableButton);
    return card;
}

// Builds one switch row and hands its switch, title and subtitle back through the three pointers,
// which must not be null. The texts stay empty until retranslate(), and the caller connects the
// switch.
QWidget* NotificationSettingsScreen::_buildNotificationToggle(const QString& objectName,
                                                              const QString& icon,
                                                              ToggleSwitch** toggle, QLabel** title,
                                                              QLabel** subtitle) {
    QFrame* card = rowCard(nullptr, objectName);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(iconCircle(icon, 40, &ColourRoles::warningAmber, card, 0.15));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    *title = ui::label(QString(), card, 15, 600, {}, QStringLiteral("toggleTitle"));
    *subtitle = ui::label(QString(), card, 12, 400, &ColourRoles::mutedTextHint,
                          QStringLiteral("toggleSubtitle"));
    (*subtitle)->setWordWrap(true);
    texts->addWidget(*title);
    texts->addWidget(*subtitle);
    row->addLayout(texts, 1);
    *toggle = new ToggleSwitch(card);
    (*toggle)->setObjectName(QStringLiteral("toggleSwitch"));
    ui::labelFor(*title, *toggle);
    (*toggle)->setOnColor(&ColourRoles::accent);
    row->addWidget(*toggle);
    return card;
}

// Builds the token card with an empty chip and token text, both of which _refresh() fills. The
// "FCM Token" label is a fixed text and stays the same in every language.
QWidget* NotificationSettingsScreen::_buildInfoCard() {
    QFrame* card = rowCard(nullptr, QStringLiteral("deviceCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(icons::label(QStringLiteral("devices"), 24, &ColourRoles::mutedTextHint, card));
    row->addWidget(
        ui::label(QStringLiteral("FCM Token"), card, 14, 600, {}, QStringLiteral("tokenLabel")), 1);
    m_tokenChip = ui::label(QString(), card, 12, 600, {}, QStringLiteral("tokenChip"));
    row->addWidget(m_tokenChip);
    column->addLayout(row);
    m_tokenText = new PlainLabel(card);
    m_tokenText->setObjectName(QStringLiteral("tokenText"));
    QFont mono(QStringLiteral("monospace"));
    // The hint lets Qt choose another fixed-width font where no family has the requested name.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(11);
    m_tokenText->setFont(mono);
    // A direction set on the widget itself is not replaced by its parent's. In a right-to-left
    // language the token therefore still reads from the left, with the dots at its end.
    m_tokenText->setLayoutDirection(Qt::LeftToRight);
    m_tokenText->setWordWrap(true);
    styling::setStyleSheet(m_tokenText, [=] {
        return QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 8px;")
            .arg(AppTheme::colours().surfaceFillNeutral.name(),
                 AppTheme::colours().textNeutral.name());
    });
    column->addWidget(m_tokenText);
    return card;
}

// Reads the three stored values first and starts the check last. The check refreshes the page
// before it waits, so the switches are set from the loaded values and not from older ones.
void NotificationSettingsScreen::_loadSettings() {
    _orderNotifications = _prefs->orderNotificationsEnabled();
    _soundEnabled = _prefs->soundEnabled();
    _badgeEnabled = _prefs->badgeEnabled();
    _checkPermissionStatus();
}

// Shows the loading state, waits for the permission status and then shows the list again. A failed
// request ends the loading state too, with the previous status kept.
QCoro::Task<void> NotificationSettingsScreen::_checkPermissionStatus() {
    // The page can be destroyed during the wait. This guard lives in the coroutine's own frame, so
    // it can still be tested afterwards, before a member is touched.
    QPointer<NotificationSettingsScreen> self(this);
    _isLoading = true;
    _refresh();
    try {
        const QString status = co_await FirebaseService::_instance().notificationPermission();
        if (!self) co_return;
        _permissionStatus = status;
    } catch (...) {
        // Without push messaging (the desktop) the status stays undetermined.
    }
    // Tested again because a request that throws skips the check inside the try block.
    if (!self) co_return;
    _isLoading = false;
    _refresh();
}

// Touches no member after the wait, so it needs no guard for a destroyed page. Code added after
// the co_await would need one, as in _checkPermissionStatus().
QCoro::Task<void> NotificationSettingsScreen::_requestPermission() {
    try {
        co_await FirebaseService::_instance().requestPermission();
    } catch (...) {
        // Nothing to ask on the desktop; the page stays as it is.
    }
}

// The field has to change before the refresh, which copies it into the switch. When the user turns
// the switch on, the reverse order would set it back to the old false.
QCoro::Task<void> NotificationSettingsScreen::_setOrderNotifications(bool value) {
    _orderNotifications = value;
    _refresh();
    co_await _prefs->setOrderNotificationsEnabled(value);
}

// Follows the same order as the order setter. A refresh sets all three switches from their fields,
// so each field must be current whichever switch was used.
QCoro::Task<void> NotificationSettingsScreen::_setSoundEnabled(bool value) {
    _soundEnabled = value;
    _refresh();
    co_await _prefs->setSoundEnabled(value);
}

// The page's members are used only up to the start of the write, so nothing here depends on the
// page once the wait is over.
QCoro::Task<void> NotificationSettingsScreen::_setBadgeEnabled(bool value) {
    _badgeEnabled = value;
    _refresh();
    co_await _prefs->setBadgeEnabled(value);
}

// Puts every translated text in place and can be run again for another language. Without
// localizations it returns early and leaves the texts as they were.
void NotificationSettingsScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    // The hidden bar keeps the title as well: it is the page's name wherever it is read.
    setTitle(l10n->notificationSettings());
    m_header->setTitle(l10n->notificationSettings());
    m_permissionTitle->setText(l10n->notificationsDisabled());
    m_permissionHint->setText(l10n->enableNotificationsHint());
    m_enableButton->setText(l10n->enable());
    m_preferencesTitle->setText(l10n->notificationPreferences());
    m_deviceTitle->setText(l10n->deviceInfo());
    m_orderTitle->setText(l10n->orderNotifications());
    m_orderSubtitle->setText(l10n->orderNotificationsDesc());
    m_soundTitle->setText(l10n->sound());
    m_soundSubtitle->setText(l10n->soundDesc());
    m_badgeTitle->setText(l10n->badge());
    m_badgeSubtitle->setText(l10n->badgeDesc());
    // The chip's wording depends on the token as well as the language, so it is set in the refresh
    // and not among the texts above.
    _refresh();
}

// Derives what is shown from the fields and the current token, so repeated calls give the same
// result. It changes nothing when there are no localizations.
void NotificationSettingsScreen::_refresh() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    if (_isLoading)
        m_bodyStates.showLoading();
    else
        m_body->setCurrentWidget(m_shown);
    m_orderSwitch->setChecked(_orderNotifications);
    m_soundSwitch->setChecked(_soundEnabled);
    m_badgeSwitch->setChecked(_badgeEnabled);

    const std::optional<QString>& token = FirebaseService::_instance().fcmToken();
    // A missing token and an empty one both count as not registered.
    const bool registered = token && !token->isEmpty();
    m_tokenChip->setText(registered ? l10n->registered() : l10n->notRegistered());
    // The flag is captured by value, so the style function does not depend on this call's locals,
    // while the colours are looked up each time it runs.
    styling::setStyleSheet(m_tokenChip, [=] {
        return QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
            .arg(
                (registered ? AppTheme::colours().success : AppTheme::colours().mutedTextHint)
                    .name(),
                rgba((registered ? AppTheme::colours().success : AppTheme::colours().mutedTextHint),
                     0.12));
    });
    m_tokenText->setVisible(registered);
    // The token is dereferenced only when registered is true, which guarantees that it holds a
    // value. Otherwise the hidden label is emptied, so no earlier token stays in it.
    m_tokenText->setText(registered ? token->left(kShownTokenLength) + QStringLiteral("...")
                                    : QString());
}

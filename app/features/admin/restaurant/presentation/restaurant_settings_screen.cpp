/*
 * Loads a restaurant profile into an editable form, then sends it back as JSON, or as a multipart
 * upload once a new logo was picked. _load() copies the answer into members and _buildForm() makes
 * fresh widgets from them; after that the three text fields besides the name, and the name itself,
 * live in their line edits until _save() reads them, while the switch writes straight to its
 * member. Loading, picking and saving are coroutines, so each checks after waiting that the page
 * still exists. The widgets start without words, and retranslate() supplies them once the form is
 * built.
 */
#include "features/admin/restaurant/presentation/restaurant_settings_screen.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/constants/constants.h"
#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "features/admin/restaurant/domain/restaurant_answers.h"
#include "features/admin/restaurant/presentation/logo_avatar.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/busy_button.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/photo_picker.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/switch.h"
#include "ui/widgets.h"

using namespace ui;

RestaurantSettingsScreen::RestaurantSettingsScreen(QWidget* parent) : SettingsPage(parent) {
    setObjectName(QStringLiteral("restaurantSettingsScreen"));
    _apiClient = getIt.get<ApiClient>();
    // A square logo of at most 800 pixels; the cropped file lives as long as this screen.
    PhotoPickOptions logo;
    logo.maxWidth = 800;
    logo.maxHeight = 800;
    logo.quality = 90;
    logo.aspect = QSize(1, 1);
    logo.cropTitle = AppLocalizations::of(this)->cropLogo();
    m_logoPicker = new PhotoPicker(this, logo);
    // The client and the picker are in place by now; _load() and _pickLogo() use them without a
    // check.
    start();
}

RestaurantSettingsScreen::~RestaurantSettingsScreen() = default;

// The base class's hook hands over to the public _load(), so both ways in run the same coroutine.
QCoro::Task<void> RestaurantSettingsScreen::load() {
    return _load();
}

// Without localizations the texts stay as they are. The title can be set at any time, but the
// labels exist only after _buildForm(), so before the first form the method stops there.
void RestaurantSettingsScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    setTitle(l10n->restaurantInfo());
    if (!m_form) return;
    m_addLogo->setText(l10n->addLogo());
    m_nameLabel->setText(l10n->restaurantName());
    m_addressLabel->setText(l10n->address());
    m_phoneLabel->setText(l10n->phone());
    m_emailLabel->setText(l10n->email());
    // The error line's own text tells whether the name was refused: _validate() empties it for an
    // accepted name. Filling it unconditionally would leave an error text behind a valid field.
    if (!m_nameError->text().isEmpty()) m_nameError->setText(l10n->requiredField());
    m_switchTitle->setText(l10n->customerCanOrder());
    m_switchSubtitle->setText(l10n->directOrderFromQR());
    m_saveButton->setText(l10n->save());
}

// Reads the profile and ends in one of three ways: a form with all the values, a form with the
// texts and a note above it, or the error state with no new form. The first two go through
// _buildForm(), which replaces a form from an earlier load.
QCoro::Task<void> RestaurantSettingsScreen::_load() {
    // The page can be destroyed while the request runs. The guarded pointer then turns null, and
    // the coroutine must leave without touching a member.
    QPointer<RestaurantSettingsScreen> self(this);
    _loading = true;
    states().showLoading();
    // A local share of the client keeps it alive through the wait, even if the page and its own
    // share go away.
    const std::shared_ptr<ApiClient> api = _apiClient;
    QString failure;
    // Declared outside the try block because the failure branch below still needs it: textsRead
    // tells how far readProfile() came before it threw.
    restaurantanswers::RestaurantProfile profile;
    try {
        const ApiResponse answer = co_await api->get(QStringLiteral("/restaurant"));
        if (!self) co_return;
        restaurantanswers::readProfile(answer.data, profile);
        // The members change only after readProfile() has returned, so an exception leaves the
        // values of an earlier load in place until the code below decides what to show.
        _name = profile.name;
        _address = profile.address;
        _phone = profile.phone;
        _email = profile.email;
        _allowCustomerOrders = profile.allowCustomerOrders;
        _logo = profile.logo;
    } catch (...) {
        failure = describeFailure(std::current_exception());
    }
    // Asked again because an exception from the request jumps over the check inside the try block.
    if (!self) co_return;
    _loading = false;
    // Clears the note of an earlier load; otherwise a successful reload would still show the old
    // failure above the form.
    _readFailure.clear();
    if (!failure.isEmpty()) {
        const QString text = AppLocalizations::of(this)->error() + QStringLiteral(": ") + failure;
        showErrorSnackBar(this, text);
        if (!profile.textsRead) {
            // No form on a profile whose texts could not be read: its save would send blanks
            // over the stored values.
            states().showError(text);
            co_return;
        }
        // The texts were read and what follows them was not (a switch sent as 0 or 1): the
        // form shows the texts, the switch at its default and no stored logo, and the
        // failure stays in view above them.
        _name = profile.name;
        _address = profile.address;
        _phone = profile.phone;
        _email = profile.email;
        _allowCustomerOrders = true;
        _logo.reset();
        _readFailure = text;
    }
    // Reached after a full read and after one that got only the texts. The members must be final
    // here, because the form copies them into its widgets.
    _buildForm();
}

// Adds a label and a line edit to the form's column and returns the edit; the label comes back
// through the last parameter so that retranslate() can fill it. The error line of a required field
// is kept in the single member m_nameError, and _validate() looks only at the name, so just one
// field may be required.
QLineEdit* RestaurantSettingsScreen::_field(const ui::ScrollColumn& form, const QString& objectName,
                                            const QString& icon, bool required, QLabel** label) {
    QWidget* holder = form.holder;
    QVBoxLayout* layout = form.column;
    *label = ui::label(QString(), holder, 13, 500, {}, objectName + QStringLiteral("Label"));
    layout->addWidget(*label);
    auto* edit = new QLineEdit(holder);
    edit->setObjectName(objectName);
    edit->setFont(AppTheme::font(15));
    edit->addAction(icons::icon(icon, &ColourRoles::mutedText, 20), QLineEdit::LeadingPosition);
    layout->addWidget(edit);
    ui::labelFor(*label, edit);
    if (required) {
        // "restaurantNameField" -> "restaurantNameError"
        const QString base =
            objectName.endsWith(QLatin1String("Field")) ? objectName.chopped(5) : objectName;
        m_nameError = ui::label(QString(), holder, 12, 500, {}, base + QStringLiteral("Error"));
        styling::setStyleSheet(m_nameError, [=] {
            return QStringLiteral("color: %1;").arg(AppTheme::colours().danger.name());
        });
        m_nameError->hide();
        layout->addWidget(m_nameError);
        // Typing checks the name again only while the error is showing. The error therefore first
        // appears on a save attempt, and it goes away with the first character entered.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (m_nameError->isVisible()) _validate();
        });
    }
    return edit;
}

// Builds the whole form from the members, so calling it again drops text that was typed but not
// saved. A picked logo survives, as it is held in _pickedLogo and not in a widget.
void RestaurantSettingsScreen::_buildForm() {
    // The old page leaves the layout at once and is deleted later, from the event loop. The widget
    // members are all pointed at new widgets below, so none is left on the old page.
    if (m_form) {
        states().body->removeWidget(m_form);
        m_form->deleteLater();
    }
    ui::ScrollColumn scroll = ui::scrollColumn(QStringLiteral("restaurantForm"));
    QWidget* holder = scroll.holder;
    // The fields scroll; the save button stays pinned under them, in view on a short window.
    const PinnedFooterPage pinned =
        pinnedFooterPage(scroll.area, holder->maximumWidth(), QStringLiteral("restaurantPage"));
    m_form = pinned.page;
    QWidget* footerHolder = pinned.footerHolder;
    QVBoxLayout* footerColumn = pinned.footerColumn;

    if (!_readFailure.isEmpty()) {
        QLabel* note = ui::label(QString(), holder, 14, 400, &ColourRoles::danger,
                                 QStringLiteral("loadFailureText"));
        note->setText(_readFailure);
        note->setWordWrap(true);
        scroll.column->addWidget(note);
    }
    m_avatar = new LogoAvatar(holder);
    connect(m_avatar, &LogoAvatar::tapped, this, [this] { _pickLogo(); });
    scroll.column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    // A picked logo goes before the stored one: after a reload the avatar still shows what the
    // next save would send. With neither, the avatar keeps its initial look.
    if (_pickedLogo)
        m_avatar->showFile(*_pickedLogo);
    else if (_logo)
        m_avatar->showAddress(ApiConstants::imageUrl(*_logo));
    m_addLogo = ui::label(QString(), holder, 13, 400, {}, QStringLiteral("addLogoLabel"));
    m_addLogo->setAlignment(Qt::AlignCenter);
    styling::setStyleSheet(m_addLogo, [=] {
        return QStringLiteral("color: %1;").arg(styling::theme().colours.mutedIcon.name());
    });
    scroll.column->addWidget(m_addLogo);
    scroll.column->addSpacing(8);

    m_nameField = _field(scroll, QStringLiteral("restaurantNameField"), QStringLiteral("store"),
                         true, &m_nameLabel);
    m_addressField = _field(scroll, QStringLiteral("addressField"), QStringLiteral("location_on"),
                            false, &m_addressLabel);
    m_phoneField =
        _field(scroll, QStringLiteral("phoneField"), QStringLiteral("phone"), false, &m_phoneLabel);
    m_emailField =
        _field(scroll, QStringLiteral("emailField"), QStringLiteral("email"), false, &m_emailLabel);
    // Addresses, phones and e-mail addresses read left to right in every language.
    for (QLineEdit* edit : {m_addressField, m_phoneField, m_emailField})
        edit->setLayoutDirection(Qt::LeftToRight);
    // Setting the text also emits textChanged, but the error line is hidden at this point, so an
    // empty stored name is not reported before the user tries to save.
    m_nameField->setText(_name);
    m_addressField->setText(_address);
    m_phoneField->setText(_phone);
    m_emailField->setText(_email);

    auto* switchCard = new Card(holder, 1);
    switchCard->setObjectName(QStringLiteral("customerCanOrderCard"));
    auto* switchRow = new QHBoxLayout(switchCard);
    switchRow->setContentsMargins(16, 12, 16, 12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_switchTitle =
        ui::label(QString(), switchCard, 15, 600, {}, QStringLiteral("customerCanOrderLabel"));
    m_switchTitle->setWordWrap(true);
    texts->addWidget(m_switchTitle);
    m_switchSubtitle =
        ui::label(QString(), switchCard, 12, 400, {}, QStringLiteral("directOrderFromQRLabel"));
    m_switchSubtitle->setWordWrap(true);
    styling::setStyleSheet(m_switchSubtitle, [=] {
        return QStringLiteral("color: %1;").arg(styling::theme().colours.mutedTextSecondary.name());
    });
    texts->addWidget(m_switchSubtitle);
    switchRow->addLayout(texts, 1);
    m_allowSwitch = new ToggleSwitch(switchCard);
    m_allowSwitch->setObjectName(QStringLiteral("customerCanOrderSwitch"));
    ui::labelFor(m_switchTitle, m_allowSwitch);
    m_allowSwitch->setOnColor(&ColourRoles::accent);
    // Set before the connection below, so showing the loaded value does not run the handler.
    m_allowSwitch->setChecked(_allowCustomerOrders);
    // Only the local value changes; the next save sends it.
    connect(m_allowSwitch, &ToggleSwitch::switched, this,
            [this](bool on) { _allowCustomerOrders = on; });
    switchRow->addWidget(m_allowSwitch);
    scroll.column->addSpacing(4);
    scroll.column->addWidget(switchCard);

    m_saveButton = new BusyButton(QString(), footerHolder);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setMinimumHeight(50);
    m_saveButton->setFont(AppTheme::font(16, 700));
    styling::setStyleSheet(m_saveButton, [=] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: none;"
                   " border-radius: 10px; padding: 12px; }")
            .arg(AppTheme::colours().success.name())
            .arg(AppTheme::colours().onColour.name());
    });
    // The returned task is dropped; the coroutine runs on by itself, and _save() turns away a
    // second click through _saving.
    connect(m_saveButton, &QPushButton::clicked, this, [this] { _save(); });
    footerColumn->addWidget(m_saveButton);
    // Takes up the spare height, so the fields stay together at the top of a tall window.
    scroll.column->addStretch(1);

    addContent(m_form);
    showContent(m_form);
    // Every label and the button were created with an empty string, so this has to come after the
    // last of them.
    retranslate();
    m_nameField->setFocus();
}

// Shows or hides the error line to match the name and returns whether saving may go on. An empty
// name gives false; a single space gives true.
bool RestaurantSettingsScreen::_validate() {
    // Only an empty name is refused; blanks are the backend's to judge.
    const bool ok = !m_nameField->text().isEmpty();
    m_nameError->setText(ok ? QString() : AppLocalizations::of(this)->requiredField());
    m_nameError->setVisible(!ok);
    return ok;
}

// Waits for the picker and keeps the path of the chosen file. Nothing is uploaded here, and a
// running save blocks the start of a pick.
QCoro::Task<void> RestaurantSettingsScreen::_pickLogo() {
    if (_saving) co_return;
    QPointer<RestaurantSettingsScreen> self(this);
    // A cancelled or failed pick or crop leaves the logo as it was.
    const bool picked = co_await m_logoPicker->pick();
    // The page is tested first, since the picker member below may be read only while the page
    // exists.
    if (!self || !picked) co_return;
    // Shown at once; it is sent with the next save.
    _pickedLogo = m_logoPicker->path();
    if (m_avatar) m_avatar->showFile(*_pickedLogo);
}

// Keeps the flag and the button's busy look in step; _save() and _pickLogo() test the flag, not
// the button.
void RestaurantSettingsScreen::_setSaving(bool saving) {
    _saving = saving;
    if (m_saveButton) m_saveButton->setBusy(saving);
}

// Checks the form, sends the whole profile and closes the page only on a clear success. The m_form
// test also guards the field pointers, which are null until a form was built.
QCoro::Task<void> RestaurantSettingsScreen::_save() {
    if (_saving || !m_form) co_return;
    if (!_validate()) co_return;
    QPointer<RestaurantSettingsScreen> self(this);
    _setSaving(true);
    // Texts and switch are both read before the first wait, so edits made while the request runs
    // do not change what is sent.
    const QString name = m_nameField->text();
    const QString address = m_addressField->text();
    const QString phone = m_phoneField->text();
    const QString email = m_emailField->text();
    const std::shared_ptr<ApiClient> api = _apiClient;
    // Empty at first because each branch builds the outcome from its own request; one of them
    // always fills it before match() is called.
    std::optional<ChangeOutcome> outcome;
    // A file needs a multipart body, whose fields are text: the switch goes as "1" or "0" there
    // and as a JSON boolean in the other branch. A new field of the profile has to be added to
    // both.
    if (_pickedLogo) {
        FormData form;
        form.addField(QStringLiteral("name"), name);
        form.addField(QStringLiteral("address"), address);
        form.addField(QStringLiteral("phone"), phone);
        form.addField(QStringLiteral("email"), email);
        form.addField(QStringLiteral("allow_customer_orders"),
                      _allowCustomerOrders ? QStringLiteral("1") : QStringLiteral("0"));
        form.addFile(QStringLiteral("logo"), *_pickedLogo, QStringLiteral("logo.jpg"));
        // The upload is sent as a POST that names PUT in its query, while the JSON branch makes a
        // real PUT to the same path.
        const QString path = QStringLiteral("/restaurant?_method=PUT");
        outcome.emplace(co_await api->post(path, std::move(form)));
    } else {
        Json body = Json::object();
        body["name"] = json::toStd(name);
        body["address"] = json::toStd(address);
        body["phone"] = json::toStd(phone);
        body["email"] = json::toStd(email);
        body["allow_customer_orders"] = _allowCustomerOrders;
        const QString path = QStringLiteral("/restaurant");
        outcome.emplace(co_await api->put(path, body));
    }
    if (!self) co_return;
    // Done before the outcome is looked at, so the button works again after a refusal or an
    // uncertain answer too.
    _setSaving(false);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const bool done = outcome->match(
        [](const ApiResponse&) { return true; },
        [&](const auto& refusal) {
            // Everything stays, the picked logo too, so the next save sends it again.
            showErrorSnackBar(this, l10n->error() + QStringLiteral(": ") + refusal.description());
            return false;
        },
        [&](const auto&) {
            // The profile may have been saved. The form keeps what was typed (and the
            // picked logo): saving it again puts the same profile, and makes nothing twice.
            save_outcome::showUncertain(this, save_outcome::Shown::form);
            return false;
        });
    if (!done) co_return;
    showSuccessSnackBar(this, l10n->saved());
    // Comes last, so nothing here touches the page after its listeners have reacted to the request
    // to close.
    Q_EMIT closeRequested();
}

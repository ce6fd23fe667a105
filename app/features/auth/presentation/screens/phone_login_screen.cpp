/*
 * Builds the staff sign-in page in the constructor and runs the sign-in as a coroutine. The button
 * and Enter in the password field both start _login(), which validates the form, posts the
 * formatted phone and the password, stores the answer's token and goes to the role's landing path.
 * Errors are kept as functions of the localizations, and retranslate() turns them into text, so a
 * language change also rewrites an error already on show. The screen can be destroyed during a
 * network wait, so _login() checks a QPointer before it touches the widgets again.
 */
#include "features/auth/presentation/screens/phone_login_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/services/debug_log.h"
#include "core/services/firebase_service.h"
#include "core/storage/preferences.h"
#include "core/theme/app_theme.h"
#include "features/auth/domain/sign_in_answer.h"
#include "features/auth/domain/sign_in_rules.h"
#include "features/auth/presentation/widgets/auth_page.h"
#include "l10n/app_localizations.h"
#include "router/app_router.h"
#include "ui/auth_text_field.h"
#include "ui/busy_button.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

constexpr int kCardMaxWidth = 400;
// The field stops at 11 characters and validate() refuses fewer than 10, so a phone of 10 or 11
// passes.
constexpr int kPhoneMaxDigits = 11;

using signin::failureText;

// The number is shown as account.phone, while picking the entry fills the field with
// account.localPhone(). The text depends on the language, so retranslate() asks for it again for
// each account.
QString demoLabel(const signin::DemoAccount& account, const AppLocalizations& l10n) {
    switch (account.role) {
        case signin::DemoRole::admin:
            return QStringLiteral("👑 ") + l10n.adminRole() + QStringLiteral(" - ") + account.phone;
        case signin::DemoRole::waiter:
            return QStringLiteral("🍽️ ") + l10n.waiterRole() + QStringLiteral(" - ") +
                   account.phone;
        case signin::DemoRole::kitchen:
            return QStringLiteral("👨🍳 ") + l10n.kitchenRole() + QStringLiteral(" - ") +
                   account.phone;
        case signin::DemoRole::editor:
            return QStringLiteral("✏️ ") + l10n.editorRole() + QStringLiteral(" - ") +
                   account.phone;
    }
    // Reached only by a role outside the four enumerators, which then shows its bare number.
    return account.phone;
}

// The role word of the confirmation: three fixed words, the editor's in the UI language.
QString demoRoleWord(signin::DemoRole role, const AppLocalizations& l10n) {
    switch (role) {
        case signin::DemoRole::admin:
            return QStringLiteral("Admin");
        case signin::DemoRole::waiter:
            return QStringLiteral("Garson");
        case signin::DemoRole::kitchen:
            return QStringLiteral("Mutfak");
        case signin::DemoRole::editor:
            return l10n.editorLabel();
    }
    return {};
}

}  // namespace

PhoneLoginScreen::PhoneLoginScreen(QWidget* parent)
    : QWidget(parent), _demoAccounts(signin::demoAccounts()) {
    setObjectName(QStringLiteral("phoneLoginScreen"));
    // The gradient covers every pixel of the page: what lies under it (the window's, the
    // view's and the page stack's backgrounds) is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A short window scrolls the card instead of squeezing it.
    auto* scroll = new QScrollArea(this);
    // The style sheet below selects by this name and by the content's, so a rename must change
    // both places or the gradient is covered again.
    scroll->setObjectName(QStringLiteral("phoneLoginScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's size, which gives the stretches below room to centre the
    // card.
    scroll->setWidgetResizable(true);
    // Over the gradient the scroll bar is a light, thin handle without a track.
    styling::setStyleSheet(scroll, [=] {
        return QStringLiteral(
            "QScrollArea#phoneLoginScroll, QWidget#phoneLoginContent { background: transparent; }"
            " QScrollArea#phoneLoginScroll QScrollBar:vertical { background: transparent; width: "
            "8px; "
            "margin: 2px; }"
            " QScrollArea#phoneLoginScroll QScrollBar::handle:vertical { background: rgba(255, "
            "255, "
            "255, 110);"
            " border-radius: 2px; min-height: 32px; }"
            " QScrollArea#phoneLoginScroll QScrollBar::add-line:vertical, "
            "QScrollArea#phoneLoginScroll"
            " QScrollBar::sub-line:vertical { height: 0px; }"
            " QScrollArea#phoneLoginScroll QScrollBar::add-page:vertical, "
            "QScrollArea#phoneLoginScroll"
            " QScrollBar::sub-page:vertical { background: none; }");
    });
    outer->addWidget(scroll);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("phoneLoginContent"));
    // The scroll area takes ownership of the content, which was created without a parent.
    scroll->setWidget(content);
    // The viewport would otherwise fill itself with its palette colour and hide the gradient that
    // paintEvent() draws on the screen behind it.
    scroll->viewport()->setAutoFillBackground(false);

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* card = new Card(content, 8);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setMaximumWidth(kCardMaxWidth);
    // Vertically the card stays at its size hint at most, so spare height goes to the stretches
    // above and below it.
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // The card takes nearly all the width until it meets its maximum, then the two stretches share
    // the rest. With 800 pixels and no scroll bar, the margins leave 768, the card takes 400 and
    // each side gets 184.
    row->addWidget(card, 100);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);

    auto* form = new QVBoxLayout(card);
    form->setContentsMargins(28, 24, 28, 24);
    form->setSpacing(12);

    form->addWidget(
        makeIconBadge(QStringLiteral("badge"), QStringLiteral("restaurant_menu"), 72, 36, card), 0,
        Qt::AlignHCenter);

    m_title = ui::label({}, card, 28, 700, {}, QStringLiteral("titleLabel"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    form->addWidget(m_title);
    m_subtitle = ui::label({}, card, 16, 400, &ColourRoles::mutedTextSecondary,
                           QStringLiteral("subtitleLabel"));
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    form->addWidget(m_subtitle);
    form->addSpacing(4);

    m_errorBox = new ErrorBox(card);
    form->addWidget(m_errorBox);

    m_phoneField = new AuthTextField(QStringLiteral("phoneField"), card);
    DecoratedLineEdit* phone = m_phoneField->lineEdit();
    phone->setLeadingIcon(QStringLiteral("phone"));
    phone->setPrefixText(QStringLiteral("+90 "));
    phone->setValidator(new DigitsValidator(kPhoneMaxDigits, phone));
    phone->setMaxLength(kPhoneMaxDigits);
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly | Qt::ImhDigitsOnly);
    // A phone number reads left to right in every language, "+90 " before its digits.
    phone->setLayoutDirection(Qt::LeftToRight);
    form->addWidget(m_phoneField);

    m_passwordField = new AuthTextField(QStringLiteral("passwordField"), card);
    DecoratedLineEdit* password = m_passwordField->lineEdit();
    QToolButton* eye = setUpPasswordInput(password);
    form->addWidget(m_passwordField);

    m_rememberCheckBox = new QCheckBox(card);
    m_rememberCheckBox->setObjectName(QStringLiteral("rememberCheckBox"));
    // Set before the connection below, so the box starts from the field's value and from then on
    // the field follows the box.
    m_rememberCheckBox->setChecked(_rememberMe);
    m_rememberCheckBox->setCursor(Qt::PointingHandCursor);
    connect(m_rememberCheckBox, &QCheckBox::toggled, this, [this](bool on) { _rememberMe = on; });
    // As wide as its text, so a click beside the text does not flip it.
    form->addWidget(m_rememberCheckBox, 0, Qt::AlignLeft);

    m_loginButton = makeSubmitButton(QStringLiteral("loginButton"), card);
    // A busy button keeps the keyboard focus it had: a second press must not start again.
    connect(m_loginButton, &QPushButton::clicked, this, [this] {
        // The returned task is dropped and the coroutine runs on by itself, so _isLoading is what
        // tells that an attempt is still under way.
        if (!_isLoading) _login();
    });
    form->addWidget(m_loginButton);

    const LinkRow registerRow =
        makeLinkRow(QStringLiteral("noAccountLabel"), QStringLiteral("registerLinkButton"),
                    QStringLiteral("4px 2px"), card);
    m_noAccountLabel = registerRow.label;
    m_registerButton = registerRow.button;
    connect(m_registerButton, &QPushButton::clicked, this,
            [] { AppRouter::router()->go(QStringLiteral("/register")); });
    form->addLayout(registerRow.layout);

    // Without configured demo accounts there is nothing to offer.
    if (!_demoAccounts.isEmpty()) {
        m_demoBox = new QFrame(card);
        m_demoBox->setObjectName(QStringLiteral("demoBox"));
        styling::setStyleSheet(m_demoBox, [=] {
            return QStringLiteral(
                "QFrame#demoBox { background: rgba(99, 102, 241, 14);"
                " border: 1px solid rgba(99, 102, 241, 60); border-radius: 8px; }");
        });
        auto* demo = new QVBoxLayout(m_demoBox);
        demo->setContentsMargins(12, 12, 12, 12);
        demo->setSpacing(8);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        titleRow->addWidget(
            icons::label(QStringLiteral("science"), 20, &ColourRoles::accent, m_demoBox));
        m_demoTitle = new QLabel(m_demoBox);
        m_demoTitle->setObjectName(QStringLiteral("demoTitleLabel"));
        m_demoTitle->setFont(AppTheme::font(14, 600));
        styling::setStyleSheet(m_demoTitle, [=] {
            return QStringLiteral("color: %1; background: transparent;")
                .arg((AppTheme::colours().accent).name());
        });
        titleRow->addWidget(m_demoTitle, 1);
        demo->addLayout(titleRow);
        m_demoCombo = new FormDropDown(m_demoBox);
        m_demoCombo->setObjectName(QStringLiteral("demoAccountCombo"));
        // Until an account is picked, a screen reader names the box by its title.
        m_demoTitle->setBuddy(m_demoCombo);
        // The items start without text and retranslate() names them. They are added in the order
        // of _demoAccounts, so an item's index is also the account's index in _onDemoSelected().
        for (int i = 0; i < _demoAccounts.size(); ++i) m_demoCombo->addItem(QString());
        // A combo box selects its first item when one is added to an empty list. Clearing the
        // choice lets the placeholder show and suggests no account.
        m_demoCombo->setCurrentIndex(-1);
        // The activated signal comes from the user's pick and not from setCurrentIndex(). It also
        // comes when the same entry is picked again, which fills the fields once more.
        connect(m_demoCombo, &QComboBox::activated, this, &PhoneLoginScreen::_onDemoSelected);
        demo->addWidget(m_demoCombo);
        form->addWidget(m_demoBox);
    }

    // Enter moves down the form and signs in from the password field.
    connect(phone, &QLineEdit::returnPressed, password,
            [password] { password->setFocus(Qt::TabFocusReason); });
    // This path does not pass through the button, so the button's busy look cannot stop it and the
    // flag is checked here too.
    connect(password, &QLineEdit::returnPressed, this, [this] {
        if (!_isLoading) _login();
    });
    // Each call places its second widget right after its first, so the calls run in the order of
    // the form: phone, password, eye, checkbox, sign-in, register and, where it exists, the demo
    // list.
    setTabOrder(phone, password);
    setTabOrder(password, eye);
    setTabOrder(eye, m_rememberCheckBox);
    setTabOrder(m_rememberCheckBox, m_loginButton);
    setTabOrder(m_loginButton, m_registerButton);
    if (m_demoCombo) setTabOrder(m_registerButton, m_demoCombo);
    // Focus given to the screen as a whole lands in the phone field.
    setFocusProxy(phone);

    // Comes last because it writes to the widgets created above, which have no texts until now.
    retranslate();
}

// The child widgets go with their parent. A _login() still waiting at that moment finds its
// QPointer null and leaves the screen alone.
PhoneLoginScreen::~PhoneLoginScreen() = default;

// The fill has to cover the whole rectangle, since the opaque-paint attribute set in the
// constructor means that nothing is erased beforehand.
void PhoneLoginScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The look's own primary: a page's ground, dark enough under the card in either look.
    const QColor primary = AppTheme::shown().primary;
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, primary);
    // A factor of 140 divides the colour's brightness value by 1.4, so a value of 210 at the top
    // left runs down to 150 at the bottom right.
    gradient.setColorAt(1, primary.darker(140));
    painter.fillRect(rect(), gradient);
}

void PhoneLoginScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Writes every text of the page that depends on the language, errors included. validate() and
// setErrorText() also call it to show what they have just stored, so it must be fit to run at any
// time after construction.
void PhoneLoginScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // Without localizations the texts stay as they are.
    if (!l10n) return;
    m_title->setText(l10n->daVaviLabel());
    m_subtitle->setText(l10n->staffLogin());
    // An empty function means no error and gives an empty message. The two field errors below
    // follow the same rule.
    m_errorBox->setMessage(_errorText ? _errorText(*l10n) : QString());
    m_phoneField->setLabel(l10n->phoneNumber());
    m_phoneField->setErrorText(_phoneError ? _phoneError(*l10n) : QString());
    m_passwordField->setLabel(l10n->password());
    m_passwordField->setErrorText(_passwordError ? _passwordError(*l10n) : QString());
    m_rememberCheckBox->setText(l10n->rememberMe());
    setBusyButtonText(m_loginButton, l10n->login());
    m_noAccountLabel->setText(l10n->noAccount() + QLatin1Char(' '));
    m_registerButton->setText(l10n->register_());
    // The demo widgets exist only when there are demo accounts, and the combo pointer stands for
    // all of them.
    if (m_demoCombo) {
        m_demoTitle->setText(l10n->demoLogin());
        m_demoCombo->setPlaceholderText(l10n->selectUser());
        for (int i = 0; i < _demoAccounts.size(); ++i)
            m_demoCombo->setItemText(i, demoLabel(_demoAccounts[i], *l10n));
    }
}

QString PhoneLoginScreen::_formatPhoneNumber(const QString& typed) {
    return signin::formatPhoneNumber(typed);
}

// Checks both fields before it returns, so a form with two mistakes shows both at once. Each field
// gets one error or has its old one cleared: a phone of nine digits gets the validity message, one
// of ten gets none. The errors stay on show until the next call.
bool PhoneLoginScreen::validate() {
    const QString phone = m_phoneField->text();
    if (phone.isEmpty())
        _phoneError = [](const AppLocalizations& l) { return l.enterPhoneNumber(); };
    else if (phone.size() < 10)
        _phoneError = [](const AppLocalizations& l) { return l.validPhoneNumber(); };
    else
        _phoneError = nullptr;
    const QString password = m_passwordField->text();
    if (password.isEmpty())
        _passwordError = [](const AppLocalizations& l) { return l.enterPassword(); };
    else if (password.size() < 6)
        _passwordError = [](const AppLocalizations& l) { return l.passwordMinLength(); };
    else
        _passwordError = nullptr;
    retranslate();
    return !_phoneError && !_passwordError;
}

// Keeps the flag and the button's look in step. Going through here matters because the Enter key
// and isBusy() read the flag, not the button.
void PhoneLoginScreen::setBusy(bool busy) {
    _isLoading = busy;
    m_loginButton->setBusy(busy);
}

void PhoneLoginScreen::showSignInEnded() {
    // The message stays until a sign-in with a valid form clears it; an attempt that fails
    // validate() leaves it in place.
    setErrorText([](const AppLocalizations& l) { return l.signInEnded(); });
}

void PhoneLoginScreen::setErrorText(Text text) {
    // Passing nullptr makes an empty function, which takes the error off the page.
    _errorText = std::move(text);
    retranslate();
}

QCoro::Task<void> PhoneLoginScreen::_login() {
    // Becomes null when the screen is destroyed. After a wait it must be checked before any member
    // is used, because the coroutine outlives the screen.
    QPointer<PhoneLoginScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    SnackBar bar;
    bar.text = l10n->loggingIn();
    bar.durationMs = 1000;
    showSnackBar(this, bar);

    if (!validate()) co_return;
    // Set before the first wait, so a second press or Enter during the request finds the flag up.
    setBusy(true);
    setErrorText(nullptr);

    // The request carries the formatted number, while _saveCredentials() stores the text as it
    // stands in the field.
    const QString phone = _formatPhoneNumber(m_phoneField->text());
    debugPrint(QStringLiteral("🔐 Phone sign-in for %1").arg(phone));
    Json request = Json::object();
    request["phone"] = json::toStd(phone);
    request["password"] = json::toStd(m_passwordField->text());
    const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();

    const QString loginPath = QStringLiteral("/login-phone");
    const ChangeOutcome outcome = co_await api->post(loginPath, request);
    // A sign-in whose answer was lost made nothing that a second one could make twice: it is
    // told as a failure, and the user simply signs in again.
    QString failure;
    // One generic handler serves both outcomes without an answer. It notes the description in
    // failure and returns an empty optional, the same type as the answer's handler, as match needs
    // a common result.
    const auto notSignedIn = [&failure](const auto& end) {
        debugPrint(QStringLiteral("❌ Phone sign-in failed: %1").arg(end.detail()));
        failure = end.description();
        return std::optional<ApiResponse>();
    };
    const std::optional<ApiResponse> answered = outcome.match(
        [](const ApiResponse& answer) { return std::optional(answer); }, notSignedIn, notSignedIn);
    if (!answered) {
        if (!self) co_return;
        // The lambda holds its own copy of the description, since _errorText is rendered again on
        // a language change, long after this coroutine has ended.
        setErrorText(
            [failure](const AppLocalizations& l) { return l.connectionErrorMsg(failure); });
        setBusy(false);
        co_return;
    }
    const ApiResponse& response = *answered;
    debugPrint(QStringLiteral("📡 Phone sign-in answer status: %1").arg(response.statusCode));
    // No wait lies between this check and the call of _saveCredentials(), so that call still finds
    // the checkbox's value and the phone field alive.
    if (!self) co_return;

    if (response.statusCode == 200) {
        // A malformed answer and a failed store both end in the catch below, which shows one
        // sign-in error.
        try {
            const signin::SignInAnswer answer = signin::readSignInAnswer(response.data);
            const std::optional<QString> role = json::string(*answer.user, "role");
            debugPrint(QStringLiteral("👤 Signed in with the role %1")
                           .arg(role.value_or(QStringLiteral("(none)"))));
            const QString path = signin::landingPath(role);

            // The remember-me choice and the token are stored even when the screen is left
            // meanwhile; only the navigation needs the screen.
            co_await _saveCredentials();
            co_await api->setToken(answer.token);
            // A failure here is only logged. Without this inner try the outer catch would report
            // the whole sign-in as failed, although the token is already set.
            try {
                co_await FirebaseService::_instance().saveFcmTokenAfterLogin();
            } catch (const std::exception& e) {
                debugPrint(QStringLiteral("FCM token save error: ") + signin::logText(e));
            }
            if (!self) co_return;
            AppRouter::router()->go(path);
        } catch (const std::exception& e) {
            debugPrint(QStringLiteral("❌ Phone sign-in failed: %1").arg(signin::logText(e)));
            if (!self) co_return;
            setErrorText(
                [text = failureText(e)](const AppLocalizations& l) { return l.loginFailed(text); });
        }
    }
    // Another 2xx answer ends the attempt quietly.
    if (!self) co_return;
    // Reached after a handled error, after another status and after a navigation that left the
    // screen alive, so the button can be used again in each case.
    setBusy(false);
}

QCoro::Task<void> PhoneLoginScreen::_saveCredentials() {
    // Read before the first wait: the screen may be gone when the writes complete.
    const bool remember = _rememberMe;
    const QString typedPhone = m_phoneField->text();
    SharedPreferences* prefs = co_await SharedPreferences::getInstance();
    if (remember)
        co_await prefs->setString(QStringLiteral("saved_phone"), typedPhone);
    else
        co_await prefs->remove(QStringLiteral("saved_phone"));
    co_await prefs->setBool(QStringLiteral("remember_me"), remember);
}

void PhoneLoginScreen::_onDemoSelected(int index) {
    // An index outside the list, such as the -1 of an empty choice, fills nothing.
    if (index < 0 || index >= _demoAccounts.size()) return;
    const signin::DemoAccount& account = _demoAccounts[index];
    // Only fills the two fields; the user still has to start the sign-in.
    m_phoneField->lineEdit()->setText(account.localPhone());
    m_passwordField->lineEdit()->setText(account.password);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    SnackBar bar;
    bar.text = l10n->credentialsFilled(demoRoleWord(account.role, *l10n));
    bar.kind = MessageKind::success;
    bar.durationMs = 1000;
    showSnackBar(this, bar);
}

/*
 * Builds the owner's sign-up form and passes a valid one to the AuthBloc as a single event. The
 * result does not come back from that call: the bloc reports states to the listener registered in
 * the constructor, and _onState() turns them into the busy button, the navigation or an error
 * message. The bloc's state also serves as the guard against a second submission, so the screen
 * keeps no flag of its own. Field errors are stored as functions of the localizations and rendered
 * by retranslate(), which lets them follow a language change.
 */
#include "features/auth/presentation/screens/register_screen.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/di/injection.h"
#include "core/services/debug_log.h"
#include "core/theme/app_theme.h"
#include "features/auth/domain/sign_in_rules.h"
#include "features/auth/presentation/widgets/auth_page.h"
#include "l10n/app_localizations.h"
#include "router/app_router.h"
#include "ui/auth_text_field.h"
#include "ui/busy_button.h"
#include "ui/labels.h"
#include "ui/snack_bar.h"
#include "ui/widgets.h"

namespace {
// Counts only the digits 0 to 9, so spacing does not help a short number through: "532 123 45 67"
// has 13 characters and counts as 10.
int decimalDigits(const QString& text) {
    int n = 0;
    for (const QChar c : text) n += (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? 1 : 0;
    return n;
}

// Shared by the back arrow, the sign-in link and Escape, so the three ways out lead to the same
// page.
void goToSignIn() {
    AppRouter::router()->go(QStringLiteral("/phone-login"));
}
}  // namespace

RegisterScreen::RegisterScreen(QWidget* parent)
    : QWidget(parent), _authBloc(getIt.get<AuthBloc>()) {
    setObjectName(QStringLiteral("registerScreen"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new AppBar(QString(), this);
    m_appBar->addBackButton();
    connect(m_appBar, &AppBar::backClicked, this, goToSignIn);
    outer->addWidget(m_appBar);

    const AuthColumn page =
        addAuthColumn(outer, this, QStringLiteral("registerScroll"), QMargins(24, 16, 24, 24));
    // The fields below take this holder as their parent, not the screen, as it is the widget that
    // carries the column.
    QWidget* columnHolder = page.holder;
    QVBoxLayout* column = page.layout;

    // The title and its line follow the language's direction when it changes here.
    m_title = ui::label({}, columnHolder, 28, 700, {}, QStringLiteral("titleLabel"));
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_subtitle = ui::label({}, columnHolder, 16, 400, &ColourRoles::mutedTextSecondary,
                           QStringLiteral("subtitleLabel"));
    m_subtitle->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_subtitle->setWordWrap(true);
    column->addWidget(m_subtitle);
    column->addSpacing(8);

    m_restaurantNameField = new AuthTextField(QStringLiteral("restaurantNameField"), columnHolder);
    m_restaurantNameField->lineEdit()->setLeadingIcon(QStringLiteral("store"));
    column->addWidget(m_restaurantNameField);
    m_nameField = new AuthTextField(QStringLiteral("nameField"), columnHolder);
    m_nameField->lineEdit()->setLeadingIcon(QStringLiteral("person"));
    column->addWidget(m_nameField);
    m_phoneField = new AuthTextField(QStringLiteral("phoneField"), columnHolder);
    m_phoneField->lineEdit()->setPlaceholderText(QStringLiteral("5XX XXX XX XX"));
    // A hint only shapes an on-screen keyboard and refuses no character. Spaces can therefore be
    // typed as in the placeholder, and validate() counts digits instead of characters.
    m_phoneField->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(m_phoneField);
    m_passwordField = new AuthTextField(QStringLiteral("passwordField"), columnHolder);
    DecoratedLineEdit* password = m_passwordField->lineEdit();
    QToolButton* eye = setUpPasswordInput(password);
    column->addWidget(m_passwordField);
    column->addSpacing(8);

    m_registerButton = makeSubmitButton(QStringLiteral("registerButton"), columnHolder);
    // No busy check is needed at the connection, since _handleRegister() makes it for the button
    // and the Enter key alike.
    connect(m_registerButton, &QPushButton::clicked, this, &RegisterScreen::_handleRegister);
    column->addWidget(m_registerButton);

    const LinkRow signInRow =
        makeLinkRow(QStringLiteral("alreadyHaveAccountLabel"), QStringLiteral("signInButton"),
                    QStringLiteral("4px 6px"), columnHolder);
    m_haveAccountLabel = signInRow.label;
    m_signInButton = signInRow.button;
    connect(m_signInButton, &QPushButton::clicked, this, goToSignIn);
    column->addLayout(signInRow.layout);
    column->addStretch(1);

    // Enter moves down the form and signs up from the password field.
    const QList<QLineEdit*> chain = {m_restaurantNameField->lineEdit(), m_nameField->lineEdit(),
                                     m_phoneField->lineEdit(), password};
    // Links each field to the one after it and stops before the last: with four fields i runs from
    // 0 to 2. The password field is left out as a start because its Enter submits the form.
    for (int i = 0; i + 1 < chain.size(); ++i) {
        QLineEdit* next = chain[i + 1];
        connect(chain[i], &QLineEdit::returnPressed, next,
                [next] { next->setFocus(Qt::TabFocusReason); });
        setTabOrder(chain[i], next);
    }
    connect(password, &QLineEdit::returnPressed, this, &RegisterScreen::_handleRegister);
    // The eye button comes between the password and the submit button for Tab, while Enter passes
    // over it.
    setTabOrder(password, eye);
    setTabOrder(eye, m_registerButton);
    setTabOrder(m_registerButton, m_signInButton);
    setFocusProxy(chain.first());
    // Escape is the back arrow, as on the other pages.
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape acts only while the focus is on this screen or inside it, so it does not take the key
    // from other widgets of the window.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, goToSignIn);

    // Registered after the widgets are built, because _onState() uses the register button. The
    // returned number is kept for the destructor.
    m_listener = _authBloc->listen([this](const AuthState& state) { _onState(state); });
    retranslate();
}

RegisterScreen::~RegisterScreen() {
    // The listener holds a plain pointer to this screen, and the bloc is shared, so it may live
    // on. Without this call a later state could reach a destroyed screen.
    _authBloc->cancel(m_listener);
}

void RegisterScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Called at the end of construction, on a language change and by validate(), which relies on it to
// put the new errors into the fields.
void RegisterScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    m_title->setText(l10n->createAccount());
    m_subtitle->setText(l10n->createAccountSubtitle());
    m_restaurantNameField->setLabel(l10n->restaurantName());
    m_restaurantNameField->setErrorText(_restaurantNameError ? _restaurantNameError(*l10n)
                                                             : QString());
    m_nameField->setLabel(l10n->yourName());
    m_nameField->setErrorText(_nameError ? _nameError(*l10n) : QString());
    m_phoneField->setLabel(l10n->phoneNumber());
    m_phoneField->setErrorText(_phoneError ? _phoneError(*l10n) : QString());
    m_passwordField->setLabel(l10n->password());
    m_passwordField->setErrorText(_passwordError ? _passwordError(*l10n) : QString());
    setBusyButtonText(m_registerButton, l10n->register_());
    m_haveAccountLabel->setText(l10n->alreadyHaveAccount());
    m_signInButton->setText(l10n->signIn());
}

// Works through all four fields without stopping at the first mistake, then shows the results
// together. An empty Text means that the field has no error, and it also clears one left from the
// call before.
bool RegisterScreen::validate() {
    // Empty means no characters at all: a field of blanks passes here.
    _restaurantNameError =
        m_restaurantNameField->text().isEmpty()
            ? Text([](const AppLocalizations& l) { return l.restaurantNameRequired(); })
            : Text();
    _nameError = m_nameField->text().isEmpty()
                     ? Text([](const AppLocalizations& l) { return l.nameRequired(); })
                     : Text();
    const QString phone = m_phoneField->text();
    if (phone.isEmpty())
        _phoneError = [](const AppLocalizations& l) { return l.phoneRequired(); };
    else if (decimalDigits(phone) < 10)
        _phoneError = [](const AppLocalizations& l) { return l.validPhoneNumber(); };
    else
        _phoneError = nullptr;
    const QString password = m_passwordField->text();
    if (password.isEmpty())
        _passwordError = [](const AppLocalizations& l) { return l.passwordRequired(); };
    else if (password.size() < 6)
        _passwordError = [](const AppLocalizations& l) { return l.passwordMinLength(); };
    else
        _passwordError = nullptr;
    retranslate();
    return !_restaurantNameError && !_nameError && !_phoneError && !_passwordError;
}

void RegisterScreen::_handleRegister() {
    // The button takes no press while a sign-up runs; Enter in the password field neither.
    if (std::holds_alternative<AuthLoading>(_authBloc->state())) return;
    if (!validate()) {
        // The keyboard goes to the first field to mend, whose reading now says its error.
        for (AuthTextField* field :
             {m_restaurantNameField, m_nameField, m_phoneField, m_passwordField}) {
            // Reads the error that validate() has just put into the field through retranslate(),
            // so this loop has to come after that call.
            if (field->errorText().isEmpty()) continue;
            field->lineEdit()->setFocus(Qt::OtherFocusReason);
            break;
        }
        return;
    }
    const QString phone = signin::formatPhoneNumber(m_phoneField->text());
    debugPrint(QStringLiteral("📝 Sign-up for %1").arg(phone));
    // The values go by position: name, phone, password and then the restaurant, which is first on
    // the form but last here. The two names lose their outer blanks, while the password goes
    // exactly as typed.
    _authBloc->add(AuthRegisterRequested{m_nameField->text().trimmed(), phone,
                                         m_passwordField->text(),
                                         m_restaurantNameField->text().trimmed()});
}

void RegisterScreen::_onState(const AuthState& state) {
    // Runs for every state, so any state other than loading, a refusal included, frees the button
    // again.
    m_registerButton->setBusy(std::holds_alternative<AuthLoading>(state));
    if (const auto* authenticated = std::get_if<AuthAuthenticated>(&state)) {
        debugPrint(QStringLiteral("👤 Signed up with the role %1")
                       .arg(userRoleWire(authenticated->user.role)));
        // The navigation may remove this screen, so it stays the last step of its branch.
        AppRouter::router()->go(signin::landingPath(authenticated->user.role));
    } else if (const auto* error = std::get_if<AuthError>(&state)) {
        // The message may quote the backend's answer, so the console only notes the refusal.
        debugPrint(QStringLiteral("❌ Sign-up refused"));
        // The fields are left as they are, so the user can correct the form and send it again.
        showErrorSnackBar(this, error->message);
    }
}

/*
 * Takes a six-digit code in one-digit boxes, sends it with the phone number to the backend, and on
 * success stores the token and the role and goes to that role's landing page. Filling the last
 * empty box starts _verifyOtp() without the button, and a countdown holds back _resendOtp(). What
 * the screen says is derived from state: methods change _errorText or _resendCountdown and then
 * call retranslate(), which rewrites the texts from them. Both requests are coroutines that may
 * outlive the screen, so each checks a QPointer to it before touching widgets again.
 */
#include "features/auth/presentation/screens/otp_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/services/debug_log.h"
#include "core/storage/secure_storage.h"
#include "core/theme/app_theme.h"
#include "features/auth/domain/sign_in_answer.h"
#include "features/auth/domain/sign_in_rules.h"
#include "features/auth/presentation/widgets/auth_page.h"
#include "l10n/app_localizations.h"
#include "router/app_router.h"
#include "ui/auth_text_field.h"
#include "ui/busy_button.h"
#include "ui/labels.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

constexpr int kDigits = 6;
constexpr int kResendSeconds = 60;
std::chrono::milliseconds g_tick{1000};

using signin::failureText;
using signin::MalformedAnswer;

// The client writes the same key the screen has just written; nobody waits for it, and a
// failure of it changes nothing the screen shows.
QCoro::Task<void> storeTokenInBackground(std::shared_ptr<ApiClient> api, QString token) {
    // Client and token are parameters by value, so the coroutine keeps its own copies after the
    // caller has dropped the task and gone on.
    try {
        co_await api->setToken(token);
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("⚠️ Token hand-over to the client failed: ") +
                   failureText(e));
    }
}

}  // namespace

void OtpScreen::setCountdownTickForTests(std::chrono::milliseconds tick) {
    // The value is read when a countdown starts, so it has to be set before the screen is built to
    // affect the first one; a running countdown keeps its old pace.
    g_tick = tick;
}

OtpScreen::OtpScreen(QString phone, QWidget* parent) : QWidget(parent), m_phone(std::move(phone)) {
    setObjectName(QStringLiteral("otpScreen"));
    setAttribute(Qt::WA_StyledBackground);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new AppBar(QString(), this);
    m_appBar->addBackButton();
    connect(m_appBar, &AppBar::backClicked, this, [] {
        // Reached by its path alone, the screen usually has nothing under it: the way back is
        // then the staff sign-in.
        GoRouter* router = AppRouter::router();
        if (router->canPop())
            router->pop();
        else
            router->go(QStringLiteral("/phone-login"));
    });
    outer->addWidget(m_appBar);

    const AuthColumn page =
        addAuthColumn(outer, this, QStringLiteral("otpScroll"), QMargins(24, 24, 24, 24));
    QWidget* columnHolder = page.holder;
    QVBoxLayout* column = page.layout;

    column->addSpacing(16);
    column->addWidget(makeIconBadge(QStringLiteral("messageBadge"), QStringLiteral("message"), 80,
                                    16, columnHolder),
                      0, Qt::AlignHCenter);

    // The title, the hint and the buttons get their words from retranslate() at the end of the
    // constructor, so that a language change can use the same path.
    m_title = ui::label({}, columnHolder, 24, 700, {}, QStringLiteral("titleLabel"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_hint = ui::label({}, columnHolder, 14, 400, &ColourRoles::mutedTextSecondary,
                       QStringLiteral("hintLabel"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    m_phoneLabel = new QLabel(QStringLiteral("+") + m_phone, columnHolder);
    m_phoneLabel->setObjectName(QStringLiteral("phoneLabel"));
    m_phoneLabel->setFont(AppTheme::font(16, 600));
    m_phoneLabel->setAlignment(Qt::AlignCenter);
    styling::setStyleSheet(m_phoneLabel, [=] {
        return QStringLiteral("color: %1;").arg((AppTheme::colours().accent).name());
    });
    // A phone number reads left to right in every language.
    m_phoneLabel->setLayoutDirection(Qt::LeftToRight);
    // The number comes in from outside the screen, so it is kept from being read as markup.
    m_phoneLabel->setTextFormat(Qt::PlainText);
    column->addWidget(m_phoneLabel);
    column->addSpacing(8);

    m_errorBox = new QLabel(columnHolder);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    m_errorBox->setWordWrap(true);
    m_errorBox->setFont(AppTheme::font(14));
    styling::setStyleSheet(m_errorBox, [=] {
        return QStringLiteral(
                   "QLabel#errorBox { background: %1; color: %2; border-radius: 8px; "
                   "padding: 12px; }")
            .arg(AppTheme::colours().dangerTint.name(), AppTheme::colours().dangerText.name());
    });
    // Hidden until retranslate() finds an error text to show, so that the empty box takes no room
    // in the column.
    m_errorBox->hide();
    column->addWidget(m_errorBox);

    // The code is a number: its boxes run left to right in every language.
    auto* boxes = new QWidget(columnHolder);
    boxes->setObjectName(QStringLiteral("otpBoxes"));
    boxes->setLayoutDirection(Qt::LeftToRight);
    auto* boxRow = new QHBoxLayout(boxes);
    boxRow->setContentsMargins(0, 0, 0, 0);
    boxRow->setSpacing(8);
    boxRow->addStretch(1);
    for (int i = 0; i < kDigits; ++i) {
        // Each call also appends the box to _controllers, so this loop's order gives the boxes
        // their index, and with it the order of the digits in the code.
        QLineEdit* box = _buildOtpBox(i);
        box->setParent(boxes);
        boxRow->addWidget(box);
    }
    boxRow->addStretch(1);
    column->addWidget(boxes);
    column->addSpacing(8);

    m_verifyButton = makeSubmitButton(QStringLiteral("verifyButton"), columnHolder);
    connect(m_verifyButton, &QPushButton::clicked, this, [this] {
        // A click while a request runs is dropped, so pressing the button repeatedly does not send
        // the code again.
        if (!_isLoading) _verifyOtp();
    });
    column->addWidget(m_verifyButton);

    m_resendButton =
        makeLinkButton(QStringLiteral("resendButton"), QStringLiteral("8px"), true, columnHolder);
    connect(m_resendButton, &QPushButton::clicked, this, [this] { _resendOtp(); });
    column->addWidget(m_resendButton, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Links neighbours pairwise: with six boxes, i runs from 0 to 4 and the last pair is boxes 4
    // and 5.
    for (int i = 0; i + 1 < kDigits; ++i) setTabOrder(_controllers[i], _controllers[i + 1]);
    setTabOrder(_controllers.last(), m_verifyButton);
    setTabOrder(m_verifyButton, m_resendButton);
    // Giving focus to the screen puts the cursor into the first box, so the person can type at
    // once.
    setFocusProxy(_controllers.first());

    connect(&_timer, &QTimer::timeout, this, &OtpScreen::_tick);
    // Has to stay after the widgets are built: it calls retranslate(), which writes to the labels,
    // boxes and buttons made above.
    _startResendTimer();
    retranslate();
}

OtpScreen::~OtpScreen() = default;

QLineEdit* OtpScreen::_buildOtpBox(int index) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("otpBox%1").arg(index));
    box->setFixedSize(48, 56);
    box->setAlignment(Qt::AlignCenter);
    box->setMaxLength(1);
    box->setValidator(new DigitsValidator(1, box));
    box->setInputMethodHints(Qt::ImhDigitsOnly);
    box->setFont(AppTheme::font(24, 700));
    // The field padding of the theme would leave no room for a digit in a 48-pixel box.
    box->setStyleSheet(QStringLiteral("QLineEdit, QLineEdit:focus { padding: 0px; }"));
    // textEdited comes from the person's edits and not from setText(), so filling a box from code
    // would neither move the focus nor start a verification.
    connect(box, &QLineEdit::textEdited, this,
            [this, index](const QString& text) { _onDigitChanged(index, text); });
    _controllers.append(box);
    return box;
}

void OtpScreen::_onDigitChanged(int index, const QString& text) {
    // A digit in box 2 moves the focus to box 3, and clearing box 2 moves it back to box 1. A
    // digit in box 5 or clearing box 0 leaves the focus where it is.
    if (!text.isEmpty() && index < kDigits - 1)
        _controllers[index + 1]->setFocus(Qt::OtherFocusReason);
    else if (text.isEmpty() && index > 0)
        _controllers[index - 1]->setFocus(Qt::OtherFocusReason);
    // The check does not depend on the index: when box 3 was left out and is filled last, the code
    // is complete there and gets sent.
    if (_otpCode().size() == kDigits) _verifyOtp();
}

// Empty boxes add nothing and a box holds one character at most, so a length of kDigits means that
// all boxes are filled.
QString OtpScreen::_otpCode() const {
    QString code;
    for (const QLineEdit* box : _controllers) code += box->text();
    return code;
}

void OtpScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void OtpScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // Without localisations for this widget the texts and button states stay as they are until a
    // later call.
    if (!l10n) return;
    m_title->setText(l10n->verificationCode());
    m_hint->setText(l10n->verificationCodeHint());
    // Each box is one digit of the code: a screen reader says which.
    for (int i = 0; i < _controllers.size(); ++i)
        _controllers[i]->setAccessibleName(l10n->verificationCode() + QLatin1Char(' ') +
                                           QString::number(i + 1));
    // The error is kept as a function of the localisations rather than as finished text, so an
    // error on show changes language with the rest. An unset function means no error and hides the
    // box.
    const QString error = _errorText ? _errorText(*l10n) : QString();
    m_errorBox->setText(error);
    m_errorBox->setVisible(!error.isEmpty());
    setBusyButtonText(m_verifyButton, l10n->verify());
    // The countdown alone decides whether the resend button can be pressed: above zero it shows
    // the number left and is disabled.
    if (_resendCountdown > 0) {
        m_resendButton->setText(l10n->resendCodeIn(QString::number(_resendCountdown)));
        m_resendButton->setEnabled(false);
    } else {
        m_resendButton->setText(l10n->resendCode());
        m_resendButton->setEnabled(true);
    }
}

void OtpScreen::setBusy(bool busy) {
    _isLoading = busy;
    m_verifyButton->setBusy(busy);
}

// Passing nullptr leaves the function unset, which clears the error and hides its box.
void OtpScreen::setErrorText(Text text) {
    _errorText = std::move(text);
    retranslate();
}

void OtpScreen::_startResendTimer() {
    // Starting over ends the countdown that runs.
    _timer.stop();
    // The countdown counts ticks, not clock time: 60 ticks of 1000 ms make one minute, and a
    // shorter test tick shortens the whole wait.
    _resendCountdown = kResendSeconds;
    _timer.start(g_tick);
    retranslate();
}

void OtpScreen::_tick() {
    // The timer runs one tick longer than the countdown: starting from 60, the 60th tick reaches 0
    // and frees the resend button, and the 61st ends here and stops the timer.
    if (_resendCountdown == 0) {
        _timer.stop();
        return;
    }
    --_resendCountdown;
    retranslate();
}

QCoro::Task<void> OtpScreen::_verifyOtp() {
    // The pointer turns null when the screen is destroyed, which is how the code after the waits
    // learns of it.
    QPointer<OtpScreen> self(this);
    const QString code = _otpCode();
    // The button can be pressed with boxes still empty; that ends here with a hint and without a
    // request.
    if (code.size() != kDigits) {
        setErrorText([](const AppLocalizations& l) { return l.enterSixDigitCode(); });
        co_return;
    }
    setBusy(true);
    setErrorText(nullptr);

    debugPrint(QStringLiteral("🔐 Verifying the code for %1").arg(m_phone));
    Json request = Json::object();
    request["phone"] = json::toStd(m_phone);
    request["code"] = json::toStd(code);
    const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
    const SecureStorage storage;

    // Storing goes on when the screen is left meanwhile; only what it shows needs the screen.
    QString path;
    const QString verifyPath = QStringLiteral("/verify-otp");
    // The screen may be destroyed during this wait. From here to the check of `self`, the code
    // works on locals and free functions alone; using a member there would touch a deleted object.
    const ChangeOutcome outcome = co_await api->post(verifyPath, request);
    // A code whose answer was lost is told as a failure: the code is asked again, which
    // signs in no second time and makes nothing twice.
    const auto notVerified = [](const auto& failure) {
        debugPrint(QStringLiteral("❌ Code verification failed: %1").arg(failure.detail()));
        return std::optional<ApiResponse>();
    };
    // The three handlers cover an answer and two kinds of failure; both failures are logged and
    // become an empty optional, so the code below has a single failure case.
    const std::optional<ApiResponse> verified = outcome.match(
        [](const ApiResponse& answer) { return std::optional(answer); }, notVerified, notVerified);
    bool failed = !verified;
    if (verified) {
        try {
            const ApiResponse& response = *verified;
            debugPrint(
                QStringLiteral("📡 Code verification answer status: %1").arg(response.statusCode));
            // answer.user points into the response held by `verified`, which stays alive in the
            // coroutine across the storage waits below.
            const signin::SignInAnswer answer = signin::readSignInAnswer(response.data);
            co_await storage.write(QStringLiteral("auth_token"), answer.token);
            const Json* role = json::member(*answer.user, "role");
            if (!role) {
                // A role stored by an earlier sign-in would otherwise remain beside the new token.
                co_await storage.delete_(QStringLiteral("user_role"));
            } else if (!role->is_string()) {
                throw MalformedAnswer("the user's \"role\" is not a text");
            } else {
                const QString roleText = json::toQString(role->get<std::string>());
                co_await storage.write(QStringLiteral("user_role"), roleText);
            }
            storeTokenInBackground(api, answer.token);
            if (!role) throw MalformedAnswer("the user has no \"role\"");
            const QString roleWord = json::toQString(role->get<std::string>());
            debugPrint(QStringLiteral("👤 Verified with the role %1").arg(roleWord));
            // A role word that landingPath() does not know still counts as a success and leads to
            // "/".
            path = signin::landingPath(std::optional<QString>(roleWord));
        } catch (const std::exception& e) {
            debugPrint(QStringLiteral("❌ Code verification failed: %1").arg(signin::logText(e)));
            failed = true;
        }
    }
    // The token and the role are stored by now; with the screen gone there is no error to show and
    // no page to open from here.
    if (!self) co_return;
    if (failed)
        setErrorText([](const AppLocalizations& l) { return l.codeInvalidOrExpired(); });
    else
        AppRouter::router()->go(path);
    setBusy(false);
}

QCoro::Task<void> OtpScreen::_resendOtp() {
    // Repeats the rule of the disabled button, so a call from elsewhere cannot get round the
    // countdown either.
    if (_resendCountdown > 0) co_return;
    QPointer<OtpScreen> self(this);
    // This marks the verify button as busy and sets _isLoading, so its clicks are dropped while a
    // new code is being requested.
    setBusy(true);
    // The copy is needed because the success handler logs the number after the wait, when m_phone
    // may be gone with the screen.
    const QString phone = m_phone;
    Json request = Json::object();
    request["phone"] = json::toStd(phone);
    const std::shared_ptr<ApiClient> api = getIt.get<ApiClient>();
    bool sent = false;
    const QString path = QStringLiteral("/request-otp");
    const ChangeOutcome outcome = co_await api->post(path, request);
    // A request whose answer was lost may have sent a code; asking again only sends a newer
    // one, so it is told as a failure.
    const auto notSent = [](const auto& failure) {
        debugPrint(QStringLiteral("❌ Code request failed: %1").arg(failure.detail()));
        return false;
    };
    sent = outcome.match(
        [&phone](const ApiResponse& answer) {
            debugPrint(QStringLiteral("📨 New code requested for %1, answer status %2")
                           .arg(phone)
                           .arg(answer.statusCode));
            return true;
        },
        notSent, notSent);
    if (!self) co_return;
    if (sent) {
        // Only a sent code starts the countdown again. After a failure it stays at zero, so the
        // person can retry at once.
        _startResendTimer();
        showSuccessSnackBar(this, AppLocalizations::of(this)->newCodeSent());
    } else {
        showErrorSnackBar(this, AppLocalizations::of(this)->codeSendFailed());
    }
    setBusy(false);
}

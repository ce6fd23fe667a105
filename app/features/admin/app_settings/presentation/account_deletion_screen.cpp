/*
 * Drives a page whose two steps share one place in the column: asking for a code, then typing and
 * confirming it. Coroutines change the state fields and call _refresh(), which copies that state
 * to the widgets; retranslate() sets the fixed texts and ends in the same call. Both requests
 * share _isLoading, so the button handlers start one only while no other is running. The page can
 * be closed during a wait, so its coroutines hold a QPointer to it and check that before they
 * touch members again.
 */
#include "features/admin/app_settings/presentation/account_deletion_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <chrono>

#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/services/stored_sign_in.h"
#include "core/theme/app_theme.h"
#include "features/admin/app_settings/domain/app_settings_answers.h"
#include "l10n/app_localizations.h"
#include "ui/busy_button.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/scroll_column.h"
#include "ui/settings_page.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/widgets.h"
namespace {

using namespace ui;

// Used both as the field's maximum length and in the check of _confirmDeletion(), so the two
// cannot drift apart.
constexpr int kCodeLength = 6;

// Shared by all screens of the process. While it is empty, countdowns wait with oneSecond().
AccountDeletionScreen::Tick g_tick;

QCoro::Task<void> oneSecond() {
    co_await QCoro::sleepFor(std::chrono::seconds(1));
}

// A wide red button that shows a white spinner in place of its icon while busy.
QPushButton* redButton(QWidget* parent, const QString& objectName) {
    // The object name becomes part of both selectors, so it must be the name set here or the style
    // misses the button. The first arg() call fills %1 to %3 together and the second fills the
    // marker left over, %4.
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(52);
    styling::setStyleSheet(button, [=] {
        return QStringLiteral(
                   "QPushButton#%1 { background: %2; color: %4; border: none; "
                   "border-radius: 12px; font-weight: 700; }"
                   "QPushButton#%1:disabled { background: %3; }")
            .arg(objectName, AppTheme::colours().danger.name(),
                 rgba(AppTheme::colours().danger, 0.6))
            .arg(AppTheme::colours().onColour.name());
    });
    return button;
}

// Minutes are written as they are and seconds padded to two digits: 300 gives "5:00" and 65 gives
// "1:05". The caller passes no negative number.
QString remainingText(const AppLocalizations& l10n, int seconds) {
    return l10n.remainingTime() + QStringLiteral(": ") + QString::number(seconds / 60) +
           QLatin1Char(':') + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The answer's "phone_masked" and "expires_in"; other keys are not read.
}  // namespace
// Affects countdowns started afterwards, since a running one keeps its own copy. An empty Tick
// brings the one-second wait back.
void AccountDeletionScreen::setCountdownTickForTests(Tick tick) {
    g_tick = std::move(tick);
}

QString AccountDeletionScreen::failureText(const std::exception& failure) {
    return describeFailure(failure).remove(QStringLiteral("Exception: "));
}

AccountDeletionScreen::AccountDeletionScreen(QWidget* parent)
    : SettingsPage(parent), _apiClient(getIt.get<ApiClient>()) {
    setObjectName(QStringLiteral("accountDeletionScreen"));
    styling::setStyleSheet(appBar(), [=] {
        return QStringLiteral("QFrame#appBar { background: %1; } QLabel#appBarTitle { color: %2; }")
            .arg(AppTheme::colours().dangerTint.name(), AppTheme::colours().dangerDark.name());
    });

    const ui::ScrollColumn body =
        ui::paddedScrollColumn(QStringLiteral("deletionScroll"), kAppSettingsPageWidth);
    QVBoxLayout* column = body.column;
    QWidget* holder = body.holder;
    m_scroll = body.area;

    auto* warning = new QFrame(holder);
    warning->setObjectName(QStringLiteral("warningCard"));
    warning->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(warning, [=] {
        return QStringLiteral(
                   "QFrame#warningCard { background: %1; border: 1px solid %2; "
                   "border-radius: 16px; }")
            .arg(AppTheme::colours().dangerWash.name(), rgba(AppTheme::colours().danger, 0.5));
    });
    auto* warningColumn = new QVBoxLayout(warning);
    warningColumn->setContentsMargins(20, 20, 20, 20);
    warningColumn->setSpacing(8);
    warningColumn->addWidget(
        icons::label(QStringLiteral("warning_amber"), 64, &ColourRoles::danger, warning), 0,
        Qt::AlignHCenter);
    m_warningTitle = ui::label(QString(), warning, 20, 700, &ColourRoles::dangerDark,
                               QStringLiteral("warningTitle"));
    m_warningTitle->setAlignment(Qt::AlignCenter);
    warningColumn->addWidget(m_warningTitle);
    m_warningText = ui::label(QString(), warning, 14, 400, &ColourRoles::dangerDark,
                              QStringLiteral("warningText"));
    m_warningText->setAlignment(Qt::AlignCenter);
    m_warningText->setWordWrap(true);
    warningColumn->addWidget(m_warningText);
    column->addWidget(warning);
    column->addSpacing(12);

    m_listHeading = ui::label(QString(), holder, 16, 700, {}, QStringLiteral("dataHeading"));
    column->addWidget(m_listHeading);
    // The order of these names must match the items array in retranslate(), which fills the labels
    // by index.
    for (const char* name :
         {"restaurantInfoItem", "menuItem", "orderHistoryItem", "qrCodesItem", "staffItem"})
        column->addWidget(_buildDeleteItem(QString::fromLatin1(name)));
    column->addSpacing(16);

    // Both steps are added to the column, one below the other, and _refresh() keeps exactly one of
    // them visible according to _codeSent.
    m_stepOne = _buildStepOne();
    column->addWidget(m_stepOne);
    m_stepTwo = _buildStepTwo();
    column->addWidget(m_stepTwo);

    m_errorBox = new ErrorBox(holder);
    // An error can carry text that came with an answer, so it is shown as plain text and markup in
    // it is not interpreted.
    m_errorBox->textLabel()->setTextFormat(Qt::PlainText);
    column->addWidget(m_errorBox);
    column->addStretch(1);
    // Showing and starting come last: retranslate() and _refresh() use the step widgets, the error
    // box and the scroll area, whose pointers have no value before this constructor sets them.
    showContent(addContent(body.area));
    start();
}

AccountDeletionScreen::~AccountDeletionScreen() = default;

// Appends its label to m_itemLabels, so the order of the calls is the order in which retranslate()
// hands out the texts. The row gets its parent when the caller adds it to the column.
QWidget* AccountDeletionScreen::_buildDeleteItem(const QString& objectName) {
    auto* row = new QWidget;
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(10);
    layout->addWidget(icons::label(QStringLiteral("remove_circle"), 18, &ColourRoles::danger, row));
    auto* label = ui::label(QString(), row, 14, 400, {}, QStringLiteral("deleteItemLabel"));
    m_itemLabels << label;
    layout->addWidget(label, 1);
    return row;
}

// The button has no text of its own: icon, spinner and label are child widgets in a layout inside
// it. That is why _refresh() copies the label's text to the button's accessible name.
QWidget* AccountDeletionScreen::_buildStepOne() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("stepOne"));
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sendButton = redButton(step, QStringLiteral("sendCodeButton"));
    auto* inside = new QHBoxLayout(m_sendButton);
    inside->setContentsMargins(16, 0, 16, 0);
    inside->setSpacing(10);
    inside->addStretch(1);
    m_sendIcon = icons::label(QStringLiteral("message"), 22, &ColourRoles::onColour, m_sendButton);
    m_sendSpinner = new ProgressCircle(m_sendButton, 20, AppTheme::colours().onColour);
    m_sendSpinner->hide();
    m_sendLabel = ui::label(QString(), m_sendButton, 15, 700, {}, QStringLiteral("sendCodeLabel"));
    // The button's own style sheet would override a palette colour.
    styling::setStyleSheet(m_sendLabel, [=] {
        return QStringLiteral("color: %1; background: transparent; border: none;")
            .arg(AppTheme::colours().onColour.name());
    });
    // Without this attribute the children would receive the mouse events that land on them, and a
    // click on the text or icon would depend on their passing it on to the button.
    for (QWidget* w :
         {static_cast<QWidget*>(m_sendIcon), m_sendSpinner, static_cast<QWidget*>(m_sendLabel)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(w);
    }
    inside->addStretch(1);
    // _refresh() also disables the button while loading; the check here keeps a second request
    // from starting through any click that still arrives.
    connect(m_sendButton, &QPushButton::clicked, this, [this] {
        if (!_isLoading) _requestDeletionOtp();
    });
    layout->addWidget(m_sendButton);
    return step;
}

// Builds the card for the second step: where the code went, the time left, the code field, the
// delete button and the resend button. The texts stay empty here; retranslate() and _refresh()
// supply them.
QWidget* AccountDeletionScreen::_buildStepTwo() {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("stepTwo"));
    card->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(card, [=] {
        return QStringLiteral("QFrame#stepTwo { background: %1; border-radius: 16px; }")
            .arg(AppTheme::colours().surfaceFillNeutral.name());
    });
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(icons::label(QStringLiteral("phone_android"), 40, &ColourRoles::accent, card),
                      0, Qt::AlignHCenter);
    m_sentTo = new PlainLabel(card);
    m_sentTo->setObjectName(QStringLiteral("sentToLabel"));
    m_sentTo->setFont(AppTheme::font(14));
    m_sentTo->setAlignment(Qt::AlignCenter);
    m_sentTo->setWordWrap(true);
    // "Code sent" shows while a person reads where it went.
    ScaffoldMessenger::keepClear(m_sentTo);
    layout->addWidget(m_sentTo);
    m_remaining = ui::label(QString(), card, 14, 600, {}, QStringLiteral("remainingLabel"));
    m_remaining->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_remaining);

    _codeController = new QLineEdit(card);
    _codeController->setObjectName(QStringLiteral("codeField"));
    // Longer input is cut off here, so the length check in _confirmDeletion() is left with codes
    // that are too short.
    _codeController->setMaxLength(kCodeLength);
    _codeController->setAlignment(Qt::AlignCenter);
    _codeController->setPlaceholderText(QStringLiteral("000000"));
    // A hint for on-screen keyboards, which does not filter the characters typed.
    _codeController->setInputMethodHints(Qt::ImhDigitsOnly);
    QFont codeFont = AppTheme::font(24, 700);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    _codeController->setFont(codeFont);
    _codeController->setMinimumHeight(56);
    // A code reads left to right in every language.
    _codeController->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(_codeController);

    m_deleteButton = new BusyButton(QString(), card);
    m_deleteButton->setObjectName(QStringLiteral("deleteAccountButton"));
    m_deleteButton->setMinimumHeight(52);
    m_deleteButton->setFont(AppTheme::font(15, 700));
    styling::setStyleSheet(m_deleteButton, [=] {
        return QStringLiteral(
                   "QPushButton#deleteAccountButton { background: %1; color: %3; "
                   "border: none; border-radius: 12px; font-weight: 700; }"
                   "QPushButton#deleteAccountButton:disabled { background: %2; }")
            .arg(AppTheme::colours().danger.name(), rgba(AppTheme::colours().danger, 0.6))
            .arg(AppTheme::colours().onColour.name());
    });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        if (!_isLoading) _confirmDeletion();
    });
    layout->addWidget(m_deleteButton);
    // Enter in the code asks the last question, as the button does.
    connect(_codeController, &QLineEdit::returnPressed, m_deleteButton, [this] {
        // Going through click() runs the button's own handler, so the _isLoading check holds for
        // Enter too.
        if (m_deleteButton->isEnabled()) m_deleteButton->click();
    });

    m_resendButton = new QPushButton(card);
    m_resendButton->setObjectName(QStringLiteral("resendButton"));
    m_resendButton->setFlat(true);
    m_resendButton->setCursor(Qt::PointingHandCursor);
    // Sends the same request as the first button, but only once the countdown has reached zero.
    // _refresh() enables the button under the same two conditions, so both places must change
    // together.
    connect(m_resendButton, &QPushButton::clicked, this, [this] {
        if (!_isLoading && _remainingSeconds <= 0) _requestDeletionOtp();
    });
    layout->addWidget(m_resendButton, 0, Qt::AlignHCenter);
    // The explicit hide makes isHidden() true from the start, which is how _refresh() notices the
    // moment the step first appears.
    card->hide();
    return card;
}

void AccountDeletionScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    setTitle(l10n->deleteAccount());
    m_warningTitle->setText(l10n->warning());
    m_warningText->setText(l10n->deleteAccountWarning());
    m_listHeading->setText(l10n->dataToBeDeleted());
    // Paired with m_itemLabels by index. The loop runs over the labels, so this array needs at
    // least as many texts as the constructor built rows, or it would be read past its end.
    const QString items[] = {l10n->restaurantInfo(), l10n->allMenuAndProducts(),
                             l10n->orderHistory(), l10n->qrCodes(), l10n->staffAccounts()};
    for (int i = 0; i < m_itemLabels.size(); ++i) m_itemLabels[i]->setText(items[i]);
    m_deleteButton->setText(l10n->deleteAccount());
    // The length error is the one kind rebuilt in the new language; other errors keep the text
    // they were stored with. It has to be replaced before _refresh() copies _error to the box.
    if (_errorIsLengthCheck) _error = l10n->sixDigitCodeRequired();
    _refresh();
}

// Writes the whole state to the widgets and changes no state field itself, so it can be called
// after any change and as often as needed. A changed field shows on the page only after this has
// run.
void AccountDeletionScreen::_refresh() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    // What comes into sight below the fold is scrolled to: the code field with its button
    // once the code is sent, and every new error.
    const bool stepTwoAppears = _codeSent && m_stepTwo->isHidden();
    // Both flags compare the new state with what the widgets still show, so they must be worked
    // out before the setters below. An error that is already displayed does not count as new;
    // otherwise each countdown tick would scroll the page back to it.
    const bool errorAppears = _error && !_error->isEmpty() && m_errorBox->message() != *_error;
    m_stepOne->setVisible(!_codeSent);
    m_stepTwo->setVisible(_codeSent);

    m_sendButton->setEnabled(!_isLoading);
    m_sendIcon->setVisible(!_isLoading);
    m_sendSpinner->setVisible(_isLoading);
    m_sendLabel->setText(_isLoading ? l10n->sending() : l10n->sendWhatsAppCode());
    m_sendButton->setAccessibleName(m_sendLabel->text());

    // The number keeps its left-to-right order inside a right-to-left sentence.
    const QString phone = _phoneMasked.value_or(QString());
    // U+202A opens a left-to-right run and U+202C closes it. They are added only in a
    // right-to-left layout and around a number that is not empty.
    m_sentTo->setText(
        l10n->verificationCodeSent(layoutDirection() == Qt::RightToLeft && !phone.isEmpty()
                                       ? QChar(0x202A) + phone + QChar(0x202C)
                                       : phone));
    m_remaining->setVisible(_remainingSeconds >= 1);
    m_remaining->setText(remainingText(*l10n, qMax(0, _remainingSeconds)));
    // The field says what it takes; the time left is its description, not its name.
    _codeController->setAccessibleName(l10n->verificationCode());
    // isVisibleTo(this) tells whether the label would show once the page does, so the description
    // is right even while the page itself is not on screen. At zero seconds the label is hidden
    // and the description becomes empty.
    _codeController->setAccessibleDescription(m_remaining->isVisibleTo(this) ? m_remaining->text()
                                                                             : QString());
    // The time is drawn in the muted colour down to 60 seconds and in the danger colour from 59
    // on.
    styling::setStyleSheet(m_remaining, [=, this] {
        return QStringLiteral("color: %1;")
            .arg(_remainingSeconds >= 60 ? AppTheme::colours().mutedTextHint.name()
                                         : AppTheme::colours().danger.name());
    });
    m_deleteButton->setBusy(_isLoading);
    m_deleteButton->setEnabled(!_isLoading);
    const bool waiting = _remainingSeconds > 0;
    m_resendButton->setEnabled(!waiting && !_isLoading);
    m_resendButton->setText(waiting ? l10n->resendCodeWait() : l10n->resendCode());
    // The function holds a copy of `waiting`, so the style has to be set again on each refresh for
    // the colour to follow the countdown.
    styling::setStyleSheet(m_resendButton, [=] {
        return QStringLiteral(
                   "QPushButton { color: %1; border: none; background: transparent; padding: 8px; "
                   "font-weight: 600; }")
            .arg(waiting ? AppTheme::colours().mutedText.name()
                         : AppTheme::colours().accent.name());
    });
    m_errorBox->setMessage(_error.value_or(QString()));
    // Scrolling and focus wait until the step has been made visible above, because a hidden field
    // cannot take the focus and _reveal() skips hidden targets.
    if (stepTwoAppears) {
        _reveal(m_stepTwo);
        _codeController->setFocus(Qt::OtherFocusReason);
    }
    if (errorAppears) _reveal(m_errorBox);
}

void AccountDeletionScreen::_reveal(QWidget* target) {
    // The target may be deleted before the timer fires, so it is held by a QPointer. The page
    // itself is the timer's context object, so the callback is dropped if the page goes first.
    QPointer<QWidget> guarded(target);
    // After the pending layout requests, so the target stands where it will be drawn.
    QTimer::singleShot(0, this, [this, guarded] {
        if (!guarded || !guarded->isVisible()) return;
        // Forces the column to compute its positions now; otherwise the scroll area could aim at
        // the place the target had before. The 16 below is the vertical margin kept around it.
        if (QLayout* layout = m_scroll->widget()->layout()) layout->activate();
        m_scroll->ensureWidgetVisible(guarded, 0, 16);
    });
}

// Clears the length-check mark, so an error passed here is not overwritten on a change of
// language. It also refreshes, so callers set _isLoading first and both changes show together.
void AccountDeletionScreen::_setError(std::optional<QString> error) {
    _error = std::move(error);
    _errorIsLengthCheck = false;
    _refresh();
}

void AccountDeletionScreen::_startCountdown() {
    // The number is raised before the new countdown starts, which makes the old one stale at once.
    // The returned task is dropped on purpose: a QCoro task runs without being awaited.
    _runCountdown(++_countdownGeneration);
}

QCoro::Task<void> AccountDeletionScreen::_runCountdown(int generation) {
    QPointer<AccountDeletionScreen> self(this);
    // A copy kept for the whole run, so replacing g_tick in the meantime does not touch the
    // function this loop is calling.
    const Tick tick = g_tick ? g_tick : Tick(oneSecond);
    for (;;) {
        co_await tick();
        // A newer countdown (after a resend) replaces this one.
        if (!self || generation != _countdownGeneration || _remainingSeconds < 1) co_return;
        // Starting from 2, the passes leave 1 and then 0, and the third wait ends in the return
        // above. The page is checked first in that condition, because the other two parts read its
        // members.
        --_remainingSeconds;
        _refresh();
    }
}

// Asks the backend for a code, for the first time or as a resend. On success it moves the page to
// the second step and restarts the countdown; otherwise the step stays as it was and an error
// appears.
QCoro::Task<void> AccountDeletionScreen::_requestDeletionOtp() {
    QPointer<AccountDeletionScreen> self(this);
    _isLoading = true;
    _setError(std::nullopt);
    // This copy keeps the client alive during the wait, even if the page and its own pointer are
    // destroyed.
    const std::shared_ptr<ApiClient> api = _apiClient;
    std::optional<QString> failure;
    const QString path = QStringLiteral("/account/request-deletion");
    ChangeOutcome sent = co_await api->post(path);
    std::optional<appsettings::DeletionCodeResponse> answer;
    // Fills `answer`, which the success branch below dereferences. It works on locals only, so it
    // can run before the check that the page still exists.
    const ChangeOutcome outcome = std::move(sent).read([&answer](const Json& data) {
        answer = appsettings::DeletionCodeResponse::fromJson(data);
    });
    if (!self) co_return;
    failure = outcome.match(
        [&](const ApiResponse&) {
            _codeSent = true;
            _phoneMasked = answer->phoneMasked;
            // Must be set before the countdown starts, because the countdown reads it. With 0 the
            // countdown ends at its first pass and the code can be requested again straight away.
            _remainingSeconds = answer->expiresIn;
            _startCountdown();
            showSuccessSnackBar(this, AppLocalizations::of(this)->whatsAppCodeSent());
            return std::optional<QString>();
        },
        [](const auto& refusal) {
            return std::optional(
                QString(refusal.description()).remove(QStringLiteral("Exception: ")));
        },
        [&](const auto&) {
            // A code may be on its way; asking again sends another one, which only replaces
            // it, so the button stays as it was and the page says so.
            return std::optional(AppLocalizations::of(this)->changeMayHaveBeenMade());
        });
    // After a success there is nothing to store: _setError() already cleared the previous error
    // before the request.
    if (failure) {
        _error = failure;
        _errorIsLengthCheck = false;
    }
    _isLoading = false;
    _refresh();
}

// Checks the length, asks the last question, sends the code and, once the deletion is confirmed,
// forgets the stored sign-in and leaves for the sign-in screen. The code is read once at the
// start, so the request sends the text that was checked.
QCoro::Task<void> AccountDeletionScreen::_confirmDeletion() {
    QPointer<AccountDeletionScreen> self(this);
    const QString code = _codeController->text();
    // Checked before the dialog opens, so the last warning is not shown for a code that could not
    // be sent. The mark set below lets retranslate() translate this error again.
    if (code.size() != kCodeLength) {
        _error = AppLocalizations::of(this)->sixDigitCodeRequired();
        _errorIsLengthCheck = true;
        _refresh();
        co_return;
    }

    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* dialog = new AppDialog(this);
    dialog->setObjectName(QStringLiteral("lastWarningDialog"));
    auto* title = new QWidget;
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(8);
    titleRow->addWidget(
        icons::label(QStringLiteral("warning_amber"), 28, &ColourRoles::danger, title));
    titleRow->addWidget(
        ui::label(l10n->lastWarning(), title, 20, 600, {}, QStringLiteral("dialogTitle")), 1);
    dialog->setContent(title);
    dialog->setMessage(l10n->deleteAccountWarning());
    dialog->addButton(l10n->giveUp(), false, QStringLiteral("giveUpButton"), false,
                      [] { return AppTheme::colours().mutedText.darker(130); });
    dialog->addDestructiveButton(l10n->yesDelete(), true, QStringLiteral("yesDeleteButton"));
    const QVariant answer = co_await dialog->exec();
    // A dialog closed without a value gives an invalid QVariant, whose toBool() is false, so it
    // counts as giving up. _isLoading is not set yet, so there is nothing to undo here.
    if (!self || !answer.toBool()) co_return;

    _isLoading = true;
    _setError(std::nullopt);
    // Also needed after the page is gone: the stored sign-in is forgotten through this client.
    const std::shared_ptr<ApiClient> api = _apiClient;
    Json request = Json::object();
    request["code"] = json::toStd(code);
    std::optional<QString> failure;
    const QString path = QStringLiteral("/account/confirm-deletion");
    ChangeOutcome sent = co_await api->post(path, request);
    QString message;
    const ChangeOutcome outcome = std::move(sent).read(
        [&message](const Json& data) { message = appsettings::deletionConfirmedMessage(data); });
    // The page is deliberately not checked before this point. A confirmed deletion must lead to
    // forgetting the sign-in even when the page was closed during the request, so the branches use
    // locals and the last one checks `self` itself.
    const bool deleted = outcome.match(
        [](const ApiResponse&) { return true; },
        [&failure](const auto& refusal) {
            failure = QString(refusal.description()).remove(QStringLiteral("Exception: "));
            return false;
        },
        [&](const auto&) {
            // The account may be gone. The page keeps the code typed and says so: the sign-in
            // stays, and a second confirmation is refused once the account is deleted.
            if (self) failure = AppLocalizations::of(self)->changeMayHaveBeenMade();
            return false;
        });
    if (deleted) {
        try {
            // The account is gone: the sign-in kept on this device goes with it, whether or
            // not the page is still open.
            co_await forgetStoredSignIn(api);
            // From here on the page is needed for the message and the change of screen, so a
            // closed page ends the work once the sign-in is forgotten.
            if (!self) co_return;
            SnackBar bar;
            bar.text = message;
            bar.kind = MessageKind::success;
            bar.durationMs = 3000;
            // The app-wide bar stays up while the sign-in screen replaces every page.
            if (ScaffoldMessenger* root = ScaffoldMessenger::rootMessenger())
                root->showSnackBar(bar);
            else
                showSnackBar(this, bar);
            showSignInScreen();
        } catch (const std::exception& e) {
            // If forgetting the sign-in fails, the success message and the sign-in screen are
            // skipped and the page shows this text instead.
            failure = failureText(e);
        }
    }
    // Checked again because the page may have been closed during the waits above or replaced by
    // the sign-in screen.
    if (!self) co_return;
    if (failure) {
        _error = failure;
        _errorIsLengthCheck = false;
    }
    _isLoading = false;
    _refresh();
}

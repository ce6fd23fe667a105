/*
 * Runs the settings page on which a restaurant asks for its own web address, sees how the request
 * stands and changes the name. Loading, requesting and updating are coroutines that set
 * _isLoading, redraw through _showBody, await the service and redraw from _status and _error. The
 * request form appears only with no record or a rejected or expired one, while any record brings a
 * status card whose edit button opens a dialog. When the outcome of a change is unknown, the
 * status is read again before the user is told. Code that touches the page after waiting first
 * checks through a QPointer that it still exists.
 */
#include "features/admin/custom_domain/presentation/domain_settings_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/auth_text_field.h"
#include "ui/bidi_text.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/settings_page.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

using namespace ui;

// One or more labels of ASCII letters, digits and inner hyphens, joined by single dots. The
// classes are spelled out instead of ignoring case, which would let "ſ" and the Kelvin sign
// pass as letters, and \z ends the match at the very end, where "$" would also allow a
// final line break.
const QRegularExpression& domainPattern() {
    // Compiled on first use and shared afterwards. Each label has to begin and end with a letter
    // or digit, so "my-site.example" and the single label "menu" match, while "-site", "site-" and
    // "a..b" do not.
    static const QRegularExpression pattern(
        QStringLiteral("\\A[a-zA-Z0-9]([a-zA-Z0-9-]*[a-zA-Z0-9])?"
                       "(\\.[a-zA-Z0-9]([a-zA-Z0-9-]*[a-zA-Z0-9])?)*\\z"));
    return pattern;
}

// Text from the backend or a person, never read as markup.
QLabel* plainLabel(QWidget* parent, int size, int weight, const QString& objectName) {
    // Starts empty and wraps, as these texts can be long; the caller sets the text and may turn
    // wrapping off, as the example hosts do.
    QLabel* label = ui::label(QString(), parent, size, weight, {}, objectName);
    label->setWordWrap(true);
    return label;
}

// An icon centred on a rounded tile of its own colour, faded.
QLabel* iconTile(const QString& icon, ColourRole colour, QWidget* parent) {
    auto* tile = new QLabel(parent);
    // The name is derived from the icon, so "language" gives "languageIcon".
    tile->setObjectName(icon + QStringLiteral("Icon"));
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    // Drawn for the pixel ratio of the parent, which therefore must not be null.
    tile->setPixmap(icons::pixmap(icon, 22, colour, parent->devicePixelRatioF()));
    // The style is passed as a function that looks the colour up when called. It captures by
    // value, because a reference to the parameter would dangle once iconTile has returned.
    styling::setStyleSheet(tile, [=] {
        return QStringLiteral("background: %1; border-radius: 10px;")
            .arg(rgba(AppTheme::colours().*colour, 0.12));
    });
    return tile;
}

// A full-width raised button whose icon and text stay together in both writing directions.
QPushButton* wideButton(const QString& icon, ColourRole colour, const QString& objectName,
                        QLabel*& text, QWidget* parent) {
    // Uses child labels in a layout in place of the button's own icon and text. The text label
    // goes back through the reference so that retranslate() can fill it.
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    // Equal stretches before and after the labels keep icon and text centred as a pair.
    row->addStretch(1);
    // An empty icon name gives a button with text alone, as the request button has.
    if (!icon.isEmpty()) row->addWidget(icons::label(icon, 20, &ColourRoles::onColour, button));
    text = new QLabel(button);
    text->setObjectName(QStringLiteral("buttonText"));
    text->setFont(AppTheme::font(15, 600));
    styling::setStyleSheet(text, [=] {
        return QStringLiteral("color: %1; background: transparent;")
            .arg(AppTheme::colours().onColour.name());
    });
    row->addWidget(text);
    row->addStretch(1);
    // Lets clicks on the labels reach the button beneath them. It has to come after both labels
    // are made, since findChildren sees only those that exist already.
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    styling::setStyleSheet(button, [=] {
        // darker(115) divides the colour's HSV value by 1.15 for the pressed look, so a value of
        // 230 becomes 200.
        const QColor color = AppTheme::colours().*colour;
        return QStringLiteral(
                   "QPushButton { background: %1; border: none; border-radius: 12px; }"
                   "QPushButton:pressed { background: %2; }")
            .arg(color.name(), color.darker(115).name());
    });
    return button;
}

// Only the content has a stretch factor, so it takes the width first, up to kSettingsPageWidth.
// Whatever is left beyond that goes to the two side spacers and centres it.
QWidget* centred(QWidget* content, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(0);
    content->setParent(holder);
    content->setMaximumWidth(kSettingsPageWidth);
    row->addWidget(content, 1);
    row->addStretch(0);
    return holder;
}

}  // namespace

DomainSettingsScreen::DomainSettingsScreen(QWidget* parent) : SettingsPage(parent) {
    setObjectName(QStringLiteral("domainSettingsScreen"));
    setErrorLook({.icon = QStringLiteral("error_outline"),
                  .iconSize = 64,
                  .iconColour = &ColourRoles::danger,
                  .title = true,
                  .refreshIcon = true,
                  .margins = QMargins(32, 32, 32, 32),
                  .spacing = 12,
                  .gapAboveRetry = 8});

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("domainContent"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("domainContentInner"));
    auto* content = new QWidget(inner);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(16);
    // A slot of its own above the form: _buildStatusCard can take the card out and put a new one
    // in without disturbing the order of the rest.
    m_statusHolder = new QVBoxLayout;
    m_statusHolder->setContentsMargins(0, 0, 0, 0);
    list->addLayout(m_statusHolder);
    m_requestForm = _buildRequestForm();
    list->addWidget(m_requestForm);
    list->addWidget(_buildInfoSection());
    // Takes up spare height, so the cards keep to the top of a tall window.
    list->addStretch(1);
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(16, 16, 16, 24);
    innerColumn->addWidget(centred(content, inner));
    scroll->setWidget(inner);
    m_contentPage = addContent(scroll);

    // Set before start(), because loading works through _service, and after the widgets are built,
    // because each redraw uses them.
    _service = getIt.get<DomainSubscriptionService>();
    _showBody();
    start();
}

QCoro::Task<void> DomainSettingsScreen::load() {
    // The result can be dropped here, as _loadStatus has already put any failure on the page.
    co_await _loadStatus();
}

DomainSettingsScreen::~DomainSettingsScreen() = default;

const QStringList& DomainSettingsScreen::exampleHosts() {
    // Names under top-level domains reserved for examples, so none of them is anyone's site.
    static const QStringList hosts{
        QStringLiteral("menu.myrestaurant.example"), QStringLiteral("qr.mycafe.example"),
        QStringLiteral("order.myrestaurant.test"), QStringLiteral("mymenu.example")};
    return hosts;
}

// Returns the message to show, or nothing when the text passes. The text is matched as it stands,
// so " menu.example" with its leading space is invalid.
std::optional<QString> DomainSettingsScreen::validateDomain(const QString& text) const {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (text.isEmpty()) return l10n->domainRequired();
    if (!domainPattern().match(text).hasMatch()) return l10n->invalidDomain();
    return std::nullopt;
}

void DomainSettingsScreen::changeEvent(QEvent* event) {
    SettingsPage::changeEvent(event);
    // The arrows and the isolated runs of the helper text are worked out for the direction in
    // force when they are set, so a flip means computing both again.
    if (event->type() == QEvent::LayoutDirectionChange) {
        _pointExamples();
        m_helperText->setText(bidi::isolateLeftToRightRuns(
            AppLocalizations::of(this)->domainHelperText(), layoutDirection()));
    }
}

void DomainSettingsScreen::_pointExamples() {
    // The pointers face the names they stand before, in either writing direction.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QString name = rtl ? QStringLiteral("arrow_left") : QStringLiteral("arrow_right");
    for (QLabel* pointer : m_examplePointers) {
        pointer->setPixmap(icons::pixmap(name, 18, &ColourRoles::accent, devicePixelRatioF()));
        // Records which arrow is drawn, since the pixmap itself does not tell.
        pointer->setProperty("iconName", name);
    }
}

// The widgets are built without their translated texts and get them here, so this has to run once
// before the page reads properly and again after each language change.
void DomainSettingsScreen::retranslate() {
    _pointExamples();
    const AppLocalizations* l10n = AppLocalizations::of(this);
    setTitle(l10n->domainSettings());
    states().errorTitle->setText(l10n->error());
    m_formTitle->setText(l10n->requestDomain());
    m_domainField->setLabel(l10n->webAddress());
    m_domainField->lineEdit()->setPlaceholderText(l10n->domainPlaceholder());
    // "(بدون http://)": the address reads as it is typed.
    m_helperText->setText(
        bidi::isolateLeftToRightRuns(l10n->domainHelperText(), layoutDirection()));
    m_requestButtonText->setText(l10n->requestDomain());
    m_requestButton->setAccessibleName(l10n->requestDomain());
    m_customDomainTitle->setText(l10n->customDomainTitle());
    m_customDomainDesc->setText(l10n->customDomainDesc());
    m_exampleTitle->setText(QStringLiteral("📍 ") + l10n->exampleDomains());
    m_noteTitle->setText(l10n->importantNote());
    m_noteText->setText(l10n->domainPurchaseNote());
    m_supportTitle->setText(l10n->freeSupport());
    m_supportText->setText(l10n->freeSupportDesc());
    // The card takes its texts while it is being built, so it is made anew instead of being
    // relabelled.
    _buildStatusCard();
}

// ---- building

void DomainSettingsScreen::_showBody() {
    // Loading outranks an error, and an error outranks the content. Callers therefore set
    // _isLoading, _error and _status first and call this afterwards.
    if (_isLoading) {
        states().showLoading();
        return;
    }
    if (_error) {
        states().showError(*_error);
        return;
    }
    // Rebuilt on each pass that gets as far as the content, so the card matches the _status of the
    // moment.
    _buildStatusCard();
    // A new request is offered when there is no record or the last one ended as "rejected" or
    // "expired". For "active", "pending_approval" and unknown words the form is hidden, and the
    // name is changed through the card.
    const bool requestable = !_status || _status->status == QLatin1String("rejected") ||
                             _status->status == QLatin1String("expired");
    m_requestForm->setVisible(requestable);
    showContent(m_contentPage);
    // Puts the cursor back in the field after a load or a refused request, but leaves the focus
    // alone while the page is not on screen.
    if (requestable && isVisible()) m_domainField->lineEdit()->setFocus();
}

void DomainSettingsScreen::_buildStatusCard() {
    // Deletion waits for the event loop, so a handler of the old card that is still running can
    // finish. Hiding it and taking it out of the layout makes room for the new card at once.
    if (m_statusCard) {
        m_statusHolder->removeWidget(m_statusCard);
        m_statusCard->hide();
        m_statusCard->deleteLater();
        m_statusCard = nullptr;
    }
    // Without a record there is no card, and m_statusCard stays null.
    if (!_status) return;
    const StatusInfo info = _getStatusInfo(_status->status);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("statusCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector names the card because QLabel is a QFrame too: a bare QFrame rule would draw
    // the border around each label inside.
    styling::setStyleSheet(card, [=] {
        return QStringLiteral(
                   "QFrame#statusCard { background: %1; border: 1px solid %2;"
                   " border-radius: 16px; }")
            .arg(rgba(AppTheme::colours().*info.color, 0.08),
                 rgba(AppTheme::colours().*info.color, 0.35));
    });
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 8, 16);
    row->setSpacing(14);
    QLabel* icon = iconCircle(info.icon, 48, info.color, card, 0.15);
    icon->setObjectName(info.icon + QStringLiteral("Icon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* label = plainLabel(card, 16, 700, QStringLiteral("statusLabel"));
    label->setText(info.label);
    styling::setStyleSheet(label, [=] {
        return QStringLiteral("color: %1; background: transparent;")
            .arg((AppTheme::colours().*info.color).name());
    });
    texts->addWidget(label);
    QLabel* domain = ui::label(QString(), card, 14, 400, &ColourRoles::mutedTextSecondary,
                               QStringLiteral("statusDomainLabel"));
    domain->setWordWrap(true);
    domain->setText(_status->domain);
    // A host name reads left to right in every language.
    domain->setLayoutDirection(Qt::LeftToRight);
    // With the label itself set left to right, AlignLeft and AlignRight are taken literally, so
    // the page's direction picks the side: right on a right-to-left page.
    domain->setAlignment(layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    texts->addWidget(domain);
    row->addLayout(texts, 1);
    auto* edit = new QToolButton(card);
    edit->setObjectName(QStringLiteral("editDomainButton"));
    edit->setIcon(icons::icon(QStringLiteral("edit"), info.color, 22));
    edit->setIconSize(QSize(22, 22));
    edit->setAutoRaise(true);
    edit->setFixedSize(44, 44);
    edit->setCursor(Qt::PointingHandCursor);
    ui::setActionText(edit, AppLocalizations::of(this)->editDomain());
    // A QCoro task starts at once and runs on after its handle is dropped, so the slot need not
    // keep it.
    connect(edit, &QToolButton::clicked, this, [this] { _showEditDomainDialog(); });
    row->addWidget(edit, 0, Qt::AlignVCenter);
    m_statusCard = card;
    m_statusHolder->addWidget(card);
    // Shown at once rather than at the layout's deferred show, like the rest of the content.
    if (m_contentPage->isVisible()) card->show();
}

// Builds the form once and keeps its labels, field and button as members. Later redraws only show
// or hide it, which is why typed text survives a refused request.
QWidget* DomainSettingsScreen::_buildRequestForm() {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("requestForm"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(iconTile(QStringLiteral("language"), &ColourRoles::accent, card));
    m_formTitle = ui::label(QString(), card, 17, 700, {}, QStringLiteral("requestFormTitle"));
    heading->addWidget(m_formTitle, 1);
    column->addLayout(heading);

    m_domainField = new AuthTextField(QStringLiteral("domainField"), card);
    QLineEdit* edit = m_domainField->lineEdit();
    // The cast is unchecked: it relies on AuthTextField making its line edit a DecoratedLineEdit.
    static_cast<DecoratedLineEdit*>(edit)->setLeadingIcon(QStringLiteral("link"));
    // Keeps an on-screen keyboard from capitalising or completing a host name. These are only
    // hints, so validateDomain still has to check the text.
    edit->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase |
                              Qt::ImhNoPredictiveText);
    edit->setLayoutDirection(Qt::LeftToRight);
    // Return and the button start the same coroutine, which ignores a second start while the first
    // is under way.
    connect(edit, &QLineEdit::returnPressed, this, [this] { _requestDomain(); });
    column->addWidget(m_domainField);
    m_helperText = ui::label(QString(), card, 12, 400, &ColourRoles::mutedTextSecondary,
                             QStringLiteral("domainHelperText"));
    m_helperText->setWordWrap(true);
    column->addWidget(m_helperText);

    // The empty name leaves the icon out. The call also sets m_requestButtonText, the label that
    // carries the visible words; the button's own text stays empty, so retranslate() gives it an
    // accessible name as well.
    m_requestButton = wideButton(QString(), &ColourRoles::accent,
                                 QStringLiteral("requestDomainButton"), m_requestButtonText, card);
    connect(m_requestButton, &QPushButton::clicked, this, [this] { _requestDomain(); });
    column->addWidget(m_requestButton);
    return card;
}

// Both alphas run from 0 to 255 and are turned into fractions: a fill of 20 gives about 0.08 and a
// border of 60 about 0.24. A border of 0 leaves the outline out altogether. The title label is
// returned empty through the reference.
QWidget* DomainSettingsScreen::_buildInfoCard(const QString& icon, ColourRole accent, int fillAlpha,
                                              int borderAlpha, QLabel*& title, QWidget* content) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("infoCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(card, [=] {
        return QStringLiteral(
                   "QFrame#infoCard { background: %1; border: %2; border-radius: 16px; }")
            .arg(rgba(AppTheme::colours().*accent, fillAlpha / 255.0),
                 borderAlpha > 0 ? QStringLiteral("1px solid ") +
                                       rgba(AppTheme::colours().*accent, borderAlpha / 255.0)
                                 : QStringLiteral("none"));
    });
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(icons::label(icon, 22, accent, card));
    title = plainLabel(card, 15, 700, QStringLiteral("infoCardTitle"));
    styling::setStyleSheet(title, [=] {
        return QStringLiteral("color: %1; background: transparent;")
            .arg((AppTheme::colours().*accent).name());
    });
    heading->addWidget(title, 1);
    column->addLayout(heading);
    // The card becomes the parent, so content may arrive without one, as the two notes do.
    content->setParent(card);
    column->addWidget(content);
    return card;
}

// Stacks three cards: the custom domain with its examples, the purchase note and the support note.
// The text labels are stored as members on the way, so this has to run before retranslate().
QWidget* DomainSettingsScreen::_buildInfoSection() {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("infoSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The custom domain and its examples.
    auto* domainContent = new QWidget;
    auto* domainColumn = new QVBoxLayout(domainContent);
    domainColumn->setContentsMargins(0, 0, 0, 0);
    domainColumn->setSpacing(12);
    m_customDomainDesc = plainLabel(domainContent, 14, 400, QStringLiteral("customDomainDesc"));
    domainColumn->addWidget(m_customDomainDesc);
    auto* examples = new QFrame(domainContent);
    examples->setObjectName(QStringLiteral("exampleBox"));
    examples->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(examples, [=] {
        return QStringLiteral("QFrame#exampleBox { background: %1; border-radius: 10px; }")
            .arg(AppTheme::colours().card.name());
    });
    auto* exampleColumn = new QVBoxLayout(examples);
    exampleColumn->setContentsMargins(14, 12, 14, 12);
    exampleColumn->setSpacing(6);
    m_exampleTitle = plainLabel(examples, 13, 600, QStringLiteral("exampleDomainsTitle"));
    exampleColumn->addWidget(m_exampleTitle);
    for (const QString& host : exampleHosts()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* pointer = new QLabel(examples);
        pointer->setObjectName(QStringLiteral("examplePointer"));
        pointer->setFixedSize(18, 18);
        // Left without a picture here; _pointExamples draws the arrow once the direction is known.
        m_examplePointers << pointer;
        line->addWidget(pointer);
        QLabel* name = plainLabel(examples, 13, 500, QStringLiteral("exampleDomainLabel"));
        // Host names are the same in every language, so they are set here once and not in
        // retranslate().
        name->setText(host);
        name->setWordWrap(false);
        styling::setStyleSheet(name, [=] {
            return QStringLiteral("color: %1; background: transparent;")
                .arg(AppTheme::colours().accent.name());
        });
        line->addWidget(name, 1);
        exampleColumn->addLayout(line);
    }
    domainColumn->addWidget(examples);
    column->addWidget(_buildInfoCard(QStringLiteral("language"), &ColourRoles::accent, 20, 60,
                                     m_customDomainTitle, domainContent));

    // Made without a parent; _buildInfoCard takes it into its card. The support text below goes
    // the same way.
    m_noteText = plainLabel(nullptr, 14, 400, QStringLiteral("domainPurchaseNote"));
    column->addWidget(_buildInfoCard(QStringLiteral("warning"), &ColourRoles::warning, 20, 70,
                                     m_noteTitle, m_noteText));

    m_supportText = plainLabel(nullptr, 14, 400, QStringLiteral("freeSupportDesc"));
    // The border alpha of 0 makes this the one card without an outline.
    column->addWidget(_buildInfoCard(QStringLiteral("support_agent"), &ColourRoles::success, 20, 0,
                                     m_supportTitle, m_supportText));
    return section;
}

// Compares the backend's word exactly, case included, and picks the label, colour and icon that
// the status card shows.
DomainSettingsScreen::StatusInfo DomainSettingsScreen::_getStatusInfo(const QString& status) const {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (status == QLatin1String("active"))
        return {l10n->active(), &ColourRoles::success, QStringLiteral("check_circle")};
    if (status == QLatin1String("pending_approval"))
        return {l10n->pendingApproval(), &ColourRoles::warning, QStringLiteral("hourglass_empty")};
    if (status == QLatin1String("expired"))
        return {l10n->expired(), &ColourRoles::danger, QStringLiteral("timer_off")};
    if (status == QLatin1String("rejected"))
        return {l10n->rejected(), &ColourRoles::danger, QStringLiteral("cancel")};
    // A word not listed above is shown as it came, in a muted colour with a help icon, so an
    // unfamiliar status still gets a card.
    return {status, &ColourRoles::mutedText, QStringLiteral("help")};
}

// ---- backend

QCoro::Task<bool> DomainSettingsScreen::_loadStatus() {
    // The page can be destroyed while the coroutine waits; the pointer then turns null and the
    // members must not be touched.
    QPointer<DomainSettingsScreen> self(this);
    // The old error goes before the redraw, which shows the loading state for the time of the
    // wait.
    _isLoading = true;
    _error.reset();
    _showBody();
    // A copy of its own keeps the service alive through the call, even if the page and its
    // _service go meanwhile.
    const std::shared_ptr<DomainSubscriptionService> service = _service;
    std::optional<DomainStatus> status;
    // Filled either by getStatus through the pointer or by the catch below, so the code after the
    // wait has one place to look. As a local of the coroutine it stays valid across the wait.
    std::optional<QString> failure;
    try {
        // A status that could not be read is no answer that there is no domain: the form
        // offered then could ask for a second one. A missing record (404) is not an error:
        // the restaurant simply has no domain yet.
        status = co_await service->getStatus(&failure);
    } catch (const std::exception& e) {
        failure = describeFailure(e);
    }
    if (!self) co_return false;
    if (failure && _loaded) {
        // A reload after a good one keeps the status it showed, and says it failed.
        const AppLocalizations* l10n = AppLocalizations::of(this);
        showErrorSnackBar(this, l10n->error() + QStringLiteral(": ") + *failure);
    } else if (failure) {
        // Nothing has been loaded yet that could stay on screen, so the error takes the place of
        // the content.
        _error = *failure;
    } else {
        // Set only by a successful read, so failures keep leading to the error view until one read
        // has worked.
        _loaded = true;
        _status = status;
        // Puts the recorded name in the form, ready to be sent again after a rejection or expiry.
        // Without a record the field keeps what was typed.
        if (status) m_domainField->lineEdit()->setText(status->domain);
    }
    _isLoading = false;
    _showBody();
    // True means that the status was read afresh, even when the answer is that there is no domain.
    co_return !failure;
}

QCoro::Task<void> DomainSettingsScreen::_requestDomain() {
    // The Return key and the button both lead here, so a second press during a load or request
    // does nothing.
    if (_isLoading) co_return;
    const QString text = m_domainField->text();
    const std::optional<QString> message = validateDomain(text);
    // Set in either case: an empty text stands for no error and replaces the message of an earlier
    // try.
    m_domainField->setErrorText(message.value_or(QString()));
    if (message) {
        m_domainField->lineEdit()->setFocus();
        co_return;
    }
    QPointer<DomainSettingsScreen> self(this);
    _isLoading = true;
    _showBody();
    const std::shared_ptr<DomainSubscriptionService> service = _service;
    const QString domain = text.trimmed();
    QCoro::Task<DomainSubscriptionService::Change> requesting = service->requestDomain(domain);
    const DomainSubscriptionService::Change change = co_await std::move(requesting);
    if (!self) co_return;
    // Has to come before the handlers below, as _showBody would otherwise go on showing the
    // loading state.
    _isLoading = false;
    // Only a done request holds a record; the form shows otherwise.
    _status.reset();
    // The handlers go by position: done, refused, outcome unknown. They only redraw and report;
    // the last one returns true, because the status must then be awaited again, which a plain
    // lambda cannot do for this coroutine.
    const bool uncertain = change.match(
        [&](const std::optional<DomainStatus>& status) {
            // A finished request may come without a record; _showBody then offers the form again.
            _status = status;
            _showBody();
            return false;
        },
        [&](const auto& refusal) {
            _showBody();
            // The form stays with what was typed; the message says why it was refused.
            const AppLocalizations* l10n = AppLocalizations::of(this);
            const QString& words = refusal.description();
            showErrorSnackBar(this, words.isEmpty() ? l10n->error()
                                                    : l10n->error() + QStringLiteral(": ") + words);
            return false;
        },
        [&](const auto&) {
            _showBody();
            return true;
        });
    if (!uncertain) co_return;
    // A request may have been recorded: the status the backend holds is read again.
    const bool reread = co_await _loadStatus();
    if (!self) co_return;
    // The message depends on whether the second read worked, that is, whether the page now shows
    // what the backend holds.
    save_outcome::showUncertain(this, save_outcome::reloaded(reread));
}

// Opens the dialog for changing the name and waits until it closes. The saving itself is done by
// _saveFromDialog while the dialog is still open.
QCoro::Task<void> DomainSettingsScreen::_showEditDomainDialog() {
    QPointer<DomainSettingsScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* dialog = new AppDialog(this);
    dialog->setObjectName(QStringLiteral("editDomainDialog"));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(iconTile(QStringLiteral("edit"), &ColourRoles::accent, content));
    QLabel* title =
        ui::label(l10n->editDomain(), content, 20, 600, {}, QStringLiteral("editDomainTitle"));
    heading->addWidget(title, 1);
    column->addLayout(heading);
    QLabel* hint = ui::label(QString(), content, 14, 400, &ColourRoles::mutedTextSecondary,
                             QStringLiteral("enterDomainText"));
    hint->setWordWrap(true);
    hint->setText(l10n->enterDomain());
    column->addWidget(hint);
    auto* field = new AuthTextField(QStringLiteral("editDomainField"), content);
    field->setLabel(l10n->yourDomain());
    auto* edit = static_cast<DecoratedLineEdit*>(field->lineEdit());
    edit->setLeadingIcon(QStringLiteral("language"));
    edit->setPlaceholderText(l10n->domainHint());
    edit->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase |
                              Qt::ImhNoPredictiveText);
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setText(_status ? _status->domain : QString());
    column->addWidget(field);
    dialog->setContent(content);

    dialog->addButton(l10n->cancel(), false, QStringLiteral("cancelButton"));
    QPushButton* save = dialog->addButton(l10n->save(), true, QStringLiteral("saveButton"), true);
    // The text as it stands when the dialog closes; the field goes with the dialog.
    auto typed = std::make_shared<QString>(edit->text());
    connect(edit, &QLineEdit::textChanged, dialog, [typed](const QString& text) { *typed = text; });
    // Going through click() means that Return does nothing while the save button is disabled.
    connect(edit, &QLineEdit::returnPressed, save, &QPushButton::click);
    // The back key closes it as the cancel button does.
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), dialog);
    // Lets the shortcut fire while a child of the dialog has the focus, as the text field does
    // from the start.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, dialog, [dialog] { dialog->close(); });
    edit->setFocus();
    // With the old name selected, typing replaces it.
    edit->selectAll();

    // The dialog stays up while the change is saved, and after a failure with what was typed.
    disconnect(save, &QPushButton::clicked, dialog, nullptr);
    QPointer<AppDialog> open(dialog);
    // The page is held through a QPointer, so a click that comes after it is gone does nothing.
    connect(save, &QPushButton::clicked, dialog, [self, open, save, typed] {
        if (self) self->_saveFromDialog(open, save, *typed);
    });
    co_await dialog->exec();
}

// The parameters are taken by value because the coroutine goes on after the calling slot has
// returned, when references to that slot's values would dangle.
QCoro::Task<void> DomainSettingsScreen::_saveFromDialog(QPointer<AppDialog> dialog,
                                                        QPointer<QPushButton> save,
                                                        QString domain) {
    // A disabled button means that a save is already running, so this call ends without a second
    // one.
    if (!dialog || !save || !save->isEnabled()) co_return;
    // An empty field sends nothing.
    if (domain.isEmpty()) {
        dialog->close(false);
        co_return;
    }
    // Blocks further saves by click or Return until the backend has answered.
    save->setEnabled(false);
    const bool saved = co_await _updateDomain(domain);
    // The dialog can be closed while the save is running; the change is still carried through, but
    // there is nothing left to update.
    if (!dialog) co_return;
    // After a failure the button is enabled again for another try with the same text;
    // _updateDomain has already told the user what happened.
    if (saved)
        dialog->close(true);
    else if (save)
        save->setEnabled(true);
}

// Returns true only for a change known to be saved. A refusal and an unknown outcome both give
// false, which keeps the dialog open.
QCoro::Task<bool> DomainSettingsScreen::_updateDomain(QString domain) {
    if (domain.isEmpty()) co_return false;
    QPointer<DomainSettingsScreen> self(this);
    _isLoading = true;
    _showBody();
    const std::shared_ptr<DomainSubscriptionService> service = _service;
    QCoro::Task<DomainSubscriptionService::Change> updating = service->updateDomain(domain);
    const DomainSubscriptionService::Change change = co_await std::move(updating);
    if (!self) co_return false;
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // The handlers just sort the outcome into one of these, since the reload that may follow has
    // to be awaited in the coroutine itself.
    enum class Next { saved, refused, uncertain };
    const Next next =
        change.match([](const std::optional<DomainStatus>&) { return Next::saved; },
                     [&](const auto& refusal) {
                         // A change the backend refused ("success" false) is a failure, not a saved
                         // change.
                         SnackBar bar;
                         const QString& words = refusal.description();
                         // A refusal may come without the backend's words: the error word stands
                         // alone then.
                         bar.text = words.isEmpty() ? l10n->error()
                                                    : l10n->error() + QStringLiteral(": ") + words;
                         bar.alert = true;
                         showSnackBar(this, bar);
                         // Only a refusal ends the loading state here. The other two outcomes go
                         // on to _loadStatus, which ends it after its own read.
                         _isLoading = false;
                         _showBody();
                         return Next::refused;
                     },
                     [](const auto&) { return Next::uncertain; });
    if (next == Next::refused) co_return false;
    if (next == Next::uncertain) {
        const bool reread = co_await _loadStatus();
        // Checked again because the page may have gone during the second wait.
        if (self) save_outcome::showUncertain(this, save_outcome::reloaded(reread));
        co_return false;
    }
    // Shown before the reload, so the confirmation does not wait for another answer from the
    // backend.
    SnackBar bar;
    bar.text = l10n->saved() + QStringLiteral("!");
    bar.kind = MessageKind::success;
    showSnackBar(this, bar);
    // The card is redrawn from a fresh read and not from the record that came with the answer. If
    // this read fails the change still counts as saved, so the result is true either way.
    co_await _loadStatus();
    co_return true;
}

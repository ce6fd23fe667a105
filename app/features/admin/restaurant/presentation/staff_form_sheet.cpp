/*
 * Shows a form for one staff member, new or existing, and turns its fields into a JSON body,
 * without sending anything itself. A click on the button emits saveRequested(); the receiver can
 * then take body() and use setBusy() to hold back further clicks while its request runs. Whether a
 * record was passed in decides the title, the starting role and whether the password option
 * exists. Role words are kept as item data apart from their translated names, so a language change
 * leaves the choice alone.
 */
#include "features/admin/restaurant/presentation/staff_form_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/busy_button.h"
#include "ui/buttons.h"
#include "ui/labels.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"

using namespace ui;

namespace {

// These words are what body() sends, and their order is the order in the list. The visible names
// come from m_roleName.
const char* const kRoles[] = {"admin", "editor", "waiter", "kitchen"};

QLineEdit* field(const QString& text, const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    edit->setFont(AppTheme::font(15));
    return edit;
}

}  // namespace

// Without a record the form is for a new member. roleName must hold a function, because
// retranslate() calls it for each role, already at the end of this constructor.
StaffFormSheet::StaffFormSheet(std::optional<Json> record,
                               std::function<QString(const QString&)> roleName, QWidget* parent)
    : QWidget(parent), m_editing(record.has_value()), m_roleName(std::move(roleName)) {
    setObjectName(QStringLiteral("staffFormSheet"));
    // A new member gets an empty object, so the lookups below need no separate case and fall back
    // to empty text.
    const Json fields = record.value_or(Json::object());
    // A new member starts as "waiter". A record without a readable role gives an empty word, not a
    // default, so the form does not quietly assign one.
    m_storedRole =
        m_editing ? json::string(fields, "role").value_or(QString()) : QStringLiteral("waiter");

    // The fields keep a comfortable width on a wide window.
    auto* centre = new QHBoxLayout(this);
    centre->setContentsMargins(24, 20, 24, 24);
    auto* body = new QWidget(this);
    body->setMaximumWidth(640);
    // The body takes the width first, up to its maximum of 640; the stretches on both sides share
    // what is left and so centre it.
    centre->addStretch(0);
    centre->addWidget(body, 1);
    centre->addStretch(0);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_title = ui::label(QString(), this, 20, 700, {}, QStringLiteral("staffFormTitle"));
    column->addWidget(m_title);
    column->addSpacing(4);

    m_nameLabel = ui::label(QString(), this, 13, 500, {}, QStringLiteral("fullNameLabel"));
    column->addWidget(m_nameLabel);
    m_name = field(json::string(fields, "name").value_or(QString()),
                   QStringLiteral("fullNameField"), this);
    column->addWidget(m_name);
    ui::labelFor(m_nameLabel, m_name);

    m_phoneLabel = ui::label(QString(), this, 13, 500, {}, QStringLiteral("phoneLabel"));
    column->addWidget(m_phoneLabel);
    m_phone = field(json::string(fields, "phone").value_or(QString()), QStringLiteral("phoneField"),
                    this);
    // Phone numbers read left to right in every language.
    m_phone->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute makes left mean the left edge; without it Qt may swap left and right in a
    // right-to-left layout.
    m_phone->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    // This steers on-screen keyboards only; the text itself is not checked here.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(m_phone);
    ui::labelFor(m_phoneLabel, m_phone);

    m_roleLabel = ui::label(QString(), this, 13, 500, {}, QStringLiteral("roleLabel"));
    column->addWidget(m_roleLabel);
    m_role = new QComboBox(this);
    m_role->setObjectName(QStringLiteral("roleCombo"));
    m_role->setFont(AppTheme::font(15));
    // The items get their word as data and no text yet; retranslate() fills in the names.
    for (const char* word : kRoles) m_role->addItem(QString(), QString::fromLatin1(word));
    // A role the four do not name stays chosen as its own word, so saving without touching
    // it keeps the account's role.
    if (m_role->findData(m_storedRole) < 0) m_role->addItem(m_storedRole, m_storedRole);
    // The search now always finds a row: "waiter" is at index 2, and an unknown word such as
    // "cashier" was just added at index 4.
    m_role->setCurrentIndex(m_role->findData(m_storedRole));
    column->addWidget(m_role);
    ui::labelFor(m_roleLabel, m_role);

    // For a new member the checkbox and its hint stay null, which retranslate() and
    // sendsNewPassword() test for.
    if (m_editing) {
        column->addSpacing(4);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        m_sendPassword = new QCheckBox(this);
        m_sendPassword->setObjectName(QStringLiteral("sendNewPasswordCheckBox"));
        m_sendPassword->setCursor(Qt::PointingHandCursor);
        // Unticked: an edit changes no password unless the administrator asks for it.
        m_sendPassword->setChecked(false);
        m_sendPassword->setFont(AppTheme::font(15, 500));
        m_sendPasswordHint =
            ui::label(QString(), this, 12, 400, {}, QStringLiteral("sendNewPasswordHint"));
        m_sendPasswordHint->setWordWrap(true);
        styling::setStyleSheet(m_sendPasswordHint, [=] {
            return QStringLiteral("color: %1;")
                .arg(styling::theme().colours.mutedTextSecondary.name());
        });
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(m_sendPassword);
        texts->addWidget(m_sendPasswordHint);
        row->addLayout(texts, 1);
        column->addLayout(row);
    }

    column->addSpacing(8);
    m_save = new BusyButton(QString(), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setMinimumHeight(48);
    m_save->setFont(AppTheme::font(15, 700));
    styling::setStyleSheet(m_save, [=] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: none;"
                   " border-radius: 10px; padding: 12px; }")
            .arg(styling::theme().colours.success.name())
            .arg(AppTheme::colours().onColour.name());
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        // One request at a time: taps while it runs are ignored.
        if (!m_busy) Q_EMIT saveRequested();
    });
    // Enter in a one-line field saves, as the button does.
    m_save->setDefault(true);
    column->addWidget(m_save);

    // The widgets have no words until this call, and it uses nearly all of them, so it must follow
    // their creation.
    retranslate();
    m_name->setFocus();
}

// The event still goes on to QWidget, which does its own work for it.
void StaffFormSheet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Sets the texts for the current language; without localizations they stay as they are.
void StaffFormSheet::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    m_title->setText(m_editing ? l10n->edit() : l10n->newStaff());
    m_nameLabel->setText(l10n->fullName());
    m_phoneLabel->setText(l10n->phone());
    m_roleLabel->setText(l10n->role());
    // Only the visible names change. The data and the current index stay, so a choice made before
    // a language change is kept. An added unknown role goes through m_roleName as well.
    for (int i = 0; i < m_role->count(); ++i)
        m_role->setItemText(i, m_roleName(m_role->itemData(i).toString()));
    if (m_sendPassword) {
        m_sendPassword->setText(l10n->sendNewPassword());
        m_sendPasswordHint->setText(l10n->newCredentialsViaWhatsApp());
    }
    m_save->setText(l10n->save());
}

// False for a new member, where there is no checkbox to ask.
bool StaffFormSheet::sendsNewPassword() const {
    return m_sendPassword && m_sendPassword->isChecked();
}

// Returns the stored word, such as "kitchen", and not the translated name on screen.
QString StaffFormSheet::chosenRole() const {
    return m_role->currentData().toString();
}

// Builds a new object from the fields at the moment of the call. The texts go in as typed, neither
// trimmed nor checked for being empty. reset_password appears only when it is true; with the box
// unticked the key is left out, not sent as false.
Json StaffFormSheet::body() const {
    Json body = Json::object();
    body["name"] = json::toStd(m_name->text());
    body["phone"] = json::toStd(m_phone->text());
    body["role"] = json::toStd(chosenRole());
    if (m_editing && sendsNewPassword()) body["reset_password"] = true;
    return body;
}

// While busy is true a click emits nothing, so after a failed request the caller has to pass false
// before the user can try again.
void StaffFormSheet::setBusy(bool busy) {
    m_busy = busy;
    m_save->setBusy(busy);
}

#include "features/admin/restaurant/presentation/staff_management_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/di/injection.h"
#include "core/json/answer_list.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "features/admin/restaurant/domain/restaurant_answers.h"
#include "features/admin/restaurant/presentation/staff_form_sheet.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/lazy_column.h"
#include "ui/plain_label.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/tab_order.h"
#include "ui/widgets.h"

using namespace ui;

namespace {

constexpr int kStaffAddedMs = 5000;
constexpr int kReadingTimeMs = 8000;

// The phone's digits: the backend stores a number typed with spaces or dashes as digits,
// and may put the country code before it.
QString digitsOf(const QString& phone) {
    QString digits;
    for (const QChar c : phone)
        if (c.isDigit()) digits.append(c);
    return digits;
}

// The account of `after` with `phone` whose id `before` did not list.
std::optional<Json> newAccountWithPhone(const Json& before, const Json& after,
                                        const QString& phone) {
    const QString wanted = digitsOf(phone);
    if (wanted.isEmpty() || !after.is_array()) return std::nullopt;
    for (const Json& record : after) {
        const std::optional<qint64> id = json::integer(record, "id");
        const QString held = digitsOf(json::string(record, "phone").value_or(QString()));
        if (!id || held.isEmpty() || !(held.endsWith(wanted) || wanted.endsWith(held))) continue;
        bool known = false;
        if (before.is_array()) {
            for (const Json& old : before)
                if (json::integer(old, "id") == id) known = true;
        }
        if (!known) return record;
    }
    return std::nullopt;
}

}  // namespace

StaffManagementScreen::StaffManagementScreen(QWidget* parent) : SettingsPage(parent) {
    setObjectName(QStringLiteral("staffManagementScreen"));
    _apiClient = getIt.get<ApiClient>();

    ui::ScrollColumn scroll = ui::scrollColumn(QStringLiteral("staffList"),
                                               [this] { return save_outcome::waitFor(_load()); });
    m_content = scroll.area;
    m_scrollArea = scroll.area;
    m_list = scroll.holder;
    m_cards = scroll.column;
    // Room under the last card for the floating button.
    scroll.column->parentWidget()->setContentsMargins(0, 0, 0, 72);
    addContent(m_content);

    m_newButton = new QPushButton(this);
    m_newButton->setObjectName(QStringLiteral("newStaffButton"));
    m_newButton->setCursor(Qt::PointingHandCursor);
    m_newButton->setIcon(icons::icon(QStringLiteral("add"), &ColourRoles::onColour, 22));
    m_newButton->setIconSize(QSize(22, 22));
    m_newButton->setFont(AppTheme::font(15, 600));
    m_newButton->setMinimumHeight(52);
    styling::setStyleSheet(m_newButton, [=] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: none;"
                   " border-radius: 16px; padding: 12px 20px; }")
            .arg(AppTheme::colours().success.name())
            .arg(AppTheme::colours().onColour.name());
    });
    connect(m_newButton, &QPushButton::clicked, this, [this] { _showForm(); });
    // Until the list was read, the button waits: an account added then could be one that
    // is there already.
    m_newButton->hide();

    start();
}

StaffManagementScreen::~StaffManagementScreen() {
    if (m_form) {
        if (BottomSheet* sheet = BottomSheet::of(m_form)) sheet->close();
    }
}

void StaffManagementScreen::changeEvent(QEvent* event) {
    SettingsPage::changeEvent(event);
    // The rows' labels are built with their texts.
    if (event->type() == QEvent::LanguageChange && !_isLoading && _loaded) _rebuildList();
}

void StaffManagementScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeNewButton();
}

bool StaffManagementScreen::focusNextPrevChild(bool next) {
    // The floating "new" button lies under the rows: Tab reaches it after them.
    if (taborder::step(this, {m_newButton}, next)) return true;
    return SettingsPage::focusNextPrevChild(next);
}

void StaffManagementScreen::_placeNewButton() {
    m_newButton->adjustSize();
    const QSize size = m_newButton->sizeHint();
    const int x = layoutDirection() == Qt::RightToLeft ? 16 : width() - size.width() - 16;
    m_newButton->setGeometry(x, height() - size.height() - 16, size.width(), size.height());
    m_newButton->raise();
}

void StaffManagementScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    setTitle(l10n->staffManagement());
    m_newButton->setText(l10n->newBtn());
    _placeNewButton();
}

QCoro::Task<void> StaffManagementScreen::load() {
    states().showLoading();
    return save_outcome::waitFor(_load());
}

QString StaffManagementScreen::_roleName(const QString& role) const {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (role == QLatin1String("admin")) return l10n->adminRole();
    if (role == QLatin1String("editor")) return l10n->editorRole();
    if (role == QLatin1String("waiter")) return l10n->waiterRole();
    if (role == QLatin1String("kitchen")) return l10n->kitchenRole();
    return role;
}

QColor StaffManagementScreen::roleColor(const QString& role) {
    if (role == QLatin1String("admin")) return AppTheme::colours().accentPurple;
    if (role == QLatin1String("editor")) return AppTheme::colours().accentTeal;
    if (role == QLatin1String("waiter")) return AppTheme::colours().info;
    if (role == QLatin1String("kitchen")) return AppTheme::colours().warning;
    return AppTheme::colours().mutedText;
}

QCoro::Task<bool> StaffManagementScreen::_load() {
    QPointer<StaffManagementScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    QString failure;
    try {
        const ApiResponse answer = co_await api->get(QStringLiteral("/users"));
        if (!self) co_return false;
        self->_staff = restaurantanswers::staffList(answer.data);
    } catch (...) {
        failure = describeFailure(std::current_exception());
    }
    if (!self) co_return false;
    const QString text = failure.isEmpty()
                             ? QString()
                             : AppLocalizations::of(this)->error() + QStringLiteral(": ") + failure;
    if (!failure.isEmpty()) showErrorSnackBar(this, text);
    _isLoading = false;
    if (failure.isEmpty()) _loaded = true;
    // Before the list was read, an empty one would tell of a restaurant without staff: the
    // failure stays where the list would be, with a retry.
    if (!_loaded) {
        states().showError(text);
        co_return false;
    }
    m_newButton->show();
    _rebuildList();
    co_return failure.isEmpty();
}

void StaffManagementScreen::_rebuildList() {
    m_lazy.reset();
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The cards in view and a screen ahead; the rest as the list scrolls.
    auto shown = std::make_shared<std::vector<const Json*>>();
    for (const Json& record : _staff)
        if (record.is_object()) shown->push_back(&record);
    m_cards->addStretch(1);
    m_lazy = std::make_unique<LazyColumn>(
        m_scrollArea, m_cards, 0, int(shown->size()),
        [this, shown](int index) { return _buildCard(*(*shown)[size_t(index)], m_list); });
    showContent(m_content);
    _placeNewButton();
}

QWidget* StaffManagementScreen::_buildCard(const Json& record, QWidget* parent) {
    const QString name = json::string(record, "name").value_or(QString());
    const QString phone = json::string(record, "phone").value_or(QString());
    const QString role = json::string(record, "role").value_or(QString());

    auto* card = new Card(parent, 1);
    card->setObjectName(QStringLiteral("staffCard"));
    ui::setRowName(card, name);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);

    // The first character of the name; "?" when there is none to show.
    const QString initial =
        name.trimmed().isEmpty() ? QStringLiteral("?") : name.trimmed().left(1).toUpper();
    auto* avatar = new PlainLabel(initial, card);
    avatar->setObjectName(QStringLiteral("staffAvatar"));
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFont(AppTheme::font(18, 700));
    styling::setStyleSheet(avatar, [=] {
        return QStringLiteral("background: %1; color: %2; border-radius: 22px;")
            .arg((roleColor(role)).name())
            .arg(AppTheme::colours().onColour.name());
    });
    row->addWidget(avatar);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* nameLabel = ui::label(name, card, 15, 600, {}, QStringLiteral("staffNameLabel"));
    texts->addWidget(nameLabel);
    auto* phoneLabel = ui::label(phone, card, 13, 400, {}, QStringLiteral("staffPhoneLabel"));
    styling::setStyleSheet(phoneLabel, [=] {
        return QStringLiteral("color: %1;").arg(styling::theme().colours.mutedTextSecondary.name());
    });
    // A phone reads left to right even when the line starts at the right.
    phoneLabel->setLayoutDirection(Qt::LeftToRight);
    texts->addWidget(phoneLabel);
    row->addLayout(texts, 1);

    // A role outside the four is shown as the word the backend sent.
    auto* chip = ui::label(_roleName(role), card, 12, 600, {}, QStringLiteral("roleChip"));
    styling::setStyleSheet(chip, [=] {
        return QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 3px 10px;")
            .arg(rgba((roleColor(role)), 0.15), AppTheme::onTintOf((roleColor(role)), 115).name());
    });
    // A chip as tall as its text, in the middle of the row, not the row's height.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    row->addWidget(chip, 0, Qt::AlignVCenter);

    // An account without an id has no address on the backend: it is shown, not changed.
    const std::optional<qint64> id = json::integer(record, "id");
    if (!id) return card;
    auto* edit =
        iconButton(QStringLiteral("edit"), &ColourRoles::accent, QStringLiteral("editStaffButton"),
                   card, AppLocalizations::of(card)->editTitle());
    connect(edit, &QToolButton::clicked, this, [this, record] { _showForm(record); });
    row->addWidget(edit);
    auto* remove = iconButton(QStringLiteral("delete"), &ColourRoles::danger,
                              QStringLiteral("deleteStaffButton"), card,
                              AppLocalizations::of(card)->deleteBtn());
    connect(remove, &QToolButton::clicked, this, [this, id] { _delete(*id); });
    row->addWidget(remove);
    return card;
}

void StaffManagementScreen::_showForm(std::optional<Json> record) {
    if (m_form) return;
    std::optional<qint64> id;
    if (record) {
        id = json::integer(*record, "id");
        if (!id) return;  // an account without an id cannot be changed
    }
    QPointer<StaffManagementScreen> self(this);
    auto* form = new StaffFormSheet(
        record, [self](const QString& role) { return self ? self->_roleName(role) : role; });
    m_form = form;
    BottomSheetOptions options;
    options.fitContent = true;
    BottomSheet::show(this, form, options);
    QPointer<StaffFormSheet> guarded(form);
    connect(form, &StaffFormSheet::saveRequested, this,
            [this, guarded, id] { _submit(guarded, id); });
}

QCoro::Task<void> StaffManagementScreen::_submit(QPointer<StaffFormSheet> form,
                                                 std::optional<qint64> id) {
    if (!form || form->isBusy()) co_return;
    QPointer<StaffManagementScreen> self(this);
    const Json body = form->body();
    const bool resetting = form->sendsNewPassword();
    form->setBusy(true);
    const std::shared_ptr<ApiClient> api = _apiClient;
    std::optional<ChangeOutcome> sent;
    if (id) {
        const QString path = QStringLiteral("/users/%1").arg(*id);
        sent.emplace(co_await api->put(path, body));
    } else {
        const QString path = QStringLiteral("/users");
        sent.emplace(co_await api->post(path, body));
    }
    const ChangeOutcome outcome = std::move(*sent).requireSaved();
    if (form) form->setBusy(false);
    if (!self) co_return;
    const AppLocalizations* l10n = AppLocalizations::of(this);
    enum class Next { done, stay, reload, uncertain };
    std::optional<QString> password;
    const Next next = outcome.match(
        [&](const ApiResponse& answer) {
            if (!id) password = json::string(answer.data, "temp_password");
            return Next::done;
        },
        [&](const auto& refusal) {
            // The sheet stays open with what was typed.
            showErrorSnackBar(this, l10n->error() + QStringLiteral(": ") + refusal.description());
            return refusal.recordMovedOn() ? Next::reload : Next::stay;
        },
        [](const auto&) { return Next::uncertain; });
    switch (next) {
        case Next::done:
            break;
        case Next::stay:
            co_return;
        case Next::reload:
            co_await _load();
            co_return;
        case Next::uncertain:
            co_await _endUncertainSave(form, !id.has_value(),
                                       json::string(body, "phone").value_or(QString()));
            co_return;
    }
    if (form) {
        if (BottomSheet* sheet = BottomSheet::of(form)) sheet->close();
    }
    if (!id && !password) {
        // The account exists, but nobody was told its password: the person signs in only
        // once one is sent from its form, which the list read again offers.
        showErrorSnackBar(this, l10n->staffCreatedPasswordUnread(), kReadingTimeMs);
        co_await _load();
        co_return;
    }
    SnackBar bar;
    bar.kind = MessageKind::success;
    if (password) {
        // The only place the temporary password is shown; it is kept nowhere else: it stays
        // until the administrator has taken it down.
        bar.text = l10n->staffAdded(*password);
        bar.durationMs = kStaffAddedMs;
        bar.toCopy = true;
    } else if (resetting) {
        bar.text = QStringLiteral("✅ ") + l10n->savedAndPasswordSent();
    } else {
        bar.text = QStringLiteral("✅ ") + l10n->saved();
    }
    showSnackBar(this, bar);
    co_await _load();
}

QCoro::Task<void> StaffManagementScreen::_endUncertainSave(QPointer<StaffFormSheet> form,
                                                           bool created, QString phone) {
    QPointer<StaffManagementScreen> self(this);
    if (created) {
        // The account may exist without its password ever shown. The list says: a new
        // account with the phone typed was made by this save, and sending the form again
        // would only be refused; it is given a password from its own form instead.
        const Json before = _staff;
        const bool read = co_await _load();
        if (!self) co_return;
        const std::optional<Json> made =
            read ? newAccountWithPhone(before, _staff, phone) : std::nullopt;
        if (!made) {
            // Not listed, or the list could not be read: the sheet keeps what was typed.
            save_outcome::showUncertain(this, save_outcome::reloaded(read));
            co_return;
        }
        if (form) {
            if (BottomSheet* sheet = BottomSheet::of(form)) sheet->close();
        }
        showErrorSnackBar(this, AppLocalizations::of(this)->staffCreatedPasswordUnread(),
                          kReadingTimeMs);
        co_return;
    }
    // The sheet keeps what was typed; the list shows what the backend holds.
    const bool read = co_await _load();
    if (self) save_outcome::showUncertain(this, save_outcome::reloaded(read));
}

QCoro::Task<void> StaffManagementScreen::_delete(qint64 id) {
    QPointer<StaffManagementScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QString title = l10n->delete_();
    const QString message = l10n->deleteStaffConfirm();
    const QString cancel = l10n->cancel();
    const bool confirmed = co_await showConfirmDialog(this, title, message, title, cancel, true);
    if (!self || !confirmed) co_return;
    const std::shared_ptr<ApiClient> api = _apiClient;
    const QString path = QStringLiteral("/users/%1").arg(id);
    const ChangeOutcome outcome = co_await api->delete_(path);
    if (!self) co_return;
    // Gone already: the list shows that.
    const save_outcome::AfterChange next =
        save_outcome::afterChange(outcome, [this](const QString& words) {
            showErrorSnackBar(this,
                              AppLocalizations::of(this)->error() + QStringLiteral(": ") + words);
        });
    if (next == save_outcome::AfterChange::stay) co_return;
    const bool read = co_await _load();
    if (self && next == save_outcome::AfterChange::reloadAndTell)
        save_outcome::showUncertain(this, save_outcome::reloaded(read));
}

/*
 * Sends an administrator's change, reports how it ended and has the home's lists read again; it
 * also builds the name dialogs such changes are typed in. A change runs through the static
 * _sendAndReload, which sorts the outcome into done, refused, moved on or uncertain and picks the
 * message and reload from that. A reload can destroy the tab, so what is needed after a co_await
 * is kept in the coroutine's own parameters and locals. For a dialog, nameForm comes first,
 * addCategoryChoice may extend it, and nameDialog wires the confirm button.
 */
#include "features/admin/home/presentation/admin_list_tab.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/network/settled_request.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/labels.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"

AdminListTab::AdminListTab(Reload reload, QWidget* parent)
    : QWidget(parent), _apiClient(getIt.get<ApiClient>()), _reload(std::move(reload)) {}

AdminListTab::~AdminListTab() = default;

// Copies the window and the reload function into the static version's parameters, so nothing after
// the await touches this tab, which the reload may have destroyed.
QCoro::Task<bool> AdminListTab::_sendAndReload(Request send, QString doneMessage) {
    co_return co_await _sendAndReload(QPointer<QWidget>(window()), _reload, std::move(send),
                                      std::move(doneMessage));
}

QCoro::Task<bool> AdminListTab::_sendAndReload(QPointer<QWidget> window, Reload reload,
                                               Request send, QString doneMessage,
                                               Made madeAfterReload) {
    const ChangeOutcome outcome = co_await send();
    // A window gone by now ends it here, without a reload, and reports false even when the change
    // went through.
    if (!window) co_return false;
    enum class Next { done, refused, movedOn, uncertain };
    const Next next = outcome.match(
        [](const ApiResponse&) { return Next::done; },
        [&](const auto& refusal) {
            showErrorSnackBar(window, AppLocalizations::of(window)->error() + QStringLiteral(": ") +
                                          refusal.description());
            // An edited or deleted record that is gone or changed meanwhile is read again; a
            // new one refused (one that would be found after a lost answer) was only not valid.
            return refusal.recordMovedOn() && !madeAfterReload ? Next::movedOn : Next::refused;
        },
        [](const auto&) { return Next::uncertain; });
    switch (next) {
        case Next::done:
            break;
        case Next::refused:
            co_return false;
        case Next::movedOn:
            co_await reload();
            co_return false;
        case Next::uncertain: {
            // It may have been saved: the lists show what the backend holds.
            const Reloaded reloaded = co_await reload();
            if (!window) co_return false;
            // The new record is looked for just after a read that succeeded; after a failed one
            // the lists are still the old ones and could not show it.
            if (reloaded.read && madeAfterReload && madeAfterReload()) {
                save_outcome::showSavedAfterReread(window);
                co_return true;
            }
            save_outcome::showUncertain(window, save_outcome::reloaded(reloaded.read));
            co_return false;
        }
    }
    // The change has gone through, so the result is true even if this reload cannot read the
    // lists; the message depends on the home and the window still being there.
    const Reloaded reloaded = co_await reload();
    if (reloaded.homeStillThere && window && !doneMessage.isEmpty())
        _showMessage(window, doneMessage);
    co_return true;
}

QCoro::Task<void> AdminListTab::_reloadThenShow(QString doneMessage) {
    // Both are copied before the await, because the tab and its members may be gone when it
    // resumes.
    const QPointer<QWidget> window(this->window());
    const Reload reload = _reload;
    const Reloaded reloaded = co_await reload();
    if (!reloaded.homeStillThere || !window || doneMessage.isEmpty()) co_return;
    _showMessage(window, doneMessage);
}

QCoro::Task<void> AdminListTab::_confirmAndDelete(QString title, QString message, QString path) {
    QPointer<AdminListTab> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QString approve = l10n->deleteBtn();
    const QString cancel = l10n->cancel();
    const bool confirmed = co_await showConfirmDialog(this, title, message, approve, cancel, true);
    // self is tested first because the tab may have been destroyed while the question was open.
    if (!self || !confirmed) co_return;
    // The request holds its own share of the client, so the client lives on if the tab goes while
    // the deletion is under way.
    const std::shared_ptr<ApiClient> api = self->_apiClient;
    const Request send = [api, path] { return api->delete_(path); };
    co_await self->_sendAndReload(send);
}

void AdminListTab::_showMessage(QWidget* context, const QString& text) {
    SnackBar bar;
    bar.text = text;
    showSnackBar(context, bar);
}

namespace adminforms {

using namespace ui;

NameForm nameForm(const QString& label, const QString& hint, const QString& text) {
    NameForm form;
    // Made without a parent; nameDialog hands it to the dialog as its content. category stays null
    // unless addCategoryChoice sets it.
    form.widget = new QWidget;
    auto* column = new QVBoxLayout(form.widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    form.name = new QLineEdit(text, form.widget);
    form.name->setObjectName(QStringLiteral("nameField"));
    form.name->setFont(AppTheme::font(14));
    form.name->setPlaceholderText(hint);
    ui::formRow(column,
                ui::label(label, form.widget, 13, 500, {}, QStringLiteral("nameFieldLabel")),
                form.name);
    return form;
}

QComboBox* choice(QWidget* parent, const QString& objectName) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(objectName);
    combo->setFont(AppTheme::font(14));
    return combo;
}

QComboBox* addCategoryChoice(NameForm& form, const QString& label, const QString& noneText,
                             const Json& categories, std::optional<qint64> selected,
                             const QString& selectedName) {
    // Relies on the QVBoxLayout that nameForm installed; the cast is unchecked, so the two must
    // change together.
    auto* column = static_cast<QVBoxLayout*>(form.widget->layout());
    column->addSpacing(8);
    QLabel* named =
        ui::label(label, form.widget, 13, 500, {}, QStringLiteral("categoryChoiceLabel"));
    column->addWidget(named);
    QComboBox* combo = choice(form.widget, QStringLiteral("categoryCombo"));
    ui::labelFor(named, combo);
    // This entry carries no data, so its currentData is an invalid QVariant, which chosenCategory
    // turns into nullopt.
    combo->addItem(noneText);
    for (const Json& category : categories) {
        const std::optional<qint64> id = json::integer(category, "id");
        if (!id) continue;
        combo->addItem(json::string(category, "name").value_or(QString()), QVariant(*id));
        if (selected == id) combo->setCurrentIndex(combo->count() - 1);
    }
    // With 7 selected and a list of 3 and 5, findData returns -1, so an entry holding 7 is added
    // and selected, titled "7" if selectedName is empty.
    if (selected && combo->findData(QVariant(*selected)) < 0) {
        combo->addItem(selectedName.isEmpty() ? QString::number(*selected) : selectedName,
                       QVariant(*selected));
        combo->setCurrentIndex(combo->count() - 1);
    }
    column->addWidget(combo);
    form.category = combo;
    return combo;
}

std::optional<qint64> chosenCategory(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toLongLong();
}

namespace {

// Saves while the dialog is up; a second confirm meanwhile is not taken.
QCoro::Task<void> saveThenClose(QPointer<AppDialog> dialog, QPointer<QPushButton> confirm,
                                SaveName save, QVariantMap values) {
    // Disabled before the first suspension, so a second click cannot start another save; Return in
    // the name field clicks this same button and is stopped too.
    confirm->setEnabled(false);
    const bool saved = co_await save(values);
    if (!dialog) co_return;
    if (saved)
        dialog->close(values);
    else if (confirm)
        confirm->setEnabled(true);
}

// Turns a dialog's confirm button into one that closes only with a non-blank name.
void closeWithName(AppDialog* dialog, QPushButton* confirm, NameForm form, SaveName save) {
    // Has to come before the connect below: that one also has the dialog as its receiver, and this
    // call would drop it along with the earlier ones.
    QObject::disconnect(confirm, &QPushButton::clicked, dialog, nullptr);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, confirm, form, save] {
        const QString name = form.name->text().trimmed();
        if (name.isEmpty()) return;  // blank: nothing happens, the dialog stays
        QVariantMap result;
        result.insert(QStringLiteral("name"), name);
        // A form without a category box gives an invalid QVariant, the same value as the "none"
        // entry.
        result.insert(QStringLiteral("category"),
                      form.category ? form.category->currentData() : QVariant());
        if (save)
            saveThenClose(dialog, confirm, save, result);
        else
            dialog->close(result);
    });
    QObject::connect(form.name, &QLineEdit::returnPressed, confirm, &QPushButton::click);
}

}  // namespace

AppDialog* nameDialog(QWidget* parent, const QString& title, const QString& objectName,
                      const NameForm& form, const QString& confirmText, const QString& confirmName,
                      SaveName save) {
    const AppLocalizations* l10n = AppLocalizations::of(parent);
    auto* dialog = new AppDialog(parent, title);
    dialog->setObjectName(objectName);
    dialog->setContent(form.widget);
    dialog->addButton(l10n->cancel(), QVariant(), QStringLiteral("cancelButton"));
    closeWithName(dialog, dialog->addButton(confirmText, true, confirmName, true), form,
                  std::move(save));
    return dialog;
}

}  // namespace adminforms

#include "features/editor/presentation/screens/editor_home_screen.h"

// The editor's home: its product actions (the availability switch, the product dialog and its
// save, the deletion). The screen itself, its loading and its categories are in
// editor_home_screen.cpp.

#include <QPointer>

#include "core/constants/constants.h"
#include "core/network/api_client.h"
#include "features/editor/domain/editor_rules.h"
#include "features/editor/presentation/widgets/editor_dialogs.h"
#include "features/editor/presentation/widgets/editor_products_tab.h"
#include "features/menu/domain/menu_changes.h"
#include "features/menu/domain/menu_lists.h"
#include "features/menu/domain/menu_rules.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/save_outcome.h"
#include "ui/snack_bar.h"

QCoro::Task<void> EditorHomeScreen::_toggleProductAvailability(Json id, bool value) {
    QPointer<EditorHomeScreen> self(this);
    const QString key = json::asReceived(id);
    // A tap while this product's request runs is not taken: the switch waits for the answer.
    if (m_togglingProducts.contains(key)) co_return;
    m_togglingProducts.insert(key);
    const int index = editor::indexOfId(*_products, id);
    if (index >= 0) (*_products)[index]["is_available"] = value;
    m_productsTab->setAvailabilityShown(id, value, true);
    const std::shared_ptr<ApiClient> api = _apiClient;
    std::optional<bool> answered;
    QString failure;
    bool movedOn = false;
    const QString path = QStringLiteral("/products/") + ApiConstants::segment(key) +
                         QStringLiteral("/toggle-availability");
    const ChangeOutcome outcome = co_await api->post(path);
    const bool uncertain = outcome.match(
        [&answered](const ApiResponse& done) {
            if (const Json* product = json::objectMember(done.data, "product"))
                answered = json::boolean(*product, "is_available");
            return false;
        },
        [&](const auto& refusal) {
            failure = refusal.description();
            movedOn = refusal.recordMovedOn();
            return false;
        },
        [](const auto&) { return true; });
    if (!self) co_return;
    if (uncertain) {
        // The backend may have switched the product: the switch shows what it holds now,
        // so that the next tap does not undo a change that was made. It stays busy meanwhile.
        QCoro::Task<menuanswers::MenuListsLoad> reading = menuanswers::loadMenuListsOrFailure(api);
        const menuanswers::MenuListsLoad read = co_await std::move(reading);
        if (!self) co_return;
        m_togglingProducts.remove(key);
        const int held = read.failure.isEmpty() ? editor::indexOfId(read.lists.products, id) : -1;
        if (held < 0) {
            // Neither state can be shown as the backend's: the lists are loaded again, and
            // their failure page says when that fails too.
            m_productsTab->setAvailabilityShown(id, value, false);
            const bool reloaded = co_await _loadData();
            if (self) save_outcome::showUncertain(this, save_outcome::reloaded(reloaded));
            co_return;
        }
        const bool heldOn = editor::switchValue(read.lists.products[held], "is_available");
        const int shownAt = editor::indexOfId(*_products, id);
        if (shownAt >= 0) (*_products)[shownAt]["is_available"] = heldOn;
        m_productsTab->setAvailabilityShown(id, heldOn, false);
        save_outcome::showUncertain(this, save_outcome::Shown::list);
        co_return;
    }
    m_togglingProducts.remove(key);
    const bool shown = !failure.isEmpty() ? !value : answered.value_or(value);
    const int now = editor::indexOfId(*_products, id);
    if (now >= 0) (*_products)[now]["is_available"] = shown;
    m_productsTab->setAvailabilityShown(id, shown, false);
    if (!failure.isEmpty()) showPlainFailure(this, FIXED_TURKISH("Güncellenemedi: ") + failure);
    // Gone or changed meanwhile: the lists show what the backend holds.
    if (movedOn) co_await _loadData();
}

void EditorHomeScreen::_showProductDialog(const Json* product) {
    auto* dialog = new EditorProductDialog(this, product, _categories);
    const Json id =
        product && product->is_object() && product->contains("id") ? (*product)["id"] : Json();
    QPointer<EditorProductDialog> guard(dialog);
    connect(dialog, &EditorProductDialog::saveRequested, this,
            [this, guard, id] { _saveProduct(guard, id); });
}

QCoro::Task<void> EditorHomeScreen::_saveProduct(QPointer<EditorProductDialog> dialog, Json id) {
    QPointer<EditorHomeScreen> self(this);
    if (!dialog) co_return;
    // A price that is not a number is refused here rather than saved as 0, which would put
    // the product on the menu for free.
    const std::optional<double> price = menurules::parsePrice(dialog->priceText());
    if (!price) {
        showPlainFailure(this, FIXED_TURKISH("Hata: ") + editor::invalidPriceReason());
        co_return;
    }
    const editor::ProductInput input = dialog->input(*price);
    const QString photo = dialog->photoPath();
    const bool isNew = dialog->isNew();
    dialog->setSaving(true);
    const std::shared_ptr<ApiClient> api = _apiClient;
    const std::optional<QString> recordId =
        isNew ? std::nullopt : std::optional<QString>(json::asReceived(id));
    std::optional<ChangeOutcome> outcome;
    if (photo.isEmpty()) {
        QCoro::Task<ChangeOutcome> saving = menuchanges::saveRecord(
            api, QStringLiteral("/products"), recordId, editor::productBody(input));
        outcome.emplace(co_await std::move(saving));
    } else {
        // The photo's file belongs to the dialog, which stays open until the upload ended.
        FormData form;
        editor::fillProductForm(form, input, photo);
        QCoro::Task<ChangeOutcome> saving =
            menuchanges::uploadRecord(api, QStringLiteral("/products"), recordId, std::move(form));
        outcome.emplace(co_await std::move(saving));
    }
    if (!self) co_return;
    const Json before = *_products;
    const QString name = input.name;
    // The closures are made before the wait (docs/architecture.md, "A temporary in a
    // co_await expression").
    const QPointer<AppDialog> shown(dialog);
    const std::function<void(bool)> setSaving = [dialog](bool saving) {
        if (dialog) dialog->setSaving(saving);
    };
    const std::function<bool()> made = [self, isNew, before, name] {
        return isNew && self &&
               save_outcome::newRecord(before, *self->_products,
                                       save_outcome::textIs("name", name));
    };
    co_await _endSave(*outcome, shown, !isNew, setSaving, made);
}

QCoro::Task<void> EditorHomeScreen::_deleteProduct(Json id) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QString path = QStringLiteral("/products/") + ApiConstants::segment(json::asReceived(id));
    co_await _deleteRecord(QStringLiteral("deleteProductDialog"), l10n->deleteProduct(),
                           l10n->deleteProductConfirm(), path, &AppLocalizations::productDeleted);
}

/*
 * Shows the form that creates or edits a QR menu and saves it. The tiles and chips write the
 * choice into _type and _chosenIds, and _refresh() paints that state back onto the widgets.
 * _save() checks the name, sends the request and then closes the sheet, shows a refusal, or
 * rereads the list when the outcome is unknown. The form can be destroyed while a request runs, so
 * what follows each wait goes through a guarded pointer and local copies.
 */
#include "features/admin/qr/presentation/qr_code_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "core/di/injection.h"
#include "core/models/qr_code_model.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/accessible_names.h"
#include "ui/bottom_sheet.h"
#include "ui/busy_button.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"

using namespace ui;

namespace {

// One of the two type tiles: an icon over its text, tinted when chosen.
class TypeTile : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Both labels are filled in by typeTile() and recoloured by paintTile(); they are children of
    // the tile, which deletes them.
    QLabel* symbol = nullptr;
    QLabel* text = nullptr;
};

// Builds the tile without colours: it looks finished only after paintTile() has run, which
// _refresh() sees to.
QPushButton* typeTile(const QString& icon, const QString& text, const QString& objectName,
                      QWidget* parent) {
    auto* tile = new TypeTile(parent);
    tile->setObjectName(objectName);
    tile->setCheckable(true);
    tile->setAccessibleName(text);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(84);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(8, 10, 8, 10);
    column->setSpacing(6);
    auto* symbol = new QLabel(tile);
    symbol->setObjectName(QStringLiteral("tileIcon"));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    tile->symbol = symbol;
    auto* label = new QLabel(text, tile);
    label->setObjectName(QStringLiteral("tileText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(AppTheme::font(13, 600));
    column->addWidget(label);
    tile->text = label;
    // The labels cover the button, so they must let clicks through to it. This has to follow the
    // creation of both labels, as it reaches only the children that exist by now.
    for (QWidget* child : tile->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Kept on the tile because paintTile() draws the icon anew in another ink whenever the choice
    // changes.
    tile->setProperty("tileIconName", icon);
    return tile;
}

// `button` is one of the tiles typeTile() made.
void paintTile(QPushButton* button, bool chosen, ColourRole colour) {
    // The cast is unchecked, so a plain QPushButton must not be passed in.
    auto* tile = static_cast<TypeTile*>(button);
    const ColourRole ink = chosen ? colour : &ColourRoles::mutedTextSecondary;
    // A click on a checkable button flips it by itself, so a tap on the tile already chosen would
    // uncheck it; setting the state from `chosen` puts that right.
    tile->setChecked(chosen);
    // Captures by value, as the lambda may run after this call has returned, and holds the
    // colour's role instead of the colour, so each run reads the current theme.
    styling::setStyleSheet(tile, [=] {
        const QColor color = AppTheme::colours().*colour;
        return QStringLiteral(
                   "QPushButton { background: %1; border: 2px solid %2; border-radius: 12px; }")
            .arg(chosen ? rgba(color, 0.10) : QStringLiteral("transparent"),
                 chosen ? color.name() : AppTheme::colours().outlineSlate.name());
    });
    tile->symbol->setPixmap(icons::pixmap(tile->property("tileIconName").toString(), 28, ink,
                                          tile->devicePixelRatioF()));
    styling::setStyleSheet(tile->text, [=] {
        return QStringLiteral("color: %1;").arg((AppTheme::colours().*ink).name());
    });
}

QLabel* fieldLabel(const QString& text, QWidget* parent, const QString& objectName) {
    return ui::label(text, parent, 13, 600, {}, objectName);
}

}  // namespace

// An empty `record` means a new QR menu, anything else an edit. The fields are filled from the
// record, one chip is made for each category that has an id, and the closing _refresh() brings the
// widgets in line with that state.
QrCodeForm::QrCodeForm(std::optional<Json> record, Json categories, Reload onSaved,
                       std::function<Json()> shownList, QWidget* parent)
    : QWidget(parent),
      _record(std::move(record)),
      _categories(std::move(categories)),
      _onSaved(std::move(onSaved)),
      _shownList(std::move(shownList)),
      _apiClient(getIt.get<ApiClient>()) {
    setObjectName(QStringLiteral("qrCodeForm"));
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const std::optional<QrCodeModel> model =
        _record ? std::optional<QrCodeModel>(QrCodeModel(*_record)) : std::nullopt;
    // A new menu, or a record without a type, starts as the general one.
    _type = model ? model->type().value_or(QrCodeModel::typeGeneral) : QrCodeModel::typeGeneral;
    if (model) _chosenIds = model->categoryIds();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(12);
    // Editing says so in the system's own fixed word.
    column->addWidget(ui::label(model ? FIXED_TURKISH("Düzenle") : l10n->newDaVavi(), this, 20, 700,
                                {}, QStringLiteral("qrFormTitle")));

    m_name = new QLineEdit(model ? model->name() : QString(), this);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setFont(AppTheme::font(14));
    ui::formRow(column, fieldLabel(l10n->daVaviName(), this, QStringLiteral("nameFieldLabel")),
                m_name);

    column->addWidget(fieldLabel(l10n->type(), this, QStringLiteral("typeLabel")));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    m_generalTile = typeTile(QStringLiteral("menu_book"), l10n->fullMenu(),
                             QStringLiteral("generalTypeButton"), this);
    m_categoryTile = typeTile(QStringLiteral("category"), l10n->selectedCategories(),
                              QStringLiteral("categoryTypeButton"), this);
    connect(m_generalTile, &QPushButton::clicked, this,
            [this] { _setType(QrCodeModel::typeGeneral); });
    connect(m_categoryTile, &QPushButton::clicked, this,
            [this] { _setType(QrCodeModel::typeCategory); });
    tiles->addWidget(m_generalTile, 1);
    tiles->addWidget(m_categoryTile, 1);
    column->addLayout(tiles);

    m_categoriesBox = new QWidget(this);
    m_categoriesBox->setObjectName(QStringLiteral("categoriesBox"));
    auto* boxColumn = new QVBoxLayout(m_categoriesBox);
    boxColumn->setContentsMargins(0, 4, 0, 0);
    boxColumn->setSpacing(8);
    boxColumn->addWidget(
        fieldLabel(l10n->categoriesList(), m_categoriesBox, QStringLiteral("categoriesLabel")));
    auto* chipArea = new QWidget(m_categoriesBox);
    auto* flow = new FlowLayout(chipArea, 8);
    for (const Json& category : _categories) {
        const std::optional<qint64> id = json::integer(category, "id");
        // A category without an integer id could not be named in the request, so it gets no chip.
        if (!id) continue;
        auto* chip = new QPushButton(chipArea);
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        // _refresh() reads this back to find out whether the chip's category is chosen.
        chip->setProperty("categoryId", *id);
        // A category's name is the restaurant's own text: shown as typed, never as markup
        // (a push button's text is never rich text).
        chip->setText(json::string(category, "name").value_or(QString()));
        chip->setFont(AppTheme::font(13, 500));
        // The checked look is part of the style sheet, so a chip, unlike a tile, needs no
        // repainting when it is toggled.
        styling::setStyleSheet(chip, [=] {
            return QStringLiteral(
                       "QPushButton { background: transparent; color: %3; border: 1px "
                       "solid %4; border-radius: 14px; padding: 5px 12px; }"
                       "QPushButton:checked { background: %1; color: %2; border-color: %2; }")
                .arg(rgba(styling::theme().colours.accentViolet, 0.15),
                     AppTheme::onTintOf(styling::theme().colours.accentViolet, 120).name(),
                     styling::theme().colours.textOutlined.name(),
                     styling::theme().colours.outline.name());
        });
        const qint64 categoryId = *id;
        connect(chip, &QPushButton::toggled, this,
                [this, categoryId](bool on) { _toggleCategory(categoryId, on); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    boxColumn->addWidget(chipArea);
    column->addWidget(m_categoriesBox);

    // Room the sheet has beyond the form goes under it, not between the fields.
    column->addStretch(1);
    column->addSpacing(4);
    m_saveButton = new BusyButton(l10n->save(), this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setMinimumHeight(48);
    styling::setStyleSheet(m_saveButton, [=] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: none; border-radius: "
                   "10px; font-weight: 600; }")
            .arg(styling::theme().colours.success.name())
            .arg(AppTheme::colours().onColour.name());
    });
    // The task is started and not awaited; _save() itself keeps alive what it needs across its
    // waits.
    connect(m_saveButton, &QPushButton::clicked, this, [this] { _save(); });
    // Return in the name field goes through the button's click, so it takes the same path as a
    // tap.
    connect(m_name, &QLineEdit::returnPressed, m_saveButton, &QPushButton::click);
    m_saveButton->setDefault(true);
    column->addWidget(m_saveButton);

    // Needs the tiles, the chips and the categories box, so it stays after their creation.
    _refresh();
}

QrCodeForm::~QrCodeForm() = default;

void QrCodeForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The name is what a person types first.
    m_name->setFocus();
}

// The chosen categories are kept when the type changes, so going to the general type and back
// shows the same chips checked.
void QrCodeForm::_setType(const QString& type) {
    _type = type;
    _refresh();
}

void QrCodeForm::_toggleCategory(qint64 id, bool chosen) {
    // The ids keep the order in which they were chosen.
    _chosenIds.removeAll(id);
    // With 5 and 3 chosen, unticking 5 and ticking it again gives 3, 5. Since the id is removed
    // first, it cannot stand in the list twice.
    if (chosen) _chosenIds.append(id);
}

// Carries state one way, from _type and _chosenIds to the widgets, so it can be called after any
// change to either.
void QrCodeForm::_refresh() {
    paintTile(m_generalTile, _type == QrCodeModel::typeGeneral, &ColourRoles::accent);
    paintTile(m_categoryTile, _type == QrCodeModel::typeCategory, &ColourRoles::accentViolet);
    for (QPushButton* chip : m_chips) {
        // Without the blocker, setChecked() would emit toggled and _toggleCategory() would reorder
        // the ids. With 3, 5 chosen and the chips standing as 5, 3, checking them in turn would
        // leave 5, 3.
        const QSignalBlocker block(chip);
        chip->setChecked(_chosenIds.contains(chip->property("categoryId").toLongLong()));
    }
    m_categoriesBox->setVisible(_type == QrCodeModel::typeCategory);
    // Showing or hiding the categories box changes the height the form needs, so the sheet is
    // given its present size again. A form that is not in a sheet skips this.
    if (BottomSheet* sheet = BottomSheet::of(this)) sheet->setSize(sheet->size());
}

// Builds a dialog with an icon, a message and a single OK button. _save() uses it both for a
// missing name and for a refused request; `objectName` tells the two apart.
void QrCodeForm::_showDialog(const QString& icon, ColourRole color, const QString& title,
                             const QString& text, const QString& objectName) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    auto* dialog = new AppDialog(this, title);
    dialog->setObjectName(objectName);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(icons::label(icon, 32, color, content), 0, Qt::AlignTop);
    auto* message = new PlainLabel(text, content);
    message->setObjectName(QStringLiteral("dialogMessage"));
    message->setWordWrap(true);
    message->setFont(AppTheme::font(14));
    row->addWidget(message, 1);
    dialog->setContent(content);
    dialog->addButton(l10n->ok(), true, QStringLiteral("okButton"), true);
}

// Validates, sends, then acts on one of three outcomes. The busy state set before the first wait
// is what the check at the top relies on, so nothing may be awaited between the two.
QCoro::Task<void> QrCodeForm::_save() {
    // A second tap while the request runs does nothing: one tap, one QR menu.
    if (m_saveButton->isBusy()) co_return;
    // Past a co_await, `this` may be gone: members are reached through `self`, and only after
    // testing it again.
    QPointer<QrCodeForm> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QString name = m_name->text();
    if (name.isEmpty()) {
        _showDialog(QStringLiteral("warning"), &ColourRoles::warning, l10n->warning(),
                    l10n->daVaviNameWarning(), QStringLiteral("nameWarningDialog"));
        co_return;
    }
    // Built before the wait, so edits made in the form while the request runs do not change what
    // is sent.
    const Json body = QrCodeModel::requestBody(name, _type, _chosenIds);
    // This copy keeps the client alive during the request even if the form, and its own pointer
    // with it, is destroyed.
    const std::shared_ptr<ApiClient> api = _apiClient;
    const std::optional<qint64> id = _record ? QrCodeModel(*_record).id() : std::optional<qint64>();
    // An edited menu without an id has no address to be saved at.
    if (_record && !id) co_return;

    m_saveButton->setBusy(true);
    // Starts empty so that either branch below can construct the outcome in place from its own
    // answer.
    std::optional<ChangeOutcome> outcome;
    if (_record) {
        const QString path = QrCodeModel::path(*id);
        outcome.emplace(co_await api->put(path, body));
    } else {
        const QString path = QStringLiteral("/qr-codes");
        outcome.emplace(co_await api->post(path, body));
    }
    // If the form went away during the request, there is nothing left to update and the outcome is
    // dropped.
    if (!self) co_return;
    self->m_saveButton->setBusy(false);
    enum class Next { close, stay, uncertain };
    // The handlers stand for success, refusal and unknown outcome, in that order. They mostly just
    // name the next step, because the waiting that an unknown outcome needs is done in the
    // coroutine below, not in a handler.
    const Next next = outcome->match(
        [](const ApiResponse&) { return Next::close; },
        [&](const auto& refusal) {
            const AppLocalizations* texts = AppLocalizations::of(self);
            self->_showDialog(QStringLiteral("error"), &ColourRoles::danger, texts->error(),
                              texts->error() + QStringLiteral(": ") + refusal.description(),
                              QStringLiteral("saveErrorDialog"));
            // The record has changed behind the form, so the list is reloaded while the form stays
            // open with what was typed.
            if (refusal.recordMovedOn() && self->_onSaved) self->_onSaved();
            return Next::stay;
        },
        [](const auto&) { return Next::uncertain; });
    if (next == Next::stay) co_return;
    if (next == Next::uncertain) {
        // It may have been saved: the list behind shows what the backend holds, the form
        // keeps what was chosen, unless the new QR menu is in that list.
        const Json before = self->_shownList ? self->_shownList() : Json();
        // A local copy, so the callable outlives the form if that is destroyed while the reload
        // runs.
        const Reload reload = self->_onSaved;
        bool read = false;
        if (reload) read = co_await reload();
        if (!self) co_return;
        // Only a new menu can be recognised this way. An edited one was in the list already, so
        // finding its name there would prove nothing. A failed reload or a missing earlier list
        // also leaves the outcome uncertain.
        const bool made =
            read && !self->_record && self->_shownList && before.is_array() &&
            save_outcome::newRecord(before, self->_shownList(), save_outcome::textIs("name", name));
        if (!made) {
            // The form stays open with its contents, and the message depends on whether the list
            // could be reread.
            save_outcome::showUncertain(self, save_outcome::reloaded(read));
            co_return;
        }
        save_outcome::showSavedAfterReread(self);
        if (BottomSheet* sheet = BottomSheet::of(self)) sheet->close();
        co_return;
    }
    // Copied before the sheet closes, since closing may destroy the form and its member with it;
    // the call after that uses only this local.
    const Reload saved = self->_onSaved;
    if (BottomSheet* sheet = BottomSheet::of(self)) sheet->close();
    if (saved) saved();
}

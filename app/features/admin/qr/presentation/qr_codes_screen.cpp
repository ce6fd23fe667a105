/*
 * Shows the QR menus as a column of cards and keeps it in step with the backend. _load() sends
 * three requests, replaces the lists only when all three answers can be read, and ends in
 * _rebuild(), which makes the content afresh from the members. The sheet and a deletion come back
 * through _load() too, so the cards are not patched by hand. _isLoading holds off look and
 * language rebuilds until the first load has ended, and _unloadedFailure decides between the
 * failure text and the list. The coroutines keep a QPointer to the screen and test it after a
 * wait, because the screen may be closed meanwhile.
 */
#include "features/admin/qr/presentation/qr_codes_screen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/di/injection.h"
#include "core/models/qr_code_model.h"
#include "core/network/api_client.h"
#include "core/network/settled_request.h"
#include "core/theme/app_theme.h"
#include "features/admin/qr/domain/qr_answers.h"
#include "features/admin/qr/presentation/qr_code_form.h"
#include "features/admin/qr/presentation/qr_detail_screen.h"
#include "l10n/app_localizations.h"
#include "router/app_router.h"
#include "ui/accessible_names.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/lazy_column.h"
#include "ui/plain_label.h"
#include "ui/pull_to_refresh.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/tap_card.h"
#include "ui/widgets.h"

using namespace ui;

namespace {
// The list read again (true when it was read); a free coroutine, so that the screen it
// reads for is held by the coroutine itself and not by the form's callback.
QCoro::Task<bool> reloadQrCodes(QPointer<QrCodesScreen> screen) {
    // A screen closed while the sheet was still up answers false, the same as a list that could
    // not be read. _load() guards its own waits from there on.
    if (!screen) co_return false;
    co_return co_await screen->_load();
}
}  // namespace

QrCodesScreen::QrCodesScreen(QWidget* parent) : SettingsPage(parent) {
    setObjectName(QStringLiteral("qrCodesScreen"));
    _apiClient = getIt.get<ApiClient>();

    // A pull calls _load() directly and not load(), so the cards stay in view while the lists are
    // read again instead of giving way to the loading state.
    m_list = new PullToRefreshArea([this] { return save_outcome::waitFor(_load()); });
    m_list->setObjectName(QStringLiteral("qrCodesList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    addContent(m_list);
    // The failure stands where the list would, in the empty list's look.
    setErrorLook({.icon = QStringLiteral("error_outline"),
                  .iconSize = 56,
                  .iconColour = &ColourRoles::mutedIconEmpty,
                  .textSize = 16,
                  .textColour = &ColourRoles::mutedTextSecondary,
                  .margins = QMargins(16, 64, 16, 88),
                  .spacing = 8,
                  .gapAboveRetry = 68});
    states().errorText->setObjectName(QStringLiteral("loadFailureLabel"));

    m_addButton = new QPushButton(this);
    m_addButton->setObjectName(QStringLiteral("addQrButton"));
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setIconSize(QSize(22, 22));
    m_addButton->setIcon(icons::icon(QStringLiteral("add"), &ColourRoles::onColour, 22));
    m_addButton->setFont(AppTheme::font(14, 600));
    m_addButton->setMinimumHeight(52);
    styling::setStyleSheet(m_addButton, [=] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: none; border-radius: "
                   "16px; padding: 0 20px; }")
            .arg(styling::theme().colours.success.name())
            .arg(AppTheme::colours().onColour.name());
    });
    // Without a record the sheet creates a menu; the edit button of a card passes its record to
    // the same method.
    connect(m_addButton, &QPushButton::clicked, this, [this] { _showForm(); });
    // Offered once the list is read (a failed first load keeps it away).
    m_addButton->hide();
    // The cards are built in the look's colours too.
    styling::rebuildOnNewLook(this, [this] {
        // During the first load there is nothing to build again: _load() ends in _rebuild(), which
        // takes the colours current at that time.
        if (!_isLoading) _rebuild();
    });

    // Comes last: retranslate() writes to m_addButton and _rebuild() to m_list without testing
    // them, so both must exist before the page starts.
    start();
}

// Defined here and not in the header, where LazyColumn is only declared: the unique_ptr needs the
// complete type to destroy it.
QrCodesScreen::~QrCodesScreen() = default;

// The rebuild waits for the first load, which ends in one anyway and takes its texts in the new
// language.
void QrCodesScreen::changeEvent(QEvent* event) {
    SettingsPage::changeEvent(event);
    // The cards are built with their texts.
    if (event->type() == QEvent::LanguageChange && !_isLoading) _rebuild();
}

// The add button floats over the list and is in no layout, so it has to be placed by hand whenever
// the size changes.
void QrCodesScreen::resizeEvent(QResizeEvent* event) {
    SettingsPage::resizeEvent(event);
    _placeAddButton();
}

// A new language changes the width of the add button's text, so the button is measured and placed
// again. Without translations at hand nothing is touched.
void QrCodesScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    setTitle(l10n->daVavis());
    alignToLeadingEdge(appBar()->titleLabel());
    m_addButton->setText(l10n->newDaVavi());
    m_addButton->adjustSize();
    _placeAddButton();
}

// Puts the add button in the bottom corner at the trailing side, 16 pixels from both edges. It
// does nothing until the constructor has made the button.
void QrCodesScreen::_placeAddButton() {
    if (!m_addButton) return;
    m_addButton->adjustSize();
    // At least 52 high, whatever the hint says. On a screen of 400 x 800, a hint of 140 x 44
    // becomes 140 x 52 and the button stands at x = 400 - 16 - 140 = 244, y = 800 - 16 - 52 = 732.
    // Right to left, x is 16.
    const QSize size = m_addButton->sizeHint().expandedTo(QSize(0, 52));
    const int margin = 16;
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - margin - size.width();
    m_addButton->setGeometry(QRect(QPoint(x, height() - margin - size.height()), size));
    // The list is a sibling that may lie over the button after a change of content; raising keeps
    // the button visible and clickable.
    m_addButton->raise();
}

QCoro::Task<void> QrCodesScreen::load() {
    states().showLoading();
    return save_outcome::waitFor(_load());
}

QCoro::Task<bool> QrCodesScreen::_load() {
    // After the first wait `this` may be gone, so the rest goes through `self`. The client is held
    // by a shared pointer of the coroutine's own for the same reason.
    QPointer<QrCodesScreen> self(this);
    const std::shared_ptr<ApiClient> api = _apiClient;
    // All three requests are under way before the first is awaited, so the wait is about as long
    // as the slowest and not the sum. settle() puts a failure into the answer, so one failing
    // request does not leave the others unawaited.
    QCoro::Task<Settled> codesRequest = settle(api->get(QStringLiteral("/qr-codes")));
    QCoro::Task<Settled> categoriesRequest = settle(api->get(QStringLiteral("/categories")));
    QCoro::Task<Settled> restaurantRequest = settle(api->get(QStringLiteral("/restaurant")));
    const Settled codes = co_await codesRequest;
    const Settled categories = co_await categoriesRequest;
    const Settled restaurant = co_await restaurantRequest;
    // Tested once all three waits are over and before any member is touched. No wait follows in
    // this method, so the one test is enough.
    if (!self) co_return false;

    std::exception_ptr failure;
    // The first failure in this order is the one told: if the categories and the restaurant both
    // fail, the message is about the categories, and only one message is shown.
    for (const Settled* answer : {&codes, &categories, &restaurant}) {
        if (answer->failure) {
            failure = answer->failure;
            break;
        }
    }
    if (!failure) {
        // Read whole before anything is replaced: an answer that cannot be read fails the
        // load and the lists stay.
        try {
            Json qrCodes = qranswers::qrCodeList(codes.response->data);
            Json categoryList = qranswers::categoryList(categories.response->data);
            const std::optional<qranswers::RestaurantLook> look =
                qranswers::restaurantLook(restaurant.response->data);
            self->_qrCodes = std::move(qrCodes);
            self->_categories = std::move(categoryList);
            // An answer without a look still counts as read; the logo and name of an earlier load
            // then stay.
            if (look) {
                self->_restaurantLogo = look->logo;
                self->_restaurantName = look->name;
            }
        } catch (...) {
            // An answer that cannot be read joins the path of a failed request, so both are told
            // alike and the caller sees no exception.
            failure = std::current_exception();
        }
    }
    if (failure) {
        const QString text = AppLocalizations::of(self)->errorWithMessage(describeFailure(failure));
        showErrorSnackBar(self, text);
        // Kept only while no load has succeeded. A failed first load sets it, a failed retry
        // replaces it with the newer text, and a success empties it. A failure after that leaves
        // it empty, so the cards stay and only the snack bar tells.
        if (self->_isLoading || !self->_unloadedFailure.isEmpty()) self->_unloadedFailure = text;
    } else {
        self->_unloadedFailure.clear();
    }
    // Cleared only after the test above, which needs to know whether this was the first load.
    self->_isLoading = false;
    self->_rebuild();
    co_return !failure;
}

// Makes the whole content anew from the members, for a finished load, a new look or a new
// language. It sends no request, so it can be run again at any time after the first load.
void QrCodesScreen::_rebuild() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!_unloadedFailure.isEmpty()) {
        // Nothing was read yet: an empty list would tell of no menus, and the add button
        // could make one that is there already.
        m_lazy.reset();
        states().showError(_unloadedFailure);
        m_addButton->hide();
        return;
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("qrCodesContent"));
    content->setStyleSheet(QStringLiteral("QWidget#qrCodesContent { background: transparent; }"));
    auto* row = new QHBoxLayout(content);
    // Room under the last card for the floating button.
    row->setContentsMargins(16, 16, 16, 88);
    auto* holder = new QWidget(content);
    holder->setMaximumWidth(kMaxContentWidth);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    row->addWidget(holder, 1);

    // One stretch above and one below hold the empty state in the middle; with cards only the
    // lower one is added.
    if (_qrCodes.empty()) {
        column->addStretch(1);
        column->addWidget(emptyState(QStringLiteral("qr_code_2"), {l10n->noDaVavisYet()},
                                     {QStringLiteral("noQrCodesLabel")}, holder));
    }
    column->addStretch(1);
    // The order matters: the lazy column goes first, as it still works on the old cards.
    // takeWidget() then hands the old content back to this method, which has to delete it, and
    // deleteLater() leaves it standing until control is back in the event loop.
    m_lazy.reset();
    QWidget* old = m_list->takeWidget();
    m_list->setWidget(content);
    if (old) old->deleteLater();
    // The builder reads _qrCodes when a card comes into view, not now. Whatever replaces the list
    // must therefore rebuild before the event loop runs again, as _load() does, or an index could
    // point past the end of a shorter list.
    if (!_qrCodes.empty()) {
        // The cards in view and a screen ahead; the rest as the list scrolls.
        m_lazy = std::make_unique<LazyColumn>(
            m_list, column, 0, int(_qrCodes.size()),
            [this, holder](int index) { return _buildQrCard(_qrCodes[size_t(index)], holder); });
    }
    m_list->viewport()->setAutoFillBackground(false);
    showContent(m_list);
    m_addButton->show();
    // Placed after it is shown, and raised over the list that was just put in.
    _placeAddButton();
}

// Builds one card. The button and tap handlers copy the record or its id, so a card keeps acting
// on the menu it shows even when _qrCodes has been replaced.
QWidget* QrCodesScreen::_buildQrCard(const Json& record, QWidget* parent) {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QrCodeModel model(record);
    const bool general = model.isGeneral();
    const ColourRole colour = general ? &ColourRoles::accent : &ColourRoles::accentViolet;

    auto* card = new TapCard([this, record] { _openDetail(record); }, parent, 1);
    card->setObjectName(QStringLiteral("qrCard"));
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The margins belong to this inner column. The outer one has none, so the footer added to it
    // later runs to the card's edges.
    auto* column = new QVBoxLayout;
    column->setContentsMargins(16, 14, 8, 12);
    column->setSpacing(10);
    outer->addLayout(column);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* mark = iconCircle(general ? QStringLiteral("menu_book") : QStringLiteral("category"), 44,
                            colour, card);
    mark->setObjectName(general ? QStringLiteral("generalMark") : QStringLiteral("categoryMark"));
    top->addWidget(mark);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ui::label(model.name(), card, 16, 600, {}, QStringLiteral("qrNameLabel")));
    ui::setRowName(card, model.name());
    // The count is followed by a fixed Turkish word, as the backend's menus call them.
    const QString subtitle =
        general ? l10n->fullMenu()
                : QString::number(model.categories().size()) + QStringLiteral(" kategori");
    // A full menu is named as such; a category menu tells its count, so three categories read "3
    // kategori".
    auto* sub = ui::label(subtitle, card, 13, 500, {}, QStringLiteral("qrSubtitleLabel"));
    styling::setStyleSheet(sub, [=] {
        return QStringLiteral("color: %1;")
            .arg((general ? AppTheme::colours().accent : AppTheme::colours().accentViolet).name());
    });
    texts->addWidget(sub);
    top->addLayout(texts, 1);
    auto* edit = iconButton(QStringLiteral("edit"), &ColourRoles::info,
                            QStringLiteral("editQrButton"), card, l10n->editTitle());
    auto* remove = iconButton(QStringLiteral("delete"), &ColourRoles::danger,
                              QStringLiteral("deleteQrButton"), card, l10n->deleteBtn());
    connect(edit, &QToolButton::clicked, this, [this, record] { _showForm(record); });
    // A menu without an id has no address on the backend: it is shown, not changed.
    const std::optional<qint64> id = model.id();
    edit->setEnabled(id.has_value());
    remove->setEnabled(id.has_value());
    // Only the id is captured, as the deletion needs nothing else of the record. The test matches
    // the disabled button and keeps the empty optional from being read.
    connect(remove, &QToolButton::clicked, this, [this, id] {
        if (id) _delete(*id);
    });
    top->addWidget(edit, 0, Qt::AlignTop);
    top->addWidget(remove, 0, Qt::AlignTop);
    column->addLayout(top);

    const QList<Json> categories = model.categories();
    if (!general && !categories.isEmpty()) {
        auto* chips = new QWidget(card);
        chips->setObjectName(QStringLiteral("qrCategoryChips"));
        auto* flow = new FlowLayout(chips, 6);
        // One chip for each category, even one without a name, so that the chips agree with the
        // count in the subtitle.
        for (const Json& category : categories) {
            auto* chip = new PlainLabel(json::string(category, "name").value_or(QString()), chips);
            chip->setObjectName(QStringLiteral("qrCategoryChip"));
            chip->setFont(AppTheme::font(11, 600));
            styling::setStyleSheet(chip, [=] {
                return QStringLiteral(
                           "background: %1; color: %2; border-radius: 6px; padding: 2px 8px;")
                    .arg(rgba(AppTheme::colours().accentViolet, 0.15),
                         AppTheme::onTintOf(AppTheme::colours().accentViolet, 130).name());
            });
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }

    auto* footer = new QFrame(card);
    footer->setObjectName(QStringLiteral("qrFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(footer, [=] {
        return QStringLiteral(
                   "QFrame#qrFooter { background: %1; border-top: 1px solid %2;"
                   " border-bottom-left-radius: 12px; border-bottom-right-radius: 12px; }")
            .arg(AppTheme::colours().surfaceFillPale.name(),
                 AppTheme::colours().outlineSlate.name());
    });
    auto* strip = new QHBoxLayout(footer);
    strip->setContentsMargins(8, 4, 4, 4);
    strip->setSpacing(6);
    strip->addWidget(
        icons::label(QStringLiteral("qr_code"), 16, &ColourRoles::mutedTextSecondary, footer));
    auto* code = ui::label(model.code(), footer, 12, 500, {}, QStringLiteral("qrCodeLabel"));
    styling::setStyleSheet(code, [=] {
        return QStringLiteral("color: %1;").arg(styling::theme().colours.mutedTextSecondary.name());
    });
    // A code reads left to right in every language.
    code->setLayoutDirection(Qt::LeftToRight);
    strip->addWidget(code, 1);
    auto* view =
        new QPushButton(icons::icon(QStringLiteral("visibility"), &ColourRoles::accent, 18),
                        l10n->viewQr(), footer);
    view->setObjectName(QStringLiteral("viewQrButton"));
    view->setFlat(true);
    view->setCursor(Qt::PointingHandCursor);
    view->setFont(AppTheme::font(13, 600));
    styling::setStyleSheet(view, [=] {
        return QStringLiteral("QPushButton { color: %1; border: none; padding: 6px 10px; }")
            .arg(styling::theme().colours.accent.name());
    });
    connect(view, &QPushButton::clicked, this, [this, record] { _openDetail(record); });
    strip->addWidget(view);
    outer->addWidget(footer);
    return card;
}

// Opens the sheet with a copy of the categories as last read. Both callbacks hold the guarded
// pointer, because the sheet may call them after the screen is gone. The second reads _qrCodes at
// the time of the call, so after a reload it gives the new list; without a screen it gives a null
// Json.
void QrCodesScreen::_showForm(std::optional<Json> record) {
    QPointer<QrCodesScreen> self(this);
    auto* form = new QrCodeForm(
        std::move(record), _categories, [self] { return reloadQrCodes(self); },
        [self] { return self ? self->_qrCodes : Json(); });
    BottomSheetOptions options;
    options.fitContent = true;
    options.maxSize = 0.9;
    BottomSheet::show(this, form, options);
}

// Asks, deletes, then reads the list again instead of taking the card out itself. The screen is
// tested after each of the three waits: the question, the request and the reload.
QCoro::Task<void> QrCodesScreen::_delete(qint64 id) {
    QPointer<QrCodesScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QString title = l10n->delete_();
    const QString message = l10n->deleteQrConfirm();
    const QString cancel = l10n->cancel();
    const bool confirmed = co_await showConfirmDialog(this, title, message, title, cancel, true);
    if (!self || !confirmed) co_return;
    const std::shared_ptr<ApiClient> api = self->_apiClient;
    const QString path = QrCodeModel::path(id);
    const ChangeOutcome outcome = co_await api->delete_(path);
    if (!self) co_return;
    // Gone already: the list shows that.
    const save_outcome::AfterChange next =
        save_outcome::afterChange(outcome, [&self](const QString& words) {
            showErrorSnackBar(self, AppLocalizations::of(self)->errorWithMessage(words));
        });
    // The failure was told and the list is left as it was. Every other outcome reads it again.
    if (next == save_outcome::AfterChange::stay) co_return;
    const bool read = co_await self->_load();
    // When the outcome is uncertain the user is told after the reload, and the message is given
    // whether the list could be read, since only a fresh list shows if the menu is still there.
    if (self && next == save_outcome::AfterChange::reloadAndTell)
        save_outcome::showUncertain(self, save_outcome::reloaded(read));
}

void QrCodesScreen::_openDetail(const Json& record) {
    // The detail page gets its own copies of the record, logo and name, so a later reload here
    // does not change a page that is open. Its parent is this screen's parent, which makes it a
    // sibling and not a child.
    pushSettingsPage(new QrDetailScreen(record, _restaurantLogo, _restaurantName, parentWidget()));
}

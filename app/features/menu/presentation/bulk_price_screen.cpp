/*
 * Lets the user choose a category and a rate, and sends them as one bulk price change. The slider
 * and the quick buttons both go through setPercentage(), which stores the rate and has _redraw()
 * show it; the category box writes _selectedCategoryId, where no value means all categories.
 * _applyChanges() asks for confirmation, sends the change, and then closes the page, leaves it as
 * it is or runs _loadCategories() again. Both coroutines hold the page through a QPointer and
 * check it after a wait before touching a member.
 */
#include "features/menu/presentation/bulk_price_screen.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "core/di/injection.h"
#include "core/json/answer_list.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "features/menu/domain/menu_changes.h"
#include "features/menu/domain/menu_rules.h"
#include "features/menu/presentation/menu_widgets.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/busy_button.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

// The slider moves in steps of 5 from -50 to 100: its positions are the steps.
constexpr int kStep = 5;
// Each is a multiple of kStep within the slider's range, so a quick rate always has an exact
// slider position.
constexpr int kQuickValues[] = {-20, -10, 5, 10, 20, 50};

}  // namespace

// Builds the widgets from top to bottom. The translated texts are left empty here and filled by
// retranslate(); the colours that depend on the rate come from _redraw().
BulkPriceScreen::BulkPriceScreen(QWidget* parent) : SettingsPage(parent) {
    setObjectName(QStringLiteral("bulkPriceScreen"));
    _apiClient = getIt.get<ApiClient>();
    states().loadingPage->setObjectName(QStringLiteral("bulkPriceLoading"));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("bulkPriceContent"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    // As wide as the settings pages' content on a wide window.
    QWidget* holder = ui::widthHolder(content, kSettingsPageWidth, QMargins(16, 16, 16, 16));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* infoBox = new QFrame(holder);
    infoBox->setObjectName(QStringLiteral("infoBox"));
    infoBox->setAttribute(Qt::WA_StyledBackground);
    // The colours are read inside the function, not captured, so each time it runs it takes the
    // theme's colours of that moment.
    styling::setStyleSheet(infoBox, [=] {
        return QStringLiteral(
                   "QFrame#infoBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(AppTheme::colours().infoTint.name(), AppTheme::colours().infoBorder.name());
    });
    auto* infoRow = new QHBoxLayout(infoBox);
    infoRow->setContentsMargins(12, 12, 12, 12);
    infoRow->setSpacing(10);
    infoRow->addWidget(icons::label(QStringLiteral("info"), 22, &ColourRoles::infoDark, infoBox), 0,
                       Qt::AlignTop);
    m_info = new PlainLabel(infoBox);
    m_info->setObjectName(QStringLiteral("infoText"));
    ui::alignToLeadingEdge(m_info);
    m_info->setWordWrap(true);
    m_info->setFont(AppTheme::font(14));
    styling::setStyleSheet(m_info, [=] {
        return QStringLiteral("color: %1; background: transparent;")
            .arg(AppTheme::colours().infoText.name());
    });
    infoRow->addWidget(m_info, 1);
    column->addWidget(infoBox);

    m_categoryHeading =
        ui::label(QString(), holder, 16, 700, {}, QStringLiteral("categoryHeading"));
    column->addWidget(m_categoryHeading);
    m_category = new QComboBox(holder);
    m_category->setObjectName(QStringLiteral("categoryCombo"));
    m_category->setFont(AppTheme::font(14));
    ui::labelFor(m_categoryHeading, m_category);
    connect(m_category, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The "all categories" entry carries no data, so its QVariant is invalid and the choice
        // becomes empty. The same happens for index -1, when nothing is selected.
        const QVariant id = m_category->itemData(index);
        _selectedCategoryId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    column->addWidget(m_category);

    m_rateHeading = ui::label(QString(), holder, 16, 700, {}, QStringLiteral("rateHeading"));
    column->addWidget(m_rateHeading);
    m_rateBox = new QFrame(holder);
    m_rateBox->setObjectName(QStringLiteral("rateBox"));
    m_rateBox->setAttribute(Qt::WA_StyledBackground);
    auto* rateColumn = new QVBoxLayout(m_rateBox);
    rateColumn->setContentsMargins(16, 16, 16, 16);
    rateColumn->setSpacing(6);
    m_rateText = new QLabel(m_rateBox);
    m_rateText->setObjectName(QStringLiteral("rateText"));
    m_rateText->setAlignment(Qt::AlignCenter);
    m_rateText->setFont(AppTheme::font(40, 700));
    // "+%10" reads the same way in every language.
    m_rateText->setLayoutDirection(Qt::LeftToRight);
    rateColumn->addWidget(m_rateText);
    m_rateKind = new QLabel(m_rateBox);
    m_rateKind->setObjectName(QStringLiteral("rateKindText"));
    m_rateKind->setAlignment(Qt::AlignCenter);
    m_rateKind->setFont(AppTheme::font(15, 600));
    rateColumn->addWidget(m_rateKind);
    m_slider = new QSlider(Qt::Horizontal, m_rateBox);
    m_slider->setObjectName(QStringLiteral("rateSlider"));
    ui::setSpokenName(m_slider, &AppLocalizations::priceChangeRate);
    // It says the rate it sets, as the box above shows it, not its step.
    ui::setValueText(m_slider, kStep,
                     [](int percentage) { return menurules::bulkRateText(percentage); });
    // Positions run from -10 to 20; position 3 stands for 15 percent.
    m_slider->setRange(-50 / kStep, 100 / kStep);
    m_slider->setPageStep(1);
    // Set before valueChanged is connected: setPercentage() leads to _redraw(), which uses
    // m_sliderLabel, and that label is only created further down.
    m_slider->setValue(int(_percentage) / kStep);
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int position) { setPercentage(position * kStep); });
    rateColumn->addWidget(m_slider);
    m_sliderLabel = new QLabel(m_rateBox);
    m_sliderLabel->setObjectName(QStringLiteral("sliderValueLabel"));
    m_sliderLabel->setAlignment(Qt::AlignCenter);
    m_sliderLabel->setFont(AppTheme::font(13, 600));
    // "-20%" keeps its sign in front in a right-to-left screen.
    m_sliderLabel->setLayoutDirection(Qt::LeftToRight);
    rateColumn->addWidget(m_sliderLabel);
    column->addWidget(m_rateBox);

    auto* quick = new QHBoxLayout;
    quick->setSpacing(8);
    // _quickButton() also adds each button to m_quickButtons, where _redraw() finds them to mark
    // the chosen one.
    for (int value : kQuickValues) quick->addWidget(_quickButton(value));
    column->addLayout(quick);

    column->addSpacing(8);
    m_apply = new BusyButton(QString(), holder);
    m_apply->setObjectName(QStringLiteral("updatePricesButton"));
    m_apply->setMinimumHeight(52);
    m_apply->setFont(AppTheme::font(16, 600));
    styling::setStyleSheet(m_apply, [=] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: none;"
                   " border-radius: 12px; padding: 12px 16px; }")
            .arg(AppTheme::colours().accent.name())
            .arg(AppTheme::colours().onColour.name());
    });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // _isSaving is set from the confirmed question until the outcome is known. A tap in that
        // time is dropped, since a second request would change the prices on top of the first.
        if (!_isSaving) _applyChanges();
    });
    column->addWidget(m_apply);
    column->addStretch(1);
    scroll->setWidget(content);
    // The returned page is kept because _loadCategories() hands it to showContent() once the
    // categories are in.
    m_content = addContent(scroll);
    // Comes last: load(), retranslate() and _redraw() use the widgets without checking them, so
    // all must exist by now.
    start();
}

QCoro::Task<void> BulkPriceScreen::load() {
    return _loadCategories();
}

// Sets the texts again in the current language. The category names are left alone, as they come
// from the backend; only the first entry of the box is the app's own text.
void BulkPriceScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    setTitle(l10n->bulkPriceEdit());
    m_info->setText(l10n->bulkPriceInfo());
    m_categoryHeading->setText(l10n->selectCategoryTitle());
    m_rateHeading->setText(l10n->priceChangeRate());
    m_apply->setText(l10n->updatePrices());
    m_category->setPlaceholderText(l10n->allCategories());
    // The box is empty until the first load has filled it, so there may be no entry 0 yet.
    if (m_category->count() > 0) m_category->setItemText(0, l10n->allCategories());
    // The rate's kind ("Increase", "Discount") is a text too.
    _redraw();
}

QPushButton* BulkPriceScreen::_quickButton(int value) {
    auto* button = new QPushButton(menuwidgets::leftToRight(menurules::bulkRateText(value)), this);
    button->setObjectName(QStringLiteral("quickButton"));
    // _redraw() reads the rate back from this property to tell whether the button is the chosen
    // one.
    button->setProperty("percentage", value);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setFont(AppTheme::font(14, 700));
    button->setLayoutDirection(Qt::LeftToRight);
    connect(button, &QPushButton::clicked, this, [this, value] { setPercentage(value); });
    m_quickButtons.append(button);
    return button;
}

// The one way to change the rate after construction, so the stored value, the slider and the texts
// stay in step.
void BulkPriceScreen::setPercentage(double percentage) {
    _percentage = percentage;
    // Without the block, moving the slider would call this method again with the rounded rate: 12
    // goes to position 2, which would come back as 10 and overwrite the 12.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(int(std::lround(percentage)) / kStep);
    _redraw();
}

// Shows _percentage everywhere on the page: the box, its two texts, the slider with its label, and
// the quick buttons. It changes no rate itself, so it can be run again at any time, as
// retranslate() does.
void BulkPriceScreen::_redraw() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    // Zero counts as an increase, so it shows as "+%0" in the success colour.
    const bool up = _percentage >= 0;
    // The function keeps its own copy of `up`, so it holds the direction of this redraw; each
    // redraw has to set the style sheets anew.
    styling::setStyleSheet(m_rateBox, [=] {
        return QStringLiteral(
                   "QFrame#rateBox { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(rgba((up ? AppTheme::colours().success : AppTheme::colours().danger), 0.10),
                 rgba((up ? AppTheme::colours().success : AppTheme::colours().danger), 0.35));
    });
    m_rateText->setText(menurules::bulkRateText(_percentage));
    styling::setStyleSheet(m_rateText, [=] {
        return QStringLiteral("color: %1; background: transparent;")
            .arg((up ? AppTheme::colours().success : AppTheme::colours().danger).name());
    });
    m_rateKind->setText(up ? l10n->increase() : l10n->discount());
    styling::setStyleSheet(m_rateKind, [=] {
        return QStringLiteral("color: %1; background: transparent;")
            .arg((up ? AppTheme::colours().success : AppTheme::colours().danger).name());
    });
    styling::setStyleSheet(m_slider, [=] {
        return menuwidgets::sliderStyle(up ? AppTheme::colours().success
                                           : AppTheme::colours().danger);
    });
    // Here the percent sign follows the number and a rise has no plus: "-20%" and "10%", where the
    // large text has "%-20" and "+%10".
    m_sliderLabel->setText(QString::number(qint64(std::trunc(_percentage))) + QStringLiteral("%"));
    styling::setStyleSheet(m_sliderLabel, [=] {
        return QStringLiteral("color: %1; background: transparent;")
            .arg((up ? AppTheme::colours().success : AppTheme::colours().danger).name());
    });
    for (QPushButton* button : std::as_const(m_quickButtons)) {
        const int value = button->property("percentage").toInt();
        // The quick values differ from each other, so at most one button is chosen; a slider rate
        // such as 15 chooses none.
        const bool chosen = value == _percentage;
        // The chosen rate reads as chosen, as its fill shows it.
        ui::setChosen(button, chosen);
        button->setProperty("highlighted", chosen);
        // A button is coloured by its own value, not by the current rate: "%-20" keeps the danger
        // colour while an increase is set. Being chosen only switches between a full fill and a
        // light tint.
        styling::setStyleSheet(button, [=] {
            return chosen ? QStringLiteral(
                                "QPushButton { background: %1; color: %2; border: none;"
                                " border-radius: 10px; padding: 8px 12px; }")
                                .arg((value < 0 ? AppTheme::colours().danger
                                                : AppTheme::colours().success)
                                         .name(),
                                     AppTheme::colours().onColour.name())
                          : QStringLiteral(
                                "QPushButton { background: %1; color: %2; border: none;"
                                " border-radius: 10px; padding: 8px 12px; }")
                                .arg(rgba((value < 0 ? AppTheme::colours().danger
                                                     : AppTheme::colours().success),
                                          0.12),
                                     AppTheme::onTintOf((value < 0 ? AppTheme::colours().danger
                                                                   : AppTheme::colours().success),
                                                        160)
                                         .name());
        });
    }
}

// Reads the categories and refills the box, for the first load as well as after a change whose
// outcome calls for fresh data. The rate is not touched.
QCoro::Task<void> BulkPriceScreen::_loadCategories() {
    QPointer<BulkPriceScreen> self(this);
    // A copy of the pointer keeps the client alive during the wait, even if the page and its
    // member are gone.
    const std::shared_ptr<ApiClient> api = _apiClient;
    _isLoading = true;
    states().showLoading();
    Json categories = Json::array();
    QString failure;
    try {
        const ApiResponse answer = co_await api->get(QStringLiteral("/categories"));
        categories = json::listFrom(answer.data, "categories");
    } catch (...) {
        failure = describeFailure(std::current_exception());
    }
    // The page may have been closed during the wait; from here on members are reached only through
    // `self`.
    if (!self) co_return;
    const AppLocalizations* l10n = AppLocalizations::of(self);
    if (!failure.isEmpty()) {
        // "All categories" alone would read as a menu without categories, and the change
        // would reach every product: the failure stays with a retry instead.
        self->_isLoading = false;
        self->states().showError(l10n->errorWithMessage(failure));
        co_return;
    }
    self->_categories = std::move(categories);
    {
        // clear() and addItem() change the current index. Unblocked, the handler would empty or
        // replace _selectedCategoryId before the lookup below could find the earlier choice again.
        const QSignalBlocker block(self->m_category);
        self->m_category->clear();
        self->m_category->addItem(l10n->allCategories());
        for (const Json& category : self->_categories) {
            const std::optional<qint64> id = json::integer(category, "id");
            // A category without an id is left out: its entry would have no data, and choosing it
            // would read as all categories.
            if (id)
                self->m_category->addItem(json::string(category, "name").value_or(QString()),
                                          QVariant(*id));
        }
        // A category chosen before a reload stays chosen while it is there: the change the
        // user checks before sending again is the one that was sent.
        const int kept = self->_selectedCategoryId
                             ? self->m_category->findData(QVariant(*self->_selectedCategoryId))
                             : -1;
        // findData() gives -1 for a category that is gone, and entry 0 has no data to match, so a
        // real find is 1 or higher. Everything else falls back to "all categories".
        self->m_category->setCurrentIndex(kept > 0 ? kept : 0);
        // The signals are still blocked, so the handler does not clear the choice; without this
        // line the box would show all categories while the old id was sent.
        if (kept <= 0) self->_selectedCategoryId.reset();
    }
    self->_isLoading = false;
    self->showContent(self->m_content);
}

// Confirms, sends and reports one price change. The two waits, for the answer to the question and
// for the backend, are where the page can disappear.
QCoro::Task<void> BulkPriceScreen::_applyChanges() {
    QPointer<BulkPriceScreen> self(this);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // A rate of zero would change nothing, so the user gets a hint and no question.
    if (_percentage == 0) {
        SnackBar bar;
        bar.text = l10n->selectRate();
        showSnackBar(this, bar);
        co_return;
    }
    const QString rate = menurules::bulkRateText(_percentage);
    // Copied before the question, so the category it names is the one sent, whatever the box holds
    // by then.
    const std::optional<qint64> categoryId = _selectedCategoryId;
    // Every text is made before the wait, the question's conditional out of the co_await
    // (docs/architecture.md, "A temporary in a co_await expression").
    const QString question =
        categoryId ? l10n->bulkPriceConfirmCategory(rate) : l10n->bulkPriceConfirmAll(rate);
    const QString title = l10n->confirm();
    const QString approve = l10n->approve();
    const QString cancel = l10n->cancel();
    const bool yes = co_await showConfirmDialog(this, title, question, approve, cancel);
    // `self` is tested first, as the page can go while the dialog is open. A cancelled question
    // ends here with nothing sent and the choices kept.
    if (!self || !yes) co_return;

    self->_isSaving = true;
    self->m_apply->setBusy(true);
    const std::shared_ptr<ApiClient> api = self->_apiClient;
    QCoro::Task<ChangeOutcome> sending =
        menuchanges::changePrices(api, double(self->_percentage), categoryId);
    const ChangeOutcome outcome = co_await std::move(sending);
    if (!self) co_return;
    self->_isSaving = false;
    self->m_apply->setBusy(false);
    // Looked up again rather than reusing `l10n`, because the language may have changed during the
    // waits.
    const AppLocalizations* now = AppLocalizations::of(self);
    // The handlers below are plain functions and cannot wait for a reload themselves, so they only
    // report what comes next and the coroutine does it afterwards.
    enum class Next { close, stay, reload };
    const Next next = outcome.match(
        [&](const ApiResponse& done) {
            showSuccessSnackBar(
                self, menuchanges::priceChangeAnswer(done.data, now->pricesUpdated()).message);
            return Next::close;
        },
        [&](const auto& refusal) {
            showErrorSnackBar(self, now->errorWithMessage(refusal.description()));
            // When the refusal says the record has moved on, the categories on the page are out of
            // date and are read again. Otherwise the page stays as it is, and the user can correct
            // the choice or try again.
            return refusal.recordMovedOn() ? Next::reload : Next::stay;
        },
        [&](const auto&) {
            // The prices may have changed: a second change on top of them would raise them
            // twice, so nothing is sent again, and the page stays for the user to check the
            // products first. The categories it offers are read again.
            save_outcome::showUncertain(self, save_outcome::Shown::form);
            return Next::reload;
        });
    // A receiver may delete the page on this signal. `next` is a local, so the check that follows
    // does not touch the page in that case.
    if (next == Next::close) Q_EMIT self->closeRequested();
    if (next == Next::reload) co_await self->_loadCategories();
}

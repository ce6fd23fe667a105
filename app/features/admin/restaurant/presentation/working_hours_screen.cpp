/*
 * Lets an administrator see and change the opening hours of each weekday and whether the
 * restaurant follows its own hours or the default schedule. _hours is the single copy of the
 * state: load() resets it to defaults and fills it from GET /restaurant, the controls write into
 * it, and _save() sends it whole with PUT to the same path. _updateDays() carries the state back
 * to the widgets after each change. Day index i joins _hours.days, m_days, dayKeys() and
 * _getDays(), so the four must keep the same order. The form exists only after a successful read,
 * and saving is enabled only then.
 */
#include "features/admin/restaurant/presentation/working_hours_screen.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "features/admin/restaurant/presentation/time_picker_dialog.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/switch.h"
#include "ui/widgets.h"

using namespace ui;
using workinghours::DayHours;

namespace {

// Text, fill and border come from one colour, the last two at 8% and 35% strength, so a button
// that cannot be pressed turns grey as a whole.
QString timeButtonStyle(bool active) {
    const QColor color = active ? AppTheme::colours().accent : AppTheme::colours().mutedText;
    return QStringLiteral(
               "QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 8px;"
               " padding: 6px 12px; }")
        .arg(color.name(), rgba(color, 0.08), rgba(color, 0.35));
}

}  // namespace

WorkingHoursScreen::WorkingHoursScreen(QWidget* parent) : SettingsPage(parent) {
    setObjectName(QStringLiteral("workingHoursScreen"));
    // The client is held as a shared pointer, so a request under way can keep its own reference
    // when the page goes away.
    _apiClient = getIt.get<ApiClient>();
    // The bar's save action: its text, or a small progress circle while the save runs.
    m_saveAction = new QStackedWidget(appBar());
    m_saveButton = new QPushButton(m_saveAction);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setFlat(true);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setFont(AppTheme::font(15, 700));
    // Faded while there is nothing to save: before the hours are read, or after a failed
    // first load.
    styling::setStyleSheet(m_saveButton, [=] {
        return QStringLiteral(
                   "QPushButton { color: %1; border: none; padding: 8px 12px; }"
                   " QPushButton:disabled { color: %2; }")
            .arg(AppTheme::colours().accent.name(), rgba(AppTheme::colours().accent, 0.38));
    });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { _save(); });
    // The order of the two pages matters: the button is index 0 and the progress circle index 1,
    // the numbers _setSaving() switches between.
    m_saveAction->addWidget(m_saveButton);
    auto* savingPage = new QWidget(m_saveAction);
    auto* savingRow = new QHBoxLayout(savingPage);
    savingRow->setContentsMargins(12, 0, 12, 0);
    auto* saving = new ProgressCircle(savingPage, 20);
    saving->setObjectName(QStringLiteral("savingIndicator"));
    savingRow->addWidget(saving, 0, Qt::AlignCenter);
    m_saveAction->addWidget(savingPage);
    m_saveAction->setEnabled(false);  // nothing to save before the hours are read
    appBar()->actionsLayout()->addWidget(m_saveAction);
    // load() uses m_saveAction and retranslate() uses m_saveButton, so both must exist before
    // either can run.
    start();
}

WorkingHoursScreen::~WorkingHoursScreen() = default;

// The defaults are put back before every read, so values left from an earlier load or from unsaved
// edits do not mix with the new answer.
QCoro::Task<void> WorkingHoursScreen::load() {
    _initDefaultHours();
    return _load();
}

// Runs both before and after the form exists. _buildForm() calls it too, because it makes its
// labels with empty texts and leaves the wording to this method.
void WorkingHoursScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    appBar()->setTitle(l10n->workingHours());
    ui::setActionText(backButton(), l10n->cancel());
    m_saveButton->setText(l10n->save());
    // The labels below are made together with the form; until the first successful load there is
    // only the bar to translate.
    if (!m_form) return;
    m_info->setText(l10n->defaultHoursInfo());
    m_customLabel->setText(l10n->customHoursPerDay());
    const QStringList names = _getDays();
    for (int i = 0; i < m_days.size(); ++i) {
        m_days[i].name->setText(names.value(i));
        ui::setRowName(m_days[i].card, names.value(i));
        m_days[i].closedBoxLabel->setText(l10n->closedLabel());
        m_days[i].closedLabel->setText(l10n->closedLabel());
    }
    // The time buttons' names are in the language too.
    if (!m_days.isEmpty()) _updateDays();
}

// Monday comes first, and callers take a name by its position: index 2 is Wednesday here and must
// be Wednesday in _hours.days as well.
QStringList WorkingHoursScreen::_getDays() const {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    return {l10n->monday(), l10n->tuesday(),  l10n->wednesday(), l10n->thursday(),
            l10n->friday(), l10n->saturday(), l10n->sunday()};
}

void WorkingHoursScreen::_initDefaultHours() {
    _hours = workinghours::WorkingHoursSettings();
}

// Reads the stored hours into _hours and builds the form from them. An empty failure text marks
// success; on failure no form is built and the save action stays disabled.
QCoro::Task<void> WorkingHoursScreen::_load() {
    // The page can be deleted while the request is awaited. This guarded pointer then turns null,
    // and it is checked before any member is used again.
    QPointer<WorkingHoursScreen> self(this);
    _loading = true;
    m_saveAction->setEnabled(false);
    states().showLoading();
    // A local reference keeps the client alive for the whole request, even if the page and its own
    // reference are gone.
    const std::shared_ptr<ApiClient> api = _apiClient;
    QString failure;
    try {
        const ApiResponse answer = co_await api->get(QStringLiteral("/restaurant"));
        if (!self) co_return;
        workinghours::readInto(answer.data, self->_hours);
    } catch (...) {
        failure = describeFailure(std::current_exception());
    }
    // Needed a second time: a request that throws skips the check inside the try block, and the
    // page may be gone in that case as well.
    if (!self) co_return;
    _loading = false;
    if (!failure.isEmpty()) {
        // Only hours that were read in full are offered for saving, so a save never writes
        // the defaults over stored hours it could not read.
        const QString text = AppLocalizations::of(this)->errorWithMessage(failure);
        showErrorSnackBar(this, text);
        states().showError(text);
        co_return;
    }
    // The form is ready before saving is enabled, so what can be saved is also what is on the
    // screen.
    _buildForm();
    m_saveAction->setEnabled(true);
}

// Builds the whole form anew from _hours after each successful read. Widgets are created without
// texts or day states; retranslate() and _updateDays() fill them in at the end.
void WorkingHoursScreen::_buildForm() {
    // After a repeated load the old form goes first. m_days must be emptied with it: its entries
    // point to widgets about to be deleted, and new cards appended behind them would no longer
    // share their index with _hours.days.
    if (m_form) {
        states().body->removeWidget(m_form);
        m_form->deleteLater();
        m_days.clear();
    }
    ui::ScrollColumn scroll = ui::scrollColumn(QStringLiteral("workingHoursList"));
    m_form = scroll.area;
    QWidget* holder = scroll.holder;

    auto* info = new QFrame(holder);
    // The style below selects by this name. A QLabel is a QFrame too, so a plain QFrame rule would
    // also draw the border around the labels inside the box.
    info->setObjectName(QStringLiteral("defaultHoursInfoBox"));
    info->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(info, [=] {
        return QStringLiteral(
                   "QFrame#defaultHoursInfoBox { background: %1; border: 1px solid %2;"
                   " border-radius: 12px; }")
            .arg(rgba(AppTheme::colours().warning, 0.10), rgba(AppTheme::colours().warning, 0.35));
    });
    auto* infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(16, 12, 16, 12);
    infoRow->setSpacing(12);
    infoRow->addWidget(
        icons::label(QStringLiteral("info_outline"), 22, &ColourRoles::warning, info));
    m_info = ui::label(QString(), info, 14, 500, {}, QStringLiteral("defaultHoursInfoLabel"));
    m_info->setWordWrap(true);
    styling::setStyleSheet(m_info, [=] {
        return QStringLiteral("color: %1; background: transparent; border: none;")
            .arg(AppTheme::onTintOf(AppTheme::colours().warning, 150).name());
    });
    infoRow->addWidget(m_info, 1);
    scroll.column->addWidget(info);

    auto* customCard = new Card(holder, 1);
    customCard->setObjectName(QStringLiteral("customHoursCard"));
    auto* customRow = new QHBoxLayout(customCard);
    customRow->setContentsMargins(16, 12, 16, 12);
    customRow->setSpacing(12);
    customRow->addWidget(
        icons::label(QStringLiteral("tune"), 24, &ColourRoles::accent, customCard));
    m_customLabel =
        ui::label(QString(), customCard, 15, 600, {}, QStringLiteral("customHoursLabel"));
    m_customLabel->setWordWrap(true);
    customRow->addWidget(m_customLabel, 1);
    m_customSwitch = new ToggleSwitch(customCard);
    m_customSwitch->setObjectName(QStringLiteral("customSwitch"));
    ui::labelFor(m_customLabel, m_customSwitch);
    m_customSwitch->setOnColor(&ColourRoles::accent);
    // Set before the signal is connected, so showing the stored value does not run the handler as
    // if the user had switched it.
    m_customSwitch->setChecked(_hours.custom);
    // Switching changes only the flag. The times of each day stay in _hours, so switching off and
    // on again brings them back.
    connect(m_customSwitch, &ToggleSwitch::switched, this, [this](bool on) {
        _hours.custom = on;
        _updateDays();
    });
    customRow->addWidget(m_customSwitch);
    scroll.column->addWidget(customCard);

    // One card per day key. The loop index is what the handlers capture, and since m_days was
    // empty it is also the card's place in that list.
    for (int i = 0; i < workinghours::dayKeys().size(); ++i) {
        DayCard day;
        day.card = new Card(holder, 1);
        day.card->setObjectName(QStringLiteral("dayCard"));
        day.card->setProperty("day", workinghours::dayKeys().at(i));
        // Its controls say their day (set again with the language).
        ui::setRowName(day.card, _getDays().value(i));
        auto* row = new QHBoxLayout(day.card);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(12);
        auto* left = new QVBoxLayout;
        left->setSpacing(4);
        day.name = ui::label(QString(), day.card, 15, 600, {}, QStringLiteral("dayNameLabel"));
        left->addWidget(day.name);
        auto* closedRow = new QHBoxLayout;
        closedRow->setSpacing(6);
        day.closedBox = new QCheckBox(day.card);
        day.closedBox->setObjectName(QStringLiteral("closedCheckBox"));
        day.closedBox->setCursor(Qt::PointingHandCursor);
        // The closed state is stored as the text "true" or "false", not as a bool, and isClosed()
        // is what reads it. The refresh then swaps the times for the closed label, or back.
        connect(day.closedBox, &QCheckBox::toggled, this, [this, i](bool closed) {
            _hours.days[i].closed = closed ? QStringLiteral("true") : QStringLiteral("false");
            _updateDays();
        });
        closedRow->addWidget(day.closedBox);
        day.closedBoxLabel =
            ui::label(QString(), day.card, 13, 500, {}, QStringLiteral("closedBoxLabel"));
        // The tick box is named by the text beside it ("Kapalı — Pazartesi").
        day.closedBoxLabel->setBuddy(day.closedBox);
        closedRow->addWidget(day.closedBoxLabel);
        closedRow->addStretch(1);
        left->addLayout(closedRow);
        row->addLayout(left, 1);

        day.closedLabel =
            ui::label(QString(), day.card, 15, 700, {}, QStringLiteral("closedLabel"));
        styling::setStyleSheet(day.closedLabel, [=] {
            return QStringLiteral("color: %1;").arg(AppTheme::colours().dangerClosed.name());
        });
        // The closed label and the times share the end of the row; _updateDays() shows exactly one
        // of them.
        row->addWidget(day.closedLabel);
        // Opening before closing, left to right, in every language.
        day.times = new QWidget(day.card);
        day.times->setObjectName(QStringLiteral("dayTimes"));
        day.times->setLayoutDirection(Qt::LeftToRight);
        auto* times = new QHBoxLayout(day.times);
        times->setContentsMargins(0, 0, 0, 0);
        times->setSpacing(8);
        day.open = _buildTimeButton(i, QStringLiteral("open"), day.times);
        times->addWidget(day.open);
        auto* dash = new QLabel(QStringLiteral("-"), day.times);
        dash->setFont(AppTheme::font(16, 700));
        times->addWidget(dash);
        day.close = _buildTimeButton(i, QStringLiteral("close"), day.times);
        times->addWidget(day.close);
        row->addWidget(day.times);
        scroll.column->addWidget(day.card);
        m_days.append(day);
    }
    // The stretch takes the spare height, so the cards stay together at the top instead of
    // spreading out.
    scroll.column->addStretch(1);

    addContent(m_form);
    showContent(m_form);
    retranslate();
    _updateDays();
}

// The word in which, "open" or "close", chooses the time that _pickTime() edits and also forms the
// object name, as in "openTimeButton". The button has no text until _updateDays() sets it.
QPushButton* WorkingHoursScreen::_buildTimeButton(int day, const QString& which, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(which + QStringLiteral("TimeButton"));
    button->setFont(AppTheme::font(15, 600));
    button->setMinimumWidth(72);
    // The handler keeps the day's index and the word, not the time itself, so each click starts
    // from the time held in _hours at that moment.
    connect(button, &QPushButton::clicked, this, [this, day, which] {
        // While the default schedule applies the times are only shown.
        if (_hours.custom) _pickTime(day, which);
    });
    return button;
}

// Brings every day card and the switch in line with _hours, and never writes to _hours itself.
// Whatever changes the hours calls this afterwards; it can be repeated at will, since it sets each
// property outright.
void WorkingHoursScreen::_updateDays() {
    const bool custom = _hours.custom;
    for (int i = 0; i < m_days.size(); ++i) {
        const DayCard& card = m_days[i];
        const DayHours& day = _hours.days[i];
        const bool closed = day.isClosed();
        // The style keeps a copy of closed from this call, so a change of state needs a new call.
        // The empty style for an open day removes the red border left from when it was closed.
        styling::setStyleSheet(card.card, [=] {
            return closed ? QStringLiteral("QFrame#dayCard { border: 1px solid %1; }")
                                .arg(rgba(AppTheme::colours().dangerClosed, 0.35))
                          : QString();
        });
        styling::setStyleSheet(card.name, [=] {
            return closed ? QStringLiteral("color: %1;").arg(AppTheme::colours().mutedText.name())
                          : QString();
        });
        // Under the default schedule the tick box is hidden, but the closed label further down
        // still shows which days are closed.
        card.closedBox->setVisible(custom);
        card.closedBoxLabel->setVisible(custom);
        {
            // Without the blocker, setChecked() would emit toggled when the value changes. For a
            // stored closed day, whose new box starts unticked, the handler would write to _hours
            // and call this method again from within its own loop.
            const QSignalBlocker quiet(card.closedBox);
            card.closedBox->setChecked(closed);
        }
        styling::setStyleSheet(card.closedBox, [=] {
            return closed ? QStringLiteral(
                                "QCheckBox::indicator:checked { background: %1; border-color: %1;"
                                " image: url(:/app/check.shape); }")
                                .arg(AppTheme::colours().dangerClosed.name())
                          : QString();
        });
        styling::setStyleSheet(card.closedBoxLabel, [=] {
            return QStringLiteral("color: %1;")
                .arg((closed ? AppTheme::colours().dangerClosed : AppTheme::colours().mutedText)
                         .name());
        });
        card.closedLabel->setVisible(closed);
        card.times->setVisible(!closed);
        const AppLocalizations* l10n = AppLocalizations::of(this);
        for (QPushButton* button : {card.open, card.close}) {
            button->setText(button == card.open ? day.open : day.close);
            // What the time is, then the time; the row adds the day.
            button->setAccessibleName(
                (button == card.open ? l10n->openingTime() : l10n->closingTime()) +
                QStringLiteral(" ") + button->text());
            styling::setStyleSheet(button, [custom] { return timeButtonStyle(custom); });
            button->setCursor(custom ? Qt::PointingHandCursor : Qt::ArrowCursor);
            // While the default schedule applies the times are only shown: no Tab stop.
            button->setEnabled(custom);
        }
    }
    if (m_customSwitch) {
        // Blocked for the same reason as the tick boxes: the switch's handler calls this method.
        const QSignalBlocker quiet(m_customSwitch);
        m_customSwitch->setChecked(custom);
    }
}

// Lets the user change one end of one day's hours. The word is taken by value because the method
// waits for the dialog: a reference to the button handler's copy could dangle if the form were
// rebuilt meanwhile.
QCoro::Task<void> WorkingHoursScreen::_pickTime(int day, QString which) {
    QPointer<WorkingHoursScreen> self(this);
    const QString stored =
        which == QLatin1String("open") ? _hours.days[day].open : _hours.days[day].close;
    const auto time = workinghours::parseTime(stored);
    if (!time) co_return;  // a stored time the picker cannot open
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // For Monday's opening time this gives the opening label, a dash and "Monday", which tells a
    // screen reader which of the many times is being set.
    const QString what =
        (which == QLatin1String("open") ? l10n->openingTime() : l10n->closingTime()) +
        QStringLiteral(" — ") + _getDays().value(day);
    const auto picked = co_await pickTime24(this, time->first, time->second, what);
    // Cancelling gives no value and leaves the stored time as it was.
    if (!self || !picked) co_return;
    const QString text = workinghours::timeText(picked->first, picked->second);
    if (which == QLatin1String("open"))
        _hours.days[day].open = text;
    else
        _hours.days[day].close = text;
    // The button takes its new text from _hours here. Nothing is sent until the user saves.
    _updateDays();
}

// The flag and the visible page change together: while _saving is true the circle stands in the
// button's place.
void WorkingHoursScreen::_setSaving(bool saving) {
    _saving = saving;
    m_saveAction->setCurrentIndex(saving ? 1 : 0);
}

// Sends all the hours in one request. Success closes the page; a refusal or an unclear answer
// leaves it open with the hours still set, ready for another try.
QCoro::Task<void> WorkingHoursScreen::_save() {
    // A second save must not start beside a running one, and during a load _hours may hold only
    // the defaults.
    if (_saving || _loading) co_return;
    QPointer<WorkingHoursScreen> self(this);
    _setSaving(true);
    const std::shared_ptr<ApiClient> api = _apiClient;
    // Built before the wait, so the request carries the hours as they stood when save was pressed.
    const Json body = _hours.toRequestBody();
    const QString path = QStringLiteral("/restaurant");
    const ChangeOutcome outcome = co_await api->put(path, body);
    if (!self) co_return;
    _setSaving(false);
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // The three handlers stand for saved, refused and unknown, in that order; only the first gives
    // true.
    const bool done =
        outcome.match([](const ApiResponse&) { return true; },
                      [&](const auto& refusal) {
                          showErrorSnackBar(this, l10n->errorWithMessage(refusal.description()));
                          return false;
                      },
                      [&](const auto&) {
                          // The hours may have been saved. The page keeps the hours as set: saving
                          // them again puts the same hours, and makes nothing twice.
                          save_outcome::showUncertain(this, save_outcome::Shown::form);
                          return false;
                      });
    if (!done) co_return;
    showSuccessSnackBar(this, l10n->workingHoursSaved());
    // Comes last because whoever receives it may close the page; nothing after it relies on the
    // page still being there.
    Q_EMIT closeRequested();
}

#include "features/admin/restaurant/presentation/time_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/styling.h"

namespace {

// A spin box that writes its number with a leading zero.
class TwoDigitSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QString textFromValue(int value) const override {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    }
};

}  // namespace

QCoro::Task<std::optional<std::pair<int, int>>> pickTime24(QWidget* context, int hour, int minute,
                                                           QString what) {
    const AppLocalizations* l10n = AppLocalizations::of(context);
    auto* dialog = new AppDialog(context);
    dialog->setObjectName(QStringLiteral("timePickerDialog"));
    // It shows no title; without a name it would read as its colon.
    dialog->setAccessibleName(what.isEmpty() ? l10n->hour() : what);
    auto* content = new QWidget;
    // Hours before minutes, left to right, in every language.
    content->setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* hourBox = new TwoDigitSpinBox(content);
    auto* minuteBox = new TwoDigitSpinBox(content);
    const struct {
        QSpinBox* box;
        int maximum;
        int value;
        const char* name;
    } parts[] = {{hourBox, 23, hour, "hourSpinBox"}, {minuteBox, 59, minute, "minuteSpinBox"}};
    QList<QVBoxLayout*> columns;
    QList<QWidget*> steps;
    for (const auto& part : parts) {
        part.box->setObjectName(QString::fromLatin1(part.name));
        part.box->setRange(0, part.maximum);
        part.box->setWrapping(true);
        part.box->setValue(part.value);
        part.box->setFont(AppTheme::font(32, 600));
        part.box->setAlignment(Qt::AlignCenter);
        // The style sheet cannot draw the box's own arrows: the buttons above and below
        // step it, as do the arrow keys, typing and the wheel.
        part.box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        styling::setStyleSheet(part.box, [=] {
            return QStringLiteral(
                       "QSpinBox { padding: 4px 8px; border: none; "
                       "border-radius: 8px; background: %2;"
                       " color: %1; }")
                .arg((AppTheme::colours().accentDark).name(),
                     AppTheme::colours().accentPale.name());
        });
        // As tall and wide as two digits of its font, with the padding around them.
        const QFontMetrics metrics(part.box->font());
        part.box->setMinimumSize(qMax(110, metrics.horizontalAdvance(QStringLiteral("00")) + 40),
                                 metrics.height() + 16);
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        const QString base = QString::fromLatin1(part.name).remove(QStringLiteral("SpinBox"));
        const auto stepButton = [&](const char* icon, const QString& name, int step) {
            auto* button = new QToolButton(content);
            button->setObjectName(name);
            button->setIcon(icons::icon(QString::fromLatin1(icon), &ColourRoles::accentDark));
            button->setIconSize(QSize(28, 28));
            button->setAutoRaise(true);
            button->setCursor(Qt::PointingHandCursor);
            // Tab reaches them; a click leaves the keyboard in the box, ready for typing.
            button->setFocusPolicy(Qt::TabFocus);
            button->setMinimumSize(part.box->minimumWidth(), 36);
            QSpinBox* box = part.box;
            QObject::connect(button, &QToolButton::clicked, box, [box, button, step] {
                box->stepBy(step);
                if (button->hasFocus()) return;
                box->setFocus();
                box->selectAll();
            });
            return button;
        };
        QToolButton* up = stepButton("keyboard_arrow_up", base + QStringLiteral("UpButton"), 1);
        QToolButton* down =
            stepButton("keyboard_arrow_down", base + QStringLiteral("DownButton"), -1);
        // A screen reader says the number's name, and each step's action with it.
        const QString what = part.box == hourBox ? l10n->hour() : l10n->minute();
        part.box->setAccessibleName(what);
        ui::setActionText(up, l10n->increaseValue());
        ui::setActionText(down, l10n->decreaseValue());
        up->setAccessibleDescription(what);
        down->setAccessibleDescription(what);
        column->addWidget(up);
        column->addWidget(part.box);
        column->addWidget(down);
        columns.append(column);
        steps << up << down;
    }
    // The hour, then the minute, then their steps: "09 Tab 30 Enter" is 09:30.
    const QList<QWidget*> tabOrder = QList<QWidget*>{hourBox, minuteBox} + steps;
    for (int i = 1; i < tabOrder.size(); ++i) QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    row->addStretch(1);
    row->addLayout(columns[0]);
    auto* colon = new QLabel(QStringLiteral(":"), content);
    colon->setFont(AppTheme::font(32, 600));
    row->addWidget(colon);
    row->addLayout(columns[1]);
    row->addStretch(1);
    dialog->setContent(content);
    dialog->addButton(l10n->cancel(), QVariant(), QStringLiteral("cancelButton"));
    dialog->addButton(l10n->ok(), true, QStringLiteral("okButton"), true);
    hourBox->setFocus();
    hourBox->selectAll();

    QPointer<QSpinBox> hours(hourBox);
    QPointer<QSpinBox> minutes(minuteBox);
    // Read before the dialog's result is handed over, while its fields still exist.
    std::optional<std::pair<int, int>> chosen;
    QObject::connect(dialog, &Overlay::closed, dialog,
                     [&chosen, hours, minutes](const QVariant& result) {
                         if (result.toBool() && hours && minutes)
                             chosen = std::make_pair(hours->value(), minutes->value());
                     });
    co_await dialog->exec();
    co_return chosen;
}

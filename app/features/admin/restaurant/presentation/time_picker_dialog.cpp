#include "features/admin/restaurant/presentation/time_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSpinBox>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/dialog.h"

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

QCoro::Task<std::optional<std::pair<int, int>>> pickTime24(QWidget* context, int hour, int minute) {
    const AppLocalizations* l10n = AppLocalizations::of(context);
    auto* dialog = new AppDialog(context);
    dialog->setObjectName(QStringLiteral("timePickerDialog"));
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
    for (const auto& part : parts) {
        part.box->setObjectName(QString::fromLatin1(part.name));
        part.box->setRange(0, part.maximum);
        part.box->setWrapping(true);
        part.box->setValue(part.value);
        part.box->setFont(AppTheme::font(32, 600));
        part.box->setAlignment(Qt::AlignCenter);
        part.box->setMinimumWidth(110);
        // The styled box cannot draw its step arrows; typing, the arrow keys and the wheel
        // step the value instead.
        part.box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        part.box->setStyleSheet(QStringLiteral(
            "QSpinBox { padding: 8px; border-radius: 8px; background: #EEF2FF; color: #3730A3; }"));
    }
    row->addStretch(1);
    row->addWidget(hourBox);
    auto* colon = new QLabel(QStringLiteral(":"), content);
    colon->setFont(AppTheme::font(32, 600));
    row->addWidget(colon);
    row->addWidget(minuteBox);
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

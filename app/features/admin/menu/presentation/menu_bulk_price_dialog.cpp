/*
 * Builds a modal form for a percentage and a category, suspends until it closes, and returns the
 * choice or nothing. The text field and the slider edit the same number: each handler stores it in
 * one shared choice, updates the other control and then calls a common redraw. The redraw derives
 * colours, labels and the state of the apply button from the field text and the stored number.
 * Handlers are connected only after the controls have their starting values, so filling them in
 * triggers nothing, and one explicit redraw sets the first look.
 */
#include "features/admin/menu/presentation/menu_bulk_price_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "core/theme/app_theme.h"
#include "features/menu/domain/menu_rules.h"
#include "features/menu/presentation/menu_widgets.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/dialog.h"
#include "ui/labels.h"
#include "ui/styling.h"

QCoro::Task<std::optional<BulkPriceChoice>> showBulkPriceDialog(QWidget* context, Json categories) {
    const AppLocalizations* l10n = AppLocalizations::of(context);
    // Shared rather than plain locals: the handlers below hold copies of these pointers, so they
    // and the code after the wait see the same values, and neither depends on the other's
    // lifetime.
    auto choice = std::make_shared<BulkPriceChoice>();
    auto applicable = std::make_shared<bool>(true);

    auto* dialog = new AppDialog(context, l10n->bulkUpdatePriceDialog());
    dialog->setObjectName(QStringLiteral("bulkPriceDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    QLabel* categoryLabel = ui::label(l10n->categoryDropdownLabel(), content, 13, 500,
                                      &ColourRoles::textFieldLabel, QStringLiteral("fieldLabel"));
    column->addWidget(categoryLabel);
    auto* category = new QComboBox(content);
    ui::labelFor(categoryLabel, category);
    category->setObjectName(QStringLiteral("bulkCategoryCombo"));
    category->setFont(AppTheme::font(14));
    // This entry carries no item data, which is how the category handler recognises "all". As the
    // first item added it is also the current one, matching the empty categoryId the choice starts
    // with.
    category->addItem(l10n->allCategories());
    for (const Json& record : categories) {
        const std::optional<qint64> id = json::integer(record, "id");
        // A record without an integer id is left out: its entry would have no data either, and
        // choosing it would apply the change to every product.
        if (id) category->addItem(json::string(record, "name").value_or(QString()), QVariant(*id));
    }
    column->addWidget(category);
    auto* hint = new QLabel(l10n->blankMeansAll(), content);
    hint->setObjectName(QStringLiteral("blankMeansAllText"));
    ui::alignToLeadingEdge(hint);
    hint->setFont(AppTheme::font(12));
    styling::setStyleSheet(hint, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextSubtle.name());
    });
    column->addWidget(hint);
    column->addSpacing(8);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->addStretch(1);
    auto* field = new QLineEdit(menurules::percentText(choice->percentage), content);
    field->setObjectName(QStringLiteral("percentageField"));
    field->setAccessibleName(l10n->priceChangeRate());
    field->setAlignment(Qt::AlignCenter);
    field->setFont(AppTheme::font(28, 700));
    field->setFixedWidth(160);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Keeps a minus sign in front of the digits in a right-to-left screen.
    field->setLayoutDirection(Qt::LeftToRight);
    fieldRow->addWidget(field);
    auto* suffix = new QLabel(QStringLiteral("%"), content);
    suffix->setObjectName(QStringLiteral("percentSuffix"));
    suffix->setFont(AppTheme::font(24, 700));
    fieldRow->addWidget(suffix);
    fieldRow->addStretch(1);
    column->addLayout(fieldRow);

    auto* slider = new QSlider(Qt::Horizontal, content);
    slider->setObjectName(QStringLiteral("percentageSlider"));
    slider->setAccessibleName(l10n->priceChangeRate());
    slider->setRange(-50, 100);
    slider->setSingleStep(1);
    slider->setPageStep(5);
    // The slider holds whole numbers only, so it shows the nearest one while the choice keeps the
    // exact value.
    slider->setValue(int(std::lround(choice->percentage)));
    column->addWidget(slider);
    auto* sliderLabel = new QLabel(content);
    sliderLabel->setObjectName(QStringLiteral("sliderLabel"));
    sliderLabel->setAlignment(Qt::AlignCenter);
    sliderLabel->setFont(AppTheme::font(13, 600));
    // "+10.0%" keeps its sign in front in a right-to-left screen.
    sliderLabel->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(sliderLabel);
    auto* direction = new QLabel(content);
    direction->setObjectName(QStringLiteral("priceDirectionText"));
    direction->setAlignment(Qt::AlignCenter);
    direction->setFont(AppTheme::font(13));
    styling::setStyleSheet(direction, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextSubtle.name());
    });
    column->addWidget(direction);

    dialog->setContent(content);
    dialog->addButton(l10n->cancel(), false, QStringLiteral("cancelButton"));
    QPushButton* apply =
        dialog->addButton(l10n->apply(), true, QStringLiteral("applyButton"), true);

    // Everything that follows the percentage; the field keeps what is being typed. A text
    // that is no percentage from -50 to 100 is marked in the field and cannot be applied,
    // so what is applied is always what the field shows.
    auto redraw = [=] {
        const double percentage = choice->percentage;
        const bool readable = menurules::parsePercentage(field->text()).has_value();
        field->setProperty("invalid", !readable);
        // A negative percentage already uses the danger colour, so unreadable text also gets a
        // thicker dashed line and a filled background to tell the two apart.
        styling::setStyleSheet(field, [=] {
            return QStringLiteral(
                       "QLineEdit { color: %1; border: none; border-bottom: %2 %3 %1;"
                       " background: %4; }")
                .arg((readable ? (percentage >= 0 ? AppTheme::colours().success
                                                  : AppTheme::colours().danger)
                               : AppTheme::colours().danger)
                         .name(),
                     readable ? QStringLiteral("2px") : QStringLiteral("3px"),
                     readable ? QStringLiteral("solid") : QStringLiteral("dashed"),
                     readable ? QStringLiteral("transparent")
                              : AppTheme::colours().dangerFill.name());
        });
        *applicable = readable;
        apply->setEnabled(readable);
        styling::setStyleSheet(suffix, [=] {
            return QStringLiteral("color: %1;")
                .arg((readable ? (percentage >= 0 ? AppTheme::colours().success
                                                  : AppTheme::colours().danger)
                               : AppTheme::colours().danger)
                         .name());
        });
        // From here on only the stored percentage counts, not the text. After 20 is replaced by
        // "abc", the slider and both labels go on showing 20 while the field is marked.
        styling::setStyleSheet(slider, [=] {
            return menuwidgets::sliderStyle(percentage >= 0 ? AppTheme::colours().success
                                                            : AppTheme::colours().danger);
        });
        styling::setStyleSheet(sliderLabel, [=] {
            return QStringLiteral("color: %1;")
                .arg((percentage >= 0 ? AppTheme::colours().success : AppTheme::colours().danger)
                         .name());
        });
        sliderLabel->setText(menurules::percentLabel(percentage));
        // Zero falls on the increase side, here and in the colours.
        direction->setText(percentage >= 0 ? l10n->pricesWillIncrease()
                                           : l10n->pricesWillDecrease());
    };
    // Unreadable text leaves the last good percentage in place. Typing 12.5 stores 12.5 and moves
    // the slider to 13; without the blocker the slider's handler would then store 13 and overwrite
    // what was typed.
    QObject::connect(field, &QLineEdit::textChanged, dialog, [=](const QString& text) {
        if (const std::optional<double> typed = menurules::parsePercentage(text)) {
            choice->percentage = *typed;
            const QSignalBlocker block(slider);
            slider->setValue(int(std::lround(*typed)));
        }
        redraw();
    });
    // Moving the slider replaces whatever the field held, unreadable text included. The new text
    // runs the field's handler, which sets the slider with its signals blocked, so the two do not
    // call each other endlessly.
    QObject::connect(slider, &QSlider::valueChanged, dialog, [=](int value) {
        choice->percentage = value;
        field->setText(menurules::percentText(value));
        redraw();
    });
    QObject::connect(category, &QComboBox::currentIndexChanged, dialog, [=](int index) {
        const QVariant id = category->itemData(index);
        choice->categoryId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
    redraw();

    const QVariant answer = co_await dialog->exec();
    // A cancelled dialog gives no true answer. The flag is checked as well, so a confirmation that
    // did not come through the disabled button still cannot return a percentage the field does not
    // show.
    if (!answer.toBool() || !*applicable) co_return std::nullopt;
    co_return *choice;
}

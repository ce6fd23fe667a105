/*
 * Asks how a guest paid and hands the answer back as a method word. askPaymentMethod fills a
 * dialog with one large button per method, built by _buildPaymentOption, and suspends until the
 * dialog closes. A click closes the dialog with that button's word, which comes back as the result
 * of exec(). A dialog closed without a word becomes an empty optional, so the caller gets a usable
 * method or nothing.
 */
#include "features/admin/orders/presentation/payment_method_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/models/order_model.h"
#include "core/theme/app_theme.h"
#include "features/admin/orders/presentation/order_sheet_kit.h"
#include "l10n/fixed_turkish.h"
#include "ui/buttons.h"
#include "ui/dialog.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"
#include "ui/widgets.h"

using namespace ui;

namespace paymentdialog {

// The button has no text of its own: circle, label and chevron are child widgets in a row laid
// over it. The method word serves for the object name here; the caller connects the click.
QPushButton* _buildPaymentOption(const QString& method, const QString& label, const QString& icon,
                                 ColourRole colour, QWidget* parent) {
    auto* option = new QPushButton(parent);
    // The name is built from the method word: a word "cash" would give "cashPaymentButton".
    option->setObjectName(method + QStringLiteral("PaymentButton"));
    option->setCursor(Qt::PointingHandCursor);
    option->setMinimumHeight(64);
    // The sheet is handed over as a function that looks the colours up when it runs. `colour`
    // points to a member of the colour set, so the copy captured here names a role and not a fixed
    // colour.
    styling::setStyleSheet(option, [=] {
        return QStringLiteral(
                   "QPushButton { background: %1; border: 1px solid %2; border-radius: 12px; }"
                   "QPushButton:hover { background: %3; }")
            .arg(rgba(AppTheme::colours().*colour, 0.06), rgba(AppTheme::colours().*colour, 0.30),
                 rgba(AppTheme::colours().*colour, 0.12));
    });
    auto* row = new QHBoxLayout(option);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(iconCircle(icon, 40, colour, option, 0.15));
    auto* text = ui::label(label, option, 16, 600, {}, QStringLiteral("paymentOptionLabel"));
    // The button's own rule would colour it as a button's text.
    styling::setStyleSheet(text, [=] {
        return QStringLiteral("color: %1; background: transparent;")
            .arg(styling::theme().textPrimary.name());
    });
    row->addWidget(text, 1);
    // The chevron points the way the text runs. The direction is read once, while the button is
    // built.
    const bool rtl = option->layoutDirection() == Qt::RightToLeft;
    row->addWidget(
        icons::label(rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), 22,
                     &ColourRoles::mutedText, option));
    // Done last, when the circle, the label and the chevron are all children of the button.
    ordersheet::passClicksThrough(option);
    return option;
}

QCoro::Task<std::optional<QString>> askPaymentMethod(QWidget* context) {
    auto* dialog = new AppDialog(context);
    dialog->setObjectName(QStringLiteral("paymentMethodDialog"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(
        icons::label(QStringLiteral("payment"), 28, &ColourRoles::accentBill, content));
    // The payment texts are fixed: the cash desk's wording, whatever the interface language.
    title->addWidget(ui::label(FIXED_TURKISH("Ödeme Yöntemi"), content, 20, 600, {},
                               QStringLiteral("paymentDialogTitle")),
                     1);
    column->addLayout(title);
    struct Choice {
        QString method;
        QString label;
        QString icon;
        ColourRole colour;
    };
    const Choice choices[] = {
        {PaymentMethod::cash, QStringLiteral("Nakit"), QStringLiteral("money"),
         &ColourRoles::successCash},
        {PaymentMethod::card, FIXED_TURKISH("Kredi Kartı"), QStringLiteral("credit_card"),
         &ColourRoles::info},
        {PaymentMethod::other, FIXED_TURKISH("Diğer"), QStringLiteral("account_balance_wallet"),
         &ColourRoles::warning},
    };
    for (const Choice& choice : choices) {
        QPushButton* option =
            _buildPaymentOption(choice.method, choice.label, choice.icon, choice.colour, content);
        // The click handler runs long after this pass of the loop, so it gets its own copy of the
        // word.
        const QString method = choice.method;
        QObject::connect(option, &QPushButton::clicked, dialog,
                         [dialog, method] { dialog->close(method); });
        column->addWidget(option);
    }
    dialog->setContent(content);

    const QVariant chosen = co_await dialog->exec();
    // Closing without a choice gives an invalid variant. An empty word is treated alike, so a
    // returned optional that has a value holds a non-empty word.
    if (!chosen.isValid() || chosen.toString().isEmpty()) co_return std::nullopt;
    co_return chosen.toString();
}

}  // namespace paymentdialog

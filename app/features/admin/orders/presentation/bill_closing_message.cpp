#include "features/admin/orders/presentation/bill_closing_message.h"

#include "core/theme/app_theme.h"
#include "features/admin/orders/domain/bill_closing.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"

SnackBar billClosingMessage(const BillClosing& closing, const AppLocalizations* l10n) {
    const ColourRoles& colours = AppTheme::colours();
    SnackBar bar;
    if (closing.alreadyClosed) {
        // Nothing printed here: the receipt is the closing's that was first. Told as a
        // warning: this closing did not close the bill.
        const std::optional<QString>& number = closing.recordedReceiptNo;
        if (closing.closedElsewhere)
            bar.text = number ? l10n->billClosedElsewhereWithReceipt(*number)
                              : l10n->billClosedElsewhereNoReceipt();
        else
            bar.text = number ? l10n->billAlreadyClosedWithReceipt(*number)
                              : l10n->billAlreadyClosedNoReceipt();
        bar.icon = number ? QStringLiteral("receipt") : QStringLiteral("warning");
        // A bill without a recorded receipt may still need one made at the register.
        bar.keepInView = !number;
        bar.kind = MessageKind::warning;
        bar.durationMs = 6000;
    } else if (!closing.printApplied) {
        bar.text = l10n->orderUpdated();
        bar.background = colours.accentBill;
    } else if (closing.printed.success) {
        bar.text =
            FIXED_TURKISH("Fiş kesildi: ") + closing.printed.fiscalReceiptNo.value_or(QString());
        bar.icon = QStringLiteral("receipt");
        bar.background = colours.accentBill;
        bar.durationMs = 3000;
        // The number is read off and written down: it stays until dismissed.
        bar.toCopy = closing.printed.fiscalReceiptNo.has_value();
        if (!closing.numberRecorded && closing.printed.fiscalReceiptNo) {
            // Printed, but the backend does not know the number: said beside it, for longer.
            bar.icon = QStringLiteral("warning");
            bar.subtitle =
                l10n->receiptNumberNotRecorded() + QStringLiteral(": ") + closing.reportFailure;
            bar.durationMs = 6000;
            bar.keepInView = true;
        }
    } else {
        bar.text =
            FIXED_TURKISH("Fiş kesilemedi: ") + closing.printed.errorMessage.value_or(QString());
        bar.icon = QStringLiteral("warning");
        bar.background = colours.dangerReceipt;
        bar.durationMs = 5000;
        // A receipt still to be made at the register is not hidden by the reload behind it.
        bar.keepInView = true;
    }
    return bar;
}

void tellBillClosing(QWidget* host, const BillClosing& closing) {
    const AppLocalizations* l10n = AppLocalizations::of(host);
    if (closing.closed)
        showSnackBar(host, billClosingMessage(closing, l10n));
    else if (closing.billChanged)
        showWarningSnackBar(host, l10n->billChanged(), 8000);
    else if (closing.closeUncertain)
        showErrorSnackBar(host, l10n->orderChangeUncertain(), 8000);
    else
        showErrorSnackBar(host, l10n->error() + QStringLiteral(": ") + closing.closeFailure);
}

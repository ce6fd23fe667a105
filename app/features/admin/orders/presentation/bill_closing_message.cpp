#include "features/admin/orders/presentation/bill_closing_message.h"

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"

namespace {

SnackBar ofKind(MessageKind kind, const QString& text, int durationMs) {
    SnackBar bar;
    bar.kind = kind;
    bar.text = text;
    bar.durationMs = durationMs;
    return bar;
}

SnackBar receiptBar(const QString& number) {
    SnackBar bar;
    bar.text = FIXED_TURKISH("Fiş kesildi: ") + number;
    bar.icon = QStringLiteral("receipt");
    bar.background = AppTheme::colours().accentBill;
    bar.durationMs = 3000;
    return bar;
}

}  // namespace

SnackBar billClosingMessage(const billend::Printed& end, const AppLocalizations*) {
    return receiptBar(end.receiptNo);
}

SnackBar billClosingMessage(const billend::NumberNotRecorded& end, const AppLocalizations* l10n) {
    // Printed, but the backend does not know the number: said beside it, for longer.
    SnackBar bar = receiptBar(end.receiptNo);
    bar.icon = QStringLiteral("warning");
    bar.subtitle = l10n->receiptNumberNotRecorded() + QStringLiteral(": ") + end.reportFailure;
    bar.durationMs = 6000;
    bar.keepInView = true;
    return bar;
}

SnackBar billClosingMessage(const billend::PrintFailed& end, const AppLocalizations*) {
    SnackBar bar;
    bar.text = FIXED_TURKISH("Fiş kesilemedi: ") + end.reason;
    bar.icon = QStringLiteral("warning");
    bar.background = AppTheme::colours().dangerReceipt;
    bar.durationMs = 5000;
    // A receipt still to be made at the register is not hidden by the reload behind it.
    bar.keepInView = true;
    return bar;
}

SnackBar billClosingMessage(const billend::NotPrinted&, const AppLocalizations* l10n) {
    SnackBar bar;
    bar.text = l10n->orderUpdated();
    bar.background = AppTheme::colours().accentBill;
    return bar;
}

SnackBar billClosingMessage(const billend::ClosedElsewhere& end, const AppLocalizations* l10n) {
    // Nothing printed here: the receipt is the closing's that was first. Told as a warning:
    // this closing did not close the bill.
    const std::optional<QString>& number = end.receiptNo;
    SnackBar bar;
    if (end.atAnotherTerminal)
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
    return bar;
}

SnackBar billClosingMessage(const billend::Changed&, const AppLocalizations* l10n) {
    return ofKind(MessageKind::warning, l10n->billChanged(), 8000);
}

SnackBar billClosingMessage(const billend::NotKnown&, const AppLocalizations* l10n) {
    // Only what happened: nothing was read again, so nothing says it was reloaded.
    return ofKind(MessageKind::error, l10n->billCloseUncertain(), 8000);
}

SnackBar billClosingMessage(const billend::Refused& end, const AppLocalizations* l10n) {
    return ofKind(MessageKind::error, l10n->error() + QStringLiteral(": ") + end.words, 4000);
}

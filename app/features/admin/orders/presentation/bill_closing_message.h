#pragma once

#include "features/admin/orders/domain/bill_closing.h"
#include "ui/snack_bar.h"

class AppLocalizations;

// The one message of each end of a bill closing but the one that asks the cashier
// (billend::CashierDecides, the receipt decision dialog). A message about a receipt that is
// missing or unrecorded stays in view over the opener's reload; the receipt's number fades
// like any success, as it is on the receipt and on the backend. The receipt texts are the
// cash desk's, in Turkish whatever the interface language.
SnackBar billClosingMessage(const billend::Printed& end, const AppLocalizations* l10n);
SnackBar billClosingMessage(const billend::PrintFailed& end, const AppLocalizations* l10n);
SnackBar billClosingMessage(const billend::NumberNotRecorded& end, const AppLocalizations* l10n);
SnackBar billClosingMessage(const billend::NotPrinted& end, const AppLocalizations* l10n);
SnackBar billClosingMessage(const billend::Changed& end, const AppLocalizations* l10n);
SnackBar billClosingMessage(const billend::ClosedElsewhere& end, const AppLocalizations* l10n);
SnackBar billClosingMessage(const billend::NotKnown& end, const AppLocalizations* l10n);
SnackBar billClosingMessage(const billend::Refused& end, const AppLocalizations* l10n);

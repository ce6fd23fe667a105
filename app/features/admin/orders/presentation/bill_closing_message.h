#pragma once

#include "ui/snack_bar.h"

class AppLocalizations;
struct BillClosing;

// The one message that tells how a closed bill ended: closed without a receipt, the
// receipt's number (and whether the backend recorded it), why no receipt was printed, or
// that the bill was already closed, here or at another terminal (and the number recorded
// for it), as a warning. A message about a receipt that is missing or unrecorded stays in
// view over the opener's reload.
// The receipt texts are the cash desk's, in Turkish whatever the interface language.
SnackBar billClosingMessage(const BillClosing& closing, const AppLocalizations* l10n);

// Tells on `host` how the closing ended, whatever became of the sheet: the message above for
// a closed bill; for one not closed, that the bill changed (a warning), that it may have been
// closed, or the failure.
void tellBillClosing(QWidget* host, const BillClosing& closing);

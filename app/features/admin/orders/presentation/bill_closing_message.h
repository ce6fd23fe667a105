#pragma once

#include "ui/snack_bar.h"

class AppLocalizations;
struct BillClosing;

// The one message that tells how a closed bill ended: closed without a receipt, the
// receipt's number (and whether the backend recorded it), or why no receipt was printed.
// The receipt texts are the cash desk's, in Turkish whatever the interface language.
SnackBar billClosingMessage(const BillClosing& closing, const AppLocalizations* l10n);

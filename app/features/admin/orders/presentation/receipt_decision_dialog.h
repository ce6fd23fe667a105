#pragma once

#include <QCoroTask>

#include "features/admin/orders/domain/bill_closing.h"

class QWidget;

namespace receiptdecision {

// Asks the cashier whether to print the receipt of a closed bill that the program cannot
// decide on: one whose receipt may have been printed at another terminal, or one closed with
// other lines than the bill shown (its lines and both totals are shown). True: print. Not
// printing is the default (Enter), and Escape or a tap beside the dialog gives it too.
QCoro::Task<bool> askToPrint(QWidget* context, billend::CashierDecides decision);

}  // namespace receiptdecision

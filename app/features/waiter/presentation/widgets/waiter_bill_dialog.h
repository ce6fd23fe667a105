#pragma once

#include <QWidget>

#include "core/json/json.h"

class AppDialog;

// The bill of a table: its lines with their amounts and the total, as they are when the
// dialog opens. It shows and sends nothing else.
AppDialog* showWaiterBillDialog(QWidget* context, const Json& table, const Json& order);

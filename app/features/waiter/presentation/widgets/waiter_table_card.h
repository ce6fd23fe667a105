#pragma once

#include <QString>

#include <optional>

#include "core/json/json.h"

class QWidget;
class TintedCard;

// One table of the waiter's grid: tinted green with the open order's status badge, its
// number of lines and its total, or plain with "empty". The card only shows; its owner
// connects its taps.
TintedCard* buildWaiterTableCard(const Json& table, const std::optional<Json>& order,
                                 QWidget* parent);

// The status badge of an open order's card, by its status word.
QWidget* buildOrderStatusBadge(const QString& status, QWidget* context);

// While its order is made the card shows a progress indicator in place of its icon.
void showWaiterTableBusy(QWidget* card, bool busy);

#pragma once

#include <QCoroTask>

#include <optional>
#include <utility>

class QWidget;

// A time picker drawn in the window, always in 24-hour form: the hour and the minute, each
// chosen with its own field, over Cancel and OK. Completes with the chosen hour and minute,
// or nothing when cancelled or dismissed. `what` is what the time is for ("Kapanış saati —
// Pazartesi"): the name a screen reader says for the picker.
QCoro::Task<std::optional<std::pair<int, int>>> pickTime24(QWidget* context, int hour, int minute,
                                                           QString what = {});

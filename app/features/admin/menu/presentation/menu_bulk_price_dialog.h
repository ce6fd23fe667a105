#pragma once

#include <QCoroTask>

#include <optional>

#include "core/json/json.h"

class QWidget;

// What the bulk price dialog of menu management was applied with.
struct BulkPriceChoice {
    double percentage = 10.0;
    std::optional<qint64> categoryId;  // none: every product
};

// Asks for a percentage (typed, or set by the slider in whole steps from -50 to 100) and
// an optional category of `categories`; answers nothing when cancelled or dismissed. Every
// opening starts at 10.0 and all categories.
QCoro::Task<std::optional<BulkPriceChoice>> showBulkPriceDialog(QWidget* context, Json categories);

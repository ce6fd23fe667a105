#pragma once

#include <QString>

#include <optional>

#include "core/models/barcode_capture.h"

// The menu code a table's QR code carries: whatever follows the last "/menu/" of its text,
// up to the first "?". Nothing else is checked: the host of the address does not matter, and
// the code is used as cut. Nothing for a text without "/menu/".
std::optional<QString> menuCodeFromText(const QString& text);

// The menu code of the first code in the capture whose text contains "/menu/".
std::optional<QString> firstMenuCode(const BarcodeCapture& capture);

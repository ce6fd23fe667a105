/*
 * Cuts the code out by text position, without parsing an address: "host/menu/ab12?t=3" gives
 * "ab12".
 */
#include "features/customer/domain/menu_code.h"

namespace {
const QString kMenuMarker = QStringLiteral("/menu/");
}

std::optional<QString> menuCodeFromText(const QString& text) {
    const qsizetype at = text.lastIndexOf(kMenuMarker);
    if (at < 0) return std::nullopt;
    // A text ending in the marker gives an empty code, not nullopt.
    const QString afterMarker = text.mid(at + kMenuMarker.size());
    const qsizetype query = afterMarker.indexOf(QLatin1Char('?'));
    return query < 0 ? afterMarker : afterMarker.left(query);
}

std::optional<QString> firstMenuCode(const BarcodeCapture& capture) {
    for (const Barcode& code : capture.barcodes) {
        if (!code.rawValue || !code.rawValue->contains(kMenuMarker)) continue;
        // The first match decides, even when its code is empty.
        return menuCodeFromText(*code.rawValue);
    }
    return std::nullopt;
}

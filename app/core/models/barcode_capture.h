#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One code found in a camera frame. A code whose content is not text (binary data) has no
// raw value.
struct Barcode {
    std::optional<QString> rawValue;
};

// The codes found in one camera frame, in the order the decoder reports them.
struct BarcodeCapture {
    QList<Barcode> barcodes;
};

Q_DECLARE_METATYPE(BarcodeCapture)

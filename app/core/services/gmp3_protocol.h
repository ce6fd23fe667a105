#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <stdexcept>

#include "core/services/fiscal_models.h"

// The cash register's wire format. A request is a run of frames
//   0x02, type, payload length (16 bits), payload, 0x03, check byte
// where the check byte is the exclusive-or of every byte before it and the payload is a run
// of tag-length-value fields (16-bit tag, 16-bit length, value). Numbers are big-endian.

enum class GMP3MessageType : quint8 {
    receiptOpen = 1,
    saleItem = 2,
    paymentMessage = 3,
    receiptClose = 4,
};

enum class GMP3PaymentType : qint32 {
    cash = 1,
    card = 2,
    other = 3,
};

namespace GMP3Tag {
// Request fields.
inline constexpr quint16 itemName = 0x0101;
inline constexpr quint16 itemQuantity = 0x0102;
inline constexpr quint16 itemUnitPrice = 0x0103;
inline constexpr quint16 itemLineTotal = 0x0104;
inline constexpr quint16 itemVatGroup = 0x0105;
inline constexpr quint16 paymentType = 0x0201;
inline constexpr quint16 paymentAmount = 0x0202;
inline constexpr quint16 receiptTotal = 0x0301;
// Reply fields.
inline constexpr quint16 resultCode = 0x0001;
inline constexpr quint16 receiptNo = 0x0002;
inline constexpr quint16 errorMessage = 0x0004;
}  // namespace GMP3Tag

inline constexpr quint8 kGMP3Start = 0x02;
inline constexpr quint8 kGMP3End = 0x03;
// Receipt lines carry at most this many UTF-16 code units of their name.
inline constexpr int kGMP3MaxNameLength = 40;

// A value that the fields cannot carry: a price that is not a finite number, a number that
// does not fit four bytes, a value or payload longer than its 16-bit length.
class GMP3EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GMP3TLV {
public:
    static QByteArray encode(quint16 tag, const QByteArray& value);
    // Four bytes, two's complement; a value outside the signed 32-bit range fails rather than
    // reaching the device as another number.
    static QByteArray encodeInt(quint16 tag, qint64 value);
    // Hundredths of the currency unit, halves away from zero.
    static QByteArray encodePrice(quint16 tag, double amount);
    // The line name field: UTF-8, a lone half of a surrogate pair as U+FFFD.
    static QByteArray encodeString(const QString& text);

    // Fields up to the first one that does not fit; a later field with the same tag wins.
    static QMap<quint16, QByteArray> decode(const QByteArray& bytes);
    // Unsigned big-endian; of a longer value only the last eight bytes count.
    static quint64 decodeInt(const QByteArray& value);
    static QString decodeString(const QByteArray& value);

    // The amount in hundredths, read from its two-decimal text as the screens show it.
    static qint32 priceHundredths(double amount);
    static QByteArray utf8(const QString& text);
};

class GMP3Protocol {
public:
    // Open, one sale line per item, payment, close: the whole request of one receipt.
    static QByteArray buildSaleReceipt(const FiscalReceiptData& data);
    static FiscalResult parseResponse(const QByteArray& reply);

    static QByteArray _buildItemMessage(const FiscalReceiptItem& item);
    static QByteArray _buildPaymentMessage(const FiscalReceiptData& data);
    static QByteArray _buildMessage(GMP3MessageType type, const QByteArray& payload);

    static qint32 vatGroup(double vatRate);
    static GMP3PaymentType paymentType(const QString& paymentMethod);
    static QString cutName(const QString& name);
    static quint8 checkByte(const QByteArray& bytes);
};

/*
 * Builds the bytes of a sale for the cash register and reads the reply. Values travel as fields of
 * tag, length and content, numbers high byte first, and each message wraps its fields in a frame
 * that ends with a check byte. buildSaleReceipt() joins the frames into one request;
 * parseResponse() takes a reply apart by the same rules. A value too large for its field throws
 * GMP3EncodeError while building, whereas a bad reply comes back as a failed FiscalResult.
 */
#include "core/services/gmp3_protocol.h"

#include <cmath>
#include <limits>

#include "core/models/order_model.h"
#include "l10n/fixed_turkish.h"

namespace {

void appendUint16(QByteArray& out, quint16 v) {
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

quint16 readUint16(const QByteArray& bytes, qsizetype at) {
    // char may be signed, so without the quint8 casts a byte of 0x80 or more would be
    // sign-extended and spoil the result. The caller makes sure that two bytes are there.
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

QString hexByte(quint8 b) {
    // toUpper() applies to the digits alone, so 10 reads "0x0A" with a small x.
    return QStringLiteral("0x") + QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

// The shape of a request frame: start byte, type, a length that matches what follows, end
// byte and one check byte.
bool isFrame(const QByteArray& reply) {
    if (reply.size() < 6) return false;
    if (quint8(reply[0]) != kGMP3Start) return false;
    if (quint8(reply[reply.size() - 2]) != kGMP3End) return false;
    // Six bytes are not payload: start, type, two of length, end and check. A 16-byte reply must
    // therefore state a length of 10. The check byte is left to parseResponse().
    return readUint16(reply, 2) == reply.size() - 6;
}

}  // namespace

// --- GMP3TLV

QByteArray GMP3TLV::encode(quint16 tag, const QByteArray& value) {
    if (value.size() > 0xFFFF)
        throw GMP3EncodeError("a field of " + std::to_string(value.size()) +
                              " bytes does not fit its length");
    QByteArray out;
    out.reserve(4 + value.size());
    appendUint16(out, tag);
    appendUint16(out, quint16(value.size()));
    out.append(value);
    return out;
}

QByteArray GMP3TLV::encodeInt(quint16 tag, qint64 value) {
    // Tested before the narrowing cast, which would otherwise drop the high bytes and send a
    // different number.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw GMP3EncodeError("the number " + std::to_string(value) + " does not fit four bytes");
    // Shifting an unsigned value keeps negatives in two's complement: 258 goes out as 00 00 01 02,
    // -1 as FF FF FF FF.
    const quint32 v = quint32(qint32(value));
    QByteArray bytes(4, Qt::Uninitialized);
    bytes[0] = char(v >> 24);
    bytes[1] = char((v >> 16) & 0xFF);
    bytes[2] = char((v >> 8) & 0xFF);
    bytes[3] = char(v & 0xFF);
    return encode(tag, bytes);
}

qint32 GMP3TLV::priceHundredths(double amount) {
    if (!std::isfinite(amount))
        throw GMP3EncodeError("the price " + std::to_string(amount) + " is not a finite number");
    // The hundredths are the digits of the amount as the screens write it with two decimals,
    // so 2.675 (held as 2.67499999...) is charged 267 where 2.67 was shown, and 0.285 goes
    // out as 28; a tie such as 0.125 goes away from zero.
    const auto tooLarge = [amount] {
        return GMP3EncodeError("the price " + roundedAmountText(amount, 2).toStdString() +
                               " does not fit four bytes");
    };
    // A coarse bound that keeps huge amounts out of the digit conversion, where they could
    // overflow and be reported as unwritable. The exact limit is tested below.
    if (std::fabs(amount) > 1e9) throw tooLarge();
    QString digits = roundedAmountText(amount, 2);
    // Without the point the two-decimal text is the number of hundredths: "12.50" becomes 1250.
    digits.remove(QLatin1Char('.'));
    bool ok = false;
    const qint64 hundredths = digits.toLongLong(&ok);
    if (!ok) throw GMP3EncodeError("the price " + std::to_string(amount) + " cannot be written");
    // The largest amount that fits is 21474836.47, sent as 2147483647; 21474836.48 throws. The
    // range is the same on the negative side.
    if (hundredths < -qint64(std::numeric_limits<qint32>::max()) ||
        hundredths > qint64(std::numeric_limits<qint32>::max()))
        throw tooLarge();
    return qint32(hundredths);
}

QByteArray GMP3TLV::encodePrice(quint16 tag, double amount) {
    return encodeInt(tag, priceHundredths(amount));
}

QByteArray GMP3TLV::utf8(const QString& text) {
    // Qt writes a lone surrogate as "?"; the device gets the replacement character instead.
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A complete pair is copied as two units and the index moves past the second, so it is not
        // taken for a lone surrogate in the next round.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean.append(c);
            clean.append(text[++i]);
        } else if (c.isSurrogate()) {
            clean.append(QChar(QChar::ReplacementCharacter));
        } else {
            clean.append(c);
        }
    }
    return clean.toUtf8();
}

QByteArray GMP3TLV::encodeString(const QString& text) {
    return encode(GMP3Tag::itemName, utf8(text));
}

// Walks field by field: one with 3 bytes of content takes 7 and the next starts there. A field
// that claims more bytes than are left ends the walk, keeping those already read, and a tail under
// four bytes is ignored. When a tag comes twice the later value wins.
QMap<quint16, QByteArray> GMP3TLV::decode(const QByteArray& bytes) {
    QMap<quint16, QByteArray> fields;
    qsizetype pos = 0;
    while (bytes.size() - pos >= 4) {
        const quint16 tag = readUint16(bytes, pos);
        const quint16 length = readUint16(bytes, pos + 2);
        const qsizetype start = pos + 4;
        if (start + length > bytes.size()) break;
        fields.insert(tag, bytes.mid(start, length));
        pos = start + length;
    }
    return fields;
}

// Reads any length as an unsigned number: 01 02 gives 258, and an empty value gives 0.
quint64 GMP3TLV::decodeInt(const QByteArray& value) {
    quint64 v = 0;
    for (const char b : value) v = (v << 8) | quint8(b);  // earlier bytes shift out past eight
    return v;
}

QString GMP3TLV::decodeString(const QByteArray& value) {
    return QString::fromUtf8(value);
}

// --- GMP3Protocol

qint32 GMP3Protocol::vatGroup(double vatRate) {
    // The upper bounds are inclusive: 10 falls in group 2, 10.5 in group 3.
    if (vatRate <= 1) return 1;
    if (vatRate <= 10) return 2;
    if (vatRate <= 20) return 3;
    return 4;  // above 20, and a rate that is not a number
}

GMP3PaymentType GMP3Protocol::paymentType(const QString& paymentMethod) {
    if (paymentMethod == QLatin1String("card")) return GMP3PaymentType::card;
    if (paymentMethod == QLatin1String("other")) return GMP3PaymentType::other;
    // Any other text, an empty one included, is booked as cash.
    return GMP3PaymentType::cash;
}

QString GMP3Protocol::cutName(const QString& name) {
    // Counts UTF-16 units, so the cut can split a surrogate pair; GMP3TLV::utf8() then replaces
    // the half that is left.
    return name.size() > kGMP3MaxNameLength ? name.left(kGMP3MaxNameLength) : name;
}

quint8 GMP3Protocol::checkByte(const QByteArray& bytes) {
    quint8 x = 0;
    for (const char b : bytes) x ^= quint8(b);
    return x;
}

QByteArray GMP3Protocol::_buildMessage(GMP3MessageType type, const QByteArray& payload) {
    if (payload.size() > 0xFFFF)
        throw GMP3EncodeError("a message of " + std::to_string(payload.size()) +
                              " bytes does not fit its length");
    QByteArray frame;
    frame.reserve(payload.size() + 6);
    frame.append(char(kGMP3Start));
    frame.append(char(type));
    appendUint16(frame, quint16(payload.size()));
    frame.append(payload);
    frame.append(char(kGMP3End));
    // The check byte covers everything before it, start and end bytes included, so it has to be
    // computed last. parseResponse() leaves out the same single byte when it compares.
    frame.append(char(checkByte(frame)));
    return frame;
}

QByteArray GMP3Protocol::_buildItemMessage(const FiscalReceiptItem& item) {
    QByteArray payload;
    payload += GMP3TLV::encodeString(cutName(item.name));
    payload += GMP3TLV::encodeInt(GMP3Tag::itemQuantity, item.quantity);
    payload += GMP3TLV::encodePrice(GMP3Tag::itemUnitPrice, item.unitPrice);
    payload += GMP3TLV::encodePrice(GMP3Tag::itemLineTotal, item.lineTotal);
    payload += GMP3TLV::encodeInt(GMP3Tag::itemVatGroup, vatGroup(item.vatRate));
    return _buildMessage(GMP3MessageType::saleItem, payload);
}

QByteArray GMP3Protocol::_buildPaymentMessage(const FiscalReceiptData& data) {
    QByteArray payload;
    payload += GMP3TLV::encodeInt(GMP3Tag::paymentType, qint32(paymentType(data.paymentMethod)));
    payload += GMP3TLV::encodePrice(GMP3Tag::paymentAmount, data.totalAmount);
    payload += GMP3TLV::encodePrice(GMP3Tag::receiptTotal, data.totalAmount);
    return _buildMessage(GMP3MessageType::paymentMessage, payload);
}

// The order is open, items, payment, close. An encoding error in any of them throws before
// anything is returned, so no partial receipt gets out.
QByteArray GMP3Protocol::buildSaleReceipt(const FiscalReceiptData& data) {
    QByteArray request = _buildMessage(GMP3MessageType::receiptOpen, QByteArray());
    for (const FiscalReceiptItem& item : data.items) request += _buildItemMessage(item);
    request += _buildPaymentMessage(data);
    request += _buildMessage(GMP3MessageType::receiptClose, QByteArray());
    return request;
}

FiscalResult GMP3Protocol::parseResponse(const QByteArray& reply) {
    if (reply.isEmpty()) return FiscalResult::error(FIXED_TURKISH("Cihazdan yanıt alınamadı"));
    try {
        // A device that frames its reply like our requests gets its frame taken apart, so a
        // refusal sent in a frame is not mistaken for a printed receipt.
        QByteArray fields = reply;
        if (isFrame(reply)) {
            const quint8 expected = checkByte(reply.left(reply.size() - 1));
            const quint8 received = quint8(reply[reply.size() - 1]);
            if (expected != received)
                throw std::runtime_error(QStringLiteral("check byte %1 does not match %2")
                                             .arg(hexByte(received), hexByte(expected))
                                             .toStdString());
            // Drops the four header bytes and the two at the end: 16 bytes leave the 10 in the
            // middle. An unframed reply is decoded as it stands.
            fields = reply.mid(4, reply.size() - 6);
        }
        const auto decoded = GMP3TLV::decode(fields);
        if (decoded.contains(GMP3Tag::resultCode)) {
            const quint64 code = GMP3TLV::decodeInt(decoded.value(GMP3Tag::resultCode));
            if (code != 0) {
                // The device's own words are preferred; the bare code is shown only when it sent
                // none.
                if (decoded.contains(GMP3Tag::errorMessage))
                    return FiscalResult::error(
                        GMP3TLV::decodeString(decoded.value(GMP3Tag::errorMessage)));
                return FiscalResult::error(FIXED_TURKISH("Cihaz hata kodu: ") +
                                           QString::number(code));
            }
        }
        if (decoded.contains(GMP3Tag::receiptNo))
            return FiscalResult::ok(GMP3TLV::decodeString(decoded.value(GMP3Tag::receiptNo)));
        return FiscalResult::ok(QStringLiteral("UNKNOWN"));
    } catch (const std::exception& e) {
        // The check byte mismatch thrown above ends here too, so the caller gets a failed result
        // instead of an exception.
        return FiscalResult::error(FIXED_TURKISH("Yanıt parse hatası: ") +
                                   QString::fromUtf8(e.what()));
    }
}

/*
 * Plays the cash register's side of a receipt conversation over local TCP, with the answer to each
 * receipt scripted beforehand through `setReply`. Bytes gather in one buffer per socket until a
 * close message completes the request. The frames are then checked, parsed into a receipt and
 * answered as the scripted reply says, in pieces or with a wrong check byte if asked. Each
 * connection gets one request handled: removing its buffer marks it as done. Requests, refusals
 * and receipts are kept in lists that callers read back, and signals tell when they grow.
 */
#include "cash_register/cash_register.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

Q_LOGGING_CATEGORY(lcCashRegister, "devserver.cash_register")

namespace devserver {

namespace {

// Each frame is start byte, type, two length bytes, payload, end byte and check byte, so it is 6
// bytes longer than its payload.
constexpr quint8 kStart = 0x02;
constexpr quint8 kEnd = 0x03;

// These values travel as the second byte of a frame, so they are part of the protocol and not free
// to renumber.
enum MessageType : quint8 { receiptOpen = 1, saleItem = 2, paymentMessage = 3, receiptClose = 4 };

// Reads two bytes, high one first: 01 2C gives 300. The casts to `quint8` keep a byte of 0x80 or
// more from being sign-extended where `char` is signed. The caller makes sure that `at + 1` lies
// inside the array.
quint16 be16(const QByteArray& b, qsizetype at) {
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}

void put16(QByteArray& out, quint16 v) {
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

void put32(QByteArray& out, quint32 v) {
    out.append(char(v >> 24));
    out.append(char((v >> 16) & 0xFF));
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

// Tag, length and value, the same layout that `fieldsOf` reads. The length has two bytes, so a
// value may be at most 65535 bytes long.
QByteArray field(quint16 tag, const QByteArray& value) {
    QByteArray out;
    put16(out, tag);
    put16(out, quint16(value.size()));
    out.append(value);
    return out;
}

quint8 xorOf(const QByteArray& bytes) {
    quint8 x = 0;
    for (const char c : bytes) x ^= quint8(c);
    return x;
}

// The check byte is the XOR of everything before it, start and end bytes included. An empty
// message of type 4 is 02 04 00 00 03, whose check byte is 05; with `wrongCheckByte` it goes out
// as FA. Inverting all bits means the wrong byte can never match by chance.
QByteArray frame(quint8 type, const QByteArray& payload, bool wrongCheckByte) {
    QByteArray out;
    out.append(char(kStart));
    out.append(char(type));
    put16(out, quint16(payload.size()));
    out.append(payload);
    out.append(char(kEnd));
    const quint8 check = xorOf(out);
    out.append(char(wrongCheckByte ? quint8(check ^ 0xFF) : check));
    return out;
}

QString hex(quint8 b) {
    return QStringLiteral("0x%1").arg(b, 2, 16, QLatin1Char('0'));
}

struct Field {
    quint16 tag;
    QByteArray value;
};

// The fields of one payload, which must be used up exactly.
std::optional<QList<Field>> fieldsOf(const QByteArray& payload) {
    // An empty payload gives an empty list, not a failure, which is what the open and close
    // messages rely on.
    QList<Field> fields;
    qsizetype pos = 0;
    while (pos < payload.size()) {
        // Tag and length need four bytes; a shorter remainder cannot be a field. This also keeps
        // both `be16` calls inside the payload.
        if (payload.size() - pos < 4) return std::nullopt;
        const quint16 tag = be16(payload, pos);
        const quint16 len = be16(payload, pos + 2);
        // For 01 01 00 01 41 the length is 1, so the field ends at byte 5, exactly the payload's
        // size, and is accepted. With a length of 2 it would end at 6 and the whole payload is
        // refused.
        if (pos + 4 + len > payload.size()) return std::nullopt;
        fields.append({tag, payload.mid(pos + 4, len)});
        pos += 4 + len;
    }
    return fields;
}

std::optional<qint64> int32Of(const QByteArray& value) {
    if (value.size() != 4) return std::nullopt;
    const quint32 v = (quint32(quint8(value[0])) << 24) | (quint32(quint8(value[1])) << 16) |
                      (quint32(quint8(value[2])) << 8) | quint32(quint8(value[3]));
    // The step through `qint32` keeps the sign: FF FF FF FE becomes -2 and not 4294967294.
    return qint64(qint32(v));
}

// Checks that a payload holds exactly the given tags in order, each integer four bytes.
bool expectTags(const QList<Field>& fields, std::initializer_list<quint16> tags, quint16 textTag,
                QString* why) {
    // The counts are compared first, so that the loop below can index `fields` by the position of
    // each expected tag.
    if (fields.size() != qsizetype(tags.size())) {
        *why = QStringLiteral("expected %1 fields, got %2").arg(tags.size()).arg(fields.size());
        return false;
    }
    qsizetype i = 0;
    for (const quint16 tag : tags) {
        if (fields[i].tag != tag) {
            *why = QStringLiteral("field %1 has tag 0x%2, expected 0x%3")
                       .arg(i)
                       .arg(fields[i].tag, 4, 16, QLatin1Char('0'))
                       .arg(tag, 4, 16, QLatin1Char('0'));
            return false;
        }
        // The field tagged `textTag` may have any length. The four-byte check on the others is
        // what lets `receiptOf` dereference the results of `int32Of` without testing them.
        if (tag != textTag && fields[i].value.size() != 4) {
            *why = QStringLiteral("field 0x%1 is %2 bytes, not 4")
                       .arg(tag, 4, 16, QLatin1Char('0'))
                       .arg(fields[i].value.size());
            return false;
        }
        ++i;
    }
    return true;
}

// Reads a whole receipt request: open, sale lines, payment, close.
std::optional<CashRegisterReceipt> receiptOf(const QList<QByteArray>& frames, QString* why) {
    if (frames.size() < 3) {
        *why = QStringLiteral("a receipt needs at least open, payment and close");
        return std::nullopt;
    }
    CashRegisterReceipt receipt;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const quint8 type = quint8(frames[i][1]);
        // Drops the four header bytes and the end and check bytes. `onReadyRead` has already
        // matched the length to the frame, so this is the exact payload.
        const QByteArray payload = frames[i].mid(4, frames[i].size() - 6);
        const bool first = i == 0;
        const bool last = i == frames.size() - 1;
        const bool beforeLast = i == frames.size() - 2;
        // Each comparison works both ways: the first message must be an open, and an open may
        // stand only first; the same holds for payment just before the end and close at the end.
        // With three messages these are positions 0, 1 and 2, so a receipt without sale lines
        // passes.
        if (first != (type == receiptOpen) || last != (type == receiptClose) ||
            beforeLast != (type == paymentMessage)) {
            *why = QStringLiteral("message %1 of type %2 is out of order").arg(i).arg(type);
            return std::nullopt;
        }
        if ((type == receiptOpen || type == receiptClose) && !payload.isEmpty()) {
            *why = QStringLiteral("message %1 of type %2 should be empty").arg(i).arg(type);
            return std::nullopt;
        }
        const auto fields = fieldsOf(payload);
        if (!fields) {
            *why = QStringLiteral("message %1 has a field running past its payload").arg(i);
            return std::nullopt;
        }
        if (type == saleItem) {
            if (!expectTags(*fields, {0x0101, 0x0102, 0x0103, 0x0104, 0x0105}, 0x0101, why))
                return std::nullopt;
            CashRegisterLine line;
            line.name = QString::fromUtf8((*fields)[0].value);
            line.quantity = *int32Of((*fields)[1].value);
            line.unitPrice = *int32Of((*fields)[2].value);
            line.lineTotal = *int32Of((*fields)[3].value);
            line.vatGroup = *int32Of((*fields)[4].value);
            receipt.lines.append(line);
        } else if (type == paymentMessage) {
            // None of these tags is 0, so passing 0 as the text tag makes all three fields
            // four-byte integers.
            if (!expectTags(*fields, {0x0201, 0x0202, 0x0301}, 0, why)) return std::nullopt;
            receipt.paymentType = *int32Of((*fields)[0].value);
            receipt.paymentAmount = *int32Of((*fields)[1].value);
            receipt.total = *int32Of((*fields)[2].value);
        } else if (type != receiptOpen && type != receiptClose) {
            *why = QStringLiteral("unknown message type %1").arg(type);
            return std::nullopt;
        }
    }
    return receipt;
}

}  // namespace

// --- CashRegisterReply

CashRegisterReply CashRegisterReply::success(std::optional<QString> receiptNo) {
    CashRegisterReply r;
    r.kind = Kind::success;
    r.receiptNo = std::move(receiptNo);
    return r;
}

// The code is sent as a four-byte field; the message field is left out altogether when there is no
// message.
CashRegisterReply CashRegisterReply::failure(quint32 code, std::optional<QString> message) {
    CashRegisterReply r;
    r.kind = Kind::failure;
    r.resultCode = code;
    r.message = std::move(message);
    return r;
}

CashRegisterReply CashRegisterReply::silence() {
    CashRegisterReply r;
    r.kind = Kind::silence;
    return r;
}

CashRegisterReply CashRegisterReply::closeWithoutReply() {
    CashRegisterReply r;
    r.kind = Kind::closeWithoutReply;
    return r;
}

// These bytes go out as they are: framing and the wrong check byte do not apply to them, but
// chunks, pauses and closing do.
CashRegisterReply CashRegisterReply::raw(QByteArray bytes) {
    CashRegisterReply r;
    r.kind = Kind::raw;
    r.rawBytes = std::move(bytes);
    return r;
}

CashRegisterReply CashRegisterReply::withoutReceiptNo() const {
    CashRegisterReply r = *this;
    r.sendReceiptNo = false;
    return r;
}

// A framed reply is wrapped with the type of the receipt's close message.
CashRegisterReply CashRegisterReply::framedLikeRequests() const {
    CashRegisterReply r = *this;
    r.framed = true;
    return r;
}

// Turns framing on as well, because an unframed reply has no check byte to get wrong.
CashRegisterReply CashRegisterReply::withWrongCheckByte() const {
    CashRegisterReply r = *this;
    r.framed = true;
    r.wrongCheckByte = true;
    return r;
}

CashRegisterReply CashRegisterReply::inChunks(int count,
                                              std::chrono::milliseconds pauseBetween) const {
    CashRegisterReply r = *this;
    // A count of zero or less means one piece. `send` lowers the count further when there are
    // fewer bytes than pieces.
    r.chunks = qMax(1, count);
    r.pause = pauseBetween;
    return r;
}

CashRegisterReply CashRegisterReply::keepingConnectionOpen() const {
    CashRegisterReply r = *this;
    r.closeAfterReply = false;
    return r;
}

// --- CashRegister

CashRegister::CashRegister(QObject* parent)
    : QObject(parent), m_server(std::make_unique<QTcpServer>()) {
    connect(m_server.get(), &QTcpServer::newConnection, this, &CashRegister::onNewConnection);
}

CashRegister::~CashRegister() {
    // Sockets are children of the server and go with it; a socket that is still connected
    // says so while it is destroyed, and nothing here may listen by then.
    for (QTcpSocket* socket : m_server->findChildren<QTcpSocket*>()) socket->disconnect(this);
    m_server->close();
    m_server.reset();
}

// Listens on the IPv4 loopback address only. With port 0 the system picks a free port, which
// `port()` then tells. False means that listening failed.
bool CashRegister::listen(quint16 port) {
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 CashRegister::port() const {
    return m_server->serverPort();
}

void CashRegister::setReply(const CashRegisterReply& reply) {
    m_reply = reply;
}

CashRegisterReply CashRegister::reply() const {
    return m_reply;
}

QList<CashRegisterReceipt> CashRegister::journal() const {
    return m_journal;
}

QList<QByteArray> CashRegister::requests() const {
    return m_requests;
}

QStringList CashRegister::rejections() const {
    return m_rejections;
}

int CashRegister::connectionsAccepted() const {
    return m_accepted;
}

int CashRegister::connectionsOpen() const {
    return m_open;
}

// The open count stays, because it follows live sockets that will still count it down. The receipt
// counter and the scripted reply stay too, so numbering goes on after a clear.
void CashRegister::clear() {
    m_journal.clear();
    m_requests.clear();
    m_rejections.clear();
    m_accepted = 0;
}

QString CashRegister::nextReceiptNo() {
    // Padded to four digits: a counter at 7 gives 0008. Past 9999 the number simply grows longer.
    return QStringLiteral("%1").arg(++m_counter, 4, 10, QLatin1Char('0'));
}

void CashRegister::onNewConnection() {
    // One signal can stand for several waiting connections, so all of them are taken.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_accepted;
        ++m_open;
        // The entry itself has a meaning: while it exists, the connection's request is still being
        // collected.
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Does nothing if the request was already handled. If the client leaves halfway, its
            // partial request is dropped here without being recorded.
            m_buffers.remove(socket);
            --m_open;
            // The socket is still emitting its signal, so it may only be deleted later. The count
            // is already lowered when `connectionClosed` goes out, so a slot reads the new value.
            socket->deleteLater();
            Q_EMIT connectionClosed();
        });
    }
}

void CashRegister::onReadyRead(QTcpSocket* socket) {
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) {
        socket->readAll();  // one receipt per connection: what follows it is ignored
        return;
    }
    QByteArray& buffer = it.value();
    buffer += socket->readAll();

    // Take complete frames off the front until the receipt's close arrives.
    QList<QByteArray> frames;
    // Each arrival scans from the start again, as the buffer is kept whole until the request ends;
    // it is recorded as one piece.
    qsizetype pos = 0;
    while (buffer.size() - pos >= 4) {
        const auto reject = [&](const QString& why) {
            // The copy must come before the erase, which destroys the array that `buffer` refers
            // to. For the same reason each caller returns right after `reject`.
            const QByteArray request = buffer;
            m_buffers.erase(it);
            m_requests.append(request);
            m_rejections.append(why);
            qCWarning(lcCashRegister).noquote() << "request refused:" << why;
            Q_EMIT requestReceived();
            // A refusal carries result code 99 (hex 63) and goes out unframed with default
            // settings, so the scripted reply does not shape it.
            send(socket,
                 field(0x0001, QByteArray::fromHex("00000063")) + field(0x0004, "INVALID REQUEST"),
                 CashRegisterReply{});
        };
        if (quint8(buffer[pos]) != kStart) {
            reject(QStringLiteral("message at byte %1 starts with %2, not 0x02")
                       .arg(pos)
                       .arg(hex(quint8(buffer[pos]))));
            return;
        }
        // A length of 5 makes a frame of 11 bytes. The four bytes the loop asks for are just
        // enough to read this length.
        const qsizetype total = be16(buffer, pos + 2) + 6;
        if (buffer.size() - pos < total) return;  // the rest is still on its way
        const QByteArray f = buffer.mid(pos, total);
        if (quint8(f[total - 2]) != kEnd) {
            reject(QStringLiteral("message at byte %1: its length does not lead to the end byte")
                       .arg(pos));
            return;
        }
        const quint8 check = xorOf(f.left(total - 1));
        if (quint8(f[total - 1]) != check) {
            reject(QStringLiteral("message at byte %1: check byte %2, expected %3")
                       .arg(pos)
                       .arg(hex(quint8(f[total - 1])), hex(check)));
            return;
        }
        frames.append(f);
        pos += total;
        if (quint8(f[1]) == receiptClose) {
            const QByteArray request = buffer.left(pos);
            // Counts only bytes that have arrived by now; later ones find no buffer and are thrown
            // away.
            if (pos != buffer.size()) {
                reject(
                    QStringLiteral("%1 bytes after the receipt's close").arg(buffer.size() - pos));
                return;
            }
            // Erased before the request is handled, so anything that arrives from now on is
            // discarded. `request` and `frames` hold their own data and outlive the buffer.
            m_buffers.erase(it);
            handleRequest(socket, request, frames);
            return;
        }
    }
}

void CashRegister::handleRequest(QTcpSocket* socket, const QByteArray& request,
                                 const QList<QByteArray>& frames) {
    m_requests.append(request);
    QString why;
    std::optional<CashRegisterReceipt> receipt = receiptOf(frames, &why);
    if (!receipt) {
        m_rejections.append(why);
        qCWarning(lcCashRegister).noquote() << "request refused:" << why;
        Q_EMIT requestReceived();
        send(socket,
             field(0x0001, QByteArray::fromHex("00000063")) + field(0x0004, "INVALID REQUEST"),
             CashRegisterReply{});
        return;
    }
    Q_EMIT requestReceived();

    // Copied after `requestReceived`, so a directly connected slot can still call `setReply` to
    // choose the answer to this very request.
    const CashRegisterReply how = m_reply;
    QByteArray payload;
    switch (how.kind) {
        case CashRegisterReply::Kind::silence:
            // The request stays recorded but nothing is sent, and the connection is left open
            // until the client ends it.
            return;
        case CashRegisterReply::Kind::closeWithoutReply:
            socket->disconnectFromHost();
            return;
        case CashRegisterReply::Kind::raw:
            send(socket, how.rawBytes, how);
            return;
        case CashRegisterReply::Kind::failure: {
            QByteArray code;
            put32(code, how.resultCode);
            payload = field(0x0001, code);
            if (how.message) payload += field(0x0004, how.message->toUtf8());
            break;
        }
        case CashRegisterReply::Kind::success: {
            receipt->receiptNo = how.receiptNo.value_or(nextReceiptNo());
            // Success is a single zero byte under the tag that carries four bytes on failure.
            payload = field(0x0001, QByteArray(1, '\0'));
            if (how.sendReceiptNo) payload += field(0x0002, receipt->receiptNo.toUtf8());
            // Only a success reaches the journal, and it does so before the reply is sent, even if
            // that reply leaves out the receipt number.
            m_journal.append(*receipt);
            qCInfo(lcCashRegister).noquote()
                << "receipt" << receipt->receiptNo << "printed:" << receipt->lines.size()
                << "lines, total" << QString::number(double(receipt->total) / 100, 'f', 2);
            Q_EMIT receiptAccepted(receipt->receiptNo);
            break;
        }
    }
    send(socket, how.framed ? frame(receiptClose, payload, how.wrongCheckByte) : payload, how);
}

void CashRegister::send(QTcpSocket* socket, const QByteArray& bytes, const CashRegisterReply& how) {
    // At least one piece and never more pieces than bytes. Empty `bytes` still make one piece, so
    // the closing step runs for them too.
    const int chunks = int(qMin<qsizetype>(qMax(1, how.chunks), qMax<qsizetype>(1, bytes.size())));
    const qsizetype size = bytes.size() / chunks;
    for (int i = 0; i < chunks; ++i) {
        // The last piece takes the remainder: 10 bytes in 3 pieces go out as 3, 3 and 4.
        const QByteArray part = i == chunks - 1 ? bytes.mid(i * size) : bytes.mid(i * size, size);
        const bool lastPart = i == chunks - 1;
        const bool close = lastPart && how.closeAfterReply;
        const auto write = [socket, part, close] {
            socket->write(part);
            socket->flush();
            // `disconnectFromHost` lets waiting bytes go out before it closes, so the last piece
            // is not cut off.
            if (close) socket->disconnectFromHost();
        };
        if (i == 0)
            write();
        else
            QTimer::singleShot(how.pause * i, socket, write);
    }
}

}  // namespace devserver

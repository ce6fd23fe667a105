#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace devserver {

// One sale line as the register received it; money in hundredths.
struct CashRegisterLine {
    QString name;
    qint64 quantity = 0;
    qint64 unitPrice = 0;
    qint64 lineTotal = 0;
    qint64 vatGroup = 0;
};

// A receipt the register accepted and printed.
struct CashRegisterReceipt {
    QString receiptNo;
    QList<CashRegisterLine> lines;
    qint64 paymentType = 0;
    qint64 paymentAmount = 0;  // hundredths
    qint64 total = 0;          // hundredths
};

// How the register answers the next receipts. The named makers cover what a device does;
// the modifiers change how the answer travels.
struct CashRegisterReply {
    enum class Kind {
        success,            // result code 0 and the receipt number (if any)
        failure,            // a nonzero result code, with or without a message
        silence,            // reads the request and never answers
        closeWithoutReply,  // reads the request and hangs up
        raw,                // sends exactly the given bytes
    };

    Kind kind = Kind::success;
    // Success: the number to hand out; none gives a running number, unless
    // withoutReceiptNo() asked for a reply without the number field.
    std::optional<QString> receiptNo;
    bool sendReceiptNo = true;
    quint32 resultCode = 0;
    std::optional<QString> message;
    QByteArray rawBytes;
    bool framed = false;          // wrapped in a frame like the requests
    bool wrongCheckByte = false;  // framed, with a check byte that does not match
    int chunks = 1;
    std::chrono::milliseconds pause{0};  // between two chunks
    bool closeAfterReply = true;

    static CashRegisterReply success(std::optional<QString> receiptNo = std::nullopt);
    static CashRegisterReply failure(quint32 code, std::optional<QString> message = std::nullopt);
    static CashRegisterReply silence();
    static CashRegisterReply closeWithoutReply();
    static CashRegisterReply raw(QByteArray bytes);

    CashRegisterReply withoutReceiptNo() const;
    CashRegisterReply framedLikeRequests() const;
    CashRegisterReply withWrongCheckByte() const;
    CashRegisterReply inChunks(int count, std::chrono::milliseconds pauseBetween) const;
    CashRegisterReply keepingConnectionOpen() const;
};

class CashRegister : public QObject {
    Q_OBJECT
public:
    explicit CashRegister(QObject* parent = nullptr);
    ~CashRegister() override;

    // Always on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;

    void setReply(const CashRegisterReply& reply);
    CashRegisterReply reply() const;

    // Receipts accepted, in order.
    QList<CashRegisterReceipt> journal() const;
    // Every complete request as received, accepted or not.
    QList<QByteArray> requests() const;
    // Why requests were turned away (a bad length, check byte, order of messages...).
    QStringList rejections() const;
    int connectionsAccepted() const;
    int connectionsOpen() const;
    void clear();

Q_SIGNALS:
    void requestReceived();
    void receiptAccepted(const QString& receiptNo);
    void connectionClosed();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handleRequest(QTcpSocket* socket, const QByteArray& request,
                       const QList<QByteArray>& frames);
    void send(QTcpSocket* socket, const QByteArray& bytes, const CashRegisterReply& how);
    QString nextReceiptNo();

    std::unique_ptr<QTcpServer> m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;  // bytes of a request still coming in
    CashRegisterReply m_reply;
    QList<CashRegisterReceipt> m_journal;
    QList<QByteArray> m_requests;
    QStringList m_rejections;
    int m_accepted = 0;
    int m_open = 0;
    int m_counter = 0;
};

}  // namespace devserver

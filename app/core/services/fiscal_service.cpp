#include "core/services/fiscal_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <climits>
#include <coroutine>
#include <optional>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include "core/services/gmp3_protocol.h"
#include "core/storage/preferences.h"
#include "shared/models/order_model.h"

Q_LOGGING_CATEGORY(lcFiscal, "davavi.fiscal")

namespace {

const QString kNoReply = QStringLiteral("Cihazdan yanıt alınamadı");
const QString kIdleTimeout = QStringLiteral("Yazar kasa yanıt vermedi (zaman aşımı)");
const QString kSocketFailure = QStringLiteral("Yazar kasaya bağlanılamadı: ");
const QString kOtherFailure = QStringLiteral("Fiş kesme hatası: ");

enum class SocketWake { activity, timeout };

// Waits until the socket has news (data, a state change, an error) or the time is up. QCoro's
// own waits each watch one signal, so a refused connection or a device that hangs up would
// sit out the whole time-out; this one wakes on whichever comes first. The coroutine is
// resumed from the event loop, never from inside the socket's own signal.
class SocketActivity {
public:
    SocketActivity(QTcpSocket& socket, std::chrono::milliseconds timeout)
        : m_socket(socket), m_timeout(timeout) {}
    SocketActivity(const SocketActivity&) = delete;
    SocketActivity& operator=(const SocketActivity&) = delete;

    // The activity itself stays put in the coroutine's frame (the signal connections point
    // at it); what co_await gets is a small handle to it.
    struct Awaiter {
        SocketActivity* activity;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { activity->suspend(handle); }
        SocketWake await_resume() const noexcept { return activity->m_wake; }
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    void suspend(std::coroutine_handle<> handle) {
        m_handle = handle;
        m_connections[0] = QObject::connect(&m_socket, &QIODevice::readyRead, &m_guard,
                                            [this] { wake(SocketWake::activity); });
        m_connections[1] = QObject::connect(&m_socket, &QAbstractSocket::stateChanged, &m_guard,
                                            [this] { wake(SocketWake::activity); });
        m_connections[2] = QObject::connect(&m_socket, &QAbstractSocket::errorOccurred, &m_guard,
                                            [this] { wake(SocketWake::activity); });
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_guard,
                         [this] { wake(SocketWake::timeout); });
        m_timer.start(m_timeout);
    }

    void wake(SocketWake why) {
        if (m_woken) return;
        m_woken = true;
        m_wake = why;
        m_timer.stop();
        for (auto& c : m_connections) QObject::disconnect(c);
        QMetaObject::invokeMethod(
            &m_guard, [h = m_handle] { h.resume(); }, Qt::QueuedConnection);
    }

    QTcpSocket& m_socket;
    std::chrono::milliseconds m_timeout;
    QObject m_guard;
    QTimer m_timer;
    QMetaObject::Connection m_connections[3];
    std::coroutine_handle<> m_handle;
    SocketWake m_wake = SocketWake::timeout;
    bool m_woken = false;
};

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime()));
}

std::chrono::milliseconds secondsToWait(int seconds) {
    // QTimer counts in int milliseconds.
    const qint64 ms = qint64(qMax(0, seconds)) * 1000;
    return std::chrono::milliseconds(qMin<qint64>(ms, INT_MAX));
}

// The close is waited for, but a peer that never lets the last bytes go cannot hold it.
QCoro::Task<void> closeAndWait(QTcpSocket* socket, std::chrono::milliseconds timeout) {
    if (socket->state() == QAbstractSocket::UnconnectedState) co_return;
    socket->disconnectFromHost();
    const QDeadlineTimer deadline(timeout);
    while (socket->state() != QAbstractSocket::UnconnectedState) {
        SocketActivity activity(*socket, remaining(deadline));
        if (co_await activity.wait() == SocketWake::timeout) {
            socket->abort();
            break;
        }
    }
}

QString timedOutText() {
    return QCoreApplication::translate("QAbstractSocket", "Socket operation timed out");
}

// The device hanging up is the end of its reply, not a failure of the link.
bool isPeerClose(QAbstractSocket::SocketError error) {
    return error == QAbstractSocket::RemoteHostClosedError ||
           error == QAbstractSocket::UnknownSocketError;
}

// Tells a device that reset the connection from one that hung up. Qt reports both as "the
// remote host closed the connection" and closes its descriptor at once, so the driver keeps
// a second handle on the connection from the moment it is up: once Qt has let go, the
// connection's own pending error, or its state (closed by a reset, still waiting for our
// close after a hang-up), says which it was. A reset in the middle of the reply means the
// device broke off; what it sent so far is no receipt.
class ConnectionEnd {
public:
    explicit ConnectionEnd(qintptr descriptor) {
#ifdef Q_OS_LINUX
        if (descriptor >= 0) m_fd = ::dup(int(descriptor));
#else
        Q_UNUSED(descriptor);
#endif
    }
    ConnectionEnd(const ConnectionEnd&) = delete;
    ConnectionEnd& operator=(const ConnectionEnd&) = delete;
    ~ConnectionEnd() {
        release();
    }

    // Lets the connection go; the device sees the close once Qt has closed its side too.
    void release() {
#ifdef Q_OS_LINUX
        if (m_fd >= 0) ::close(m_fd);
#endif
        m_fd = -1;
    }

    // The failure's own message when the connection was reset; none when the device hung up.
    std::optional<QString> resetMessage() const {
#ifdef Q_OS_LINUX
        if (m_fd < 0) return std::nullopt;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error != 0)
            return QString::fromLocal8Bit(std::strerror(error));
        // Qt's read has taken the pending error already: the state is what is left of it.
        tcp_info info{};
        size = sizeof info;
        if (::getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
            info.tcpi_state == TCP_CLOSE)
            return QString::fromLocal8Bit(std::strerror(ECONNRESET));
#endif
        return std::nullopt;
    }

private:
    int m_fd = -1;
};

}  // namespace

FiscalService::~FiscalService() = default;

GMP3FiscalDriver::GMP3FiscalDriver(FiscalConfig config) : m_config(std::move(config)) {}

bool GMP3FiscalDriver::isAvailable() const {
    return true;
}

FiscalConfig GMP3FiscalDriver::config() const {
    return m_config;
}

QCoro::Task<void> GMP3FiscalDriver::loadSavedConfig() {
    SharedPreferences* prefs = co_await SharedPreferences::getInstance();
    const std::optional<QString> saved = prefs->getString(configKey);
    if (saved) m_config = _decodeConfig(*saved);
}

FiscalConfig GMP3FiscalDriver::_decodeConfig(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('|'));
    const FiscalConfig defaults;
    if (parts.size() < 5) return defaults;
    FiscalConfig config;
    config.deviceIp = parts[0];
    bool ok = false;
    const int port = parts[1].toInt(&ok);
    config.devicePort = ok ? port : defaults.devicePort;
    config.kdvRate = parseDecimalText(parts[2]).value_or(defaults.kdvRate);
    config.autoPrint = parts[3] == QLatin1String("true");
    const int timeout = parts[4].toInt(&ok);
    config.timeoutSeconds = ok ? timeout : defaults.timeoutSeconds;
    return config;
}

QCoro::Task<FiscalResult> GMP3FiscalDriver::printReceipt(FiscalReceiptData data) {
    // The configuration is read once, so a receipt is printed with the settings it started with.
    const FiscalConfig config = m_config;
    const std::chrono::milliseconds timeout = secondsToWait(config.timeoutSeconds);

    if (config.devicePort < 1 || config.devicePort > 65535) {
        // Cut to 16 bits the port would name some other service on the device.
        co_return FiscalResult::error(kSocketFailure + QStringLiteral("invalid port ") +
                                      QString::number(config.devicePort));
    }

    QTcpSocket socket;
    socket.connectToHost(config.deviceIp, quint16(config.devicePort));
    const QDeadlineTimer connectDeadline(timeout);
    while (socket.state() != QAbstractSocket::ConnectedState) {
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            qCWarning(lcFiscal) << "cash register unreachable:" << socket.errorString();
            co_return FiscalResult::error(kSocketFailure + socket.errorString());
        }
        SocketActivity activity(socket, remaining(connectDeadline));
        if (co_await activity.wait() == SocketWake::timeout) {
            socket.abort();
            co_return FiscalResult::error(kSocketFailure + timedOutText());
        }
    }

    ConnectionEnd end(socket.socketDescriptor());
    std::optional<FiscalResult> failure;
    QByteArray request;
    try {
        request = GMP3Protocol::buildSaleReceipt(data);
    } catch (const std::exception& e) {
        failure = FiscalResult::error(kOtherFailure + QString::fromUtf8(e.what()));
    }

    QByteArray reply;
    if (!failure && socket.write(request) != request.size())
        failure = FiscalResult::error(kSocketFailure + socket.errorString());

    QDeadlineTimer idle(timeout);
    while (!failure) {
        if (socket.bytesAvailable() > 0) {
            reply += socket.readAll();
            idle.setRemainingTime(timeout);
            if (reply.size() > maxReplyBytes) {
                failure = FiscalResult::error(
                    kOtherFailure + QStringLiteral("the reply is longer than ") +
                    QString::number(maxReplyBytes) + QStringLiteral(" bytes"));
                break;
            }
            // A frame ends in the end byte and one check byte.
            if (reply.size() >= 2 && quint8(reply[reply.size() - 2]) == kGMP3End) break;
            continue;
        }
        if (socket.state() != QAbstractSocket::ConnectedState) {
            if (!isPeerClose(socket.error()))
                failure = FiscalResult::error(kSocketFailure + socket.errorString());
            else if (const std::optional<QString> reset = end.resetMessage())
                failure = FiscalResult::error(kSocketFailure + *reset);
            break;
        }
        SocketActivity activity(socket, remaining(idle));
        if (co_await activity.wait() == SocketWake::timeout)
            failure = FiscalResult::error(kIdleTimeout);
    }

    co_await closeAndWait(&socket, timeout);
    end.release();

    if (failure) {
        qCWarning(lcFiscal) << "receipt not printed:" << *failure->errorMessage;
        co_return *failure;
    }
    if (reply.isEmpty()) co_return FiscalResult::error(kNoReply);
    co_return GMP3Protocol::parseResponse(reply);
}

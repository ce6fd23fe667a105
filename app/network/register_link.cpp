#include "network/network_parts.h"

#include "core/services/fiscal_texts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>

#include <coroutine>
#include <exception>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

Q_LOGGING_CATEGORY(lcRegisterLink, "davavi.fiscal")

namespace network_parts {

namespace {

const QString kIdleTimeout = fiscal_texts::idleTimeout();
const QString kSocketFailure = fiscal_texts::socketFailure();
const QString kOtherFailure = fiscal_texts::otherFailure();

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

network_module::RegisterReply::Socket socketKind(QAbstractSocket::SocketError error) {
    using Socket = network_module::RegisterReply::Socket;
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return Socket::Refused;
        case QAbstractSocket::RemoteHostClosedError:
            return Socket::Reset;
        case QAbstractSocket::HostNotFoundError:
            return Socket::HostNotFound;
        case QAbstractSocket::SocketTimeoutError:
            return Socket::TimedOut;
        default:
            return Socket::Other;
    }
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

QCoro::Task<network_module::RegisterReply> talkToRegister(QString host, quint16 port,
                                                          std::chrono::milliseconds timeout,
                                                          std::function<QByteArray()> buildRequest,
                                                          qsizetype maxReplyBytes, quint8 endByte) {
    using network_module::RegisterReply;
    auto failed = [](QString message, RegisterReply::Socket socket = RegisterReply::Socket::None) {
        RegisterReply result;
        result.failure = std::move(message);
        result.socket = socket;
        return result;
    };
    RegisterReply::Socket socketFault = RegisterReply::Socket::None;
    QTcpSocket socket;
    socket.connectToHost(host, port);
    const QDeadlineTimer connectDeadline(timeout);
    while (socket.state() != QAbstractSocket::ConnectedState) {
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            qCWarning(lcRegisterLink) << "cash register unreachable:" << socket.errorString();
            co_return failed(kSocketFailure + socket.errorString(), socketKind(socket.error()));
        }
        SocketActivity activity(socket, remaining(connectDeadline));
        if (co_await activity.wait() == SocketWake::timeout) {
            socket.abort();
            co_return failed(kSocketFailure + timedOutText(), RegisterReply::Socket::TimedOut);
        }
    }

    ConnectionEnd end(socket.socketDescriptor());
    std::optional<QString> failure;
    QByteArray request;
    try {
        request = buildRequest();
    } catch (const std::exception& e) {
        failure = kOtherFailure + QString::fromUtf8(e.what());
    }

    QByteArray reply;
    if (!failure && socket.write(request) != request.size()) {
        failure = kSocketFailure + socket.errorString();
        socketFault = socketKind(socket.error());
    }

    QDeadlineTimer idle(timeout);
    while (!failure) {
        if (socket.bytesAvailable() > 0) {
            reply += socket.readAll();
            idle.setRemainingTime(timeout);
            if (reply.size() > maxReplyBytes) {
                failure = kOtherFailure + QStringLiteral("the reply is longer than ") +
                          QString::number(maxReplyBytes) + QStringLiteral(" bytes");
                break;
            }
            // A frame ends in the end byte and one check byte.
            if (reply.size() >= 2 && quint8(reply[reply.size() - 2]) == endByte) break;
            continue;
        }
        if (socket.state() != QAbstractSocket::ConnectedState) {
            if (!isPeerClose(socket.error())) {
                failure = kSocketFailure + socket.errorString();
                socketFault = socketKind(socket.error());
            } else if (const std::optional<QString> reset = end.resetMessage()) {
                failure = kSocketFailure + *reset;
                socketFault = RegisterReply::Socket::Reset;
            }
            break;
        }
        SocketActivity activity(socket, remaining(idle));
        if (co_await activity.wait() == SocketWake::timeout) failure = kIdleTimeout;
    }

    co_await closeAndWait(&socket, timeout);
    end.release();

    if (failure) {
        qCWarning(lcRegisterLink) << "receipt not printed:" << *failure;
        co_return failed(*failure, socketFault);
    }
    RegisterReply result;
    result.bytes = reply;
    co_return result;
}

}  // namespace network_parts

#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <memory>
#include <utility>

// A test server on a thread of its own, as a backend runs on a machine of its own: one that
// writes as fast as it can would otherwise take turns with the client on the test's thread,
// and the client would wait for it. The server is made and destroyed on that thread; read
// only what it keeps for the test (atomics, its port).
template <class Server>
class OnItsOwnThread {
public:
    template <class... Args>
    explicit OnItsOwnThread(Args&&... args) : m_context(std::make_unique<QObject>()) {
        m_thread.start();
        m_context->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_context.get(), [&] { m_server = new Server(std::forward<Args>(args)...); },
            Qt::BlockingQueuedConnection);
    }
    ~OnItsOwnThread() {
        QMetaObject::invokeMethod(
            m_context.get(),
            [this] {
                delete m_server;
                m_context->moveToThread(QCoreApplication::instance()->thread());
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    OnItsOwnThread(const OnItsOwnThread&) = delete;
    OnItsOwnThread& operator=(const OnItsOwnThread&) = delete;

    Server* operator->() const { return m_server; }

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_context;
    Server* m_server = nullptr;
};

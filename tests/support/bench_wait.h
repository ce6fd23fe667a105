#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace bench {

// Runs the event loop until `done` holds (at most 20 s) and returns as soon as it does,
// where QTRY_* would sleep on to the end of its step and count that as load time.
template <typename Condition>
bool waitFor(Condition done) {
    QDeadlineTimer deadline(20000);
    QTimer wake;  // so a wait for events that never come still looks at the deadline
    wake.start(50);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace bench

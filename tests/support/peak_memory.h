#pragma once

#include <QByteArray>
#include <QFile>

// The process's resident memory as Linux counts it, in KiB: now, and at its peak since the
// last reset().
namespace peakmemory {

inline qint64 statusField(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline qint64 currentKiB() {
    return statusField("VmRSS");
}
inline qint64 peakKiB() {
    return statusField("VmHWM");
}

// The peak starts again from the present; false where the system does not offer it, or
// where it would say little: under AddressSanitizer, which holds freed memory back on
// purpose.
inline bool reset() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#endif
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

}  // namespace peakmemory

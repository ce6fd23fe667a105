/*
 * Hooks into Qt's process-wide message handling, copies warning texts into one mutex-guarded list
 * and passes every message on to the handler that was there before. The list is never cleared, so
 * a count covers everything since install().
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <QtGlobal>

// Keeps every warning the process logs, so a test can count how often a store warned.
class WarningLog {
public:
    // Call once per process: a second call would save handle() as its own predecessor, and it
    // would then call itself endlessly.
    static void install() { previous() = qInstallMessageHandler(&WarningLog::handle); }

    static int count(const QString& fragment) {
        QMutexLocker lock(&mutex());
        int n = 0;
        for (const QString& line : lines())
            if (line.contains(fragment)) ++n;
        return n;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg) {
            QMutexLocker lock(&mutex());
            lines().append(text);
        }
        // The lock has already been released here, so the earlier handler runs without blocking
        // count().
        if (previous()) previous()(type, context, text);
    }

    static QtMessageHandler& previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
};

#pragma once

#include <QString>
#include <QVariant>

#include <engine/messenger.h>

#include "await.h"

// Calls a plug-in's channel as the application does and waits for the answer.
inline QVariant callChannel(const QString& channel, const QString& method,
                            const QVariant& arguments = {}) {
    return testing::await(engine::Messenger::instance().invokeMethod(channel, method, arguments));
}

// The error code of a call that is expected to fail, or "no failure" when it answered.
inline QString failureOf(const QString& channel, const QString& method,
                         const QVariant& arguments = {}) {
    try {
        callChannel(channel, method, arguments);
    } catch (const engine::ChannelError& e) {
        return e.code();
    }
    return QStringLiteral("no failure");
}

#pragma once

// What the in-process backend received, read the way the screen tests compare it.

#include <QByteArray>
#include <QString>

#include <optional>

#include "devserver/server.h"

namespace testing {

// How many requests of that method and path the backend has had.
inline int requestCount(const devserver::DevServer& server, const QByteArray& method,
                        const QString& path) {
    return int(server.requests(method, path).size());
}

// A request's body as text; "<not sent>" when there was no such request.
inline QString body(const std::optional<devserver::LoggedRequest>& request) {
    return request ? QString::fromUtf8(request->body) : QStringLiteral("<not sent>");
}

}  // namespace testing

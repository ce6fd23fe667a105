#pragma once

// What the tests of the restaurant, staff, working-hours and reports screens share: opening
// a screen as the settings menu does, the kinds of failure, and reading what was sent.

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <chrono>

#include "core/network/api_client.h"
#include "devserver/server.h"
#include "finders.h"
#include "pages.h"
#include "requests.h"

namespace profiletest {

using devserver::Fault;

using testing::lastSnack;
using testing::openAboveHome;
using testing::requestCount;
using testing::snackBars;
using testing::visible;
using testing::visibleOne;

// The three ways a request fails that every screen must survive: the answer does not come
// in time, the backend fails, the connection drops.
inline void addFailureRows() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("time-out") << QStringLiteral("time-out");
    QTest::newRow("server error") << QStringLiteral("5xx");
    QTest::newRow("dropped connection") << QStringLiteral("dropped");
}

// The fault of a row, until the faults are cleared (the network layer sends a request
// again once when a kept-alive connection drops). A time-out shortens the client's receive
// time so the wait is short; call restoreTimeouts() in cleanup.
inline Fault failureFault(const QString& failure) {
    Fault fault;
    if (failure == QLatin1String("time-out")) {
        ApiClient::setTimeouts(std::chrono::milliseconds(2000), std::chrono::milliseconds(250));
        fault = Fault::delayed(1500);
    } else if (failure == QLatin1String("5xx")) {
        fault = Fault::withStatus(500);
    } else {
        fault = Fault::droppedConnection();
    }
    return fault;
}

inline void restoreTimeouts() {
    ApiClient::setTimeouts(std::chrono::seconds(30), std::chrono::seconds(30));
}

inline QStringList shownTexts(QWidget* root, const QString& objectName) {
    QStringList texts;
    for (QLabel* label : visible<QLabel>(root, objectName)) texts << label->text();
    return texts;
}

}  // namespace profiletest

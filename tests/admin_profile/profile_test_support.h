#pragma once

// What the tests of the restaurant, staff, working-hours and reports screens share: opening
// a screen as the settings menu does, the kinds of failure, and reading what was sent.

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <chrono>

#include <type_traits>

#include "app_fixture.h"
#include "core/network/api_client.h"
#include "devserver/server.h"
#include "features/admin/home/presentation/admin_settings_tab.h"
#include "features/admin/widgets/settings_page.h"
#include "router.h"
#include "ui/snack_bar.h"

namespace profiletest {

using devserver::Fault;

// Pushes a new screen above the administrator's home, as the settings menu does.
template <typename Screen>
Screen* push(AppFixture& f) {
    f.signIn(QStringLiteral("admin"));
    f.go(QStringLiteral("/admin"));
    auto* screen = new Screen;
    // As the settings menu opens it, which answers the page's close requests.
    if constexpr (std::is_base_of_v<SettingsPage, Screen>)
        AdminSettingsTab::pushPage(screen);
    else
        AppRouter::router()->push(screen);
    QCoreApplication::processEvents();
    return screen;
}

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

inline int count(const devserver::DevServer& server, const QByteArray& method,
                 const QString& path) {
    return int(const_cast<devserver::DevServer&>(server).requests(method, path).size());
}

inline QList<SnackBar> snacks() {
    return ScaffoldMessenger::shownForTests();
}
inline QString lastSnack() {
    return snacks().isEmpty() ? QStringLiteral("<none>") : snacks().last().text;
}

template <typename T>
T* shown(QWidget* root, const QString& objectName) {
    if (!root) return nullptr;
    for (T* w : root->findChildren<T*>(objectName)) {
        if (w->isVisibleTo(root->window())) return w;
    }
    return nullptr;
}

template <typename T>
QList<T*> allShown(QWidget* root, const QString& objectName) {
    QList<T*> found;
    if (!root) return found;
    for (T* w : root->findChildren<T*>(objectName)) {
        if (w->isVisibleTo(root->window())) found << w;
    }
    return found;
}

inline QStringList shownTexts(QWidget* root, const QString& objectName) {
    QStringList texts;
    for (QLabel* label : allShown<QLabel>(root, objectName)) texts << label->text();
    return texts;
}

}  // namespace profiletest

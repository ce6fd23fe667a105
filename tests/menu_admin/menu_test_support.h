#pragma once

// What the menu screen tests share: opening a page over the administrator's home, finding
// what the screens show, and reading what the backend received.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include "../admin/admin_test_support.h"
#include "app_fixture.h"
#include "main.h"
#include "router.h"
#include "ui/dialog.h"
#include "ui/snack_bar.h"

namespace menutest {

using admintest::labelText;
using admintest::labelTexts;
using admintest::snackTexts;
using admintest::visible;

// Pushes `page` over the home as the settings menu or the editor's menu does.
template <typename Page>
Page* pushPage(AppFixture& f) {
    f.root();
    auto* page = new Page;
    AppRouter::router()->push(page);
    QCoreApplication::processEvents();
    return page;
}

inline bool clickButton(QWidget* within, const QString& objectName, int index = 0) {
    return admintest::click(within, objectName, index);
}

// The keys of a JSON object in the order they were sent.
inline QStringList keysOf(const Json& object) {
    QStringList keys;
    if (!object.is_object()) return keys;
    for (const auto& [key, value] : object.items()) keys << QString::fromStdString(key);
    return keys;
}

inline int countOf(devserver::DevServer& server, const QByteArray& method, const QString& path) {
    return int(server.requests(method, path).size());
}

inline QString lastSnack() {
    const QStringList texts = snackTexts();
    return texts.isEmpty() ? QStringLiteral("<none>") : texts.last();
}

inline QColor lastSnackColor() {
    const auto& bars = ScaffoldMessenger::shownForTests();
    return bars.isEmpty() ? QColor() : bars.last().background;
}

}  // namespace menutest

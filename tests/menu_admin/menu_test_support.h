#pragma once

// What the menu screen tests share: opening a page over the administrator's home, finding
// what the screens show, and reading what the backend received.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <type_traits>

#include "../admin/admin_test_support.h"
#include "app_fixture.h"
#include "features/admin/home/presentation/admin_settings_tab.h"
#include "features/admin/widgets/settings_page.h"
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
    // As the settings menu opens it, which answers the page's close requests.
    if constexpr (std::is_base_of_v<SettingsPage, Page>)
        AdminSettingsTab::pushPage(page);
    else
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

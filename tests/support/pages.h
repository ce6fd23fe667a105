#pragma once

// Opening a screen the way the application opens it, for the screen tests.

#include <QCoreApplication>
#include <QString>

#include <type_traits>

#include "app_fixture.h"
#include "router/app_router.h"
#include "ui/settings_page.h"

namespace testing {

// Pushes a new `Page` over what the root view shows, as the settings menu or the editor's
// menu does.
template <typename Page>
[[nodiscard]] Page* pushPage(AppFixture& f) {
    f.root();
    auto* page = new Page;
    if constexpr (std::is_base_of_v<SettingsPage, Page>) {
        pushSettingsPage(page);
    } else {
        // A page that asks to close is closed as its opener closes it: while it is on top.
        if constexpr (requires { &Page::closeRequested; })
            QObject::connect(page, &Page::closeRequested, page,
                             [page] { AppRouter::router()->pop(page); });
        AppRouter::router()->push(page);
    }
    QCoreApplication::processEvents();
    return page;
}

// Signs the administrator in, shows the home and pushes a new `Screen` on top of it, as
// the settings list does.
template <typename Screen>
[[nodiscard]] Screen* openAboveHome(AppFixture& f) {
    f.signIn(QStringLiteral("admin"));
    f.go(QStringLiteral("/admin"));
    auto* screen = new Screen;
    // As the settings menu opens it, which answers the page's close requests.
    if constexpr (std::is_base_of_v<SettingsPage, Screen>)
        pushSettingsPage(screen);
    else
        AppRouter::router()->push(screen);
    QCoreApplication::processEvents();
    return screen;
}

}  // namespace testing

#pragma once

// What the menu screen tests share: opening a page over the administrator's home, finding
// what the screens show, and reading what the backend received.

#include <QColor>
#include <QStringList>

#include "app_fixture.h"
#include "core/json/json.h"
#include "finders.h"
#include "main.h"
#include "pages.h"
#include "requests.h"
#include "ui/dialog.h"

namespace menutest {

using testing::click;
using testing::labelText;
using testing::labelTexts;
using testing::lastSnack;
using testing::pushPage;
using testing::requestCount;
using testing::snackTexts;
using testing::visible;

// The keys of a JSON object in the order they were sent.
inline QStringList keysOf(const Json& object) {
    QStringList keys;
    if (!object.is_object()) return keys;
    for (const auto& [key, value] : object.items()) keys << QString::fromStdString(key);
    return keys;
}

inline QColor lastSnackColor() {
    const auto& bars = ScaffoldMessenger::shownForTests();
    return bars.isEmpty() ? QColor() : bars.last().background;
}

}  // namespace menutest

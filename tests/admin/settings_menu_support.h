#pragma once

// What the tests of the settings menu and the QR screens share: finding the menu's entries
// and small readers.

#include <QAbstractButton>
#include <QWidget>

#include "admin_test_support.h"
#include "app_fixture.h"
#include "devserver/server.h"
#include "features/admin/home/presentation/admin_home_screen.h"
#include "requests.h"
#include "router/app_router.h"

namespace settingstest {

using namespace admintest;

inline QWidget* currentPage() {
    return AppRouter::router()->currentPage();
}

// The settings entries shown, by their keys, in order.
inline QStringList entryKeys(QWidget* within) {
    QStringList keys;
    for (QAbstractButton* item :
         visible<QAbstractButton>(within, QStringLiteral("settingsItemButton")))
        keys << item->property("settingsKey").toString();
    return keys;
}

inline QAbstractButton* entry(QWidget* within, const QString& key) {
    for (QAbstractButton* item :
         visible<QAbstractButton>(within, QStringLiteral("settingsItemButton")))
        if (item->property("settingsKey").toString() == key) return item;
    return nullptr;
}

inline QString entryTitle(QAbstractButton* item) {
    return item ? labelText(item, QStringLiteral("settingsItemTitle")) : QStringLiteral("<none>");
}

using testing::requestCount;

}  // namespace settingstest

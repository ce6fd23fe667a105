#pragma once

// What the settings and account screen tests share: opening a screen above the
// administrator's home as the settings list does, and reading what it shows.

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

#include <type_traits>

#include "app_fixture.h"
#include "devserver/server.h"
#include "features/admin/home/presentation/admin_settings_tab.h"
#include "features/admin/widgets/settings_page.h"
#include "main.h"
#include "router.h"
#include "ui/snack_bar.h"

namespace settingstest {

// Signs the administrator in, shows the home and pushes the screen on top of it.
template <typename Screen>
Screen* openAboveHome(AppFixture& f) {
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

inline QString labelText(QWidget* root, const QString& objectName) {
    auto* label = root ? root->findChild<QLabel*>(objectName) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

// Visible widgets of a kind with that object name, in tree order.
template <typename T>
QList<T*> visible(QWidget* root, const QString& objectName = {}) {
    QList<T*> found;
    if (!root) return found;
    for (T* w : root->findChildren<T*>(objectName)) {
        if (w->isVisibleTo(root->window())) found << w;
    }
    return found;
}

inline bool isShown(QWidget* root, const QString& objectName) {
    return !visible<QWidget>(root, objectName).isEmpty();
}

inline bool click(QWidget* root, const QString& objectName, int index = 0) {
    const auto buttons = visible<QAbstractButton>(root, objectName);
    if (index >= buttons.size()) return false;
    QTest::mouseClick(buttons[index], Qt::LeftButton);
    return true;
}

inline QStringList snackTexts() {
    QStringList texts;
    for (const SnackBar& bar : ScaffoldMessenger::shownForTests()) texts << bar.text;
    return texts;
}

inline QString body(const std::optional<devserver::LoggedRequest>& request) {
    return request ? QString::fromUtf8(request->body) : QStringLiteral("<not sent>");
}

inline void shot(AppFixture& f, const QString& name, const QString& language) {
    QCoreApplication::processEvents();
    AppFixture::screenshot(f.root(), name + QLatin1Char('-') + language);
}

}  // namespace settingstest

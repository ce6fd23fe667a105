#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "app_fixture.h"
#include "core/json/json.h"
#include "core/storage/preferences.h"
#include "data_rows.h"
#include "debug_console.h"
#include "finders.h"
#include "l10n/app_localizations.h"
#include "main.h"
#include "ui/localization_scope.h"

// What the sign-in tests share: short ways to reach the widgets of the shown screen.
namespace authtest {

using testing::addLanguageRows;
using testing::DebugConsole;
using testing::snackTexts;

template <typename T = QWidget>
T* find(QWidget* root, const QString& name) {
    T* w = root->findChild<T*>(name);
    if (!w) qWarning("no widget named %s", qPrintable(name));
    return w;
}

inline QLineEdit* field(QWidget* root, const QString& name) {
    return find<QLineEdit>(root, name);
}

// The validation message under a field; empty while none is shown.
inline QString fieldError(QWidget* root, const QString& fieldName) {
    auto* label = find<QLabel>(root, fieldName + QStringLiteral("Error"));
    return label && !label->isHidden() ? label->text() : QString();
}

// Types as the keyboard does, one key event per character (also beyond ASCII: "ş", "ğ").
inline void type(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// True once the devserver has answered a request of that method and path.
template <typename Server>
bool answered(const Server& server, const QByteArray& method, const QString& path) {
    const auto log = server.requests(method, path);
    return !log.isEmpty() && log.last().status != 0;
}

inline std::optional<QString> savedString(const QString& key) {
    return SharedPreferences::instanceNow()->getString(key);
}
inline std::optional<bool> savedBool(const QString& key) {
    return SharedPreferences::instanceNow()->getBool(key);
}

// Takes the page the router shows as the one under test, checks it is a `Screen`, and raises
// the window so the page can take the keyboard focus.
template <typename Screen>
void takePage(AppFixture& f, QPointer<QWidget>& page, QWidget* shown) {
    page = shown;
    QVERIFY(qobject_cast<Screen*>(page.data()));
    f.root()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.root()));
}

inline const AppLocalizations* l10n() {
    return LocalizationScope::current();
}

// How many POST requests of that path the devserver has had.
template <typename Server>
int postCount(const Server& server, const QString& path) {
    return int(server.requests("POST", path).size());
}

// Goes to `elsewhere` while the answer to POST `path` is still on its way: the page must be
// gone, and the late answer must not move the router once it has arrived.
inline void leaveBeforeTheAnswer(AppFixture& f, const QPointer<QWidget>& page, const QString& path,
                                 const QString& elsewhere) {
    f.go(elsewhere);
    QTRY_VERIFY(page.isNull());
    QTRY_VERIFY(answered(f.server, "POST", path));
    QTest::qWait(100);
    QCOMPARE(f.location(), elsewhere);
}

}  // namespace authtest

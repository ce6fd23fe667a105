#pragma once

// Finding what a screen shows and pressing it as a person does: the labels, buttons and
// messages the screen tests look for by object name.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "ui/snack_bar.h"

namespace testing {

// The text of the first label under `root` with that object name; "<none>" when there is
// none, so that a comparison names what was missing.
inline QString labelText(QWidget* root, const QString& objectName) {
    auto* label = root ? root->findChild<QLabel*>(objectName) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

// The texts of the labels under `root` with that object name that are not hidden, in tree
// order.
inline QStringList labelTexts(QWidget* root, const QString& objectName) {
    QStringList texts;
    if (!root) return texts;
    for (QLabel* label : root->findChildren<QLabel*>(objectName)) {
        if (!label->isHidden()) texts << label->text();
    }
    return texts;
}

// Widgets of a kind with that object name (any name when empty) that are visible in
// `root`'s window, in tree order.
template <typename T>
QList<T*> visible(QWidget* root, const QString& objectName = {}) {
    QList<T*> found;
    if (!root) return found;
    for (T* w : root->findChildren<T*>(objectName)) {
        if (w->isVisibleTo(root->window())) found << w;
    }
    return found;
}

// The first of them, or null.
template <typename T>
[[nodiscard]] T* visibleOne(QWidget* root, const QString& objectName) {
    const QList<T*> found = visible<T>(root, objectName);
    return found.isEmpty() ? nullptr : found.first();
}

inline bool isShown(QWidget* root, const QString& objectName) {
    return !visible<QWidget>(root, objectName).isEmpty();
}

// The text of the first visible label with that object name; "<none>" when none is shown.
inline QString shownText(QWidget* root, const QString& objectName) {
    QLabel* label = visibleOne<QLabel>(root, objectName);
    return label ? label->text() : QStringLiteral("<none>");
}

// Clicks the `index`th visible button with that object name; false when there is no such
// button or it cannot be pressed.
inline bool click(QWidget* root, const QString& objectName, int index = 0) {
    const auto buttons = visible<QAbstractButton>(root, objectName);
    if (index >= buttons.size() || !buttons[index]->isEnabled()) return false;
    QTest::mouseClick(buttons[index], Qt::LeftButton);
    return true;
}

// Clicks the middle of `widget`. Widgets added to a shown page appear at the next turn of
// the event loop; the click waits for that as a person would.
inline void click(QWidget* widget) {
    QVERIFY(widget);
    QCoreApplication::processEvents();
    QVERIFY(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// The messages shown at the bottom of the window since the application started, oldest
// first.
inline QList<SnackBar> snackBars() {
    return ScaffoldMessenger::shownForTests();
}

inline QStringList snackTexts() {
    QStringList texts;
    for (const SnackBar& bar : ScaffoldMessenger::shownForTests()) texts << bar.text;
    return texts;
}

inline QString lastSnack() {
    const QStringList texts = snackTexts();
    return texts.isEmpty() ? QStringLiteral("<none>") : texts.last();
}

}  // namespace testing

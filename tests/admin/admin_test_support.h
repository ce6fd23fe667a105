#pragma once

// Small helpers the administrator's screen tests share: reading what the screens show and
// what the backend received.

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "devserver/server.h"
#include "ui/snack_bar.h"

namespace admintest {

inline QString labelText(QWidget* root, const QString& objectName) {
    auto* label = root ? root->findChild<QLabel*>(objectName) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

inline QStringList labelTexts(QWidget* root, const QString& objectName) {
    QStringList texts;
    if (!root) return texts;
    for (QLabel* label : root->findChildren<QLabel*>(objectName)) {
        if (!label->isHidden()) texts << label->text();
    }
    return texts;
}

// Visible widgets of a kind with that object name, in tree order.
template <typename T>
QList<T*> visible(QWidget* root, const QString& objectName) {
    QList<T*> found;
    if (!root) return found;
    for (T* w : root->findChildren<T*>(objectName)) {
        if (w->isVisibleTo(root->window())) found << w;
    }
    return found;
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

}  // namespace admintest

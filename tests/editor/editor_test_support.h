/*
 * Lets tests read the editor's home screen and work it as a user would. Widgets are found by
 * object name and cards by the id they carry as a property, so renaming either breaks the lookup.
 * Nothing is cached: each call searches the widget tree again. Changes go through a card's menu, a
 * dialog's fields or mouse events on a row's handle, and formParts then shows what reached the
 * devserver.
 */
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "app_fixture.h"
#include "devserver/http.h"
#include "features/editor/presentation/screens/editor_home_screen.h"
#include "features/editor/presentation/widgets/editor_card_parts.h"
#include "features/editor/presentation/widgets/editor_dialogs.h"
#include "finders.h"
#include "ui/dialog.h"
#include "ui/reorderable_list.h"
#include "ui/switch.h"

namespace editortest {

using testing::click;
using testing::labelText;
using testing::snackTexts;

// What the screen's body shows: "loading", "error" or "tabs".
inline QString bodyState(EditorHomeScreen* screen) {
    auto* body = screen->findChild<QStackedWidget*>(QStringLiteral("editorBody"));
    if (!body) return QStringLiteral("<no body>");
    if (body->currentWidget() == screen->states().loadingPage) return QStringLiteral("loading");
    if (body->currentWidget() == screen->states().errorPage) return QStringLiteral("error");
    // Any page other than the loading and error ones counts as the tabs.
    return QStringLiteral("tabs");
}

// categoryNames and categoryCard use the result unchecked, so call them only once the list exists.
inline ReorderableList* categoryList(EditorHomeScreen* screen) {
    return screen->findChild<ReorderableList*>(QStringLiteral("categoryList"));
}

// The category cards' names, top to bottom.
inline QStringList categoryNames(EditorHomeScreen* screen) {
    QStringList names;
    ReorderableList* list = categoryList(screen);
    for (int i = 0; i < list->count(); ++i)
        names << labelText(list->row(i), QStringLiteral("categoryNameText"));
    return names;
}

// Null when no row has the id. A row without the property reads as 0, so 0 is no usable id.
inline QWidget* categoryCard(EditorHomeScreen* screen, qint64 id) {
    ReorderableList* list = categoryList(screen);
    for (int i = 0; i < list->count(); ++i)
        if (list->row(i)->property("categoryId").toLongLong() == id) return list->row(i);
    return nullptr;
}

inline QList<QWidget*> productCards(EditorHomeScreen* screen) {
    // Pending layout work has to run first, since the sort below reads each card's y().
    QCoreApplication::processEvents();
    QList<QWidget*> cards;
    auto* tab = screen->findChild<QWidget*>(QStringLiteral("productsTab"));
    if (!tab) return cards;
    for (QWidget* card : tab->findChildren<QWidget*>(QStringLiteral("productCard")))
        if (card->parentWidget()) cards << card;
    std::stable_sort(cards.begin(), cards.end(),
                     [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return cards;
}

inline QWidget* productCard(EditorHomeScreen* screen, qint64 id) {
    for (QWidget* card : productCards(screen))
        if (card->property("productId").toLongLong() == id) return card;
    return nullptr;
}

// Chooses "edit" or "delete" in a card's menu.
inline void chooseFromMenu(QWidget* card, const QString& buttonName, const QString& actionName) {
    // A failed QVERIFY leaves only this helper; the calling test runs on, already marked as
    // failed.
    auto* button = card->findChild<CardMenuButton*>(buttonName);
    QVERIFY(button && button->cardMenu());
    auto* action = button->cardMenu()->findChild<QAction*>(actionName);
    QVERIFY(action);
    action->trigger();
}

// Null both when no dialog is open and when the open one has no T of that name.
template <typename T>
T* inDialog(QWidget* context, const QString& name) {
    AppDialog* dialog = AppDialog::current(context);
    return dialog ? dialog->findChild<T*>(name) : nullptr;
}

// Drags the handle of row `from` into the gap `gap` (counted before the row is taken out).
inline void drag(ReorderableList* list, int from, int gap) {
    QWidget* handle = list->handle(from);
    QWidget* content = list->widget();
    const QPoint start = handle->rect().center();
    QPoint target;
    // With three rows, gap 1 aims just inside the top of row 1, while gap 3 has no row and aims
    // just below the last.
    if (gap < list->count()) {
        const QRect r = list->row(gap)->parentWidget()->geometry();
        target = QPoint(r.center().x(), r.top() + 2);
    } else {
        const QRect r = list->row(list->count() - 1)->parentWidget()->geometry();
        target = QPoint(r.center().x(), r.bottom() + 4);
    }
    // The target is in the content's coordinates, but QTest takes positions relative to the
    // handle.
    const QPoint local = handle->mapFrom(content, target);
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // A short step of 6 pixels towards the target comes before the jump to it.
    QTest::mouseMove(handle, start + QPoint(0, local.y() >= start.y() ? 6 : -6));
    QTest::mouseMove(handle, local);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, local);
}

// The parts of a multipart body that the devserver received, by name.
inline QList<devserver::FormPart> formParts(const devserver::LoggedRequest& request) {
    return devserver::parseMultipart(request.header("content-type"), request.body);
}

}  // namespace editortest

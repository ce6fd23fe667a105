#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

#include "app_fixture.h"
#include "features/floor/presentation/widgets/pill_label.h"
#include "finders.h"

namespace floortest {

using testing::click;
using testing::labelText;
using testing::snackTexts;

inline Json parse(const char* text) {
    return Json::parse(text);
}

// Children with that object name, top to bottom as they are laid out (right to left in a
// row when the rows tie, as in the waiter's grid, left first).
template <typename T>
QList<T*> inLayoutOrder(QWidget* root, const QString& name) {
    QCoreApplication::processEvents();
    QList<T*> found = root->findChildren<T*>(name);
    found.erase(std::remove_if(found.begin(), found.end(), [](T* w) { return w->isHidden(); }),
                found.end());
    std::stable_sort(found.begin(), found.end(), [root](T* a, T* b) {
        const QPoint pa = a->mapTo(root, QPoint());
        const QPoint pb = b->mapTo(root, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

// The title of every card with that object name, top to bottom.
inline QStringList titlesOfCards(QWidget* root, const QString& cardName, const QString& titleName) {
    QStringList titles;
    for (TintedCard* card : inLayoutOrder<TintedCard>(root, cardName))
        titles << labelText(card, titleName);
    return titles;
}

// The card with that object name whose `idProperty` holds `id`, or null.
inline TintedCard* cardWithId(QWidget* root, const QString& cardName, const char* idProperty,
                              qint64 id) {
    for (TintedCard* card : inLayoutOrder<TintedCard>(root, cardName))
        if (card->property(idProperty).toLongLong() == id) return card;
    return nullptr;
}

inline QStringList labelTexts(QWidget* parent, const QString& name) {
    QStringList texts;
    for (QLabel* label : inLayoutOrder<QLabel>(parent, name)) texts << label->text();
    return texts;
}

// The orders answer with these records in place of the route's own (every fault injected
// before is dropped, as the first matching fault would win).
inline void answerOrders(devserver::DevServer& server, const Json& orders) {
    server.clearFaults();
    Json body = Json::object();
    body["orders"] = orders;
    server.injectFault("GET", QStringLiteral("/orders"), devserver::Fault::withStatus(200, body));
}

}  // namespace floortest

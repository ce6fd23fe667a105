#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <stdexcept>

#include "core/json/json.h"

// What the waiter's and the kitchen's screens share: reading the lists of the backend's
// answers, naming a table, and leaving a staff screen.

// An answer that is not shaped the way a screen reads it ("orders" as a text, a list
// holding something other than records). Screens treat it like a failed request.
class AnswerFormatError : public UnreadableAnswer {
public:
    explicit AnswerFormatError(const QString& text);
    QString text() const;
};

// The text a failure is reported with: the REST client's description of a failed call, or
// the reason an answer could not be read.
QString failureText(const std::exception& failure);

// The records under `key` of an answer: a missing (or null) value is no records; anything
// other than a list of records is an AnswerFormatError.
QList<Json> recordList(const Json& answer, const char* key);

// The orders of GET "/orders?active=true": "orders" is either the list itself or a page whose
// "data" holds it (a page without "data" has none); missing means none.
QList<Json> orderList(const Json& answer);
// The same, moving the records out of an answer that is no longer needed.
QList<Json> orderList(Json&& answer);

// The title of a table on the floor: its "name", else "Masa " and its "number", else
// "Masa ?" (also for an order that carries no table).
QString floorTableTitle(const Json* table);

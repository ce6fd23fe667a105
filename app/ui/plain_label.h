#pragma once

#include <QLabel>
#include <QString>

class QWidget;

// A label for text that comes from the backend or from a person: names of tables,
// categories, products, staff and restaurants, notes, messages. Such text is shown exactly
// as it was typed; a name like "<b>Bar</b>" reads "<b>Bar</b>", never as markup.
//
//   auto* name = new PlainLabel(json::string(table, "name").value_or(QString()), card);
//
// Every screen uses it for outside text instead of a bare QLabel, whose automatic format
// would draw a text that looks like HTML as HTML.
class PlainLabel : public QLabel {
    Q_OBJECT
public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);
};

// A tool tip that shows outside text as it was typed. Tool tips guess their format from the
// text, so a note like "<i>no onions</i>" would be drawn in italics without this.
QString plainToolTip(const QString& text);

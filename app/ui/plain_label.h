#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QString>

#include <optional>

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

    // The same sizes as QLabel's. A text that does not wrap is measured once for every label
    // that shows it in the same font, as measuring shapes the text and a board shows
    // hundreds of labels that repeat each other ("2x Ayran", "Masa 4").
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What a label's size depends on, when it shows plain text that does not wrap.
    struct Measure {
        QFont font;
        QString text;
        int dpi = 0;
        int margin = 0;
        int indent = 0;
        int frame = 0;
        int alignment = 0;
        QMargins contents;
        QSize minimum;
        bool operator==(const Measure&) const = default;
        friend size_t qHash(const Measure& measure, size_t seed);
    };

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<Measure> unwrappedMeasure() const;
    std::optional<QSize> unwrappedSize() const;
    static QSize measure(const Measure& measure);

    mutable std::optional<Measure> m_measure;
    mutable QSize m_size;
};

// A tool tip that shows outside text as it was typed. Tool tips guess their format from the
// text, so a note like "<i>no onions</i>" would be drawn in italics without this.
QString plainToolTip(const QString& text);

// `font` for drawing `text` as it is written: a text that names a byte ("0x06") goes without
// the typeface's contextual forms, which would draw the x between two digits as a times
// sign. Scripts that need shaping (Arabic) keep it.
QFont fontForCodes(QFont font, const QString& text);

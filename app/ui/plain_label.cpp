#include "ui/plain_label.h"

#include <QTextDocument>

PlainLabel::PlainLabel(QWidget* parent) : PlainLabel(QString(), parent) {}

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // The format is fixed before the text arrives, so not even the first text is parsed.
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString plainToolTip(const QString& text) {
    // A text the tool tip takes as plain is left as it is.
    if (!Qt::mightBeRichText(text)) return text;
    // Rich text that holds the escaped text: the tool tip takes it as markup and draws the
    // original characters, keeping line breaks and runs of blanks.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

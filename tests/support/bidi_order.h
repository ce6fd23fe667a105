#pragma once

#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

namespace testing {

// Whether a rate such as "+10%" or "%-20" is drawn by `widget` with its sign before its
// first digit, as the text is laid out in the widget's own direction (a right-to-left
// screen moves a leading sign behind the number unless the text is kept left to right).
inline bool signBeforeDigits(const QWidget* widget, const QString& text) {
    int sign = -1;
    int digit = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (sign < 0 && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) sign = i;
        if (digit < 0 && text[i].isDigit()) digit = i;
    }
    if (sign < 0 || digit < 0) return false;
    QTextLayout layout(text, widget->font());
    QTextOption option;
    option.setTextDirection(widget->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    return line.cursorToX(sign) < line.cursorToX(digit);
}

}  // namespace testing

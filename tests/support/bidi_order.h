#pragma once

#include <QAbstractButton>
#include <QGuiApplication>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

namespace testing {

// Whether a rate such as "+10%" or "%-20" is drawn by `widget` with its sign before its
// first digit (a right-to-left screen moves a leading sign behind the number unless the
// text is kept left to right). A label lays its text out in its own direction; a styled
// button in the screen's, whatever direction the button is given, so only marks in its
// text keep it in order.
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
    option.setTextDirection(qobject_cast<const QAbstractButton*>(widget)
                                ? QGuiApplication::layoutDirection()
                                : widget->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    return line.cursorToX(sign) < line.cursorToX(digit);
}

}  // namespace testing

#pragma once

#include <QStringView>

// An integer as the tables insert it: plain decimal digits, with a minus sign when negative,
// no grouping and no locale. Kept on the stack, so a key with integer arguments allocates
// only its result.
class DecimalText {
public:
    explicit DecimalText(qint64 value);
    QStringView view() const { return QStringView(m_digits + m_start, kSize - m_start); }

private:
    static constexpr qsizetype kSize = 20;  // "-9223372036854775808"
    char16_t m_digits[kSize];
    qsizetype m_start = kSize;
};
